#pragma once

#include <cstdint>
#include <functional>
#include <limits>

#include "layout/ActionControl.h"
#include "layout/CustomActionBar.h"
#include "platform/controls/MenuLevel.h"
#include "platform/wm/CustomForm.h"
#include "platform/wm/TimerService.h"

class TActionMenuWindow;
class TActionPopupMenu;

// A row of a drop-down menu: a glyph column, the caption with its accelerator, the shortcut
// text at the right edge (ShowShortCut) and an arrow when the item has sub-items; a separator
// is a line. An item shown only because its menu was expanded has its glyph column in the
// colour map's UnusedColor.
class TMenuItemControl : public TCustomActionControl {
 public:
  TMenuItemControl(TActionPopupMenu& menu, TActionClientItem& item);

  gfx::Size CalcSize() const override;
  void Paint(gfx::Canvas& canvas) override;
  // A menu dropped with item states of its own (the toolbar's "More Buttons") may say.
  bool Available() const override;

  bool Unused() const { return unused_; }
  void SetUnused(bool v);
  // The item may be selected by the mouse or the keys: anything but a separator.
  bool Selectable() const { return !ActionClient().Separator(); }
  // A menu item (a check menu item for a command that checks, a menu for one with sub-items),
  // focused while selected; it belongs to what dropped its menu down.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  TControl* AccessibleParent() const override;
  bool DoAccessibleAction() override;

 private:
  int GlyphColumnWidth() const;

  TActionPopupMenu& menu_;
  bool unused_ = false;
};

// The button at the foot of a collapsed menu that shows the items it left out.
class TMenuExpandButton : public TControl {
 public:
  static constexpr int kHeight = 14;

  explicit TMenuExpandButton(TActionPopupMenu& menu);

  bool Hot() const { return hot_; }
  void SetHot(bool v);
  void Paint(gfx::Canvas& canvas) override;
  std::string TooltipText(gfx::Point clientPos) const override { return "Expand"; }
  // A push button "Expand" among the menu's items.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  TControl* AccessibleParent() const override;
  bool DoAccessibleAction() override;

 private:
  TActionPopupMenu& menu_;
  bool hot_ = false;
};

// The content of a drop-down menu window: a bar in a column, one menu item per item shown.
//
// What shows: every item in customize mode; otherwise the visible items, less those the
// manager's OnIsDormant hook calls dormant while the menu is collapsed, less a separator at
// the top or the bottom of what is left. A collapsed menu that left items out shows the expand
// button. A menu taller than the screen scrolls, with arrows at its top and bottom.
class TActionPopupMenu : public TCustomActionBar, public TMenuLevel {
 public:
  TActionPopupMenu(TActionMenuWindow& window, TCustomActionBar& root, TActionClients& list,
                   int level);

  TActionMenuWindow& Window() const { return window_; }
  TCustomActionBar& Root() const { return root_; }
  int Level() const { return level_; }

  // The items are ItemControls(); any but a separator may be selected, -1 for none. Selecting
  // scrolls the item into view.
  int ItemCount() const override { return static_cast<int>(ItemControls().size()); }
  bool Selectable(int i) const override { return ItemControl(i) && ItemControl(i)->Selectable(); }
  bool ItemEnabled(int i) const override { return ItemControl(i)->Enabled(); }
  bool HasSubmenu(int i) const override { return ItemControl(i)->HasSubItems(); }
  std::string ItemCaption(int i) const override { return ItemControl(i)->ActionClient().Caption(); }
  int Selected() const override { return selected_; }
  void SetSelected(int index) override;
  TMenuItemControl* ItemControl(int index) const;
  // The item control at a point of the client area; -1 when none (border, arrows, expand
  // button).
  int ControlAt(gfx::Point p) const;

  // Collapsed: the menu may leave dormant items out. Expanding shows them all, in place.
  bool Expanded() const { return expanded_; }
  void Expand();
  TMenuExpandButton* ExpandButton() const { return expandButton_; }
  bool OverExpandButton(gfx::Point p) const;

  // Scrolling, for a menu taller than the screen.
  bool Scrolls() const { return scrollRange_ > 0; }
  void ScrollBy(int pixels);
  // The pointer moved to a point of the client area: over an arrow the menu keeps scrolling.
  void PointerAt(gfx::Point p);
  // Where items show, in client coordinates; items are clipped to it.
  gfx::Rect Viewport() const { return viewport_; }
  // Clips canvas (in c's coordinates) to what of c shows: the viewport and the part the
  // opening animation has revealed.
  void ClipItem(gfx::Canvas& canvas, const TControl& c) const;

