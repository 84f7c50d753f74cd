/*
 * Runs a window in which the user shows, hides, resets and restyles command bars and drags
 * commands out to them. The constructor builds the controls from a compiled resource, Loaded hooks
 * up the lists, SetActionManager binds a manager, and the first DoShow with a manager fills the
 * lists from it. Clicks change the manager's layout directly, and UpdateControls, run when the
 * application is idle, reads the layout back into the controls. Row n of the bar list stands for
 * bars_[n], and the filling and removal code keeps the two in step. Closing, destruction and loss
 * of the manager all pass through LeaveBars, which releases the bars.
 */
#include "customize/CustomizeFrm.h"

#include <algorithm>
#include <string>

#include "commands/Action.h"
#include "commands/ImageList.h"
#include "customize/CustomizeDrag.h"
#include "customize/DragButton.h"
#include "customize/MenuKeys.h"
#include "layout/ActionBars.h"
#include "layout/ActionMainMenuBar.h"
#include "layout/ActionManager.h"
#include "layout/ActionToolBar.h"
#include "layout/CustomActionBar.h"
#include "layout/Personalization.h"
#include "platform/controls/Button.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/CheckListBox.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ControlDrawing.h"
#include "platform/controls/GroupBox.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/TabControl.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/ComponentReader.h"
#include "platform/wm/Application.h"
#include "platform/wm/MessageBox.h"
#include "platform/wm/ScreenScale.h"
#include "resources/Resources.h"

namespace {

// The window's description, compiled from resources/CustomizeFrm.txt: designed at 96 pixels per
// inch, its size is that of the client area. The smallest size the user may give it is the design
// size, which on the classic desktop's sizeable frame (4 pixels each side, a 19-pixel caption) is
// the outer 379 by 361.
constexpr const char* kResourceName = "TCUSTOMIZEFRM";
// Stands in for an empty category. StartCategoryDrag compares a row's text with it to tell that
// the row is no real category.
constexpr const char* kNoCategory = "(No Category)";
constexpr const char* kAllActions = "(All Actions)";
// In pixels before scaling; DrawActionRow passes it through ScreenScaled.
constexpr int kGlyphColumn = 22;  // the command list's glyph column, glyph centred in it
constexpr int kRowPadding = 4;

// A command's category as the list shows it.
std::string CategoryName(const TContainedAction& action) {
  return action.Category().empty() ? kNoCategory : action.Category();
}

// A command's row shows its caption, or its name when it has none.
const std::string& CaptionOrName(const TCustomAction& action) {
  return action.Caption().empty() ? action.Name() : action.Caption();
}

// Returns nullptr both for no bar and for a bar without a layout entry, so callers need a single
// test before they change the items.
TActionClients* ItemsOf(TCustomActionBar* bar) {
  TActionBarItem* entry = bar ? bar->ActionClient() : nullptr;
  return entry ? &entry->Items() : nullptr;
}

}  // namespace

