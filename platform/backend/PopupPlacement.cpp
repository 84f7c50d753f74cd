#include "platform/backend/PopupPlacement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace backend {

namespace {

// One axis: the anchor's span [begin, end), the popup's length and the screen's span. The sums
// are taken in 64 bits, so that an anchor or a size anywhere in the range of int lands on the
// screen rather than overflowing.
struct Span {
  std::int64_t begin, end;
};

std::int64_t StartFor(PopupAlign align, Span anchor, std::int64_t length) {
  switch (align) {
    case PopupAlign::Start:
      return anchor.begin;
    case PopupAlign::After:
      return anchor.end;
    case PopupAlign::Before:
      return anchor.begin - length;
    case PopupAlign::Center:
      break;
  }
  return anchor.begin + (anchor.end - anchor.begin) / 2 - length / 2;
}

int PlaceAlong(PopupAlign align, Span anchor, std::int64_t length, Span screen) {
  const auto fits = [&](std::int64_t start) {
    return start >= screen.begin && start + length <= screen.end;
  };
  std::int64_t start = StartFor(align, anchor, length);
  if (!fits(start) && (align == PopupAlign::After || align == PopupAlign::Before)) {
    const PopupAlign other = align == PopupAlign::After ? PopupAlign::Before : PopupAlign::After;
    if (const std::int64_t flipped = StartFor(other, anchor, length); fits(flipped))
      start = flipped;
  }
  // Slid back onto the screen; one larger than the screen starts at its beginning.
  return static_cast<int>(std::max(screen.begin, std::min(start, screen.end - length)));
}

// The far edge of a popup starting at start; it stops at the largest coordinate.
int EndOf(int start, int length) {
  return static_cast<int>(
      std::min<std::int64_t>(std::int64_t{start} + length, std::numeric_limits<int>::max()));
}

}  // namespace

gfx::Rect PlacePopupOnScreen(const PopupPlacement& placement, gfx::Point origin, gfx::Size size,
                             gfx::Rect screen) {
  const gfx::Rect& a = placement.anchor;
  const std::int64_t x = origin.x, y = origin.y;
  const int left = PlaceAlong(placement.horizontal, {a.left + x, a.right + x}, size.width,
                              {screen.left, screen.right});
  const int top = PlaceAlong(placement.vertical, {a.top + y, a.bottom + y}, size.height,
                             {screen.top, screen.bottom});
  return {left, top, EndOf(left, size.width), EndOf(top, size.height)};
}

}  // namespace backend
