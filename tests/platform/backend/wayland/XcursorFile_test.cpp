// Reading one pointer shape from a cursor theme's files, whole and damaged.
#include "platform/backend/wayland/XcursorFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/wayland/CursorTheme.h"

namespace backend {
namespace {

namespace fs = std::filesystem;

// Builds small Xcursor files in memory, writes them to a temporary directory and checks what
// ReadXcursor() and FindCursor() make of them. Xcursor() lays out a well-formed file from a list
// of Picture, and the damage tests overwrite or cut chosen bytes of it, so their offsets depend on
// that layout. Read() takes such bytes through a real file, because the reader works on a
// descriptor. The last test builds whole themes and points XCURSOR_PATH at them.
constexpr std::uint32_t kImage = 0xfffd0002, kComment = 0xfffe0001;

// The nominal size is what a picture is chosen by; width and height say how many pixels it has.
struct Picture {
  std::uint32_t nominal, width, height, hotX, hotY;
};

// Lowest byte first whatever the machine's own order: 0x10000 becomes 00 00 01 00.
void Word(std::string& bytes, std::uint32_t w) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>(w >> (8 * i)));
}

// An Xcursor file of the pictures (each filled with its nominal size as its pixels) after a
// comment.
std::string Xcursor(const std::vector<Picture>& pictures) {
  std::string bytes;
  Word(bytes, 0x72756358);
  Word(bytes, 16);
  Word(bytes, 0x10000);
  Word(bytes, static_cast<std::uint32_t>(pictures.size() + 1));
  // Positions are worked out before anything is written there. For kSizes the header and three
  // entries take 16 + 36 = 52 bytes, the comment 20, so the first image is at 72, the second at 72
  // + 36 + 4 * 576 = 2412, and the file ends at 11664.
  std::uint32_t at = 16 + 12 * static_cast<std::uint32_t>(pictures.size() + 1);
  Word(bytes, kComment);
  Word(bytes, 1);
  Word(bytes, at);
  at += 20;
  for (const Picture& p : pictures) {
    Word(bytes, kImage);
    Word(bytes, p.nominal);
    Word(bytes, at);
    at += 36 + 4 * p.width * p.height;
  }
  // Five words and no text: the 20 bytes allowed for above.
  for (std::uint32_t w : {20u, kComment, 1u, 1u, 0u}) Word(bytes, w);
  for (const Picture& p : pictures) {
    for (std::uint32_t w : {36u, kImage, p.nominal, 1u, p.width, p.height, p.hotX, p.hotY, 50u})
      Word(bytes, w);
    for (std::uint32_t i = 0; i < p.width * p.height; ++i) Word(bytes, p.nominal);
  }
  return bytes;
}

class XcursorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose into this array, so it cannot be a constant string.
    char pattern[] = "/tmp/comandos-xcursor-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement
    // and can be read at once.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::optional<CursorImage> Read(const std::string& bytes, int size) {
    Write(dir_ / "shape", bytes);
    const int fd = open((dir_ / "shape").c_str(), O_RDONLY | O_CLOEXEC);
    std::optional<CursorImage> picture = ReadXcursor(fd, size);
    close(fd);
    return picture;
  }

  fs::path dir_;
};

const std::vector<Picture> kSizes = {{24, 24, 24, 3, 4}, {48, 48, 48, 6, 8}};

TEST_F(XcursorTest, ThePictureOfTheNearestSizeIsRead) {
  struct Case {
    int size;
    std::uint32_t nominal;
  };
  // 8 and 200 lie outside the sizes there are; 40 is 8 away from 48 but 16 from 24.
  for (const Case c : {Case{24, 24}, Case{8, 24}, Case{40, 48}, Case{200, 48}}) {
    const std::optional<CursorImage> picture = Read(Xcursor(kSizes), c.size);
    ASSERT_TRUE(picture) << c.size;
    EXPECT_EQ(picture->width, static_cast<int>(c.nominal)) << c.size;
    EXPECT_EQ(picture->hotX, c.nominal == 24 ? 3 : 6);
    EXPECT_EQ(picture->hotY, c.nominal == 24 ? 4 : 8);
    ASSERT_EQ(picture->pixels.size(), c.nominal * c.nominal);
    // The last pixel shows both that the whole picture was read and which one it was.
    EXPECT_EQ(picture->pixels.back(), c.nominal);
  }
}