// Ties the names in the window description to handlers and control fields. A name here has to
// match the description's spelling, and a control added there that the code wants to reach needs a
// Field line here as well as a member.
COMANDOS_REGISTER_COMPONENT(TCustomizeFrm, TCustomForm, [](PropertyTable<TCustomizeFrm>& p) {
  p.Method("CloseClick", &TCustomizeFrm::CloseClick);
  p.Method("ToolbarsListClick", &TCustomizeFrm::ToolbarsListClick);
  p.Method("ToolbarsListClickCheck", &TCustomizeFrm::ToolbarsListClickCheck);
  p.Method("ResetBtnClick", &TCustomizeFrm::ResetBtnClick);
  p.Method("CaptionOptionsComboChange", &TCustomizeFrm::CaptionOptionsComboChange);
  p.Method("CategoriesListClick", &TCustomizeFrm::CategoriesListClick);
  p.Method("ActionsListClick", &TCustomizeFrm::ActionsListClick);
  p.Method("RecentlyUsedCheckClick", &TCustomizeFrm::RecentlyUsedCheckClick);
  p.Method("ResetUsageBtnClick", &TCustomizeFrm::ResetUsageBtnClick);
  p.Method("LargeIconsCheckClick", &TCustomizeFrm::LargeIconsCheckClick);
  p.Method("ShowTipsCheckClick", &TCustomizeFrm::ShowTipsCheckClick);
  p.Method("ShortCutTipsCheckClick", &TCustomizeFrm::ShortCutTipsCheckClick);
  p.Method("AnimationsComboChange", &TCustomizeFrm::AnimationsComboChange);
  p.Field("Tabs", &TCustomizeFrm::tabs_);
  p.Field("ToolbarsList", &TCustomizeFrm::toolbarsList_);
  p.Field("ResetBtn", &TCustomizeFrm::resetBtn_);
  p.Field("ToolbarOptionsGroup", &TCustomizeFrm::toolbarOptionsGroup_);
  p.Field("CaptionOptionsCombo", &TCustomizeFrm::captionOptionsCombo_);
  p.Field("ApplyToAllCheck", &TCustomizeFrm::applyToAllCheck_);
  p.Field("CategoriesList", &TCustomizeFrm::categoriesList_);
  p.Field("ActionsList", &TCustomizeFrm::actionsList_);
  p.Field("DescriptionLbl", &TCustomizeFrm::descriptionLbl_);
  p.Field("RecentlyUsedCheck", &TCustomizeFrm::recentlyUsedCheck_);
  p.Field("ResetUsageBtn", &TCustomizeFrm::resetUsageBtn_);
  p.Field("LargeIconsCheck", &TCustomizeFrm::largeIconsCheck_);
  p.Field("ShowTipsCheck", &TCustomizeFrm::showTipsCheck_);
  p.Field("ShortCutTipsCheck", &TCustomizeFrm::shortCutTipsCheck_);
  p.Field("AnimationsCombo", &TCustomizeFrm::animationsCombo_);
  p.Field("SeparatorBtn", &TCustomizeFrm::separatorBtn_);
})

TCustomizeFrm::TCustomizeFrm(TComponent* owner) : TCustomForm(owner) {
  // The reader makes controls from class names, so the classes are registered before the
  // description is read.
  RegisterClasses<TPageControl, TTabSheet, TLabel, TCheckListBox, TButton, TGroupBox, TComboBox,
                  TCheckBox, TListBox, TDragButton, TPopupMenu, TMenuItem>();
  const auto data = resources::FindData(kResourceName);
  if (data.empty()) throw EResNotFound(std::string("Resource ") + kResourceName + " not found");
  stream::Object description = stream::ReadBinary(data);
  // Windows of this class are not named: a new one may be made while the last is still going.
  description.name.clear();
  // Creates the controls and fills the fields registered above; the code in Loaded relies on those
  // pointers.
  stream::ReadComponent(description, *this);
  // Without an Application there is no idle pass, and UpdateControls then runs just where it is
  // called directly. The handler captures this, so its registration is kept in a member of the
  // window.
  if (Application) idleHandler_ = Application->AddIdleHandler([this] { UpdateControls(); });
}

TCustomizeFrm::~TCustomizeFrm() {
  // The drag keeps a plain pointer to its dialog, so it has to end before the window does. A drag
  // that belongs to another dialog is left alone.
  if (TCustomizeDrag* drag = TCustomizeDrag::Active(); drag && drag->Dialog() == this)
    drag->Cancel();
  // After a normal close this finds no manager and no bars. It matters when the window is
  // destroyed without having been closed.
  Unbind();
}

