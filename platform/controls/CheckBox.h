#pragma once

#include "platform/controls/ButtonControl.h"
#include "platform/gfx/Canvas.h"

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// The state a click gives: unchecked, then grayed (when allowed), then checked, then unchecked.
TCheckBoxState NextCheckState(TCheckBoxState state, bool allowGrayed);

// The classic check box, a square of this size at the design's resolution (CheckBoxSize() on the
// screen, its picture enlarged with the text) at topLeft: sunken, white inside (the button face
// while pressed or disabled, a dotted mix of both while grayed), with the check mark when checked
// or grayed (grey then, and when disabled).
constexpr int kCheckBoxSize = 13;
int CheckBoxSize();
void DrawCheckBox(gfx::Canvas& canvas, gfx::Point topLeft, TCheckBoxState state, bool enabled,
                  bool pressed);

// A check box with its caption at the right. A click on the box or the caption, Space while it
// has the focus, and its caption's "&" letter toggle it; OnClick follows every change the user
// makes. Changes the program makes do not fire it, so that a window can show its settings in
// check boxes without hearing them back.
class TCheckBox : public TButtonControl {
  COMANDOS_CLASS(TCheckBox, TButtonControl)
 public:
  explicit TCheckBox(TComponent* owner);

  TCheckBoxState State() const { return state_; }
  void SetState(TCheckBoxState v);
  bool Checked() const { return state_ == cbChecked; }
  void SetChecked(bool v) { SetState(v ? cbChecked : cbUnchecked); }
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }

  // What the user's click does: the next state, then OnClick.
  void Toggle();
  TNotifyEvent OnClick;

  void Paint(gfx::Canvas& canvas) override;
  // A check box, checked as it is; its action toggles it as a click does.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  bool DialogChar(char32_t ch, TShiftState shift) override;

 protected:
  void Clicked() override { Toggle(); }

 private:
  TCheckBoxState state_ = cbUnchecked;
  bool allowGrayed_ = false;
};
