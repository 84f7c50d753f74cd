#pragma once

#include <string>

#include "platform/wm/CustomForm.h"

// The tooltip: a borderless window that never takes the focus, showing one line of text in the
// desktop's tooltip colours.
class THintWindow : public TCustomForm {
  COMANDOS_CLASS(THintWindow, TCustomForm)
 public:
  explicit THintWindow(TComponent* owner);

  // Shows text with the window's top-left near screenPos, kept on the screen.
  void ActivateHint(gfx::Point screenPos, const std::string& text);
  // The size the window takes for text.
  gfx::Size CalcHintSize(const std::string& text) const;

  void Paint(gfx::Canvas& canvas) override;

 protected:
  void CreateParams(backend::WindowParams& params) override;
};
