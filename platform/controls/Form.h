#pragma once

#include "platform/wm/CustomForm.h"

// The window class that window descriptions derive from. Everything a description stores about
// the window (position, size, caption, colour, font, style, position rule, state, scaling) is
// TCustomForm's; TForm is the class those descriptions name.
//
// The stored Width and Height are taken as the size of what the window shows, its client area:
// a form's bounds are its client area here, and the window manager's frame lies outside. So a
// window designed 728 by 480 restores to 728 by 480 and its full-width bands have the whole 728
// to lie in, rather than the 720 left inside the frame on the desktop it was designed on.
//
// As an MDI frame (FormStyle fsMDIForm) the part of the client area that the aligned controls
// leave free is its MDI client area: painted in the form's Color with a sunken edge, letting
// clicks through without moving the focus, and holding the focus itself until Tab or Shift+Tab
// moves it to the first or the last control in tab order.
class TForm : public TCustomForm {
  COMANDOS_CLASS(TForm, TCustomForm)
 public:
  using TCustomForm::TCustomForm;

 protected:
  // The MDI client area's edge moves with the aligned controls (the bar area growing or
  // shrinking): it is repainted where it was and where it goes.
  void AlignControls(gfx::Rect& rect) override;
};
