// With a font configuration that holds no fonts at all, text keeps usable metrics and draws
// nothing. Each test runs in a process of its own, so the configuration is set before the font
// library first starts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Font.h"

namespace gfx {
namespace {

// A file of this process's own: the tests run in parallel, and one's writing it must not
// meet another's reading it.
const bool kNoFonts = [] {
  const auto path = std::filesystem::temp_directory_path() /
                    ("comandos-gfx-no-fonts-" + std::to_string(getpid()) + ".conf");
  std::ofstream(path) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  setenv("FONTCONFIG_FILE", path.c_str(), 1);
  // Gone when the process ends; the font library reads it when it first starts.
  static const struct Remover {
    std::filesystem::path file;
    ~Remover() { std::filesystem::remove(file); }
  } remover{path};
  return true;
}();

TEST(FontWithoutFontsTest, MetricsStaySane) {
  ASSERT_TRUE(kNoFonts);
  const Font font;
  const FontMetrics m = MetricsOf(font);
  EXPECT_GE(m.height, 12);
  EXPECT_LE(m.height, 14);
  EXPECT_EQ(m.height, m.ascent + m.descent);
  EXPECT_GT(m.averageCharWidth, 0);
  EXPECT_EQ(TextWidth(font, "abc"), 3 * m.averageCharWidth);
  EXPECT_EQ(TextWidth(font, "a\tb"), 2 * m.averageCharWidth);
  EXPECT_EQ(EllipsizeText(font, "abcdef", 4 * m.averageCharWidth), "a...");
}

TEST(FontWithoutFontsTest, DrawingTextChangesNoPixel) {
  ASSERT_TRUE(kNoFonts);
  Font font;
  font.underline = false;
  Bitmap bitmap(60, 20, ToPixel(clWhite));
  Canvas canvas(bitmap.View());
  EXPECT_EQ(canvas.DrawText(font, {0, 0}, "Colar", clBlack), TextWidth(font, "Colar"));
  EXPECT_EQ(bitmap, Bitmap(60, 20, ToPixel(clWhite)));
}

}  // namespace
}  // namespace gfx
