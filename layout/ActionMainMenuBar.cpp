/*
 * Runs a window's menu bar from mouse and keyboard. A click, or Alt with a letter or digit, starts
 * a menu session for an item with sub-items and otherwise goes to the manager's ExecuteMenuItem;
 * F10 and Alt alone start a session on the first usable heading. Keys arrive by two routes set up
 * in the bar's constructor: IsShortCut through the form and WatchAlt through the application's
 * input. Both stand back while a session is active, and painting reads that session to tell which
 * button is selected or open.
 */
#include "layout/ActionMainMenuBar.h"

#include "layout/ActionManager.h"
#include "layout/MenuSession.h"
#include "layout/XPStyle.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/Application.h"

// The fixed defaults below match what a new bar starts with, from the member initialisers and, for
// AllowHiding, the constructor. A default that changes has to change in both places.
COMANDOS_REGISTER_COMPONENT(
    TActionMainMenuBar, TCustomActionBar, [](PropertyTable<TActionMainMenuBar>& p) {
      p.Boolean("AllowHiding", false, &TActionMainMenuBar::AllowHiding,
                &TActionMainMenuBar::SetAllowHiding);
      p.Enum<TAnimationStyle>(
          "AnimationStyle", asDefault, {"asNone", "asDefault", "asUnFold", "asSlide", "asFade"},
          &TActionMainMenuBar::AnimationStyle, &TActionMainMenuBar::SetAnimationStyle);
      p.Integer("AnimateDuration", 150, &TActionMainMenuBar::AnimateDuration,
                &TActionMainMenuBar::SetAnimateDuration);
      p.Integer("ExpandDelay", 4000, &TActionMainMenuBar::ExpandDelay,
                &TActionMainMenuBar::SetExpandDelay);
      // The desktop's setting, so no fixed default.
      p.Boolean("PersistentHotKeys", std::nullopt, &TActionMainMenuBar::PersistentHotKeys,
                &TActionMainMenuBar::SetPersistentHotKeys);
      p.Boolean("Shadows", true, &TActionMainMenuBar::Shadows, &TActionMainMenuBar::SetShadows);
      p.Boolean("UseSystemFont", true, &TActionMainMenuBar::UseSystemFont,
                &TActionMainMenuBar::SetUseSystemFont);
      p.String("WindowMenu", "", &TActionMainMenuBar::WindowMenu,
               &TActionMainMenuBar::SetWindowMenu);
    })

namespace {

// Virtual key codes of letters and digits equal their upper-case ASCII characters, so Alt+F
// arrives as 'F' (70) whatever the case typed.
bool IsAcceleratorKey(std::uint16_t key) {
  return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
}

// Sessions are shared by all bars, so an active one counts only if this bar is its root. Active is
// asked first, so that Current is reached only while there is a session.
bool SessionOn(const TCustomActionBar& bar) {
  return TMenuSession::Active() && &TMenuSession::Current().Root() == &bar;
}

}  // namespace

// TMenuButtonControl

TMenuButtonControl::TMenuButtonControl(TActionMainMenuBar& bar, TActionClientItem& item)
    : TCustomActionControl(bar, item), menuBar_(bar) {
  // Menu buttons have no tooltips.
  SetShowHint(false);
}

gfx::Size TMenuButtonControl::CalcSize() const {
  const gfx::Font& font = Font().Value();
  const int height = gfx::MetricsOf(font).height + 6;
  if (ActionClient().Separator()) return {6, height};
  // The padding stands on both sides: a caption 40 pixels wide gives 40 + 2 * 7 = 54. The height
  // depends on the font alone, which keeps buttons of one font level.
  return {gfx::CaptionWidth(font, ActionClient().Caption()) + 2 * kPadding, height};
}

