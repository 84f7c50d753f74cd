#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The component stream as a tree, independent of any class: what the binary and text forms
// (platform/stream) both read into and write from. It is the core's because the components'
// properties are read and written as its values; loading components from it is the stream's.
//
// Header-only, so that code using the tree needs no stream library.
namespace stream {

// The value kinds, numbered as the binary form's type bytes.
enum class ValueKind : std::uint8_t {
  Null = 0,  // end of a list; never a value of its own
  List = 1,
  Int8 = 2,
  Int16 = 3,
  Int32 = 4,
  Extended = 5,
  String = 6,
  Ident = 7,
  False = 8,
  True = 9,
  Binary = 10,
  Set = 11,
  LString = 12,
  Nil = 13,
  Collection = 14,
  Single = 15,
  Currency = 16,
  Date = 17,
  WString = 18,
  Int64 = 19,
  Utf8String = 20,
  Double = 21,
};

inline bool IsIntegerKind(ValueKind k) {
  return k == ValueKind::Int8 || k == ValueKind::Int16 || k == ValueKind::Int32 ||
         k == ValueKind::Int64;
}

// The smallest integer kind that holds v.
inline ValueKind SmallestIntegerKind(std::int64_t v) {
  if (v >= INT8_MIN && v <= INT8_MAX) return ValueKind::Int8;
  if (v >= INT16_MIN && v <= INT16_MAX) return ValueKind::Int16;
  if (v >= INT32_MIN && v <= INT32_MAX) return ValueKind::Int32;
  return ValueKind::Int64;
}

struct Value;
struct Property;

struct CollectionItem {
  std::optional<std::int64_t> order;
  // The integer kind order was read as, so that a stream read and written again keeps its
  // bytes; Null (or a kind too small for order) writes the smallest kind that holds it.
  ValueKind orderKind = ValueKind::Null;
  std::vector<Property> properties;
};

// One value. Which fields hold it depends on kind:
//   Int8..Int64: integer (the writer widens the kind if the value does not fit it);
//   Currency: integer (scaled by 10000);
//   Single, Double, Date, Extended: real;
//   String, LString, WString, Utf8String: text (UTF-8);  Ident: text;
//   Binary: bytes;  Set: names;  List: list;  Collection: items;  False, True, Nil: nothing.
//
// For Extended, Single and WString the reader may also leave the payload exactly as read in
// bytes: only when the decoded value cannot reproduce it (the low bits of an x87 mantissa, a
// signalling NaN, a lone UTF-16 surrogate, which becomes U+FFFD in text). The writer uses those
// bytes as long as they still decode to the value held, so that reading and writing a stream
// gives back the same bytes; once the value is changed they are ignored.
struct Value {
  ValueKind kind = ValueKind::Nil;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> names;
  std::vector<Value> list;
  std::vector<CollectionItem> items;

  // Constructors that choose the kind the writer prescribes (defined below, once Property is
  // complete).
  static Value Integer(std::int64_t v);  // smallest of Int8, Int16, Int32, Int64
  static Value Boolean(bool v);
  // String up to 255 bytes of plain ASCII, LString for longer ASCII, WString otherwise.
  static Value Str(std::string utf8);
  static Value Identifier(std::string name);
  static Value SetOf(std::vector<std::string> names);
  static Value Bytes(std::vector<std::uint8_t> data);
  static Value NilValue();
  static Value ListOf(std::vector<Value> values);
  static Value CollectionOf(std::vector<CollectionItem> items);
  // Extended is what the platform writes for floating-point properties.
  static Value Real(double v, ValueKind k = ValueKind::Extended);

  bool IsInteger() const { return IsIntegerKind(kind); }
  bool IsString() const {  // any of the four string kinds
    return kind == ValueKind::String || kind == ValueKind::LString || kind == ValueKind::WString ||
           kind == ValueKind::Utf8String;
  }
  bool IsReal() const {
    return kind == ValueKind::Extended || kind == ValueKind::Single || kind == ValueKind::Double ||
           kind == ValueKind::Date;
  }
};

struct Property {
  std::string name;  // may be dotted: "ActionBars.SessionCount"
  Value value;
};

inline Value Value::Integer(std::int64_t v) {
  Value r;
  r.kind = SmallestIntegerKind(v);
  r.integer = v;
  return r;
}

inline Value Value::Boolean(bool v) {
  Value r;
  r.kind = v ? ValueKind::True : ValueKind::False;
  return r;
}

inline Value Value::Str(std::string utf8) {
  bool ascii = true;
  for (unsigned char c : utf8) ascii = ascii && c < 0x80;
  Value r;
  r.kind =
      !ascii ? ValueKind::WString : (utf8.size() <= 255 ? ValueKind::String : ValueKind::LString);
  r.text = std::move(utf8);
  return r;
}

inline Value Value::Identifier(std::string name) {
  Value r;
  r.kind = ValueKind::Ident;
  r.text = std::move(name);
  return r;
}

inline Value Value::SetOf(std::vector<std::string> names) {
  Value r;
  r.kind = ValueKind::Set;
  r.names = std::move(names);
  return r;
}

inline Value Value::Bytes(std::vector<std::uint8_t> data) {
  Value r;
  r.kind = ValueKind::Binary;
  r.bytes = std::move(data);
  return r;
}

inline Value Value::NilValue() {
  return Value();
}

inline Value Value::ListOf(std::vector<Value> values) {
  Value r;
  r.kind = ValueKind::List;
  r.list = std::move(values);
  return r;
}

inline Value Value::CollectionOf(std::vector<CollectionItem> items) {
  Value r;
  r.kind = ValueKind::Collection;
  r.items = std::move(items);
  return r;
}

inline Value Value::Real(double v, ValueKind k) {
  Value r;
  r.kind = k;
  r.real = v;
  return r;
}

enum ObjectFlags : std::uint8_t { kInherited = 1, kChildPos = 2, kInline = 4 };

struct Object {
  std::uint8_t flags = 0;
  std::int32_t position = 0;  // meaningful when flags has kChildPos
  // The integer kind position was read as (see CollectionItem::orderKind).
  ValueKind positionKind = ValueKind::Null;
  std::string className;
  std::string name;
  std::vector<Property> properties;
  std::vector<Object> children;
};

}  // namespace stream
