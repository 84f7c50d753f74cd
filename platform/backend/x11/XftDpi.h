#pragma once

#include <string_view>

namespace backend {

// The screen resolution the desktop asks for in its X resources ("Xft.dpi: 120"); 96 when the
// resources do not say or say something unusable.
int XftDpi(std::string_view resources);

}  // namespace backend
