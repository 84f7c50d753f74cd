/*
 * Draws on a small bitmap through a canvas and checks which pixels changed, by count, by a text
 * picture or one by one. The target starts in a paper colour, so untouched pixels can be told from
 * drawn ones. The canvas writes through a view of the bitmap's pixels, and the tests read the
 * result from either side. Many cases use coordinates at the limits of int, where clipping must
 * hold without overflow.
 */
#include "platform/gfx/Canvas.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/gfx/ColorScheme.h"

namespace gfx {
namespace {

constexpr Pixel kPaper = 0xFF102030;  // what an untouched target pixel holds

// A small target, and the pixels a drawing changed.
class CanvasTest : public ::testing::Test {
 protected:
  CanvasTest() : bitmap_(8, 6, kPaper), canvas_(bitmap_.View()) {}

  int Changed() const {
    int n = 0;
    for (int y = 0; y < bitmap_.Height(); ++y)
      for (int x = 0; x < bitmap_.Width(); ++x) n += bitmap_.At(x, y) != kPaper;
    return n;
  }
  // Rows of the target, '#' where the pixel is `ink`, '.' where untouched, '?' otherwise.
  std::string Picture(Color ink) const {
    std::string s;
    for (int y = 0; y < bitmap_.Height(); ++y) {
      for (int x = 0; x < bitmap_.Width(); ++x) {
        const Pixel p = bitmap_.At(x, y);
        // A second colour shows as '?', which lets one picture check two colours.
        s += p == ToPixel(ink) ? '#' : p == kPaper ? '.' : '?';
      }
      s += '\n';
    }
    return s;
  }