void TCustomizeFrm::Loaded() {
  // Scaled to the screen while still loading, so that the anchors keep the designed distances.
  FollowScreenResolution();
  // The base class finishes loading before the list handlers are set.
  TCustomForm::Loaded();
  // The rows store the command's name as their text, so the shown caption is supplied here,
  // without its accelerator mark: "&Open" gives "Open". A row whose object is not a TCustomAction
  // gives an empty text.
  actionsList_->OnItemText = [](const TCustomListBox& list, int index) {
    auto* action = dynamic_cast<TCustomAction*>(list.Items().Objects(index));
    return !action ? std::string() : gfx::StripAccelerator(CaptionOrName(*action));
  };
  actionsList_->OnDrawItem = [this](TCustomListBox& list, gfx::Canvas& canvas, int index,
                                    gfx::Rect rect, TOwnerDrawState state) {
    DrawActionRow(list, canvas, index, rect, state);
  };
  // The row is ignored because the drag takes the whole selection, whereas a category drag needs
  // the row it started on.
  actionsList_->OnStartDrag = [this](TCustomListBox&, int) { StartActionsDrag(); };
  categoriesList_->OnStartDrag = [this](TCustomListBox&, int row) { StartCategoryDrag(row); };
  separatorBtn_->OnStartDrag = [this](TDragButton&) { StartSeparatorDrag(); };
}

// Scales by the ratio of the screen's resolution to the one the window has now: from 96 to 144 the
// factor is 144/96, or 1.5. ScaleBy needs the old value as its divisor, so the new one is stored
// afterwards. Once stored, a further call at the same resolution returns early and does not scale
// twice.
void TCustomizeFrm::FollowScreenResolution() {
  if (!Application) return;
  const int dpi = Application->Backend().Dpi();
  if (dpi <= 0 || dpi == PixelsPerInch()) return;
  ScaleBy(dpi, PixelsPerInch());
  SetPixelsPerInch(dpi);
}

void TCustomizeFrm::CreateParams(backend::WindowParams& params) {
  TCustomForm::CreateParams(params);
  // Not on top of the main window: a window beside it, which the main window may cover.
  params.staysAboveOwner = false;
  // Design units brought to the window's present resolution: at 192 pixels per inch 371 by 334
  // becomes 742 by 668.
  params.minSize = {MulDiv(371, PixelsPerInch(), 96), MulDiv(334, PixelsPerInch(), 96)};
}

void TCustomizeFrm::SetActionManager(TActionManager* manager) {
  // Ignores nullptr, and ignores a second manager while one is bound, since the first would
  // otherwise stay suspended with nobody to set it back.
  if (manager_ || !manager) return;
  manager_ = manager;
  manager_->SetState(asSuspendedEnabled);
}

// manager_ is cleared before Close, so that the Unbind reached through DoClose finds none and does
// not set the state of a manager that is going away. A window already closing is not closed again.
void TCustomizeFrm::ManagerGone() {
  TActionManager* manager = manager_;
  manager_ = nullptr;
  LeaveBars();
  // Its layout may be gone already; nothing of it is looked at again.
  filled_ = false;
  if (manager && !closing_) Close();
}

// Clears manager_ first, so code reached while the bars are released sees an unbound window. A
// manager in the middle of its destruction keeps its state. A second call does no harm, as it
// finds no manager and empty bar lists.
void TCustomizeFrm::Unbind() {
  TActionManager* manager = manager_;
  manager_ = nullptr;
  LeaveBars();
  if (manager && !manager->IsDestroying()) manager->SetState(asNormal);
}

void TCustomizeFrm::LeaveBars() {
  std::vector<TCustomActionBar*> bars;
  // bars_ is emptied before the bars are touched, so a lookup in it during the loop finds nothing
  // and the loop's own list does not change under it.
  bars.swap(bars_);
  for (TCustomActionBar* bar : bars) {
    RemoveFreeNotification(bar);
    // Both handlers are cleared because the mouse one captures this window, which the bar may
    // outlive.
    bar->OnCustomizeMouseDown = nullptr;
    bar->OnCustomizeKeyDown = nullptr;
    bar->SetCustomizeMode(false);
  }
  // Just the bars this window disabled are enabled again; one that was disabled beforehand stays
  // so.
  for (TCustomActionBar* bar : disabledBars_) bar->SetEnabled(true);
  disabledBars_.clear();
  // The list may have gone before the window, when an owner frees the window.
  if (toolbarsList_) toolbarsList_->Items().Clear();
}

