/*
 * Checks how text is measured and how it lands on a bitmap. MetricsOf and TextWidth supply the
 * reference numbers, and wrapping, ellipsis, captions and Canvas drawing are compared with them,
 * so few expectations depend on exact pixel values. The drawing tests render into a small white
 * bitmap and judge the result by which pixels changed, or by comparing two bitmaps. The shared
 * default font is constant, and a test that needs a variant copies it and changes one field.
 */
#include "platform/gfx/Font.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/gfx/Canvas.h"

namespace gfx {
namespace {

const Font kWindowFont;  // "MS Sans Serif", -11

TEST(FontTest, TheWindowFontHasTheClassicLineHeight) {
  const FontMetrics m = MetricsOf(kWindowFont);
  EXPECT_GE(m.height, 12);
  EXPECT_LE(m.height, 14);
  EXPECT_EQ(m.height, m.ascent + m.descent);
  EXPECT_GT(m.ascent, m.descent);
  EXPECT_GT(m.descent, 0);
  EXPECT_GE(m.averageCharWidth, 4);
  EXPECT_LE(m.averageCharWidth, 8);
}

TEST(FontTest, PositiveHeightIsTheCellHeight) {
  for (int cell : {13, 20, 40}) {
    Font font;
    font.height = cell;
    // One pixel of slack covers the rounding of ascent and descent, whose sum is the height.
    EXPECT_NEAR(MetricsOf(font).height, cell, 1) << cell;
  }
}

TEST(FontTest, ClassicFaceNamesShareOneSansFace) {
  Font sans;
  sans.name = "DejaVu Sans";
  for (const char* name :
       {"MS Sans Serif", "Tahoma", "tahoma", "Microsoft Sans Serif", "Segoe UI", "Arial"}) {
    Font font;
    font.name = name;
    // Equal widths for a long mixed string, together with equal heights below, stand in for
    // comparing the faces themselves.
    EXPECT_EQ(TextWidth(font, "Trabalhando com ActionManager"),
              TextWidth(sans, "Trabalhando com ActionManager"))
        << name;
    EXPECT_EQ(MetricsOf(font).height, MetricsOf(sans).height) << name;
  }
}

TEST(FontTest, AnyNameGetsABestMatch) {
  for (const char* name : {"No Such Face At All", ""}) {
    Font font;
    font.name = name;
    EXPECT_GT(TextWidth(font, "abc"), 0) << name;
    EXPECT_GT(MetricsOf(font).height, 0) << name;
  }
}

TEST(FontTest, WidthsAddUpAndFollowStyleAndSize) {
  EXPECT_EQ(TextWidth(kWindowFont, ""), 0);
  // The cut falls after a space, where no kerning pair spans it. Cutting between letters such as
  // "AV" would not add up, since a pair may stand closer than its letters do alone.
  EXPECT_EQ(TextWidth(kWindowFont, "Recortar Colar"),
            TextWidth(kWindowFont, "Recortar ") + TextWidth(kWindowFont, "Colar"));
  EXPECT_LT(TextWidth(kWindowFont, "iii"), TextWidth(kWindowFont, "WWW"));
  Font bold = kWindowFont;
  bold.bold = true;
  EXPECT_GT(TextWidth(bold, "Selecionar Tudo"), TextWidth(kWindowFont, "Selecionar Tudo"));
  Font big = kWindowFont;
  big.height = -22;
  // Going from -11 to -22 about doubles the width. Only one and a half times is demanded, which
  // leaves room for advances rounded to whole pixels.
  EXPECT_GT(TextWidth(big, "Copiar"), TextWidth(kWindowFont, "Copiar") * 3 / 2);
}

TEST(FontTest, ControlCharactersAndBadBytesAreHarmless) {
  EXPECT_EQ(TextWidth(kWindowFont, "a\tb\r\n"), TextWidth(kWindowFont, "ab"));
  // 0xFF can begin no UTF-8 sequence, so it measures as U+FFFD, whose encoding is EF BF BD.
  EXPECT_EQ(TextWidth(kWindowFont, "\xFF"), TextWidth(kWindowFont, "\xEF\xBF\xBD"));
  // These four bytes are valid UTF-8 for U+10FFFD, so this line exercises a missing glyph and not
  // a decoding error.
  EXPECT_GT(TextWidth(kWindowFont, "\xF4\x8F\xBF\xBD"), 0);  // no face has it: a box
}

TEST(FontTest, AbsurdHeightsStayBounded) {
  // INT_MIN is in the list because its negation does not fit an int, which matters wherever a
  // negative height is turned into a size.
  for (int height : {INT_MIN, -100000, 0, 100000, INT_MAX}) {
    Font font;
    font.height = height;
    const FontMetrics m = MetricsOf(font);
    EXPECT_GT(m.height, 0) << height;
    EXPECT_LT(m.height, 1000) << height;
  }
  Font zero;
  zero.height = 0;
  // A height of 0 selects the default size, the same as -11, and not an empty font.
  EXPECT_EQ(MetricsOf(zero).height, MetricsOf(kWindowFont).height);
}

TEST(FontTest, AcceleratorParsing) {
  // The accelerator is the character after the first single ampersand, upper-cased beyond ASCII
  // too, so ç gives Ç. A doubled ampersand is one literal: in "&&&Both" the first two show as "&"
  // and the third marks B. Later markers are removed but do not count, and a trailing one vanishes
  // and marks nothing. A bad byte stays as it is in the stripped text, while the accelerator
  // reports it as U+FFFD.
  const struct {
    const char* caption;
    const char* stripped;
    char32_t accelerator;
  } cases[] = {
      {"&Arquivo", "Arquivo", U'A'},
      {"Rec&ortar", "Recortar", U'O'},
      {"Co&lar", "Colar", U'L'},
      {"Sele&ção", "Seleção", U'Ç'},
      {"&ação", "ação", U'A'},
      {"&ípsilon", "ípsilon", U'Í'},
      {"Save && Exit", "Save & Exit", 0},
      {"&&&Both", "&Both", U'B'},
      {"&First &Second", "First Second", U'F'},
      {"Trailing&", "Trailing", 0},
      {"&1 Item", "1 Item", U'1'},
      {"Plain", "Plain", 0},
      {"", "", 0},
      {"&\xFF", "\xFF", 0xFFFD},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StripAccelerator(c.caption), c.stripped) << c.caption;
    EXPECT_EQ(AcceleratorOf(c.caption), c.accelerator) << c.caption;
  }
  EXPECT_EQ(CaptionWidth(kWindowFont, "Rec&ortar"), TextWidth(kWindowFont, "Recortar"));
}

TEST(FontTest, ACaptionMeasuredAgainKeepsTheWidthOfItsOwnFace) {
  Font big = kWindowFont;
  big.height *= 2;
  // The second round asks for captions already measured, with the two fonts alternating. A width
  // remembered by caption alone would hand the -11 width to the -22 font.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(CaptionWidth(kWindowFont, "Co&lar"), TextWidth(kWindowFont, "Colar"));
    EXPECT_EQ(CaptionWidth(big, "Co&lar"), TextWidth(big, "Colar"));
  }
  EXPECT_GT(CaptionWidth(big, "Co&lar"), CaptionWidth(kWindowFont, "Co&lar"));
}

