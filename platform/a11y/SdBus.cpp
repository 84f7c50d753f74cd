#include "platform/a11y/SdBus.h"

#include <dlfcn.h>

// The vtables name this mark of their format; linked, its presence checks the library's version.
// Loaded at run time, the library is new enough when it has every function the program uses.
extern "C" const unsigned sd_bus_object_vtable_format = 242;

namespace a11y {

namespace {

SdBusFunctions functions;
bool tried = false;
bool loaded = false;

}  // namespace

bool LoadSdBus() {
  if (tried) return loaded;
  tried = true;
  // Kept open for the rest of the run: the functions are used until the program ends.
  void* library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!library) return false;
  bool complete = true;
#define COMANDOS_SD_BUS_LOAD(name)                                                    \
  functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(library, #name)); \
  complete = complete && functions.name;
  COMANDOS_SD_BUS_FUNCTIONS(COMANDOS_SD_BUS_LOAD)
#undef COMANDOS_SD_BUS_LOAD
  loaded = complete;
  return loaded;
}

const SdBusFunctions& Sd() {
  return functions;
}

}  // namespace a11y