void TCustomizeFrm::Notification(TComponent* c, Operation op) {
  TCustomForm::Notification(c, op);
  // A listed bar that goes leaves the list.
  if (op != Operation::Remove) return;
  // Compares addresses and calls nothing on c, which is already being destroyed.
  const auto it = std::find(bars_.begin(), bars_.end(), c);
  if (it == bars_.end()) return;
  // The position in bars_ is also the row, so the third bar takes row 2 with it. The row goes
  // first because the iterator is no longer valid after the erase.
  if (toolbarsList_) toolbarsList_->Items().Delete(static_cast<int>(it - bars_.begin()));
  bars_.erase(it);
  std::erase(disabledBars_, c);
}

void TCustomizeFrm::DoShow() {
  // A showing without a manager leaves filled_ false, so a later one can still fill the lists. The
  // flag is set before the filling because UpdateControls returns at once while it is false.
  if (!filled_ && manager_) {
    filled_ = true;
    FillToolbars();
    FillCategories();
    UpdateControls();
  }
  TCustomForm::DoShow();
}

void TCustomizeFrm::DoClose(TCloseAction& action) {
  TCustomForm::DoClose(action);
  // The base class may have turned the close down with caNone; the window then stays bound and the
  // bars stay in customize mode.
  if (action == caNone) return;
  closing_ = true;
  Unbind();
  // Replaces whatever other action was chosen, so a closed window is freed and not merely hidden.
  action = caFree;
}

void TCustomizeFrm::CloseClick(TComponent*) {
  Close();
}

// The "Toolbars" page.

const std::vector<TCustomActionBar*>& TCustomizeFrm::ListedBars() const {
  return bars_;
}

// Keeps layout order, so the first bar returned is the one UpdateControls reads to represent them
// all. The type test here is also what makes the static_cast to TActionMainMenuBar valid in the
// callers.
std::vector<TCustomActionBar*> TCustomizeFrm::ListedMenuBars() const {
  std::vector<TCustomActionBar*> bars;
  for (TCustomActionBar* bar : ListedBars())
    if (dynamic_cast<TActionMainMenuBar*>(bar)) bars.push_back(bar);
  return bars;
}

std::vector<TCustomActionBar*> TCustomizeFrm::ListedToolBars() const {
  std::vector<TCustomActionBar*> bars;
  for (TCustomActionBar* bar : ListedBars())
    if (dynamic_cast<TActionToolBar*>(bar)) bars.push_back(bar);
  return bars;
}

