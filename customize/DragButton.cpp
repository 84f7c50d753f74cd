/*
 * A left press arms tracking, and the first move past the threshold on either axis turns it into
 * one OnStartDrag call; shorter moves and the release go on to TButton, which handles them as a
 * plain click.
 */
#include "customize/DragButton.h"

#include <cstdlib>

#include "platform/controls/ListBox.h"
#include "platform/core/PropertyTable.h"

COMANDOS_REGISTER_COMPONENT(TDragButton, TButton)

void TDragButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  TButton::MouseDown(button, shift, x, y);
  if (button != TMouseButton::mbLeft) return;
  tracking_ = true;
  pressPoint_ = {x, y};
}

void TDragButton::MouseMove(TShiftState shift, int x, int y) {
  // The same distance as a drag out of a list.
  constexpr int kThreshold = TCustomListBox::kDragThreshold;
  if (tracking_ && OnStartDrag && (shift & ssLeft) &&
      (std::abs(x - pressPoint_.x) > kThreshold || std::abs(y - pressPoint_.y) > kThreshold)) {
    // Cleared before the handler runs, so later moves of the same press cannot start a second
    // drag.
    tracking_ = false;
    CaptureLost();  // lets go of the press without clicking
    OnStartDrag(*this);
    return;
  }
  TButton::MouseMove(shift, x, y);
}

void TDragButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) tracking_ = false;
  TButton::MouseUp(button, shift, x, y);
}
