// Text is rasterised as the font configuration says for the matched face: here one that turns
// antialiasing off for DejaVu Sans, asks for red-green-blue subpixels for DejaVu Serif and for
// no hinting for DejaVu Sans Mono. The configuration is set before the font library first
// starts, so these tests have a process of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/FontLibrary.h"
#include "platform/gfx/FontLookup.h"

namespace gfx {
namespace {

// The configuration in a folder of this process's own (the tests of this file run in parallel
// processes), removed when the process ends.
struct ConfigurationFolder {
  ConfigurationFolder() {
    std::filesystem::create_directories(dir);
    const auto path = dir / "fonts.conf";
    std::ofstream(path) << R"(<?xml version="1.0"?>
<fontconfig>
  <dir>/usr/share/fonts/truetype/dejavu</dir>
  <cachedir>)" << (dir / "cache").string()
                        << R"(</cachedir>
  <match target="font">
    <test name="family"><string>DejaVu Sans</string></test>
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
  </match>
  <match target="font">
    <test name="family"><string>DejaVu Serif</string></test>
    <edit name="rgba" mode="assign"><const>rgb</const></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
  </match>
  <match target="font">
    <test name="family"><string>DejaVu Sans Mono</string></test>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
  </match>
</fontconfig>
)";
    configured = setenv("FONTCONFIG_FILE", path.c_str(), 1) == 0;
  }
  ~ConfigurationFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("comandos-gfx-rendering-" + std::to_string(getpid()));
  bool configured = false;
};
const ConfigurationFolder kFolder;
const bool kConfigured = kFolder.configured;

// The colours "Ag" drawn in black on white leaves.
std::set<Pixel> Colours(const char* face) {
  Font font;
  font.name = face;
  font.height = -15;
  Bitmap bitmap(40, 24, ToPixel(clWhite));
  Canvas(bitmap.View()).DrawText(font, {2, 2}, "Ag", clBlack);
  std::set<Pixel> colours;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x) colours.insert(bitmap.At(x, y));
  return colours;
}

bool Grey(Pixel p) {
  return (p & 0xFF) == ((p >> 8) & 0xFF) && (p & 0xFF) == ((p >> 16) & 0xFF);
}

TEST(FontRenderingTest, WithoutAntialiasingTextIsTwoColours) {
  ASSERT_TRUE(kConfigured);
  EXPECT_EQ(Colours("DejaVu Sans"), (std::set<Pixel>{ToPixel(clWhite), ToPixel(clBlack)}));
}

TEST(FontRenderingTest, SubpixelRenderingGivesColouredEdges) {
  ASSERT_TRUE(kConfigured);
  const std::set<Pixel> colours = Colours("DejaVu Serif");
  EXPECT_TRUE(std::any_of(colours.begin(), colours.end(), [](Pixel p) { return !Grey(p); }));
}

TEST(FontRenderingTest, TheConfigurationDecidesHintingAndItsRenderingIsAppliedAtOnce) {
  ASSERT_TRUE(kConfigured);
  const std::set<Pixel> colours = Colours("DejaVu Sans Mono");
  EXPECT_GT(colours.size(), 2u);  // antialiased, in greys
  EXPECT_TRUE(std::all_of(colours.begin(), colours.end(), Grey));
  FontLookup lookup;
  const std::optional<FaceFile> mono = lookup.Find("DejaVu Sans Mono", false, false);
  ASSERT_TRUE(mono);
  EXPECT_EQ(lookup.RenderingOf(*mono, 15, false).hinting, Rendering::Hinting::None);
  // The configuration was read for these faces already: reading it again changes nothing.
  EXPECT_FALSE(FontLibrary::Instance().ApplyConfiguredRendering());
}

}  // namespace
}  // namespace gfx