TEST_F(XcursorTest, ADamagedFileGivesNothing) {
  const std::string whole = Xcursor(kSizes);
  const auto with = [&](std::size_t offset, std::uint32_t w) {
    std::string bytes = whole;
    std::string word;
    Word(word, w);
    bytes.replace(offset, 4, word);
    return bytes;
  };
  // The first image's header starts after the file's header, three entries and the comment.
  const std::size_t image = 16 + 3 * 12 + 20;
  struct Case {
    const char* name;
    std::string bytes;
  };
  // All are read at size 24, so the first image is the one chosen and its damage counts. The
  // offset 16 + 12 + 8 is the position in the second entry, the first being the comment's. A
  // thousand entries would need 12016 bytes of a file of 11664, and the last case keeps 25 of 576
  // pixels.
  const Case cases[] = {
      {"empty", ""},
      {"cut in its header", whole.substr(0, 10)},
      {"not an Xcursor file", with(0, 0x12345678)},
      {"no entries", with(12, 0)},
      {"entries beyond any file", with(12, 0xFFFFFFFF)},
      {"more entries than the file holds", with(12, 1000)},
      {"an image beyond the end", with(16 + 12 + 8, 0xFFFFFF00)},
      {"an image header of another length", with(image, 40)},
      {"no width", with(image + 16, 0)},
      {"an enormous width", with(image + 16, 0x7FFFFFFF)},
      {"an enormous height", with(image + 20, 100000)},
      {"its hotspot outside", with(image + 24, 25)},
      {"its pixels cut short", whole.substr(0, image + 36 + 100)},
  };
  for (const Case& c : cases) EXPECT_FALSE(Read(c.bytes, 24)) << c.name;
}

// Bytes changed and cut anywhere, over and over: an answer or none, never a read beyond the
// file or beyond a pointer's size.
TEST_F(XcursorTest, ChangedBytesAnywhereGiveAPictureOfItsSizeOrNone) {
  const std::string whole = Xcursor(kSizes);
  // A fixed seed gives the same damage in each run, so a failure can be repeated.
  std::mt19937 random(17);
  for (int round = 0; round < 200; ++round) {
    std::string bytes = whole;
    for (int i = 0; i < 4; ++i)
      bytes[random() % bytes.size()] = static_cast<char>(random() % 4 == 0 ? 0xFF : random());
    // Every third round also cuts the file, possibly to nothing.
    if (round % 3 == 0) bytes.resize(random() % bytes.size());
    const std::optional<CursorImage> picture = Read(bytes, 24);
    if (!picture) continue;
    EXPECT_LE(picture->width, 256);
    EXPECT_LE(picture->height, 256);
    EXPECT_EQ(picture->pixels.size(), static_cast<std::size_t>(picture->width) * picture->height);
  }
}

TEST_F(XcursorTest, WhatIsNotARegularFileIsNotRead) {
  // Opening a directory for reading succeeds, so it is the reader that has to refuse it.
  const int fd = open(dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  EXPECT_FALSE(ReadXcursor(fd, 24));
  close(fd);
}

// Themes inheriting in a loop, a shape that is a pipe and one theme that has the shape.
TEST_F(XcursorTest, AThemeFindsItsShapeWhereItInheritsItFromAndNeverWaits) {
  Write(dir_ / "first" / "index.theme", "[Icon Theme]\nInherits=piped, second\n");
  Write(dir_ / "piped" / "index.theme", "[Icon Theme]\nInherits=first\n");
  fs::create_directories(dir_ / "piped" / "cursors");
  // Opening a pipe for reading normally blocks until someone writes, and nobody does here.
  ASSERT_EQ(mkfifo((dir_ / "piped" / "cursors" / "left_ptr").c_str(), 0600), 0);
  Write(dir_ / "second" / "index.theme", "[Icon Theme]\nInherits=first\n");
  // Only this theme has a usable shape, under the second name asked for. It is reached from
  // "first" alone, past the loop through "piped" and the space after the comma.
  Write(dir_ / "second" / "cursors" / "default", Xcursor(kSizes));
  Write(dir_ / "lonely" / "index.theme", "[Icon Theme]\nInherits=lonely,../second\n");
  const char* old = std::getenv("XCURSOR_PATH");
  // Copied, as setenv may make the pointer from getenv invalid.
  const std::string saved = old ? old : "";
  setenv("XCURSOR_PATH", ("/nowhere:" + dir_.string()).c_str(), 1);
  const std::optional<CursorImage> found = FindCursor("first", {"left_ptr", "default"}, 48);
  const std::optional<CursorImage> none = FindCursor("lonely", {"left_ptr", "default"}, 48);
  const std::optional<CursorImage> unnamed = FindCursor("../second", {"default"}, 48);
  // Put back before the assertions, since a failed ASSERT_TRUE returns and would leave the path to
  // later tests.
  if (old)
    setenv("XCURSOR_PATH", saved.c_str(), 1);
  else
    unsetenv("XCURSOR_PATH");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->width, 48);
  EXPECT_FALSE(none);
  EXPECT_FALSE(unnamed);
}

}  // namespace
}  // namespace backend
