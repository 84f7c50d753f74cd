/*
 * Runs a bar's menus as one modal session. Start and StartWith end a running session, set up new
 * state through Begin and may drop a first menu; End tears everything down. Keys come through the
 * input grab and go to the bar while no menu is open, otherwise to the deepest menu, while the
 * mouse comes in the root bar's client coordinates. Both work on a single static instance whose
 * menus_ stack is indexed by level. Outside customize mode a choice ends the session before its
 * command runs, so code must copy what it needs from root_ or chooser_ before calling End.
 */
#include "layout/MenuSession.h"

#include <algorithm>
#include <unordered_set>

#include "commands/Action.h"
#include "layout/ActionMainMenuBar.h"
#include "layout/ActionManager.h"
#include "layout/ActionPopupMenu.h"
#include "layout/CustomActionBar.h"
#include "layout/Personalization.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/gfx/Font.h"
#include "platform/wm/Application.h"

namespace {

// How long the pointer rests on an item before its submenu opens (or another one closes).
constexpr int kSubmenuDelayMs = 250;

// The result is in the coordinates of the control's own form: a 60 by 20 control with form origin
// (100, 5) gives left 100, top 5, right 160, bottom 25.
gfx::Rect FormRectOf(const TControl& c) {
  const gfx::Point p = c.FormOrigin();
  return gfx::Rect::FromXYWH(p.x, p.y, c.Width(), c.Height());
}

// Letters count by their capital codes, 'A' (65) to 'Z' (90), so 97, the character 'a', is
// refused. BarKey compares the same code with a caption's accelerator.
bool IsAcceleratorKey(std::uint16_t key) {
  return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
}

}  // namespace

TMenuSession TMenuSession::instance_;

// Does nothing without an Application, which provides the grab and the capture. End has to come
// before Begin, because Begin overwrites root_ without closing menus still on the stack. With a
// null heading, openMenu has no effect and the bar just enters menu mode.
void TMenuSession::Start(TCustomActionBar& root, TCustomActionControl* heading, bool openMenu,
                         bool byKeyboard) {
  if (!Application) return;
  End();
  instance_.Begin(root, heading, byKeyboard);
  if (openMenu && heading) instance_.OpenHeading(heading, byKeyboard);
}

void TMenuSession::StartWith(TCustomActionBar& root, TControl& opener, TActionClients& list,
                             Chooser chooser, ItemStates states) {
  if (!Application) return;
  End();
  instance_.Begin(root, nullptr, false);
  // Begin clears opener, chooser and states, so they are set after it, and before OpenMenu, which
  // places the window against opener_. As heading_ stays null while opener_ does not, MouseMove
  // won't swap this menu for a heading's.
  instance_.opener_ = &opener;
  instance_.chooser_ = std::move(chooser);
  instance_.states_ = std::move(states);
  instance_.OpenMenu(list, false);
}

// A checked function from StartWith replaces the command's answer altogether. Without one, an item
// that has no action counts as unchecked.
bool TMenuSession::Checked(const TActionClientItem& item) const {
  if (states_.checked) return states_.checked(item);
  return item.Action() && item.Action()->Checked();
}

std::optional<bool> TMenuSession::Available(const TActionClientItem& item) const {
  if (states_.available) return states_.available(item);
  return std::nullopt;
}

void TMenuSession::Begin(TCustomActionBar& root, TCustomActionControl* heading, bool byKeyboard) {
  active_ = true;
  root_ = &root;
  heading_ = heading;
  opener_ = heading;
  chooser_ = {};
  states_ = {};
  showAccelerators_ = byKeyboard;
  expanded_ = false;
  altDown_ = false;
  // No item has the position (-1, -1), so the first pointer move onto an item counts as a move.
  hoverLevel_ = hoverIndex_ = -1;
  // Has to precede the first OpenMenu: it stops the expander's timers, and MenuOpened may then
  // start one for the new menu.
  TMenuExpander::Current().SessionStarted();
  grab_ = Application->GrabInput([this](const TInputEvent& e) { return HandleInput(e); });
  Application->CancelHint();
  Application->SetCaptureControl(&root);
  root.Invalidate();
  for (TCustomActionControl* c : root.ItemControls()) c->Invalidate();
}

