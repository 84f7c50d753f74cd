#pragma once

#include <cstdint>

#include "platform/backend/Backend.h"
#include "platform/gfx/Geometry.h"

namespace backend {

// A popup's placement as xdg-shell's positioner takes it, in the compositor's units: an anchor
// rectangle inside the parent (at least one unit each way, as compositors require), the edge of
// it the popup is placed at and the way it grows from there (xdg_positioner's anchor and
// gravity), the part of the wanted anchor that lay outside the parent as an offset, and how the
// compositor may move it to keep it on the screen (flipped where it opens after or before its
// anchor, slid always).
struct XdgPlacement {
  gfx::Rect anchor;
  std::uint32_t anchorEdge = 0;
  std::uint32_t gravity = 0;
  gfx::Point offset;
  std::uint32_t adjustment = 0;
};

// placement's anchor is in our pixels, in the coordinates of a window whose top-left is at
// origin; the parent's top-left is at parentOrigin (both in our pixels) and it is parentSize of
// the compositor's units large; scale is our pixels per 120 units. Any anchor and origin in the
// range of int give a placement in range.
XdgPlacement XdgPlacementOf(const PopupPlacement& placement, gfx::Point origin,
                            gfx::Point parentOrigin, gfx::Size parentSize, int scale);

}  // namespace backend
