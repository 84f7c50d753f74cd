/*
 * Checks how clipboard type names are ranked as text, and how text is turned into and out of the
 * bytes each type carries.
 */
#include "platform/backend/wayland/TextMimeTypes.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

TEST(TextMimeTypes, UtfEightPlainTextIsLikedBestAndOtherTypesAreNoText) {
  const struct {
    const char* type;
    std::optional<int> rank;
  } cases[] = {
      {"text/plain;charset=utf-8", 0},
      {"text/plain; charset=UTF-8", 0},
      {"text/plain;charset=\"utf8\"", 0},
      {"UTF8_STRING", 1},
      {"text/plain", 2},
      {"TEXT", 3},
      {"STRING", 4},
      {"text/html", std::nullopt},
      {"utf8_string", std::nullopt},
      {"text/plain;charset=iso-8859-1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TextTypeRank(c.type), c.rank) << c.type;
  // Tests that a rank is present, not its value: rank 0, the best, passes too.
  for (const char* offered : kOfferedTextTypes) EXPECT_TRUE(TextTypeRank(offered)) << offered;
}

TEST(TextMimeTypes, StringCarriesLatinOneAndEveryOtherTypeValidUtfEight) {
  // Latin-1 has ç as E7 and ã as E3 but no €, which becomes a question mark.
  EXPECT_EQ(EncodeText("STRING", "ação €"), "a\xE7\xE3o ?");
  EXPECT_EQ(EncodeText("UTF8_STRING", "ação €"), "ação €");
  EXPECT_EQ(DecodeText("STRING", "a\xE7\xE3o", 100), "ação");
  EXPECT_EQ(DecodeText("text/plain", "a\xE7o", 100), "a\uFFFDo");
  // Cut at the limit, never inside a character.
  EXPECT_EQ(DecodeText("text/plain;charset=utf-8", "aççç", 4), "aç");
}

}  // namespace
}  // namespace backend
