#pragma once

#include <string>

#include <gtest/gtest.h>

#include "platform/backend/VirtualKeys.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/controls/LabeledEdit.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

// A shown window with two labelled fields on the headless display, neither of them focused.
class EditFixture : public ::testing::Test {
 public:
  EditFixture() {
    form_ = new TCustomForm(&app_);
    form_->SetBoundsRect(gfx::Rect::FromXYWH(100, 100, 400, 200));
    first_ = AddField(40, "exemplo 1", "&Nome");
    second_ = AddField(100, "exemplo 2", "Outro");
    form_->Show();
    Paint();
    // Showing focuses the first field; start with none focused and nothing selected.
    form_->SetActiveControl(nullptr);
    first_->SetSelStart(0);
    Paint();
  }

  TLabeledEdit* AddField(int top, const std::string& text, const std::string& caption) {
    auto* edit = new TLabeledEdit(form_);
    edit->SetParent(form_);
    edit->SetBounds(24, top, 250, 21);
    edit->SetText(text);
    edit->EditLabel()->SetCaption(caption);
    return edit;
  }

  // Handles what is queued, then runs idle passes until the window is painted and presented,
  // and takes a screenshot.
  void Paint() {
    app_.ProcessMessages();
    for (int i = 0; i < 10; ++i) {
      app_.HandleMessage();
      if (!form_->HasDamage()) break;
    }
    screen_ = display_.Screenshot();
  }

  // A screen point at client coordinates of c.
  static gfx::Point At(const TControl* c, int x, int y) { return c->ClientToScreen({x, y}); }
  // The client x of the caret position right after head, the start of the field's text.
  static int XOf(const TCustomEdit* edit, const std::string& head) {
    return edit->TextRect().left + gfx::TextWidth(edit->Font().Value(), head) -
           edit->ScrollOffset();
  }
  void ClickAt(const TCustomEdit* edit, const std::string& head, std::uint32_t shift = 0) {
    if (shift & backend::kShift) display_.KeyDown(vk::kShift);
    display_.Click(At(edit, XOf(edit, head), edit->Height() / 2));
    if (shift & backend::kShift) display_.KeyUp(vk::kShift);
    app_.ProcessMessages();
  }
  void Press(std::uint16_t key, std::uint32_t shift = 0) {
    display_.PressKey(key, shift);
    app_.ProcessMessages();
  }
  void Type(const std::string& utf8) {
    display_.TypeText(utf8);
    app_.ProcessMessages();
  }

  // The colour at a client point of c in the last screenshot.
  gfx::Color ScreenColor(const TControl* c, int x, int y) const {
    const gfx::Point p = At(c, x, y);
    return gfx::FromPixel(screen_.At(p.x, p.y));
  }
  static gfx::Color Resolved(gfx::Color c) { return gfx::ColorScheme::Current().Resolve(c); }

  backend::HeadlessBackend display_;
  TApplication app_{display_, "/usr/bin/comandos"};
  TCustomForm* form_ = nullptr;
  TLabeledEdit* first_ = nullptr;
  TLabeledEdit* second_ = nullptr;
  gfx::Bitmap screen_;
};
