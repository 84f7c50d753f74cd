#pragma once

#include <memory>

#include "platform/backend/Backend.h"

namespace backend {

// Whether the environment announces a Wayland session, where libwayland's own connect would look
// for one: a socket handed over ($WAYLAND_SOCKET), a display named ($WAYLAND_DISPLAY), or the
// default socket in the runtime folder ($XDG_RUNTIME_DIR/wayland-0).
bool WaylandSessionAnnounced();

// The Wayland back end, from the module that holds it and its libraries. The module is looked
// for in fixed places only: beside the program (the build tree), then in the program's installed
// library folder, both found from the program's own file, never from the current folder or the
// environment. Throws Exception when it is in neither or does not load, and what the back end
// throws when no compositor takes the connection.
std::unique_ptr<Backend> OpenWaylandModule();

}  // namespace backend
