/*
 * Draws the small shapes of the style straight onto a canvas, keeping no state between calls. The
 * filled shapes take their colours from the map passed in, while arrows and the check mark take
 * one colour and are built from short lines around the centre of the rectangle.
 */
#include "layout/XPStyle.h"

#include "platform/gfx/ColorMath.h"

namespace xpstyle {

void DrawHighlight(gfx::Canvas& canvas, gfx::Rect r, const TXPColorMap& colors, bool pressed) {
  const gfx::Color fill = pressed
                              ? gfx::MixColors(colors.SelectedColor(), colors.BtnFrameColor(), 80)
                              : colors.SelectedColor();
  canvas.FillRect(r, fill);
  canvas.FrameRect(r, colors.BtnFrameColor());
}

void DrawChecked(gfx::Canvas& canvas, gfx::Rect r, const TXPColorMap& colors) {
  canvas.FillRect(r, colors.HighlightColor());
  canvas.FrameRect(r, colors.BtnFrameColor());
}

// In a 16 by 16 rectangle at 0,0 the columns are x 7 to 10, with spans 5-12, 6-11, 7-10 and 8-9.
void DrawArrowRight(gfx::Canvas& canvas, gfx::Rect r, gfx::Color c) {
  const int cx = r.left + r.Width() / 2 - 1;
  const int cy = r.top + r.Height() / 2;
  for (int i = 0; i < 4; ++i) canvas.VLine(cx + i, cy - 3 + i, cy + 4 - i, c);
}

void DrawArrowDown(gfx::Canvas& canvas, gfx::Rect r, gfx::Color c) {
  const int cx = r.left + r.Width() / 2;
  const int cy = r.top + r.Height() / 2 - 1;
  for (int i = 0; i < 3; ++i) canvas.HLine(cx - 2 + i, cx + 3 - i, cy + i, c);
}

void DrawArrowUp(gfx::Canvas& canvas, gfx::Rect r, gfx::Color c) {
  const int cx = r.left + r.Width() / 2;
  const int cy = r.top + r.Height() / 2 + 1;
  for (int i = 0; i < 3; ++i) canvas.HLine(cx - 2 + i, cx + 3 - i, cy - i, c);
}

// Three columns step down, then four step up. In a 16 by 16 rectangle at 0,0 they start at x 5,
// with tops 7, 8, 9 and then 8, 7, 6, 5.
void DrawCheckMark(gfx::Canvas& canvas, gfx::Rect r, gfx::Color c) {
  const int x = r.left + r.Width() / 2 - 3;
  const int y = r.top + r.Height() / 2 - 1;
  for (int i = 0; i < 3; ++i) canvas.VLine(x + i, y + i, y + i + 3, c);
  for (int i = 0; i < 4; ++i) canvas.VLine(x + 3 + i, y + 1 - i, y + 4 - i, c);
}

gfx::Color RaisedGlyphShadow(const TXPColorMap& colors) {
  return gfx::MixColors(colors.SelectedColor(), colors.BtnFrameColor(), 160);
}

}  // namespace xpstyle
