#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace backend {

// A JSON document read into a tree, for looking at what a compositor reports (its window tree,
// its outputs). Text that is not JSON reads as null.
class Json {
 public:
  enum class Kind { Null, Bool, Number, String, Array, Object };

  static Json Parse(std::string_view text);

  Kind Type() const { return kind_; }
  bool IsNull() const { return kind_ == Kind::Null; }
  bool Bool() const { return kind_ == Kind::Bool && number_ != 0; }
  double Number() const { return kind_ == Kind::Number ? number_ : 0; }
  int Int() const { return static_cast<int>(Number()); }
  const std::string& String() const { return string_; }  // empty unless a string
  // An array's items; empty for anything else.
  const std::vector<Json>& Items() const { return items_; }
  // An object's member of that name; null when there is none or this is no object.
  const Json& operator[](std::string_view key) const;

 private:
  class Reader;

  Kind kind_ = Kind::Null;
  double number_ = 0;
  std::string string_;
  std::vector<Json> items_;
  std::vector<std::pair<std::string, Json>> members_;
};

}  // namespace backend
