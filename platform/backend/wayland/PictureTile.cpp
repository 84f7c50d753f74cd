/*
 * Drawing and showing are separate steps: Writable, Write and Clear change the latest picture and
 * note that it changed, and Commit sends it to the subsurface. buffers_ owns the images, while
 * latest_ and shown_ only point into it, so whatever frees an image must mind both. An image the
 * compositor holds is not drawn into; Take makes another and copies the old pixels over. narrow_
 * tells how latest_ is to be read, as full rows or as one pixel a row, and changes together with
 * latest_ and content_.
 */
#include "platform/backend/wayland/PictureTile.h"

#include <wayland-client.h>

#include <algorithm>

#include "platform/backend/wayland/protocols/viewporter.h"

namespace backend {

namespace {

// The image shown, one drawn since, and two more while the compositor is slow to let go.
constexpr std::size_t kMaxImages = 4;

// Rounds down to a multiple of step for v from zero up; below zero, % would make it round towards
// zero instead.
int Down(int v, int step) {
  return v - v % step;
}

// With step 2, 7 becomes Down(8) = 8, and 6 becomes Down(7) = 6, so a multiple stays as it is.
int Up(int v, int step) {
  return Down(v + step - 1, step);
}

// Each row is compared with its own first pixel, so the rows may differ from one another.
bool RowsEachOneColour(gfx::PixelView view) {
  for (int y = 0; y < view.height; ++y) {
    const gfx::Pixel* row = view.Row(y);
    if (!std::all_of(row, row + view.width, [&](gfx::Pixel p) { return p == row[0]; }))
      return false;
  }
  return true;
}

}  // namespace

PictureTile::PictureTile(gfx::Rect cell, int factor) : cell_(cell), factor_(factor) {}

// The viewport and the subsurface belong to the surface, so they go before it.
PictureTile::~PictureTile() {
  if (viewport_) wp_viewport_destroy(viewport_);
  if (subsurface_) wl_subsurface_destroy(subsurface_);
  if (surface_) wl_surface_destroy(surface_);
}

// Counts the images Trim would keep, so true means that Take has room for one more.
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
  // With factor 2, edges 3 and 7 become 2 and 8. The cell's own edges are multiples of factor_, so
  // clipping to it keeps the edges whole.
  const gfx::Rect wanted = gfx::Rect{Down(grown.left, factor_), Down(grown.top, factor_),
                                     Up(grown.right, factor_), Up(grown.bottom, factor_)}
                               .Intersect(cell_);
  // Drawing goes into the latest image itself only while the compositor does not hold it, the
  // content stays the same and it has full rows. If Take fails, nothing of the tile's state has
  // changed yet.
  if (!latest_ || latest_->Busy() || wanted != content_ || narrow_) {
    ShmBuffer* image = Take(shm, wanted, plain, false);
    if (!image) return {};
    latest_ = image;
    content_ = wanted;
    narrow_ = false;
  }
  damage_ = damage_.Union(area);
  changed_ = true;
  return latest_->View(area.Offset(-content_.left, -content_.top));
}

// The first pixel of from belongs to area's top left corner, so area must lie inside the cell:
// Writable clips it, and the rows would no longer line up. With no image to be had the drawing is
// dropped, which CanWrite tells beforehand.
void PictureTile::Write(wl_shm* shm, gfx::Rect area, gfx::PixelView from, gfx::Pixel plain) {
  if (WriteRows(shm, area, from, plain)) return;
  const gfx::PixelView to = Writable(shm, area, plain);
  for (int y = 0; y < to.height; ++y) std::copy_n(from.Row(y), to.width, to.Row(y));
}

bool PictureTile::WriteRows(wl_shm* shm, gfx::Rect area, gfx::PixelView from, gfx::Pixel plain) {
  // The rows keep their colour across the whole content only where it is as wide as area; rows
  // added to reach whole compositor units are plain.
  if ((latest_ && !narrow_) || area.left % factor_ != 0 || area.right % factor_ != 0 ||
      area != area.Intersect(cell_) || !RowsEachOneColour(from))
    return false;
  // A later write must span the same columns as the content. Rows 10 to 14 and then 14 to 20 of
  // one bar grow into a single content of 10 to 20.
  const gfx::Rect grown = latest_ ? content_.Union(area) : area;
  if (grown.left != area.left || grown.right != area.right) return false;
  const gfx::Rect wanted{area.left, Down(grown.top, factor_), area.right,
                         Up(grown.bottom, factor_)};
  if (!latest_ || latest_->Busy() || wanted != content_) {
    ShmBuffer* image = Take(shm, wanted, plain, true);
    // True although nothing was drawn: Writable would fail for want of an image as well.
    if (!image) return true;
    latest_ = image;
    content_ = wanted;
    narrow_ = true;
  }
  for (int y = 0; y < area.Height(); ++y)
    latest_->View({0, area.top + y - content_.top, 1, area.top + y - content_.top + 1}).pixels[0] =
        from.Row(y)[0];
  damage_ = damage_.Union(area);
  changed_ = true;
  return true;
}

// Needs a narrow latest_ and a y inside content_.
gfx::Pixel PictureTile::RowColour(int y) const {
  return latest_->View({0, y - content_.top, 1, y - content_.top + 1}).pixels[0];
}

