#include "platform/backend/PopupPlacement.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

using A = PopupAlign;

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
        PlacePopupOnScreen({c.anchor, c.horizontal, c.vertical}, c.size, screen);
    EXPECT_EQ(placed.TopLeft(), c.expected) << c.what;
    EXPECT_EQ(placed.Width(), c.size.width) << c.what;
    EXPECT_EQ(placed.Height(), c.size.height) << c.what;
  }
}

TEST(PopupPlacement, KeepsToAScreenThatDoesNotStartAtTheOrigin) {
  const gfx::Rect screen{-500, 100, 500, 900};
  const gfx::Rect placed =
      PlacePopupOnScreen({{-520, 850, -480, 870}, A::Start, A::After}, {100, 100}, screen);
  EXPECT_EQ(placed.TopLeft(), (gfx::Point{-500, 750}));
}

}  // namespace
}  // namespace backend
