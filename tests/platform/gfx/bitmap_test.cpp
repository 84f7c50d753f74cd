/*
 * Checks construction, resizing and cropping of a bitmap at and beyond its bounds. Pixels are
 * numbered by position, so a value read back tells where it came from.
 */
#include "platform/gfx/Bitmap.h"

#include <gtest/gtest.h>

#include <climits>

namespace gfx {
namespace {

// A 4×3 bitmap whose pixel (x, y) is 10 * y + x.
Bitmap Numbered() {
  Bitmap b(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) b.Set(x, y, static_cast<Pixel>(10 * y + x));
  return b;
}

TEST(BitmapTest, NegativeSizesMakeAnEmptyBitmap) {
  // One bad side is enough to make both sides zero, so (0, 5) does not keep its height of 5.
  for (auto [w, h] : {std::pair{-1, 5}, {5, -1}, {0, 5}, {5, 0}}) {
    const Bitmap b(w, h, 7);
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_EQ(b.Width(), 0);
    EXPECT_EQ(b.Height(), 0);
  }
}

TEST(BitmapTest, ResizeKeepsThePixelsThatStayInside) {
  Bitmap b = Numbered();
  // One column wider and one row shorter: pixel (3, 1) keeps its 13 although rows now have five
  // pixels, and the new column holds 99.
  b.Resize(5, 2, 99);
  EXPECT_EQ(b.Width(), 5);
  EXPECT_EQ(b.Height(), 2);
  EXPECT_EQ(b.At(3, 1), 13u);
  EXPECT_EQ(b.At(4, 0), 99u);
  b.Resize(-3, 2);
  EXPECT_TRUE(b.IsEmpty());
}

TEST(BitmapTest, CropIsClippedToTheBitmap) {
  const Bitmap b = Numbered();
  // The rectangle {-2, -2, 4, 4} covers -2 to 1 on both axes, which leaves 2×2 pixels starting at
  // (0, 0). The INT_MAX case has a right edge that does not fit in an int.
  const struct {
    Rect rect;  // as x, y, w, h
    int width, height;
    Pixel first;
  } cases[] = {
      {{1, 1, 2, 2}, 2, 2, 11},
      {{-2, -2, 4, 4}, 2, 2, 0},
      {{2, 1, 100, 100}, 2, 2, 12},
      {{4, 0, 1, 1}, 0, 0, 0},
      {{1, 1, -1, 2}, 0, 0, 0},
      {{INT_MAX, INT_MAX, INT_MAX, 1}, 0, 0, 0},
      {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0, 0, 0},
      {{0, 0, 4, 3}, 4, 3, 0},
  };
  for (const auto& c : cases) {
    const Bitmap part = b.Crop(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom);
    EXPECT_EQ(part.Width(), c.width) << c.rect.left << "," << c.rect.top;
    EXPECT_EQ(part.Height(), c.height) << c.rect.left << "," << c.rect.top;
    if (!part.IsEmpty()) {
      EXPECT_EQ(part.At(0, 0), c.first);
    }
  }
  EXPECT_EQ(b.Crop(0, 0, 4, 3), b);
  // Pixel (1, 1) of the part is (2, 2) of the source: 10 * 2 + 2.
  EXPECT_EQ(b.Crop(1, 1, 2, 2).At(1, 1), 22u);
}

}  // namespace
}  // namespace gfx
