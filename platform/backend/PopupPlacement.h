#pragma once

#include "platform/backend/Backend.h"

namespace backend {

// Where on the screen a popup of size goes by placement, its anchor given in the coordinates of
// a window whose client area starts at origin on the screen (none: the screen's own): the rule
// every back end that knows the screen follows (PopupPlacement says it).
gfx::Rect PlacePopupOnScreen(const PopupPlacement& placement, gfx::Point origin, gfx::Size size,
                             gfx::Rect screen);

}  // namespace backend
