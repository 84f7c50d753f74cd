/*
 * Checks the conversion between RGB and hue, luminance and saturation, and the lightening and
 * mixing built on colour values. Expected numbers are exact where the arithmetic is fixed, and
 * within a small tolerance where rounding between the two scales gets in the way. The tests with
 * system colours rely on the current scheme holding its classic values.
 */
#include "platform/gfx/ColorMath.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace gfx {
namespace {

TEST(ColorMathTest, HlsOfKnownColours) {
  // Components are hue, luminance, saturation, each from 0 to 240. Greys have no hue of their own
  // and report 160, so that value is expected wherever saturation is 0.
  const struct {
    Color color;
    Hls hls;
  } cases[] = {
      {clBlack, {160, 0, 0}},   {clWhite, {160, 240, 0}},  {clRed, {0, 120, 240}},
      {clLime, {80, 120, 240}}, {clBlue, {160, 120, 240}}, {Rgb(128, 128, 128), {160, 120, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColorToHls(c.color), c.hls) << std::hex << c.color;
    EXPECT_EQ(HlsToColor(c.hls), c.color) << std::hex << c.color;
  }
  // Luminance is the middle of the largest and smallest channel: (212 + 200) / 2 = 206, which is
  // 194 on the 240 scale.
  EXPECT_EQ(ColorToHls(Rgb(212, 208, 200)), (Hls{27, 194, 29}));
}

TEST(ColorMathTest, RoundTripThroughHlsStaysClose) {
  // The 0 to 240 scale is coarser than 0 to 255, so a channel may move by a step or two.
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 17)
      for (int b = 0; b < 256; b += 51) {
        // The three steps all divide 255, so the grid includes both ends of each channel, black
        // and white among them.
        const Color c = Rgb(r, g, b);
        const Color back = HlsToColor(ColorToHls(c));
        EXPECT_LE(std::abs(RedOf(back) - r), 3) << r << "," << g << "," << b;
        EXPECT_LE(std::abs(GreenOf(back) - g), 3) << r << "," << g << "," << b;
        EXPECT_LE(std::abs(BlueOf(back) - b), 3) << r << "," << g << "," << b;
      }
}

TEST(ColorMathTest, HlsToColorClampsComponents) {
  // Luminance 500 is cut to 240, which is white; -5 in the next line is raised to 0, which is
  // black whatever the saturation.
  EXPECT_EQ(HlsToColor({-50, 500, 0}), clWhite);
  EXPECT_EQ(HlsToColor({0, -5, 999}), clBlack);
}

TEST(ColorMathTest, ColorAdjustLumaAddsOnTheLuminanceScale) {
  // The button face lightened by 15: luminance 194 becomes 209, hue and saturation kept.
  const Color lighter = ColorAdjustLuma(Rgb(212, 208, 200), 15, false);
  EXPECT_EQ(lighter, Rgb(226, 223, 218));
  const Hls hls = ColorToHls(lighter);
  EXPECT_EQ(hls.luminance, 209);
  EXPECT_NEAR(hls.hue, 27, 2);
  EXPECT_NEAR(hls.saturation, 29, 2);

  // Grey 128 has luminance 120; 60 less leaves 60, a quarter of the scale, hence 64.
  EXPECT_EQ(ColorAdjustLuma(Rgb(128, 128, 128), -60, false), Rgb(64, 64, 64));
  EXPECT_EQ(ColorAdjustLuma(Rgb(200, 200, 200), 100, false), clWhite);
  EXPECT_EQ(ColorAdjustLuma(Rgb(20, 20, 20), -100, false), clBlack);
  EXPECT_EQ(ColorAdjustLuma(Rgb(20, 20, 20), -2000000000, false), clBlack);
}

TEST(ColorMathTest, ColorAdjustLumaScaledMovesByThousandths) {
  // From luminance 120, 500 thousandths lead to 180 and -500 to 60. Values beyond a thousand stop
  // at the end of the scale.
  EXPECT_EQ(ColorAdjustLuma(Rgb(128, 128, 128), 500, true), HlsToColor({160, 180, 0}));
  EXPECT_EQ(ColorAdjustLuma(Rgb(128, 128, 128), -500, true), HlsToColor({160, 60, 0}));
  EXPECT_EQ(ColorAdjustLuma(Rgb(128, 128, 128), 1000, true), clWhite);
  EXPECT_EQ(ColorAdjustLuma(Rgb(128, 128, 128), -5000, true), clBlack);
}

TEST(ColorMathTest, ColorAdjustLumaByZeroKeepsTheColourExactly) {
  // A trip through the coarser scale could shift such small channels, so a zero step has to return
  // the input untouched.
  EXPECT_EQ(ColorAdjustLuma(Rgb(1, 2, 3), 0, false), Rgb(1, 2, 3));
}

TEST(ColorMathTest, SystemColoursAreResolved) {
  EXPECT_EQ(ColorToHls(clBtnFace), ColorToHls(Rgb(212, 208, 200)));
  EXPECT_EQ(ColorAdjustLuma(clBtnFace, 15, false), Rgb(226, 223, 218));
  EXPECT_EQ(MixColors(clWindow, clWindowText, 255), clBlack);
}

TEST(ColorMathTest, MixColorsByAmount) {
  EXPECT_EQ(MixColors(clBlack, clWhite, 0), clBlack);
  EXPECT_EQ(MixColors(clBlack, clWhite, 255), clWhite);
  EXPECT_EQ(MixColors(clBlack, clWhite, 128), Rgb(128, 128, 128));
  // 51 of 255 is one fifth: 0 rises by 40, 200 falls by 40, and equal channels stay at 100.
  EXPECT_EQ(MixColors(Rgb(0, 100, 200), Rgb(200, 100, 0), 51), Rgb(40, 100, 160));
  EXPECT_EQ(MixColors(clBlack, clWhite, 1000), clWhite);
  EXPECT_EQ(MixColors(clBlack, clWhite, -3), clBlack);
}

}  // namespace
}  // namespace gfx
