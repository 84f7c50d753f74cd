#include "platform/backend/PopupPlacement.h"

#include <algorithm>

namespace backend {

namespace {

// One axis: the anchor's span [begin, end), the popup's length and the screen's span.
struct Span {
  int begin, end;
};

int StartFor(PopupAlign align, Span anchor, int length) {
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

int PlaceAlong(PopupAlign align, Span anchor, int length, Span screen) {
  const auto fits = [&](int start) {
    return start >= screen.begin && start + length <= screen.end;
  };
  int start = StartFor(align, anchor, length);
  if (!fits(start) && (align == PopupAlign::After || align == PopupAlign::Before)) {
    const PopupAlign other = align == PopupAlign::After ? PopupAlign::Before : PopupAlign::After;
    if (const int flipped = StartFor(other, anchor, length); fits(flipped)) start = flipped;
  }
  // Slid back onto the screen; one larger than the screen starts at its beginning.
  return std::max(screen.begin, std::min(start, screen.end - length));
}

}  // namespace

gfx::Rect PlacePopupOnScreen(const PopupPlacement& placement, gfx::Size size, gfx::Rect screen) {
  const gfx::Rect& a = placement.anchor;
  const int left =
      PlaceAlong(placement.horizontal, {a.left, a.right}, size.width, {screen.left, screen.right});
  const int top =
      PlaceAlong(placement.vertical, {a.top, a.bottom}, size.height, {screen.top, screen.bottom});
  return gfx::Rect::FromXYWH(left, top, size.width, size.height);
}

}  // namespace backend
