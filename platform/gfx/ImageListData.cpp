#include "platform/gfx/ImageListData.h"

#include <limits>
#include <optional>

#include "platform/core/Exception.h"

namespace gfx {

namespace {

constexpr std::uint16_t kSignature = 0x4C49;  // "IL"
constexpr std::uint16_t kVersion = 0x0101;
constexpr std::uint16_t kBitmapSignature = 0x4D42;  // "BM"
// Device-dependent colour with a mask, as the platform's lists are created; only the mask bit
// matters for reading, since the pictures say their own depth.
constexpr std::uint16_t kFlags = 0x10FF;
constexpr std::uint16_t kFlagMask = 0x0001;
constexpr std::uint32_t kNoBackground = 0xFFFFFFFF;
constexpr int kColumns = 4;  // images per row of the tiled picture
constexpr int kFileHeaderSize = 14;
constexpr int kInfoHeaderSize = 40;
constexpr int kMaskPaletteSize = 8;
// The platform ends the block with this many zero bytes; readers do not need them.
constexpr int kTrailerSize = 22;
constexpr int kMaxField = std::numeric_limits<std::int16_t>::max();

[[noreturn]] void Fail() {
  throw EReadError("Failed to read ImageList data from stream");
}

// The capacity a list reaches when its images are added one by one: it starts with room for
// allocBy + 1 and, when full, grows to hold the new image and allocBy more. This is what the
// header records and what sizes the tiled picture.
int Capacity(int count, int allocBy) {
  int capacity = allocBy + 1;
  for (int i = 1; i <= count; ++i) {
    if (i > capacity) capacity = i + allocBy;
  }
  return capacity;
}

std::int64_t Stride(std::int64_t width, int bitsPerPixel) {
  return (width * bitsPerPixel + 31) / 32 * 4;
}

class Writer {
 public:
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U16(std::uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(std::uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Zeros(std::size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  // A bitmap file's two headers; the platform writes the headers' size as the file size.
  void BitmapHeaders(int width, int height, int bitsPerPixel, int paletteSize) {
    const std::uint32_t offset = kFileHeaderSize + kInfoHeaderSize + paletteSize;
    U16(kBitmapSignature);
    U32(offset);
    U32(0);
    U32(offset);
    U32(kInfoHeaderSize);
    U32(width);
    U32(height);
    U16(1);
    U16(bitsPerPixel);
    U32(0);  // uncompressed
    U32(static_cast<std::uint32_t>(Stride(width, bitsPerPixel) * height));
    Zeros(16);  // resolutions and colour counts
  }
  std::vector<std::uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
};

class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return data_.size() - pos_; }
  void Seek(std::size_t pos) {
    if (pos > data_.size()) Fail();
    pos_ = pos;
  }
  std::uint8_t U8() {
    if (Remaining() < 1) Fail();
    return data_[pos_++];
  }
  std::uint16_t U16() {
    const std::uint16_t lo = U8();
    return lo | (std::uint16_t(U8()) << 8);
  }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32() {
    const std::uint32_t lo = U16();
    return lo | (std::uint32_t(U16()) << 16);
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  const std::uint8_t* At(std::size_t pos) const { return data_.data() + pos; }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
};

// The pixels of one bitmap file inside the block, bottom row first.
struct StoredPicture {
  const std::uint8_t* bits = nullptr;
  std::int64_t stride = 0;
  int width = 0;
  int height = 0;
  const std::uint8_t* Row(int topDownY) const { return bits + (height - 1 - topDownY) * stride; }
};

// Reads a bitmap file of the given depth and width; a height of 0 accepts any positive height.
// Only the bottom-up uncompressed form is accepted: that is how the platform writes lists.
StoredPicture ReadBitmapFile(Reader& r, int bitsPerPixel, int width, int height) {
  const std::size_t start = r.Position();
  if (r.U16() != kBitmapSignature) Fail();
  r.U32();  // the headers' size, not the file's: nothing to check
  r.U32();
  const std::uint32_t offset = r.U32();
  const std::uint32_t infoSize = r.U32();
  const std::int32_t storedWidth = r.I32();
  const std::int32_t storedHeight = r.I32();
  if (r.U16() != 1 || r.U16() != bitsPerPixel || r.U32() != 0) Fail();
  if (infoSize < kInfoHeaderSize || offset < kFileHeaderSize + std::uint64_t(infoSize)) Fail();
  if (storedWidth != width || storedHeight <= 0 || (height != 0 && storedHeight != height)) Fail();

  StoredPicture picture;
  picture.width = storedWidth;
  picture.height = storedHeight;
  picture.stride = Stride(storedWidth, bitsPerPixel);
  const std::size_t bitsStart = start + offset;
  r.Seek(bitsStart);
  if (std::uint64_t(picture.stride) * std::uint64_t(storedHeight) > r.Remaining()) Fail();
  picture.bits = r.At(bitsStart);
  r.Seek(bitsStart + picture.stride * storedHeight);
  return picture;
}

}  // namespace

std::vector<std::uint8_t> EncodeImageList(const ImageListData& list) {
  // Every count and size must fit the header's 16-bit fields.
  if (list.width < 1 || list.height < 1 || list.width > kMaxField || list.height > kMaxField ||
      list.allocBy < 1 || list.allocBy > kMaxField || list.images.size() > kMaxField) {
    throw EInvalidOperation("Invalid image size");
  }
  const int count = static_cast<int>(list.images.size());
  for (const Bitmap& image : list.images) {
    if (image.Width() != list.width || image.Height() != list.height) {
      throw EInvalidOperation("Invalid image size");
    }
  }
  const int capacity = Capacity(count, list.allocBy);
  const std::int64_t rows = (capacity + kColumns - 1) / kColumns;
  const std::int64_t pictureHeight = rows * list.height;
  const int pictureWidth = kColumns * list.width;
  if (capacity > kMaxField || Stride(pictureWidth, 32) * pictureHeight > kMaxField * 65536LL) {
    throw EInvalidOperation("Invalid image size");
  }
  const int height = static_cast<int>(pictureHeight);

  // The pixel of the tiled picture at (x, y) from its top-left, or nothing for a free cell.
  auto pixelAt = [&](int x, int y) -> std::optional<Pixel> {
    const int cell = (y / list.height) * kColumns + x / list.width;
    if (cell >= count) return std::nullopt;
    return list.images[cell].At(x % list.width, y % list.height);
  };

  Writer w;
  w.U16(kSignature);
  w.U16(kVersion);
  w.U16(count);
  w.U16(capacity);
  w.U16(list.allocBy);
  w.U16(list.width);
  w.U16(list.height);
  w.U32(kNoBackground);
  w.U16(kFlags);
  for (int i = 0; i < 4; ++i) w.U16(0xFFFF);  // no overlay images

  w.BitmapHeaders(pictureWidth, height, 32, 0);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < pictureWidth; ++x) {
      const Pixel p = pixelAt(x, y).value_or(0);
      const Pixel stored = IsOpaque(p) ? p : 0;  // masked pixels keep colour 0
      w.U8(stored & 0xFF);
      w.U8((stored >> 8) & 0xFF);
      w.U8((stored >> 16) & 0xFF);
      w.U8(0);
    }
  }

