// How a popup's placement is put to the compositor's positioner, without a compositor.
#include "platform/backend/wayland/XdgPlacement.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/backend/wayland/protocols/xdg-shell.h"

namespace backend {
namespace {

constexpr std::uint32_t kSlide =
    XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y;
constexpr std::uint32_t kFlipX = XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X;
constexpr std::uint32_t kFlipY = XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y;
constexpr int kOne = 120;  // one pixel a unit
constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();
constexpr int kFarthest = 1 << 24;  // the largest offset put to the compositor

TEST(XdgPlacement, EachSideIsAnEdgeOfTheAnchorAndAWayFromIt) {
  struct Case {
    const char* name;
    PopupAlign horizontal, vertical;
    std::uint32_t edge, gravity, adjustment;
  };
  const Case cases[] = {
      {"drop-down below its item", PopupAlign::Start, PopupAlign::After,
       XDG_POSITIONER_ANCHOR_BOTTOM_LEFT, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT, kSlide | kFlipY},
      {"submenu beside its item", PopupAlign::After, PopupAlign::Start,
       XDG_POSITIONER_ANCHOR_TOP_RIGHT, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT, kSlide | kFlipX},
      {"menu right-aligned on a point", PopupAlign::Before, PopupAlign::After,
       XDG_POSITIONER_ANCHOR_BOTTOM_LEFT, XDG_POSITIONER_GRAVITY_BOTTOM_LEFT,
       kSlide | kFlipX | kFlipY},
      {"centred below", PopupAlign::Center, PopupAlign::After, XDG_POSITIONER_ANCHOR_BOTTOM,
       XDG_POSITIONER_GRAVITY_BOTTOM, kSlide | kFlipY},
      {"its own place again", PopupAlign::Start, PopupAlign::Start, XDG_POSITIONER_ANCHOR_TOP_LEFT,
       XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT, kSlide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const XdgPlacement xdg =
        XdgPlacementOf({{10, 20, 60, 40}, c.horizontal, c.vertical}, {}, {}, {300, 200}, kOne);
    EXPECT_EQ(xdg.anchor, (gfx::Rect{10, 20, 60, 40}));
    EXPECT_EQ(xdg.anchorEdge, c.edge);
    EXPECT_EQ(xdg.gravity, c.gravity);
    EXPECT_EQ(xdg.adjustment, c.adjustment);
    EXPECT_EQ(xdg.offset, (gfx::Point{0, 0}));
  }
}

// The compositor takes no empty anchor and none outside the parent: what lay outside is an
// offset from the edge the popup is placed at. The anchor is shifted from the window it was
// given in to the parent and scaled to the compositor's units; an anchor or window anywhere in
// the range of int gives a placement in range.
TEST(XdgPlacement, TheAnchorIsKeptInsideTheParentAndTheRestIsAnOffset) {
  struct Case {
    const char* name;
    PopupPlacement placement;
    gfx::Rect anchor;
    gfx::Point offset;
    gfx::Point origin{}, parentOrigin{};
    int scale = kOne;
  };
  const Case cases[] = {
      {"a point",
       {{50, 60, 50, 60}, PopupAlign::Start, PopupAlign::After},
       {50, 60, 51, 61},
       {0, -1}},
      {"beyond the right edge",
       {{280, 10, 330, 30}, PopupAlign::After, PopupAlign::Start},
       {280, 10, 300, 30},
       {30, 0}},
      {"left of and above the parent",
       {{-40, -30, -10, -5}, PopupAlign::Start, PopupAlign::Start},
       {0, 0, 1, 1},
       {-40, -30}},
      {"larger than the parent",
       {{-5, -5, 400, 300}, PopupAlign::Start, PopupAlign::After},
       {0, 0, 300, 200},
       {-5, 100}},
      {"in another window, at twice the scale",
       {{10, 20, 50, 60}, PopupAlign::Start, PopupAlign::After},
       {20, 20, 40, 40},
       {0, 0},
       {40, 30},
       {10, 10},
       240},
      {"at the far end of the range",
       {{kMax - 10, kMax - 10, kMax, kMax}, PopupAlign::After, PopupAlign::After},
       {299, 199, 300, 200},
       {kFarthest, kFarthest},
       {kMax, kMax},
       {kMin, kMin},
       60},
      {"at the near end of the range",
       {{kMin, kMin, kMin + 1, kMin + 1}, PopupAlign::Start, PopupAlign::Start},
       {0, 0, 1, 1},
       {-kFarthest, -kFarthest},
       {kMin, kMin},
       {kMax, kMax}},
      {"turned inside out",
       {{kMax, kMax, kMin, kMin}, PopupAlign::After, PopupAlign::Before},
       {299, 199, 300, 200},
       {-kFarthest, kFarthest}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const XdgPlacement xdg =
        XdgPlacementOf(c.placement, c.origin, c.parentOrigin, {300, 200}, c.scale);
    EXPECT_EQ(xdg.anchor, c.anchor);
    EXPECT_EQ(xdg.offset, c.offset);
  }
}

}  // namespace
}  // namespace backend