// Runs at the first showing and again after a reset. The selected row is remembered by number,
// with no selection counting as row 0, and is limited to the new count: row 4 in a list that
// shrinks to 3 rows becomes row 2.
void TCustomizeFrm::FillToolbars() {
  const int selected = std::max(0, toolbarsList_->ItemIndex());
  TStrings& rows = toolbarsList_->Items();
  rows.Clear();
  bars_.clear();
  TActionBars& layout = manager_->ActionBars();
  for (int i = 0; i < layout.Count(); ++i) {
    TCustomActionBar* bar = layout.ActionBars(i)->ActionBar();
    // Entries without a bar get no row, so a row number may differ from the layout index. If entry
    // 1 of 3 has no bar, row 1 stands for entry 2. Code that needs the index therefore takes it
    // from the entry.
    if (!bar) continue;
    // The rows hold the bars, which the window hears of when they go.
    FreeNotification(bar);
    const int row = rows.Add(bar->Caption(), bar);
    bars_.push_back(bar);
    toolbarsList_->SetChecked(row, bar->Visible());
    // A bar that may not be hidden has its row disabled; ToolbarsListClickCheck tests AllowHiding
    // again before it changes an entry.
    toolbarsList_->SetItemEnabled(row, bar->AllowHiding());
    bar->OnCustomizeMouseDown = [this](TCustomActionBar& b, TActionClientItem* item,
                                       TMouseButton button, gfx::Point p) {
      TCustomizeDrag::BarPressed(*this, b, item, button, p);
    };
    bar->OnCustomizeKeyDown = CustomizeMenuKey;
    // Decided by the entry's items and not by the bar itself.
    if (layout.ActionBars(i)->Items().Customizable()) {
      bar->SetCustomizeMode(true);
    } else if (bar->Enabled()) {
      // A bar whose items may not be customized takes no part: it is disabled meanwhile.
      bar->SetEnabled(false);
      // Remembered for LeaveBars. When the list is filled again the bar is already disabled and
      // does not reach this line, so it is not entered twice.
      disabledBars_.push_back(bar);
    }
  }
  if (rows.Count() > 0) toolbarsList_->SetItemIndex(std::min(selected, rows.Count() - 1));
  // Brings the caption combo into line with the row just selected.
  ToolbarsListClick(toolbarsList_);
}

// Goes from the row through bars_ to the entry. The result is nullptr when no manager is bound,
// when no row is selected, or when the bar has no entry, and callers have to allow for that.
TActionBarItem* TCustomizeFrm::SelectedEntry() const {
  const int row = toolbarsList_->ItemIndex();
  if (!manager_ || row < 0 || row >= static_cast<int>(bars_.size())) return nullptr;
  return bars_[row]->ActionClient();
}

void TCustomizeFrm::ToolbarsListClick(TComponent*) {
  TActionBarItem* entry = SelectedEntry();
  // The combo's row number is the TCaptionOptions value itself, and CaptionOptionsComboChange
  // casts it back, so the order of the combo's items has to follow the enumeration.
  if (entry) captionOptionsCombo_->SetItemIndex(entry->Items().CaptionOptions());
}

// Looks through the whole list for marks that differ from their entry's visibility, and leaves
// entries that already agree untouched. The change goes to the layout entry, while UpdateControls
// later sets the mark from the bar's own visibility.
void TCustomizeFrm::ToolbarsListClickCheck(TComponent*) {
  const std::vector<TCustomActionBar*> bars = ListedBars();
  for (std::size_t i = 0; i < bars.size(); ++i) {
    TActionBarItem* entry = bars[i]->ActionClient();
    const bool checked = toolbarsList_->Checked(static_cast<int>(i));
    if (entry && bars[i]->AllowHiding() && entry->Visible() != checked) entry->SetVisible(checked);
  }
}

// Needs both of the manager's callbacks: one to tell whether a designed entry exists at this
// index, the other to restore it. UpdateControls uses the answer to enable the button, and
// ResetBtnClick asks again because the layout may have changed since the last idle pass.
bool TCustomizeFrm::CanReset(const TActionBarItem* entry) const {
  return entry && manager_ && manager_->OnDesignedEntry && manager_->OnRestoreEntry &&
         manager_->OnDesignedEntry(entry->Index());
}

void TCustomizeFrm::ResetBtnClick(TComponent*) {
  TActionBarItem* entry = SelectedEntry();
  if (!CanReset(entry)) return;
  manager_->OnRestoreEntry(entry->Index());
  // The entry may have been replaced: the rows are made again.
  FillToolbars();
}

