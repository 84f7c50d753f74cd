#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/backend/wayland/OutgoingTransfers.h"

struct wl_data_device;
struct zwp_primary_selection_device_v1;

namespace backend {

class WaylandBackend;
class WaylandDrag;
class WaylandSelection;

// The seat's data device and primary selection device, for the back end's clipboard calls and
// its drags among our windows: the clipboard (the data device's selection) and the primary
// selection (where the compositor offers one) as plain text, and drags carried by the data
// device. Without a seat or the compositor's support, each clipboard holds the program's own
// text alone, and drags are the back end's to tell.
class WaylandDataDevice {
 public:
  // Works on backend's seat and reports clipboard changes as its events; backend outlives it.
  explicit WaylandDataDevice(WaylandBackend& backend);
  ~WaylandDataDevice();
  WaylandDataDevice(const WaylandDataDevice&) = delete;
  WaylandDataDevice& operator=(const WaylandDataDevice&) = delete;

  void SetClipboardText(const std::string& utf8);
  std::optional<std::string> ClipboardText();
  bool ClipboardHasText() const;
  // An empty text gives the primary selection up when it is ours.
  void SetPrimaryText(const std::string& utf8);
  std::optional<std::string> PrimaryText();

  // False when the compositor carries no drags.
  bool StartDrag(WindowId from, const DragIcon& icon);
  void CancelDrag();
  // The icon window of the drag going on is not shown itself: its picture follows the pointer.
  bool IsDragIcon(WindowId w) const;
  // The icon window of the drag that ended last, once; kNoWindow when there is none.
  WindowId TakeEndedDragIcon();

  // What the data device's events go to.
  struct Receivers {
    WaylandSelection* clipboard = nullptr;
    WaylandDrag* drag = nullptr;
  };

 private:
  WaylandBackend& backend_;
  OutgoingTransfers transfers_;
  wl_data_device* dataDevice_ = nullptr;
  zwp_primary_selection_device_v1* primaryDevice_ = nullptr;
  std::unique_ptr<WaylandSelection> clipboard_;
  std::unique_ptr<WaylandSelection> primary_;
  std::unique_ptr<WaylandDrag> drag_;  // with a data device
  Receivers receivers_;
};

}  // namespace backend
