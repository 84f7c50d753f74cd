#pragma once

#include <memory>
#include <vector>

#include "platform/backend/wayland/ShmBuffer.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Geometry.h"

struct wl_compositor;
struct wl_subcompositor;
struct wl_subsurface;
struct wl_surface;
struct wp_viewport;
struct wp_viewporter;

namespace backend {

// A rectangle of a window's picture inside one cell of it, shown above the window's plain
// colour in a subsurface of its own. It holds pixels only for the smallest rectangle around what
// was drawn in it (its content), and none while it shows the plain colour alone. The compositor
// keeps the image last committed, so drawing again takes a second one, brought up to date from the
// first; the first is freed as soon as the compositor lets it go. While each row of its content is
// one colour across it (a bar's face and its edges), it keeps one pixel a row, stretched sideways
// by its viewport.
class PictureTile {
 public:
  // cell: its place in the window, in pixels; factor: the window's pixels per compositor unit,
  // which every edge of the cell and of what it holds is a multiple of.
  PictureTile(gfx::Rect cell, int factor);
  ~PictureTile();
  PictureTile(const PictureTile&) = delete;
  PictureTile& operator=(const PictureTile&) = delete;

  gfx::Rect Content() const { return content_; }
  // Whether Writable can be given without an image the compositor still holds.
  bool CanWrite() const;
  // The pixels of area (window pixels, inside the cell) to be drawn; what the tile showed
  // elsewhere stays, and what it did not hold shows plain. Empty when every image is held.
  gfx::PixelView Writable(wl_shm* shm, gfx::Rect area, gfx::Pixel plain);
  // Draws from (the pixels of area, window pixels inside the cell) as Writable would.
  void Write(wl_shm* shm, gfx::Rect area, gfx::PixelView from, gfx::Pixel plain);
  // Shows the plain colour alone from the next commit on.
  void Clear();
  bool Changed() const { return changed_; }
  // Commits what changed to the tile's subsurface of parent; it shows with parent's next commit.
  void Commit(wl_compositor* compositor, wl_subcompositor* subcompositor, wp_viewporter* viewporter,
              wl_surface* parent);
  // Frees the images the compositor let go and no longer needs; whether it still holds any
  // besides the one shown.
  bool Trim();
  // Its latest pixels, into to, whose first pixel is at origin in the window.
  void PaintInto(gfx::PixelView to, gfx::Point origin) const;

 private:
  // A new image for content (one pixel a row when narrow), with the latest pixels in it and the
  // plain colour around them; null when the compositor holds too many.
  ShmBuffer* Take(wl_shm* shm, gfx::Rect content, gfx::Pixel plain, bool narrow);
  // Write's way for rows each one colour, kept one pixel a row; false when it does not apply.
  bool WriteRows(wl_shm* shm, gfx::Rect area, gfx::PixelView from, gfx::Pixel plain);
  // The colour of row y (window pixels) of a narrow latest image.
  gfx::Pixel RowColour(int y) const;

  gfx::Rect cell_;
  int factor_ = 1;
  std::vector<std::unique_ptr<ShmBuffer>> buffers_;
  ShmBuffer* latest_ = nullptr;  // the pixels of content_; null when the tile is plain
  ShmBuffer* shown_ = nullptr;   // last committed
  gfx::Rect content_;            // window pixels
  gfx::Rect shownContent_;
  bool narrow_ = false;  // latest_ keeps one pixel a row of content_
  bool shownNarrow_ = false;
  gfx::Rect damage_;  // window pixels, since the last commit
  bool changed_ = false;
  wl_surface* surface_ = nullptr;
  wl_subsurface* subsurface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
};

}  // namespace backend
