/*
 * Checks UTF-8 decoding and encoding, including malformed input. Decode collects code points one
 * call at a time, and the tests compare them with expected lists or with what AppendUtf8 was
 * given.
 */
#include "platform/gfx/Utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace gfx {
namespace {

std::vector<char32_t> Decode(std::string_view s) {
  std::vector<char32_t> out;
  // The loop has no step of its own: DecodeUtf8 moves pos, and must do so on bad bytes too or this
  // would not end.
  for (std::size_t pos = 0; pos < s.size();) out.push_back(DecodeUtf8(s, pos));
  return out;
}

TEST(Utf8Test, DecodesWellFormedAndReplacesBadBytes) {
  // After a failure decoding resumes at the next byte, so the surrogate ED A0 80 gives three
  // replacements, not one.
  constexpr char32_t R = kReplacementCharacter;
  const struct {
    const char* text;
    std::vector<char32_t> codePoints;
  } cases[] = {
      {"Ação", {U'A', U'ç', U'ã', U'o'}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x98\x80", {0x1F600}},
      {"\xFF"
       "a",
       {R, U'a'}},
      {"\x80\x80", {R, R}},                // stray continuation bytes
      {"\xC0\xAF", {R, R}},                // overlong
      {"\xE0\x80\xAF", {R, R, R}},         // overlong
      {"\xED\xA0\x80", {R, R, R}},         // surrogate
      {"\xF4\x90\x80\x80", {R, R, R, R}},  // beyond U+10FFFF
      {"\xE2\x82", {R, R}},                // cut short
      {"\xC3"
       "A",
       {R, U'A'}},  // continuation missing
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.text), c.codePoints) << c.text;
}

TEST(Utf8Test, EncodesAndRoundTrips) {
  for (char32_t cp : {U'a', U'ç', char32_t{0x20AC}, char32_t{0x1F600}, char32_t{0x10FFFF}}) {
    std::string s;
    AppendUtf8(s, cp);
    EXPECT_EQ(Decode(s), std::vector<char32_t>{cp});
  }
  std::string bad;
  // A surrogate and a value above U+10FFFF cannot be encoded, so each is written as U+FFFD.
  AppendUtf8(bad, 0xD800);
  AppendUtf8(bad, 0x110000);
  EXPECT_EQ(bad, "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace gfx
