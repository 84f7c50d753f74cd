#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/backend/Backend.h"

struct wl_data_device;
struct wl_data_offer;
struct wl_data_source;
struct wl_surface;

namespace backend {

class ShmBuffer;
class WaylandBackend;
class WaylandSelection;

// A drag among our own windows through the seat's data device, since a Wayland client never
// knows where its windows are: the compositor carries an offer of a type only we name (the
// program's own) from window to window, and says over which of ours the pointer is, in its
// coordinates. The icon window's picture follows the pointer as the drag's icon; the window
// itself is not shown meanwhile (nor is it counted as under the pointer).
class WaylandDrag {
 public:
  // offers: the data device's selection, which is introduced every offer, drags' included.
  WaylandDrag(WaylandBackend& backend, wl_data_device* device, WaylandSelection& offers);
  ~WaylandDrag();
  WaylandDrag(const WaylandDrag&) = delete;
  WaylandDrag& operator=(const WaylandDrag&) = delete;

  void Start(WindowId from, const DragIcon& icon);
  void Cancel();  // at once, with no event
  bool IsIcon(WindowId w) const { return source_ && w != kNoWindow && w == iconWindow_; }
  // The icon window of the drag that ended last, once: the program may still show it.
  WindowId TakeEndedIcon() { return std::exchange(endedIcon_, kNoWindow); }

  // From the data device: the pointer over a surface (in its units) in a drag, ours or another
  // program's.
  void Entered(std::uint32_t serial, wl_surface* surface, wl_data_offer* offer, double x, double y);
  void Moved(double x, double y);
  void Left();
  void Dropped();
  // From our drag's source.
  void SourceCancelled(wl_data_source* source);
  void SourceFinished(wl_data_source* source);

 private:
  void ShowIcon();
  void Report(EventType type);
  void DropOffer();
  void End();

  WaylandBackend& backend_;
  wl_data_device* device_;
  WaylandSelection& offers_;
  wl_data_source* source_ = nullptr;  // while our drag goes on
  WindowId iconWindow_ = kNoWindow;
  WindowId endedIcon_ = kNoWindow;
  gfx::Point hotspot_;
  wl_surface* icon_ = nullptr;
  std::unique_ptr<ShmBuffer> iconPicture_;
  bool dropped_ = false;
  // The offer the pointer is over a surface of ours with, and whether it is our drag's.
  wl_data_offer* offer_ = nullptr;
  bool ours_ = false;
  WindowId over_ = kNoWindow;  // none over the icon's own window
  bool told_ = false;          // DragEnter has been reported for over_
  gfx::Point pos_;             // in over_'s pixels
};

}  // namespace backend
