#include "platform/gfx/BitmapScaling.h"

#include <algorithm>
#include <cmath>

namespace gfx {

namespace {

Bitmap Repeated(const Bitmap& src, int factor) {
  Bitmap out(src.Width() * factor, src.Height() * factor);
  for (int y = 0; y < out.Height(); ++y)
    for (int x = 0; x < out.Width(); ++x) out.Set(x, y, src.At(x / factor, y / factor));
  return out;
}

// How much of each source pixel along one axis the target pixel i covers.
struct Span {
  int first = 0;
  int last = 0;  // exclusive
  double from = 0;
  double to = 0;
  double Weight(int s) const { return std::min(to, s + 1.0) - std::max(from, double(s)); }
};

Span SpanOf(int i, int srcExtent, int dstExtent) {
  Span span;
  span.from = static_cast<double>(i) * srcExtent / dstExtent;
  span.to = static_cast<double>(i + 1) * srcExtent / dstExtent;
  span.first = static_cast<int>(std::floor(span.from));
  span.last = std::min(srcExtent, static_cast<int>(std::ceil(span.to)));
  return span;
}

Bitmap Averaged(const Bitmap& src, Size size) {
  Bitmap out(size.width, size.height);
  for (int ty = 0; ty < size.height; ++ty) {
    const Span ys = SpanOf(ty, src.Height(), size.height);
    for (int tx = 0; tx < size.width; ++tx) {
      const Span xs = SpanOf(tx, src.Width(), size.width);
      double alpha = 0, red = 0, green = 0, blue = 0;
      for (int sy = ys.first; sy < ys.last; ++sy) {
        for (int sx = xs.first; sx < xs.last; ++sx) {
          const Pixel p = src.At(sx, sy);
          const double w = ys.Weight(sy) * xs.Weight(sx) * static_cast<double>(p >> 24);
          alpha += w;
          red += w * ((p >> 16) & 0xFF);
          green += w * ((p >> 8) & 0xFF);
          blue += w * (p & 0xFF);
        }
      }
      if (alpha <= 0) continue;
      const double area = (ys.to - ys.from) * (xs.to - xs.from);
      const auto channel = [](double v) {
        return static_cast<Pixel>(std::clamp(std::lround(v), 0l, 255l));
      };
      out.Set(tx, ty,
              channel(alpha / area) << 24 | channel(red / alpha) << 16 |
                  channel(green / alpha) << 8 | channel(blue / alpha));
    }
  }
  return out;
}

}  // namespace

Bitmap ScaleBitmap(const Bitmap& src, Size size) {
  if (src.IsEmpty() || size.width <= 0 || size.height <= 0 || size.width > kMaxScaledExtent ||
      size.height > kMaxScaledExtent) {
    return {};
  }
  if (size.width == src.Width() && size.height == src.Height()) return src;
  const int factor = size.width / src.Width();
  if (factor >= 1 && size.width == factor * src.Width() && size.height == factor * src.Height())
    return Repeated(src, factor);
  return Averaged(src, size);
}

Bitmap IconAtSize(std::span<const Bitmap> pictures, int size) {
  const Bitmap* below = nullptr;
  const Bitmap* above = nullptr;
  for (const Bitmap& p : pictures) {
    if (p.IsEmpty()) continue;
    const int extent = std::max(p.Width(), p.Height());
    if (extent <= size && (!below || extent > std::max(below->Width(), below->Height())))
      below = &p;
    if (extent > size && (!above || extent < std::max(above->Width(), above->Height()))) above = &p;
  }
  const Bitmap* from = below ? below : above;
  return from ? ScaleBitmap(*from, {size, size}) : Bitmap{};
}

void KeyAlpha(Bitmap& image) {
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const Pixel p = image.At(x, y);
      image.Set(x, y, (p >> 24) >= 0x80 ? p | 0xFF000000u : 0);
    }
  }
}

}  // namespace gfx
