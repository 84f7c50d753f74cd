/*
 * Checks UTF-8 decoding, validation and encoding against well-formed text, malformed bytes and
 * values that are not valid code points. Decode walks a whole string through DecodeUtf8, and the
 * encoder is tested by decoding its output again.
 */
#include "platform/core/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace core {
namespace {

std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  // DecodeUtf8 moves pos forward itself, so the loop ends only because each call consumes at least
  // one byte, even a bad one.
  for (std::size_t pos = 0; pos < s.size();) out.push_back(DecodeUtf8(s, pos));
  return out;
}

TEST(Utf8Test, DecodesWellFormedAndReplacesBadBytes) {
  constexpr char32_t R = kReplacementCharacter;
  // Each bad byte gives its own replacement: the three bytes E0 80 AF give three. Validity is
  // listed apart because a genuine U+FFFD decodes to the same value. Some literals are split, as a
  // following "a" or "A" would be read as part of the hex escape.
  const struct {
    const char* text;
    std::vector<char32_t> codePoints;
    bool valid;
  } cases[] = {
      {"Ação", {U'A', U'ç', U'ã', U'o'}, true},
      {"\xE2\x82\xAC", {0x20AC}, true},
      {"\xF0\x9F\x98\x80", {0x1F600}, true},
      {"\xF4\x8F\xBF\xBF", {0x10FFFF}, true},
      {"\xEF\xBF\xBD", {R}, true},  // a replacement character that was already there
      {"\xFF"
       "a",
       {R, U'a'},
       false},
      {"\x80\x80", {R, R}, false},                // stray continuation bytes
      {"\xC0\xAF", {R, R}, false},                // overlong
      {"\xE0\x80\xAF", {R, R, R}, false},         // overlong
      {"\xED\xA0\x80", {R, R, R}, false},         // surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}, false},  // beyond U+10FFFF
      {"\xE2\x82", {R, R}, false},                // cut short
      {"\xC3"
       "A",
       {R, U'A'},
       false},  // continuation missing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.text), c.codePoints) << c.text;
    EXPECT_EQ(IsValidUtf8(c.text), c.valid) << c.text;
  }
}

TEST(Utf8Test, EncodesAndRoundTrips) {
  for (char32_t cp : {U'a', U'ç', char32_t{0x20AC}, char32_t{0x1F600}, char32_t{0x10FFFF}}) {
    std::string s;
    AppendUtf8(s, cp);
    EXPECT_EQ(Decode(s), std::vector<char32_t>{cp});
  }
  std::string bad;
  // A surrogate and a value past U+10FFFF are each written as U+FFFD, the three bytes EF BF BD.
  AppendUtf8(bad, 0xD800);
  AppendUtf8(bad, 0x110000);
  EXPECT_EQ(bad, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace core
