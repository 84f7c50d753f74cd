/*
 * Decides whether the environment points at a Wayland session, and loads the back end for one from
 * a shared module at run time. The loader derives candidate paths from the running program's own
 * location, opens the first that is a regular file and calls its entry function to get a Backend.
 * The session check and the loading share no state.
 */
#include "platform/backend/factory/WaylandModuleLoader.h"

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/backend/wayland/WaylandModule.h"
#include "platform/core/Exception.h"

namespace backend {
namespace {

namespace fs = std::filesystem;

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// The places the module may be in, in the order they are tried.
std::vector<fs::path> ModulePlaces() {
  std::error_code failed;
  // An unreadable link gives an empty list, so the caller ends in its "not installed" exception.
  const fs::path program = fs::read_symlink("/proc/self/exe", failed);
  if (failed) return {};
  const fs::path folder = program.parent_path();
  return {folder / kWaylandModuleName,
          (folder / COMANDOS_MODULE_DIR_FROM_PROGRAM / kWaylandModuleName).lexically_normal()};
}

}  // namespace

bool WaylandSessionAnnounced() {
  if (IsSet("WAYLAND_SOCKET") || IsSet("WAYLAND_DISPLAY")) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code failed;
  // The error-code overload makes a failed lookup count as no socket instead of throwing.
  return runtime && *runtime && fs::exists(fs::path(runtime) / "wayland-0", failed);
}

std::unique_ptr<Backend> OpenWaylandModule() {
  for (const fs::path& place : ModulePlaces()) {
    std::error_code failed;
    if (!fs::is_regular_file(place, failed)) continue;
    // Never closed: the back end's code runs until the program ends.
    void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    // A module that is present but does not load ends the search; the next place is not tried.
    if (!module) throw Exception(std::string("the Wayland back end does not load: ") + dlerror());
    auto* open = reinterpret_cast<Backend* (*)()>(dlsym(module, kWaylandModuleEntry));
    if (!open) throw Exception("the Wayland back end's module has no entry: " + place.string());
    return std::unique_ptr<Backend>(open());
  }
  throw Exception(std::string("the Wayland back end is not installed (") + kWaylandModuleName +
                  ")");
}

}  // namespace backend
