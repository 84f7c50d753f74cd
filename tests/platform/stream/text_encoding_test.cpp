/*
 * Pins the conversions between Windows-1252, UTF-8 and UTF-16 to byte sequences written out by
 * hand. Going to Windows-1252 is strict: malformed input, or a character with no single-byte form,
 * gives no result at all. The UTF-16 conversions are lenient and put U+FFFD where the input is
 * bad. One test also sends all 256 byte values to UTF-8 and back.
 */
#include "platform/stream/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Utf8.h"

using namespace stream;

namespace {

std::string Cp(std::initializer_list<std::uint8_t> bytes) {
  std::vector<std::uint8_t> v(bytes);
  return Cp1252ToUtf8(v);
}

TEST(TextEncoding, Windows1252ToUtf8) {
  EXPECT_EQ(Cp({'S', 'e', 'l', 'e', 0xE7, 0xE3, 'o'}), "Sele\xC3\xA7\xC3\xA3o");  // Seleção
  EXPECT_EQ(Cp({'A', 0xE7, 0xE3, 'o'}), "A\xC3\xA7\xC3\xA3o");                    // Ação
  EXPECT_EQ(Cp({0x80}), "\xE2\x82\xAC");                                          // €
  EXPECT_EQ(Cp({0x8C, 0x9C, 0x9F}), "\xC5\x92\xC5\x93\xC5\xB8");                  // Œ œ Ÿ
  EXPECT_EQ(Cp({0x96, 0x97}), "\xE2\x80\x93\xE2\x80\x94");                        // – —
  EXPECT_EQ(Cp({0xA0, 0xFF}), "\xC2\xA0\xC3\xBF");
}

// Every byte sequence survives the trip to UTF-8 and back, the five undefined bytes included.
TEST(TextEncoding, EveryWindows1252ByteComesBack) {
  std::vector<std::uint8_t> all;
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
  std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(core::IsValidUtf8(utf8));
  auto back = Utf8ToCp1252(utf8);
  // Stops here on an empty result, which the next line would otherwise dereference.
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, std::string(all.begin(), all.end()));
}

TEST(TextEncoding, Utf8ThatWindows1252CannotHold) {
  EXPECT_FALSE(Utf8ToCp1252("\xE6\x97\xA5"));  // 日
  EXPECT_FALSE(Utf8ToCp1252("\xC4\x80"));      // Ā
  EXPECT_FALSE(Utf8ToCp1252("\xC3"));          // cut short
  EXPECT_FALSE(Utf8ToCp1252("\xC0\x80"));      // overlong
  EXPECT_FALSE(Utf8ToCp1252("a\xFF"));         // not UTF-8 at all
  EXPECT_FALSE(Utf8ToCp1252("\xEF\xBF\xBD"));  // U+FFFD itself
  EXPECT_EQ(Utf8ToCp1252("\xE2\x80\x9C"
                         "x"
                         "\xE2\x80\x9D"),
            "\x93x\x94");
}

TEST(TextEncoding, Utf16) {
  EXPECT_EQ(Utf16ToUtf8(u"A\u00E7\u00E3o"), "A\xC3\xA7\xC3\xA3o");
  EXPECT_EQ(Utf16ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), u"\U0001F600");
  EXPECT_EQ(Utf8ToUtf16("\xE2\x82\xAC"), u"\u20AC");
  // Lone or reversed surrogates cannot become UTF-8.
  const char16_t loneHigh[] = {0xD83D, 'x', 0};
  const char16_t loneLow[] = {0xDE00, 0};
  const char16_t reversed[] = {0xDE00, 0xD83D, 0};
  // Only the unpaired unit is replaced; the x after it is kept.
  EXPECT_EQ(Utf16ToUtf8(loneHigh), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(loneLow), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextEncoding, EachBadUtf8ByteBecomesOneReplacement) {
  // The literal is split because a hex escape swallows following hex digits, and b is one.
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  // E2 announces three bytes but two are present, and each of the two gets its own U+FFFD.
  EXPECT_EQ(Utf8ToUtf16("\xE2\x82"), u"\uFFFD\uFFFD");  // cut short
}

}  // namespace
