#pragma once

#include "platform/backend/Backend.h"

// The Wayland back end's entry when it is built as a module of its own, loaded only on a Wayland
// session so that a start on X maps none of the Wayland libraries. The program finds it by this
// name (dlsym); the caller owns the back end it returns. Throws what the back end's constructor
// throws when no compositor takes the connection.
extern "C" backend::Backend* comandos_open_wayland_backend();

namespace backend {

// The module's file name, beside the program in the build tree and in the installed library
// folder.
inline constexpr const char* kWaylandModuleName = "comandos-wayland.so";
inline constexpr const char* kWaylandModuleEntry = "comandos_open_wayland_backend";

}  // namespace backend
