// What the standard controls tell assistive technology about themselves.
#include "platform/controls/ButtonControl.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/CheckListBox.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/CustomEdit.h"
#include "platform/controls/GroupBox.h"
#include "platform/controls/Label.h"
#include "platform/controls/LabeledEdit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/MenuWindow.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/TabControl.h"
#include "platform/gfx/Font.h"

using namespace accessible_state;

namespace {

// The label whose accelerator leads to c: it names c.
const TCustomLabel* LabelOf(const TWinControl& c) {
  // Searches only the siblings of c, in the parent's order; the first label whose FocusControl is
  // c wins, and a control without a parent has none.
  const TWinControl* parent = c.Parent();
  if (!parent) return nullptr;
  for (int i = 0; i < parent->ControlCount(); ++i)
    if (auto* label = dynamic_cast<const TCustomLabel*>(parent->Controls(i)))
      if (label->FocusControl() == &c) return label;
  return nullptr;
}

// Without a label the name stays as the caller's base class set it. The cast is needed because
// labelledBy holds a non-const pointer.
void NameByLabel(const TWinControl& c, TAccessibleInfo& info) {
  if (const TCustomLabel* label = LabelOf(c)) {
    info.name = gfx::StripAccelerator(label->Caption());
    info.labelledBy = const_cast<TCustomLabel*>(label);
  }
}

// A row of a list: named by its text, selected and focused as it is.
void GetRowInfo(const TCustomListBox& list, const std::string& text, bool selected, int row,
                TAccessibleInfo& info) {
  // The qualified call bypasses the list box's own override, which would describe the whole list,
  // label name included, instead of one row.
  list.TControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::ListItem;
  info.name = text;
  info.states |= kSelectable;
  if (selected) info.states |= kSelected;
  if (list.Focused() && row == list.ItemIndex()) info.states |= kFocused;
  // A row scrolled out of the list's area is no longer showing but remains visible, so it can
  // still be told from a hidden one.
  if (!list.ItemRect(row).Intersects(list.ItemsRect())) info.states &= ~kShowing;
}

// A left click at p, as the mouse gives it.
void ClickAt(TControl& c, gfx::Point p) {
  // Calls the handlers directly with a press and a release at the same point, in c's own
  // coordinates, so the control reacts as it does to the user.
  c.MouseDown(TMouseButton::mbLeft, 0, p.x, p.y);
  c.MouseUp(TMouseButton::mbLeft, 0, p.x, p.y);
}

gfx::Point Centre(gfx::Rect r) {
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

}  // namespace

void TCustomLabel::GetAccessibleInfo(TAccessibleInfo& info) const {
  TControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::Label;
  info.name = gfx::StripAccelerator(Caption());
}

void TCustomEdit::GetAccessibleInfo(TAccessibleInfo& info) const {
  TWinControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::Text;
  // Editable is added separately, so a read-only field can still be focused and have its text
  // selected.
  info.states |= kFocusable | kSingleLine | kSelectableText;
  if (!ReadOnly()) info.states |= kEditable;
}

void TLabeledEdit::GetAccessibleInfo(TAccessibleInfo& info) const {
  TCustomEdit::GetAccessibleInfo(info);
  // Without its attached label the edit keeps the name the base class gave it.
  if (!label_) return;
  info.name = gfx::StripAccelerator(label_->Caption());
  info.labelledBy = label_;
}

void TButtonControl::GetAccessibleInfo(TAccessibleInfo& info) const {
  TWinControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::PushButton;
  info.name = gfx::StripAccelerator(Caption());
  info.action = "click";
  const std::string key = AccessibleMnemonic(Caption());
  // Three parts separated by semicolons: the bare key, the key with Alt, and an empty shortcut. A
  // mnemonic of o gives "o;<Alt>o;", and a caption without one gives ";;".
  info.keyBinding = key + ";" + (key.empty() ? "" : "<Alt>" + key) + ";";
  if (Pressed()) info.states |= kPressed;
}

bool TButtonControl::DoAccessibleAction() {
  // False means that nothing was done. A disabled or hidden button refuses here because Clicked()
  // is called directly, without passing through mouse input.
  if (!EnabledInTree() || !Showing()) return false;
  Clicked();
  return true;
}

void TCheckBox::GetAccessibleInfo(TAccessibleInfo& info) const {
  TButtonControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::CheckBox;
  // Unchecked is reported as checkable with neither of the two states below.
  info.states |= kCheckable;
  if (State() == cbChecked) info.states |= kChecked;
  if (State() == cbGrayed) info.states |= kIndeterminate;
}

void TGroupBox::GetAccessibleInfo(TAccessibleInfo& info) const {
  TWinControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::Panel;
  info.name = gfx::StripAccelerator(Caption());
}

void TComboBox::GetAccessibleInfo(TAccessibleInfo& info) const {
  TWinControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::ComboBox;
  NameByLabel(*this, info);
  // The name comes from the label, so the selected row's text is reported as the description.
  info.description = Text();
  info.action = "press";
  info.states |= kExpandable | kHasPopup;
  if (DroppedDown()) info.states |= kExpanded;
}

bool TComboBox::DoAccessibleAction() {
  if (!EnabledInTree() || !Showing()) return false;
  // Closing this way discards the highlight, as SetDroppedDown(false) does not accept it.
  SetDroppedDown(!DroppedDown());
  return true;
}

int TComboBox::AccessibleItemCount() const {
  return Items().Count();
}

// The item must be a valid row index. While the list is open, ItemIndex() is still the selection
// it was opened with, so the highlighted row is not reported as selected.
void TComboBox::GetAccessibleItemInfo(int item, TAccessibleInfo& info) const {
  TControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::ListItem;
  info.name = Items()[item];
  info.states |= kSelectable;
  if (item == ItemIndex()) info.states |= kSelected;
  // With the list closed its rows are not on screen at all, hence both states go.
  if (!DroppedDown()) info.states &= ~(kShowing | kVisible);
}

void TCustomListBox::GetAccessibleInfo(TAccessibleInfo& info) const {
  TWinControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::ListBox;
  NameByLabel(*this, info);
  if (MultiSelect()) info.states |= kMultiselectable;
}

void TCustomListBox::GetAccessibleItemInfo(int item, TAccessibleInfo& info) const {
  // A text supplied by OnItemText takes the place of the stored one, and Selected(item) covers
  // lists with several selected rows.
  GetRowInfo(*this, OnItemText ? OnItemText(*this, item) : Items()[item], Selected(item), item,
             info);
  info.action = "click";
}

bool TCustomListBox::DoAccessibleItemAction(int item) {
  if (!EnabledInTree() || !Showing() || item >= Count()) return false;
  // Scrolling comes first, because ItemRect must give a place inside the list for the click to
  // land on the row.
  ScrollIntoView(item);
  ClickAt(*this, Centre(ItemRect(item)));
  return true;
}

void TCheckListBox::GetAccessibleItemInfo(int item, TAccessibleInfo& info) const {
  TCustomListBox::GetAccessibleItemInfo(item, info);
  info.action = "toggle";
  info.states |= kCheckable;
  if (State(item) == cbChecked) info.states |= kChecked;
  if (State(item) == cbGrayed) info.states |= kIndeterminate;
  // A disabled row loses just these two states; it stays selectable, as it is for the user.
  if (!ItemEnabled(item)) info.states &= ~(kEnabled | kSensitive);
}

bool TCheckListBox::DoAccessibleItemAction(int item) {
  // ToggleRow ignores a disabled row by itself; testing it here lets the caller learn that nothing
  // happened. The toggle is made directly, since a click at the row's centre need not hit its
  // check box.
  if (!EnabledInTree() || !Showing() || item >= Count() || !ItemEnabled(item)) return false;
  ToggleRow(item);
  return true;
}

void TTabSheet::GetAccessibleInfo(TAccessibleInfo& info) const {
  TWinControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::PageTab;
  info.name = gfx::StripAccelerator(Caption());
  info.action = "click";
  info.states |= kSelectable;
  if (pageControl_ && pageControl_->ActivePage() == this) info.states |= kSelected;
}

bool TTabSheet::DoAccessibleAction() {
  // The page control is tested instead of the sheet: an inactive sheet may be hidden while its tab
  // can still be clicked.
  if (!pageControl_ || !pageControl_->EnabledInTree() || !pageControl_->Showing()) return false;
  ClickAt(*pageControl_, Centre(pageControl_->TabRect(PageIndex())));
  return true;
}

void TPageControl::GetAccessibleInfo(TAccessibleInfo& info) const {
  TWinControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::PageTabList;
}

// Hands over the pages from pages_, active or not, so that the inactive ones can be found and
// switched to.
void TPageControl::GetAccessibleChildren(std::vector<TControl*>& children) const {
  children.insert(children.end(), pages_.begin(), pages_.end());
}

void TMenuWindow::GetAccessibleInfo(TAccessibleInfo& info) const {
  TCustomForm::GetAccessibleInfo(info);
  info.role = TAccessibleRole::PopupMenu;
  info.states |= kFocused;
}

// A separator returns early with its role alone, without name, action or key binding.
void TMenuWindow::GetAccessibleItemInfo(int item, TAccessibleInfo& info) const {
  TControl::GetAccessibleInfo(info);
  const TMenuItem& menuItem = *Item(item);
  if (menuItem.IsLine()) {
    info.role = TAccessibleRole::Separator;
    return;
  }
  info.role = HasSubmenu(item) ? TAccessibleRole::Menu : TAccessibleRole::MenuItem;
  info.name = gfx::StripAccelerator(menuItem.Caption());
  info.action = "click";
  const std::string key = AccessibleMnemonic(menuItem.Caption());
  // The same three parts as a button's binding: the mnemonic, an empty middle part, and the item's
  // shortcut.
  info.keyBinding = key + ";;" + AccessibleShortCut(menuItem.ShortCut());
  info.states |= kSelectable;
  if (!menuItem.Enabled()) info.states &= ~(kEnabled | kSensitive);
  // An item is reported as checkable only while it is checked.
  if (menuItem.Checked()) info.states |= kCheckable | kChecked;
  if (item == Selected()) info.states |= kSelected | kFocused;
}

bool TMenuWindow::DoAccessibleItemAction(int item) {
  // Activation needs this window's depth in the chain of open menus, so the tracked windows are
  // walked from level 0 until this one turns up. A window outside the chain activates nothing.
  for (int level = 0; TMenuWindow* w = TPopupMenu::TrackedWindow(level); ++level)
    if (w == this) return Selectable(item) && TPopupMenu::ActivateTracked(level, item);
  return false;
}