void TCustomizeFrm::CaptionOptionsComboChange(TComponent*) {
  const int choice = captionOptionsCombo_->ItemIndex();
  // Nothing is chosen in the combo, so there is no value to cast.
  if (choice < 0) return;
  const auto options = static_cast<TCaptionOptions>(choice);
  // Applying to all reaches the listed toolbars and ignores the selection, so a selected menu bar
  // keeps its options. Otherwise the selected entry changes, whichever kind of bar it has.
  if (applyToAllCheck_->Checked()) {
    for (TCustomActionBar* bar : ListedToolBars())
      if (TActionClients* items = ItemsOf(bar)) items->SetCaptionOptions(options);
  } else if (TActionBarItem* entry = SelectedEntry()) {
    entry->Items().SetCaptionOptions(options);
  }
}

// The "Actions" page.

void TCustomizeFrm::FillCategories() {
  TStrings& rows = categoriesList_->Items();
  rows.Clear();
  for (TContainedAction* action : manager_->Actions()) {
    const std::string name = CategoryName(*action);
    if (rows.IndexOf(name) < 0 || rows[rows.IndexOf(name)] != name) rows.Add(name);
  }
  // Has to stay the last row: CategoryActions and StartCategoryDrag recognize it by position and
  // not by its text.
  rows.Add(kAllActions);
  // The category of the last command comes first into view.
  int start = rows.Count() - 1;
  if (!manager_->Actions().empty()) {
    const std::string last = CategoryName(*manager_->Actions().back());
    for (int i = 0; i < rows.Count() - 1; ++i)
      if (rows[i] == last) start = i;
  }
  categoriesList_->SetItemIndex(start);
  FillActions();
}

// A row out of range or an unbound window gives an empty list. Names are compared through
// CategoryName, so commands with an empty category match the "(No Category)" row.
std::vector<TContainedAction*> TCustomizeFrm::CategoryActions(int row) const {
  std::vector<TContainedAction*> actions;
  if (!manager_ || row < 0 || row >= categoriesList_->Count()) return actions;
  const bool all = row == categoriesList_->Count() - 1;
  const std::string& name = categoriesList_->Items()[row];
  for (TContainedAction* action : manager_->Actions())
    if (all || CategoryName(*action) == name) actions.push_back(action);
  return actions;
}

void TCustomizeFrm::FillActions() {
  TStrings& rows = actionsList_->Items();
  rows.Clear();
  // The row's object is the command itself, which drawing, the description and the drags read
  // back.
  for (TContainedAction* action : CategoryActions(categoriesList_->ItemIndex()))
    rows.Add(action->Name(), action);
  if (rows.Count() > 0) actionsList_->SetItemIndex(0);
  // Called for an empty list too, so that the description of a command from the previous category
  // does not stay behind.
  ShowDescription();
}

// The label is emptied when no row is selected or the row's object is not a TCustomAction.
void TCustomizeFrm::ShowDescription() {
  const int row = actionsList_->ItemIndex();
  auto* action = row >= 0 && row < actionsList_->Count()
                     ? dynamic_cast<TCustomAction*>(actionsList_->Items().Objects(row))
                     : nullptr;
  descriptionLbl_->SetCaption(action ? std::string(GetLongHint(action->Hint())) : "");
}

void TCustomizeFrm::CategoriesListClick(TComponent*) {
  FillActions();
}

void TCustomizeFrm::ActionsListClick(TComponent*) {
  ShowDescription();
}

