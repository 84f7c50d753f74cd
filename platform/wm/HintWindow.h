#pragma once

#include <string>

#include "platform/wm/CustomForm.h"

// The tooltip: a borderless window that never takes the focus, showing one line of text in the
// desktop's tooltip colours.
class THintWindow : public TCustomForm {
 public:
  explicit THintWindow(TComponent* owner);

  // Shows text just below the pointer (a point of parent's client area), kept on the screen.
  void ActivateHint(const TCustomForm* parent, gfx::Point pointer, const std::string& text);
  // The size the window takes for text.
  gfx::Size CalcHintSize(const std::string& text) const;

  void Paint(gfx::Canvas& canvas) override;
  // A tooltip is read as its control's description, not as a window of its own.
  void GetAccessibleInfo(TAccessibleInfo& info) const override {
    info.role = TAccessibleRole::None;
  }

 protected:
  void CreateParams(backend::WindowParams& params) override;
};
