/*
 * Encodes a small bitmap to PNG and decodes it again with libpng, so the encoder is checked by an
 * independent reader. Further tests cover the error for an empty bitmap, writing to a file, and
 * the exception when the file cannot be created.
 */
#include "platform/gfx/Png.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/core/Exception.h"

namespace gfx {
namespace {

// The picture's pixels as 0xAARRGGBB, alpha 0xFF when the file has none.
Bitmap Decode(const std::vector<std::uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // A failed read gives an empty bitmap, which then shows up as a mismatch in the comparing test.
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_BGRA;  // in memory: B, G, R, A = one little-endian Pixel
  Bitmap bitmap(static_cast<int>(image.width), static_cast<int>(image.height));
  // A row stride of 0 means rows packed at the image's width, which is how the bitmap has to store
  // them for this to work.
  if (!png_image_finish_read(&image, nullptr, const_cast<Pixel*>(bitmap.Data()), 0, nullptr))
    return {};
  return bitmap;
}

Bitmap Sample() {
  // The pixel at (2, 1) is never set and keeps the opaque black fill.
  Bitmap b(3, 2, 0xFF000000);
  b.Set(0, 0, 0xFFFF0000);
  b.Set(1, 0, 0xFF00FF00);
  b.Set(2, 0, 0xFF0000FF);
  b.Set(0, 1, 0x00FFFFFF);  // transparent white
  b.Set(1, 1, 0xFF123456);
  return b;
}

TEST(PngTest, RgbKeepsColoursAndDropsAlpha) {
  const std::vector<std::uint8_t> png = EncodePng(Sample());
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png_sig_cmp(png.data(), 0, 8), 0);
  Bitmap expected = Sample();
  // Without an alpha channel the transparent pixel keeps its white and reads back opaque.
  expected.Set(0, 1, 0xFFFFFFFF);
  EXPECT_EQ(Decode(png), expected);
}

TEST(PngTest, RgbaKeepsAlpha) {
  EXPECT_EQ(Decode(EncodePng(Sample(), true)), Sample());
}

TEST(PngTest, EmptyBitmapIsAnError) {
  EXPECT_THROW(EncodePng(Bitmap()), Exception);
}

TEST(PngTest, WritePngWritesTheEncodedBytes) {
  // Of this process's own, so that parallel runs do not share it.
  const auto path = std::filesystem::temp_directory_path() /
                    ("comandos-gfx-png-test-" + std::to_string(getpid()) + ".png");
  WritePng(Sample(), path.string());
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  // Comparing with a second encoding relies on the same picture giving the same bytes each time.
  EXPECT_EQ(bytes, EncodePng(Sample()));
  std::filesystem::remove(path);
}

TEST(PngTest, WritePngReportsAFileThatCannotBeCreated) {
  const std::string path = "/nonexistent-directory/shot.png";
  try {
    WritePng(Sample(), path);
    FAIL() << "no exception";
  } catch (const EFCreateError& e) {
    EXPECT_NE(e.Message().find("Cannot create file \"" + path + "\""), std::string::npos)
        << e.Message();
  }
}

}  // namespace
}  // namespace gfx
