// With a font configuration that holds no fonts at all, text keeps usable metrics and draws
// nothing. Each test runs in a process of its own, so the configuration is set before the font
// library first starts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Font.h"

namespace gfx {
namespace {

const bool kNoFonts = [] {
  const auto path = std::filesystem::temp_directory_path() / "comandos-gfx-no-fonts.conf";
  std::ofstream(path) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
  setenv("FONTCONFIG_FILE", path.c_str(), 1);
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