  bool ShowAccelerators() const override;
  void Paint(gfx::Canvas& canvas) override;
  void RecreateControls() override;
  void LayoutChanged(const TLayoutChange& change) override;

 protected:
  TCustomActionControl* CreateControl(TActionClientItem& item) override;
  std::vector<TActionClientItem*> ItemsToShow() const override;
  void LayOutControls() override;

 private:
  // The part of the top edge a menu-bar heading right above the menu takes (empty for none).
  gfx::Rect HeadingGap() const;
  bool Collapsed() const;
  bool Dormant(const TActionClientItem& item) const;
  void ScrollTick();
  void StopScrolling();

  TActionMenuWindow& window_;
  TCustomActionBar& root_;
  int level_;
  int selected_ = -1;
  bool expanded_ = false;
  bool quiet_ = false;  // changes the menu makes to its own items are not news to it
  TMenuExpandButton* expandButton_ = nullptr;
  gfx::Rect viewport_;
  int scrollPos_ = 0;
  int scrollRange_ = 0;
  int scrollStep_ = 0;  // the direction the arrows scroll in now, 0 when the pointer is off them
  Registration scrollTimer_;
};

// The control the running session's menu dropped from: the heading (or the opener) for the
// first, the selected item of the menu above for a submenu; nullptr when the menu is not open.
TControl* MenuOpener(const TActionPopupMenu& menu);
// The session's open menu that dropped from opener; nullptr when none did.
TActionPopupMenu* MenuDroppedFrom(const TControl& opener);

// A drop-down menu's window: a borderless window above everything that never takes the focus,
// holding the menu and casting its shadow right and below. It opens with an animation that
// reveals the menu from the top within the root bar's duration, timer-driven, repainting only
// what each step reveals; the part not yet revealed shows what lies beneath.
class TActionMenuWindow : public TCustomForm {
 public:
  TActionMenuWindow(TCustomActionBar& root, TActionClients& list, int level);
  ~TActionMenuWindow() override;

  TActionPopupMenu& Menu() const { return *menu_; }
  int Level() const { return menu_->Level(); }
  // Shows the window below opener, a rectangle of parent's client area (of the screen without a
  // parent), above it when there is no room below, kept on the screen.
  void PopupBelow(TCustomForm* parent, gfx::Rect opener);
  // Shows the window beside item, a rectangle of parent's client area (an item of its parent
  // menu): on the right, or on the left when there is no room, moved up to stay on the screen.
  void PopupBeside(TCustomForm* parent, gfx::Rect item);
  // The menu's size changed: the window follows it, its top-left kept, then kept on the screen.
  void MenuResized();
  // The menu's part of the window on the screen, without the shadow.
  gfx::Rect MenuRect() const;
  // How much of the menu, from its top, the opening animation has revealed.
  int RevealedHeight() const { return revealed_; }
  // Whether the window painted its first frame.
  bool Presented() const { return presented_; }
  // Paints the part r of this window (client coordinates, as the canvas has them) with what
  // the screen shows beneath it, as far as the program's own windows tell, darkened by
  // darkness(point) (0 to 255).
  void PaintBeneath(gfx::Canvas& canvas, gfx::Rect r,
                    const std::function<int(gfx::Point)>& darkness) const;

  void Paint(gfx::Canvas& canvas) override;
  // Its items are read as the children of what opened it.
  void GetAccessibleInfo(TAccessibleInfo& info) const override {
    info.role = TAccessibleRole::None;
  }

 protected:
  void CreateParams(backend::WindowParams& params) override;

 private:
  static constexpr int kFullyRevealed = std::numeric_limits<int>::max();

  int ShadowSize() const;
  void Place(TCustomForm* parent, const backend::PopupPlacement& placement);
  void StartAnimation();
  void Tick();
  void StopAnimation();

  TCustomActionBar& root_;
  TActionPopupMenu* menu_ = nullptr;
  TComponentRef<TCustomForm> placedOver_{*this};  // the window it opened over
  Registration timer_;
  std::uint64_t openedAt_ = 0;
  int revealed_ = kFullyRevealed;
  bool presented_ = false;
};
