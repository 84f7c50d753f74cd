#include "platform/backend/x11/ResizeSyncCounter.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>

#include <cstdint>

namespace backend {

// After a request through XCB, Xlib takes the connection back at once: that sends the request,
// and keeps the numbers Xlib gives its own requests (NextRequest) true.
void ResizeSyncCounter::Ask(Display* display) {
  xcb_prefetch_extension_data(XGetXCBConnection(display), &xcb_sync_id);
  XFlush(display);
}

bool ResizeSyncCounter::Available(Display* display) {
  xcb_connection_t* connection = XGetXCBConnection(display);
  const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection, &xcb_sync_id);
  if (!extension || !extension->present) return false;
  // Every server's counters do what a window needs of them; the version it answers is not
  // waited for.
  xcb_discard_reply(
      connection,
      xcb_sync_initialize(connection, XCB_SYNC_MAJOR_VERSION, XCB_SYNC_MINOR_VERSION).sequence);
  XFlush(display);
  return true;
}

ResizeSyncCounter::ResizeSyncCounter(Display* display, ::Window window, Atom property)
    : display_(display),
      connection_(XGetXCBConnection(display)),
      counter_(xcb_generate_id(connection_)) {
  // Xlib's request first: once XCB has sent one, a server found gone as Xlib takes the
  // connection back would leave Xlib no room for it.
  const unsigned long id = counter_;
  XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&id), 1);
  xcb_sync_create_counter(connection_, counter_, value_);
  XFlush(display);
}

void ResizeSyncCounter::Destroy() {
  xcb_sync_destroy_counter(connection_, counter_);
  XFlush(display_);
}

void ResizeSyncCounter::Requested(const XClientMessageEvent& message) {
  // The number's low and high halves; any number will do, the manager only waits for it.
  value_.lo = static_cast<std::uint32_t>(message.data.l[2]);
  value_.hi = static_cast<std::int32_t>(message.data.l[3]);
  requested_ = true;
  configured_ = false;
}

bool ResizeSyncCounter::Configured() {
  configured_ = requested_;
  return configured_;
}

void ResizeSyncCounter::Drawn() {
  if (!configured_) return;
  xcb_sync_set_counter(connection_, counter_, value_);
  XFlush(display_);
  requested_ = configured_ = false;
}

}  // namespace backend
