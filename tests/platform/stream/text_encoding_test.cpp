#include "platform/stream/TextEncoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(b));
  std::string utf8 = Cp1252ToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  auto back = Utf8ToCp1252(utf8);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, std::string(all.begin(), all.end()));
}

TEST(TextEncoding, Utf8ThatWindows1252CannotHold) {
  EXPECT_FALSE(Utf8ToCp1252("\xE6\x97\xA5"));  // 日
  EXPECT_FALSE(Utf8ToCp1252("\xC4\x80"));      // Ā
  EXPECT_FALSE(Utf8ToCp1252("\xC3"));          // cut short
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
  EXPECT_EQ(Utf16ToUtf8(loneHigh), "\xEF\xBF\xBDx");
  EXPECT_EQ(Utf16ToUtf8(loneLow), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(reversed), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextEncoding, InvalidUtf8BecomesReplacementOneByteAtATime) {
  const char* cases[] = {
      "\xC0\x80",          // overlong
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
      "\xE2\x82",          // cut short
      "\x80",              // a lone continuation byte
      "\xFF",
  };
  for (std::string_view s : cases) {
    EXPECT_FALSE(IsValidUtf8(s)) << s;
    std::size_t pos = 0;
    EXPECT_EQ(NextCodePoint(s, pos), kReplacementChar);
    EXPECT_EQ(pos, 1u);
  }
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  EXPECT_TRUE(IsValidUtf8("\xF4\x8F\xBF\xBF"));  // U+10FFFF
}

}  // namespace
