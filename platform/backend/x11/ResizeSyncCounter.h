#pragma once

#include <X11/Xlib.h>
#include <xcb/sync.h>

namespace backend {

// How a window paces the window manager through an interactive resize (the manager's
// _NET_WM_SYNC_REQUEST): before each step the manager sends a number, and waits with the next
// step until the window's counter reaches it, which the window does once it has drawn itself at
// the new size. So the frame never runs ahead of the window over undrawn space.
class ResizeSyncCounter {
 public:
  // Asks the server whether it keeps counters, without waiting for the answer: it comes with
  // the reply to the next request that has one.
  static void Ask(Display* display);
  // The answer; makes counters usable on the connection. Spoken through the connection's XCB
  // side, so that neither takes a round trip of its own, as Xlib's extension library does three.
  static bool Available(Display* display);
  // The counter of window, named in its property (_NET_WM_SYNC_REQUEST_COUNTER).
  ResizeSyncCounter(Display* display, ::Window window, Atom property);
  ResizeSyncCounter(const ResizeSyncCounter&) = delete;
  ResizeSyncCounter& operator=(const ResizeSyncCounter&) = delete;
  // On a live connection only: a lost one has taken the counter with it.
  void Destroy();

  // The manager's message: the number to reach at the next size.
  void Requested(const XClientMessageEvent& message);
  // The size of the step has come. True when a number awaits the drawing.
  bool Configured();
  // The window has drawn what it had to: the counter reaches the number of a step whose size
  // has come.
  void Drawn();

 private:
  Display* display_;
  xcb_connection_t* connection_;
  xcb_sync_counter_t counter_;
  xcb_sync_int64_t value_{};
  bool requested_ = false;
  bool configured_ = false;
};

}  // namespace backend
