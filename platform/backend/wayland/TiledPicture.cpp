#include "platform/backend/wayland/TiledPicture.h"

#include <wayland-client.h>

#include <algorithm>

#include "platform/backend/wayland/protocols/viewporter.h"

namespace backend {

namespace {

// A multiple of every whole scale (1 to 4), so that the cells lie on compositor units.
constexpr int kCellStep = 240;
constexpr int kMaxCells = 16;  // each way

bool AllOf(gfx::PixelView view, gfx::Pixel colour) {
  for (int y = 0; y < view.height; ++y)
    if (!std::all_of(view.Row(y), view.Row(y) + view.width,
                     [&](gfx::Pixel p) { return p == colour; }))
      return false;
  return true;
}

gfx::PixelView Part(gfx::PixelView view, gfx::Rect part) {
  return {view.Row(part.top) + part.left, part.Width(), part.Height(), view.stride};
}

}  // namespace

TiledPicture::TiledPicture(const WaylandGlobals& globals, wl_surface* surface,
                           wp_viewport* viewport, gfx::Size size, int factor)
    : globals_(globals), surface_(surface), viewport_(viewport), size_(size), factor_(factor) {
  const int longest = std::max({size.width, size.height, 1});
  const int span = kCellStep * kMaxCells;
  cellSize_ = kCellStep * ((longest + span - 1) / span);
  columns_ = (size.width + cellSize_ - 1) / cellSize_;
  rows_ = (size.height + cellSize_ - 1) / cellSize_;
  tiles_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
}

gfx::Rect TiledPicture::Cell(std::size_t index) const {
  const int column = static_cast<int>(index % static_cast<std::size_t>(columns_));
  const int row = static_cast<int>(index / static_cast<std::size_t>(columns_));
  return {column * cellSize_, row * cellSize_, std::min(size_.width, (column + 1) * cellSize_),
          std::min(size_.height, (row + 1) * cellSize_)};
}

std::unique_ptr<PictureTile>& TiledPicture::Made(std::size_t index) {
  std::unique_ptr<PictureTile>& tile = tiles_[index];
  if (!tile) tile = std::make_unique<PictureTile>(Cell(index), factor_);
  return tile;
}

template <typename F>
void TiledPicture::ForCells(gfx::Rect area, F&& f) const {
  area = area.Intersect({0, 0, size_.width, size_.height});
  if (area.IsEmpty()) return;
  for (int row = area.top / cellSize_; row <= (area.bottom - 1) / cellSize_; ++row) {
    for (int column = area.left / cellSize_; column <= (area.right - 1) / cellSize_; ++column) {
      const std::size_t index = static_cast<std::size_t>(row) * columns_ + column;
      f(index, area.Intersect(Cell(index)));
    }
  }
}

bool TiledPicture::CanDraw(gfx::Rect area) const {
  bool can = true;
  ForCells(area, [&](std::size_t index, gfx::Rect) {
    if (tiles_[index] && !tiles_[index]->CanWrite()) can = false;
  });
  return can;
}

void TiledPicture::Draw(gfx::Rect area, gfx::PixelView pixels) {
  ForCells(area, [&](std::size_t index, gfx::Rect part) {
    const gfx::PixelView from = Part(pixels, part.Offset(-area.left, -area.top));
    // Plain pixels where the tile holds none need no keeping.
    const PictureTile* tile = tiles_[index].get();
    if (plain_ && (!tile || !tile->Content().Intersects(part)) && AllOf(from, *plain_)) return;
    const gfx::PixelView to = Made(index)->Writable(globals_.shm, part, Plain());
    for (int y = 0; y < to.height; ++y) std::copy_n(from.Row(y), to.width, to.Row(y));
    changed_ = true;
  });
}

void TiledPicture::Fill(gfx::Rect area, gfx::Pixel colour) {
  area = area.Intersect({0, 0, size_.width, size_.height});
  if (area.IsEmpty()) return;
  const bool whole = area == gfx::Rect{0, 0, size_.width, size_.height};
  if (whole || !plain_) {
    if (whole)
      for (const std::unique_ptr<PictureTile>& tile : tiles_)
        if (tile) tile->Clear();
    if (plain_ != colour) {
      plain_ = colour;
      plainChanged_ = true;
    }
    changed_ = true;
    if (whole) return;
  }
  ForCells(area, [&](std::size_t index, gfx::Rect part) {
    PictureTile* tile = tiles_[index].get();
    if (colour == *plain_) {
      // Only what the tile holds there changes.
      const gfx::Rect held = tile ? tile->Content() : gfx::Rect{};
      if (!held.Intersects(part)) return;
      if (part.Intersect(held) == held) {
        tile->Clear();
        changed_ = true;
        return;
      }
      part = part.Intersect(held);
    }
    const gfx::PixelView to = Made(index)->Writable(globals_.shm, part, Plain());
    for (int y = 0; y < to.height; ++y) std::fill_n(to.Row(y), to.width, colour);
    changed_ = true;
  });
}

void TiledPicture::Commit() {
  if (!changed_) return;
  changed_ = false;
  for (const std::unique_ptr<PictureTile>& tile : tiles_)
    if (tile) tile->Commit(globals_.compositor, globals_.subcompositor, surface_);
  if (!plainChanged_) return;
  plainChanged_ = false;
  if (plainImages_.empty() || plainImages_.back()->Busy())
    plainImages_.push_back(std::make_unique<ShmBuffer>(globals_.shm, gfx::Size{1, 1}));
  ShmBuffer& image = *plainImages_.back();
  image.View({0, 0, 1, 1}).pixels[0] = Plain();
  wl_surface_attach(surface_, image.Buffer(), 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, 1, 1);
  wp_viewport_set_destination(viewport_, size_.width / factor_, size_.height / factor_);
  image.SetBusy();
}

bool TiledPicture::Trim() {
  bool holding = false;
  for (const std::unique_ptr<PictureTile>& tile : tiles_)
    if (tile && tile->Trim()) holding = true;
  if (plainImages_.size() > 1) {
    const ShmBuffer* latest = plainImages_.back().get();
    std::erase_if(plainImages_, [&](const std::unique_ptr<ShmBuffer>& b) {
      return !b->Busy() && b.get() != latest;
    });
    holding = holding || plainImages_.size() > 1;
  }
  return holding;
}

gfx::Bitmap TiledPicture::Picture() const {
  gfx::Bitmap picture(size_.width, size_.height, Plain());
  for (const std::unique_ptr<PictureTile>& tile : tiles_)
    if (tile) tile->PaintInto(picture.View());
  return picture;
}

}  // namespace backend
