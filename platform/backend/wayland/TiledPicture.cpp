/*
 * Shows a window as one stretched pixel of the plain colour, with tiles above it where the drawing
 * differs. Draw and Fill cut an area into cells and have TileFor pick or merge a tile in each, but
 * a Fill with the plain colour empties or overpaints the tiles it meets. Commit hands the recorded
 * changes to the compositor, and Trim later drops images it has released. CanDraw lets the caller
 * wait for the compositor before drawing.
 */
#include "platform/backend/wayland/TiledPicture.h"

#include <wayland-client.h>

#include <algorithm>

#include "platform/backend/wayland/protocols/viewporter.h"

namespace backend {

namespace {

// A multiple of every whole scale (1 to 4), so that the cells lie on compositor units.
constexpr int kCellStep = 240;
constexpr int kMaxCells = 16;  // each way
constexpr std::size_t kMaxTilesPerCell = 4;

long long Area(gfx::Rect r) {
  return r.IsEmpty() ? 0 : static_cast<long long>(r.Width()) * r.Height();
}

// Whether a and b together take a rectangle little larger than both (bands one above another).
bool JoinWell(gfx::Rect a, gfx::Rect b) {
  // The union may exceed the two areas by an eighth: two 100 x 10 bands 2 pixels apart have a
  // union of 2200 for 2000, and 17600 <= 18000 joins them; 3 pixels apart the left side is 18400
  // and they stay separate.
  return Area(a.Union(b)) * 8 <= (Area(a) + Area(b)) * 9;
}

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
  // Rounded up, so that the longest side needs no more than 16 cells: 1920 pixels give cells of
  // 240 and 8 columns, 3841 give cells of 480 and 9 columns.
  cellSize_ = kCellStep * ((longest + span - 1) / span);
  columns_ = (size.width + cellSize_ - 1) / cellSize_;
  rows_ = (size.height + cellSize_ - 1) / cellSize_;
  cells_.resize(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_));
}

gfx::Rect TiledPicture::Cell(std::size_t index) const {
  const int column = static_cast<int>(index % static_cast<std::size_t>(columns_));
  const int row = static_cast<int>(index / static_cast<std::size_t>(columns_));
  // The last column and row stop at the window's edge: at a height of 1080 with cells of 240, row
  // 4 covers 960 to 1080.
  return {column * cellSize_, row * cellSize_, std::min(size_.width, (column + 1) * cellSize_),
          std::min(size_.height, (row + 1) * cellSize_)};
}

PictureTile* TiledPicture::TileFor(std::size_t index, gfx::Rect part) {
  Tiles& tiles = cells_[index];
  std::vector<PictureTile*> joined;
  gfx::Rect wanted = part;
  const auto gather = [&] {
    // Each join can enlarge wanted until it reaches a tile passed over before, so the scan repeats
    // until a pass adds none.
    for (bool grew = true; grew;) {
      grew = false;
      for (const std::unique_ptr<PictureTile>& tile : tiles) {
        const gfx::Rect held = tile->Content();
        if (held.IsEmpty() || std::find(joined.begin(), joined.end(), tile.get()) != joined.end())
          continue;
        if (held.Intersects(wanted) || JoinWell(held, wanted)) {
          joined.push_back(tile.get());
          wanted = wanted.Union(held);
          grew = true;
        }
      }
    }
  };
  gather();
  if (joined.empty()) {
    for (const std::unique_ptr<PictureTile>& tile : tiles)
      if (tile->Content().IsEmpty()) return tile.get();
    if (tiles.size() < kMaxTilesPerCell) {
      tiles.push_back(std::make_unique<PictureTile>(Cell(index), factor_));
      return tiles.back().get();
    }
    // Every tile is in use and none is near: the one whose rectangle gains the least area is
    // taken, then gather runs again because the larger rectangle may meet others.
    PictureTile* least = tiles.front().get();
    for (const std::unique_ptr<PictureTile>& tile : tiles)
      if (Area(tile->Content().Union(part)) - Area(tile->Content()) <
          Area(least->Content().Union(part)) - Area(least->Content()))
        least = tile.get();
    joined.push_back(least);
    wanted = part.Union(least->Content());
    gather();
  }
  PictureTile* into = joined.front();
  for (std::size_t i = 1; i < joined.size(); ++i) {
    const gfx::Rect moved = joined[i]->Content();
    const gfx::PixelView to = into->Writable(globals_.shm, moved, Plain());
    // Copied before the clearing, which would otherwise lose these pixels.
    joined[i]->PaintInto(to, moved.TopLeft());
    joined[i]->Clear();
  }
  return into;
}

template <typename F>
void TiledPicture::ForCells(gfx::Rect area, F&& f) const {
  area = area.Intersect({0, 0, size_.width, size_.height});
  if (area.IsEmpty()) return;
  // The right and bottom edges are exclusive, hence the - 1: with cells of 240, an area ending at
  // 240 stays in row 0 and one ending at 241 reaches row 1.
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
    // Every tile of the cell counts, even one away from area, since TileFor may merge it or pick
    // it.
    for (const std::unique_ptr<PictureTile>& tile : cells_[index])
      if (!tile->CanWrite()) can = false;
  });
  return can;
}

