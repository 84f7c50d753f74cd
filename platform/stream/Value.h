#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The component stream as a tree, independent of any class: what the binary and text forms
// both read into and write from. Loading components from it is the core's business.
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

struct Value;
struct Property;

struct CollectionItem {
  std::optional<std::int64_t> order;  // written as the smallest integer kind that holds it
  std::vector<Property> properties;
};

// One value. Which fields hold it depends on kind:
//   Int8..Int64: integer;  Currency: integer (scaled by 10000);
//   Single, Double, Date, Extended: real;
//   String, LString, WString, Utf8String: text (UTF-8);  Ident: text;
//   Binary: bytes;  Set: names;  List: list;  Collection: items;  False, True, Nil: nothing.
struct Value {
  ValueKind kind = ValueKind::Nil;
  std::int64_t integer = 0;
  double real = 0;
  std::string text;
  std::vector<std::uint8_t> bytes;
  std::vector<std::string> names;
  std::vector<Value> list;
  std::vector<CollectionItem> items;

  // Constructors that choose the kind the writer prescribes.
  static Value Integer(std::int64_t v);  // smallest of Int8, Int16, Int32, Int64
  static Value Boolean(bool v);
  static Value Str(std::string utf8);  // String, LString or WString by content
  static Value Identifier(std::string name);
  static Value SetOf(std::vector<std::string> names);
  static Value Bytes(std::vector<std::uint8_t> data);
  static Value NilValue();

  bool IsInteger() const;
  bool IsString() const;  // any of the four string kinds
};

struct Property {
  std::string name;  // may be dotted: "ActionBars.SessionCount"
  Value value;
};

enum ObjectFlags : std::uint8_t { kInherited = 1, kChildPos = 2, kInline = 4 };

struct Object {
  std::uint8_t flags = 0;
  std::int32_t position = 0;  // meaningful when flags has kChildPos
  std::string className;
  std::string name;
  std::vector<Property> properties;
  std::vector<Object> children;
};

}  // namespace stream
