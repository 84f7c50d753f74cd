#include "platform/gfx/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/FontLibrary.h"

namespace gfx {
namespace {

const Font kWindowFont;  // "MS Sans Serif", -11: DejaVu Sans

TextLayout Lay(std::u32string_view text) {
  return TextLayout(kWindowFont, text);
}

TEST(TextLayoutTest, KerningPairsStandCloserThanTheirLettersAlone) {
  for (const char* pair : {"AV", "To", "Te"}) {
    const std::string s(pair);
    EXPECT_LT(TextWidth(kWindowFont, s),
              TextWidth(kWindowFont, s.substr(0, 1)) + TextWidth(kWindowFont, s.substr(1)))
        << pair;
  }
}

TEST(TextLayoutTest, LatinWithoutKerningPairsStandsOneLetterAfterTheOther) {
  // Shaping changes nothing here, so the captions stay exactly where they were.
  for (const std::u32string text : {U"Recortar", U"Colar", U"Mostrar dicas"}) {
    const TextLayout layout = Lay(text);
    ASSERT_EQ(layout.Glyphs().size(), text.size());
    int pen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      EXPECT_EQ(layout.Glyphs()[i].pen, pen) << i;
      EXPECT_EQ(layout.CaretX(static_cast<int>(i)), pen) << i;
      pen += Lay(text.substr(i, 1)).Width();
    }
    EXPECT_EQ(layout.Width(), pen);
  }
}

TEST(TextLayoutTest, ArabicLettersJoinAndRunRightToLeft) {
  const std::u32string salam = U"\u0633\u0644\u0627\u0645";  // salam
  const TextLayout layout = Lay(salam);
  EXPECT_TRUE(layout.Bidirectional());
  // The first letter takes its initial form, at the right end; lam and alef become one glyph.
  ASSERT_FALSE(layout.Glyphs().empty());
  EXPECT_NE(layout.Glyphs().back().index, Lay(salam.substr(0, 1)).Glyphs().front().index);
  EXPECT_LT(layout.Glyphs().size(), salam.size());
  EXPECT_EQ(layout.CaretX(0), layout.Width());
  EXPECT_EQ(layout.CaretX(4), 0);
  for (int i = 1; i < 4; ++i) EXPECT_LT(layout.CaretX(i), layout.CaretX(i - 1)) << i;
  EXPECT_EQ(layout.PositionAt(layout.Width() + 5), 0);
  EXPECT_EQ(layout.PositionAt(-5), 4);
}

TEST(TextLayoutTest, HebrewInLatinTextRunsRightToLeftAfterIt) {
  const TextLayout layout = Lay(U"abc \u05D0\u05D1\u05D2");  // "abc alef bet gimel"
  // Latin left to right, then the Hebrew word with its first letter at the right end.
  EXPECT_EQ(layout.CaretX(4), layout.Width());
  EXPECT_GT(layout.CaretX(4), layout.CaretX(5));
  EXPECT_GT(layout.CaretX(5), layout.CaretX(6));
  EXPECT_GT(layout.CaretX(6), layout.CaretX(3));
  EXPECT_EQ(layout.Width(), Lay(U"abc ").Width() + Lay(U"\u05D0\u05D1\u05D2").Width());
  // Selecting "c" and the alef covers two separate places.
  EXPECT_EQ(layout.Spans(2, 5).size(), 2u);
}

TEST(TextLayoutTest, TheCaretMovesOnTheScreenThroughMixedText) {
  const TextLayout layout = Lay(U"ab \u05D0\u05D1\u05D2 cd");
  // From the left end, Right visits every position once, never further left. Where the
  // directions meet two positions share a place: before the Hebrew word (at its right end) and
  // after it.
  int pos = layout.PositionAt(-1);
  std::set<int> seen{pos};
  for (std::size_t i = 1; i < layout.Boundaries().size(); ++i) {
    const int next = layout.VisualMove(pos, 1);
    EXPECT_GE(layout.CaretX(next), layout.CaretX(pos)) << i;
    EXPECT_EQ(layout.VisualMove(next, -1), pos) << i;
    seen.insert(next);
    pos = next;
  }
  EXPECT_EQ(seen.size(), layout.Boundaries().size());
  EXPECT_EQ(layout.VisualMove(pos, 1), pos);
}

TEST(TextLayoutTest, ACombiningMarkStaysWithItsLetter) {
  const TextLayout layout = Lay(U"a\u0303o");  // a, combining tilde, o
  EXPECT_EQ(layout.Boundaries(), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(layout.CaretX(1), layout.CaretX(0));
  EXPECT_EQ(layout.VisualMove(0, 1), 2);
  EXPECT_EQ(layout.ClusterAt(layout.CaretX(2) - 1), 0);
  EXPECT_EQ(layout.Width(), Lay(U"\u00E3o").Width());  // as the precomposed letter
}

TEST(TextLayoutTest, ALigatureSharesItsWidthAmongItsLetters) {
  const TextLayout layout = Lay(U"fi");
  if (layout.Glyphs().size() != 1) GTEST_SKIP() << "the face has no fi ligature";
  EXPECT_GT(layout.CaretX(1), 0);
  EXPECT_LT(layout.CaretX(1), layout.Width());
}

TEST(TextLayoutTest, TheSameTextInTheSameFontIsShapedOnce) {
  const auto first = TextLayout::Of(kWindowFont, "Configurar Barra de Ferramentas");
  EXPECT_EQ(TextLayout::Of(kWindowFont, "Configurar Barra de Ferramentas"), first);
  Font bold = kWindowFont;
  bold.bold = true;
  EXPECT_NE(TextLayout::Of(bold, "Configurar Barra de Ferramentas"), first);
  Font underlined = kWindowFont;
  underlined.underline = true;  // the same glyphs
  EXPECT_EQ(TextLayout::Of(underlined, "Configurar Barra de Ferramentas"), first);
  // A text longer than all the cache holds is laid out each time and pushes nothing out.
  const std::string huge(70000, 'a');
  EXPECT_NE(TextLayout::Of(kWindowFont, huge), TextLayout::Of(kWindowFont, huge));
  EXPECT_EQ(TextLayout::Of(kWindowFont, "Configurar Barra de Ferramentas"), first);
}

TEST(TextLayoutTest, AnEmojiComesFromTheColourFaceAndDrawsInColour) {
  const TextLayout layout = Lay(U"\U0001F600");  // grinning face
  ASSERT_EQ(layout.Glyphs().size(), 1u);
  const GlyphImage& image =
      FontLibrary::Instance().Glyph(layout.Glyphs()[0].font, layout.Glyphs()[0].index);
  ASSERT_EQ(image.kind, GlyphImage::Kind::Colour);
  // The strike is scaled to the text's size.
  EXPECT_LE(image.height, 2 * MetricsOf(kWindowFont).height);
  EXPECT_GE(image.height, MetricsOf(kWindowFont).ascent / 2);

  Bitmap bitmap(40, 20, ToPixel(clWhite));
  Canvas canvas(bitmap.View());
  canvas.DrawText(kWindowFont, {2, 2}, "\U0001F600", clBlack);
  int coloured = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      const Color c = FromPixel(bitmap.At(x, y));
      coloured += std::abs(RedOf(c) - BlueOf(c)) > 80;  // the yellow face, not grey
    }
  EXPECT_GT(coloured, 20);
  // A text presentation selector keeps the monochrome form where a text face has it.
  const TextLayout text = Lay(U"\u263A\uFE0E");
  ASSERT_FALSE(text.Glyphs().empty());
  EXPECT_NE(FontLibrary::Instance().Glyph(text.Glyphs()[0].font, text.Glyphs()[0].index).kind,
            GlyphImage::Kind::Colour);
}

TEST(TextLayoutTest, ControlCharactersTakeNoRoom) {
  EXPECT_EQ(Lay(U"a\tb\r\n").Width(), Lay(U"ab").Width());
  EXPECT_EQ(Lay(U"\t\n").Glyphs().size(), 0u);
  EXPECT_EQ(Lay(U"").Width(), 0);
  EXPECT_EQ(Lay(U"").CaretX(0), 0);
  EXPECT_EQ(Lay(U"").PositionAt(100), 0);
  EXPECT_EQ(Lay(U"").VisualMove(0, 1), 0);
}

}  // namespace
}  // namespace gfx
