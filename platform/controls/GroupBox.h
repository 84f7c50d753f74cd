#pragma once

#include "platform/wm/WinControl.h"

// A frame with a caption around a group of controls. Its caption's "&" letter focuses the first
// control in it.
class TGroupBox : public TWinControl {
  COMANDOS_CLASS(TGroupBox, TWinControl)
 public:
  explicit TGroupBox(TComponent* owner);

  void Paint(gfx::Canvas& canvas) override;
  bool DialogChar(char32_t ch, TShiftState shift) override;
  // A panel named by its caption.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;

 protected:
  // Aligned children stay inside the frame, below the caption.
  gfx::Rect AlignRect() const override;
};
