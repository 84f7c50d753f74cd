#pragma once

#include <functional>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Geometry.h"

// Pixel art and the room made for it follow the text's scale: what is designed at 96 pixels per
// inch is this many pixels on the screen (16 at 192 dpi is 32). Without an application, as in
// tools, nothing is scaled.
int ScreenScaled(int designPixels);
gfx::Size ScreenScaled(gfx::Size designSize);

// Pixel art of designSize, which draw paints with (0, 0) its top-left, shown with its top-left at
// topLeft and enlarged like the text (nearest pixel, so crisp at whole factors). Where draw
// painted nothing the canvas keeps what it had.
void DrawScreenScaled(gfx::Canvas& canvas, gfx::Point topLeft, gfx::Size designSize,
                      const std::function<void(gfx::Canvas&)>& draw);
