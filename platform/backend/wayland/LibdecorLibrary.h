#pragma once

#include <libdecor.h>

// The functions of libdecor the back end calls.
#define COMANDOS_LIBDECOR_FUNCTIONS(F)       \
  F(libdecor_new)                            \
  F(libdecor_unref)                          \
  F(libdecor_decorate)                       \
  F(libdecor_frame_unref)                    \
  F(libdecor_frame_set_app_id)               \
  F(libdecor_frame_set_title)                \
  F(libdecor_frame_set_parent)               \
  F(libdecor_frame_unset_capabilities)       \
  F(libdecor_frame_map)                      \
  F(libdecor_frame_get_xdg_surface)          \
  F(libdecor_frame_get_xdg_toplevel)         \
  F(libdecor_frame_set_min_content_size)     \
  F(libdecor_frame_set_max_content_size)     \
  F(libdecor_frame_set_maximized)            \
  F(libdecor_frame_unset_maximized)          \
  F(libdecor_frame_set_minimized)            \
  F(libdecor_frame_commit)                   \
  F(libdecor_configuration_get_content_size) \
  F(libdecor_configuration_get_window_state) \
  F(libdecor_state_new)                      \
  F(libdecor_state_free)

namespace backend {

// libdecor, loaded when the program first draws a title bar itself: where the compositor draws
// them, as most do, the program maps none of it.
struct LibdecorLibrary {
#define COMANDOS_LIBDECOR_POINTER(name) decltype(&::name) name = nullptr;
  COMANDOS_LIBDECOR_FUNCTIONS(COMANDOS_LIBDECOR_POINTER)
#undef COMANDOS_LIBDECOR_POINTER

  // The library, loaded once; null when it is not installed or lacks a function.
  static const LibdecorLibrary* Load();
};

}  // namespace backend
