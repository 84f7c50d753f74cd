#pragma once

#include <span>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Geometry.h"

namespace gfx {

// Far beyond any glyph or icon; a larger size gives an empty bitmap rather than claim memory.
constexpr int kMaxScaledExtent = 1024;

// Pixel art at another size. A whole multiple of its size repeats each pixel, so the art stays
// crisp; any other size averages the pixels that each new pixel covers, weighted by their alpha,
// and the alpha becomes the covered share, so edges come out smooth.
Bitmap ScaleBitmap(const Bitmap& src, Size size);

// An icon at size × size from its pictures (any order): the picture of that size, or else the
// largest one below it scaled up (crisp at a whole multiple), or else the smallest scaled down.
Bitmap IconAtSize(std::span<const Bitmap> pictures, int size);

// Alpha back to a transparency key (0 or 0xFF), for drawing that keys on it: a pixel at least
// half covered is opaque.
void KeyAlpha(Bitmap& image);

}  // namespace gfx