void TMenuSession::End() {
  TMenuSession& s = instance_;
  if (!s.active_) return;
  // Cleared first, so that a nested call to End while the windows and the grab go away returns at
  // once.
  s.active_ = false;
  s.StopSubmenuTimer();
  TMenuExpander::Current().SessionEnded();
  s.grab_.Reset();
  std::vector<TActionMenuWindow*> menus;
  // The windows move to a local list before they are deleted. A WindowGone call during the loop
  // then searches an empty menus_ instead of changing the list being walked. Submenus go before
  // the menus they opened from.
  menus.swap(s.menus_);
  for (auto it = menus.rbegin(); it != menus.rend(); ++it) delete *it;
  TCustomActionBar* root = s.root_;
  s.root_ = nullptr;
  s.heading_ = nullptr;
  s.opener_ = nullptr;
  s.chooser_ = {};
  s.states_ = {};
  // The capture is given up only if the root bar still holds it; a control that has taken it since
  // keeps it.
  if (Application && Application->CaptureControl() == root) Application->SetCaptureControl(nullptr);
  if (Application) Application->SetHint("");
  root->Invalidate();
  for (TCustomActionControl* c : root->ItemControls()) c->Invalidate();
}

// Open menus close before opener_ changes, since OpenMenu derives the level from the number still
// open and places level 0 against opener_. A heading that is disabled or has no sub-items is still
// selected, with no menu under it.
void TMenuSession::OpenHeading(TCustomActionControl* heading, bool selectFirst) {
  CloseFrom(0);
  SelectHeading(heading);
  opener_ = heading;
  if (!heading->Enabled() || !heading->HasSubItems()) return;
  OpenMenu(heading->ActionClient().Items(), selectFirst);
}

void TMenuSession::OpenMenu(TActionClients& list, bool selectFirst) {
  const bool customizing = root_->CustomizeMode();
  // The menu shows its commands as they are now: each re-evaluated once, however many items
  // show it, in item order.
  if (!customizing) {
    // Items showing commands A, B, A update A and B once each. Items without an action are passed
    // over.
    std::unordered_set<TCustomAction*> updated;
    for (TCollectionItem* i : list.ItemList()) {
      TCustomAction* a = static_cast<TActionClientItem*>(i)->Action();
      if (a && updated.insert(a).second) a->Update();
    }
  }
  // After End, root_ is null and there is no opener, so going on would dereference null.
  if (!active_) return;  // an update ended the menus (an error box took the pointer)
  const int level = MenuCount();
  auto* window = new TActionMenuWindow(*root_, list, level);
  // The session owns the window from here on: CloseFrom or End deletes it, unless WindowGone has
  // taken it off the stack.
  menus_.push_back(window);
  if (level == 0) {
    TCustomForm* form = opener_->ParentForm();
    const gfx::Rect opener = FormRectOf(*opener_);
    if (root_->Vertical())
      window->PopupBeside(form, opener);
    else
      window->PopupBelow(form, opener);
  } else {
    // The submenu goes beside the whole parent menu but level with the selected item. A menu
    // spanning 10 to 210 across, with an item from 50 to 72 down, gives {10, 50, 210, 72}. The
    // parent must have a selection, which OpenSubmenu checks.
    TActionMenuWindow& parent = *menus_[level - 1];
    const gfx::Rect item = FormRectOf(*parent.Menu().ItemControl(parent.Menu().Selected()));
    const gfx::Rect menu = FormRectOf(parent.Menu());
    window->PopupBeside(&parent, {menu.left, item.top, menu.right, item.bottom});
  }
  TActionPopupMenu& menu = window->Menu();
  TMenuExpander::Current().MenuOpened(menu);
  if (selectFirst) menu.SetSelected(menu.NextSelectable(-1, 1));
  Application->Backend().PlaySound("MenuPopup");
}

