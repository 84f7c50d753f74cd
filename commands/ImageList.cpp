/*
 * Stores a list of equally sized glyphs and draws them in enabled, disabled and raised form. The
 * x, y overloads build a rectangle of the list's own glyph size and pass it to the rectangle
 * overloads, which get their bitmap from Sized and return without drawing when it gives nullptr.
 * Add and the size setters keep every glyph at Width × Height, while ImageListStorage replaces
 * size and glyphs together from stored data.
 */
#include "commands/ImageList.h"

#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"
#include "platform/gfx/ImageListData.h"

// The Bitmap data, in the stored form of the common controls.
struct ImageListStorage {
  static void Read(TImageList& list, const stream::Value& v) {
    if (v.kind != stream::ValueKind::Binary)
      throw EReadError("Failed to read ImageList data from stream");
    // Decoding into a local first means that an exception thrown there leaves the list as it was.
    gfx::ImageListData data = gfx::DecodeImageList(v.bytes);
    // The fields are set directly because SetWidth and SetHeight would clear the glyphs on a
    // change of size.
    list.width_ = data.width;
    list.height_ = data.height;
    list.allocBy_ = data.allocBy;
    list.images_ = std::move(data.images);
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
  // The mask drops the top eight bits, so 0xFFFFFFFF and 0x00FFFFFF both count as white.
  return (p & 0xFFFFFF) == 0xFFFFFF;
}

// Far beyond any icon size; a larger glyph is not drawn rather than claim memory for it.
constexpr int kMaxDrawnExtent = 1024;

}  // namespace

TImageList::TImageList(TComponent* owner) : TComponent(owner) {}

void TImageList::SetWidth(int v) {
  if (v == width_) return;
  width_ = v;
  images_.clear();
}

void TImageList::SetHeight(int v) {
  if (v == height_) return;
  height_ = v;
  images_.clear();
}

void TImageList::Add(gfx::Bitmap image) {
  if (image.Width() != width_ || image.Height() != height_)
    throw EInvalidOperation("Invalid image size");
  images_.push_back(std::move(image));
}

void TImageList::Draw(gfx::Canvas& canvas, int x, int y, int index, bool enabled) const {
  Draw(canvas, gfx::Rect::FromXYWH(x, y, width_, height_), index, enabled);
}

void TImageList::DrawRaised(gfx::Canvas& canvas, int x, int y, int index, gfx::Color shadow) const {
  DrawRaised(canvas, gfx::Rect::FromXYWH(x, y, width_, height_), index, shadow);
}

void TImageList::Draw(gfx::Canvas& canvas, gfx::Rect dst, int index, bool enabled) const {
  gfx::Bitmap scratch;
  const gfx::Bitmap* image = Sized(index, dst, scratch);
  if (!image) return;
  const gfx::Point at = dst.TopLeft();
  if (enabled) {
    canvas.DrawBitmap(*image, image->Bounds(), at);
    return;
  }
  // The highlight must go first: the shadow silhouette then covers most of it and leaves a light
  // edge at the right and bottom.
  canvas.DrawSilhouette(*image, image->Bounds(), at + gfx::Point{1, 1}, gfx::clBtnHighlight,
                        IsWhite);
  canvas.DrawSilhouette(*image, image->Bounds(), at, gfx::clBtnShadow, IsWhite);
}

void TImageList::DrawRaised(gfx::Canvas& canvas, gfx::Rect dst, int index,
                            gfx::Color shadow) const {
  gfx::Bitmap scratch;
  const gfx::Bitmap* image = Sized(index, dst, scratch);
  if (!image) return;
  const gfx::Point at = dst.TopLeft();
  canvas.DrawSilhouette(*image, image->Bounds(), at + gfx::Point{1, 1}, shadow);
  // Glyph and silhouette end up two pixels apart: with dst at (10, 10) the glyph starts at (9, 9)
  // and the silhouette at (11, 11), so the drawing reaches one pixel beyond dst.
  canvas.DrawBitmap(*image, image->Bounds(), at - gfx::Point{1, 1});
}

// The result points either into images_ or at the caller's scratch, so it is valid only while
// scratch lives and the list stays unchanged.
const gfx::Bitmap* TImageList::Sized(int index, gfx::Rect dst, gfx::Bitmap& scratch) const {
  if (index < 0 || index >= Count() || dst.IsEmpty()) return nullptr;
  const gfx::Bitmap& image = images_[index];
  if (dst.Width() == image.Width() && dst.Height() == image.Height()) return &image;
  // Checked after the same-size case, so the limit applies to stretched copies only and a glyph at
  // its stored size needs no memory.
  if (dst.Width() > kMaxDrawnExtent || dst.Height() > kMaxDrawnExtent) return nullptr;
  scratch = gfx::Bitmap(dst.Width(), dst.Height());
  gfx::Canvas(scratch.View()).StretchBitmap(image, image.Bounds(), scratch.Bounds());
  return &scratch;
}
