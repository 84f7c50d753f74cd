#include "platform/controls/ControlDrawing.h"

#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"
#include "platform/wm/ScreenScale.h"

bool ShowsAccelerators(const TControl& c) {
  if (const TCustomForm* form = c.ParentForm()) return form->ShowAccelerators();
  return Application && Application->Backend().UnderlineAccessKeys();
}

void DrawControlCaption(const TControl& c, gfx::Canvas& canvas, const gfx::Font& font,
                        gfx::Point topLeft, std::string_view caption, gfx::Color color,
                        bool enabled) {
  const bool underline = ShowsAccelerators(c);
  if (enabled) {
    canvas.DrawCaption(font, topLeft, caption, color, underline);
    return;
  }
  canvas.DrawCaption(font, topLeft + gfx::Point{1, 1}, caption, gfx::clBtnHighlight, underline);
  canvas.DrawCaption(font, topLeft, caption, gfx::clBtnShadow, underline);
}

void DrawControlText(gfx::Canvas& canvas, const gfx::Font& font, gfx::Point topLeft,
                     std::string_view text, gfx::Color color, bool enabled, int maxWidth) {
  constexpr auto kEllipsis = gfx::TextOverflow::Ellipsis;
  if (enabled) {
    canvas.DrawText(font, topLeft, text, color, maxWidth, kEllipsis);
    return;
  }
  canvas.DrawText(font, topLeft + gfx::Point{1, 1}, text, gfx::clBtnHighlight, maxWidth, kEllipsis);
  canvas.DrawText(font, topLeft, text, gfx::clBtnShadow, maxWidth, kEllipsis);
}

void DrawArrow(gfx::Canvas& canvas, gfx::Rect r, ArrowDirection direction, bool enabled) {
  // Rows one pixel narrower at each end than the one before, down to a point: four rows, 7, 5, 3
  // and 1 pixels wide, at the design's resolution.
  const int rows = ScreenScaled(4), width = 2 * rows - 1;
  const int left = r.left + (r.Width() - width) / 2;
  const int top = r.top + (r.Height() - rows) / 2;
  auto draw = [&](int dx, int dy, gfx::Color c) {
    for (int row = 0; row < rows; ++row) {
      const int inset = direction == ArrowDirection::Down ? row : rows - 1 - row;
      canvas.HLine(left + dx + inset, left + dx + width - inset, top + dy + row, c);
    }
  };
  if (enabled) {
    draw(0, 0, gfx::clBtnText);
    return;
  }
  const int engraving = ScreenScaled(1);
  draw(engraving, engraving, gfx::clBtnHighlight);
  draw(0, 0, gfx::clBtnShadow);
}

void DrawButtonFace(gfx::Canvas& canvas, gfx::Rect r, bool pressed) {
  canvas.FillRect(r, gfx::clBtnFace);
  if (pressed)
    canvas.FrameRect(r, gfx::clBtnShadow);
  else
    canvas.DrawEdge(r, gfx::Edge::Raised);
}
