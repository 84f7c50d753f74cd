#pragma once

#include <cstdint>

struct wl_display;
struct wl_compositor;
struct wl_subcompositor;
struct wl_shm;
struct wl_seat;
struct wl_data_device_manager;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;
struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct zwp_primary_selection_device_manager_v1;
struct zwp_text_input_manager_v3;

namespace backend {

// The connection and the compositor's globals the back end bound, for its parts that work
// beside the windows (the clipboards, drags). A global the compositor does not offer is null.
struct WaylandGlobals {
  wl_display* display = nullptr;
  wl_compositor* compositor = nullptr;
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
  wl_seat* seat = nullptr;  // the first seat: the user's keyboard and pointer
  xdg_wm_base* wmBase = nullptr;
  wl_data_device_manager* dataDeviceManager = nullptr;
  zwp_primary_selection_device_manager_v1* primarySelectionManager = nullptr;
  zxdg_decoration_manager_v1* decorationManager = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractionalScaleManager = nullptr;
  zwp_text_input_manager_v3* textInputManager = nullptr;
};

}  // namespace backend
