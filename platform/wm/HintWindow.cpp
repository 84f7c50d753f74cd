#include "platform/wm/HintWindow.h"

#include <algorithm>

#include "platform/gfx/Font.h"
#include "platform/wm/Application.h"
#include "platform/wm/ScreenScale.h"

namespace {
constexpr int kPaddingX = 4;
constexpr int kPaddingY = 2;
// Tooltips go this far below the pointer, clear of the cursor's arrow.
constexpr int kCursorHeight = 20;
}  // namespace

THintWindow::THintWindow(TComponent* owner) : TCustomForm(owner) {
  SetBorderStyle(bsNone);
  SetColor(gfx::clInfoBk);
  Font().SetColor(gfx::clInfoText);
  // Made in code rather than read from a description: scaled to the screen here, as a read form
  // is once loaded.
  FollowScreenResolution();
}

// The base runs first so that the tooltip settings have the last word.
void THintWindow::CreateParams(backend::WindowParams& params) {
  TCustomForm::CreateParams(params);
  params.kind = backend::WindowKind::Tooltip;
  params.decorated = false;
  params.resizable = false;
  params.topmost = true;
}

gfx::Size THintWindow::CalcHintSize(const std::string& text) const {
  const gfx::FontMetrics m = gfx::MetricsOf(Font().Value());
  return {gfx::TextWidth(Font().Value(), text) + 2 * ScreenScaled(kPaddingX),
          m.height + 2 * ScreenScaled(kPaddingY)};
}

void THintWindow::ActivateHint(const TCustomForm* parent, gfx::Point pointer,
                               const std::string& text) {
  SetCaption(text);
  const gfx::Size size = CalcHintSize(text);
  // Below the pointer when it fits, else above it.
  const gfx::Rect cursor{pointer.x, pointer.y, pointer.x, pointer.y + ScreenScaled(kCursorHeight)};
  PlacePopup(parent, size, {cursor, backend::PopupAlign::Start, backend::PopupAlign::After});
  Invalidate();
  Show();
}

void THintWindow::Paint(gfx::Canvas& canvas) {
  const gfx::Rect r{0, 0, Width(), Height()};
  canvas.FillRect(r, Color());
  canvas.FrameRect(r, gfx::clInfoText);
  canvas.DrawText(Font().Value(), {ScreenScaled(kPaddingX), ScreenScaled(kPaddingY)}, Caption(),
                  Font().Color());
}
