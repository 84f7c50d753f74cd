/*
 * Checks the conversions between UTF-8 and Latin-1, the repair of malformed UTF-8, cutting to a
 * number of bytes, and the filtering of typed text.
 */
#include "platform/backend/TextEncoding.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

TEST(TextEncoding, Latin1CarriesWhatItCanAndMarksTheRest) {
  EXPECT_EQ(Utf8ToLatin1("Sele\xC3\xA7\xC3\xA3o"), "Sele\xE7\xE3o");
  // One question mark stands for a whole character, whether it took three bytes or four.
  EXPECT_EQ(Utf8ToLatin1("1 \xE2\x82\xAC \xF0\x9F\x98\x80"), "1 ? ?");  // euro, emoji
  EXPECT_EQ(Latin1ToUtf8("Sele\xE7\xE3o \xFF"), "Sele\xC3\xA7\xC3\xA3o \xC3\xBF");
}

TEST(TextEncoding, ForeignTextIsMadeValid) {
  struct Case {
    std::string in;
    std::string out;
  };
  const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
  // Each byte that belongs to no valid sequence gets its own U+FFFD, so a three-byte surrogate
  // gives three. The string with a NUL is given its length, as a plain literal would end at the
  // NUL.
  const Case cases[] = {
      {"ol\xC3\xA1", "ol\xC3\xA1"},
      {"a\xC3", "a" + bad},                         // cut short
      {"\xC0\xAF", bad + bad},                      // overlong
      {"\xED\xA0\x80", bad + bad + bad},            // a surrogate
      {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // beyond U+10FFFF
      {"\xFFx", bad + "x"},
      {std::string("a\0b", 3), "ab"},
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanUtf8(c.in), c.out);
}

TEST(TextEncoding, TruncationKeepsWholeCharacters) {
  const std::string text = "a\xC3\xA7\xE2\x82\xAC";  // a, c-cedilla, euro: 1 + 2 + 3 bytes
  EXPECT_EQ(TruncateUtf8(text, 10), text);
  EXPECT_EQ(TruncateUtf8(text, 6), text);
  // Five bytes would split the euro, which needs bytes four to six, so the cut falls back to
  // three.
  EXPECT_EQ(TruncateUtf8(text, 5), "a\xC3\xA7");
  EXPECT_EQ(TruncateUtf8(text, 2), "a");
  EXPECT_EQ(TruncateUtf8(text, 0), "");
}

TEST(TextEncoding, TypedTextKeepsCharactersAndDropsControlOnes) {
  EXPECT_EQ(TypedText("a\r\t\b\x7F\xC3\xA7"), "a\xC3\xA7");
  EXPECT_EQ(TypedText("\x1B"), "");
}

}  // namespace
}  // namespace backend
