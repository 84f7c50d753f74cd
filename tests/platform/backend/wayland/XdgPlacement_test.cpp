// How a popup's placement is put to the compositor's positioner, without a compositor.
#include "platform/backend/wayland/XdgPlacement.h"

#include <gtest/gtest.h>

#include "platform/backend/wayland/protocols/xdg-shell.h"

namespace backend {
namespace {

constexpr std::uint32_t kSlide =
    XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y;
constexpr std::uint32_t kFlipX = XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X;
constexpr std::uint32_t kFlipY = XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y;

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
        XdgPlacementOf({{10, 20, 60, 40}, c.horizontal, c.vertical}, {300, 200});
    EXPECT_EQ(xdg.anchor, (gfx::Rect{10, 20, 60, 40}));
    EXPECT_EQ(xdg.anchorEdge, c.edge);
    EXPECT_EQ(xdg.gravity, c.gravity);
    EXPECT_EQ(xdg.adjustment, c.adjustment);
    EXPECT_EQ(xdg.offset, (gfx::Point{0, 0}));
  }
}

// The compositor takes no empty anchor and none outside the parent: what lay outside is an
// offset from the edge the popup is placed at.
TEST(XdgPlacement, TheAnchorIsKeptInsideTheParentAndTheRestIsAnOffset) {
  struct Case {
    const char* name;
    PopupPlacement placement;
    gfx::Rect anchor;
    gfx::Point offset;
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const XdgPlacement xdg = XdgPlacementOf(c.placement, {300, 200});
    EXPECT_EQ(xdg.anchor, c.anchor);
    EXPECT_EQ(xdg.offset, c.offset);
  }
}

}  // namespace
}  // namespace backend
