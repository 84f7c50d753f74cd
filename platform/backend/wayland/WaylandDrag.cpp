#include "platform/backend/wayland/WaylandDrag.h"

#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cmath>

#include "platform/backend/wayland/Guarded.h"
#include "platform/backend/wayland/ShmBuffer.h"
#include "platform/backend/wayland/WaylandBackend.h"
#include "platform/backend/wayland/WaylandSelection.h"
#include "platform/core/Exception.h"

namespace backend {

namespace {

constexpr std::uint32_t kMove = WL_DATA_DEVICE_MANAGER_DND_ACTION_MOVE;

bool HasActions(const void* proxy) {
  return wl_proxy_get_version(static_cast<wl_proxy*>(const_cast<void*>(proxy))) >=
         WL_DATA_SOURCE_SET_ACTIONS_SINCE_VERSION;
}

void Ignore(void*, wl_data_source*) {}
void IgnoreAction(void*, wl_data_source*, std::uint32_t) {}

const wl_data_source_listener kSourceListener = {
    Guarded([](void*, wl_data_source*, const char*) {}),  // target: the type accepted, always ours
    Guarded([](void*, wl_data_source*, const char*, std::int32_t fd) {
      // Nobody needs the dragged thing's bytes: it is ours and stays in the program.
      close(fd);
    }),
    Guarded([](void* data, wl_data_source* source) {
      static_cast<WaylandDrag*>(data)->SourceCancelled(source);
    }),
    Ignore,  // dnd_drop_performed: the drop itself comes to us as the target
    Guarded([](void* data, wl_data_source* source) {
      static_cast<WaylandDrag*>(data)->SourceFinished(source);
    }),
    IgnoreAction,
};

}  // namespace

WaylandDrag::WaylandDrag(WaylandBackend& backend, wl_data_device* device, WaylandSelection& offers)
    : backend_(backend), device_(device), offers_(offers) {}

WaylandDrag::~WaylandDrag() {
  End();
}

void WaylandDrag::Start(WindowId from, const DragIcon& icon) {
  End();
  const WaylandGlobals& g = backend_.Globals();
  wl_surface* origin = backend_.SurfaceOfWindow(from);
  if (!origin || !g.dataDeviceManager) return;
  source_ = wl_data_device_manager_create_data_source(g.dataDeviceManager);
  wl_data_source_add_listener(source_, &kSourceListener, this);
  wl_data_source_offer(source_, offers_.OwnType().c_str());
  if (HasActions(source_)) wl_data_source_set_actions(source_, kMove);
  iconWindow_ = icon.window;
  hotspot_ = icon.hotspot;
  dropped_ = false;
  if (iconWindow_ != kNoWindow) icon_ = wl_compositor_create_surface(g.compositor);
  // The compositor takes the drag only from the press that holds the pointer on origin.
  wl_data_device_start_drag(device_, source_, origin, icon_, backend_.LastInputSerial());
  ShowIcon();
}

void WaylandDrag::Cancel() {
  End();
}

// The icon window's picture as it was last drawn; a window not drawn yet (shown only once the
// press has become a drag), or one there is no memory for now, is tried again as the pointer
// moves. Mostly this runs in the compositor's events, which nothing may be thrown through.
void WaylandDrag::ShowIcon() {
  if (!icon_ || iconPicture_) return;
  const gfx::Bitmap picture = backend_.Picture(iconWindow_);
  if (picture.IsEmpty()) return;
  try {
    iconPicture_ = std::make_unique<ShmBuffer>(backend_.Globals().shm, picture.Bounds().GetSize());
  } catch (const Exception&) {
    return;
  }
  const gfx::PixelView view = iconPicture_->View(picture.Bounds());
  for (int y = 0; y < picture.Height(); ++y)
    std::copy_n(picture.Data() + static_cast<std::size_t>(y) * picture.Width(), picture.Width(),
                view.Row(y));
  // Held at its hotspot: the surface's corner that far up and left of the pointer.
  const double perUnit = backend_.PixelsPerUnit();
  const int scale = std::max(1, static_cast<int>(std::lround(perUnit)));
  wl_surface_set_buffer_scale(icon_, scale);
  wl_surface_attach(icon_, iconPicture_->Buffer(), static_cast<int>(-hotspot_.x / scale),
                    static_cast<int>(-hotspot_.y / scale));
  wl_surface_damage_buffer(icon_, 0, 0, picture.Width(), picture.Height());
  wl_surface_commit(icon_);
  iconPicture_->SetBusy();
}

void WaylandDrag::Entered(std::uint32_t serial, wl_surface* surface, wl_data_offer* offer, double x,
                          double y) {
  DropOffer();
  const WaylandSelection::Taken taken = offers_.TakeIntroduced();
  if (!offer || reinterpret_cast<wl_proxy*>(offer) != taken.offer) {
    // Not the offer just introduced: none we know of.
    if (taken.offer) wl_data_offer_destroy(reinterpret_cast<wl_data_offer*>(taken.offer));
    return;
  }
  offer_ = offer;
  ours_ = taken.ours && source_;
  // Another program's drag is refused; ours is taken as a move wherever it goes.
  wl_data_offer_accept(offer_, serial, ours_ ? offers_.OwnType().c_str() : nullptr);
  if (HasActions(offer_)) wl_data_offer_set_actions(offer_, ours_ ? kMove : 0, ours_ ? kMove : 0);
  if (!ours_) return;
  const WindowId window = backend_.WindowOfSurface(surface);
  over_ = window == iconWindow_ ? kNoWindow : window;
  Moved(x, y);
}

void WaylandDrag::Moved(double x, double y) {
  ShowIcon();
  if (!ours_ || over_ == kNoWindow) return;
  // As the pointer's own positions are worked out, so that a drag and a click agree.
  const double perUnit = backend_.PixelsPerUnit();
  const gfx::Point pos{static_cast<int>(std::lround(std::trunc(x) * perUnit)),
                       static_cast<int>(std::lround(std::trunc(y) * perUnit))};
  pos_ = pos;
  Report(told_ ? EventType::DragMove : EventType::DragEnter);
  told_ = true;
}

void WaylandDrag::Left() {
  if (ours_ && over_ != kNoWindow) Report(EventType::DragLeave);
  DropOffer();
}

void WaylandDrag::Dropped() {
  if (!ours_) {
    DropOffer();
    return;
  }
  dropped_ = true;
  Report(EventType::DragDrop);
  if (HasActions(offer_)) wl_data_offer_finish(offer_);
  DropOffer();
}

void WaylandDrag::SourceCancelled(wl_data_source* source) {
  if (source != source_) return;
  // Released over none of our windows (no one took the offer), or ended by the compositor: a
  // drop over none of ours either way, as it looks to the program.
  if (!dropped_) {
    over_ = kNoWindow;
    Report(EventType::DragDrop);
  }
  End();
}

void WaylandDrag::SourceFinished(wl_data_source* source) {
  if (source == source_) End();
}

void WaylandDrag::Report(EventType type) {
  Event e;
  e.type = type;
  e.window = over_;
  if (over_ != kNoWindow) e.pos = pos_;
  e.shift = backend_.Modifiers();
  e.timeMs = backend_.NowMs();
  backend_.Post(std::move(e));
}

void WaylandDrag::DropOffer() {
  if (offer_) wl_data_offer_destroy(offer_);
  offer_ = nullptr;
  ours_ = false;
  over_ = kNoWindow;
  told_ = false;
}

void WaylandDrag::End() {
  DropOffer();
  if (source_) wl_data_source_destroy(source_);
  source_ = nullptr;
  if (icon_) wl_surface_destroy(icon_);
  icon_ = nullptr;
  iconPicture_.reset();
  if (iconWindow_ != kNoWindow) endedIcon_ = iconWindow_;
  iconWindow_ = kNoWindow;
}

}  // namespace backend
