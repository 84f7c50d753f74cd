/*
 * Ties a set of commands to the bars that show them. Once the window description is read, Loaded
 * has the layout file object finish the layout, and later changes of the layout go out through
 * LayoutChanged to the registered bars. Uses come the other way, from a bar through
 * ExecuteMenuItem or ExecuteButton to the command, and are recorded before it runs. Bars may come
 * and go during a broadcast, so those loops walk a copy of the list.
 */
#include "layout/ActionManager.h"

#include <algorithm>
#include <array>
#include <span>
#include <vector>

#include "commands/Action.h"
#include "commands/ImageList.h"
#include "layout/CustomActionBar.h"
#include "layout/LayoutFile.h"
#include "layout/XPStyle.h"
#include "platform/core/Exception.h"
#include "platform/core/Names.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/Application.h"

COMANDOS_REGISTER_COMPONENT(
    TActionManager, TCustomActionList, [](PropertyTable<TActionManager>& p) {
      p.String("FileName", "", &TActionManager::FileName, &TActionManager::SetFileName);
      p.Collection("ActionBars", [](TActionManager& m) { return &m.ActionBars(); });
      p.Reference(
          "Images", [](const TActionManager& m) { return m.Images(); },
          [](TActionManager& m, TImageList* images) {
            // Setting the same list again must not rebuild every control. While loading, the
            // rebuild is left to LoadLayout.
            if (images == m.Images()) return;
            m.SetImages(images);
            // Glyphs change the items' sizes.
            if (!m.IsLoading()) m.BuildBars();
          });
      p.Object("PrioritySchedule", [](TActionManager& m) {
         return &m.PrioritySchedule();
       }).StoredIf([](const TActionManager& m) {
        return m.PrioritySchedule().ToVector() != TPrioritySchedule::DefaultLines();
      });
      p.Enum<TActionListState>("State", asNormal, {"asNormal", "asSuspended", "asSuspendedEnabled"},
                               &TActionManager::State, &TActionManager::SetState);
      p.Defined(
          "StyleName",
          [](TActionManager& m, const stream::Value& v) {
            // Goes through the checking setter, so an unknown style name in a stored description
            // throws while it is read.
            m.SetStyleName(property_value::ReadString(v));
          },
          [](const TActionManager& m) -> std::optional<stream::Value> {
            if (m.StyleName().empty()) return std::nullopt;
            return stream::Value::Str(m.StyleName());
          });
    })

TActionManager::TActionManager(TComponent* owner)
    : TCustomActionList(owner),
      actionBars_(std::make_unique<TActionBars>(this)),
      layoutFile_(std::make_unique<TLayoutFile>(*this)) {
  // The default hooks; being public members, they can be replaced after construction.
  OnRecordUse = RecordUse;
  OnIsDormant = IsDormant;
  OnDesignedEntry = [this](int index) { return layoutFile_->DesignedEntry(index); };
  OnRestoreEntry = [this](int index) { layoutFile_->RestoreEntry(index); };
  for (const std::string& line : TPrioritySchedule::DefaultLines()) prioritySchedule_.Add(line);
  // Set after the default lines are in, so it does not run for them: schedule_ starts as its own
  // constructor makes it, and is rebuilt from all the lines at each later change.
  prioritySchedule_.SetOnChange([this](const TStrings::Change&) {
    schedule_ = TPrioritySchedule(prioritySchedule_.ToVector());
  });
}

TActionManager::~TActionManager() {
  // The bars let go of the entries and their items before these go.
  for (int i = 0; i < actionBars_->Count(); ++i) actionBars_->ActionBars(i)->SetActionBar(nullptr);
  // A bar may outlive the manager, and must then find none instead of a dangling pointer.
  for (TCustomActionBar* bar : bars_) bar->manager_ = nullptr;
  bars_.clear();
  // Done here and not left to the members' own destruction, which would take bars_ first:
  // deletions the layout reports while it goes still pass through LayoutChanged, which reads
  // bars_.
  actionBars_.reset();
}

void TActionManager::SetStyleName(const std::string& v) {
  if (!v.empty() && !SameName(v, xpstyle::kStyleName))
    throw EInvalidOperation("Style \"" + v + "\" not found");
  // Stores the standard spelling, whichever one SameName accepted. A refused name has thrown by
  // now and left the old style in place.
  styleName_ = v.empty() ? v : xpstyle::kStyleName;
}

void TActionManager::BuildBars() {
  for (int i = 0; i < actionBars_->Count(); ++i)
    if (TCustomActionBar* bar = actionBars_->ActionBars(i)->ActionBar()) bar->RecreateControls();
}

void TActionManager::ResetColorMaps() {
  const std::vector<TCustomActionBar*> bars = bars_;
  // A bar destroyed during the loop leaves a dangling pointer in the copy, so each is looked up in
  // bars_ before it is called. Bars added meanwhile are not visited.
  for (TCustomActionBar* bar : bars)
    if (std::ranges::find(bars_, bar) != bars_.end()) bar->ResetColorMap();
}

void TActionManager::ExecuteMenuItem(TActionClientItem& item) {
  TCustomAction* action = item.Action();
  // Recorded even for an item without a command. Availability is not asked here; the menu bar's
  // buttons check it before they call.
  if (OnRecordUse) OnRecordUse(item);
  if (Application) Application->Backend().PlaySound("MenuCommand");
  if (action) action->Execute();
}

void TActionManager::ExecuteButton(TActionClientItem& item) {
  TCustomAction* action = item.Action();
  // Leaves before the recording, so a click on an unavailable button does not count as a use.
  if (!action || !action->Enabled()) return;
  if (OnRecordUse) OnRecordUse(item);
  action->Execute();
}

void TActionManager::LayoutChanged(const TLayoutChange& change) {
  // Bars always let go of what goes; while the layout is being read (or the manager goes) they
  // hear nothing else, and are built once it is read.
  if ((IsLoading() || IsDestroying()) && change.kind != TLayoutChange::Deleting) return;
  // A bar may come or go while another hears of the change: those there when it came hear of it
  // while they are still there. A few are copied without taking memory, since every change of
  // every item comes this way.
  constexpr std::size_t kFew = 8;
  std::array<TCustomActionBar*, kFew> few;
  std::vector<TCustomActionBar*> many;
  std::span<TCustomActionBar* const> bars;
  // Eight bars still fit the array; a ninth sends the copy to the vector. Both are declared
  // outside the branches, because the span points into one of them until the loop ends.
  if (bars_.size() <= kFew) {
    std::ranges::copy(bars_, few.begin());
    bars = std::span(few).first(bars_.size());
  } else {
    many = bars_;
    bars = many;
  }
  for (TCustomActionBar* bar : bars)
    if (std::ranges::find(bars_, bar) != bars_.end()) bar->LayoutChanged(change);
}

void TActionManager::Loaded() {
  // The command set finishes first, since the controls built by the layout step read their
  // commands' availability as they are made.
  TCustomActionList::Loaded();
  LoadLayout();
}

void TActionManager::LoadLayout() {
  layoutFile_->Load();
}

void TActionManager::AddBar(TCustomActionBar* bar) {
  bars_.push_back(bar);
}

void TActionManager::RemoveBar(TCustomActionBar* bar) {
  // Erases by value, so a bar that is not in the list changes nothing.
  std::erase(bars_, bar);
}
