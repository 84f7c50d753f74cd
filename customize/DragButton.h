#pragma once

#include <functional>

#include "platform/controls/Button.h"

// A push button that things are dragged out of: moving the pointer a few pixels with the left
// button held after a press on it starts a drag (OnStartDrag) instead of a click. A plain click
// still clicks it.
class TDragButton : public TButton {
  COMANDOS_CLASS(TDragButton, TButton)
 public:
  explicit TDragButton(TComponent* owner) : TButton(owner) {}

  // The button no longer holds the press; the handler may take the mouse capture for the drag.
  std::function<void(TDragButton& button)> OnStartDrag;

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  bool tracking_ = false;  // a left press that may become a drag
  gfx::Point pressPoint_;
};