void TiledPicture::Draw(gfx::Rect area, gfx::PixelView pixels) {
  ForCells(area, [&](std::size_t index, gfx::Rect part) {
    // pixels starts at the corner of area as the caller gave it: with area.left at 200, the part
    // starting at 240 is read from column 40.
    const gfx::PixelView from = Part(pixels, part.Offset(-area.left, -area.top));
    // Plain pixels where no tile holds any need no keeping.
    const bool held =
        std::any_of(cells_[index].begin(), cells_[index].end(),
                    [&](const auto& tile) { return tile->Content().Intersects(part); });
    if (plain_ && !held && AllOf(from, *plain_)) return;
    TileFor(index, part)->Write(globals_.shm, part, from, Plain());
    changed_ = true;
  });
}

void TiledPicture::Fill(gfx::Rect area, gfx::Pixel colour) {
  area = area.Intersect({0, 0, size_.width, size_.height});
  if (area.IsEmpty()) return;
  const bool whole = area == gfx::Rect{0, 0, size_.width, size_.height};
  // The first fill sets the plain colour even when it covers only a part, and then goes on to the
  // cells below, which need plain_ to be set.
  if (whole || !plain_) {
    if (whole)
      for (const Tiles& tiles : cells_)
        for (const std::unique_ptr<PictureTile>& tile : tiles) tile->Clear();
    if (plain_ != colour) {
      plain_ = colour;
      plainChanged_ = true;
    }
    changed_ = true;
    if (whole) return;
  }
  ForCells(area, [&](std::size_t index, gfx::Rect part) {
    if (colour != *plain_) {
      // One row of the colour, for every row.
      std::vector<gfx::Pixel> row(static_cast<std::size_t>(part.Width()), colour);
      TileFor(index, part)
          ->Write(globals_.shm, part, {row.data(), part.Width(), part.Height(), 0}, Plain());
      changed_ = true;
      return;
    }
    // Only what the tiles hold there changes.
    for (const std::unique_ptr<PictureTile>& tile : cells_[index]) {
      const gfx::Rect held = tile->Content();
      if (!held.Intersects(part)) continue;
      changed_ = true;
      // Nothing the tile holds would differ from the plain colour, so it is emptied and TileFor
      // can use it again.
      if (part.Intersect(held) == held) {
        tile->Clear();
        continue;
      }
      const gfx::PixelView to = tile->Writable(globals_.shm, part.Intersect(held), colour);
      for (int y = 0; y < to.height; ++y) std::fill_n(to.Row(y), to.width, colour);
    }
  });
}

void TiledPicture::Commit() {
  if (!changed_) return;
  changed_ = false;
  for (const Tiles& tiles : cells_)
    for (const std::unique_ptr<PictureTile>& tile : tiles)
      tile->Commit(globals_.compositor, globals_.subcompositor, globals_.viewporter, surface_);
  // plainChanged_ starts true, so the first commit attaches an image even when nothing was filled;
  // without one the surface and the tiles above it would not show.
  if (!plainChanged_) return;
  plainChanged_ = false;
  // An image the compositor may still be reading must not be written, so a busy one is left alone
  // and another made.
  if (plainImages_.empty() || plainImages_.back()->Busy())
    plainImages_.push_back(std::make_unique<ShmBuffer>(globals_.shm, gfx::Size{1, 1}));
  ShmBuffer& image = *plainImages_.back();
  image.View({0, 0, 1, 1}).pixels[0] = Plain();
  wl_surface_attach(surface_, image.Buffer(), 0, 0);
  wl_surface_damage_buffer(surface_, 0, 0, 1, 1);
  // The destination is in compositor units: 1920 pixels at factor 2 become 960.
  wp_viewport_set_destination(viewport_, size_.width / factor_, size_.height / factor_);
  image.SetBusy();
}

bool TiledPicture::Trim() {
  bool holding = false;
  for (const Tiles& tiles : cells_)
    for (const std::unique_ptr<PictureTile>& tile : tiles)
      if (tile->Trim()) holding = true;
  if (plainImages_.size() > 1) {
    const ShmBuffer* latest = plainImages_.back().get();
    // The latest stays even when released, as the next change of colour can write into it again.
    std::erase_if(plainImages_, [&](const std::unique_ptr<ShmBuffer>& b) {
      return !b->Busy() && b.get() != latest;
    });
    // More than one left means that an older image is still busy.
    holding = holding || plainImages_.size() > 1;
  }
  return holding;
}

gfx::Bitmap TiledPicture::Picture() const {
  gfx::Bitmap picture(size_.width, size_.height, Plain());
  for (const Tiles& tiles : cells_)
    for (const std::unique_ptr<PictureTile>& tile : tiles) tile->PaintInto(picture.View(), {});
  return picture;
}

}  // namespace backend
