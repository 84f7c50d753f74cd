/*
 * Runs a push button from its paint to its press: the accelerator letter, the dialog keys and the
 * base class's completed click all end in Click. The dark frame is not stored: Active works it out
 * from the form's active control on each call, and DialogKey uses the same test for Enter, so
 * frame and key agree. Because a focus move can change that answer for a button that neither
 * gained nor lost the focus, FocusChanged repaints the form's default buttons.
 */
#include "platform/controls/Button.h"

#include "platform/backend/VirtualKeys.h"
#include "platform/controls/ControlDrawing.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/CustomForm.h"

COMANDOS_REGISTER_COMPONENT(TButton, TButtonControl, [](PropertyTable<TButton>& p) {
  p.Boolean("Cancel", false, &TButton::Cancel, &TButton::SetCancel);
  p.Boolean("Default", false, &TButton::Default, &TButton::SetDefault);
  p.Integer("ModalResult", 0, &TButton::ModalResult, &TButton::SetModalResult);
  p.Event(
      "OnClick", [](const TButton& b) { return b.OnClick; },
      [](TButton& b, TNotifyEvent e) { b.OnClick = std::move(e); });
})

TButton::TButton(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool v) {
  if (v == default_) return;
  default_ = v;
  Invalidate();
}

void TButton::Click() {
  // The form has its result before the handler runs; without a form, only OnClick happens.
  if (modalResult_ != mrNone) {
    if (TCustomForm* form = ParentForm()) form->SetModalResult(modalResult_);
  }
  OnClick(this);
}

const TButton* TButton::FocusedButton() const {
  const TCustomForm* form = ParentForm();
  return form ? dynamic_cast<const TButton*>(form->ActiveControl()) : nullptr;
}

bool TButton::Active() const {
  if (!EnabledInTree()) return false;
  const TButton* focused = FocusedButton();
  // With the focus on something other than a button, focused is null and a default button is
  // active; with it on another button, it is not.
  return focused == this || (default_ && !focused);
}

void TButton::InvalidateDefaultButtons() {
  TCustomForm* form = ParentForm();
  if (!form) return;
  for (TWinControl* c : form->TabOrderList())
    if (auto* b = dynamic_cast<TButton*>(c); b && b->default_) b->Invalidate();
}

void TButton::Paint(gfx::Canvas& canvas) {
  gfx::Rect r = ClientRect();
  canvas.FillRect(r, gfx::clBtnFace);
  if (Active()) {
    canvas.FrameRect(r, gfx::clWindowFrame);
    r = r.Inflate(-1, -1);
  }
  if (Pressed())
    canvas.FrameRect(r, gfx::clBtnShadow);
  else
    canvas.DrawEdge(r, gfx::Edge::Raised);
  const gfx::Font& font = Font().Value();
  const int shift = Pressed() ? 1 : 0;
  // A 41 pixel caption in a 75 pixel wide button starts at 17, or at 18 while pressed.
  const gfx::Point at{(Width() - gfx::CaptionWidth(font, Caption())) / 2 + shift,
                      (Height() - gfx::MetricsOf(font).height) / 2 + shift};
  DrawControlCaption(*this, canvas, font, at, Caption(), gfx::clBtnText, EnabledInTree());
  if (Focused()) canvas.DrawFocusRect(ClientRect().Inflate(-4, -4));
}

bool TButton::DialogKey(std::uint16_t key, TShiftState shift) {
  if (shift & (ssCtrl | ssAlt)) return false;
  if (!(key == vk::kReturn && Active()) && !(key == vk::kEscape && cancel_)) return false;
  Click();
  return true;
}

bool TButton::DialogChar(char32_t ch, TShiftState shift) {
  if (ch == 0 || gfx::AcceleratorOf(Caption()) != ch || !CanFocus()) return false;
  Click();
  return true;
}

void TButton::FocusChanged(bool focused) {
  TButtonControl::FocusChanged(focused);
  InvalidateDefaultButtons();
}
