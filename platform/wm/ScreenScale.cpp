#include "platform/wm/ScreenScale.h"

#include "platform/gfx/Bitmap.h"
#include "platform/wm/Application.h"
#include "platform/wm/ControlTypes.h"

namespace {

constexpr int kDesignDpi = 96;

}  // namespace

int ScreenScaled(int designPixels) {
  const int dpi = Application ? Application->Backend().Dpi() : kDesignDpi;
  return dpi > 0 ? MulDiv(designPixels, dpi, kDesignDpi) : designPixels;
}

gfx::Size ScreenScaled(gfx::Size designSize) {
  return {ScreenScaled(designSize.width), ScreenScaled(designSize.height)};
}

void DrawScreenScaled(gfx::Canvas& canvas, gfx::Point topLeft, gfx::Size designSize,
                      const std::function<void(gfx::Canvas&)>& draw) {
  gfx::Bitmap designed(designSize.width, designSize.height);
  gfx::Canvas art(designed.View());
  draw(art);
  const gfx::Size size = ScreenScaled(designSize);
  canvas.StretchBitmap(designed, designed.Bounds(),
                       gfx::Rect::FromXYWH(topLeft.x, topLeft.y, size.width, size.height));
}
