#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Color.h"
#include "platform/gfx/Geometry.h"

namespace gfx {

// One pixel in memory: 0xAARRGGBB. Alpha is only a transparency key for glyphs (0 transparent,
// 0xFF opaque); screens ignore it.
using Pixel = std::uint32_t;

constexpr Pixel ToPixel(Color literal) {
  return 0xFF000000u | (Pixel(RedOf(literal)) << 16) | (Pixel(GreenOf(literal)) << 8) |
         BlueOf(literal);
}
constexpr Color FromPixel(Pixel p) {
  return Rgb((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}
constexpr bool IsOpaque(Pixel p) {
  return (p >> 24) != 0;
}

// Pixels owned elsewhere: a Bitmap, or the back end's shared-memory image of a window.
struct PixelView {
  Pixel* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;  // in pixels
  Pixel* Row(int y) const { return pixels + static_cast<long>(y) * stride; }
};

class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height, Pixel fill = 0);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool IsEmpty() const { return width_ == 0 || height_ == 0; }
  Rect Bounds() const { return {0, 0, width_, height_}; }
  // At and Set take coordinates inside the bitmap; drawing that may stray goes through Canvas.
  Pixel At(int x, int y) const { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }
  void Set(int x, int y, Pixel p) { pixels_[static_cast<std::size_t>(y) * width_ + x] = p; }
  const Pixel* Data() const { return pixels_.data(); }
  PixelView View() { return {pixels_.data(), width_, height_, width_}; }
  // Keeps the pixels that stay inside; new ones are fill. Negative sizes count as 0.
  void Resize(int width, int height, Pixel fill = 0);
  // The part of this bitmap inside (x, y, w, h), clipped to it.
  Bitmap Crop(int x, int y, int w, int h) const;

  friend bool operator==(const Bitmap&, const Bitmap&) = default;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Pixel> pixels_;
};

}  // namespace gfx
