#pragma once

#include <string>

#include "layout/ActionControl.h"
#include "layout/CustomActionBar.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/Registration.h"
#include "platform/wm/CustomForm.h"
#include "platform/wm/InputEvent.h"

class TActionMainMenuBar;

// How drop-down menus open. The reveal from the top stands for every style but asNone: this
// platform has no translucent windows to fade with.
enum TAnimationStyle { asNone, asDefault, asUnFold, asSlide, asFade };

// A button of the menu bar: a heading's caption, which opens the heading's sub-items as a
// drop-down menu, or a command's, which runs the command when clicked.
class TMenuButtonControl : public TCustomActionControl {
 public:
  static constexpr int kPadding = 7;

  TMenuButtonControl(TActionMainMenuBar& bar, TActionClientItem& item);

  gfx::Size CalcSize() const override;
  void Paint(gfx::Canvas& canvas) override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CaptureLost() override;
  // A menu (a command: a menu item), selected while menu mode is on it, expanded while its menu
  // is open; its action does what a click does.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  bool DoAccessibleAction() override;

 private:
  TActionMainMenuBar& menuBar_;
  bool hot_ = false;
  bool pressed_ = false;  // a command's button held down
  bool pressedOver_ = false;
};

// The menu bar that takes the place of the window's menu. Its keys, on the window that owns it:
// Alt pressed and released alone, or F10, selects the first heading and underlines the
// accelerators; Alt with a heading's accelerator opens that heading. Its menus draw with its
// own font (unless UseSystemFont), cast shadows (Shadows) and open with an animation.
class TActionMainMenuBar : public TCustomActionBar, public TShortCutHandler {
  COMANDOS_CLASS(TActionMainMenuBar, TCustomActionBar)
 public:
  explicit TActionMainMenuBar(TComponent* owner);
  ~TActionMainMenuBar() override;

  // True: the bar draws with the desktop's menu font and follows it.
  bool UseSystemFont() const { return useSystemFont_; }
  void SetUseSystemFont(bool v);
  // How long a collapsed menu waits before it expands by itself (personalized menus).
  int ExpandDelay() const { return expandDelay_; }
  void SetExpandDelay(int v) { expandDelay_ = v; }
  bool Shadows() const { return shadows_; }
  void SetShadows(bool v) { shadows_ = v; }
  TAnimationStyle AnimationStyle() const { return animationStyle_; }
  void SetAnimationStyle(TAnimationStyle v) { animationStyle_ = v; }
  int AnimateDuration() const { return animateDuration_; }
  void SetAnimateDuration(int v) { animateDuration_ = v; }
  // Accelerators always underlined; the desktop's setting when the bar is made.
  bool PersistentHotKeys() const { return persistentHotKeys_; }
  void SetPersistentHotKeys(bool v);
  // The caption of the heading that lists a multi-document window's child windows; empty for
  // none.
  const std::string& WindowMenu() const { return windowMenu_; }
  void SetWindowMenu(const std::string& v) { windowMenu_ = v; }

  // Enters menu mode with the first heading selected, as Alt and F10 do.
  void SelectFirstHeading();

  bool ShowAccelerators() const override;
  bool MenuShadows() const override { return shadows_; }
  int MenuAnimateDuration() const override { return animateDuration_; }
  bool MenuAnimated() const override { return animationStyle_ != asNone; }

  // F10 and Alt with an accelerator, offered before the focused control sees them, while the
  // bar's window is the active one.
  bool IsShortCut(TShortCut shortCut) override;
  void GetAccessibleInfo(TAccessibleInfo& info) const override;

 protected:
  TCustomActionControl* CreateControl(TActionClientItem& item) override;

 private:
  // Watches the window's keys for Alt pressed and released alone.
  bool WatchAlt(const TInputEvent& e);
  // The desktop's menu font: this desktop names none, so the classic one.
  static gfx::Font SystemMenuFont();

  bool useSystemFont_ = true;
  int expandDelay_ = 4000;
  bool shadows_ = true;
  TAnimationStyle animationStyle_ = asDefault;
  int animateDuration_ = 150;
  bool persistentHotKeys_ = false;
  std::string windowMenu_;
  TComponentRef<TCustomForm> form_{*this};  // the window whose keys the bar takes
  Registration altWatch_;
  bool altDown_ = false;
};