TEST(FontTest, EllipsizeNeverExceedsTheWidth) {
  const std::string text = "Configurar Barra de Ferramentas";
  const int full = TextWidth(kWindowFont, text);
  EXPECT_EQ(EllipsizeText(kWindowFont, text, full), text);
  for (int width : {full - 1, full / 2, TextWidth(kWindowFont, "..."), 3, 0, -5}) {
    const std::string cut = EllipsizeText(kWindowFont, text, width);
    // A negative width counts as zero, so for -5 the result must take no room at all.
    EXPECT_LE(TextWidth(kWindowFont, cut), std::max(width, 0)) << width;
    EXPECT_NE(cut, text) << width;
    // When no letter fits beside the dots, the result may be dots alone or nothing. An empty
    // string passes here too, because find_first_not_of returns npos for it.
    const bool dotsOnly = cut.find_first_not_of('.') == std::string::npos;
    EXPECT_TRUE(dotsOnly || cut.ends_with("...")) << width << " " << cut;
  }
  const std::string half = EllipsizeText(kWindowFont, text, full / 2);
  ASSERT_TRUE(half.ends_with("..."));
  // Text is dropped from the end only, so what precedes the dots must be a prefix of the original.
  EXPECT_TRUE(text.starts_with(half.substr(0, half.size() - 3)));
}

