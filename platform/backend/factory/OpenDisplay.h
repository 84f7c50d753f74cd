#pragma once

#include <memory>
#include <string>

#include "platform/backend/Backend.h"

namespace backend {

// The display the program runs on, from the back ends it was built with. $COMANDOS_BACKEND
// names one to use alone ("wayland", "x11"); otherwise each is tried in turn and the first that
// opens is used. Throws what the last one tried threw when none opens (EUnsupportedDisplay when
// that display is there but cannot take our drawing), and Exception for a name it does not know.
std::unique_ptr<Backend> OpenDisplay();

// Tells the user why the program cannot start on a display that is there but cannot take its
// drawing (EUnsupportedDisplay), in a box that display draws by itself; returns once it is
// read, at once when there is no such display.
void ShowPlainBox(const std::string& title, const std::string& text);

}  // namespace backend
