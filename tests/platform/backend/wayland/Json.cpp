/*
 * Turns JSON text into a tree of Json values in one pass, by recursive descent. Parse hands the
 * text to a Reader, whose Value looks at the next character and picks the method for that kind of
 * value; Object and Array call Value again, one level deeper, for what they hold. The methods
 * share one position in the text, which moves only forward. A false from one of them is passed up
 * to Parse, which then gives a null document.
 */
#include "tests/platform/backend/wayland/Json.h"

#include <cstdlib>

#include "platform/core/Utf8.h"

namespace backend {

namespace {

// Deeper documents are refused rather than recursed into.
constexpr int kMaxDepth = 200;

}  // namespace

class Json::Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool Value(Json& out, int depth) {
    Space();
    if (depth > kMaxDepth || at_ >= text_.size()) return false;
    const char c = text_[at_];
    if (c == '{') return Object(out, depth);
    if (c == '[') return Array(out, depth);
    if (c == '"') {
      out.kind_ = Kind::String;
      return String(out.string_);
    }
    // c was copied before Word moved the position, so it still tells true from false below.
    if (Word("true") || Word("false")) {
      out.kind_ = Kind::Bool;
      out.number_ = c == 't';
      return true;
    }
    if (Word("null")) return true;
    return Number(out);
  }

  bool AtEnd() {
    Space();
    return at_ == text_.size();
  }

 private:
  void Space() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\t' || text_[at_] == '\r'))
      ++at_;
  }
  bool Take(char c) {
    Space();
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }
  // A mismatch leaves the position where it was, so several words can be tried in turn.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool Object(Json& out, int depth) {
    out.kind_ = Kind::Object;
    ++at_;
    if (Take('}')) return true;
    do {
      std::string key;
      Json value;
      Space();
      // A key has to follow a comma, so {"a":1,} fails here: String finds } where it needs a
      // quote.
      if (!String(key) || !Take(':') || !Value(value, depth + 1)) return false;
      out.members_.emplace_back(std::move(key), std::move(value));
    } while (Take(','));
    return Take('}');
  }

  bool Array(Json& out, int depth) {
    out.kind_ = Kind::Array;
    ++at_;
    if (Take(']')) return true;
    do {
      Json value;
      if (!Value(value, depth + 1)) return false;
      out.items_.push_back(std::move(value));
    } while (Take(','));
    return Take(']');
  }

  bool Number(Json& out) {
    const std::size_t start = at_;
    while (at_ < text_.size() &&
           std::string_view("+-.0123456789eE").find(text_[at_]) != std::string_view::npos)
      ++at_;
    if (at_ == start) return false;
    const std::string digits(text_.substr(start, at_ - start));
    char* end = nullptr;
    out.number_ = std::strtod(digits.c_str(), &end);
    out.kind_ = Kind::Number;
    // strtod has to use up the whole run: of 1-2 it takes only the 1, and the text is refused.
    return end == digits.c_str() + digits.size();
  }

  bool Hex4(unsigned& out) {
    if (text_.size() - at_ < 4) return false;
    out = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[at_++];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                               : -1;
      if (digit < 0) return false;
      out = out * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }

  bool Escape(std::string& out) {
    if (at_ >= text_.size()) return false;
    const char c = text_[at_++];
    const std::string_view plain = "\"\\/bfnrt";
    const std::string_view meant = "\"\\/\b\f\n\r\t";
    if (const std::size_t i = plain.find(c); i != std::string_view::npos) {
      out += meant[i];
      return true;
    }
    unsigned code = 0;
    if (c != 'u' || !Hex4(code)) return false;
    // A character beyond the first plane comes as a pair of surrogates.
    if (code >= 0xD800 && code < 0xDC00) {
      unsigned low = 0;
      if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
      // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    core::AppendUtf8(out, static_cast<char32_t>(code));
    return true;
  }

  // Skips no blanks before the opening quote, so Object calls Space first.
  bool String(std::string& out) {
    if (at_ >= text_.size() || text_[at_] != '"') return false;
    ++at_;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '"') return true;
      if (c != '\\') {
        out += c;
      } else if (!Escape(out)) {
        return false;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

Json Json::Parse(std::string_view text) {
  Json document;
  Reader reader(text);
  // A document half filled before a failure is dropped, as is one with more text after its end.
  if (!reader.Value(document, 0) || !reader.AtEnd()) return {};
  return document;
}

// The first of several members with the same name wins. A missing name gives a shared null, so
// lookups can be chained without a check in between; a found member is part of this tree and lives
// as long as it.
const Json& Json::operator[](std::string_view key) const {
  static const Json kNone;
  for (const auto& [name, value] : members_)
    if (name == key) return value;
  return kNone;
}

}  // namespace backend