void TMenuButtonControl::Paint(gfx::Canvas& canvas) {
  const TXPColorMap& colors = menuBar_.ColorMap();
  const int w = Width(), h = Height();
  if (ActionClient().Separator()) {
    canvas.VLine(w / 2, 3, h - 3, colors.FrameColor());
    return;
  }
  // A heading can be selected with no menu open, as after F10; MenuCount tells the two states
  // apart.
  const bool selected = SessionOn(menuBar_) && TMenuSession::Current().Heading() == this;
  if (selected && TMenuSession::Current().MenuCount() > 0) {
    // Its menu is open: the button joins the menu's frame.
    canvas.FillRect({0, 0, w, h}, colors.BtnSelectedColor());
    // Only the top and the two sides are drawn; the bottom stays open towards the menu.
    canvas.HLine(0, w, 0, colors.FrameColor());
    canvas.VLine(0, 0, h, colors.FrameColor());
    canvas.VLine(w - 1, 0, h, colors.FrameColor());
  } else if (selected || pressedOver_ || (hot_ && Enabled() && !TMenuSession::Active())) {
    // Hovering counts only while no session is active on any bar; during one, the highlight
    // follows the session's heading and not the pointer.
    xpstyle::DrawHighlight(canvas, {0, 0, w, h}, colors, pressedOver_);
  }
  const gfx::Font& font = Font().Value();
  const std::string& caption = ActionClient().Caption();
  // Centres the caption in the size really given; at the width from CalcSize this leaves kPadding
  // on each side.
  const gfx::Point at{(w - gfx::CaptionWidth(font, caption)) / 2,
                      (h - gfx::MetricsOf(font).height) / 2};
  canvas.DrawCaption(font, at, caption, Enabled() ? colors.FontColor() : colors.DisabledFontColor(),
                     menuBar_.ShowAccelerators());
  DrawCustomizeFrame(canvas);
}

void TMenuButtonControl::MouseEnter() {
  hot_ = true;
  Invalidate();
}

void TMenuButtonControl::MouseLeave() {
  hot_ = false;
  Invalidate();
}

void TMenuButtonControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Tested before the button and the enabled state, so that while customizing any mouse button
  // reaches the bar.
  if (menuBar_.CustomizeMode()) {
    TCustomActionControl::MouseDown(button, shift, x, y);
    return;
  }
  if (button != TMouseButton::mbLeft || !Enabled()) return;
  if (HasSubItems()) {
    // Menus open on the press, not the release, and sub-items win over a command of the same item.
    // In this file's calls the first flag is false where a heading is only selected, and the
    // second is true where a key began the session.
    TMenuSession::Start(menuBar_, this, true, false);
    return;
  }
  if (!Action()) return;
  // pressed_ lasts as long as the button is held, while pressedOver_ follows whether the pointer
  // is still on it. The command waits for MouseUp.
  pressed_ = pressedOver_ = true;
  Invalidate();
}

void TMenuButtonControl::MouseMove(TShiftState shift, int x, int y) {
  if (!pressed_) return;
  const bool over = ClientRect().Contains({x, y});
  if (over == pressedOver_) return;
  pressedOver_ = over;
  Invalidate();
}

void TMenuButtonControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (!pressed_ || button != TMouseButton::mbLeft) return;
  // Worked out before the flags are cleared. Enabled is asked again, since the command may have
  // become unavailable during the press.
  const bool chosen = pressedOver_ && Enabled();
  pressed_ = pressedOver_ = false;
  Invalidate();
  // The last thing done here: running the command may rebuild the bar.
  if (chosen && menuBar_.Manager()) menuBar_.Manager()->ExecuteMenuItem(ActionClient());
}

void TMenuButtonControl::CaptureLost() {
  // The press is dropped without running the command: a later MouseUp finds pressed_ false and
  // returns.
  if (!pressed_) return;
  pressed_ = pressedOver_ = false;
  Invalidate();
}

// TActionMainMenuBar

TActionMainMenuBar::TActionMainMenuBar(TComponent* owner) : TCustomActionBar(owner) {
  // With an owner that is no form this stays null, and the bar then takes neither F10 nor Alt.
  form_ = dynamic_cast<TCustomForm*>(owner);
  SetAllowHiding(false);
  Font().SetValue(SystemMenuFont());
  if (Application) {
    persistentHotKeys_ = Application->Backend().UnderlineAccessKeys();
    altWatch_ = Application->GrabInput([this](const TInputEvent& e) { return WatchAlt(e); });
  }
  if (form_) form_->AddShortCutHandler(this);
}

TActionMainMenuBar::~TActionMainMenuBar() {
  // Undoes the registration of the constructor, so that the form is not left with a handler that
  // is gone.
  if (form_) form_->RemoveShortCutHandler(this);
}

