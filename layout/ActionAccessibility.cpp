// What the bars and their menus tell assistive technology: roles, names, states, key bindings,
// and actions that do what a click does.
#include <string>

#include "commands/Action.h"
#include "commands/ShortCuts.h"
#include "layout/ActionControl.h"
#include "layout/ActionMainMenuBar.h"
#include "layout/ActionManager.h"
#include "layout/ActionPopupMenu.h"
#include "layout/ActionToolBar.h"
#include "layout/CustomActionBar.h"
#include "layout/MenuSession.h"
#include "platform/gfx/Font.h"

using namespace accessible_state;

namespace {

// The keys that reach a control from its window: "<Alt>e" for a heading, "<Alt>e:o" for an item
// of its menu; empty for what no key sequence reaches (a toolbar's drop-down).
std::string MnemonicPath(const TControl* c) {
  // A heading ends the climb: menu items get here by calling this function again for the control
  // that opened their menu.
  if (auto* heading = dynamic_cast<const TMenuButtonControl*>(c)) {
    const std::string key = AccessibleMnemonic(heading->ActionClient().Caption());
    return key.empty() ? key : "<Alt>" + key;
  }
  auto* item = dynamic_cast<const TMenuItemControl*>(c);
  if (!item) return {};
  const std::string key = AccessibleMnemonic(item->ActionClient().Caption());
  // Each call adds one level, so an item with key p in a submenu of that menu gives "<Alt>e:o:p".
  // The parent is null when the item's menu is not open; both casts then fail and the path is
  // empty. One level without a mnemonic empties the whole path too.
  const std::string above = MnemonicPath(item->AccessibleParent());
  return key.empty() || above.empty() ? std::string() : above + ":" + key;
}

std::string KeyBinding(const TCustomActionControl& c) {
  const TActionClientItem& item = c.ActionClient();
  // Both semicolons are written even when a part is empty, so each part keeps its place: a toolbar
  // button with key x starts with "x;;".
  return AccessibleMnemonic(item.Caption()) + ";" + MnemonicPath(&c) + ";" +
         AccessibleShortCut(item.ShortCut());
}

int IndexIn(const TActionPopupMenu& menu, const TControl& c) {
  const auto& controls = menu.ItemControls();
  for (std::size_t i = 0; i < controls.size(); ++i)
    if (controls[i] == &c) return static_cast<int>(i);
  return -1;
}

}  // namespace

TControl* MenuOpener(const TActionPopupMenu& menu) {
  if (!TMenuSession::Active()) return nullptr;
  const TMenuSession& session = TMenuSession::Current();
  const int level = menu.Level();
  // The level is checked against the number of open menus before it is used as an index; the
  // address test then rejects a menu that is not the one open at its level.
  if (level >= session.MenuCount() || &session.Menu(level)->Menu() != &menu) return nullptr;
  if (level == 0) return session.Opener();
  const TActionPopupMenu& above = session.Menu(level - 1)->Menu();
  // Whatever item is selected one level up counts as the opener of a submenu, so the answer moves
  // with that selection.
  return above.ItemControl(above.Selected());
}

TActionPopupMenu* MenuDroppedFrom(const TControl& opener) {
  if (!TMenuSession::Active()) return nullptr;
  const TMenuSession& session = TMenuSession::Current();
  // Asks MenuOpener about the open menus from the outermost inwards, so that the parent and child
  // directions agree.
  for (int level = 0; level < session.MenuCount(); ++level) {
    TActionPopupMenu& menu = session.Menu(level)->Menu();
    if (MenuOpener(menu) == &opener) return &menu;
  }
  return nullptr;
}

void TCustomActionBar::GetAccessibleInfo(TAccessibleInfo& info) const {
  TWinControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::ToolBar;
  info.name = gfx::StripAccelerator(Caption());
  info.states |= Vertical() ? kVertical : kHorizontal;
}

void TActionMainMenuBar::GetAccessibleInfo(TAccessibleInfo& info) const {
  TCustomActionBar::GetAccessibleInfo(info);
  info.role = TAccessibleRole::MenuBar;
}

void TCustomActionControl::GetAccessibleInfo(TAccessibleInfo& info) const {
  TControl::GetAccessibleInfo(info);
  // Leaves name, action and key binding as the base class set them. The overrides below test for
  // this role and stop as well, so a separator gets no selection or menu states from them.
  if (item_.Separator()) {
    info.role = TAccessibleRole::Separator;
    return;
  }
  info.role = TAccessibleRole::PushButton;
  info.name = gfx::StripAccelerator(item_.Caption());
  if (Action()) info.description = std::string(GetLongHint(Action()->Hint()));
  info.action = "click";
  info.keyBinding = KeyBinding(*this);
}

void TCustomActionControl::GetAccessibleChildren(std::vector<TControl*>& children) const {
  // The items of the dropped menu count as children of the control that opened it, the reverse of
  // what their AccessibleParent returns. With no menu open nothing is added.
  if (const TActionPopupMenu* menu = MenuDroppedFrom(*this)) menu->GetAccessibleChildren(children);
}

void TMenuButtonControl::GetAccessibleInfo(TAccessibleInfo& info) const {
  TCustomActionControl::GetAccessibleInfo(info);
  if (info.role == TAccessibleRole::Separator) return;
  info.states |= kSelectable;
  // Active comes first so that Current is not asked here without a session. The root is compared
  // as well, because the session may belong to another bar.
  const bool inMenuMode = TMenuSession::Active() && &TMenuSession::Current().Root() == &menuBar_ &&
                          TMenuSession::Current().Heading() == this;
  if (inMenuMode) info.states |= kSelected;
  // With no menu below it that could take the focus, such a heading has it as soon as it is the
  // session's heading.
  if (!HasSubItems()) {
    info.role = TAccessibleRole::MenuItem;
    if (inMenuMode) info.states |= kFocused;
    return;
  }
  info.role = TAccessibleRole::Menu;
  info.states |= kExpandable | kHasPopup;
  const TActionPopupMenu* menu = MenuDroppedFrom(*this);
  if (menu) info.states |= kExpanded;
  // The heading has the focus in menu mode until an item of its menu is selected.
  if (inMenuMode && (!menu || menu->Selected() < 0)) info.states |= kFocused;
}

