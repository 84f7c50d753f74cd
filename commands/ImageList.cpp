/*
 * Stores the glyphs at their original size and draws them through a small cache of scaled copies.
 * The position overloads work out a screen-scaled rectangle and pass it to the rectangle
 * overloads, which get their bitmap from Sized. Whatever changes the glyphs also empties the
 * cache, so that no stale copy is drawn.
 */
#include "commands/ImageList.h"

#include <algorithm>

#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"
#include "platform/gfx/BitmapScaling.h"
#include "platform/gfx/ImageListData.h"
#include "platform/wm/ScreenScale.h"

// The Bitmap data, in the stored form of the common controls.
struct ImageListStorage {
  static void Read(TImageList& list, const stream::Value& v) {
    if (v.kind != stream::ValueKind::Binary)
      throw EReadError("Failed to read ImageList data from stream");
    // Decoded into a local first, so a decoder that throws leaves the list as it was.
    gfx::ImageListData data = gfx::DecodeImageList(v.bytes);
    list.width_ = data.width;
    list.height_ = data.height;
    list.allocBy_ = data.allocBy;
    list.images_ = std::move(data.images);
    list.DropScaled();
  }

  static std::optional<stream::Value> Write(const TImageList& list) {
    if (list.images_.empty()) return std::nullopt;
    return stream::Value::Bytes(
        gfx::EncodeImageList({list.width_, list.height_, list.allocBy_, list.images_}));
  }
};

COMANDOS_REGISTER_COMPONENT(TImageList, TComponent, [](PropertyTable<TImageList>& p) {
  p.Integer("AllocBy", 4, &TImageList::AllocBy, &TImageList::SetAllocBy);
  p.Integer("Height", 16, &TImageList::Height, &TImageList::SetHeight);
  p.Integer("Width", 16, &TImageList::Width, &TImageList::SetWidth);
  p.Defined("Bitmap", &ImageListStorage::Read, &ImageListStorage::Write);
})

namespace {

bool IsWhite(gfx::Pixel p) {
  // Compares the low 24 bits only, so 0x80FFFFFF counts as white and 0xFFFFFFFE does not.
  return (p & 0xFFFFFF) == 0xFFFFFF;
}

// Drawn at more sizes than the screen's small and large icons, the glyphs are scaled afresh.
constexpr std::size_t kMaxScaledSizes = 4;

}  // namespace

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

void TImageList::SetWidth(int v) {
  // Setting the same width again must return early, or Clear would throw the glyphs away.
  if (v == width_) return;
  width_ = v;
  Clear();
}

void TImageList::SetHeight(int v) {
  if (v == height_) return;
  height_ = v;
  Clear();
}

void TImageList::Add(gfx::Bitmap image) {
  if (image.Width() != width_ || image.Height() != height_)
    throw EInvalidOperation("Invalid image size");
  images_.push_back(std::move(image));
  DropScaled();
}

void TImageList::Clear() {
  images_.clear();
  DropScaled();
}

void TImageList::Draw(gfx::Canvas& canvas, int x, int y, int index, bool enabled) const {
  const gfx::Size size = ScreenScaled(gfx::Size{width_, height_});
  Draw(canvas, gfx::Rect::FromXYWH(x, y, size.width, size.height), index, enabled);
}

void TImageList::DrawRaised(gfx::Canvas& canvas, int x, int y, int index, gfx::Color shadow) const {
  const gfx::Size size = ScreenScaled(gfx::Size{width_, height_});
  DrawRaised(canvas, gfx::Rect::FromXYWH(x, y, size.width, size.height), index, shadow);
}

void TImageList::Draw(gfx::Canvas& canvas, gfx::Rect dst, int index, bool enabled) const {
  const gfx::Bitmap* image = Sized(index, dst);
  if (!image) return;
  const gfx::Point at = dst.TopLeft();
  if (enabled) {
    canvas.DrawBitmap(*image, image->Bounds(), at);
    return;
  }
  // At least one pixel, or the highlight would lie exactly under the shadow and vanish.
  const int offset = std::max(1, ScreenScaled(1));
  // The highlight goes first, so the shadow silhouette covers it where they overlap.
  canvas.DrawSilhouette(*image, image->Bounds(), at + gfx::Point{offset, offset},
                        gfx::clBtnHighlight, IsWhite);
  canvas.DrawSilhouette(*image, image->Bounds(), at, gfx::clBtnShadow, IsWhite);
}

void TImageList::DrawRaised(gfx::Canvas& canvas, gfx::Rect dst, int index,
                            gfx::Color shadow) const {
  const gfx::Bitmap* image = Sized(index, dst);
  if (!image) return;
  const gfx::Point at = dst.TopLeft();
  const int offset = std::max(1, ScreenScaled(1));
  canvas.DrawSilhouette(*image, image->Bounds(), at + gfx::Point{offset, offset}, shadow);
  // With an offset of 1 and dst at (10, 10), the silhouette lands at (11, 11) and the glyph at (9,
  // 9), two pixels apart each way.
  canvas.DrawBitmap(*image, image->Bounds(), at - gfx::Point{offset, offset});
}

// The result points into images_ or scaled_, so use it before the list changes or another size is
// requested, which may empty the cache.
const gfx::Bitmap* TImageList::Sized(int index, gfx::Rect dst) const {
  if (index < 0 || index >= Count() || dst.IsEmpty()) return nullptr;
  const gfx::Bitmap& image = images_[index];
  // Tested before the extent limit, so a glyph at its own size is drawn without scaling or
  // caching.
  if (dst.Width() == image.Width() && dst.Height() == image.Height()) return &image;
  if (dst.Width() > gfx::kMaxScaledExtent || dst.Height() > gfx::kMaxScaledExtent) return nullptr;
  const std::pair<int, int> key{dst.Width(), dst.Height()};
  // A fifth size empties the whole cache; a size already present leaves it alone.
  if (!scaled_.contains(key) && scaled_.size() >= kMaxScaledSizes) scaled_.clear();
  std::vector<gfx::Bitmap>& sized = scaled_[key];
  // Adds empty bitmaps as placeholders; each glyph is scaled only when first drawn at this size.
  sized.resize(images_.size());
  gfx::Bitmap& scaled = sized[static_cast<std::size_t>(index)];
  if (scaled.IsEmpty()) {
    // Drawing keys on alpha: filtered edges become opaque or transparent again.
    scaled = gfx::ScaleBitmap(image, dst.GetSize());
    gfx::KeyAlpha(scaled);
  }
  return &scaled;
}
