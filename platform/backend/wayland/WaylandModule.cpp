/*
 * Builds the back end behind an unmangled entry that dlsym can find.
 */
#include "platform/backend/wayland/WaylandModule.h"

#include "platform/backend/wayland/WaylandBackend.h"

extern "C" backend::Backend* comandos_open_wayland_backend() {
  return new backend::WaylandBackend();
}
