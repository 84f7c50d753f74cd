#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/backend/wayland/XcursorFile.h"

namespace backend {

// The picture of the first of names that the cursor theme has, or a theme it inherits from
// (its index.theme's Inherits), nearest size; searched as X's cursor library does, in
// $XCURSOR_PATH or else ~/.local/share/icons, ~/.icons, /usr/share/icons and /usr/share/pixmaps.
// Only that one file is read, not the whole theme; files that are not regular are passed over.
std::optional<CursorImage> FindCursor(const std::string& theme,
                                      const std::vector<std::string>& names, int size);

}  // namespace backend
