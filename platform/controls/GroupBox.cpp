/*
 * Draws a captioned frame and reserves the room inside it. Painting and alignment both take the
 * caption's height from the control's font, so the frame line, the caption and the area left for
 * aligned children move together when the font changes.
 */
#include "platform/controls/GroupBox.h"

#include <algorithm>

#include "platform/controls/ControlDrawing.h"
#include "platform/core/PropertyTable.h"

COMANDOS_REGISTER_COMPONENT(TGroupBox, TWinControl)

namespace {

// The caption starts this far in from the frame's left edge, with a gap of blank on each side.
constexpr int kCaptionIndent = 8;
constexpr int kCaptionGap = 2;

}  // namespace

TGroupBox::TGroupBox(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 185, 105);
}

gfx::Rect TGroupBox::AlignRect() const {
  const int captionHeight = gfx::MetricsOf(Font().Value()).height;
  gfx::Rect r = ClientRect();
  r.left += 2;
  r.right = std::max(r.left, r.right - 2);
  // In a box shorter than its caption these limits give an empty rectangle, not an inverted one.
  r.top = std::min(r.bottom, captionHeight + 2);
  r.bottom = std::max(r.top, r.bottom - 2);
  return r;
}

void TGroupBox::Paint(gfx::Canvas& canvas) {
  canvas.FillRect(ClientRect(), Color());
  const gfx::Font& font = Font().Value();
  const int captionHeight = gfx::MetricsOf(font).height;
  // The frame runs through the middle of the caption's line.
  gfx::Rect frame = ClientRect();
  frame.top = captionHeight / 2;
  canvas.DrawEdge(frame, gfx::Edge::Etched);
  if (Caption().empty()) return;
  const int width = gfx::CaptionWidth(font, Caption());
  // Blanks the frame line behind the caption: a text 40 pixels wide clears x from 6 to 50.
  canvas.FillRect(
      {kCaptionIndent - kCaptionGap, 0, kCaptionIndent + width + kCaptionGap, captionHeight},
      Color());
  DrawControlCaption(*this, canvas, font, {kCaptionIndent, 0}, Caption(), Font().Color(),
                     EnabledInTree());
}

bool TGroupBox::DialogChar(char32_t ch, TShiftState shift) {
  if (ch != 0 && gfx::AcceleratorOf(Caption()) == ch) {
    // With no control inside to focus, the character goes on to the base class.
    if (TWinControl* first = FindNextControl(nullptr, true, true)) {
      first->SetFocus();
      return true;
    }
  }
  return TWinControl::DialogChar(ch, shift);
}
