#include "platform/backend/wayland/XdgPlacement.h"

#include <algorithm>
#include <cmath>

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

// An anchor's edges, taken in 64 bits so that shifting and scaling any int stays exact.
struct Edges {
  std::int64_t left, top, right, bottom;
};

// Our pixels in the compositor's units, scale being pixels per 120 units.
std::int64_t Units(std::int64_t pixels, int scale) {
  return std::llround(static_cast<double>(pixels) * 120.0 / std::max(1, scale));
}

// However far outside the parent the program asked for its popup, the offset stays where the
// compositor's own sums with it cannot overflow; the compositor slides the popup onto the
// screen from there anyway.
int Offset(std::int64_t units) {
  constexpr std::int64_t kFarthest = 1 << 24;
  return static_cast<int>(std::clamp(units, -kFarthest, kFarthest));
}

}  // namespace

XdgPlacement XdgPlacementOf(const PopupPlacement& placement, gfx::Point origin,
                            gfx::Point parentOrigin, gfx::Size parentSize, int scale) {
  const gfx::Rect& a = placement.anchor;
  const std::int64_t dx = std::int64_t{origin.x} - parentOrigin.x;
  const std::int64_t dy = std::int64_t{origin.y} - parentOrigin.y;
  const Edges wanted{Units(a.left + dx, scale), Units(a.top + dy, scale),
                     Units(a.right + dx, scale), Units(a.bottom + dy, scale)};
  const std::int64_t width = std::max(1, parentSize.width);
  const std::int64_t height = std::max(1, parentSize.height);
  Edges anchor;
  anchor.left = std::clamp<std::int64_t>(wanted.left, 0, width - 1);
  anchor.top = std::clamp<std::int64_t>(wanted.top, 0, height - 1);
  anchor.right = std::clamp(wanted.right, anchor.left + 1, width);
  anchor.bottom = std::clamp(wanted.bottom, anchor.top + 1, height);
  XdgPlacement xdg;
  xdg.anchor = {static_cast<int>(anchor.left), static_cast<int>(anchor.top),
                static_cast<int>(anchor.right), static_cast<int>(anchor.bottom)};
  const Side h = SideOf(placement.horizontal);
  const Side v = SideOf(placement.vertical);
  xdg.anchorEdge = Edge(h.anchorLow, h.anchorHigh, v.anchorLow, v.anchorHigh);
  xdg.gravity = Edge(h.growLow, h.growHigh, v.growLow, v.growHigh);
  xdg.offset = {Offset(h.anchorHigh ? wanted.right - anchor.right : wanted.left - anchor.left),
                Offset(v.anchorHigh ? wanted.bottom - anchor.bottom : wanted.top - anchor.top)};
  xdg.adjustment =
      XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X | XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y;
  if (h.anchorHigh || h.growLow) xdg.adjustment |= XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_X;
  if (v.anchorHigh || v.growLow) xdg.adjustment |= XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_FLIP_Y;
  return xdg;
}

}  // namespace backend
