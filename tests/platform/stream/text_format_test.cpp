/*
 * Checks the text form of an object tree against its binary form, which serves as the yardstick:
 * most texts are read to a tree and judged by the bytes that tree writes. Trees are also built by
 * hand, written as text and read back, so that reader and writer are held to each other. Refused
 * input is checked by its exact message, including the line it names. The helpers turn literals
 * into bytes, cut one value's bytes out of a whole stream, and turn a read error into a string
 * that can be compared.
 */
#include "platform/stream/TextFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "platform/core/Exception.h"
#include "platform/stream/BinaryFormat.h"

using namespace std::literals;
using stream::Object;
using stream::ReadBinary;
using stream::ReadText;
using stream::Value;
using stream::ValueKind;
using stream::WriteBinary;
using stream::WriteText;

namespace {

// Takes a view rather than a C string so that zero bytes inside a literal count; that is why the
// callers use the sv suffix. Their literals are split wherever a letter that is also a hexadecimal
// digit follows an escape, since "\x0CA" would be read as one escape.
std::vector<std::uint8_t> B(std::string_view s) {
  return {s.begin(), s.end()};
}

// Compared character for character with what the writer gives, so the two-space indentation, the
// '>' placed right after the last 'end' and the final line break are part of the expectation. The
// first item is empty on purpose, and the second holds a collection of its own.
const char kLayout[] = R"(object ActionManager1: TActionManager
  FileName = 'Actions.conf'
  ActionBars.SessionCount = 1
  ActionBars = <
    item
    end
    item
      Items = <
        item
          Action = Form1.EditDelete1
          ImageIndex = 4
          ShortCut = 46
        end
        item
          Caption = '-'
        end>
      ActionBar = Form1.ActionToolBar1
    end>
  Images = Form1.ImageList1
  Left = 400
  Top = 168
  StyleName = 'XP Style'
end
)";

// Spells out the start and the end of the stream by hand; the round trip in the next test covers
// what lies between.
TEST(TextFormat, LayoutTextGivesThePlatformBytes) {
  auto bytes = WriteBinary(ReadText(kLayout));
  // Names and strings carry their length in front: 0x0E is the 14 characters of TActionManager,
  // 0x17 the 23 of ActionBars.SessionCount. After the collection mark 0x0E, 01 00 is the empty
  // item, opened and closed at once, and the last 01 opens the second item.
  auto head =
      B("TPF0\x0ETActionManager\x0E"
        "ActionManager1"
        "\x08"
        "FileName\x06\x0C"
        "Actions.conf"
        "\x17"
        "ActionBars.SessionCount\x02\x01"
        "\x0A"
        "ActionBars\x0E\x01\x00\x01"sv);
  // Must stop the test when the stream is too short, because the iterator arithmetic below would
  // leave the vector. The tail is shorter than the head, so this covers it too.
  ASSERT_GE(bytes.size(), head.size());
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);
  // 400 is 0x0190, stored low byte first as 90 01. 168 is above 127, so it needs two bytes as
  // well. The two closing zeros end the property list and the list of children.
  auto tail =
      B("\x06Images\x07\x10"
        "Form1.ImageList1"
        "\x04Left\x03\x90\x01"
        "\x03Top\x03\xA8\x00"
        "\x09StyleName\x06\x08XP Style"
        "\x00\x00"sv);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes.end() - tail.size(), bytes.end()), tail);
}

// The second line goes through the binary form as well, which shows that nothing of the layout
// depends on what only the text reader knew.
TEST(TextFormat, WritesTheLayoutAsPeopleWriteIt) {
  EXPECT_EQ(WriteText(ReadText(kLayout)), kLayout);
  EXPECT_EQ(WriteText(ReadBinary(WriteBinary(ReadText(kLayout)))), kLayout);
}

// The value of property P of "object A: TX" written as the given text.
std::vector<std::uint8_t> ValueBytes(const std::string& valueText) {
  // The text is spliced in after "P = " and may span several lines, as the lists and collections
  // below do.
  auto bytes = WriteBinary(ReadText("object A: TX\n  P = " + valueText + "\nend\n"));
  // Only the length of this prefix is used: 4 + 3 + 2 + 2 = 11 bytes. For "5" the stream goes on
  // with 02 05 and the two ends, so 02 05 is returned.
  std::size_t head = std::string_view(
                         "TPF0\x02TX\x01"
                         "A\x01P"sv)
                         .size();
  return {bytes.begin() + static_cast<long>(head), bytes.end() - 2};  // without the two ends
}

