/*
 * Checks rectangle and point arithmetic with ordinary values and with values at both ends of int.
 * Tables pair each input with its expected result, covering extents, building, moving and growing,
 * and a last test does the same for points. Reversed rectangles are kept as they are, with
 * negative extents.
 */
#include "platform/gfx/Geometry.h"

#include <gtest/gtest.h>

#include <climits>

// Rectangles anywhere in the range of int, as a damaged description or another client's event may
// give them: their arithmetic stops at the ends of the range instead of wrapping around, and is
// exact everywhere else.
namespace {

using gfx::Point;
using gfx::Rect;

TEST(Geometry, ExtentsAreExactWithinTheRangeAndStopAtItsEnds) {
  // From INT_MIN to INT_MAX the true distance is 2^32 - 1, so the extent stops at INT_MAX.
  // "JustFits" reaches the same number exactly: INT_MAX - 1 minus -1 is INT_MAX, with nothing cut
  // off.
  const struct {
    const char* name;
    Rect r;
    int width, height;
  } cases[] = {
      {"Ordinary", {10, 20, 110, 70}, 100, 50},
      {"Reversed", {110, 70, 10, 20}, -100, -50},
      {"FromTheLowestToTheHighest", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MAX, INT_MAX},
      {"FromTheHighestToTheLowest", {INT_MAX, INT_MAX, INT_MIN, INT_MIN}, INT_MIN, INT_MIN},
      {"FromZeroToTheHighest", {0, 0, INT_MAX, INT_MAX}, INT_MAX, INT_MAX},
      {"FromTheLowestToZero", {INT_MIN, INT_MIN, 0, 0}, INT_MAX, INT_MAX},
      {"JustFits", {-1, INT_MIN + 1, INT_MAX - 1, 0}, INT_MAX, INT_MAX},
      {"AtTheHighEnd", {INT_MAX - 3, INT_MAX - 3, INT_MAX, INT_MAX}, 3, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.r.Width(), c.width);
    EXPECT_EQ(c.r.Height(), c.height);
    EXPECT_EQ(c.r.GetSize(), (gfx::Size{c.width, c.height}));
  }
}

TEST(Geometry, MovingGrowingAndBuildingStopAtTheEndsOfTheRange) {
  // Each edge stops on its own, so a rectangle moved past an end can lose its size: both its sides
  // land on INT_MAX. Inflate takes a separate amount for each axis, and a negative one shrinks: -3
  // turns 20..70 into 23..67.
  const struct {
    const char* name;
    Rect got, expected;
  } cases[] = {
      {"Built", Rect::FromXYWH(10, 20, 100, 50), {10, 20, 110, 70}},
      {"BuiltPastTheHighEnd",
       Rect::FromXYWH(INT_MAX - 10, INT_MAX, 100, INT_MAX),
       {INT_MAX - 10, INT_MAX, INT_MAX, INT_MAX}},
      {"BuiltBackPastTheLowEnd",
       Rect::FromXYWH(INT_MIN + 10, 0, -100, INT_MIN),
       {INT_MIN + 10, 0, INT_MIN, INT_MIN}},
      {"Moved", Rect{10, 20, 110, 70}.Offset(-5, 5), {5, 25, 105, 75}},
      {"MovedPastTheHighEnd",
       Rect{0, INT_MAX - 5, 100, INT_MAX}.Offset(INT_MAX, 10),
       {INT_MAX, INT_MAX, INT_MAX, INT_MAX}},
      {"MovedPastTheLowEnd",
       Rect{INT_MIN, -10, 0, 10}.Offset(-1, INT_MIN),
       {INT_MIN, INT_MIN, -1, INT_MIN + 10}},
      {"Grown", Rect{10, 20, 110, 70}.Inflate(2, -3), {8, 23, 112, 67}},
      {"GrownPastBothEnds",
       Rect{INT_MIN + 1, -1, INT_MAX - 1, 1}.Inflate(2, INT_MAX),
       {INT_MIN, INT_MIN, INT_MAX, INT_MAX}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.expected);
  }
}

TEST(Geometry, PointsAddAndSubtractUpToTheEndsOfTheRange) {
  EXPECT_EQ((Point{3, -4} + Point{10, 20}), (Point{13, 16}));
  EXPECT_EQ((Point{3, -4} - Point{10, 20}), (Point{-7, -24}));
  EXPECT_EQ((Point{INT_MAX, INT_MIN} + Point{1, -1}), (Point{INT_MAX, INT_MIN}));
  EXPECT_EQ((Point{INT_MIN, INT_MAX} - Point{1, -1}), (Point{INT_MIN, INT_MAX}));
  // 0 - INT_MIN is 2^31, one more than int holds, and stops at INT_MAX, whereas -INT_MAX is exact.
  EXPECT_EQ((Point{0, 0} - Point{INT_MIN, INT_MAX}), (Point{INT_MAX, -INT_MAX}));
}

}  // namespace
