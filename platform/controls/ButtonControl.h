#pragma once

#include <cstdint>

#include "platform/wm/WinControl.h"

// What push buttons and check boxes share: the left mouse button or Space holds the control
// down (drawn pressed while the pointer stays on it), and releasing it there completes a click.
class TButtonControl : public TWinControl {
  COMANDOS_CLASS(TButtonControl, TWinControl)
 public:
  explicit TButtonControl(TComponent* owner);

  bool Pressed() const { return pressed_; }

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CaptureLost() override;
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void KeyUp(std::uint16_t& key, TShiftState shift) override;
  // A push button named by its caption; its action is a click.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  bool DoAccessibleAction() override;

 protected:
  // The user completed a click.
  virtual void Clicked() = 0;
  void FocusChanged(bool focused) override;

 private:
  enum class Hold { None, Mouse, Key };
  void SetPressed(bool v);
  void Release();

  Hold hold_ = Hold::None;
  bool pressed_ = false;
};