// Integers take the smallest kind that holds them: 40000 is beyond 32767 and goes to four bytes,
// and $FF is 255, so two. Sixteen F digits fill 64 bits and mean -1, which fits one byte. Currency
// counts ten-thousandths, so 1.2345c is 12345, or 0x3039. One character outside ASCII turns the
// whole string into 16-bit units behind a four-byte count, whether it was written as #231 or as
// UTF-8.
TEST(TextFormat, EverySyntaxGivesItsBytes) {
  struct Case {
    std::string text;
    std::string_view bytes;
  } cases[] = {
      {"5", "\x02\x05"sv},
      {"-128", "\x02\x80"sv},
      {"40000", "\x04\x40\x9C\x00\x00"sv},
      {"$FF", "\x03\xFF\x00"sv},
      {"-$10", "\x02\xF0"sv},
      {"$FFFFFFFFFFFFFFFF", "\x02\xFF"sv},
      {"-9223372036854775808", "\x13\x00\x00\x00\x00\x00\x00\x00\x80"sv},
      {"1.5", "\x05\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F"sv},
      {"15E-1", "\x05\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F"sv},
      {"-Inf", "\x05\x00\x00\x00\x00\x00\x00\x00\x80\xFF\xFF"sv},
      {"0.5s", "\x0F\x00\x00\x00\x3F"sv},
      {"+Infs", "\x0F\x00\x00\x80\x7F"sv},
      {"1.2345c", "\x10\x39\x30\x00\x00\x00\x00\x00\x00"sv},
      {"-922337203685477.5808c", "\x10\x00\x00\x00\x00\x00\x00\x00\x80"sv},
      {"2.25d", "\x11\x00\x00\x00\x00\x00\x00\x02\x40"sv},
      {"''", "\x06\x00"sv},
      {"'it''s'", "\x06\x04it's"sv},
      {"#65#$42'c'",
       "\x06\x03"
       "ABc"sv},
      {"'Sele'#231#227'o'",
       "\x12\x07\x00\x00\x00S\x00"
       "e\x00l\x00"
       "e\x00\xE7\x00\xE3\x00o\x00"sv},
      {"'Sele\xC3\xA7\xC3\xA3o'",
       "\x12\x07\x00\x00\x00S\x00"
       "e\x00l\x00"
       "e\x00\xE7\x00\xE3\x00o\x00"sv},
      {"'a' +\n    'b' + #10",
       "\x06\x03"
       "ab\n"sv},
      {"True", "\x09"sv},
      {"false", "\x08"sv},
      {"nil", "\x0D"sv},
      {"clBtnFace",
       "\x07\x09"
       "clBtnFace"sv},
      {"Form1.EditCut1",
       "\x07\x0E"
       "Form1.EditCut1"sv},
      {"[]", "\x0B\x00"sv},
      {"[caModify, caMove]",
       "\x0B\x08"
       "caModify\x06"
       "caMove\x00"sv},
      {"{}", "\x0A\x00\x00\x00\x00"sv},
      {"{\n  0102\n  ff }", "\x0A\x03\x00\x00\x00\x01\x02\xFF"sv},
      {"()", "\x01\x00"sv},
      {"(\n  1\n  'a'\n  (nil))",
       "\x01\x02\x01\x06\x01"
       "a\x01\x0D\x00\x00"sv},
      {"<>", "\x0E\x00"sv},
      {"<\n  item [3]\n    A = 1\n  end\n  item\n  end>",
       "\x0E\x02\x03\x01\x01"
       "A\x02\x01\x00\x01\x00\x00"sv},
  };
  for (const Case& c : cases) EXPECT_EQ(ValueBytes(c.text), B(c.bytes)) << c.text;
}

// Covers the three header words, a position in brackets and an object without a name. The position
// is kept as a flag plus a number, so the writer can tell a stated position from none and give
// back the same text.
TEST(TextFormat, ObjectHeadersAndChildren) {
  const char text[] = R"(object Form1: TForm1
  Caption = 'x'
  inherited Panel1: TPanel [2]
    object TLabel
    end
  end
  inline Frame1: TFrame1
  end
end
)";
  Object o = ReadText(text);
  ASSERT_EQ(o.children.size(), 2u);
  EXPECT_EQ(o.children[0].flags, stream::kInherited | stream::kChildPos);
  EXPECT_EQ(o.children[0].position, 2);
  EXPECT_EQ(o.children[0].children.at(0).className, "TLabel");
  EXPECT_EQ(o.children[0].children.at(0).name, "");
  EXPECT_EQ(o.children[1].flags, stream::kInline);
  EXPECT_EQ(WriteText(o), text);
}