  // Declared before canvas_, because members are built in this order and the canvas takes a view
  // of the finished bitmap.
  Bitmap bitmap_;
  Canvas canvas_;
};

TEST_F(CanvasTest, FillRectIsClippedToTheTarget) {
  // Right and bottom edges are exclusive: {-3, -3, 2, 2} leaves columns and rows 0 and 1, so 4
  // pixels, and the huge rectangle covers all 8 × 6 = 48.
  const struct {
    Rect rect;
    int changed;
  } cases[] = {
      {{2, 1, 5, 3}, 6},     {{-3, -3, 2, 2}, 4},
      {{6, 4, 100, 100}, 4}, {{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 48},
      {{5, 5, 2, 2}, 0},  // reversed
      {{8, 0, 12, 6}, 0},    {{-10, -10, 0, 0}, 0},
  };
  for (const auto& c : cases) {
    bitmap_ = Bitmap(8, 6, kPaper);
    // The bitmap was just replaced, so a canvas is made on a fresh view instead of using the
    // fixture's.
    Canvas canvas(bitmap_.View());
    canvas.FillRect(c.rect, clRed);
    EXPECT_EQ(Changed(), c.changed) << c.rect.left << "," << c.rect.top;
  }
}

TEST_F(CanvasTest, TranslateAndClipCombine) {
  canvas_.Translate(2, 1);
  canvas_.IntersectClip({0, 0, 3, 3});  // target (2,1)-(5,4)
  EXPECT_EQ(canvas_.ClipRect(), (Rect{2, 1, 5, 4}));
  {
    // Puts the origin and the clip back when the block ends; both are checked right after it.
    Canvas::Saved saved(canvas_);
    canvas_.Translate(1, 1);
    // The origin is now (3, 2), so the right edge 1 becomes target x 4. The clip can only shrink:
    // the far left, top and bottom edges leave the old limits in place, giving (2,1)-(4,4).
    canvas_.IntersectClip({-10, -10, 1, 10});  // target x < 4
    canvas_.FillRect({-5, -5, 50, 50}, clRed);
  }
  EXPECT_EQ(canvas_.Origin(), (Point{2, 1}));
  EXPECT_EQ(canvas_.ClipRect(), (Rect{2, 1, 5, 4}));
  canvas_.SetPixel(2, 2, clBlue);   // inside: target (4,3)
  canvas_.SetPixel(3, 0, clBlue);   // right of the clip
  canvas_.SetPixel(-1, 0, clBlue);  // left of it
  EXPECT_EQ(Picture(clRed),
            "........\n"
            "..##....\n"
            "..##....\n"
            "..##?...\n"
            "........\n"
            "........\n");
  EXPECT_EQ(canvas_.PixelAt(2, 2), clBlue);
}

TEST_F(CanvasTest, EmptyOrMissingTargetsDrawNothing) {
  // No pixels at all, a width of zero, and rows of 8 pixels with a stride of only 4, which would
  // make rows overlap.
  for (PixelView view : {PixelView{}, PixelView{bitmap_.View().pixels, 0, 6, 8},
                         PixelView{bitmap_.View().pixels, 8, 6, 4}}) {
    Canvas canvas(view);
    EXPECT_TRUE(canvas.ClipRect().IsEmpty());
    canvas.FillRect({0, 0, 8, 6}, clRed);
    canvas.Line({0, 0}, {7, 5}, clRed);
    canvas.DrawText(Font{}, {0, 0}, "Abc", clRed);
    // With no pixel to read, PixelAt answers black.
    EXPECT_EQ(canvas.PixelAt(0, 0), clBlack);
  }
  EXPECT_EQ(Changed(), 0);
}

TEST_F(CanvasTest, LinesIncludeBothEndsAndStayInside) {
  // Eight columns over four rows, so two pixels in each row, with (7, 3) itself painted.
  canvas_.Line({0, 0}, {7, 3}, clRed);
  // Takes x1, x2, y and, unlike Line, leaves out the end: columns 1 to 3 of row 5. VLine does the
  // same with rows 4 and 5.
  canvas_.HLine(1, 4, 5, clRed);
  canvas_.VLine(7, 4, 6, clRed);
  canvas_.HLine(4, 1, 4, clRed);  // x2 <= x1: nothing
  EXPECT_EQ(Picture(clRed),
            "##......\n"
            "..##....\n"
            "....##..\n"
            "......##\n"
            ".......#\n"
            ".###...#\n");
}

TEST_F(CanvasTest, HugeLinesCostOnlyTheirVisiblePart) {
  // The length of this line does not fit in an int, and stepping through it pixel by pixel would
  // take about four billion steps.
  canvas_.Line({INT_MIN, 2}, {INT_MAX, 2}, clRed);
  canvas_.Line({3, INT_MIN}, {3, INT_MAX}, clRed);
  // Clipping must not shift the slope: the visible part is still exactly x == y, and it paints
  // over both red lines.
  canvas_.Line({-1000000000, -1000000000}, {1000000000, 1000000000}, clBlue);
  EXPECT_EQ(Picture(clRed),
            "?..#....\n"
            ".?.#....\n"
            "##?#####\n"
            "...?....\n"
            "...#?...\n"
            "...#.?..\n");
}

TEST_F(CanvasTest, FrameRectAndFocusRect) {
  canvas_.FrameRect({0, 0, 5, 4}, clRed);
  canvas_.FrameRect({6, 0, 7, 6}, clRed);  // one column wide
  // Only two rows high, so both belong to the border. A dot falls where x + y is even, so the red
  // pixel at (6, 4) is inverted and the one at (6, 5) stays.
  canvas_.DrawFocusRect({0, 4, 8, 6});
  EXPECT_EQ(Picture(clRed),
            "#####.#.\n"
            "#...#.#.\n"
            "#...#.#.\n"
            "#####.#.\n"
            "?.?.?.?.\n"
            ".?.?.?#?\n");
  // The dots invert the colour bits and keep the alpha at FF: 102030 becomes EFDFCF.
  EXPECT_EQ(bitmap_.At(0, 4), 0xFF000000u | (~kPaper & 0xFFFFFF));
}

TEST_F(CanvasTest, ClNoneAndClDefaultPaintNothing) {
  // These values stand for no colour to write, so each drawing call has to drop them instead of
  // turning their bits into a pixel.
  for (Color c : {clNone, clDefault}) {
    canvas_.FillRect({0, 0, 8, 6}, c);
    canvas_.SetPixel(1, 1, c);
    canvas_.Line({0, 0}, {5, 5}, c);
    canvas_.BlendRect({0, 0, 8, 6}, c, 128);
  }
  EXPECT_EQ(Changed(), 0);
}

TEST_F(CanvasTest, SystemColoursFollowTheCurrentScheme) {
  // The scheme is shared by the whole process, so the reset below also keeps the lime button face
  // out of later tests.
  ColorScheme& scheme = ColorScheme::Current();
  scheme.SetValue(kBtnFace, clLime);
  canvas_.SetPixel(0, 0, clBtnFace);
  scheme.ResetToClassic();
  canvas_.SetPixel(1, 0, clBtnFace);
  // The first pixel stays lime after the reset: a system colour is resolved when it is drawn, not
  // when it is read.
  EXPECT_EQ(canvas_.PixelAt(0, 0), clLime);
  EXPECT_EQ(canvas_.PixelAt(1, 0), Rgb(212, 208, 200));
}

TEST_F(CanvasTest, BlendRectMovesTowardsTheColour) {
  canvas_.FillRect({0, 0, 8, 6}, clWhite);
  // 51 of 255 is one fifth of the way to black: 255 - 51 = 204. The amount 9999 further down
  // counts as 255.
  canvas_.BlendRect({0, 0, 2, 1}, clBlack, 51);
  canvas_.BlendRect({2, 0, 4, 1}, clBlack, 255);
  canvas_.BlendRect({4, 0, 6, 1}, clBlack, 0);
  canvas_.BlendRect({6, 0, 8, 1}, clBlack, 9999);
  EXPECT_EQ(canvas_.PixelAt(0, 0), Rgb(204, 204, 204));
  EXPECT_EQ(canvas_.PixelAt(2, 0), clBlack);
  EXPECT_EQ(canvas_.PixelAt(4, 0), clWhite);
  EXPECT_EQ(canvas_.PixelAt(7, 0), clBlack);
  EXPECT_EQ(canvas_.PixelAt(0, 1), clWhite);
}

TEST_F(CanvasTest, FillGradientRunsFromLeftToRightColour) {
  canvas_.FillGradient({0, 0, 6, 2}, clBlack, clWhite);
  EXPECT_EQ(canvas_.PixelAt(0, 1), clBlack);
  EXPECT_EQ(canvas_.PixelAt(5, 1), clWhite);
  // Six columns make five steps, so column 2 has 2 * 255 / 5 = 102.
  EXPECT_EQ(canvas_.PixelAt(2, 0), Rgb(102, 102, 102));
  EXPECT_EQ(bitmap_.At(6, 0), kPaper);
}

TEST(CanvasEdgeTest, EdgesUseTheClassicRingColours) {
  const Color hi = Rgb(255, 255, 255), li = Rgb(212, 208, 200), sh = Rgb(128, 128, 128),
              dk = Rgb(64, 64, 64);
  const struct {
    Edge edge;
    Color outerLight, outerDark, innerLight, innerDark;  // innerLight == 0 means one ring
  } cases[] = {
      {Edge::Raised, li, dk, hi, sh},    {Edge::Sunken, sh, hi, dk, li},
      {Edge::Etched, sh, hi, hi, sh},    {Edge::Bump, li, dk, dk, li},
      {Edge::RaisedInner, hi, sh, 0, 0}, {Edge::SunkenOuter, sh, hi, 0, 0},
  };
  for (const auto& c : cases) {
    // Filled with red, which none of the edges use, so red at (1, 1) or (2, 2) proves that the
    // inside was left alone.
    Bitmap bitmap(6, 6, ToPixel(clRed));
    Canvas canvas(bitmap.View());
    canvas.DrawEdge({0, 0, 6, 6}, c.edge);
    const int e = static_cast<int>(c.edge);
    EXPECT_EQ(canvas.PixelAt(0, 0), c.outerLight) << e;
    EXPECT_EQ(canvas.PixelAt(0, 4), c.outerLight) << e;
    EXPECT_EQ(canvas.PixelAt(4, 0), c.outerLight) << e;
    EXPECT_EQ(canvas.PixelAt(5, 0), c.outerDark) << e;  // corners belong to the dark lines
    EXPECT_EQ(canvas.PixelAt(0, 5), c.outerDark) << e;
    EXPECT_EQ(canvas.PixelAt(5, 5), c.outerDark) << e;
    if (c.innerLight == 0) {
      EXPECT_EQ(canvas.PixelAt(1, 1), clRed) << e;
    } else {
      EXPECT_EQ(canvas.PixelAt(1, 1), c.innerLight) << e;
      EXPECT_EQ(canvas.PixelAt(1, 3), c.innerLight) << e;
      // The inner ring follows the same corner rule: its top right pixel is dark.
      EXPECT_EQ(canvas.PixelAt(4, 1), c.innerDark) << e;
      EXPECT_EQ(canvas.PixelAt(4, 4), c.innerDark) << e;
      EXPECT_EQ(canvas.PixelAt(2, 2), clRed) << e;
    }
  }
}

// A 3×2 source: opaque red, transparent, opaque white / opaque blue, opaque black, transparent.
Bitmap Sample() {
  // Filled with 0, so the pixels not set below have alpha 0 and count as transparent.
  Bitmap b(3, 2, 0);
  b.Set(0, 0, ToPixel(clRed));
  b.Set(2, 0, ToPixel(clWhite));
  b.Set(0, 1, ToPixel(clBlue));
  b.Set(1, 1, 0x01000000);  // any non-zero alpha is opaque: black
  return b;
}

TEST_F(CanvasTest, DrawBitmapCopiesOnlyOpaquePixels) {
  canvas_.DrawBitmap(Sample(), {0, 0, 3, 2}, {1, 1});
  EXPECT_EQ(canvas_.PixelAt(1, 1), clRed);
  EXPECT_EQ(bitmap_.At(2, 1), kPaper);
  EXPECT_EQ(canvas_.PixelAt(3, 1), clWhite);
  EXPECT_EQ(canvas_.PixelAt(1, 2), clBlue);
  EXPECT_EQ(bitmap_.At(2, 2), 0xFF000000u);  // written opaque
  EXPECT_EQ(bitmap_.At(3, 2), kPaper);
}

TEST_F(CanvasTest, DrawBitmapClipsSourceAndTarget) {
  // Source rectangle partly outside the source: those parts draw nothing, the rest lands
  // where it would have.
  canvas_.DrawBitmap(Sample(), {-1, -1, 3, 2}, {0, 0});
  EXPECT_EQ(canvas_.PixelAt(1, 1), clRed);
  EXPECT_EQ(canvas_.PixelAt(1, 2), clBlue);
  EXPECT_EQ(Changed(), 4);
  bitmap_ = Bitmap(8, 6, kPaper);
  Canvas canvas(bitmap_.View());
  // Only the red pixel fits into the last corner of the target.
  canvas.DrawBitmap(Sample(), {0, 0, 3, 2}, {7, 5});
  canvas.DrawBitmap(Sample(), {0, 0, 3, 2}, {INT_MAX, INT_MIN});
  // Source x maps to target x - 2 and y stays, so white at (2, 0) lands at (0, 0) while columns 0
  // and 1 fall off the left.
  canvas.DrawBitmap(Sample(), {-2, -1, INT_MAX, INT_MAX}, {-4, -1});  // only white lands inside
  canvas.DrawBitmap(Sample(), {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {0, 0});  // lands far off
  EXPECT_EQ(canvas.PixelAt(7, 5), clRed);
  EXPECT_EQ(canvas.PixelAt(0, 0), clWhite);
  EXPECT_EQ(Changed(), 2);
}

TEST_F(CanvasTest, SilhouettesPaintOpaquePixelsFlatAndSkipFiltered) {
  const Bitmap glyph = Sample();
  // The disabled look: highlight one pixel down-right, then shadow, white left out.
  auto white = [](Pixel p) { return (p & 0xFFFFFF) == 0xFFFFFF; };
  // Must come before the shadow, which then covers it at (1, 1). Each pass paints three pixels,
  // and that overlap makes five changed in all.
  canvas_.DrawSilhouette(glyph, glyph.Bounds(), {1, 1}, clBtnHighlight, white);
  canvas_.DrawSilhouette(glyph, glyph.Bounds(), {0, 0}, clBtnShadow, white);
  const Color hi = Rgb(255, 255, 255), sh = Rgb(128, 128, 128);
  EXPECT_EQ(canvas_.PixelAt(0, 0), sh);
  EXPECT_EQ(bitmap_.At(2, 0), kPaper);  // white source pixel skipped
  EXPECT_EQ(canvas_.PixelAt(0, 1), sh);
  EXPECT_EQ(canvas_.PixelAt(1, 1), sh);
  EXPECT_EQ(canvas_.PixelAt(2, 2), hi);  // highlight shows at the lower right
  EXPECT_EQ(canvas_.PixelAt(1, 2), hi);
  EXPECT_EQ(bitmap_.At(3, 1), kPaper);
  EXPECT_EQ(Changed(), 5);
  canvas_.DrawSilhouette(glyph, glyph.Bounds(), {4, 0}, clRed);
  EXPECT_EQ(canvas_.PixelAt(6, 0), clRed);  // no filter: white included
}

TEST_F(CanvasTest, StretchBitmapScalesByNearestNeighbour) {
  Bitmap checker(2, 2, ToPixel(clWhite));
  checker.Set(1, 0, ToPixel(clBlack));
  checker.Set(0, 1, 0);  // transparent
  // Each source pixel becomes a 2×2 block; three opaque ones give the 12 changed pixels.
  canvas_.StretchBitmap(checker, checker.Bounds(), {0, 0, 4, 4});
  EXPECT_EQ(canvas_.PixelAt(0, 0), clWhite);
  EXPECT_EQ(canvas_.PixelAt(1, 1), clWhite);
  EXPECT_EQ(canvas_.PixelAt(2, 0), clBlack);
  EXPECT_EQ(canvas_.PixelAt(3, 1), clBlack);
  EXPECT_EQ(bitmap_.At(0, 2), kPaper);
  EXPECT_EQ(bitmap_.At(1, 3), kPaper);
  EXPECT_EQ(canvas_.PixelAt(3, 3), clWhite);
  EXPECT_EQ(Changed(), 12);
  // The target sees only a spot just past the middle of this huge rectangle, where source (1, 1),
  // which is white, is stretched.
  canvas_.StretchBitmap(checker, checker.Bounds(), {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
  // A source without width must draw nothing, and must not lead to a division by zero.
  canvas_.StretchBitmap(checker, {0, 0, 0, 2}, {0, 0, 8, 6});
  EXPECT_EQ(canvas_.PixelAt(7, 5), clWhite);
}

}  // namespace
}  // namespace gfx
