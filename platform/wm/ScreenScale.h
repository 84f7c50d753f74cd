#pragma once

#include "platform/gfx/Geometry.h"

// Pixel art and the room made for it follow the text's scale: what is designed at 96 pixels per
// inch is this many pixels on the screen (16 at 192 dpi is 32). Without an application, as in
// tools, nothing is scaled.
int ScreenScaled(int designPixels);
gfx::Size ScreenScaled(gfx::Size designSize);
