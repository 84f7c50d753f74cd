/*
 * Follows one press at a time: hold_ remembers whether the mouse or Space began it, while pressed_
 * is merely how the control is drawn. A mouse press runs from MouseDown through MouseMove to
 * MouseUp, and Space from KeyDown to KeyUp; both end in Release and then Clicked. Losing the
 * capture or the focus drops the matching hold without a click.
 */
#include "platform/controls/ButtonControl.h"

#include "platform/backend/VirtualKeys.h"
#include "platform/core/PropertyTable.h"

COMANDOS_REGISTER_COMPONENT(TButtonControl, TWinControl, [](PropertyTable<TButtonControl>& p) {
  p.Boolean("TabStop", true, &TButtonControl::TabStop, &TButtonControl::SetTabStop);
})

TButtonControl::TButtonControl(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
}

void TButtonControl::SetPressed(bool v) {
  if (v == pressed_) return;
  pressed_ = v;
  Invalidate();
}

void TButtonControl::Release() {
  hold_ = Hold::None;
  SetPressed(false);
}

void TButtonControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft || hold_ == Hold::Key) return;
  if (!Focused() && CanFocus()) SetFocus();
  hold_ = Hold::Mouse;
  SetPressed(true);
}

void TButtonControl::MouseMove(TShiftState shift, int x, int y) {
  // Dragging off the control raises it but keeps the hold, so coming back presses it again.
  if (hold_ == Hold::Mouse) SetPressed(ClientRect().Contains({x, y}));
}

void TButtonControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft || hold_ != Hold::Mouse) return;
  const bool click = pressed_ && ClientRect().Contains({x, y});
  // The hold ends first, so that whatever the click sets off finds the control up and no press in
  // progress.
  Release();
  if (click) Clicked();
}

void TButtonControl::CaptureLost() {
  if (hold_ == Hold::Mouse) Release();
}

void TButtonControl::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (key != vk::kSpace || (shift & (ssCtrl | ssAlt))) return;
  // Auto-repeat of a held Space changes nothing; a mouse hold keeps going.
  if (hold_ == Hold::None) {
    hold_ = Hold::Key;
    SetPressed(true);
  }
  key = 0;
}

void TButtonControl::KeyUp(std::uint16_t& key, TShiftState shift) {
  if (key != vk::kSpace || hold_ != Hold::Key) return;
  key = 0;
  Release();
  Clicked();
}

void TButtonControl::FocusChanged(bool focused) {
  if (!focused && hold_ == Hold::Key) Release();
  Invalidate();
}