// Leaves latest_, content_ and narrow_ to the caller, who sets them afterwards, because the
// copying here still reads the old ones.
ShmBuffer* PictureTile::Take(wl_shm* shm, gfx::Rect content, gfx::Pixel plain, bool narrow) {
  // Images let go since the last call are freed first, to make room under the limit.
  Trim();
  if (buffers_.size() >= kMaxImages) return nullptr;
  const int width = narrow ? 1 : content.Width();
  buffers_.push_back(std::make_unique<ShmBuffer>(shm, gfx::Size{width, content.Height()}));
  ShmBuffer* image = buffers_.back().get();
  const gfx::PixelView to = image->View({0, 0, width, content.Height()});
  for (int y = 0; y < to.height; ++y) std::fill_n(to.Row(y), to.width, plain);
  if (latest_) {
    // A narrow image is taken only after a narrow one, as wide as it.
    const gfx::Rect kept = content_.Intersect(content);
    // Only rows in both contents are copied, and the rest stays plain. With kept.left 12 and
    // content.left 8, copying into a full row starts at column 4.
    for (int y = kept.top; y < kept.bottom; ++y) {
      gfx::Pixel* row = to.Row(y - content.top);
      if (narrow) {
        row[0] = RowColour(y);
      } else if (narrow_) {
        std::fill_n(row + (kept.left - content.left), kept.Width(), RowColour(y));
      } else {
        const gfx::PixelView from = latest_->View(
            gfx::Rect{kept.left, y, kept.right, y + 1}.Offset(-content_.left, -content_.top));
        std::copy_n(from.pixels, kept.Width(), row + (kept.left - content.left));
      }
    }
  }
  return image;
}

void PictureTile::Clear() {
  // A tile with nothing drawn or shown gains no change here, so Commit makes no surface for it.
  // The images themselves stay in buffers_ until Trim.
  changed_ = changed_ || latest_ || shown_;
  latest_ = nullptr;
  narrow_ = false;
  content_ = {};
  damage_ = {};
}

void PictureTile::Commit(wl_compositor* compositor, wl_subcompositor* subcompositor,
                         wp_viewporter* viewporter, wl_surface* parent) {
  if (!changed_) return;
  changed_ = false;
  // Made at the first commit with a change, so a tile that stays plain costs the compositor
  // nothing.
  if (!surface_) {
    surface_ = wl_compositor_create_surface(compositor);
    subsurface_ = wl_subcompositor_get_subsurface(subcompositor, surface_, parent);
    // Its pointer and drags go to the window beneath.
    wl_region* nothing = wl_compositor_create_region(compositor);
    wl_surface_set_input_region(surface_, nothing);
    wl_region_destroy(nothing);
    if (viewporter) viewport_ = wp_viewporter_get_viewport(viewporter, surface_);
    shownContent_ = {-1, -1, -1, -1};
  }
  if (!latest_) {
    // Attaching no buffer takes the subsurface off the screen.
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
  const bool same = content_ == shownContent_ && narrow_ == shownNarrow_;
  // At factor 2, a content of 200 by 40 pixels is 100 by 20 units: a narrow image of 1 by 40 needs
  // that as its destination, while a whole one gets there by its scale, and -1 unsets the
  // destination.
  if (!same) {
    // A narrow image is stretched to the content's size; a whole one is at the window's scale.
    wl_surface_set_buffer_scale(surface_, narrow_ ? 1 : factor_);
    if (viewport_)
      wp_viewport_set_destination(viewport_, narrow_ ? content_.Width() / factor_ : -1,
                                  narrow_ ? content_.Height() / factor_ : -1);
  }
  wl_surface_attach(surface_, latest_->Buffer(), 0, 0);
  // The image drawn into has the shown one's pixels outside what was drawn.
  const gfx::Rect damage = same ? damage_.Intersect(content_) : content_;
  // Buffer damage counts in the image's own pixels, hence the offset by content_; a narrow image
  // has only column 0.
  wl_surface_damage_buffer(surface_, narrow_ ? 0 : damage.left - content_.left,
                           damage.top - content_.top, narrow_ ? 1 : damage.Width(),
                           damage.Height());
  wl_surface_commit(surface_);
  // From here on the next drawing takes another image, until the compositor lets this one go.
  latest_->SetBusy();
  shown_ = latest_;
  shownContent_ = content_;
  shownNarrow_ = narrow_;
  damage_ = {};
}

// latest_ stays even when the compositor has let it go, since the next image is filled from it.
// shown_ is cleared before its image is freed, so that it never dangles.
bool PictureTile::Trim() {
  std::erase_if(buffers_, [&](const std::unique_ptr<ShmBuffer>& b) {
    const bool unused = !b->Busy() && b.get() != latest_;
    if (unused && b.get() == shown_) shown_ = nullptr;
    return unused;
  });
  return std::any_of(buffers_.begin(), buffers_.end(),
                     [&](const auto& b) { return b->Busy() && b.get() != shown_; });
}

// Includes drawing not yet committed. Pixels of to outside the content are left alone, so the
// plain colour there is the caller's to paint. With part.left 8 and origin.x 5, a row starts at
// column 3.
void PictureTile::PaintInto(gfx::PixelView to, gfx::Point origin) const {
  const gfx::Rect part =
      content_.Intersect(gfx::Rect::FromXYWH(origin.x, origin.y, to.width, to.height));
  if (!latest_ || part.IsEmpty()) return;
  if (narrow_) {
    for (int y = part.top; y < part.bottom; ++y)
      std::fill_n(to.Row(y - origin.y) + (part.left - origin.x), part.Width(), RowColour(y));
    return;
  }
  const gfx::PixelView from = latest_->View(part.Offset(-content_.left, -content_.top));
  for (int y = 0; y < from.height; ++y)
    std::copy_n(from.Row(y), from.width, to.Row(part.top - origin.y + y) + (part.left - origin.x));
}

}  // namespace backend
