#pragma once

#include "platform/core/Color.h"

namespace gfx {

// Hue, luminance and saturation on the desktop's 0 to 240 scale. Grey has saturation 0 and the
// desktop's "undefined" hue 160.
struct Hls {
  int hue = 0;
  int luminance = 0;
  int saturation = 0;
  friend bool operator==(Hls, Hls) = default;
};

constexpr int kHlsMax = 240;

// These take system colours too and resolve them through the current colour scheme; they
// return literal colours.
Hls ColorToHls(Color c);
Color HlsToColor(Hls hls);  // components outside 0 to 240 are clamped

// Changes the luminance of c. With scale false, n is added on the 0 to 240 scale ("lighten by
// 15"); with scale true, n is in thousandths of the way towards white (n > 0) or black (n < 0).
// n == 0 returns c itself, without the rounding of a round trip through HLS.
Color ColorAdjustLuma(Color c, int n, bool scale);

// a moved towards b by amount/255 (0 gives a, 255 gives b), each channel rounded.
Color MixColors(Color a, Color b, int amount);

}  // namespace gfx
