#include "platform/controls/MenuItem.h"

#include <algorithm>
#include <string>

#include "platform/controls/PopupMenu.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/KeyNames.h"

// Each default here equals the member's initial value in the class, so the two have to be changed
// together.
COMANDOS_REGISTER_COMPONENT(TMenuItem, TComponent, [](PropertyTable<TMenuItem>& p) {
  p.String("Caption", "", &TMenuItem::Caption, &TMenuItem::SetCaption);
  p.Boolean("Checked", false, &TMenuItem::Checked, &TMenuItem::SetChecked);
  p.Boolean("Default", false, &TMenuItem::Default, &TMenuItem::SetDefault);
  p.Boolean("Enabled", true, &TMenuItem::Enabled, &TMenuItem::SetEnabled);
  p.Integer("ImageIndex", -1, &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex);
  p.Integer("ShortCut", 0, &TMenuItem::ShortCut, &TMenuItem::SetShortCut);
  p.Boolean("Visible", true, &TMenuItem::Visible, &TMenuItem::SetVisible);
  p.Event(
      "OnClick", [](const TMenuItem& m) { return m.OnClick; },
      [](TMenuItem& m, TNotifyEvent e) { m.OnClick = std::move(e); });
})

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

// Deleting a sub-item runs this same destructor, whose Remove call shrinks items_. That is what
// ends the loop, and why it takes the last element afresh instead of iterating.
TMenuItem::~TMenuItem() {
  if (parent_) parent_->Remove(this);
  // Each sub-item leaves this list as it goes.
  while (!items_.empty()) delete items_.back();
}

void TMenuItem::SetCaption(const std::string& v) {
  if (v == caption_) return;
  caption_ = v;
  Changed(false);
}

void TMenuItem::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Changed(false);
}

void TMenuItem::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  Changed(false);
}

void TMenuItem::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Changed(false);
}

// Passes true, unlike the other setters, because a row appears or disappears.
void TMenuItem::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed(true);
}

void TMenuItem::SetShortCut(TShortCut v) {
  if (v == shortCut_) return;
  shortCut_ = v;
  Changed(false);
}

// Adding an item to its present parent does nothing, so its position stays. The walk up from this
// item runs before any link is touched, so a throw leaves both trees as they were.
void TMenuItem::Add(TMenuItem* item) {
  if (!item || item->parent_ == this) return;
  for (const TMenuItem* p = this; p; p = p->parent_)
    if (p == item) throw EInvalidOperation("A menu item cannot be placed inside itself");
  // The old parent has to let go first: Remove clears parent_, and would wipe out the new link if
  // it ran later.
  if (item->parent_) item->parent_->Remove(item);
  items_.push_back(item);
  item->parent_ = this;
  Changed(true);
}

// Unlinks without freeing. A null or foreign item is not found and is ignored.
void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
  Changed(true);
}

bool TMenuItem::HasVisibleItems() const {
  return std::any_of(items_.begin(), items_.end(), [](const TMenuItem* i) { return i->visible_; });
}

// Searches depth first, an item before its sub-items. A disabled item hides its whole subtree,
// while an invisible one is still searched.
TMenuItem* TMenuItem::FindShortCut(TShortCut shortCut) {
  if (!enabled_) return nullptr;
  if (shortCut_ == shortCut) return this;
  for (TMenuItem* item : items_)
    if (TMenuItem* found = item->FindShortCut(shortCut)) return found;
  return nullptr;
}

void TMenuItem::Click() {
  if (enabled_) OnClick(this);
}

void TMenuItem::Changed(bool structure) {
  TPopupMenu::ItemChanged(this, structure);
}

// A root item is reported as its menu, so top-level entries appear as the menu's own children.
TComponent* TMenuItem::GetParentComponent() const {
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
  if (!parent) {
    if (parent_) parent_->Remove(this);
    return;
  }
  // Anything else (the window, for an item in no menu) leaves the item on its own, as it was
  // written.
  if (auto* item = dynamic_cast<TMenuItem*>(parent))
    item->Add(this);
  else if (auto* menu = dynamic_cast<TPopupMenu*>(parent))
    menu->Items()->Add(this);
}

// Sub-items with another owner are left out.
std::vector<TComponent*> TMenuItem::GetChildren(TComponent* root) const {
  std::vector<TComponent*> children;
  for (TMenuItem* item : items_)
    if (item->Owner() == root) children.push_back(item);
  return children;
}

std::string ShortCutToText(TShortCut shortCut) {
  const std::string name = KeyNames(shortCut & 0xFF).text;
  if (name.empty()) return {};
  std::string text;
  if (shortCut & scShift) text += "Shift+";
  if (shortCut & scCtrl) text += "Ctrl+";
  if (shortCut & scAlt) text += "Alt+";
  return text + name;
}
