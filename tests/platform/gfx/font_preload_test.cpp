// A font preloaded on a thread of its own, as the program does at start. Each test runs in a
// process of its own, so the preload is the font library's first work.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/FontLibrary.h"

namespace gfx {
namespace {

constexpr char kText[] = "Trabalhando com ActionManager";

// How the text draws: the rows and columns it darkens.
std::string Drawn(const Font& font) {
  Bitmap bitmap(200, 20, ToPixel(clWhite));
  Canvas canvas(bitmap.View());
  canvas.DrawText(font, {2, 2}, kText, clBlack);
  std::string marks;
  for (int y = 0; y < bitmap.Height(); ++y)
    for (int x = 0; x < bitmap.Width(); ++x)
      marks += bitmap.At(x, y) == ToPixel(clWhite) ? '.' : '#';
  return marks;
}

TEST(FontPreloadTest, UsedAtOnceItWaitsAndHasTheFaceTheConfigurationChooses) {
  const Font window;  // the classic name, found in the caches fc-cache keeps
  FontLibrary::Instance().Preload(window);
  // Straight away, from this thread, while the preload may still be at work.
  const int width = TextWidth(window, kText);
  const FontMetrics metrics = MetricsOf(window);
  const std::string drawn = Drawn(window);
  Font configured;  // the same face by its own name, which fontconfig's own match finds
  configured.name = "DejaVu Sans";
  EXPECT_EQ(width, TextWidth(configured, kText));
  EXPECT_EQ(metrics.height, MetricsOf(configured).height);
  EXPECT_EQ(metrics.averageCharWidth, MetricsOf(configured).averageCharWidth);
  EXPECT_EQ(drawn, Drawn(configured));
  EXPECT_NE(drawn.find('#'), std::string::npos);
}

// The file of the face a configuration matches for "sans", and how many fonts it lists.
struct Matched {
  std::string sansFile;
  int fonts = 0;
};
Matched MatchedBy(FcConfig* config) {
  Matched matched;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans"));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* font = FcFontMatch(config, pattern, &result)) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch)
      matched.sansFile = reinterpret_cast<const char*>(file);
    FcPatternDestroy(font);
  }
  FcPatternDestroy(pattern);
  FcPattern* all = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FILE, nullptr);
  if (FcFontSet* list = FcFontList(config, all, objects)) {
    matched.fonts = list->nfont;
    FcFontSetDestroy(list);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(all);
  return matched;
}

TEST(FontPreloadTest, LeavesOtherLibrariesTheSystemsFontConfiguration) {
  // The libraries that share the process (the title bars' text on a desktop that has the
  // program draw them) use fontconfig's current configuration, which the font library's own
  // lookups must leave as the system's.
  FontLibrary::Instance().Preload(Font{});
  Font bold;
  bold.bold = true;
  FontLibrary::Instance().Resolve(bold);
  FcConfig* system = FcInitLoadConfigAndFonts();
  ASSERT_NE(system, nullptr);
  const Matched expected = MatchedBy(system);
  FcConfigDestroy(system);
  ASSERT_FALSE(expected.sansFile.empty());
  ASSERT_GT(expected.fonts, 0);
  const Matched current = MatchedBy(nullptr);
  EXPECT_EQ(current.sansFile, expected.sansFile);
  EXPECT_EQ(current.fonts, expected.fonts);
  // The configuration the match made current is let go, else the leak check counts it.
  FcConfigSetCurrent(nullptr);
}

TEST(FontPreloadTest, OneNeverWaitedForEndsWithTheProcess) {
  // The process ends at once: the library's end waits for the thread, else the process would
  // abort. (The program waits before it returns from main, since exit's handlers free what
  // HarfBuzz made on the thread before the library's end.)
  FontLibrary::Instance().Preload(Font{});
}

TEST(FontPreloadTest, ASecondPreloadWaitsForTheFirst) {
  Font bold;
  bold.bold = true;
  FontLibrary::Instance().Preload(Font{});
  FontLibrary::Instance().Preload(bold);
  EXPECT_GT(TextWidth(bold, kText), TextWidth(Font{}, kText));
}

}  // namespace
}  // namespace gfx