gfx::Font TActionMainMenuBar::SystemMenuFont() {
  gfx::Font font;
  font.name = "Tahoma";
  font.height = -11;
  return font;
}

void TActionMainMenuBar::SetUseSystemFont(bool v) {
  // Turning this off keeps the current font; turning it on replaces the font at once.
  useSystemFont_ = v;
  if (v) Font().SetValue(SystemMenuFont());
}

void TActionMainMenuBar::SetPersistentHotKeys(bool v) {
  if (v == persistentHotKeys_) return;
  persistentHotKeys_ = v;
  for (TCustomActionControl* c : ItemControls()) c->Invalidate();
}

bool TActionMainMenuBar::ShowAccelerators() const {
  return persistentHotKeys_ || (SessionOn(*this) && TMenuSession::Current().ShowAccelerators());
}

TCustomActionControl* TActionMainMenuBar::CreateControl(TActionClientItem& item) {
  return new TMenuButtonControl(*this, item);
}

void TActionMainMenuBar::SelectFirstHeading() {
  for (TCustomActionControl* c : ItemControls()) {
    // Sub-items are not required, so a plain command button can be the first heading. If no
    // control qualifies, no session starts, which the callers find out by asking Active.
    if (c->Visible() && c->Enabled() && !c->ActionClient().Separator()) {
      TMenuSession::Start(*this, c, false, true);
      return;
    }
  }
}

bool TActionMainMenuBar::IsShortCut(TShortCut shortCut) {
  if (!Showing() || !EnabledInTree() || TMenuSession::Active()) return false;
  // Keys typed in another window (the customization dialog) are offered to this window's
  // commands too, but they are that window's accelerators, not this bar's.
  if (!form_ || !form_->Active()) return false;
  if (shortCut == vk::kF10) {
    // F10 counts as handled only if a heading could be selected.
    SelectFirstHeading();
    return TMenuSession::Active();
  }
  const std::uint16_t key = shortCut & 0xFF;
  // The modifiers must be exactly Alt: Alt+F passes, Ctrl+Alt+F and Shift+Alt+F do not.
  if ((shortCut & (scShift | scCtrl | scAlt)) != scAlt || !IsAcceleratorKey(key)) return false;
  // The first match in item order wins; hidden and disabled buttons are passed over, so a later
  // one with the same accelerator can answer.
  for (TCustomActionControl* c : ItemControls()) {
    if (!c->Visible() || !c->Enabled() || gfx::AcceleratorOf(c->ActionClient().Caption()) != key)
      continue;
    if (c->HasSubItems())
      TMenuSession::Start(*this, c, true, true);
    else if (Manager())
      Manager()->ExecuteMenuItem(c->ActionClient());
    return true;
  }
  return false;
}

bool TActionMainMenuBar::WatchAlt(const TInputEvent& e) {
  if (TMenuSession::Active()) {
    // Forgets an Alt already held, so that its release after the menu has closed does not select a
    // heading.
    altDown_ = false;
    return false;
  }
  switch (e.kind) {
    case TInputEvent::Kind::KeyDown:
      // Another key makes Alt part of a combination: after Alt down, X down, X up, Alt up, nothing
      // is selected. Repeats of a held Alt change nothing, so a long hold still counts and a
      // cancelled one is not armed again.
      if (e.key != vk::kMenu)
        altDown_ = false;
      else if (!e.repeat)
        altDown_ = (e.shift & (ssShift | ssCtrl)) == 0;
      return false;
    case TInputEvent::Kind::KeyUp: {
      // Read before the flag is cleared, since each key release ends the wait, whichever key it
      // was.
      const bool alone = e.key == vk::kMenu && altDown_;
      altDown_ = false;
      if (!alone || !form_ || e.form != form_ || !Showing() || !EnabledInTree()) return false;
      SelectFirstHeading();
      return TMenuSession::Active();
    }
    case TInputEvent::Kind::MouseDown:
    case TInputEvent::Kind::Wheel:
      // Alt held during a click or a turn of the wheel belongs to that gesture and no longer
      // counts as pressed alone.
      altDown_ = false;
      return false;
    default:
      return false;
  }
}
