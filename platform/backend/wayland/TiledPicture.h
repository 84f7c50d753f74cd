#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/backend/wayland/PictureTile.h"
#include "platform/backend/wayland/ShmBuffer.h"
#include "platform/backend/wayland/WaylandGlobals.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Geometry.h"

struct wl_surface;
struct wp_viewport;

namespace backend {

// A window's picture in little memory: most of a window is one plain colour, which a 1 x 1
// image stretched over the surface by its viewport shows, and the parts drawn otherwise are
// tiles above it (PictureTile), each holding no more than the rectangle around its drawing.
// The window is cut in at most 16 x 16 cells, so that drawing again copies at most a cell; a
// cell has up to 4 tiles, so that drawings apart in it (a bar's corner and a frame's edge) do
// not take the rectangle around both. The first colour filled in is the plain one (the one
// filled over the whole window, after); filling it in again clears the tiles there.
class TiledPicture {
 public:
  // size: the window's, in pixels, a multiple of factor (its pixels per compositor unit) each
  // way; surface and its viewport are the window's.
  TiledPicture(const WaylandGlobals& globals, wl_surface* surface, wp_viewport* viewport,
               gfx::Size size, int factor);
  TiledPicture(const TiledPicture&) = delete;
  TiledPicture& operator=(const TiledPicture&) = delete;

  gfx::Size Size() const { return size_; }
  int Factor() const { return factor_; }
  // Whether area (window pixels) can be drawn without an image the compositor still holds.
  bool CanDraw(gfx::Rect area) const;
  // Shows pixels (of area, window pixels) from the next commit on.
  void Draw(gfx::Rect area, gfx::PixelView pixels);
  void Fill(gfx::Rect area, gfx::Pixel colour);
  bool Changed() const { return changed_; }
  // Commits what changed to the tiles; it shows with the caller's commit of the surface.
  void Commit();
  // Frees the images the compositor let go; whether it still holds any it will give back.
  bool Trim();
  gfx::Bitmap Picture() const;

 private:
  using Tiles = std::vector<std::unique_ptr<PictureTile>>;
  gfx::Rect Cell(std::size_t index) const;
  // The tile of the cell to draw part in: the one whose content meets it (or that it would
  // join with little waste), the others it then meets moved into it; else a new one, or, with
  // the cell's tiles all used, the one that grows least.
  PictureTile* TileFor(std::size_t index, gfx::Rect part);
  // Calls f(index, part) for each cell area meets, with the part of area in it.
  template <typename F>
  void ForCells(gfx::Rect area, F&& f) const;
  gfx::Pixel Plain() const { return plain_.value_or(0); }

  const WaylandGlobals& globals_;
  wl_surface* surface_;
  wp_viewport* viewport_;
  gfx::Size size_;
  int factor_;
  int cellSize_;
  int columns_;
  int rows_;
  std::vector<Tiles> cells_;  // by row, then column
  std::optional<gfx::Pixel> plain_;
  std::vector<std::unique_ptr<ShmBuffer>> plainImages_;  // 1 x 1; the latest last
  bool plainChanged_ = true;
  bool changed_ = true;
};

}  // namespace backend
