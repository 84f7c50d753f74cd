/*
 * Converts colours between RGB and integer HLS, and builds lightening and mixing on top. Incoming
 * colours first pass through Literal, so the arithmetic sees plain channels. Luminance changes go
 * through ColorToHls and back through HlsToColor, while mixing stays in RGB. Divisions mostly add
 * half the divisor first, to round instead of truncating.
 */
#include "platform/gfx/ColorMath.h"

#include <algorithm>

#include "platform/gfx/ColorScheme.h"

namespace gfx {

namespace {

constexpr int kRgbMax = 255;
constexpr int kUndefinedHue = kHlsMax * 2 / 3;

// The mask also strips the top byte of clNone and clDefault, which Resolve passes through: here
// they count as white and black.
Color Literal(Color c) {
  return ColorScheme::Current().Resolve(c) & 0xFFFFFF;
}

// Callers shift the hue by up to a third of the circle (-80 to 320), so one wrap is enough. The
// channel climbs from n1 to n2 over 40 units, stays at n2 up to 120, falls back by 160 and then
// rests at n1.
int HueToChannel(int n1, int n2, int hue) {
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3)
    return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
  return n1;
}

std::uint8_t ToChannel(int hlsValue) {
  return static_cast<std::uint8_t>(
      std::clamp((hlsValue * kRgbMax + kHlsMax / 2) / kHlsMax, 0, kRgbMax));
}

}  // namespace

Hls ColorToHls(Color c) {
  c = Literal(c);
  const int r = RedOf(c), g = GreenOf(c), b = BlueOf(c);
  const int cMax = std::max({r, g, b});
  const int cMin = std::min({r, g, b});
  Hls hls;
  hls.luminance = ((cMax + cMin) * kHlsMax + kRgbMax) / (2 * kRgbMax);
  if (cMax == cMin) {
    hls.hue = kUndefinedHue;
    return hls;
  }
  const int delta = cMax - cMin;
  const int sum = cMax + cMin;
  // Neither divisor can be zero, since unequal channels keep sum strictly between 0 and 510.
  if (hls.luminance <= kHlsMax / 2)
    hls.saturation = (delta * kHlsMax + sum / 2) / sum;
  else
    hls.saturation = (delta * kHlsMax + (2 * kRgbMax - sum) / 2) / (2 * kRgbMax - sum);
  // How far a channel lies below the largest one, scaled to 0 to 40, a sixth of the hue circle.
  auto channelDelta = [&](int v) { return ((cMax - v) * (kHlsMax / 6) + delta / 2) / delta; };
  const int rDelta = channelDelta(r), gDelta = channelDelta(g), bDelta = channelDelta(b);
  if (r == cMax)
    hls.hue = bDelta - gDelta;
  else if (g == cMax)
    hls.hue = kHlsMax / 3 + rDelta - bDelta;
  else
    hls.hue = kHlsMax * 2 / 3 + gDelta - rDelta;
  if (hls.hue < 0) hls.hue += kHlsMax;
  if (hls.hue > kHlsMax) hls.hue -= kHlsMax;
  return hls;
}

Color HlsToColor(Hls hls) {
  const int h = std::clamp(hls.hue, 0, kHlsMax);
  const int l = std::clamp(hls.luminance, 0, kHlsMax);
  const int s = std::clamp(hls.saturation, 0, kHlsMax);
  if (s == 0) {
    const std::uint8_t v = ToChannel(l);
    return Rgb(v, v, v);
  }
  // For pure red (hue 0, luminance 120, saturation 240) magic2 is 240 and magic1 is 0; the shifted
  // hues 80, 0 and 160 then give channels 255, 0 and 0.
  const int magic2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax
                                      : l + s - (l * s + kHlsMax / 2) / kHlsMax;
  const int magic1 = 2 * l - magic2;
  return Rgb(ToChannel(HueToChannel(magic1, magic2, h + kHlsMax / 3)),
             ToChannel(HueToChannel(magic1, magic2, h)),
             ToChannel(HueToChannel(magic1, magic2, h - kHlsMax / 3)));
}

// Scaled steps cover a share of the remaining distance: luminance 120 with n = 500 moves 60 of the
// 120 left and ends at 180.
Color ColorAdjustLuma(Color c, int n, bool scale) {
  if (n == 0) return Literal(c);
  Hls hls = ColorToHls(c);
  if (!scale)
    hls.luminance += std::clamp(n, -kHlsMax, kHlsMax);
  else if (n > 0)
    hls.luminance += ((kHlsMax - hls.luminance) * std::min(n, 1000) + 500) / 1000;
  else
    hls.luminance -= (hls.luminance * -std::max(n, -1000) + 500) / 1000;
  hls.luminance = std::clamp(hls.luminance, 0, kHlsMax);
  return HlsToColor(hls);
}

Color MixColors(Color a, Color b, int amount) {
  a = Literal(a);
  b = Literal(b);
  amount = std::clamp(amount, 0, 255);
  auto mix = [amount](int x, int y) {
    return static_cast<std::uint8_t>((x * (255 - amount) + y * amount + 127) / 255);
  };
  return Rgb(mix(RedOf(a), RedOf(b)), mix(GreenOf(a), GreenOf(b)), mix(BlueOf(a), BlueOf(b)));
}

}  // namespace gfx