// A string line is broken once it is 64 columns wide, its closing quote not counted. The second
// piece shows the sum: a quote, 7 letters, a quote, the four characters of #231 and another quote
// make 14, which leaves room for 50 of the 60 b's. Binary data breaks after 32 bytes, so 40 bytes
// give lines of 32 and 8.
TEST(TextFormat, LongStringsAndBinaryDataSpanLines) {
  Object o;
  o.className = "TX";
  o.properties = {{"S", Value::Str(std::string(70, 'a') + "\xC3\xA7" + std::string(60, 'b'))},
                  {"D", Value::Bytes(std::vector<std::uint8_t>(40, 0xAB))}};
  // For the binary data the unit is the two digits of one byte, so n counts bytes there and
  // characters elsewhere.
  auto run = [](int n, std::string_view unit) {
    std::string r;
    for (int i = 0; i < n; ++i) r += unit;
    return r;
  };
  std::string expected = "object TX\n  S = '" + run(63, "a") + "' +\n    '" + run(7, "a") +
                         "'#231'" + run(50, "b") + "' +\n    '" + run(10, "b") +
                         "'\n  D = {\n    " + run(32, "AB") + "\n    " + run(8, "AB") + "}\nend\n";
  std::string text = WriteText(o);
  EXPECT_EQ(text, expected);
  EXPECT_EQ(WriteBinary(ReadText(text)), WriteBinary(o));
}