  w.BitmapHeaders(pictureWidth, height, 1, kMaskPaletteSize);
  w.U32(0x00000000);  // black: opaque
  w.U32(0x00FFFFFF);  // white: transparent
  const int maskStride = static_cast<int>(Stride(pictureWidth, 1));
  for (int y = height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(maskStride, 0);
    for (int x = 0; x < pictureWidth; ++x) {
      const std::optional<Pixel> p = pixelAt(x, y);
      if (p && !IsOpaque(*p)) row[x / 8] |= 0x80 >> (x % 8);
    }
    for (std::uint8_t b : row) w.U8(b);
  }
  w.Zeros(kTrailerSize);
  return w.Take();
}

ImageListData DecodeImageList(std::span<const std::uint8_t> data) {
  Reader r(data);
  if (r.U16() != kSignature || r.U16() != kVersion) Fail();
  const int count = r.I16();
  const int capacity = r.I16();
  const int allocBy = r.I16();
  const int width = r.I16();
  const int height = r.I16();
  r.U32();  // background colour: the list draws transparently whatever it says
  const std::uint16_t flags = r.U16();
  for (int i = 0; i < 4; ++i) r.I16();  // overlay images: not used
  if (count < 0 || capacity < count || allocBy < 0 || width < 1 || height < 1) Fail();
  if (!(flags & kFlagMask)) Fail();

  const StoredPicture colour = ReadBitmapFile(r, 32, kColumns * width, 0);
  if (colour.height % height != 0 || std::int64_t(colour.height / height) * kColumns < count) {
    Fail();
  }
  const StoredPicture mask = ReadBitmapFile(r, 1, colour.width, colour.height);

  ImageListData list;
  list.width = width;
  list.height = height;
  list.allocBy = allocBy;
  list.images.reserve(count);
  for (int i = 0; i < count; ++i) {
    const int left = (i % kColumns) * width;
    const int top = (i / kColumns) * height;
    Bitmap& image = list.images.emplace_back(width, height);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* colourRow = colour.Row(top + y);
      const std::uint8_t* maskRow = mask.Row(top + y);
      for (int x = 0; x < width; ++x) {
        const int px = left + x;
        if (maskRow[px / 8] & (0x80 >> (px % 8))) continue;  // transparent: stays 0
        const std::uint8_t* bgr = colourRow + px * 4;
        image.Set(x, y, ToPixel(Rgb(bgr[2], bgr[1], bgr[0])));
      }
    }
  }
  return list;
}

}  // namespace gfx