void TMenuSession::OpenSubmenu(int level, bool selectFirst) {
  if (level < 0 || level >= MenuCount()) return;
  const TActionPopupMenu& menu = menus_[level]->Menu();
  TMenuItemControl* c = menu.ItemControl(menu.Selected());
  if (!c || !c->Enabled() || !c->HasSubItems()) return;
  TActionClients& list = c->ActionClient().Items();
  // The submenu of this same list is already open: leaving it alone keeps its selection and its
  // own submenus.
  if (level + 1 < MenuCount() && menus_[level + 1]->Menu().Items() == &list) return;
  // OpenMenu appends to the stack, so deeper menus must go first. With levels 0 to 2 open and
  // level 0 given, levels 1 and 2 close and the new menu becomes level 1.
  CloseFrom(level + 1);
  OpenMenu(list, selectFirst);
}

// Stops the submenu timer even if no menu closes; a negative level closes everything. Each window
// leaves the stack before it is deleted, so the session no longer lists a window that is being
// destroyed.
void TMenuSession::CloseFrom(int level) {
  StopSubmenuTimer();
  while (MenuCount() > std::max(level, 0)) {
    TActionMenuWindow* w = menus_.back();
    menus_.pop_back();
    delete w;
  }
}

void TMenuSession::WindowGone(TActionMenuWindow* window) {
  std::erase(menus_, window);
}

void TMenuSession::Choose(TActionPopupMenu& menu, TActionClientItem& item) {
  if (root_->CustomizeMode()) {
    menu.SetSelectedItem(&item);
    return;
  }
  TActionManager* manager = root_->Manager();
  // Taken out now because End clears chooser_, just as the manager is read before root_ becomes
  // null. The item is used after the menu windows are deleted, so it must not belong to one of
  // them.
  Chooser chooser = std::move(chooser_);
  // The menus close before anything runs.
  End();
  if (chooser)
    chooser(item);
  else if (manager)
    manager->ExecuteMenuItem(item);
}

// Manager and item are fetched before End clears root_. A heading that is disabled or has no
// action leaves the session running.
void TMenuSession::ChooseHeading(TCustomActionControl& heading) {
  if (root_->CustomizeMode() || !heading.Enabled() || !heading.Action()) return;
  TActionManager* manager = root_->Manager();
  TActionClientItem& item = heading.ActionClient();
  End();
  if (manager) manager->ExecuteMenuItem(item);
}

void TMenuSession::SelectHeading(TCustomActionControl* heading) {
  if (heading == heading_) return;
  if (heading_) heading_->Invalidate();
  heading_ = heading;
  if (heading_) heading_->Invalidate();
}

std::vector<TCustomActionControl*> TMenuSession::Headings() const {
  std::vector<TCustomActionControl*> headings;
  for (TCustomActionControl* c : root_->ItemControls())
    if (c->Visible() && c->Enabled() && !c->ActionClient().Separator()) headings.push_back(c);
  return headings;
}

// Wraps round at both ends: with four headings, -1 from index 0 gives (0 - 1 + 4) % 4 = 3, and +1
// from index 3 gives 8 % 4 = 0. If the current heading isn't in the list, moving right starts at
// the first and moving left at the last. A menu that is open carries over to the next heading.
void TMenuSession::MoveHeading(int step) {
  const std::vector<TCustomActionControl*> headings = Headings();
  if (headings.empty()) return;
  const auto at = std::ranges::find(headings, heading_);
  const int n = static_cast<int>(headings.size());
  const int index =
      at == headings.end() ? (step > 0 ? 0 : n - 1) : ((at - headings.begin()) + step + n) % n;
  if (MenuCount() > 0)
    OpenHeading(headings[index], true);
  else
    SelectHeading(headings[index]);
}

