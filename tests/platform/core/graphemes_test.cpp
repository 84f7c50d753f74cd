#include "platform/core/Graphemes.h"

#include <gtest/gtest.h>
#include <utf8proc.h>

#include <string>
#include <vector>

namespace core {
namespace {

TEST(GraphemesTest, FindsWhereTheClustersStart) {
  const struct {
    std::u32string text;
    std::vector<std::size_t> boundaries;
  } cases[] = {
      {U"", {0}},
      {U"Ação", {0, 1, 2, 3, 4}},
      {U"a\r\nb", {0, 1, 3, 4}},
      {U"\n\r", {0, 1, 2}},
      {U"e\u0301!", {0, 2, 3}},                                  // a combining acute accent
      {U"a\u00A9\u200D\u2695", {0, 1, 4}},                       // a pictograph joined to the next
      {U"x\U0001F469\u200D\U0001F4BBy", {0, 1, 4, 5}},           // one emoji of two people's parts
      {U"\U0001F1E7\U0001F1F7\U0001F1F5\U0001F1F9", {0, 2, 4}},  // two flags
      {U"\u1100\u1161\u11A8a", {0, 3, 4}},                       // a Hangul syllable
  };
  for (const auto& c : cases) EXPECT_EQ(GraphemeBoundaries(c.text), c.boundaries);
}

// Latin text is split without utf8proc's tables: every pair there gets utf8proc's own answer.
TEST(GraphemesTest, SplitsEveryPairBelowTheCombiningMarksAsUtf8procDoes) {
  for (char32_t a = 0; a < 0x300; ++a) {
    for (char32_t b = 0; b < 0x300; ++b) {
      const bool apart = GraphemeBoundaries(std::u32string{a, b}).size() == 3;
      ASSERT_EQ(apart, utf8proc_grapheme_break(static_cast<utf8proc_int32_t>(a),
                                               static_cast<utf8proc_int32_t>(b)) != 0)
          << std::hex << static_cast<unsigned>(a) << " " << static_cast<unsigned>(b);
    }
  }
}

}  // namespace
}  // namespace core
