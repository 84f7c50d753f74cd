#pragma once

#include <map>
#include <utility>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Component.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"

// A list of same-sized masked glyphs that commands and bar items refer to by index. It is read
// from the window description (its Bitmap data, in the common controls' stored form) and
// written back the same way.
//
// Glyphs are drawn in three forms: enabled (the opaque pixels copied), disabled (a flat
// clBtnShadow silhouette over the same silhouette in clBtnHighlight one pixel right and down,
// pure white pixels left out, so page and window insides let the background show), and raised
// (shifted one pixel up and left over a silhouette of itself in a darker colour one pixel right
// and down). Drawn at a position, a glyph takes its size at the screen's scale; every form can
// also be drawn at any size (a toolbar with large icons). Whole multiples of the size stay
// crisp, other sizes are filtered; the one-pixel offsets of the disabled and raised forms grow
// with the screen's scale too. An index outside 0..Count()-1 draws nothing.
class TImageList : public TComponent {
  COMANDOS_CLASS(TImageList, TComponent)
 public:
  explicit TImageList(TComponent* owner);

  // The size of every glyph. Changing it drops the glyphs, which no longer fit.
  int Width() const { return width_; }
  void SetWidth(int v);
  int Height() const { return height_; }
  void SetHeight(int v);
  // The growth step the stored form records.
  int AllocBy() const { return allocBy_; }
  void SetAllocBy(int v) { allocBy_ = v; }

  int Count() const { return static_cast<int>(images_.size()); }
  // Width() × Height() pixels; alpha 0 marks a transparent pixel.
  const gfx::Bitmap& Image(int index) const { return images_[index]; }
  // Appends a glyph; throws EInvalidOperation "Invalid image size" unless it is Width() × Height().
  void Add(gfx::Bitmap image);
  void Clear();

  void Draw(gfx::Canvas& canvas, int x, int y, int index, bool enabled = true) const;
  void DrawRaised(gfx::Canvas& canvas, int x, int y, int index, gfx::Color shadow) const;
  // The same, scaled to fill dst.
  void Draw(gfx::Canvas& canvas, gfx::Rect dst, int index, bool enabled = true) const;
  void DrawRaised(gfx::Canvas& canvas, gfx::Rect dst, int index, gfx::Color shadow) const;

 private:
  friend struct ImageListStorage;
  // The glyph at index at dst's size; nullptr for an index outside the list or a size too large.
  const gfx::Bitmap* Sized(int index, gfx::Rect dst) const;
  void DropScaled() { scaled_.clear(); }

  int width_ = 16;
  int height_ = 16;
  int allocBy_ = 4;
  std::vector<gfx::Bitmap> images_;
  // Glyphs scaled once for each size they are drawn at (the screen's small and large icons).
  mutable std::map<std::pair<int, int>, std::vector<gfx::Bitmap>> scaled_;
};
