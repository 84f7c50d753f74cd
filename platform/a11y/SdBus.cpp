#include "platform/a11y/SdBus.h"

#include <dlfcn.h>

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
  functions.sd_bus_object_vtable_format =
      static_cast<const unsigned*>(dlsym(library, "sd_bus_object_vtable_format"));
  loaded = complete && functions.sd_bus_object_vtable_format;
  return loaded;
}

const SdBusFunctions& Sd() {
  return functions;
}

sd_bus_vtable VtableStart() {
  sd_bus_vtable start{};  // all of it zero, as the library wants the parts it does not read
  start.type = _SD_BUS_VTABLE_START;
  start.x.start.element_size = sizeof(sd_bus_vtable);
  start.x.start.features = _SD_BUS_VTABLE_PARAM_NAMES;
  start.x.start.vtable_format_reference = functions.sd_bus_object_vtable_format;
  return start;
}

}  // namespace a11y
