// The reference for the Wayland start-up benchmark: the least a Wayland client does to show one
// maximized window with the colours of another program's first frame. Asks for an xdg-shell
// toplevel, maximized; at each size the compositor asks for (640 x 480 when it leaves the size
// to the client, as sway does before the window is first shown), fills a shared-memory buffer
// of that size with each rectangle its arguments name (LEFT,TOP,WIDTH,HEIGHT,RRGGBB, in the
// order given) and commits it; stays until it is told to end.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/backend/wayland/protocols/xdg-shell.h"

namespace {

struct Client {
  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  int width = 0;
  int height = 0;
  bool configured = false;
};

const xdg_wm_base_listener kWmBaseListener = {
    [](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); },
};

const wl_registry_listener kRegistryListener = {
    [](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
       std::uint32_t) {
      auto* c = static_cast<Client*>(data);
      const std::string_view i = interface;
      if (i == wl_compositor_interface.name) {
        c->compositor = static_cast<wl_compositor*>(
            wl_registry_bind(registry, name, &wl_compositor_interface, 4));
      } else if (i == wl_shm_interface.name) {
        c->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
      } else if (i == xdg_wm_base_interface.name) {
        c->wmBase =
            static_cast<xdg_wm_base*>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
        xdg_wm_base_add_listener(c->wmBase, &kWmBaseListener, c);
      }
    },
    [](void*, wl_registry*, std::uint32_t) {},
};

const xdg_toplevel_listener kToplevelListener = {
    [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array*) {
      auto* c = static_cast<Client*>(data);
      if (width > 0) c->width = width;
      if (height > 0) c->height = height;
    },
    [](void*, xdg_toplevel*) {},
    [](void*, xdg_toplevel*, std::int32_t, std::int32_t) {},
    [](void*, xdg_toplevel*, wl_array*) {},
};

const xdg_surface_listener kSurfaceListener = {
    [](void* data, xdg_surface* surface, std::uint32_t serial) {
      xdg_surface_ack_configure(surface, serial);
      static_cast<Client*>(data)->configured = true;
    },
};

// A buffer of the size with the rectangles, committed; the compositor keeps what it needs.
bool Draw(wl_shm* shm, wl_surface* surface, int width, int height, int argc, char** argv) {
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  const std::size_t size = stride * static_cast<std::size_t>(height);
  const int fd = memfd_create("bare", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) return false;
  auto* pixels =
      static_cast<std::uint32_t*>(mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  if (pixels == MAP_FAILED) return false;
  for (int i = 1; i < argc; ++i) {
    int left = 0, top = 0, w = 0, h = 0;
    unsigned colour = 0;
    if (std::sscanf(argv[i], "%d,%d,%d,%d,%x", &left, &top, &w, &h, &colour) != 5) return false;
    for (int y = std::max(0, top); y < std::min(height, top + h); ++y)
      std::fill_n(pixels + static_cast<std::size_t>(y) * width + std::max(0, left),
                  std::max(0, std::min(width, left + w) - std::max(0, left)), 0xFF000000u | colour);
  }
  munmap(pixels, size);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(size));
  wl_buffer* buffer = wl_shm_pool_create_buffer(
      pool, 0, width, height, static_cast<std::int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_surface_attach(surface, buffer, 0, 0);
  wl_surface_damage_buffer(surface, 0, 0, width, height);
  wl_surface_commit(surface);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  wl_display* display = wl_display_connect(nullptr);
  if (!display) return 1;
  Client c;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistryListener, &c);
  wl_display_roundtrip(display);
  if (!c.compositor || !c.shm || !c.wmBase) return 1;
  wl_surface* surface = wl_compositor_create_surface(c.compositor);
  xdg_surface* xdgSurface = xdg_wm_base_get_xdg_surface(c.wmBase, surface);
  xdg_surface_add_listener(xdgSurface, &kSurfaceListener, &c);
  xdg_toplevel* toplevel = xdg_surface_get_toplevel(xdgSurface);
  xdg_toplevel_add_listener(toplevel, &kToplevelListener, &c);
  xdg_toplevel_set_app_id(toplevel, "bare");
  xdg_toplevel_set_maximized(toplevel);
  wl_surface_commit(surface);
  // Until a signal ends it, answering the compositor's pings and drawing each new size.
  int drawnWidth = 0, drawnHeight = 0;
  while (wl_display_dispatch(display) >= 0) {
    if (!c.configured) continue;
    c.configured = false;
    const int width = c.width > 0 ? c.width : 640, height = c.height > 0 ? c.height : 480;
    if (width == drawnWidth && height == drawnHeight) continue;
    drawnWidth = width;
    drawnHeight = height;
    if (!Draw(c.shm, surface, width, height, argc, argv)) return 2;
  }
  return 0;
}
