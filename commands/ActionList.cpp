#include "commands/ActionList.h"

#include <algorithm>

#include "commands/ImageList.h"
#include "platform/core/Names.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/Application.h"

COMANDOS_REGISTER_COMPONENT(TCustomActionList, TComponent)

COMANDOS_REGISTER_COMPONENT(TActionList, TCustomActionList, [](PropertyTable<TActionList>& p) {
  p.Reference("Images", &TActionList::Images, &TActionList::SetImages);
  p.Enum<TActionListState>("State", asNormal, {"asNormal", "asSuspended", "asSuspendedEnabled"},
                           &TActionList::State, &TActionList::SetState);
})

TCustomActionList::TCustomActionList(TComponent* owner) : TComponent(owner) {
  // Cleared before the window's components go, so the set never reaches into a dying window.
  form_ = dynamic_cast<TCustomForm*>(owner);
  if (form_) form_->AddShortCutHandler(this);
}

TCustomActionList::~TCustomActionList() {
  if (form_) form_->RemoveShortCutHandler(this);
  // The commands belong to the window, not to the set: they stay, in no set.
  while (!actions_.empty()) actions_.back()->SetActionList(nullptr);
}

TContainedAction* TCustomActionList::FindAction(std::string_view name) const {
  // An empty name must not pick out a command that has no name.
  if (name.empty()) return nullptr;
  for (TContainedAction* a : actions_)
    if (SameName(a->Name(), name)) return a;
  return nullptr;
}

void TCustomActionList::SetImages(TImageList* images) {
  images_ = images;
}

void TCustomActionList::SetState(TActionListState v) {
  if (v == state_) return;
  const TActionListState old = state_;
  state_ = v;
  if (Application) Application->ActionsChanged();
  // Handlers run below may free commands: each is reached only while it is still in the set.
  const std::vector<TContainedAction*> actions = actions_;
  for (TContainedAction* a : actions)
    if (Contains(a)) a->ListStateChanged(old);
  if (v != asNormal) return;
  for (TContainedAction* a : actions)
    if (Contains(a) && state_ == asNormal) a->Update();
}

bool TCustomActionList::IsShortCut(TShortCut shortCut) {
  if (state_ != asNormal || shortCut == 0) return false;
  // The search ends at the first match even if its Execute returns false; a later command with the
  // same shortcut is not tried.
  for (TContainedAction* a : actions_)
    if (a->HasShortCut(shortCut)) return a->Execute();
  return false;
}

std::vector<TComponent*> TCustomActionList::GetChildren(TComponent* root) const {
  std::vector<TComponent*> children;
  // Commands owned by another component than root are left out, though they belong to the set.
  for (TContainedAction* a : actions_)
    if (a->Owner() == root) children.push_back(a);
  return children;
}

void TCustomActionList::AddAction(TContainedAction* action) {
  actions_.push_back(action);
}

void TCustomActionList::RemoveAction(TContainedAction* action) {
  std::erase(actions_, action);
}

bool TCustomActionList::Contains(const TContainedAction* action) const {
  return std::ranges::find(actions_, action) != actions_.end();
}
