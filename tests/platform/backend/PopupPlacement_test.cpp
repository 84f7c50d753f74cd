/*
 * Checks where PlacePopupOnScreen puts a popup, given an anchor, an alignment for each axis, the
 * origin of the anchor's window, the popup's size and the screen. The expected places show one
 * order of choice, taken separately across and down: the side asked for, then the opposite side,
 * then the first one slid until it fits. Two tables cover ordinary and extreme coordinates; the
 * single tests cover a screen away from the origin, an anchor inside a window and an end beyond
 * the range of int.
 */
#include "platform/backend/PopupPlacement.h"

#include <gtest/gtest.h>

#include <limits>

namespace backend {
namespace {

using A = PopupAlign;

// With no room below, a 300 high popup on an anchor from 700 to 720 would end at 1020, past 800,
// so it goes above, at 700 - 300 = 400. At 600 high on an anchor from 300 to 320 neither 920 nor
// -300 fits, so it stays below and slides up to 800 - 600 = 200. Start and Center have no opposite
// side and only slide: centred on 990, a 120 wide popup would begin at 930 and is moved to 880.
TEST(PopupPlacement, OpensBesideItsAnchorAndFlipsOrSlidesToStayOnTheScreen) {
  const gfx::Rect screen{0, 0, 1000, 800};
  const struct {
    const char* what;
    gfx::Rect anchor;
    A horizontal, vertical;
    gfx::Size size;
    gfx::Point expected;  // the popup's top-left corner
  } cases[] = {
      {"drop-down below its heading",
       {100, 50, 160, 70},
       A::Start,
       A::After,
       {200, 300},
       {100, 70}},
      {"no room below: above", {100, 700, 160, 720}, A::Start, A::After, {200, 300}, {100, 400}},
      {"room on neither side: below, slid up",
       {100, 300, 160, 320},
       A::Start,
       A::After,
       {200, 600},
       {100, 200}},
      {"past the right edge: slid left",
       {900, 50, 960, 70},
       A::Start,
       A::After,
       {200, 300},
       {800, 70}},
      {"submenu on the right", {3, 100, 197, 120}, A::After, A::Start, {250, 200}, {197, 100}},
      {"submenu with no room on the right: on the left",
       {600, 100, 797, 120},
       A::After,
       A::Start,
       {250, 200},
       {350, 100}},
      {"submenu near the bottom: slid up",
       {3, 700, 197, 720},
       A::After,
       A::Start,
       {250, 200},
       {197, 600}},
      {"left of the anchor", {200, 100, 447, 120}, A::Before, A::Start, {150, 100}, {50, 100}},
      {"no room on the left either: the left one, slid",
       {100, 100, 600, 120},
       A::Before,
       A::Start,
       {450, 100},
       {0, 100}},
      {"context menu at a point", {300, 200, 300, 200}, A::After, A::After, {120, 80}, {300, 200}},
      {"context menu in the bottom-right corner",
       {995, 795, 995, 795},
       A::After,
       A::After,
       {120, 80},
       {875, 715}},
      {"menu ending at a point near the left edge: starting there",
       {5, 200, 5, 200},
       A::Before,
       A::After,
       {120, 80},
       {5, 200}},
      {"centred on a point", {600, 300, 600, 300}, A::Center, A::After, {120, 80}, {540, 300}},
      {"centred near the edge: slid",
       {990, 300, 990, 300},
       A::Center,
       A::After,
       {120, 80},
       {880, 300}},
      {"larger than the screen: from its top-left corner",
       {400, 300, 460, 320},
       A::Start,
       A::After,
       {1500, 900},
       {0, 0}},
  };
  for (const auto& c : cases) {
    const gfx::Rect placed =
        PlacePopupOnScreen({c.anchor, c.horizontal, c.vertical}, {}, c.size, screen);
    EXPECT_EQ(placed.TopLeft(), c.expected) << c.what;
    // The popup is moved but not shrunk: the last case stays 1500 by 900 on a screen of 1000 by
    // 800.
    EXPECT_EQ(placed.Width(), c.size.width) << c.what;
    EXPECT_EQ(placed.Height(), c.size.height) << c.what;
  }
}

// Across, the anchor's left edge at -520 is off the screen, so the popup slides to -500. Down, 870
// + 100 passes 900, so it flips above the anchor, to 850 - 100 = 750.
TEST(PopupPlacement, KeepsToAScreenThatDoesNotStartAtTheOrigin) {
  const gfx::Rect screen{-500, 100, 500, 900};
  const gfx::Rect placed =
      PlacePopupOnScreen({{-520, 850, -480, 870}, A::Start, A::After}, {}, {100, 100}, screen);
  EXPECT_EQ(placed.TopLeft(), (gfx::Point{-500, 750}));
}

// The origin is added to the anchor before placing: 10 + 300 = 310 across, and the anchor's
// bottom, 40 + 200 = 240, down.
TEST(PopupPlacement, MeasuresTheAnchorFromTheOriginOfItsWindow) {
  const gfx::Rect placed = PlacePopupOnScreen({{10, 20, 60, 40}, A::Start, A::After}, {300, 200},
                                              {100, 100}, {0, 0, 1000, 800});
  EXPECT_EQ(placed.TopLeft(), (gfx::Point{310, 240}));
}

// Sums such as kMax + 120, or kMax - 10 moved by an origin of 500, do not fit an int. They must
// not wrap round to the other side: a popup far to the right ends at the right edge, at 1000 - 120
// = 880.
TEST(PopupPlacement, AnAnchorOrASizeFarBeyondTheScreenStillLandsOnIt) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  const gfx::Rect screen{0, 0, 1000, 800};
  const struct {
    const char* what;
    gfx::Rect anchor;
    gfx::Point origin;  // of the anchor's window on the screen
    A horizontal, vertical;
    gfx::Size size;
    gfx::Rect expected;
  } cases[] = {
      {"far right and below: in the bottom-right corner",
       {kMax - 10, kMax - 10, kMax, kMax},
       {},
       A::After,
       A::After,
       {120, 80},
       {880, 720, 1000, 800}},
      {"far left and above: in the top-left corner",
       {kMin, kMin, kMin + 10, kMin + 10},
       {},
       A::Before,
       A::Before,
       {120, 80},
       {0, 0, 120, 80}},
      {"centred on a span of every coordinate: from the left",
       {kMin, 300, kMax, 300},
       {},
       A::Center,
       A::After,
       {120, 80},
       {0, 300, 120, 380}},
      {"in a window far right: at the right edge",
       {kMax - 10, 100, kMax, 120},
       {500, 0},
       A::Start,
       A::After,
       {120, 80},
       {880, 120, 1000, 200}},
      {"in a window far left: at the left edge",
       {kMin, 100, kMin + 10, 120},
       {-500, 0},
       A::Before,
       A::After,
       {120, 80},
       {0, 120, 120, 200}},
      {"the largest size: from the top-left corner",
       {100, 100, 160, 120},
       {},
       A::After,
       A::After,
       {kMax, kMax},
       {0, 0, kMax, kMax}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlacePopupOnScreen({c.anchor, c.horizontal, c.vertical}, c.origin, c.size, screen),
              c.expected)
        << c.what;
  }
}

// A popup too large for the screen starts at its left edge, 1000, and 1000 + kMax does not fit an
// int. The right edge stops at kMax, so here the result is narrower than the size asked for.
TEST(PopupPlacement, APopupLargerThanAScreenFarFromTheOriginEndsAtTheLargestCoordinate) {
  constexpr int kMax = std::numeric_limits<int>::max();
  const gfx::Rect placed =
      PlacePopupOnScreen({{0, 0, 0, 0}, A::Start, A::Start}, {}, {kMax, 100}, {1000, 0, 2000, 800});
  EXPECT_EQ(placed, (gfx::Rect{1000, 0, kMax, 100}));
}

}  // namespace
}  // namespace backend