// Draws the glyph, the caption and, at the right edge, the shortcut. Unscaled, with the row
// starting at 0 and a glyph 16 wide, the glyph goes to (22 - 16) / 2 = 3 and the caption to 22 + 4
// = 26.
void TCustomizeFrm::DrawActionRow(TCustomListBox& list, gfx::Canvas& canvas, int index,
                                  gfx::Rect rect, TOwnerDrawState state) const {
  auto* action = dynamic_cast<TCustomAction*>(list.Items().Objects(index));
  if (!action) return;
  const bool enabled = !(state & odDisabled);
  const gfx::Color color = (state & odSelected) ? gfx::clHighlightText : list.Font().Color();
  // Once the manager is gone there are no images, but the row's text is still drawn.
  if (TImageList* images = manager_ ? manager_->Images() : nullptr) {
    const gfx::Size glyph = ScreenScaled(gfx::Size{images->Width(), images->Height()});
    const int x = rect.left + (ScreenScaled(kGlyphColumn) - glyph.width) / 2;
    const int y = rect.top + (rect.Height() - glyph.height) / 2;
    images->Draw(canvas, x, y, action->ImageIndex(), enabled);
  }
  const gfx::Font& font = list.Font().Value();
  const int textTop = rect.top + (rect.Height() - gfx::MetricsOf(font).height) / 2;
  const std::string shortCut = ShortCutToText(action->ShortCut());
  // Without a shortcut the width is 0 and the caption may use the row up to its right edge. With a
  // text 50 wide it is 54, so in a row ending at 200 the caption is cut off at 146, where the
  // shortcut begins.
  const int shortCutWidth = shortCut.empty() ? 0 : gfx::TextWidth(font, shortCut) + kRowPadding;
  const int captionLeft = rect.left + ScreenScaled(kGlyphColumn) + kRowPadding;
  {
    // Limits the clipping to this block; the shortcut drawn afterwards lies outside the caption's
    // area and would be cut away.
    gfx::Canvas::Saved saved(canvas);
    canvas.IntersectClip({captionLeft, rect.top, rect.right - shortCutWidth, rect.bottom});
    canvas.DrawCaption(font, {captionLeft, textTop}, CaptionOrName(*action),
                       enabled ? color : gfx::clGrayText, true);
  }
  if (!shortCut.empty())
    DrawControlText(canvas, font, {rect.right - shortCutWidth, textTop}, shortCut, color, enabled,
                    shortCutWidth);
}

// Drags out of the dialog.

void TCustomizeFrm::StartCategoryDrag(int row) {
  TDragPayload payload;
  payload.kind = TDragPayload::Category;
  // The two rows that are no category offer nothing a bar takes.
  const std::string& name = categoriesList_->Items()[row];
  if (row != categoriesList_->Count() - 1 && name != kNoCategory) payload.caption = name;
  // The commands go along even for the two special rows; those differ from a real category in that
  // the caption stays empty.
  for (TContainedAction* action : CategoryActions(row))
    if (auto* command = dynamic_cast<TCustomAction*>(action)) payload.actions.push_back(command);
  TCustomizeDrag::Start(*this, std::move(payload));
}

// Collects the selected commands in list order, not in the order they were clicked. Rows that hold
// no TCustomAction are passed over, and if nothing remains no drag starts.
void TCustomizeFrm::StartActionsDrag() {
  TDragPayload payload;
  payload.kind = TDragPayload::Commands;
  for (int i = 0; i < actionsList_->Count(); ++i)
    if (actionsList_->Selected(i))
      if (auto* command = dynamic_cast<TCustomAction*>(actionsList_->Items().Objects(i)))
        payload.actions.push_back(command);
  if (payload.actions.empty()) return;
  TCustomizeDrag::Start(*this, std::move(payload));
}

void TCustomizeFrm::StartSeparatorDrag() {
  TDragPayload payload;
  // The kind says everything; there is no caption and there are no commands to carry.
  payload.kind = TDragPayload::NewSeparator;
  TCustomizeDrag::Start(*this, std::move(payload));
}

// The "Options" page.

void TCustomizeFrm::RecentlyUsedCheckClick(TComponent*) {
  // Sets the same value on the listed menu bars, which is why UpdateControls can take the state of
  // the check box from the first of them.
  for (TCustomActionBar* bar : ListedMenuBars())
    if (TActionClients* items = ItemsOf(bar)) items->SetHideUnused(recentlyUsedCheck_->Checked());
}

void TCustomizeFrm::ResetUsageBtnClick(TComponent*) {
  if (!manager_) return;
  if (MessageDlg("Reset all usage data?", mtConfirmation, mbOKCancel) != mrOk) return;
  // The box ran messages: the window may have lost its manager meanwhile.
  if (manager_) ClearUsage(manager_->ActionBars());
}