bool TMenuSession::HandleInput(const TInputEvent& e) {
  using K = TInputEvent::Kind;
  switch (e.kind) {
    case K::KeyDown:
      KeyDown(e);
      return true;
    case K::KeyUp:
      // Alt pressed and released alone leaves menu mode.
      if (e.key == vk::kMenu && altDown_) End();
      altDown_ = false;
      return true;
    case K::Wheel:
      if (!e.form) return true;
      // The event's position is relative to its own form. It is mapped to the root's form, then
      // shifted by the root's origin there, to give the root client coordinates LevelAt expects.
      if (const int level =
              LevelAt(MapPoint(e.form, root_->ParentForm(), e.pos) - root_->FormOrigin());
          level >= 0) {
        TActionPopupMenu& menu = menus_[level]->Menu();
        const int row = menu.ItemControl(0) ? menu.ItemControl(0)->Height() : 20;
        // Three rows a notch, upwards for a positive delta: with rows 22 high, -66 or 66.
        menu.ScrollBy(e.wheelDelta > 0 ? -3 * row : 3 * row);
      }
      return true;
    case K::Deactivated:
      // Only the root's own form losing activation ends the session; a menu window's deactivation
      // does not.
      if (e.form && e.form == root_->ParentForm()) End();
      return false;
    default:
      return false;
  }
}

void TMenuSession::KeyDown(const TInputEvent& e) {
  if (e.key == vk::kMenu) {
    // A repeat doesn't set the flag again. After Alt, Left, and more repeats of a held Alt, its
    // release therefore leaves the session running.
    if (!e.repeat) altDown_ = true;
    return;
  }
  altDown_ = false;
  const TShiftState mods = e.shift & (ssShift | ssCtrl | ssAlt);
  if (e.key == vk::kShift || e.key == vk::kControl) return;
  // F10 leaves menu mode with or without Alt. With Shift or Ctrl it goes on like other keys.
  if (e.key == vk::kF10 && (mods & ~ssAlt) == 0) {
    End();
    return;
  }
  if (MenuCount() == 0)
    BarKey(e.key);
  else
    MenuKey(e.key, mods);
}

void TMenuSession::BarKey(std::uint16_t key) {
  switch (key) {
    case vk::kLeft:
      MoveHeading(-1);
      return;
    case vk::kRight:
      MoveHeading(1);
      return;
    case vk::kUp:
    case vk::kDown:
    case vk::kReturn:
      if (!heading_) return;
      if (heading_->HasSubItems())
        OpenHeading(heading_, true);
      else
        ChooseHeading(*heading_);
      return;
    case vk::kEscape:
      End();
      return;
    default:
      break;
  }
  if (!IsAcceleratorKey(key)) return;
  // The first heading with a matching accelerator wins. Opening or choosing it may end the
  // session, hence the immediate return.
  for (TCustomActionControl* h : Headings()) {
    if (gfx::AcceleratorOf(h->ActionClient().Caption()) != key) continue;
    if (h->HasSubItems())
      OpenHeading(h, true);
    else
      ChooseHeading(*h);
    return;
  }
}

// The key is offered in turn to the customize handler, the expander, navigation and the
// accelerators, stopping at the first that takes it. Letters and digits with Ctrl are not
// accelerators here.
void TMenuSession::MenuKey(std::uint16_t key, TShiftState shift) {
  TActionPopupMenu& menu = menus_.back()->Menu();
  if (root_->CustomizeMode() && root_->OnCustomizeKeyDown &&
      root_->OnCustomizeKeyDown(menu, key, shift))
    return;
  // Expanding makes the menu's item controls anew.
  if (TMenuExpander::Current().KeyDown(menu, key, shift)) return;
  if (NavigationKey(key)) return;
  if (IsAcceleratorKey(key) && !(shift & ssCtrl)) Accelerator(key);
}

void TMenuSession::PastTheSubmenus(int step) {
  if (dynamic_cast<TActionMainMenuBar*>(root_)) MoveHeading(step);
}

