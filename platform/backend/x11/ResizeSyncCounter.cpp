#include "platform/backend/x11/ResizeSyncCounter.h"

#include <X11/Xatom.h>

namespace backend {

bool ResizeSyncCounter::Available(Display* display) {
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  return XSyncQueryExtension(display, &eventBase, &errorBase) &&
         XSyncInitialize(display, &major, &minor);
}

ResizeSyncCounter::ResizeSyncCounter(Display* display, ::Window window, Atom property)
    : display_(display) {
  XSyncIntToValue(&value_, 0);
  counter_ = XSyncCreateCounter(display, value_);
  const unsigned long id = counter_;
  XChangeProperty(display, window, property, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&id), 1);
}

void ResizeSyncCounter::Destroy() {
  XSyncDestroyCounter(display_, counter_);
}

void ResizeSyncCounter::Requested(const XClientMessageEvent& message) {
  // The number's low and high halves; any number will do, the manager only waits for it.
  XSyncIntsToValue(&value_, static_cast<unsigned>(message.data.l[2]),
                   static_cast<int>(message.data.l[3]));
  requested_ = true;
  configured_ = false;
}

bool ResizeSyncCounter::Configured() {
  configured_ = requested_;
  return configured_;
}

void ResizeSyncCounter::Drawn() {
  if (!configured_) return;
  XSyncSetCounter(display_, counter_, value_);
  requested_ = configured_ = false;
}

}  // namespace backend
