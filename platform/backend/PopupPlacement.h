#pragma once

#include "platform/backend/Backend.h"

namespace backend {

// Where on the screen a popup of size goes by placement, its anchor given in screen coordinates:
// the rule every back end that knows the screen follows (PopupPlacement says it).
gfx::Rect PlacePopupOnScreen(const PopupPlacement& placement, gfx::Size size, gfx::Rect screen);

}  // namespace backend