void TMenuSession::EscapeFromTheMenu() {
  if (dynamic_cast<TActionMainMenuBar*>(root_) && heading_ && !root_->CustomizeMode()) {
    // Back to the menu bar, its heading still selected. A menu being customized closes
    // altogether: the keys and the pointer go back to the dialog at once.
    CloseFrom(0);
    // Set even if the session began with the mouse, as the keys now work on the headings. With no
    // menu left, the next Escape reaches BarKey and ends the session.
    showAccelerators_ = true;
    root_->Invalidate();
  } else {
    End();
  }
}

// Level and index must name an existing item, as neither is checked.
void TMenuSession::Choose(int level, int index) {
  TActionPopupMenu& menu = menus_[level]->Menu();
  Choose(menu, menu.ItemControl(index)->ActionClient());
}

TMenuLevel& TMenuSession::Level(int level) const {
  return menus_[level]->Menu();
}

bool TMenuSession::LevelHolds(int level, gfx::Point p) const {
  const TActionPopupMenu& menu = menus_[level]->Menu();
  return gfx::Rect{0, 0, menu.Width(), menu.Height()}.Contains(MapPoint(*root_, menu, p));
}

// Both origins are in the same form, so their difference is the place within the bar: (40, 32)
// less (0, 30) gives (40, 2).
gfx::Rect TMenuSession::RectInRoot(const TControl& c) const {
  const gfx::Point at = c.FormOrigin() - root_->FormOrigin();
  return gfx::Rect::FromXYWH(at.x, at.y, c.Width(), c.Height());
}

// Disabled headings and separators are found too, so callers test for those themselves.
TCustomActionControl* TMenuSession::HeadingAt(gfx::Point p) const {
  for (TCustomActionControl* c : root_->ItemControls())
    if (c->Visible() && RectInRoot(*c).Contains(p)) return c;
  return nullptr;
}

void TMenuSession::MouseMove(gfx::Point p) {
  TActionPopupMenu* onExpandButton = nullptr;
  // Every open menu hears of the move, not just the one under the pointer, so an expand button the
  // pointer has left stops being hot.
  for (TActionMenuWindow* w : menus_) {
    TActionPopupMenu& menu = w->Menu();
    const gfx::Point inMenu = MapPoint(*root_, menu, p);
    menu.PointerAt(inMenu);
    if (TMenuExpandButton* b = menu.ExpandButton()) {
      b->SetHot(menu.OverExpandButton(inMenu));
      if (b->Hot()) onExpandButton = &menu;
    }
  }
  TMenuExpander::Current().PointerMoved(onExpandButton);
  const int level = LevelAt(p);
  const int index =
      level >= 0 ? menus_[level]->Menu().ControlAt(MapPoint(*root_, menus_[level]->Menu(), p)) : -1;
  // Only a move onto another item counts, whatever the keys selected meanwhile.
  const bool moved = level != hoverLevel_ || index != hoverIndex_;
  // Stored even off the menus, so that coming back to the same item counts as a move. If the keys
  // go from item 2 to 4 while the pointer stays on 2, further moves within 2 leave 4 selected.
  hoverLevel_ = level;
  hoverIndex_ = index;
  if (level >= 0) {
    if (index >= 0 && moved) HoverItem(level, index);
    return;
  }
  if (opener_ == heading_) {
    // Over the root bar another heading takes the place of the open one.
    TCustomActionControl* h = HeadingAt(p);
    if (h && h != heading_ && h->Enabled() && !h->ActionClient().Separator()) {
      if (MenuCount() > 0)
        OpenHeading(h, false);
      else
        SelectHeading(h);
      return;
    }
  }
  if (MenuCount() == 0) return;
  // Off the menus the deepest one lets its selection go.
  TActionPopupMenu& deepest = menus_.back()->Menu();
  // Shallower menus keep their selection, since the open submenus hang from those items.
  if (deepest.Selected() >= 0) {
    deepest.SetSelected(-1);
    StopSubmenuTimer();
  }
}

