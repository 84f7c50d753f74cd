#include "platform/backend/wayland/PictureTile.h"

#include <wayland-client.h>

#include <algorithm>

namespace backend {

namespace {

// The image shown, one drawn since, and two more while the compositor is slow to let go.
constexpr std::size_t kMaxImages = 4;

int Down(int v, int step) {
  return v - v % step;
}

int Up(int v, int step) {
  return Down(v + step - 1, step);
}

}  // namespace

PictureTile::PictureTile(gfx::Rect cell, int factor) : cell_(cell), factor_(factor) {}

PictureTile::~PictureTile() {
  if (subsurface_) wl_subsurface_destroy(subsurface_);
  if (surface_) wl_surface_destroy(surface_);
}

bool PictureTile::CanWrite() const {
  const auto kept = std::count_if(buffers_.begin(), buffers_.end(),
                                  [&](const auto& b) { return b->Busy() || b.get() == latest_; });
  return static_cast<std::size_t>(kept) < kMaxImages;
}

gfx::PixelView PictureTile::Writable(wl_shm* shm, gfx::Rect area, gfx::Pixel plain) {
  area = area.Intersect(cell_);
  if (area.IsEmpty()) return {};
  // On whole compositor units, so that the subsurface sits on the window's own pixels.
  const gfx::Rect grown = content_.Union(area);
  const gfx::Rect wanted = gfx::Rect{Down(grown.left, factor_), Down(grown.top, factor_),
                                     Up(grown.right, factor_), Up(grown.bottom, factor_)}
                               .Intersect(cell_);
  if (!latest_ || latest_->Busy() || wanted != content_) {
    ShmBuffer* image = Take(shm, wanted, plain);
    if (!image) return {};
    latest_ = image;
    content_ = wanted;
  }
  damage_ = damage_.Union(area);
  changed_ = true;
  return latest_->View(area.Offset(-content_.left, -content_.top));
}

ShmBuffer* PictureTile::Take(wl_shm* shm, gfx::Rect content, gfx::Pixel plain) {
  Trim();
  if (buffers_.size() >= kMaxImages) return nullptr;
  buffers_.push_back(std::make_unique<ShmBuffer>(shm, content.GetSize()));
  ShmBuffer* image = buffers_.back().get();
  const gfx::PixelView to = image->View({0, 0, content.Width(), content.Height()});
  for (int y = 0; y < to.height; ++y) std::fill_n(to.Row(y), to.width, plain);
  if (latest_) {
    const gfx::Rect kept = content_.Intersect(content);
    const gfx::PixelView from = latest_->View(kept.Offset(-content_.left, -content_.top));
    for (int y = 0; y < from.height; ++y)
      std::copy_n(from.Row(y), from.width,
                  to.Row(kept.top - content.top + y) + (kept.left - content.left));
  }
  return image;
}

void PictureTile::Clear() {
  changed_ = changed_ || latest_ || shown_;
  latest_ = nullptr;
  content_ = {};
  damage_ = {};
}

void PictureTile::Commit(wl_compositor* compositor, wl_subcompositor* subcompositor,
                         wl_surface* parent) {
  if (!changed_) return;
  changed_ = false;
  if (!surface_) {
    surface_ = wl_compositor_create_surface(compositor);
    subsurface_ = wl_subcompositor_get_subsurface(subcompositor, surface_, parent);
    // Its pointer and drags go to the window beneath.
    wl_region* nothing = wl_compositor_create_region(compositor);
    wl_surface_set_input_region(surface_, nothing);
    wl_region_destroy(nothing);
    wl_surface_set_buffer_scale(surface_, factor_);
    shownContent_ = {-1, -1, -1, -1};
  }
  if (!latest_) {
    wl_surface_attach(surface_, nullptr, 0, 0);
    wl_surface_commit(surface_);
    // The compositor may not draw again where a subsurface went; the window beneath is
    // damaged there too.
    const gfx::Rect gone = shownContent_;
    wl_surface_damage(parent, gone.left / factor_, gone.top / factor_, gone.Width() / factor_,
                      gone.Height() / factor_);
    shown_ = nullptr;
    shownContent_ = {};
    return;
  }
  if (content_.TopLeft() != shownContent_.TopLeft())
    wl_subsurface_set_position(subsurface_, content_.left / factor_, content_.top / factor_);
  wl_surface_attach(surface_, latest_->Buffer(), 0, 0);
  // The image drawn into has the shown one's pixels outside what was drawn.
  const gfx::Rect damage = content_ == shownContent_ ? damage_.Intersect(content_) : content_;
  wl_surface_damage_buffer(surface_, damage.left - content_.left, damage.top - content_.top,
                           damage.Width(), damage.Height());
  wl_surface_commit(surface_);
  latest_->SetBusy();
  shown_ = latest_;
  shownContent_ = content_;
  damage_ = {};
}

bool PictureTile::Trim() {
  std::erase_if(buffers_, [&](const std::unique_ptr<ShmBuffer>& b) {
    const bool unused = !b->Busy() && b.get() != latest_;
    if (unused && b.get() == shown_) shown_ = nullptr;
    return unused;
  });
  return std::any_of(buffers_.begin(), buffers_.end(),
                     [&](const auto& b) { return b->Busy() && b.get() != shown_; });
}

void PictureTile::PaintInto(gfx::PixelView to, gfx::Point origin) const {
  const gfx::Rect part =
      content_.Intersect(gfx::Rect::FromXYWH(origin.x, origin.y, to.width, to.height));
  if (!latest_ || part.IsEmpty()) return;
  const gfx::PixelView from = latest_->View(part.Offset(-content_.left, -content_.top));
  for (int y = 0; y < from.height; ++y)
    std::copy_n(from.Row(y), from.width, to.Row(part.top - origin.y + y) + (part.left - origin.x));
}

}  // namespace backend
