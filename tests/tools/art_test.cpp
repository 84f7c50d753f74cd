/*
 * Checks ReadArt, which turns a text description of small pictures into bitmaps. One test reads a
 * well-formed text and compares names, a starting line and pixels; a table of malformed texts then
 * checks the exact message of the EArtError that each one raises.
 */
#include "tools/rc/Art.h"

#include <string>

#include <gtest/gtest.h>

namespace rc {
namespace {

TEST(Art, ReadsColoursTransparencyAndPictures) {
  // Also covers what the reader passes over: comments and blank lines between parts, a carriage
  // return after the fourth line, and the two blanks after "bk.", which would otherwise make that
  // row 5 wide instead of 3.
  const std::vector<ArtPicture> pictures = ReadArt(
      "# two pictures\n"
      "colour . transparent\n"
      "colour k 000000\n"
      "colour b 000084\r\n"
      "\n"
      "picture first 3 2\n"
      "k.b\n"
      "bk.  \n"
      "# between pictures\n"
      "picture second 1 1\n"
      "b\n",
      "a.txt");
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[0].name, "first");
  EXPECT_EQ(pictures[0].line, 6);
  const gfx::Bitmap& image = pictures[0].image;
  ASSERT_EQ(image.Width(), 3);
  ASSERT_EQ(image.Height(), 2);
  EXPECT_EQ(image.At(0, 0), 0xFF000000u);  // opaque black
  EXPECT_EQ(image.At(1, 0), 0u);           // transparent
  // The six digits RRGGBB gain a top byte of FF, so 000084 becomes 0xFF000084.
  EXPECT_EQ(image.At(2, 0), 0xFF000084u);
  EXPECT_EQ(image.At(0, 1), 0xFF000084u);
  EXPECT_EQ(pictures[1].name, "second");
  EXPECT_EQ(pictures[1].image.At(0, 0), 0xFF000084u);
}

struct Mistake {
  const char* name;
  const char* text;
  const char* message;
};

class MalformedArt : public testing::TestWithParam<Mistake> {};

TEST_P(MalformedArt, NamesTheFileAndLine) {
  try {
    // An exception of another type passes the handler below and fails the test in the framework.
    ReadArt(GetParam().text, "art.txt");
    FAIL() << "accepted malformed art";
  } catch (const EArtError& e) {
    EXPECT_EQ(e.Message(), GetParam().message);
  }
}

// A faulty row is reported at its own line. Rows that run out are reported where the reading
// stopped: at the last line, 3, when the text ends, and at the blank line, 4, when one interrupts
// the picture. A surplus row is read as a new statement, hence its different message.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedArt,
    testing::Values(
        Mistake{"NoPicture", "", "art.txt: no picture in the file"},
        Mistake{"UndefinedColour", "colour k 000000\npicture p 2 2\nkk\nkx\n",
                "art.txt:4: 'x' in column 2 is not a defined colour"},
        Mistake{"ShortRow", "colour k 000000\npicture p 2 2\nkk\nk\n",
                "art.txt:4: row is 1 characters wide, picture 'p' is 2"},
        Mistake{"MissingRows", "colour k 000000\npicture p 2 2\nkk\n",
                "art.txt:3: picture 'p' ends after 1 of 2 rows"},
        Mistake{"BlankLineInAPicture", "colour k 000000\npicture p 2 2\nkk\n\nkk\n",
                "art.txt:4: picture 'p' ends after 1 of 2 rows"},
        Mistake{"ExtraRow", "colour k 000000\npicture p 1 1\nk\nk\n",
                "art.txt:4: expected 'colour' or 'picture', found 'k' (a picture with more rows "
                "than its height?)"},
        Mistake{"ColourNotHex", "colour k 00000G\n",
                "art.txt:1: colour '00000G' is not RRGGBB in hexadecimal"},
        Mistake{"ColourTwice", "colour k 000000\ncolour k FFFFFF\n",
                "art.txt:2: colour 'k' is defined twice"},
        Mistake{"LongColourChar", "colour kk 000000\n",
                "art.txt:1: expected 'colour CHAR RRGGBB' or 'colour CHAR transparent'"},
        Mistake{"HashAsColour", "colour # 000000\n",
                "art.txt:1: '#' starts comments and cannot be a colour"},
        Mistake{"PictureWithoutHeight", "picture p 16\n",
                "art.txt:1: expected 'picture NAME WIDTH HEIGHT'"},
        Mistake{"PictureOfSizeZero", "picture p 0 16\n",
                "art.txt:1: picture size must be two numbers from 1 to 1024"},
        Mistake{"PictureTooLarge", "picture p 99999 99999\n",
                "art.txt:1: picture size must be two numbers from 1 to 1024"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rc