TEST(FontTest, WrapTextBreaksLinesAndWords) {
  const int width = TextWidth(kWindowFont, "Would you like");
  // A lone CR, a CR LF pair and a lone LF each end one line, so "\r\n\n" leaves an empty line
  // before "End". "Error loading file" is wider than the limit and breaks at a space, which is
  // dropped.
  const std::vector<std::string> lines =
      WrapText(kWindowFont, "Error loading file\rWould you like to delete it?\r\n\nEnd", width);
  EXPECT_EQ(lines, (std::vector<std::string>{"Error loading", "file", "Would you like",
                                             "to delete it?", "", "End"}));
  // A word wider than the line is split between characters, and the pieces must join up to the
  // word with nothing lost or added.
  const std::vector<std::string> word =
      WrapText(kWindowFont, "Supercalifragilistic", TextWidth(kWindowFont, "Super"));
  ASSERT_GT(word.size(), 1u);
  std::string joined;
  for (const std::string& line : word) {
    EXPECT_LE(TextWidth(kWindowFont, line), TextWidth(kWindowFont, "Super"));
    joined += line;
  }
  EXPECT_EQ(joined, "Supercalifragilistic");
  // Even with no room each line takes one character, so wrapping always moves forward.
  EXPECT_EQ(WrapText(kWindowFont, "ab", 0), (std::vector<std::string>{"a", "b"}));
  // Empty text still gives one empty line, not an empty list.
  EXPECT_EQ(WrapText(kWindowFont, "", 100), (std::vector<std::string>{""}));
}

// Text drawn black on white, and where it landed.
struct Drawn {
  Bitmap bitmap{120, 24, ToPixel(clWhite)};
  Rect inked;  // bounding box of the changed pixels
  int count = 0;
  // Call it once, after the drawing is finished: count adds up across calls. Right and bottom are
  // exclusive, hence the x + 1 and y + 1.
  void Measure() {
    for (int y = 0; y < bitmap.Height(); ++y)
      for (int x = 0; x < bitmap.Width(); ++x)
        if (bitmap.At(x, y) != ToPixel(clWhite)) {
          inked = inked.Union({x, y, x + 1, y + 1});
          ++count;
        }
  }
};

TEST(FontDrawTest, TextInksPixelsWithinItsBox) {
  Drawn d;
  Canvas canvas(d.bitmap.View());
  const int advance = canvas.DrawText(kWindowFont, {4, 3}, "Deletar Voltar", clWindowText);
  d.Measure();
  EXPECT_EQ(advance, TextWidth(kWindowFont, "Deletar Voltar"));
  EXPECT_GT(d.count, 40);
  EXPECT_GE(d.inked.left, 4);
  // The extra pixel allows for the soft edge of the last letter reaching past its advance.
  EXPECT_LE(d.inked.right, 4 + advance + 1);
  EXPECT_GE(d.inked.top, 3);
  EXPECT_LE(d.inked.bottom, 3 + MetricsOf(kWindowFont).height);
  // Antialiased: some pixels between ink and paper.
  bool partial = false;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 120; ++x)
      partial |= d.bitmap.At(x, y) != ToPixel(clWhite) && d.bitmap.At(x, y) != ToPixel(clBlack);
  EXPECT_TRUE(partial);
}

TEST(FontDrawTest, CharactersTheFaceLacksComeFromAnotherFace) {
  // U+2336 is in DejaVu Sans Mono but not DejaVu Sans; U+10FFFD is in no face, so it shows the
  // missing-glyph box. Without a fallback both would draw that same box.
  Drawn fallback, missing;
  Canvas(fallback.bitmap.View()).DrawText(kWindowFont, {1, 1}, "\u2336", clBlack);
  Canvas(missing.bitmap.View()).DrawText(kWindowFont, {1, 1}, "\U0010FFFD", clBlack);
  fallback.Measure();
  EXPECT_GT(fallback.count, 0);
  EXPECT_NE(fallback.bitmap, missing.bitmap);
}

TEST(FontDrawTest, RepeatedTextDrawsTheSame) {
  Drawn a, b;
  Canvas(a.bitmap.View()).DrawText(kWindowFont, {1, 1}, "Copiar", clBlack);
  Canvas(b.bitmap.View()).DrawText(kWindowFont, {1, 1}, "Copiar", clBlack);
  // The second call may reuse the shaped text kept from the first, and that must not change a
  // pixel.
  EXPECT_EQ(a.bitmap, b.bitmap);
}

TEST(FontDrawTest, TextIsClippedAndTranslated) {
  Drawn d;
  Canvas canvas(d.bitmap.View());
  canvas.Translate(10, 0);
  // The clip is given in translated coordinates, so 0 to 20 here means columns 10 to 30 of the
  // bitmap, the limits checked below.
  canvas.IntersectClip({0, 0, 20, 24});
  canvas.DrawText(kWindowFont, {-30, 2}, "WWWWWWWWWWWWWWWWWWWW", clBlack);
  // Adding the translation of 10 to INT_MAX - 5 passes the end of int. The position must not wrap
  // around and bring the text into view.
  canvas.DrawText(kWindowFont, {INT_MAX - 5, INT_MIN}, "far away", clBlack);
  d.Measure();
  EXPECT_GT(d.count, 0);
  EXPECT_GE(d.inked.left, 10);
  EXPECT_LE(d.inked.right, 30);
}

