/*
 * Stores an image as one block of pixels, row after row with no padding. Construction settles the
 * size, and both resizing and cropping build a new bitmap and copy the shared rows into it.
 */
#include "platform/gfx/Bitmap.h"

#include <algorithm>

namespace gfx {

namespace {

// Widens before multiplying, so the product is not computed in int.
std::size_t Area(int width, int height) {
  return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

}  // namespace

Bitmap::Bitmap(int width, int height, Pixel fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(Area(width_, height_), fill) {
  // A bitmap with one zero side becomes 0 by 0, so the defaulted comparison treats empty bitmaps
  // as equal.
  if (pixels_.empty()) width_ = height_ = 0;
}

void Bitmap::Resize(int width, int height, Pixel fill) {
  Bitmap resized(width, height, fill);
  const int w = std::min(width_, resized.width_);
  const int h = std::min(height_, resized.height_);
  // Rows are copied singly because the two widths, and so the row starts, may differ.
  for (int y = 0; y < h; ++y)
    std::copy_n(pixels_.begin() + static_cast<std::ptrdiff_t>(Area(width_, y)), w,
                resized.pixels_.begin() + static_cast<std::ptrdiff_t>(Area(resized.width_, y)));
  *this = std::move(resized);
}

Bitmap Bitmap::Crop(int x, int y, int w, int h) const {
  // In 64 bits, so that a far-off or huge rectangle cannot overflow.
  const long long left = std::max<long long>(x, 0);
  const long long top = std::max<long long>(y, 0);
  // On a width of 10, x = -2 and w = 5 give columns 0 to 3, end excluded.
  const long long right = std::min<long long>(static_cast<long long>(x) + w, width_);
  const long long bottom = std::min<long long>(static_cast<long long>(y) + h, height_);
  if (right <= left || bottom <= top) return {};
  Bitmap part(static_cast<int>(right - left), static_cast<int>(bottom - top));
  for (int row = 0; row < part.height_; ++row)
    std::copy_n(pixels_.begin() +
                    static_cast<std::ptrdiff_t>(Area(width_, static_cast<int>(top) + row) + left),
                part.width_,
                part.pixels_.begin() + static_cast<std::ptrdiff_t>(Area(part.width_, row)));
  return part;
}

}  // namespace gfx
