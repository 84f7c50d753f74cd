/*
 * Default popup placement for a display that knows its windows' positions: the parent's top-left
 * corner and the screen size become bounds, set at once.
 */
#include "platform/backend/Backend.h"

#include "platform/backend/PopupPlacement.h"

namespace backend {

void Backend::PlacePopup(WindowId w, WindowId parent, gfx::Size size,
                         const PopupPlacement& placement) {
  const gfx::Point origin = parent != kNoWindow ? Bounds(parent).TopLeft() : gfx::Point{};
  const gfx::Size screen = ScreenSize();
  SetBounds(w, PlacePopupOnScreen(placement, origin, size, {0, 0, screen.width, screen.height}));
}

}  // namespace backend
