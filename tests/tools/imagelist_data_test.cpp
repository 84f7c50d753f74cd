/*
 * Checks that image lists are encoded to an exact byte layout and decoded from it again.
 * EightGlyphs supplies the usual input, the small U16/U32 helpers read and patch little-endian
 * fields, and the offsets below locate the parts of the block. The damage table takes a valid
 * block, spoils one aspect of it, and expects the same read error each time.
 */
#include "platform/gfx/ImageListData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>

#include "platform/core/Exception.h"

namespace gfx {
namespace {

// The sum is 28 header bytes, 54 + 12288 for the colour bitmap, 62 + 384 for the mask and 22 of
// padding: 12838. The picture is 64 x 48, so colour takes 64 * 48 * 4 bytes and the mask 64 / 8 *
// 48.
constexpr std::size_t kBlockSize = 12838;  // eight 16 x 16 glyphs
// 28 + 54: the colour pixels follow the list header and the bitmap's own headers.
constexpr std::size_t kColourBits = 82;
// 82 + 12288, directly after the colour pixels.
constexpr std::size_t kMaskFile = 12370;
// 12370 + 62; the mask's headers are 8 bytes longer because of its two palette entries.
constexpr std::size_t kMaskBits = 12432;

// Eight glyphs with every pixel telling its glyph and place, and some transparent ones.
ImageListData EightGlyphs() {
  ImageListData list;
  for (int i = 0; i < 8; ++i) {
    Bitmap& image = list.images.emplace_back(16, 16);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // Skipped pixels stay transparent, and adding i shifts their pattern from glyph to glyph.
        // The largest components are 7 * 30 = 210 and 15 * 16 = 240, so each fits a byte.
        if ((x + y + i) % 5 != 0) image.Set(x, y, ToPixel(Rgb(i * 30, x * 16, y * 16)));
      }
    }
  }
  return list;
}

std::uint32_t U32At(const std::vector<std::uint8_t>& b, std::size_t at) {
  // The top byte is widened to unsigned first, since shifting it as an int could reach the sign
  // bit.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t U16At(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}
void PutU16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v) {
  b[at] = v & 0xFF;
  b[at + 1] = v >> 8;
}
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
  PutU16(b, at, v & 0xFFFF);
  PutU16(b, at + 2, v >> 16);
}

TEST(ImageListData, EightGlyphsRoundTripThroughTheStoredBlock) {
  const ImageListData list = EightGlyphs();
  const std::vector<std::uint8_t> block = EncodeImageList(list);
  ASSERT_EQ(block.size(), kBlockSize);
  EXPECT_EQ(DecodeImageList(block), list);
}

