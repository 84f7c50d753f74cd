/*
 * Turns the compositor's events for the clipboard, the primary selection and drags into calls on
 * two WaylandSelection objects and one WaylandDrag, and their requests back into protocol calls.
 * Static listener tables carry events in; two Protocol tables of the same shape carry requests
 * out, so that the selections work on plain proxies whichever protocol is behind them. An offer is
 * first introduced to a selection, then either selected or, on the data device, claimed by a drag
 * that enters. The constructor gets the devices, builds the receivers and only then attaches the
 * device listeners; the destructor takes things down before the devices they work on.
 */
#include "platform/backend/wayland/WaylandDataDevice.h"

#include <unistd.h>
#include <wayland-client.h>

#include "platform/backend/wayland/Guarded.h"
#include "platform/backend/wayland/WaylandBackend.h"
#include "platform/backend/wayland/WaylandDrag.h"
#include "platform/backend/wayland/WaylandSelection.h"
#include "platform/backend/wayland/protocols/primary-selection-unstable-v1.h"

namespace backend {

namespace {

// The listeners hand the protocol's objects to the selection as plain proxies, and the
// selection's requests come back here typed.
template <class T>
wl_proxy* Proxy(T* object) {
  // The protocol's types are opaque handles to proxies, so the cast changes no pointer and null
  // stays null; the selection events and the constructor rely on that.
  return reinterpret_cast<wl_proxy*>(object);
}
// T has to be named by the caller and nothing checks it at run time: a proxy of another interface
// would be sent the wrong requests.
template <class T>
T* Typed(wl_proxy* proxy) {
  return reinterpret_cast<T*>(proxy);
}

WaylandSelection* SelectionOf(void* data) {
  return static_cast<WaylandSelection*>(data);
}

// Fills the slots of events not needed here, taking its parameter types from the slot. A slot may
// not be left null, since libwayland aborts when an event arrives for one.
template <class... Args>
void Ignore(void*, Args...) {}

// The clipboard: the core protocol's data device.

const wl_data_offer_listener kDataOfferListener = {
    Guarded([](void* data, wl_data_offer* offer, const char* type) {
      SelectionOf(data)->OfferType(Proxy(offer), type);
    }),
    Ignore,  // source_actions: drags only
    Ignore,  // action
};

const wl_data_source_listener kDataSourceListener = {
    Ignore,  // target: drags only
    Guarded([](void* data, wl_data_source* source, const char* type, std::int32_t fd) {
      // The descriptor is handed on with the request; nothing here closes it.
      SelectionOf(data)->SendRequested(Proxy(source), type, fd);
    }),
    Guarded(
        [](void* data, wl_data_source* source) { SelectionOf(data)->Cancelled(Proxy(source)); }),
    Ignore,  // dnd_drop_performed
    Ignore,  // dnd_finished
    Ignore,  // action
};

using Receivers = WaylandDataDevice::Receivers;

// Only for the data device's own listener, whose data is the Receivers pair; the offer and source
// listeners get a WaylandSelection instead. The drag is set before that listener is attached, so
// it is not tested for null.
WaylandDrag& DragOf(void* data) {
  return *static_cast<Receivers*>(data)->drag;
}

const wl_data_device_listener kDataDeviceListener = {
    Guarded([](void* data, wl_data_device*, wl_data_offer* offer) {
      WaylandSelection* clipboard = static_cast<Receivers*>(data)->clipboard;
      // Attached within this very event: the offer's types follow as events of its own, and those
      // arriving before it has a listener would be lost.
      wl_data_offer_add_listener(offer, &kDataOfferListener, clipboard);
      clipboard->OfferIntroduced(Proxy(offer));
    }),
    Guarded([](void* data, wl_data_device*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
               wl_fixed_t y, wl_data_offer* offer) {
      // Positions come in 24.8 fixed point, relative to the surface: a raw 2688 becomes 10.5.
      // WaylandDrag then cuts that to 10 and scales it, giving 20 at two pixels per unit.
      DragOf(data).Entered(serial, surface, offer, wl_fixed_to_double(x), wl_fixed_to_double(y));
    }),
    Guarded([](void* data, wl_data_device*) { DragOf(data).Left(); }),
    Guarded([](void* data, wl_data_device*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
      DragOf(data).Moved(wl_fixed_to_double(x), wl_fixed_to_double(y));
    }),
    Guarded([](void* data, wl_data_device*) { DragOf(data).Dropped(); }),
    Guarded([](void* data, wl_data_device*, wl_data_offer* offer) {
      // The offer is null when the clipboard has become empty, and is passed on as null.
      static_cast<Receivers*>(data)->clipboard->Selected(Proxy(offer));
    }),
};

// Filled by position: create a source, offer a type, set the selection, destroy a source, receive,
// destroy an offer. The two destroying entries look alike to the compiler, so swapping them would
// go unnoticed; kPrimaryProtocol keeps the same order.
const WaylandSelection::Protocol kDataDeviceProtocol = {
    [](wl_proxy* manager, WaylandSelection* listener) {
      wl_data_source* source =
          wl_data_device_manager_create_data_source(Typed<wl_data_device_manager>(manager));
      wl_data_source_add_listener(source, &kDataSourceListener, listener);
      return Proxy(source);
    },
    [](wl_proxy* source, const char* type) {
      wl_data_source_offer(Typed<wl_data_source>(source), type);
    },
    [](wl_proxy* device, wl_proxy* source, std::uint32_t serial) {
      wl_data_device_set_selection(Typed<wl_data_device>(device), Typed<wl_data_source>(source),
                                   serial);
    },
    [](wl_proxy* source) { wl_data_source_destroy(Typed<wl_data_source>(source)); },
    [](wl_proxy* offer, const char* type, int fd) {
      wl_data_offer_receive(Typed<wl_data_offer>(offer), type, fd);
    },
    [](wl_proxy* offer) { wl_data_offer_destroy(Typed<wl_data_offer>(offer)); },
};

// The primary selection: its own protocol, of the same shape.

const zwp_primary_selection_offer_v1_listener kPrimaryOfferListener = {
    Guarded([](void* data, zwp_primary_selection_offer_v1* offer, const char* type) {
      SelectionOf(data)->OfferType(Proxy(offer), type);
    }),
};

const zwp_primary_selection_source_v1_listener kPrimarySourceListener = {
    Guarded([](void* data, zwp_primary_selection_source_v1* source, const char* type,
               std::int32_t fd) { SelectionOf(data)->SendRequested(Proxy(source), type, fd); }),
    Guarded([](void* data, zwp_primary_selection_source_v1* source) {
      SelectionOf(data)->Cancelled(Proxy(source));
    }),
};

// Here the listener's data is the selection itself, not a Receivers pair, as this device carries
// no drags; so it can be passed on to the offer's listener as it is.
const zwp_primary_selection_device_v1_listener kPrimaryDeviceListener = {
    Guarded(
        [](void* data, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* offer) {
          zwp_primary_selection_offer_v1_add_listener(offer, &kPrimaryOfferListener, data);
          SelectionOf(data)->OfferIntroduced(Proxy(offer));
        }),
    Guarded(
        [](void* data, zwp_primary_selection_device_v1*, zwp_primary_selection_offer_v1* offer) {
          SelectionOf(data)->Selected(Proxy(offer));
        }),
};

const WaylandSelection::Protocol kPrimaryProtocol = {
    [](wl_proxy* manager, WaylandSelection* listener) {
      zwp_primary_selection_source_v1* source =
          zwp_primary_selection_device_manager_v1_create_source(
              Typed<zwp_primary_selection_device_manager_v1>(manager));
      zwp_primary_selection_source_v1_add_listener(source, &kPrimarySourceListener, listener);
      return Proxy(source);
    },
    [](wl_proxy* source, const char* type) {
      zwp_primary_selection_source_v1_offer(Typed<zwp_primary_selection_source_v1>(source), type);
    },
    [](wl_proxy* device, wl_proxy* source, std::uint32_t serial) {
      zwp_primary_selection_device_v1_set_selection(Typed<zwp_primary_selection_device_v1>(device),
                                                    Typed<zwp_primary_selection_source_v1>(source),
                                                    serial);
    },
    [](wl_proxy* source) {
      zwp_primary_selection_source_v1_destroy(Typed<zwp_primary_selection_source_v1>(source));
    },
    [](wl_proxy* offer, const char* type, int fd) {
      zwp_primary_selection_offer_v1_receive(Typed<zwp_primary_selection_offer_v1>(offer), type,
                                             fd);
    },
    [](wl_proxy* offer) {
      zwp_primary_selection_offer_v1_destroy(Typed<zwp_primary_selection_offer_v1>(offer));
    },
};

}  // namespace

WaylandDataDevice::WaylandDataDevice(WaylandBackend& backend) : backend_(backend) {
  const WaylandGlobals& g = backend.Globals();
  // Asked at the time of each call rather than kept as a number, as the latest key or button press
  // changes while the program runs.
  const auto serial = [&backend] { return backend.LastInputSerial(); };
  if (g.seat && g.dataDeviceManager)
    dataDevice_ = wl_data_device_manager_get_data_device(g.dataDeviceManager, g.seat);
  if (g.seat && g.primarySelectionManager)
    primaryDevice_ =
        zwp_primary_selection_device_manager_v1_get_device(g.primarySelectionManager, g.seat);
  // Built even without a device, so the calls below need not test for null. The manager is passed
  // only along with a device: with a manager but no seat, both are null.
  clipboard_ = std::make_unique<WaylandSelection>(
      kDataDeviceProtocol,
      WaylandSelection::Seat{g.display, dataDevice_ ? Proxy(g.dataDeviceManager) : nullptr,
                             Proxy(dataDevice_), serial},
      transfers_, [&backend] {
        Event e;
        e.type = EventType::ClipboardChanged;
        backend.Post(std::move(e));
      });
  // Nobody asks whether the primary selection has text: its changes are not told.
  primary_ = std::make_unique<WaylandSelection>(
      kPrimaryProtocol,
      WaylandSelection::Seat{g.display, primaryDevice_ ? Proxy(g.primarySelectionManager) : nullptr,
                             Proxy(primaryDevice_), serial},
      transfers_, [] {});
  // Every offer is introduced to the clipboard; a drag's is taken from it when it enters.
  if (dataDevice_) {
    drag_ = std::make_unique<WaylandDrag>(backend, dataDevice_, *clipboard_);
    receivers_ = {clipboard_.get(), drag_.get()};
    // libwayland keeps the address of receivers_, so this object must stay where it is while the
    // device lives.
    wl_data_device_add_listener(dataDevice_, &kDataDeviceListener, &receivers_);
  }
  if (primaryDevice_)
    zwp_primary_selection_device_v1_add_listener(primaryDevice_, &kPrimaryDeviceListener,
                                                 primary_.get());
  // Done with or without devices, so the destructor can remove it unconditionally.
  backend.AddWaitSource(&transfers_);
}

// The resets are spelled out because members would otherwise go only after this body, when the
// devices are already destroyed.
WaylandDataDevice::~WaylandDataDevice() {
  backend_.RemoveWaitSource(&transfers_);
  // Goes before the clipboard, to which it holds a reference.
  drag_.reset();
  clipboard_.reset();
  primary_.reset();
  // Releasing is the compositor's from the data device's second version on.
  if (dataDevice_ &&
      wl_data_device_get_version(dataDevice_) >= WL_DATA_DEVICE_RELEASE_SINCE_VERSION)
    wl_data_device_release(dataDevice_);
  else if (dataDevice_)
    wl_data_device_destroy(dataDevice_);
  if (primaryDevice_) zwp_primary_selection_device_v1_destroy(primaryDevice_);
}

void WaylandDataDevice::SetClipboardText(const std::string& utf8) {
  clipboard_->SetText(utf8);
}

std::optional<std::string> WaylandDataDevice::ClipboardText() {
  return clipboard_->Text();
}

bool WaylandDataDevice::ClipboardHasText() const {
  return clipboard_->HasText();
}

void WaylandDataDevice::SetPrimaryText(const std::string& utf8) {
  // Only the primary selection treats empty text this way; SetClipboardText hands it on like any
  // other.
  if (utf8.empty()) {
    primary_->Release();
  } else {
    primary_->SetText(utf8);
  }
}

std::optional<std::string> WaylandDataDevice::PrimaryText() {
  return primary_->Text();
}

// The answer depends only on there being a data device. With one, a drag still going on is ended
// first, and the new one's progress is told by posted events.
bool WaylandDataDevice::StartDrag(WindowId from, const DragIcon& icon) {
  if (!drag_) return false;
  drag_->Start(from, icon);
  return true;
}

// Ends the drag without posting an event; its icon window can then be had from TakeEndedDragIcon.
void WaylandDataDevice::CancelDrag() {
  if (drag_) drag_->Cancel();
}

bool WaylandDataDevice::IsDragIcon(WindowId w) const {
  return drag_ && drag_->IsIcon(w);
}

WindowId WaylandDataDevice::TakeEndedDragIcon() {
  return drag_ ? drag_->TakeEndedIcon() : kNoWindow;
}

}  // namespace backend
