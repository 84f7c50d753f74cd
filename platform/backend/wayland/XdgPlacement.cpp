#include "platform/backend/wayland/XdgPlacement.h"

#include <algorithm>

#include "platform/backend/wayland/protocols/xdg-shell.h"

namespace backend {

namespace {

// Along one axis: which edge of the anchor, and which way from it.
struct Side {
  bool anchorLow, anchorHigh, growLow, growHigh;
};

Side SideOf(PopupAlign align) {
  switch (align) {
    case PopupAlign::Start:
      return {true, false, false, true};
    case PopupAlign::After:
      return {false, true, false, true};
    case PopupAlign::Before:
      return {true, false, true, false};
    case PopupAlign::Center:
      break;
  }
  return {false, false, false, false};
}

// xdg-shell numbers its edges (and its gravities alike): none, top, bottom, left, right, then
// the corners.
std::uint32_t Edge(bool left, bool right, bool top, bool bottom) {
  const int horizontal = left ? 1 : right ? 2 : 0;
  const int vertical = top ? 1 : bottom ? 2 : 0;
  static constexpr std::uint32_t kEdges[3][3] = {
      {XDG_POSITIONER_ANCHOR_NONE, XDG_POSITIONER_ANCHOR_TOP, XDG_POSITIONER_ANCHOR_BOTTOM},
      {XDG_POSITIONER_ANCHOR_LEFT, XDG_POSITIONER_ANCHOR_TOP_LEFT,
       XDG_POSITIONER_ANCHOR_BOTTOM_LEFT},
      {XDG_POSITIONER_ANCHOR_RIGHT, XDG_POSITIONER_ANCHOR_TOP_RIGHT,
       XDG_POSITIONER_ANCHOR_BOTTOM_RIGHT}};
  return kEdges[horizontal][vertical];
}

}  // namespace

XdgPlacement XdgPlacementOf(const PopupPlacement& placement, gfx::Size parentSize) {
  const gfx::Rect& wanted = placement.anchor;
  const int width = std::max(1, parentSize.width);
  const int height = std::max(1, parentSize.height);
  XdgPlacement xdg;
  xdg.anchor.left = std::clamp(wanted.left, 0, width - 1);
  xdg.anchor.top = std::clamp(wanted.top, 0, height - 1);
  xdg.anchor.right = std::clamp(wanted.right, xdg.anchor.left + 1, width);
  xdg.anchor.bottom = std::clamp(wanted.bottom, xdg.anchor.top + 1, height);
  const Side h = SideOf(placement.horizontal);
  const Side v = SideOf(placement.vertical);
  xdg.anchorEdge = Edge(h.anchorLow, h.anchorHigh, v.anchorLow, v.anchorHigh);
  xdg.gravity = Edge(h.growLow, h.growHigh, v.growLow, v.growHigh);
  xdg.offset = {h.anchorHigh ? wanted.right - xdg.anchor.right : wanted.left - xdg.anchor.left,
                v.anchorHigh ? wanted.bottom - xdg.anchor.bottom : wanted.top - xdg.anchor.top};
  xdg.adjustment =
      XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y;
  if (h.anchorHigh || h.growLow) xdg.adjustment |= XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X;
  if (v.anchorHigh || v.growLow) xdg.adjustment |= XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y;
  return xdg;
}

}  // namespace backend
