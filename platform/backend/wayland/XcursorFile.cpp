/*
 * Picks one picture out of a cursor file by positioned reads: the file header leads to the table
 * of contents, the chosen entry to an image header, and that to the pixels. The descriptor keeps
 * its offset and stays open for the caller. A short read or a failed check ends the whole read
 * with nullopt.
 */
#include "platform/backend/wayland/XcursorFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>

namespace backend {

namespace {

constexpr std::uint32_t kMagic = 0x72756358;  // "Xcur", little-endian
constexpr std::uint32_t kImageType = 0xfffd0002;
constexpr std::uint32_t kFileHeaderBytes = 16;
constexpr std::uint32_t kTocEntryBytes = 12;
constexpr std::uint32_t kImageHeaderBytes = 36;
// Themes have a few sizes with a few dozen frames each.
constexpr std::uint32_t kMaxTocEntries = 1024;
constexpr std::uint32_t kMaxExtent = 256;  // what a pointer picture may be each way

// Little-endian 32-bit words at offset; false where the file ends before them.
bool ReadWords(int fd, off_t offset, std::uint32_t* words, std::size_t count) {
  unsigned char bytes[kImageHeaderBytes];
  const std::size_t length = count * 4;
  // The buffer holds nine words, the largest header read here; a larger count is refused.
  if (length > sizeof bytes) return false;
  if (pread(fd, bytes, length, offset) != static_cast<ssize_t>(length)) return false;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* b = bytes + 4 * i;
    // The top byte is widened first, since shifted as an int it would reach the sign bit from 0x80
    // on. Bytes 02 00 fd ff give 0xfffd0002.
    words[i] = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  }
  return true;
}

}  // namespace

std::optional<CursorImage> ReadXcursor(int fd, int size) {
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto fileBytes = static_cast<std::uint64_t>(st.st_size);
  std::uint32_t header[4];
  if (!ReadWords(fd, 0, header, 4) || header[0] != kMagic || header[1] < kFileHeaderBytes)
    return std::nullopt;
  const std::uint32_t entries = header[3];
  // The sum is taken in 64 bits, so a header length near 2^32 cannot wrap past the check. A
  // 16-byte header with 3 entries needs 52 bytes.
  if (entries == 0 || entries > kMaxTocEntries ||
      header[1] + static_cast<std::uint64_t>(entries) * kTocEntryBytes > fileBytes)
    return std::nullopt;
  // The image nearest the size asked; among those of one size, the first (the first frame).
  std::optional<std::uint32_t> best;
  std::uint32_t bestSize = 0;
  for (std::uint32_t i = 0; i < entries; ++i) {
    std::uint32_t entry[3];
    if (!ReadWords(fd, header[1] + static_cast<off_t>(i) * kTocEntryBytes, entry, 3))
      return std::nullopt;
    if (entry[0] != kImageType) continue;
    const auto distance = [&](std::uint32_t nominal) {
      return std::llabs(static_cast<long long>(nominal) - size);
    };
    // Strictly nearer, so a tie keeps the earlier entry: for size 32, nominal 24 followed by 40
    // stays at 24.
    if (!best || distance(entry[1]) < distance(bestSize)) {
      best = entry[2];
      bestSize = entry[1];
    }
  }
  if (!best) return std::nullopt;
  std::uint32_t image[9];
  if (!ReadWords(fd, *best, image, 9)) return std::nullopt;
  const std::uint32_t width = image[4], height = image[5], hotX = image[6], hotY = image[7];
  if (image[0] != kImageHeaderBytes || image[1] != kImageType || width == 0 || height == 0 ||
      width > kMaxExtent || height > kMaxExtent || hotX > width || hotY > height)
    return std::nullopt;
  const std::uint64_t pixelBytes = static_cast<std::uint64_t>(width) * height * 4;
  const std::uint64_t start = static_cast<std::uint64_t>(*best) + kImageHeaderBytes;
  // Checked before the resize below, which the extent limit already holds to 256 * 256 * 4 =
  // 262144 bytes.
  if (start + pixelBytes > fileBytes) return std::nullopt;
  CursorImage picture;
  picture.width = static_cast<int>(width);
  picture.height = static_cast<int>(height);
  picture.hotX = static_cast<int>(hotX);
  picture.hotY = static_cast<int>(hotY);
  picture.pixels.resize(static_cast<std::size_t>(width) * height);
  if (pread(fd, picture.pixels.data(), pixelBytes, static_cast<off_t>(start)) !=
      static_cast<ssize_t>(pixelBytes))
    return std::nullopt;
  // The pixels were read raw as little-endian words, unlike the headers, which ReadWords assembles
  // byte by byte.
  if constexpr (std::endian::native == std::endian::big)
    for (std::uint32_t& p : picture.pixels) p = __builtin_bswap32(p);
  return picture;
}

}  // namespace backend
