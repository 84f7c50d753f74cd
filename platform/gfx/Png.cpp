/*
 * Converts a bitmap to PNG bytes through libpng's simplified interface and can store them as a
 * file. Pixels are first unpacked into a tight byte array, which libpng then compresses in memory;
 * the file is opened only after that has succeeded.
 */
#include "platform/gfx/Png.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/Exception.h"

namespace gfx {

std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap, bool withAlpha) {
  if (bitmap.IsEmpty()) throw Exception("Cannot encode an empty picture as PNG");
  const int channels = withAlpha ? 4 : 3;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height() * channels);
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      const Pixel p = bitmap.At(x, y);
      // A pixel holds alpha, red, green and blue from its top byte down, so 0x80112233 becomes 11
      // 22 33, then 80 when alpha is wanted.
      bytes.push_back(static_cast<std::uint8_t>(p >> 16));
      bytes.push_back(static_cast<std::uint8_t>(p >> 8));
      bytes.push_back(static_cast<std::uint8_t>(p));
      if (withAlpha) bytes.push_back(static_cast<std::uint8_t>(p >> 24));
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bitmap.Width());
  image.height = static_cast<png_uint_32>(bitmap.Height());
  image.format = withAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  // The first call measures, the second writes.
  png_alloc_size_t size = 0;
  // The row stride of 0 tells libpng that rows are packed without padding, as the loop above left
  // them.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, bytes.data(), 0, nullptr))
    throw Exception(std::string("Cannot encode the picture as PNG: ") + image.message);
  std::vector<std::uint8_t> png(size);
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, bytes.data(), 0, nullptr))
    throw Exception(std::string("Cannot encode the picture as PNG: ") + image.message);
  png.resize(size);
  return png;
}

void WritePng(const Bitmap& bitmap, const std::string& path, bool withAlpha) {
  const std::vector<std::uint8_t> png = EncodePng(bitmap, withAlpha);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw EFCreateError("Cannot create file \"" + path + "\". " + std::strerror(errno));
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  // Saved at once because fclose may overwrite errno.
  const int writeError = errno;
  // Buffered bytes may reach the disk only here, so a full disk can show up as a failed close
  // after a successful fwrite.
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    const int error = !written ? writeError : errno;
    std::remove(path.c_str());
    throw EFCreateError("Cannot write file \"" + path + "\". " + std::strerror(error));
  }
}

}  // namespace gfx
