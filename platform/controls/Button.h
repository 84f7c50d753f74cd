#pragma once

#include <cstdint>

#include "platform/controls/ButtonControl.h"

// A push button. Its caption's "&" letter clicks it; so do a mouse click, Space while it has the
// focus, Enter while it has the focus, Enter anywhere in its window when it is the Default button
// and the focus is on no other button, and Esc when it is the Cancel button.
class TButton : public TButtonControl {
  COMANDOS_CLASS(TButton, TButtonControl)
 public:
  explicit TButton(TComponent* owner);

  bool Default() const { return default_; }
  void SetDefault(bool v);
  bool Cancel() const { return cancel_; }
  void SetCancel(bool v) { cancel_ = v; }
  // A click sets the window's ModalResult to this when it is not mrNone.
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }

  // What every way of pressing the button does: ModalResult, then OnClick.
  virtual void Click();
  TNotifyEvent OnClick;

  // Drawn with the extra dark frame: Enter would press it.
  bool Active() const;

  void Paint(gfx::Canvas& canvas) override;
  bool DialogKey(std::uint16_t key, TShiftState shift) override;
  bool DialogChar(char32_t ch, TShiftState shift) override;

 protected:
  void Clicked() override { Click(); }
  void FocusChanged(bool focused) override;

 private:
  // Which button of the window has the focus, if one does.
  const TButton* FocusedButton() const;
  // The buttons whose frame depends on where the focus is.
  void InvalidateDefaultButtons();

  bool default_ = false;
  bool cancel_ = false;
  TModalResult modalResult_ = mrNone;
};