bool TMenuButtonControl::DoAccessibleAction() {
  if (!Enabled()) return false;
  if (HasSubItems()) {
    // A click on the heading of the open menu closes it; in customize mode a click opens it for
    // editing and leaves it open.
    if (!MenuDroppedFrom(*this))
      TMenuSession::Start(menuBar_, this, true, false);
    else if (!menuBar_.CustomizeMode())
      TMenuSession::End();
    return true;
  }
  // False tells the caller that nothing was done: commands do not run while customizing, and
  // running one needs both a command and a manager.
  if (menuBar_.CustomizeMode() || !Action() || !menuBar_.Manager()) return false;
  menuBar_.Manager()->ExecuteMenuItem(ActionClient());
  return true;
}

void TMenuItemControl::GetAccessibleInfo(TAccessibleInfo& info) const {
  TCustomActionControl::GetAccessibleInfo(info);
  if (info.role == TAccessibleRole::Separator) return;
  info.role = TAccessibleRole::MenuItem;
  info.states |= kSelectable;
  // Sub-items are tested first, so an item that has them is reported as a menu even if its command
  // can be checked.
  if (HasSubItems()) {
    info.role = TAccessibleRole::Menu;
    info.states |= kExpandable | kHasPopup;
    if (MenuDroppedFrom(*this)) info.states |= kExpanded;
  } else if (Action() &&
             (Action()->AutoCheck() || TMenuSession::Current().Checked(ActionClient()))) {
    // An auto-check command is checkable even while it is off; another command counts as checkable
    // only while it is checked.
    info.role = TAccessibleRole::CheckMenuItem;
    info.states |= kCheckable;
    if (TMenuSession::Current().Checked(ActionClient())) info.states |= kChecked;
  }
  // The test for a selection is needed: IndexIn gives -1 for a control that is not in the list,
  // which would otherwise equal a Selected of -1.
  if (menu_.Selected() >= 0 && menu_.Selected() == IndexIn(menu_, *this))
    info.states |= kSelected | kFocused;
}

TControl* TMenuItemControl::AccessibleParent() const {
  return MenuOpener(menu_);
}

bool TMenuItemControl::DoAccessibleAction() {
  // As a click: a press selects the item, the release chooses it or opens its submenu.
  if (!Selectable() || !Enabled() || !MenuOpener(menu_)) return false;
  const int index = IndexIn(menu_, *this);
  // While customizing, the item is only selected for editing; its command does not run and its
  // submenu does not open.
  if (menu_.Root().CustomizeMode()) {
    menu_.SetSelected(index);
    menu_.SetSelectedItem(&ActionClient());
    return true;
  }
  if (HasSubItems()) {
    // Must come before OpenSubmenu, which is told only the level, and MenuOpener later finds the
    // submenu's opener through this selection.
    menu_.SetSelected(index);
    TMenuSession::Current().OpenSubmenu(menu_.Level(), false);
    return true;
  }
  TMenuSession::Current().Choose(menu_, ActionClient());
  return true;
}

void TMenuExpandButton::GetAccessibleInfo(TAccessibleInfo& info) const {
  TControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::PushButton;
  info.name = "Expand";
  info.action = "click";
}

TControl* TMenuExpandButton::AccessibleParent() const {
  return MenuOpener(menu_);
}

bool TMenuExpandButton::DoAccessibleAction() {
  menu_.Expand();
  return true;
}

void TToolButtonControl::GetAccessibleInfo(TAccessibleInfo& info) const {
  TCustomActionControl::GetAccessibleInfo(info);
  if (info.role == TAccessibleRole::Separator) return;
  // What the tooltip says, whether or not one shows now.
  info.description = Action() && toolBar_.ShowsHints()
                         ? ::TooltipText(Action()->Hint(), Action()->ShortCut())
                         : "";
  // The text is empty without a command or when the bar shows no hints, so this state follows the
  // description.
  if (!info.description.empty()) info.states |= kHasTooltip;
  if (DropsDown()) {
    info.states |= kHasPopup | kExpandable;
    if (MenuDroppedFrom(*this)) info.states |= kExpanded;
  }
}

bool TToolButtonControl::DoAccessibleAction() {
  // A disabled button does not even drop its menu, and nothing runs while the bar is being
  // customized.
  if (toolBar_.CustomizeMode() || !Enabled()) return false;
  if (DropsDown()) {
    TMenuSession::Start(toolBar_, this, true, false);
    return true;
  }
  if (!Action() || !toolBar_.Manager()) return false;
  toolBar_.Manager()->ExecuteButton(ActionClient());
  return true;
}

void TMoreButtonsControl::GetAccessibleInfo(TAccessibleInfo& info) const {
  TControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::PushButton;
  info.name = "More Buttons";
  info.action = "click";
  info.states |= kHasPopup | kExpandable;
  if (MenuDroppedFrom(*this)) info.states |= kExpanded;
}

void TMoreButtonsControl::GetAccessibleChildren(std::vector<TControl*>& children) const {
  if (const TActionPopupMenu* menu = MenuDroppedFrom(*this)) menu->GetAccessibleChildren(children);
}

bool TMoreButtonsControl::DoAccessibleAction() {
  bar_.DropMoreButtons();
  return true;
}
