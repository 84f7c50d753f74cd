#include "platform/wm/ScreenScale.h"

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