void TCustomizeFrm::LargeIconsCheckClick(TComponent*) {
  // The layout stores the opposite of what the box says, so the value is inverted here and again
  // in UpdateControls.
  for (TCustomActionBar* bar : ListedToolBars())
    if (TActionClients* items = ItemsOf(bar)) items->SetSmallIcons(!largeIconsCheck_->Checked());
}

void TCustomizeFrm::ShowTipsCheckClick(TComponent*) {
  // Hints are a setting of the layout as a whole, so no loop over the bars is needed.
  if (manager_) manager_->ActionBars().SetShowHints(showTipsCheck_->Checked());
}

void TCustomizeFrm::ShortCutTipsCheckClick(TComponent*) {
  if (manager_) manager_->ActionBars().SetHintShortCuts(shortCutTipsCheck_->Checked());
}

void TCustomizeFrm::AnimationsComboChange(TComponent*) {
  const int choice = animationsCombo_->ItemIndex();
  // The chosen row is used as the TAnimationStyle value, so a missing choice must not reach the
  // cast.
  if (choice < 0) return;
  for (TCustomActionBar* bar : ListedMenuBars())
    static_cast<TActionMainMenuBar*>(bar)->SetAnimationStyle(static_cast<TAnimationStyle>(choice));
}

// Usability, as the layout stands.

void TCustomizeFrm::UpdateControls() {
  // Idle passes also come before the first showing and after the manager has gone, when there is
  // no filled list to work on.
  if (!manager_ || !filled_) return;
  // "Toolbars": the check marks follow the bars, which may also be hidden by closing their
  // floating windows.
  const std::vector<TCustomActionBar*> bars = ListedBars();
  for (std::size_t i = 0; i < bars.size(); ++i)
    toolbarsList_->SetChecked(static_cast<int>(i), bars[i]->Visible());
  TActionBarItem* entry = SelectedEntry();
  resetBtn_->SetEnabled(CanReset(entry));
  toolbarOptionsGroup_->SetEnabled(entry != nullptr);

  // "Options".
  const std::vector<TCustomActionBar*> menuBars = ListedMenuBars();
  const std::vector<TCustomActionBar*> toolBars = ListedToolBars();
  recentlyUsedCheck_->SetEnabled(!menuBars.empty());
  // With no menu bar, or no entry behind the first one, this is nullptr and the box below shows
  // unchecked.
  const TActionClients* menuItems = menuBars.empty() ? nullptr : ItemsOf(menuBars.front());
  const TActionClients* toolItems = toolBars.empty() ? nullptr : ItemsOf(toolBars.front());
  recentlyUsedCheck_->SetChecked(menuItems && menuItems->HideUnused());
  largeIconsCheck_->SetEnabled(!toolBars.empty());
  largeIconsCheck_->SetChecked(toolItems && !toolItems->SmallIcons());
  TActionBars& layout = manager_->ActionBars();
  showTipsCheck_->SetEnabled(layout.Count() > 0);
  showTipsCheck_->SetChecked(layout.ShowHints());
  // Reads the state just given to the hint box, so it has to come after those two lines. Shortcuts
  // are shown within hints and cannot be chosen while hints are off.
  shortCutTipsCheck_->SetEnabled(showTipsCheck_->Enabled() && showTipsCheck_->Checked());
  shortCutTipsCheck_->SetChecked(layout.HintShortCuts());
  animationsCombo_->SetEnabled(!menuBars.empty());
  // While the list is dropped down the user is choosing, and setting the index on an idle pass
  // would move the selection under the pointer.
  if (!menuBars.empty() && !animationsCombo_->DroppedDown())
    animationsCombo_->SetItemIndex(
        static_cast<TActionMainMenuBar*>(menuBars.front())->AnimationStyle());
}
