#include "platform/backend/Backend.h"

#include "platform/backend/PopupPlacement.h"

namespace backend {

void Backend::PlacePopup(WindowId w, WindowId parent, gfx::Size size,
                         const PopupPlacement& placement) {
  PopupPlacement onScreen = placement;
  if (parent != kNoWindow) onScreen.anchor = placement.anchor.Offset(Bounds(parent).TopLeft());
  const gfx::Size screen = ScreenSize();
  SetBounds(w, PlacePopupOnScreen(onScreen, size, {0, 0, screen.width, screen.height}));
}

}  // namespace backend