// The trees are compared through their bytes because a NaN is not equal to itself. 3.0 must keep
// its ".0", or it would be read back as an integer, and the single prints as 0.1s, not with the
// digits its value has as a double. F is the smallest positive double and G lies near the upper
// end.
TEST(TextFormat, NonFiniteAndExactNumbersSurvive) {
  Object o;
  o.className = "TX";
  o.properties = {{"A", Value::Real(std::nan(""))},
                  {"B", Value::Real(-INFINITY, ValueKind::Date)},
                  {"C", Value::Real(0.1)},
                  {"D", Value::Real(3.0)},
                  {"E", Value::Real(0.1f, ValueKind::Single)},
                  {"F", Value::Real(4.9406564584124654e-324)},
                  {"G", Value::Real(1e300)}};
  std::string text = WriteText(o);
  EXPECT_NE(text.find("A = +NaN\n"), std::string::npos) << text;
  EXPECT_NE(text.find("B = -Infd\n"), std::string::npos) << text;
  EXPECT_NE(text.find("D = 3.0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("E = 0.1s\n"), std::string::npos) << text;
  EXPECT_EQ(WriteBinary(ReadText(text)), WriteBinary(o));
}

// Our writer's streams convert to text and back unchanged; a stream of another writer may
// store a value in a kind the text form does not show and come back in our writer's kind.
TEST(TextFormat, BinaryThroughTextKeepsOurWritersBytes) {
  // Each value strains a different rule: a caption wider than one text line, a string with quotes,
  // accents and control characters, one of 300 characters whose length does not fit a byte, and an
  // integer beyond 32 bits.
  Object o;
  o.className = "TForm1";
  o.name = "Form1";
  o.properties = {
      {"Caption", Value::Str("Trabalhando com ActionManager, ControlBar, ActionToolBar, "
                             "ActionMainMenuBar e CustomizeDlg")},
      {"Hint", Value::Str("Sele\xC3\xA7\xC3\xA3o 'x'\r\n")},
      {"Long", Value::Str(std::string(300, 'x'))},
      {"Big", Value::Integer(-5000000000)},
      {"Options", Value::SetOf({"akLeft", "akTop"})},
      {"Glyph", Value::Bytes({0, 1, 2, 254, 255})},
      {"Price",
       [] {
         // The integer holds ten-thousandths, so -15 stands for -0.0015: a value whose sign and
         // leading zeros the text has to keep.
         Value v;
         v.kind = ValueKind::Currency;
         v.integer = -15;
         return v;
       }()},
      {"Lines", Value::ListOf({Value::Str("a"), Value::ListOf({}), Value::NilValue()})},
  };
  auto bytes = WriteBinary(o);
  EXPECT_EQ(WriteBinary(ReadText(WriteText(ReadBinary(bytes)))), bytes);

  // The text says just P = 1, so the width is lost and the reader chooses the smallest kind: 04 01
  // 00 00 00 comes back as 02 01.
  auto wide = B("TPF0\x02TX\x00\x01P\x04\x01\x00\x00\x00\x00\x00"sv);  // 1 stored in 32 bits
  EXPECT_EQ(WriteBinary(ReadText(WriteText(ReadBinary(wide)))),
            B("TPF0\x02TX\x00\x01P\x02\x01\x00\x00"sv));
}

// Only a read error is turned into text; another exception escapes and fails the test. The fixed
// answer for accepted input matches none of the expected messages, so a text that wrongly reads
// shows up as a plain mismatch.
std::string ReadError(std::string_view text) {
  try {
    ReadText(text);
  } catch (const EReadError& e) {
    return e.Message();
  }
  return "no error";
}

TEST(TextFormat, SyntaxErrorsSayWhichLine) {
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"", "line 1: expected 'object', found the end of the text"},
      {"TPF0", "line 1: expected 'object', found 'TPF0'"},
      {"object A: TX\n  P = 1\n", "line 3: 'end' missing for the object begun on line 1"},
      {"object A: TX\n  P 1\nend", "line 2: expected '=' after 'P', found a number"},
      {"object A: TX\n\n  P = \nend", "line 4: expected a value, found 'end'"},
      {"object A:\n", "line 2: expected a class name after ':', found the end of the text"},
      {"object A: TX\nend\nend", "line 3: text after the end of the root object: 'end'"},
      {"object A: TX\n  P = 'abc\nend", "line 2: unterminated string"},
      {"object A: TX\n  P = 'a' +\nend", "line 3: expected a string after '+', found 'end'"},
      {"object A: TX\n  P = #\nend", "line 2: expected a character code after '#'"},
      {"object A: TX\n  P = #55296\nend", "line 2: bad character code"},
      {"object A: TX\n  P = #1114112\nend", "line 2: bad character code"},
      {"object A: TX\n  P = '\xC3'\nend", "line 2: string is not valid UTF-8"},
      {"object A: TX\n  P = 99999999999999999999\nend", "line 2: integer out of range"},
      {"object A: TX\n  P = $10000000000000000\nend", "line 2: hexadecimal number out of range"},
      {"object A: TX\n  P = $\nend", "line 2: expected hexadecimal digits after '$'"},
      {"object A: TX\n  P = 12abc\nend", "line 2: malformed number"},
      {"object A: TX\n  P = 1.\nend", "line 2: expected digits after the decimal point"},
      {"object A: TX\n  P = 1e999\nend", "line 2: number out of range"},
      {"object A: TX\n  P = 1.23456c\nend", "line 2: a currency value has at most four decimals"},
      {"object A: TX\n  P = 922337203685477.5808c\nend", "line 2: currency out of range"},
      {"object A: TX\n  P = -x\nend", "line 2: expected a number after '-'"},
      {"object A: TX\n  P = {\n 0 1 2 }\nend",
       "line 3: binary data with an odd number of hexadecimal digits"},
      {"object A: TX\n  P = {\n 0g }\nend", "line 3: unexpected character 'g' in binary data"},
      {"object A: TX\n  P = { 00\n", "line 2: binary data without a closing '}'"},
      {"object A: TX\n  P = [a b]\nend", "line 2: expected ',' between set elements, found 'b'"},
      {"object A: TX\n  P = (1\n", "line 3: ')' missing for the list begun on line 2"},
      {"object A: TX\n  P = <\n  thing\n  end>\nend",
       "line 3: expected 'item' or '>', found 'thing'"},
      {"object A: TX\n  P = <\n  item\n    Q = 1\n",
       "line 5: 'end' missing for the item begun on line 3"},
      {"object A: TX\n  P = <\n  item\n    object = 1\n  end>\nend",
       "line 4: an item holds no objects, found 'object'"},
      {"object A: TX\n  P = <\n  item\n    Inline = 1\n  end>\nend",
       "line 4: an item holds no objects, found 'Inline'"},
      {"object A: TX [x]\nend", "line 1: expected a child position, found 'x'"},
      {"object A: TX [3000000000]\nend", "line 1: child position out of range"},
      {"object A: TX\n  object B: TY\n  end\n  P = 1\nend",
       "line 4: property after a child object"},
      {"object A: TX\n  P = 1 ; \nend", "line 2: unexpected character ';'"},
      {"object A: TX\n  P = \x01\nend", "line 2: unexpected character byte $01"},
      {"object A: TX\n  P = " + std::string(256, 'n') + "\nend",
       "line 2: name longer than 255 characters"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(c.text), c.message) << c.text;
}

TEST(TextFormat, NestingIsBounded) {
  std::string lists =
      "object A: TX\n  P = " + std::string(100, '(') + std::string(100, ')') + "\nend";
  EXPECT_EQ(ReadError(lists), "line 2: nesting deeper than 64 levels");
  std::string objects;
  for (int i = 0; i < 100; ++i) objects += "object A: TX\n";
  EXPECT_EQ(ReadError(objects), "line 65: nesting deeper than 64 levels");
}

TEST(TextFormat, ValueCountIsBoundedByTheTextsSize) {
  // Two bytes a value: the bound, a node for every four bytes beyond an allowance, is reached.
  std::string ones;
  // At two bytes a value, a quarter of the bytes comes to only half the number of values. At five
  // bytes a value, as below, the quarter alone exceeds it.
  for (std::size_t i = 0; i < 4 * stream::kNodeAllowance; ++i) ones += "1 ";
  const std::string text = "object A: TX\n  P = (\n" + ones + ")\nend";
  EXPECT_EQ(ReadError(text),
            "line 3: more than " + std::to_string(stream::MaxNodes(text.size())) + " values");
  // Spaced out, the same values are justified by the text's size.
  std::string spaced;
  for (std::size_t i = 0; i < 4 * stream::kNodeAllowance; ++i) spaced += "1    ";
  EXPECT_EQ(ReadText("object A: TX\n  P = (\n" + spaced + ")\nend").properties[0].value.list.size(),
            4 * stream::kNodeAllowance);
}

// The binary form reads a length byte of 0xF0 or more as an object's prefix: a class name that
// long is only writable after a prefix, and is refused where the binary writer would refuse it.
TEST(TextFormat, ClassNamesTheBinaryFormCannotHoldAreRefused) {
  // 239 is 0xEF, the last length byte below the prefix range; 240 is 0xF0, the first inside it.
  const std::string longest(239, 'T');
  const std::string tooLong(240, 'T');
  // The sum is the signature, the length byte with its 239 characters, the name A behind its own
  // length byte, and the two ends.
  EXPECT_EQ(stream::WriteBinary(ReadText("object A: " + longest + "\nend")).size(),
            4u + 1 + 239 + 2 + 2);
  EXPECT_EQ(ReadError("object A:\n  " + tooLong + "\nend"),
            "line 2: class name of 240 characters; an object without 'inherited', 'inline' or a "
            "position can have at most 239");
  // 'inherited', 'inline' and a position each put a prefix in front of the class name, so its
  // length byte can no longer be mistaken for one. 255 is then the limit, being the longest name
  // the reader takes.
  for (const std::string& prefixed :
       {"inherited A: " + tooLong + "\nend", "inline " + tooLong + "\nend",
        "object A: " + std::string(255, 'T') + " [1]\nend"})
    EXPECT_NO_THROW(stream::WriteBinary(ReadText(prefixed))) << prefixed;
}

// Also covers a tab as indentation and a keyword in capitals.
TEST(TextFormat, AcceptsWindowsLineEndsAndAByteOrderMark) {
  Object o = ReadText("\xEF\xBB\xBFobject A: TX\r\n\tP = 1\r\nEND\r\n");
  EXPECT_EQ(o.properties.at(0).value.integer, 1);
}

TEST(TextFormat, WriterRefusesNamesTheTextCannotHold) {
  auto with = [](std::string name, Value v) {
    Object o;
    o.className = "TX";
    o.properties.push_back({std::move(name), std::move(v)});
    return o;
  };
  // Written out, these would not read back as the same tree: "P = End" looks like a property
  // without a value, and a property called Object looks like a child. Keywords are refused in any
  // case of letters, as the reader recognizes them. The last case is an object without a class
  // name.
  Object cases[] = {
      with("end", Value::Integer(1)),       with("Object", Value::Integer(1)),
      with("a b", Value::Integer(1)),       with("P", Value::Identifier("")),
      with("P", Value::Identifier("1x")),   with("P", Value::Identifier("End")),
      with("P", Value::SetOf({"a.", "b"})), Object{},
  };
  for (const Object& o : cases) EXPECT_THROW(WriteText(o), EWriteError);
}

}  // namespace
