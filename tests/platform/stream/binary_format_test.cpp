/*
 * Checks the binary form of component streams in both directions. Small builders make the same
 * one-property object twice, as raw bytes and as a tree, so that writing, reading and size
 * counting can each be held against the other. The round-trip tests require that bytes read and
 * written again come back identical, even where the tree's plain value cannot express them. The
 * rest feeds in damaged, deeply nested, overfull or shortened input and checks the error and its
 * offset, and that the writer refuses what the reader would not take back.
 */
#include "platform/stream/BinaryFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "platform/core/Exception.h"

using namespace std::literals;
using stream::CollectionItem;
using stream::Object;
using stream::Property;
using stream::ReadBinary;
using stream::Value;
using stream::ValueKind;
using stream::WriteBinary;

namespace {

// Data with zero bytes must come as an sv or s literal. A plain literal would be measured as a C
// string and end at its first zero.
std::vector<std::uint8_t> B(std::string_view s) {
  return {s.begin(), s.end()};
}

// A stream whose root object "TX" holds one property P with the given value bytes.
std::vector<std::uint8_t> OneProperty(std::string_view valueBytes) {
  // The value always starts at offset 10: four bytes of signature, three for the class name with
  // its length, one for the empty object name and two for the property name. The two closing zeros
  // end the properties and the children. The offsets expected in the error tests follow from this
  // layout.
  return B("TPF0\x02TX\x00\x01P"s + std::string(valueBytes) + "\x00\x00"s);
}

// Gives o to a sink as a component's writer gives it, for the writer that only counts.
void Produce(const Object& o, stream::ObjectSink& sink) {
  // The header goes out without properties and children because the sink gets those by separate
  // calls. The order matters: all properties, then EndProperties, then the children, then
  // EndObject.
  Object header = o;
  header.properties.clear();
  header.children.clear();
  sink.BeginObject(std::move(header));
  for (const Property& p : o.properties) sink.AddProperty(p.name, p.value);
  sink.EndProperties();
  for (const Object& child : o.children) Produce(child, sink);
  sink.EndObject();
}

// The size counted for o, which is that of the stream written for it.
std::size_t CountedSize(const Object& o) {
  // Counting takes a producer and not a tree, so this gives a second path to compare with the
  // length of WriteBinary's output.
  return stream::BinarySize([&o](stream::ObjectSink& sink) { Produce(o, sink); });
}

Object WithProperty(Value v) {
  // The tree that matches OneProperty: the same class, no object name and a single property P.
  Object o;
  o.className = "TX";
  o.properties.push_back({"P", std::move(v)});
  return o;
}

const Value& ReadValue(const Object& o) {
  // The result refers into the object, so the object has to outlive it. The at call throws if no
  // property was read.
  return o.properties.at(0).value;
}

Value Kind(ValueKind k, std::int64_t integer = 0, double real = 0) {
  // Sets the kind directly, for values Value::Integer would encode otherwise: it stores 1 as Int8,
  // while a stream may hold the same 1 as Int32.
  Value v;
  v.kind = k;
  v.integer = integer;
  v.real = real;
  return v;
}

Value Text(ValueKind k, std::string text) {
  // Fixes the string kind by hand, since Value::Str picks one from the text itself.
  Value v;
  v.kind = k;
  v.text = std::move(text);
  return v;
}

CollectionItem Item(std::vector<Property> properties, std::optional<std::int64_t> order = {}) {
  // An item without an order differs from one with an order of 0: only the former is written with
  // no number before its list marker.
  CollectionItem item;
  item.order = order;
  item.properties = std::move(properties);
  return item;
}

struct KindCase {
  const char* name;
  Value value;
  // Views a string literal, which lives as long as the program, so the cases can be copied freely.
  std::string_view bytes;
};

class EveryKind : public testing::TestWithParam<KindCase> {};

// Each kind is written byte for byte as the platform writes it, and reading those bytes and
// writing them again gives the same bytes.
TEST_P(EveryKind, WritesPlatformBytesAndReadsThemBack) {
  const KindCase& c = GetParam();
  auto expected = OneProperty(c.bytes);
  EXPECT_EQ(WriteBinary(WithProperty(c.value)), expected);
  // The counting writer must agree with the real one for each kind, not just in total.
  EXPECT_EQ(CountedSize(WithProperty(c.value)), expected.size());
  Object read = ReadBinary(expected);
  // The kind has to survive as well as the number: a small value read from a wide integer must not
  // turn into a narrow one.
  EXPECT_EQ(ReadValue(read).kind, c.value.kind == ValueKind::Null ? ValueKind::Nil : c.value.kind);
  EXPECT_EQ(WriteBinary(read), expected);
}

// Integers take the narrowest signed width that holds them: 200 does not fit a signed byte and
// becomes C8 00, and -40000 is FFFF63C0, stored low byte first. Str turns to UTF-16 outside ASCII,
// with the length in units, so U+1F600 counts as 2: D83D and DE00. In the collection, 02 03 is the
// second item's order, 01 opens its properties, and the last two zeros end the item and the
// collection. Some literals are split because a hex escape would swallow a following letter such
// as A or c.
INSTANTIATE_TEST_SUITE_P(
    Stream, EveryKind,
    testing::Values(
        KindCase{"Int8", Value::Integer(5), "\x02\x05"sv},
        KindCase{"Int8Negative", Value::Integer(-1), "\x02\xFF"sv},
        KindCase{"Int16", Value::Integer(200), "\x03\xC8\x00"sv},
        KindCase{"Int32", Value::Integer(-40000), "\x04\xC0\x63\xFF\xFF"sv},
        KindCase{"Int64", Value::Integer(1LL << 40), "\x13\x00\x00\x00\x00\x00\x01\x00\x00"sv},
        KindCase{"Int32HoldingSmall", Kind(ValueKind::Int32, 1), "\x04\x01\x00\x00\x00"sv},
        KindCase{"Extended", Value::Real(1.5), "\x05\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x3F"sv},
        KindCase{"ExtendedNegativeZero", Value::Real(-0.0),
                 "\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\x80"sv},
        KindCase{"String", Value::Str("Actions.conf"),
                 "\x06\x0C"
                 "Actions.conf"sv},
        KindCase{"Ident", Value::Identifier("clBtnFace"),
                 "\x07\x09"
                 "clBtnFace"sv},
        KindCase{"False", Value::Boolean(false), "\x08"sv},
        KindCase{"True", Value::Boolean(true), "\x09"sv},
        KindCase{"Binary", Value::Bytes({1, 2, 3}), "\x0A\x03\x00\x00\x00\x01\x02\x03"sv},
        KindCase{"Set", Value::SetOf({"caModify", "caMove"}),
                 "\x0B\x08"
                 "caModify"
                 "\x06"
                 "caMove"
                 "\x00"sv},
        KindCase{"EmptySet", Value::SetOf({}), "\x0B\x00"sv},
        KindCase{"Nil", Value::NilValue(), "\x0D"sv},
        KindCase{"Collection", Value::CollectionOf({Item({}), Item({{"A", Value::Integer(1)}}, 3)}),
                 "\x0E\x01\x00\x02\x03\x01\x01"
                 "A"
                 "\x02\x01\x00\x00"sv},
        KindCase{"Single", Value::Real(0.5, ValueKind::Single), "\x0F\x00\x00\x00\x3F"sv},
        KindCase{"Currency", Kind(ValueKind::Currency, 12345),
                 "\x10\x39\x30\x00\x00\x00\x00\x00\x00"sv},
        KindCase{"Date", Value::Real(2.25, ValueKind::Date),
                 "\x11\x00\x00\x00\x00\x00\x00\x02\x40"sv},
        KindCase{"WString", Value::Str("A\xC3\xA7\xC3\xA3o"),  // Ação
                 "\x12\x04\x00\x00\x00"
                 "A\x00\xE7\x00\xE3\x00o\x00"sv},
        KindCase{"WStringOutsideBmp", Value::Str("\xF0\x9F\x98\x80"),  // U+1F600
                 "\x12\x02\x00\x00\x00\x3D\xD8\x00\xDE"sv},
        KindCase{"Utf8String", Text(ValueKind::Utf8String, "\xC3\xA9"),
                 "\x14\x02\x00\x00\x00\xC3\xA9"sv},
        KindCase{"Double", Value::Real(0.1, ValueKind::Double),
                 "\x15\x9A\x99\x99\x99\x99\x99\xB9\x3F"sv},
        KindCase{"List", Value::ListOf({Value::Integer(1), Value::Str("a")}),
                 "\x01\x02\x01\x06\x01"
                 "a"
                 "\x00"sv}),
    [](const testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

TEST(BinaryFormat, LongAsciiStringIsLongString) {
  std::string text(300, 'a');
  // 300 does not fit the one-byte length of a short string, so a four-byte length follows the
  // kind: 0x12C as 2C 01 00 00.
  EXPECT_EQ(WriteBinary(WithProperty(Value::Str(text))),
            OneProperty("\x0C\x2C\x01\x00\x00"s + text));
}

TEST(BinaryFormat, SingleByteStringsAreWindows1252) {
  // A string read from a single-byte kind keeps that kind when written, although Value::Str would
  // choose the wide form for the same text. Each byte therefore needs a way to UTF-8 and back,
  // including those the code page leaves undefined.
  struct Case {
    std::string_view bytes;
    std::string utf8;
  } cases[] = {
      {"\x06\x07Sele\xE7\xE3o"sv, "Sele\xC3\xA7\xC3\xA3o"},  // Seleção
      {"\x0C\x04\x00\x00\x00"
       "A\xE7\xE3o"sv,
       "A\xC3\xA7\xC3\xA3o"},                                          // Ação, long string
      {"\x06\x03\x80\x9F\x93"sv, "\xE2\x82\xAC\xC5\xB8\xE2\x80\x9C"},  // € Ÿ “
      {"\x06\x01\x81"sv, "\xC2\x81"},  // undefined in the code page: kept as its C1 control
  };
  for (const Case& c : cases) {
    auto bytes = OneProperty(c.bytes);
    Object o = ReadBinary(bytes);
    EXPECT_EQ(ReadValue(o).text, c.utf8);
    EXPECT_EQ(WriteBinary(o), bytes) << c.utf8;
  }
}

TEST(BinaryFormat, TextTheCodePageLacksIsWrittenWideRatherThanLost) {
  Value v = Text(ValueKind::String, "\xE6\x97\xA5");  // 日
  // The kind asks for single bytes, but U+65E5 has none there, so it goes out as one UTF-16 unit,
  // E5 65.
  EXPECT_EQ(WriteBinary(WithProperty(v)), OneProperty("\x12\x01\x00\x00\x00\xE5\x65"sv));
}

TEST(BinaryFormat, LoneSurrogateReadsAsReplacementAndIsWrittenBackUnchanged) {
  auto bytes = OneProperty(
      "\x12\x02\x00\x00\x00"
      "A\x00\x00\xD8"sv);
  Object o = ReadBinary(bytes);
  // D800 without its partner has no UTF-8 form, so the text shows U+FFFD. Writing from the text
  // alone would lose the original unit, which is why the units read are kept beside it.
  EXPECT_EQ(ReadValue(o).text, "A\xEF\xBF\xBD");
  EXPECT_EQ(WriteBinary(o), bytes);
  // Once the text changes, the units read no longer apply.
  o.properties[0].value.text = "B";
  EXPECT_EQ(WriteBinary(o), OneProperty("\x12\x01\x00\x00\x00"
                                        "B\x00"sv));
}

TEST(BinaryFormat, ExtendedKeepsBitsADoubleCannotHold) {
  // 1 + 2^-63: the lowest mantissa bit is beyond a double.
  auto bytes = OneProperty("\x05\x01\x00\x00\x00\x00\x00\x00\x80\xFF\x3F"sv);
  // The mantissa is 64 bits wide with an explicit leading one, while a double keeps 53 bits, so
  // the value rounds to 1.0 and the original bytes must be remembered.
  Object o = ReadBinary(bytes);
  EXPECT_EQ(ReadValue(o).real, 1.0);
  EXPECT_EQ(WriteBinary(o), bytes);
  // A changed number makes the remembered bytes stale. 2.0 is then encoded anew, with the exponent
  // field one higher, 0x4000.
  o.properties[0].value.real = 2.0;
  EXPECT_EQ(WriteBinary(o), OneProperty("\x05\x00\x00\x00\x00\x00\x00\x00\x80\x00\x40"sv));
}

TEST(BinaryFormat, ExtendedConvertsSpecialValues) {
  // The denormal case has the exponent field 0x3BCD, which is 15309. Less the bias of 16383 that
  // is 2^-1074, the smallest positive double.
  struct Case {
    std::string_view bytes;
    double expected;
  } cases[] = {
      {"\x00\x00\x00\x00\x00\x00\x00\x80\xFF\x7F"sv, INFINITY},
      {"\x00\x00\x00\x00\x00\x00\x00\x80\xFF\xFF"sv, -INFINITY},
      {"\x00\x00\x00\x00\x00\x00\x00\xC0\xFF\x7F"sv, NAN},
      {"\x00\x00\x00\x00\x00\x00\x00\x80\x01\x00"sv, 0.0},       // far below a double's range
      {"\x00\x00\x00\x00\x00\x00\x00\x80\xFE\x7F"sv, INFINITY},  // far above it
      {"\x00\x00\x00\x00\x00\x00\x00\x80\xCD\x3B"sv, 4.9406564584124654e-324},  // denormal
  };
  for (const Case& c : cases) {
    auto bytes = OneProperty("\x05"s + std::string(c.bytes));
    Object o = ReadBinary(bytes);
    double r = ReadValue(o).real;
    // NaN compares unequal to everything, itself included, so it needs its own check.
    if (std::isnan(c.expected)) {
      EXPECT_TRUE(std::isnan(r));
    } else {
      EXPECT_EQ(r, c.expected);
    }
    // This holds even where the double became 0 or infinity, so the writer cannot be working from
    // the double alone.
    EXPECT_EQ(WriteBinary(o), bytes);
  }
}

TEST(BinaryFormat, IntegersReadInEveryWidthAndSign) {
  // The extremes show that each width is sign-extended to 64 bits: the single byte 80 is -128, not
  // 128.
  struct Case {
    std::string_view bytes;
    std::int64_t expected;
  } cases[] = {
      {"\x02\x80"sv, -128},
      {"\x03\x00\x80"sv, -32768},
      {"\x04\xFF\xFF\xFF\x7F"sv, 2147483647},
      {"\x13\x00\x00\x00\x00\x00\x00\x00\x80"sv, INT64_MIN},
  };
  for (const Case& c : cases) {
    auto bytes = OneProperty(c.bytes);
    Object o = ReadBinary(bytes);
    EXPECT_EQ(ReadValue(o).integer, c.expected);
    EXPECT_TRUE(ReadValue(o).IsInteger());
    EXPECT_EQ(WriteBinary(o), bytes);
  }
}

TEST(BinaryFormat, IntegerTooWideForItsKindIsWidenedNotCut) {
  // 1000 is 0x3E8 and does not fit the Int8 asked for, so the next width that holds it is used.
  EXPECT_EQ(WriteBinary(WithProperty(Kind(ValueKind::Int8, 1000))), OneProperty("\x03\xE8\x03"sv));
}

TEST(BinaryFormat, ObjectPrefixesAndChildren) {
  Object root;
  root.className = "TForm1";
  root.name = "Form1";
  Object inherited;
  inherited.flags = stream::kInherited;
  inherited.className = "TA";
  inherited.name = "A";
  Object positioned;
  // Flags share one prefix byte with 0xF0: this pair gives F6, and kInherited alone gives F1. The
  // root has no flags and so no prefix at all.
  positioned.flags = stream::kChildPos | stream::kInline;
  // The position follows the prefix as an ordinary integer value: 300 is an Int16, 03 2C 01.
  positioned.position = 300;
  positioned.className = "TB";
  positioned.name = "B";
  positioned.children.push_back(inherited);
  // The children are copied here, so positioned must already hold its own child.
  root.children = {inherited, positioned};
  auto expected =
      B("TPF0\x06TForm1\x05"
        "Form1\x00"
        "\xF1\x02TA\x01"
        "A\x00\x00"
        "\xF6\x03\x2C\x01\x02TB\x01"
        "B\x00"
        "\xF1\x02TA\x01"
        "A\x00\x00"
        "\x00"
        "\x00"sv);
  EXPECT_EQ(WriteBinary(root), expected);
  Object read = ReadBinary(expected);
  ASSERT_EQ(read.children.size(), 2u);
  EXPECT_EQ(read.children[1].position, 300);
  EXPECT_EQ(read.children[1].children.at(0).name, "A");
  EXPECT_EQ(WriteBinary(read), expected);
}

TEST(BinaryFormat, KindsOfPositionAndOrderSurviveRewriting) {
  // Position 1 is stored as an Int32 and order 7 as an Int64, both wider than they need. The
  // numbers alone would be rewritten as Int8, so the widths read have to be kept too.
  auto bytes =
      B("TPF0\xF2\x04\x01\x00\x00\x00\x02TX\x00"
        "\x01P\x0E\x13\x07\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00"
        "\x00\x00"sv);
  Object o = ReadBinary(bytes);
  EXPECT_EQ(o.position, 1);
  EXPECT_EQ(ReadValue(o).items.at(0).order, 7);
  EXPECT_EQ(WriteBinary(o), bytes);
}

TEST(BinaryFormat, StopsAfterTheRootObject) {
  auto bytes = OneProperty("\x09"sv);
  std::size_t valid = bytes.size();
  bytes.push_back(0x42);
  std::size_t end = 0;
  // Data after the root is not an error when reading. The end offset reports where the root
  // stopped, here 13, so a caller can go on from there.
  Object o = ReadBinary(bytes, &end);
  EXPECT_EQ(end, valid);
  EXPECT_EQ(ReadValue(o).kind, ValueKind::True);
}

std::string ReadError(const std::vector<std::uint8_t>& bytes) {
  try {
    ReadBinary(bytes);
  } catch (const EReadError& e) {
    return e.Message();
  }
  // A stream accepted by mistake yields this text, which matches no expected message and so fails
  // the comparison.
  return "no error";
}

std::vector<std::uint8_t> Nested(std::string_view open, int depth, std::string_view close) {
  std::string s;
  // All openings come first and then as many closings, so the stream would be well formed if its
  // depth were allowed.
  for (int i = 0; i < depth; ++i) s += open;
  for (int i = 0; i < depth; ++i) s += close;
  return OneProperty(s);
}

std::vector<std::uint8_t> NestedObjects(int depth) {
  std::string s = "TPF0";
  // Each object takes five bytes: a class name, an empty name and an empty property list. The
  // zeros added afterwards end the child lists from the innermost outwards.
  for (int i = 0; i < depth; ++i) s += "\x02TX\x00\x00"s;
  for (int i = 0; i < depth; ++i) s += '\0';
  return B(s);
}

TEST(BinaryFormat, DamagedInputsSayWhatAndWhere) {
  // Remaining-byte counts include the two closing zeros of OneProperty: after 06 FF "ab" four
  // bytes are left. For nesting, the root is level 1, so 63 lists fit and the 64th, at offset 10 +
  // 63 = 73, is refused. Collections take four bytes a level, giving 10 + 252 = 262. For nested
  // objects the 65th fails, at 4 + 64 * 5 = 324.
  struct Case {
    std::vector<std::uint8_t> bytes;
    std::string message;
  } cases[] = {
      {{}, "offset 0: not a component stream (no TPF0 signature)"},
      {B("TPF1\x02TX\x00\x00\x00"sv), "offset 0: not a component stream (no TPF0 signature)"},
      {B("TPF0"), "offset 4: data ends where an object should begin"},
      {B("TPF0\x00\x00\x00\x00"sv), "offset 4: empty class name"},
      {B("TPF0\x05TX"sv), "offset 5: the class name needs 5 bytes, only 2 remain"},
      {OneProperty("\x16"sv), "offset 10: unknown value type 22"},
      {OneProperty("\xFF"sv), "offset 10: unknown value type 255"},
      {OneProperty("\x00"sv), "offset 10: end of list where a value should be"},
      {OneProperty("\x06\xFF"
                   "ab"sv),
       "offset 12: a string needs 255 bytes, only 4 remain"},
      {OneProperty("\x0A\xFF\xFF\xFF\xFF"sv),
       "offset 11: binary data of 4294967295 bytes is longer than the 2 bytes that remain"},
      {OneProperty("\x0C\x00\x00\x00\x10"sv),
       "offset 11: a long string of 268435456 bytes is longer than the 2 bytes that remain"},
      {OneProperty("\x12\x00\x00\x00\x80"
                   "abcd"sv),
       "offset 11: a wide string of 2147483648 units is longer than the 6 bytes that remain"},
      {OneProperty("\x14\x05\x00\x00\x00"
                   "ab"sv),
       "offset 11: a UTF-8 string of 5 bytes is longer than the 4 bytes that remain"},
      {OneProperty("\x0E\x05"sv), "offset 11: collection item does not begin with a list marker"},
      {OneProperty("\x0E\x06\x01"
                   "a\x01\x00\x00"sv),
       "offset 11: collection item does not begin with a list marker"},
      {B("TPF0\xF8\x02TX\x00\x00\x00"sv), "offset 4: unknown object flags"},
      {B("TPF0\xF0\x02TX\x00\x00\x00"sv), "offset 4: object prefix without flags"},
      {B("TPF0\xF2\x06\x01"
         "a\x02TX\x00\x00\x00"sv),
       "offset 5: the child position is not an integer (type 6)"},
      {B("TPF0\xF2\x13\x00\x00\x00\x00\x01\x00\x00\x00\x02TX\x00\x00\x00"sv),
       "offset 5: child position out of range"},
      {Nested("\x01", 70, "\x00"), "offset 73: nesting deeper than 64 levels"},
      {Nested("\x0E\x01\x01P", 70, "\x00\x00"), "offset 262: nesting deeper than 64 levels"},
      {NestedObjects(100), "offset 324: nesting deeper than 64 levels"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(c.bytes), c.message);
}

// A stream whose property P holds a list of count False values, and extra bytes after it.
std::vector<std::uint8_t> Falses(std::size_t count, std::size_t extra = 0) {
  // The three zeros end the list, the properties and the children, so a stream without values is
  // 14 bytes long.
  return B("TPF0\x02TX\x00\x01P\x01"s + std::string(count, '\x08') + "\x00\x00\x00"s +
           std::string(extra, '\x00'));
}

// The most False values a list of Falses may hold: the root object and the list are nodes too.
std::size_t MostFalses() {
  std::size_t count = 0;
  // Each False adds one byte and one node, so the limit itself moves with the count. The loop
  // tries count + 1 values, which with the root and the list makes count + 3 nodes, and ends once
  // they outgrow the bound for that size.
  const std::size_t frame = Falses(0).size();
  while (count + 3 <= stream::MaxNodes(frame + count + 1)) ++count;
  return count;
}

// However small each value's encoding, the tree built for it is not: the count of values is
// bounded by the input's size, and the writer writes nothing the reader would then refuse.
TEST(BinaryFormat, ValueCountIsBoundedByTheStreamsSize) {
  const std::size_t most = MostFalses();
  // The bound grows with the stream: a long one may hold more values than the fixed allowance.
  EXPECT_GT(most, stream::kNodeAllowance);
  const Object read = ReadBinary(Falses(most));
  EXPECT_EQ(WriteBinary(read), Falses(most));
  EXPECT_EQ(CountedSize(read), Falses(most).size());
  const std::size_t size = Falses(most + 1).size();
  // The value that breaks the bound is the last one, and three closing zeros follow it, so it
  // stands at size - 4.
  EXPECT_EQ(ReadError(Falses(most + 1)), "offset " + std::to_string(size - 4) + ": more than " +
                                             std::to_string(stream::MaxNodes(size)) +
                                             " values in " + std::to_string(size) + " bytes");
  // The writer works from the tree, so one value more than the reader takes must be refused there,
  // and by the counter as well.
  Object tooMany = read;
  tooMany.properties[0].value.list.push_back(Value::Boolean(false));
  EXPECT_THROW(WriteBinary(tooMany), EWriteError);
  EXPECT_THROW(CountedSize(tooMany), EWriteError);
  // Bytes after the root widen the bound only while reading: the stream must hold without.
  EXPECT_EQ(ReadError(Falses(most + 1, 64)), "offset " + std::to_string(size) + ": more than " +
                                                 std::to_string(stream::MaxNodes(size)) +
                                                 " values in a stream of " + std::to_string(size) +
                                                 " bytes");
}

// Real streams take far fewer nodes for their bytes: one of a hundred thousand layout items,
// each with a caption and its usage, reads and writes back.
TEST(BinaryFormat, AHundredThousandItemsWithUsageReadAndWriteBack) {
  std::vector<CollectionItem> items;
  for (int i = 0; i < 100000; ++i) {
    items.push_back(Item({{"Caption", Value::Str("-")},
                          {"LastSession", Value::Integer(1)},
                          {"UsageCount", Value::Integer(1)}}));
  }
  const auto bytes = WriteBinary(WithProperty(Value::CollectionOf(std::move(items))));
  EXPECT_EQ(WriteBinary(ReadBinary(bytes)), bytes);
}

TEST(BinaryFormat, WriterRefusesNestingTheReaderRefuses) {
  Value deepest = Value::ListOf({});
  // Builds kMaxNesting - 1 lists, one inside the other. The root object takes the remaining level,
  // so this is the deepest tree allowed, and wrapping it once more goes over.
  for (int i = 1; i < stream::kMaxNesting - 1; ++i) deepest = Value::ListOf({deepest});
  Object deep = WithProperty(deepest);
  EXPECT_EQ(WriteBinary(ReadBinary(WriteBinary(deep))), WriteBinary(deep));
  deep.properties[0].value = Value::ListOf({deepest});
  EXPECT_THROW(WriteBinary(deep), EWriteError);
  EXPECT_THROW(CountedSize(deep), EWriteError);
}

// A stream cut short still gives what was read before the cut, for a reader that keeps it.
TEST(BinaryFormat, ACutStreamKeepsThePropertiesReadWhole) {
  Object o = WithProperty(Value::Integer(7));
  o.name = "A";
  o.properties.push_back({"Q", Value::Str("abc")});
  const auto bytes = WriteBinary(o);
  Object partial;
  // The last four bytes are "bc" and the two closing zeros, so the cut falls inside the string of
  // Q. That property is left out, while everything finished before it stays in partial although
  // the call throws.
  EXPECT_THROW(stream::ReadBinaryInto(std::span(bytes).first(bytes.size() - 4), partial),
               EReadError);
  EXPECT_EQ(partial.className, "TX");
  EXPECT_EQ(partial.name, "A");
  ASSERT_EQ(partial.properties.size(), 1u);
  EXPECT_EQ(partial.properties[0].value.integer, 7);
}

// A stream with every kind, nested objects and collections, built by our writer.
Object RichObject() {
  Object child;
  child.flags = stream::kChildPos;
  child.position = 2;
  child.className = "TChild";
  child.name = "Child1";
  child.properties = {{"Items", Value::CollectionOf({Item({{"Caption", Value::Str("-")}}),
                                                     Item({{"Tag", Value::Integer(-7)}}, 2)})}};
  Object root;
  root.className = "TForm1";
  root.name = "Form1";
  // The values are chosen to reach different encodings: Hint is not ASCII and goes wide, Long
  // needs the four-byte length, and Big does not fit 32 bits.
  root.properties = {
      {"Caption", Value::Str("Trabalhando com ActionManager")},
      {"Hint", Value::Str("Sele\xC3\xA7\xC3\xA3o")},
      {"Long", Value::Str(std::string(300, 'x'))},
      {"Left", Value::Integer(400)},
      {"Big", Value::Integer(5000000000)},
      {"Visible", Value::Boolean(false)},
      {"Color", Value::Identifier("clBtnFace")},
      {"Options", Value::SetOf({"caModify", "caMove"})},
      {"Data", Value::Bytes({0, 1, 2, 254, 255})},
      {"Nothing", Value::NilValue()},
      {"Ratio", Value::Real(0.75)},
      {"Scale", Value::Real(1.25, ValueKind::Single)},
      {"Price", Kind(ValueKind::Currency, 15000)},
      {"When", Value::Real(45000.5, ValueKind::Date)},
      {"Strings", Value::ListOf({Value::Str("a"), Value::ListOf({Value::Integer(1)})})},
  };
  root.children = {child};
  return root;
}

TEST(BinaryFormat, EveryCutOfAValidStreamIsAnErrorNeverACrash) {
  auto bytes = WriteBinary(RichObject());
  // The whole stream must be valid first, or the errors below could have a cause other than the
  // cut.
  ASSERT_EQ(WriteBinary(ReadBinary(bytes)), bytes);
  for (std::size_t n = 0; n < bytes.size(); ++n) {
    std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(n));
    // rfind with position 0 tests only for a prefix. The "no error" text lacks it, so a cut that
    // is accepted fails too.
    EXPECT_EQ(ReadError(cut).rfind("offset ", 0), 0u) << "cut at " << n;
  }
}

TEST(BinaryFormat, WriterRefusesWhatTheFormCannotHold) {
  // Names have a one-byte length, so 256 characters do not fit. An empty property name or set
  // element would be written as a zero byte, which the reader takes as the end of the properties
  // or of the set. An empty class name is refused by the reader, and a Null value has the code of
  // the end-of-list marker.
  Object longName = WithProperty(Value::Integer(1));
  longName.properties[0].name = std::string(256, 'N');
  Object noName = WithProperty(Value::Integer(1));
  noName.properties[0].name.clear();
  Object noClass;
  Object emptySetElement = WithProperty(Value::SetOf({"a", ""}));
  Object endMarker = WithProperty(Kind(ValueKind::Null));
  for (const Object* o : {&longName, &noName, &noClass, &emptySetElement, &endMarker}) {
    EXPECT_THROW(WriteBinary(*o), EWriteError);
    EXPECT_THROW(CountedSize(*o), EWriteError);
  }
}

}  // namespace