void TMenuSession::HoverItem(int level, int index) {
  TActionPopupMenu& menu = menus_[level]->Menu();
  menu.SetSelected(index);
  // A deeper menu opened from another item goes, this item's submenu comes, after a pause.
  if (level + 1 < MenuCount()) {
    const TMenuItemControl* c = menu.ItemControl(index);
    // The pointer is back on the item whose submenu is open, so the pending close is cancelled.
    if (menus_[level + 1]->Menu().Items() == c->ActionClient().ExistingItems()) {
      StopSubmenuTimer();
      return;
    }
    menus_[level + 1]->Menu().SetSelected(-1);
  }
  // Started for items without sub-items too, because the timer also closes a deeper menu left from
  // another item.
  StartSubmenuTimer(level);
}

void TMenuSession::MouseDown(TMouseButton button, gfx::Point p) {
  // Menus are tested before the headings, so where a menu covers the bar the press belongs to the
  // menu.
  if (const int level = LevelAt(p); level >= 0) {
    TActionPopupMenu& menu = menus_[level]->Menu();
    const gfx::Point inMenu = MapPoint(*root_, menu, p);
    if (menu.OverExpandButton(inMenu)) {
      menu.Expand();
      return;
    }
    const int index = menu.ControlAt(inMenu);
    if (index < 0) return;
    if (index != menu.Selected()) HoverItem(level, index);
    if (root_->CustomizeMode() && root_->OnCustomizeMouseDown) {
      TMenuItemControl* c = menu.ItemControl(index);
      menu.SetSelectedItem(&c->ActionClient());
      root_->OnCustomizeMouseDown(menu, &c->ActionClient(), button, inMenu);
    }
    return;
  }
  if (TCustomActionControl* h = HeadingAt(p)) {
    if (h == heading_ && MenuCount() > 0) {
      End();
      return;
    }
    if (root_->CustomizeMode() && root_->OnCustomizeMouseDown) {
      // End clears root_, so the bar is kept in a local for the handler that runs after it.
      TCustomActionBar& root = *root_;
      End();
      root.OnCustomizeMouseDown(root, &h->ActionClient(), button, p);
      return;
    }
    if (h->Enabled() && h->HasSubItems()) {
      OpenHeading(h, false);
      return;
    }
  }
  // A press anywhere else closes the menus and goes no further.
  End();
}

// Items are chosen on release, so a press on a heading can be dragged to an item and let go there.
// A release outside the menus does nothing, which keeps a menu open after the click that dropped
// it. An item with sub-items opens them at once, without the hover delay.
void TMenuSession::MouseUp(TMouseButton button, gfx::Point p) {
  const int level = LevelAt(p);
  if (level < 0 || root_->CustomizeMode()) return;
  TActionPopupMenu& menu = menus_[level]->Menu();
  const int index = menu.ControlAt(MapPoint(*root_, menu, p));
  TMenuItemControl* c = menu.ItemControl(index);
  if (!c || !c->Selectable() || !c->Enabled()) return;
  if (c->HasSubItems()) {
    menu.SetSelected(index);
    OpenSubmenu(level, false);
    return;
  }
  Choose(menu, c->ActionClient());
}

void TMenuSession::StartSubmenuTimer(int level) {
  StopSubmenuTimer();
  submenuLevel_ = level;
  submenuTimer_ = Application->Timers().Start(kSubmenuDelayMs, [this] { SubmenuTimerFired(); });
}

void TMenuSession::StopSubmenuTimer() {
  submenuTimer_.Reset();
}

// Acts on the selection at the time of firing, not the one that started the timer. The level is
// checked again because menus may have closed meanwhile. A selection without an enabled submenu,
// or none, closes the deeper menus.
void TMenuSession::SubmenuTimerFired() {
  StopSubmenuTimer();
  const int level = submenuLevel_;
  if (!active_ || level >= MenuCount()) return;
  const TActionPopupMenu& menu = menus_[level]->Menu();
  const TMenuItemControl* c = menu.ItemControl(menu.Selected());
  if (c && c->Enabled() && c->HasSubItems())
    OpenSubmenu(level, false);
  else
    CloseFrom(level + 1);
}
