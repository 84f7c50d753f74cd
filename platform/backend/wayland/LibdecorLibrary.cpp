#include "platform/backend/wayland/LibdecorLibrary.h"

#include <dlfcn.h>

namespace backend {

namespace {

LibdecorLibrary* Open() {
  // Kept for the rest of the run: its frames and plugins live as long as the windows.
  void* handle = dlopen("libdecor-0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!handle) return nullptr;
  static LibdecorLibrary library;
  bool complete = true;
#define COMANDOS_LIBDECOR_FIND(name)                                        \
  library.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name)); \
  complete = complete && library.name;
  COMANDOS_LIBDECOR_FUNCTIONS(COMANDOS_LIBDECOR_FIND)
#undef COMANDOS_LIBDECOR_FIND
  return complete ? &library : nullptr;
}

}  // namespace

const LibdecorLibrary* LibdecorLibrary::Load() {
  static const LibdecorLibrary* const library = Open();
  return library;
}

}  // namespace backend
