#pragma once

#include <systemd/sd-bus.h>

namespace a11y {

// Every function of the library the program calls.
#define COMANDOS_SD_BUS_FUNCTIONS(F)  \
  F(sd_bus_add_fallback_vtable)       \
  F(sd_bus_add_object_vtable)         \
  F(sd_bus_call)                      \
  F(sd_bus_call_method_async)         \
  F(sd_bus_error_free)                \
  F(sd_bus_error_set)                 \
  F(sd_bus_flush_close_unref)         \
  F(sd_bus_get_events)                \
  F(sd_bus_get_fd)                    \
  F(sd_bus_get_unique_name)           \
  F(sd_bus_message_append)            \
  F(sd_bus_message_close_container)   \
  F(sd_bus_message_is_method_error)   \
  F(sd_bus_message_new_method_call)   \
  F(sd_bus_message_new_method_return) \
  F(sd_bus_message_new_signal)        \
  F(sd_bus_message_open_container)    \
  F(sd_bus_message_read)              \
  F(sd_bus_message_send)              \
  F(sd_bus_message_set_auto_start)    \
  F(sd_bus_message_unref)             \
  F(sd_bus_new)                       \
  F(sd_bus_open_user)                 \
  F(sd_bus_process)                   \
  F(sd_bus_reply_method_return)       \
  F(sd_bus_send)                      \
  F(sd_bus_set_address)               \
  F(sd_bus_set_bus_client)            \
  F(sd_bus_slot_unref)                \
  F(sd_bus_start)

// sd-bus's functions, taken from the library when an accessibility bus is first looked for:
// linked to the program, the library and the six it needs would load at every start-up, for
// nothing when no screen reader listens.
struct SdBusFunctions {
#define COMANDOS_SD_BUS_FUNCTION(name) decltype(&::name) name;
  COMANDOS_SD_BUS_FUNCTIONS(COMANDOS_SD_BUS_FUNCTION)
#undef COMANDOS_SD_BUS_FUNCTION
  // The library's mark of the vtable format it reads; it has it from version 242 on.
  const unsigned* sd_bus_object_vtable_format;
};

// Loads the library once; false when it or one of its functions is missing.
bool LoadSdBus();
// The functions, once LoadSdBus has succeeded.
const SdBusFunctions& Sd();

// The first entry of a vtable, once LoadSdBus has succeeded. The header's SD_BUS_VTABLE_START
// points at the library's mark of the format, which only a program linked to the library can
// name: the vtables are made after the library is loaded, with the mark it has.
sd_bus_vtable VtableStart();

}  // namespace a11y
