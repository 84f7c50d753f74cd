/*
 * Converts between property values and stream values, for the accessors that PropertyTable builds.
 * Readers check kind and range before returning, and every failure goes through Invalid, so a
 * setter is never called with a rejected value. Names are matched by position in the property's
 * name list, which links the text to enumeration values and set bits.
 */
#include "platform/core/PropertyTable.h"

#include "platform/core/ColorNames.h"
#include "platform/core/Exception.h"
#include "platform/core/Names.h"

namespace property_value {

namespace {

// Marked noreturn because functions below end in this call without returning a value.
[[noreturn]] void Invalid() {
  throw EReadError("Invalid property value");
}

std::size_t IndexOf(const std::string& name, const std::vector<std::string>& names) {
  for (std::size_t i = 0; i < names.size(); ++i)
    if (SameName(names[i], name)) return i;
  Invalid();
}

}  // namespace

std::int64_t ReadInteger(const stream::Value& v, std::int64_t min, std::int64_t max) {
  // The kind is tested first, since the integer member is meant only for integer values.
  if (!v.IsInteger() || v.integer < min || v.integer > max) Invalid();
  return v.integer;
}

bool ReadBoolean(const stream::Value& v) {
  if (v.kind != stream::ValueKind::True && v.kind != stream::ValueKind::False) Invalid();
  return v.kind == stream::ValueKind::True;
}

std::string ReadString(const stream::Value& v) {
  if (!v.IsString()) Invalid();
  return v.text;
}

double ReadReal(const stream::Value& v) {
  if (v.IsReal()) return v.real;
  // Currency is held as an integer scaled by 10000, so 12500 becomes 1.25.
  if (v.kind == stream::ValueKind::Currency) return static_cast<double>(v.integer) / 10000.0;
  if (v.IsInteger()) return static_cast<double>(v.integer);
  Invalid();
}

std::size_t ReadEnum(const stream::Value& v, const std::vector<std::string>& names) {
  if (v.kind != stream::ValueKind::Ident) Invalid();
  return IndexOf(v.text, names);
}

std::uint64_t ReadSet(const stream::Value& v, const std::vector<std::string>& names) {
  if (v.kind != stream::ValueKind::Set) Invalid();
  std::uint64_t bits = 0;
  for (const std::string& name : v.names) {
    const std::size_t i = IndexOf(name, names);
    // Shifting a 64-bit value by 64 or more is undefined, so such a position is refused first.
    if (i >= 64) Invalid();
    // With names {a, b, c}, the set [a, c] gives 1 | 4 = 5; a repeated name changes nothing.
    bits |= std::uint64_t{1} << i;
  }
  return bits;
}

std::uint32_t ReadColor(const stream::Value& v) {
  if (v.kind == stream::ValueKind::Ident) {
    if (auto color = IdentToColor(v.text)) return *color;
    Invalid();
  }
  // Colours are 32-bit: written signed (system colours are negative), accepted either way.
  return static_cast<std::uint32_t>(ReadInteger(v, INT32_MIN, UINT32_MAX));
}

stream::Value EnumValue(std::size_t index, const std::vector<std::string>& names) {
  // An index beyond the names has no identifier and is written as a number instead.
  if (index < names.size()) return stream::Value::Identifier(names[index]);
  return stream::Value::Integer(static_cast<std::int64_t>(index));
}

stream::Value SetValue(std::uint64_t bits, const std::vector<std::string>& names) {
  std::vector<std::string> members;
  // The bound of 64 keeps the shift defined when the name list is longer.
  for (std::size_t i = 0; i < names.size() && i < 64; ++i)
    if (bits & (std::uint64_t{1} << i)) members.push_back(names[i]);
  return stream::Value::SetOf(std::move(members));
}

stream::Value ColorValue(std::uint32_t color) {
  if (auto name = ColorToIdent(color)) return stream::Value::Identifier(std::string(*name));
  // The cast keeps the bits: 0xFFFFFFFF is written as -1, which ReadColor casts back to
  // 0xFFFFFFFF.
  return stream::Value::Integer(static_cast<std::int32_t>(color));
}

}  // namespace property_value