TEST(ImageListData, HeaderAndBitmapFilesAreTheStoredLayout) {
  const std::vector<std::uint8_t> b = EncodeImageList(EightGlyphs());
  // Count 8 and capacity 10 are stored separately; at four glyphs to a row, ten cells need three
  // rows, which makes the picture 48 high.
  const std::vector<std::uint8_t> header = {
      'I',  'L',  0x01, 0x01, 8,    0,    10,   0,    4,    0,    16,   0,    16,   0,
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x10, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  EXPECT_TRUE(std::equal(header.begin(), header.end(), b.begin()));

  struct File {
    std::size_t at;
    std::uint32_t size, offset;
    std::uint16_t bits;
    std::uint32_t imageSize;
  };
  // The size field holds only the headers' length, 54 or 62, and so equals the pixel offset; the
  // pixels are counted in imageSize alone.
  for (const File f : {File{28, 54, 54, 32, 12288}, File{kMaskFile, 62, 62, 1, 384}}) {
    SCOPED_TRACE(f.at);
    EXPECT_EQ(U16At(b, f.at), 0x4D42);
    EXPECT_EQ(U32At(b, f.at + 2), f.size);
    EXPECT_EQ(U32At(b, f.at + 6), 0u);
    EXPECT_EQ(U32At(b, f.at + 10), f.offset);
    EXPECT_EQ(U32At(b, f.at + 14), 40u);
    EXPECT_EQ(U32At(b, f.at + 18), 64u);
    EXPECT_EQ(U32At(b, f.at + 22), 48u);
    EXPECT_EQ(U16At(b, f.at + 26), 1);
    EXPECT_EQ(U16At(b, f.at + 28), f.bits);
    EXPECT_EQ(U32At(b, f.at + 30), 0u);
    EXPECT_EQ(U32At(b, f.at + 34), f.imageSize);
  }
  EXPECT_EQ(U32At(b, kMaskFile + 54), 0x00000000u);
  EXPECT_EQ(U32At(b, kMaskFile + 58), 0x00FFFFFFu);
  EXPECT_TRUE(std::all_of(b.end() - 22, b.end(), [](std::uint8_t v) { return v == 0; }));
}

TEST(ImageListData, GlyphsAreTiledFourToARowFromThePicturesTop) {
  ImageListData list;
  for (int i = 0; i < 8; ++i) list.images.emplace_back(16, 16);  // all transparent
  list.images[0].Set(0, 0, ToPixel(Rgb(1, 2, 3)));
  list.images[5].Set(3, 2, ToPixel(Rgb(4, 5, 6)));
  const std::vector<std::uint8_t> b = EncodeImageList(list);

  // Rows are stored bottom-up: the top row, y = 0, is stored row 47 and starts 47 * 64 * 4 = 12032
  // bytes into the pixels.
  auto colourAt = [&](int x, int y) { return U32At(b, kColourBits + ((47 - y) * 64 + x) * 4); };
  auto maskAt = [&](int x, int y) {
    // Eight pixels share a byte, the leftmost in the highest bit. For (19, 18) that is byte 29 * 8
    // + 2 = 234 of the mask, bit 7 - 3 = 4.
    return (b[kMaskBits + (47 - y) * 8 + x / 8] >> (7 - x % 8)) & 1;
  };
  EXPECT_EQ(colourAt(0, 0), 0x00010203u);  // blue, green, red, 0
  EXPECT_EQ(maskAt(0, 0), 0);
  // Glyph 5 lies in column 5 % 4 = 1 and row 5 / 4 = 1, so its origin is (16, 16).
  EXPECT_EQ(colourAt(16 + 3, 16 + 2), 0x00040506u);
  EXPECT_EQ(maskAt(16 + 3, 16 + 2), 0);
  EXPECT_EQ(colourAt(1, 0), 0u);  // transparent: colour 0, mask 1
  EXPECT_EQ(maskAt(1, 0), 1);
  for (int x = 0; x < 64; ++x) {  // the four free cells: colour 0, mask 0
    EXPECT_EQ(colourAt(x, 40), 0u);
    EXPECT_EQ(maskAt(x, 40), 0);
  }
}

TEST(ImageListData, RefusesImagesOfAnotherSize) {
  ImageListData list = EightGlyphs();
  list.images[3] = Bitmap(16, 15);
  EXPECT_THROW(EncodeImageList(list), EInvalidOperation);
}

TEST(ImageListData, TheTrailingPaddingIsNotNeededToRead) {
  const ImageListData list = EightGlyphs();
  std::vector<std::uint8_t> block = EncodeImageList(list);
  // Leaves 12816 bytes, ending exactly at the last mask byte.
  block.resize(block.size() - 22);
  EXPECT_EQ(DecodeImageList(block), list);
}

struct Damage {
  const char* what;
  std::function<void(std::vector<std::uint8_t>&)> apply;
};

class DamagedImageList : public testing::TestWithParam<Damage> {};

TEST_P(DamagedImageList, FailsWithTheReadError) {
  std::vector<std::uint8_t> block = EncodeImageList(EightGlyphs());
  GetParam().apply(block);
  try {
    DecodeImageList(block);
    FAIL() << "decoded a damaged block";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Failed to read ImageList data from stream");
  }
}

auto Truncate(std::size_t size) {
  // The size is captured by value because the function runs later, inside the test.
  return [size](std::vector<std::uint8_t>& b) { b.resize(size); };
}
auto Set16(std::size_t at, std::uint16_t v) {
  return [=](std::vector<std::uint8_t>& b) { PutU16(b, at, v); };
}
auto Set32(std::size_t at, std::uint32_t v) {
  return [=](std::vector<std::uint8_t>& b) { PutU32(b, at, v); };
}

// The cuts fall in successive parts of the block; kBlockSize - 23 removes the padding and one mask
// byte. Field values are chosen to miss narrowly: count 11 exceeds capacity 10, width 17 needs 68
// pixels a row instead of 64, and 48 is not a multiple of 15. 0xFFFFFFD0 is -48 as a signed
// height, which marks a top-down bitmap.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedImageList,
    testing::Values(
        Damage{"empty", Truncate(0)}, Damage{"half a signature", Truncate(1)},
        Damage{"header cut", Truncate(27)}, Damage{"no pictures", Truncate(28)},
        Damage{"colour header cut", Truncate(60)}, Damage{"colour pixels cut", Truncate(5000)},
        Damage{"no mask", Truncate(kMaskFile)}, Damage{"mask bits cut", Truncate(kBlockSize - 23)},
        Damage{"signature", Set16(0, 0x4D42)}, Damage{"version", Set16(2, 0x0102)},
        Damage{"negative count", Set16(4, 0xFFFF)}, Damage{"count above capacity", Set16(4, 11)},
        Damage{"count beyond the picture",
               [](auto& b) {
                 // Capacity is raised along with the count, so only the picture's 4 * 3 = 12 cells
                 // give the mistake away.
                 PutU16(b, 4, 13);
                 PutU16(b, 6, 13);
               }},
        Damage{"zero width", Set16(10, 0)}, Damage{"width not the picture's", Set16(10, 17)},
        Damage{"height not dividing the picture", Set16(12, 15)},
        Damage{"not masked", Set16(18, 0x10FE)},
        Damage{"colour not a bitmap file", Set16(28, 0x4949)},
        Damage{"colour depth", Set16(28 + 28, 24)}, Damage{"colour planes", Set16(28 + 26, 2)},
        Damage{"colour compressed", Set32(28 + 30, 1)},
        Damage{"colour info header too small", Set32(28 + 14, 12)},
        Damage{"colour pixels beyond the end", Set32(28 + 10, 0xFFFFFFF0)},
        Damage{"colour top-down", Set32(28 + 22, 0xFFFFFFD0)},
        Damage{"huge picture", Set32(28 + 22, 0x7FFFFFF0)},
        Damage{"huge glyphs",
               [](auto& b) {
                 // The picture width is kept at four glyphs and its height at one, so those fields
                 // agree. The pixels would need over 17 billion bytes, more than 32 bits can
                 // count.
                 PutU16(b, 10, 0x7FFF);
                 PutU16(b, 12, 0x7FFF);
                 PutU32(b, 28 + 18, 4 * 0x7FFF);
                 PutU32(b, 28 + 22, 0x7FFF);
               }},
        Damage{"mask depth", Set16(kMaskFile + 28, 8)},
        Damage{"mask width", Set32(kMaskFile + 18, 32)},
        Damage{"mask height", Set32(kMaskFile + 22, 47)}),
    [](const testing::TestParamInfo<Damage>& info) {
      // Test names may hold only letters, digits and underscores, so "half a signature" becomes
      // half_a_signature. Descriptions must stay distinct after this replacement, as names have to
      // be unique.
      std::string name;
      for (const char* c = info.param.what; *c; ++c) name += std::isalnum(*c) ? *c : '_';
      return name;
    });

}  // namespace
}  // namespace gfx
