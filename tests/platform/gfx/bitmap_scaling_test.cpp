/*
 * Checks scaling of bitmaps to whole multiples, to other sizes and to unusable ones, and the
 * choice of an icon picture for a requested size. Small bitmaps with flat colours make the
 * expected pixels easy to work out by hand.
 */
#include "platform/gfx/BitmapScaling.h"

#include <vector>

#include <gtest/gtest.h>

namespace gfx {
namespace {

// Alpha is the top byte, then red, green and blue.
constexpr Pixel kRed = 0xFFFF0000, kBlack = 0xFF000000, kWhite = 0xFFFFFFFF;

TEST(BitmapScaling, WholeMultiplesRepeatEachPixel) {
  Bitmap art(2, 1, kRed);
  art.Set(1, 0, 0);  // transparent
  const Bitmap twice = ScaleBitmap(art, {4, 2});
  ASSERT_EQ(twice.Width(), 4);
  ASSERT_EQ(twice.Height(), 2);
  for (int y = 0; y < 2; ++y) {
    EXPECT_EQ(twice.At(0, y), kRed);
    EXPECT_EQ(twice.At(1, y), kRed);
    EXPECT_EQ(twice.At(2, y), 0u);
    EXPECT_EQ(twice.At(3, y), 0u);
  }
  EXPECT_EQ(ScaleBitmap(art, {2, 1}), art);
}

TEST(BitmapScaling, OtherSizesAverageWhatEachPixelCovers) {
  // Black and white halves at one and a half times: the middle column is grey, and the edge of
  // a shape against transparency keeps the shape's colour and half its opacity, no dark fringe.
  Bitmap halves(2, 2, kBlack);
  halves.Set(1, 0, kWhite);
  halves.Set(1, 1, kWhite);
  // Each new pixel covers two thirds of an old one. The middle column spans 2/3 to 4/3, half black
  // and half white, hence about 0x80 per channel with full alpha.
  const Bitmap grey = ScaleBitmap(halves, {3, 3});
  EXPECT_EQ(grey.At(0, 1), kBlack);
  EXPECT_EQ(grey.At(1, 1) >> 24, 0xFFu);
  for (const int shift : {0, 8, 16}) EXPECT_NEAR((grey.At(1, 1) >> shift) & 0xFF, 0x80, 1);
  EXPECT_EQ(grey.At(2, 1), kWhite);

  Bitmap edge(2, 1, kRed);
  edge.Set(1, 0, 0);
  const Bitmap soft = ScaleBitmap(edge, {3, 1});
  EXPECT_EQ(soft.At(0, 0), kRed);
  EXPECT_EQ(soft.At(1, 0), 0x80FF0000u);
  EXPECT_EQ(soft.At(2, 0), 0u);

  // Keying leaves no partial opacity here: the half-opaque red becomes fully opaque and the
  // transparent pixel stays 0.
  Bitmap keyed = soft;
  KeyAlpha(keyed);
  EXPECT_EQ(keyed.At(1, 0), kRed);
  EXPECT_EQ(keyed.At(2, 0), 0u);
}

TEST(BitmapScaling, UnusableSizesGiveNothing) {
  const Bitmap art(16, 16, kRed);
  // A zero side, a negative side and one pixel over the limit.
  for (const Size size : {Size{0, 16}, Size{16, -1}, Size{kMaxScaledExtent + 1, 16}})
    EXPECT_TRUE(ScaleBitmap(art, size).IsEmpty()) << size.width << "x" << size.height;
  EXPECT_TRUE(ScaleBitmap(Bitmap{}, {16, 16}).IsEmpty());
}

TEST(BitmapScaling, AnIconTakesItsOwnPictureOrScalesTheNearestBelow) {
  const std::vector<Bitmap> pictures = {Bitmap(32, 32, kRed), Bitmap(16, 16, kBlack)};
  struct Case {
    int size;
    Pixel colour;  // which picture it came from
  } const cases[] = {{16, kBlack}, {32, kRed}, {48, kRed}, {64, kRed}, {24, kBlack}, {8, kBlack}};
  for (const Case& c : cases) {
    const Bitmap icon = IconAtSize(pictures, c.size);
    ASSERT_EQ(icon.Width(), c.size);
    ASSERT_EQ(icon.Height(), c.size);
    EXPECT_EQ(icon.At(c.size / 2, c.size / 2), c.colour) << c.size;
  }
  EXPECT_TRUE(IconAtSize({}, 16).IsEmpty());
}

}  // namespace
}  // namespace gfx
