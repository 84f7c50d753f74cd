#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "layout/ActionClients.h"
#include "platform/controls/MenuNavigation.h"
#include "platform/gfx/Geometry.h"
#include "platform/wm/ControlTypes.h"
#include "platform/wm/InputEvent.h"
#include "platform/wm/TimerService.h"

class TActionMenuWindow;
class TActionPopupMenu;
class TCustomActionBar;
class TControl;
class TCustomActionControl;

// The bars' menus at work: from the moment a bar enters menu mode (a heading opened by a click
// or by its accelerator, Alt or F10 on the menu bar) until everything closes again. While it
// runs it holds the pointer (captured by the bar it started from, which hands every mouse event
// on here) and every key (through an input grab), so no shortcut is dispatched and the focused
// control keeps the focus without seeing a key. One runs at a time.
//
// Levels: the drop-down opened from the root bar's heading is level 0, each submenu one more.
class TMenuSession : public TMenuNavigation {
 public:
  // What choosing an item does. The default closes the menus, records the use (the manager's
  // OnRecordUse), plays "MenuCommand" and executes the command.
  using Chooser = std::function<void(TActionClientItem& item)>;
  // How the items of a menu dropped by StartWith show: checked, and available to be chosen.
  // Either may be empty: the item's command decides.
  struct ItemStates {
    std::function<bool(const TActionClientItem& item)> checked;
    std::function<bool(const TActionClientItem& item)> available;
  };

  static bool Active() { return instance_.active_; }
  static TMenuSession& Current() { return instance_; }

  // Menu mode on root with heading (one of root's controls) selected. With openMenu the
  // heading's sub-items drop down; byKeyboard selects the menu's first item and underlines
  // accelerators. A session already running ends first.
  static void Start(TCustomActionBar& root, TCustomActionControl* heading, bool openMenu,
                    bool byKeyboard);
  // Drops list down from opener (a control of root) with its own chooser and item states: the
  // toolbar's "More Buttons" menu.
  static void StartWith(TCustomActionBar& root, TControl& opener, TActionClients& list,
                        Chooser chooser, ItemStates states);
  // Closes every menu and gives the pointer and the keys back.
  static void End();

  TCustomActionBar& Root() const { return *root_; }
  // The root's heading whose menu is open or that is selected; nullptr when the menu drops
  // from another control.
  TCustomActionControl* Heading() const { return heading_; }
  // The control the first menu drops from: the heading, or StartWith's opener.
  TControl* Opener() const { return opener_; }
  int MenuCount() const { return static_cast<int>(menus_.size()); }
  int LevelCount() const override { return MenuCount(); }
  TMenuLevel& Level(int level) const override;
  TActionMenuWindow* Menu(int level) const { return menus_[level]; }
  bool ShowAccelerators() const { return showAccelerators_; }
  bool Checked(const TActionClientItem& item) const;
  // What a StartWith menu says of an item's availability; nothing for the command to decide.
  std::optional<bool> Available(const TActionClientItem& item) const;
  // Whether menus opened from now on show every item (personalized menus): set by expanding a
  // menu, cleared when the session ends.
  bool Expanded() const { return expanded_; }
  void SetExpanded(bool v) { expanded_ = v; }

  // The root bar hands on the mouse, in its client coordinates.
  void MouseMove(gfx::Point p);
  void MouseDown(TMouseButton button, gfx::Point p);
  void MouseUp(TMouseButton button, gfx::Point p);

  // Opens the sub-items of the selected item of the menu at level as a submenu.
  void OpenSubmenu(int level, bool selectFirst) override;
  // Closes the menu at level and every menu opened from it.
  void CloseFrom(int level) override;
  // A menu window goes other than by the session closing it (the application frees its
  // windows): the session forgets it.
  void WindowGone(TActionMenuWindow* window);
  // Chooses item of a menu: in customize mode it is selected instead.
  void Choose(TActionPopupMenu& menu, TActionClientItem& item);

 protected:
  void Choose(int level, int index) override;
  // The pointer is followed in the root bar's client coordinates.
  bool LevelHolds(int level, gfx::Point p) const override;
  // On the menu bar, Left and Right beyond the submenus move to the next heading.
  void PastTheSubmenus(int step) override;
  // On the menu bar back to the headings; from elsewhere out of menu mode.
  void EscapeFromTheMenu() override;

 private:
  TMenuSession() = default;
  static TMenuSession instance_;

  void Begin(TCustomActionBar& root, TCustomActionControl* heading, bool byKeyboard);
  void OpenHeading(TCustomActionControl* heading, bool selectFirst);
  // Opens list one level below the deepest open menu (or from the opener).
  void OpenMenu(TActionClients& list, bool selectFirst);
  // The heading (or an item of a menu) without sub-items was chosen from the keys or the mouse.
  void ChooseHeading(TCustomActionControl& heading);
  void SelectHeading(TCustomActionControl* heading);
  // The root's headings a user may move between (its enabled controls).
  std::vector<TCustomActionControl*> Headings() const;
  void MoveHeading(int step);
  bool HandleInput(const TInputEvent& e);
  void KeyDown(const TInputEvent& e);
  void MenuKey(std::uint16_t key, TShiftState shift);
  void BarKey(std::uint16_t key);
  TCustomActionControl* HeadingAt(gfx::Point p) const;
  // c's rectangle in the root bar.
  gfx::Rect RectInRoot(const TControl& c) const;
  void HoverItem(int level, int index);
  void StartSubmenuTimer(int level);
  void StopSubmenuTimer();
  void SubmenuTimerFired();

  bool active_ = false;
  TCustomActionBar* root_ = nullptr;
  TCustomActionControl* heading_ = nullptr;
  TControl* opener_ = nullptr;
  std::vector<TActionMenuWindow*> menus_;
  Chooser chooser_;
  ItemStates states_;
  bool showAccelerators_ = false;
  bool expanded_ = false;
  bool altDown_ = false;  // Alt went down with nothing after it yet
  Registration grab_;
  Registration submenuTimer_;
  int submenuLevel_ = -1;  // the menu whose selection the timer acts on
  int hoverLevel_ = -1;    // where the pointer was last: a menu and an item of it
  int hoverIndex_ = -1;
};