TEST(FontDrawTest, WidthLimitedText) {
  const std::string text = "Selecionar Tudo";
  const int limit = TextWidth(kWindowFont, text) / 2;
  Drawn clipped, ellipsized;
  // Clipping cuts at the pixel and so uses the whole limit, while the ellipsis form keeps whole
  // characters and may end short of it.
  EXPECT_EQ(Canvas(clipped.bitmap.View())
                .DrawText(kWindowFont, {5, 2}, text, clBlack, limit, TextOverflow::Clip),
            limit);
  EXPECT_LE(Canvas(ellipsized.bitmap.View())
                .DrawText(kWindowFont, {5, 2}, text, clBlack, limit, TextOverflow::Ellipsis),
            limit);
  clipped.Measure();
  ellipsized.Measure();
  EXPECT_LE(clipped.inked.right, 5 + limit);
  EXPECT_LE(ellipsized.inked.right, 5 + limit + 1);
  EXPECT_NE(clipped.bitmap, ellipsized.bitmap);
}

TEST(FontDrawTest, UnderlineAndStrikeOutSpanTheText) {
  Font underlined = kWindowFont;
  underlined.underline = true;
  Font struck = kWindowFont;
  struck.strikeOut = true;
  const int width = TextWidth(kWindowFont, "Janela");
  for (const Font& font : {underlined, struck}) {
    Drawn plain, styled;
    Canvas(plain.bitmap.View()).DrawText(kWindowFont, {0, 0}, "Janela", clBlack);
    Canvas(styled.bitmap.View()).DrawText(font, {0, 0}, "Janela", clBlack);
    // Some row is solid ink across the whole advance in the styled text only.
    int solidRow = -1;
    for (int y = 0; y < 24 && solidRow < 0; ++y) {
      bool solid = true;
      for (int x = 0; x < width; ++x) solid &= styled.bitmap.At(x, y) == ToPixel(clBlack);
      if (solid) solidRow = y;
    }
    ASSERT_GE(solidRow, 0) << font.underline;
    const int ascent = MetricsOf(kWindowFont).ascent;
    // The text is drawn at y 0, so rows 0 to ascent - 1 lie above the baseline. An underline
    // therefore starts at row ascent or lower, and a strike-out stays above it.
    if (font.underline)
      EXPECT_GT(solidRow, ascent - 1);
    else
      EXPECT_LT(solidRow, ascent);
  }
}

TEST(FontDrawTest, CaptionUnderlinesOnlyItsAccelerator) {
  const struct {
    const char* caption;
    const char* before;  // shown text before the accelerator
    const char* accelerator;
  } cases[] = {{"&Arquivo", "", "A"}, {"Sele&ção", "Sele", "ç"}, {"Rec&ortar", "Rec", "o"}};
  for (const auto& c : cases) {
    Drawn hidden, shown;
    Canvas(hidden.bitmap.View()).DrawCaption(kWindowFont, {2, 1}, c.caption, clBlack, false);
    Canvas(shown.bitmap.View()).DrawCaption(kWindowFont, {2, 1}, c.caption, clBlack, true);
    // The two drawings differ only in whether the accelerator is underlined, so the box around
    // their differences is the underline itself.
    Rect diff;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 120; ++x)
        if (hidden.bitmap.At(x, y) != shown.bitmap.At(x, y))
          diff = diff.Union({x, y, x + 1, y + 1});
    // For "Sele&ção" the line starts at 2 plus the width of "Sele" and is as wide as "ç".
    const int x = 2 + TextWidth(kWindowFont, c.before);
    EXPECT_EQ(diff.left, x) << c.caption;
    EXPECT_EQ(diff.right, x + TextWidth(kWindowFont, c.accelerator)) << c.caption;
    EXPECT_GE(diff.top, 1 + MetricsOf(kWindowFont).ascent) << c.caption;
    EXPECT_LE(diff.Height(), 2) << c.caption;
  }
  Drawn literal, text;
  // A doubled ampersand marks no accelerator, so even with underlining on the result equals plain
  // "A&B".
  Canvas(literal.bitmap.View()).DrawCaption(kWindowFont, {0, 0}, "A&&B", clBlack, true);
  Canvas(text.bitmap.View()).DrawText(kWindowFont, {0, 0}, "A&B", clBlack);
  EXPECT_EQ(literal.bitmap, text.bitmap);
}

}  // namespace
}  // namespace gfx
