#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/backend/wayland/OutgoingTransfers.h"

struct wl_data_device;
struct zwp_primary_selection_device_v1;

namespace backend {

class WaylandBackend;
class WaylandSelection;

// The seat's clipboard (the data device's selection) and primary selection (where the
// compositor offers one) as plain text, for the back end's clipboard calls. Without a seat or
// the compositor's support, each holds the program's own text alone.
class WaylandClipboard {
 public:
  // Works on backend's seat and reports clipboard changes as its events; backend outlives it.
  explicit WaylandClipboard(WaylandBackend& backend);
  ~WaylandClipboard();
  WaylandClipboard(const WaylandClipboard&) = delete;
  WaylandClipboard& operator=(const WaylandClipboard&) = delete;

  void SetClipboardText(const std::string& utf8);
  std::optional<std::string> ClipboardText();
  bool ClipboardHasText() const;
  // An empty text gives the primary selection up when it is ours.
  void SetPrimaryText(const std::string& utf8);
  std::optional<std::string> PrimaryText();

 private:
  WaylandBackend& backend_;
  OutgoingTransfers transfers_;
  wl_data_device* dataDevice_ = nullptr;
  zwp_primary_selection_device_v1* primaryDevice_ = nullptr;
  std::unique_ptr<WaylandSelection> clipboard_;
  std::unique_ptr<WaylandSelection> primary_;
};

}  // namespace backend
