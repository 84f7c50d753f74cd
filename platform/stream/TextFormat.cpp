#include "platform/stream/TextFormat.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/core/Exception.h"
#include "platform/core/Utf8.h"

namespace stream {
namespace {

// A split string's piece is this wide without its closing quote, and a line of binary data
// holds this many bytes, as the platform's own converter writes them.
constexpr std::size_t kStringPieceWidth = 64;
constexpr std::size_t kBinaryBytesPerLine = 32;
constexpr std::size_t kMaxNameLength = 255;  // the binary form's short strings
// The length of a class name that the binary form would read as an object's prefix byte.
constexpr std::size_t kMaxPlainClassName = 0xF0;

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
// Needs a character that passed IsHexDigit. Setting bit 0x20 turns capitals into small letters:
// 'B' becomes 'b', and 'b' - 'a' + 10 is 11.
int HexValue(char c) {
  if (IsDigit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

// Setting bit 0x20 folds the case of ASCII letters, so "END" matches "end". Digits already have
// that bit and stay distinct.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if ((a[i] | 0x20) != (b[i] | 0x20)) return false;
  }
  return true;
}

// Words that begin or end an object; a property of such a name would be read as one.
bool IsObjectKeyword(std::string_view w) {
  return SameWord(w, "object") || SameWord(w, "inherited") || SameWord(w, "inline");
}

// A name as the text form writes it: identifiers joined by points.
bool IsTextName(std::string_view s) {
  if (s.empty() || s.size() > kMaxNameLength) return false;
  // True at the beginning and after each point, where a name must start. "A.B" passes; ".A" and
  // "A..B" fail inside the loop, and "A." fails at the end because start is still true.
  bool start = true;
  for (char c : s) {
    if (start ? !IsNameStart(c) : !(IsNameChar(c) || c == '.')) return false;
    start = c == '.';
  }
  return !start;
}

enum class TokenKind { End, Name, Integer, Real, String, Binary, Symbol };

// One token, of which only the fields for its kind mean anything. The line is the one it starts
// on, which matters for binary data running over several lines. A Currency token counts
// ten-thousandths in integer and leaves real at 0: 1.5c is stored as 15000.
struct Token {
  TokenKind kind = TokenKind::End;
  int line = 1;
  char symbol = 0;
  std::string text;          // Name, String (UTF-8)
  std::int64_t integer = 0;  // Integer; Currency reals, scaled
  double real = 0;
  ValueKind realKind = ValueKind::Extended;
  std::vector<std::uint8_t> bytes;
};

// Being noreturn, it lets a function such as ParseValue end in a call to it without returning a
// value.
[[noreturn]] void Fail(int line, const std::string& what) {
  throw EReadError("line " + std::to_string(line) + ": " + what);
}

class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {
    if (s_.starts_with("\xEF\xBB\xBF")) pos_ = 3;  // a byte-order mark some editors add
  }

  Token Next() {
    SkipSpace();
    Token t;
    t.line = line_;
    // At the end of the text the default End token goes back, and further calls return it again.
    if (pos_ >= s_.size()) return t;
    char c = s_[pos_];
    if (IsNameStart(c)) {
      LexName(t);
    } else if (IsDigit(c) || c == '$' || c == '-' || (c == '+' && SignedSpecialAhead())) {
      LexNumber(t);
    } else if (c == '\'' || c == '#') {
      LexString(t);
    } else if (c == '{') {
      LexBinary(t);
    } else if (std::string_view("=:[]()<>,+").find(c) != std::string_view::npos) {
      t.kind = TokenKind::Symbol;
      t.symbol = c;
      ++pos_;
    } else {
      Fail(line_, "unexpected character " + Shown(c));
    }
    return t;
  }

 private:
  static std::string Shown(char c) {
    // The unsigned cast keeps u >> 4 within 0..15 for bytes above 0x7F, where a signed char would
    // give a negative index.
    auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F) return std::string("'") + c + "'";
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("byte $") + kHex[u >> 4] + kHex[u & 15];
  }

  // Past the end this gives '\0', which none of the character tests accept, so lookahead needs no
  // bounds check of its own.
  char At(std::size_t i) const { return i < s_.size() ? s_[i] : '\0'; }

  void SkipSpace() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        return;
      }
      ++pos_;
    }
  }

  void LexName(Token& t) {
    std::size_t start = pos_;
    for (;;) {
      while (IsNameChar(At(pos_))) ++pos_;
      // A point belongs to the name only when another identifier follows it: "A.B" is one token,
      // while in "A.5" the name stops before the point, which Next then rejects.
      if (At(pos_) != '.' || !IsNameStart(At(pos_ + 1))) break;
      ++pos_;
    }
    t.kind = TokenKind::Name;
    t.text = s_.substr(start, pos_ - start);
    if (t.text.size() > kMaxNameLength) Fail(line_, "name longer than 255 characters");
  }

  // The non-finite numbers, written with their sign so that they never read as names:
  // +Inf, -Inf, +NaN, -NaN, each with the suffix of its kind.
  std::string_view SpecialWordAt(std::size_t i) const {
    std::size_t end = i;
    while (IsNameChar(At(end))) ++end;
    // The whole run of name characters is compared, so "Infinity" is not taken for "Inf" with
    // something after it.
    std::string_view w = s_.substr(i, end - i);
    for (std::string_view base : {"Inf", "NaN"}) {
      if (w == base || (w.size() == 4 && w.starts_with(base) && (w[3] == 's' || w[3] == 'd'))) {
        return w;
      }
    }
    return {};
  }
  bool SignedSpecialAhead() const { return !SpecialWordAt(pos_ + 1).empty(); }

  // Suffixes are lower case only. Extended here means that no suffix was found, and LexNumber then
  // leaves the character unread.
  static ValueKind RealKindOfSuffix(char c) {
    switch (c) {
      case 's':
        return ValueKind::Single;
      case 'd':
        return ValueKind::Date;
      case 'c':
        return ValueKind::Currency;
      default:
        return ValueKind::Extended;
    }
  }

  void LexNumber(Token& t) {
    const bool negative = At(pos_) == '-';
    if (negative || At(pos_) == '+') {
      if (LexSignedWord(t, negative)) return;
      if (At(pos_) == '+') Fail(line_, "unexpected '+'");
      ++pos_;
      if (!IsDigit(At(pos_)) && At(pos_) != '$') Fail(line_, "expected a number after '-'");
    }
    if (At(pos_) == '$')
      LexHexNumber(t, negative);
    else
      LexDecimalNumber(t, negative);
  }

  // A sign followed by Inf or NaN (with its kind's suffix); false when no such word follows.
  bool LexSignedWord(Token& t, bool negative) {
    const std::string_view w = SpecialWordAt(pos_ + 1);
    if (w.empty()) return false;
    const double v = w.starts_with("Inf") ? std::numeric_limits<double>::infinity()
                                          : std::numeric_limits<double>::quiet_NaN();
    t.kind = TokenKind::Real;
    t.real = negative ? -v : v;
    t.realKind = RealKindOfSuffix(w.size() == 4 ? w[3] : '\0');
    pos_ += 1 + w.size();
    return true;
  }

  void LexHexNumber(Token& t, bool negative) {
    ++pos_;  // the '$'
    const std::size_t start = pos_;
    std::uint64_t v = 0;
    while (IsHexDigit(At(pos_))) v = (v << 4) | static_cast<unsigned>(HexValue(s_[pos_++]));
    if (pos_ == start) Fail(line_, "expected hexadecimal digits after '$'");
    if (pos_ - start > 16) Fail(line_, "hexadecimal number out of range");
    EndOfNumber();
    t.kind = TokenKind::Integer;
    t.integer = static_cast<std::int64_t>(negative ? 0 - v : v);
  }

  // Where the parts of a decimal number end in the text.
  struct DecimalParts {
    std::size_t start = 0;        // the sign, or the first digit
    std::size_t intEnd = 0;       // after the whole digits
    std::size_t fractionEnd = 0;  // after the fraction and its point, if any
    bool fraction = false;
    bool exponent = false;
  };

  void LexDecimalNumber(Token& t, bool negative) {
    const DecimalParts parts = ScanDecimal(negative);
    const std::string_view digits = s_.substr(parts.start, pos_ - parts.start);
    const ValueKind kind = RealKindOfSuffix(At(pos_));
    if (kind != ValueKind::Extended) ++pos_;
    EndOfNumber();
    if (!parts.fraction && !parts.exponent && kind == ValueKind::Extended) {
      t.kind = TokenKind::Integer;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), t.integer);
      if (ec != std::errc()) Fail(line_, "integer out of range");
      return;
    }
    t.kind = TokenKind::Real;
    t.realKind = kind;
    if (kind == ValueKind::Currency) {
      if (parts.exponent) Fail(line_, "a currency value takes no exponent");
      t.integer = Currency(s_.substr(parts.start, parts.intEnd - parts.start),
                           s_.substr(parts.intEnd, parts.fractionEnd - parts.intEnd), negative);
      return;
    }
    ReadReal(t, digits, kind);
  }

  // Moves past the digits, the fraction and the exponent of a decimal number.
  DecimalParts ScanDecimal(bool negative) {
    DecimalParts parts;
    parts.start = negative ? pos_ - 1 : pos_;
    while (IsDigit(At(pos_))) ++pos_;
    parts.intEnd = pos_;
    if (At(pos_) == '.') {
      if (!IsDigit(At(pos_ + 1))) Fail(line_, "expected digits after the decimal point");
      parts.fraction = true;
      ++pos_;
      while (IsDigit(At(pos_))) ++pos_;
    }
    parts.fractionEnd = pos_;
    if ((At(pos_) == 'e' || At(pos_) == 'E') &&
        (IsDigit(At(pos_ + 1)) ||
         ((At(pos_ + 1) == '+' || At(pos_ + 1) == '-') && IsDigit(At(pos_ + 2))))) {
      parts.exponent = true;
      pos_ += 2;
      while (IsDigit(At(pos_))) ++pos_;
    }
    return parts;
  }

  void ReadReal(Token& t, std::string_view digits, ValueKind kind) {
    std::from_chars_result r;
    if (kind == ValueKind::Single) {
      float f = 0;
      r = std::from_chars(digits.data(), digits.data() + digits.size(), f);
      t.real = f;
    } else {
      r = std::from_chars(digits.data(), digits.data() + digits.size(), t.real);
    }
    if (r.ec != std::errc()) Fail(line_, "number out of range");
  }

  // Currency is exact to four decimals, so it is read without going through a float.
  std::int64_t Currency(std::string_view whole, std::string_view fraction, bool negative) {
    if (negative) whole.remove_prefix(1);
    if (!fraction.empty()) fraction.remove_prefix(1);  // the point
    if (fraction.size() > 4) Fail(line_, "a currency value has at most four decimals");
    // Magnitude up to 2^63 for a negative value, 2^63 - 1 otherwise.
    const std::uint64_t limit = (std::uint64_t{1} << 63) - (negative ? 0 : 1);
    std::uint64_t v = 0;
    auto push = [&](unsigned digit) {
      // Tested before multiplying, so v * 10 + digit can neither pass the limit nor wrap.
      if (v > (limit - digit) / 10) Fail(line_, "currency out of range");
      v = v * 10 + digit;
    };
    for (char c : whole) push(static_cast<unsigned>(c - '0'));
    for (std::size_t i = 0; i < 4; ++i) {
      push(i < fraction.size() ? static_cast<unsigned>(fraction[i] - '0') : 0);
    }
    return static_cast<std::int64_t>(negative ? 0 - v : v);
  }

  // Without this check "12abc" would split into a number and a name, and "1.2.3" would fail later
  // with a vaguer message.
  void EndOfNumber() {
    if (IsNameChar(At(pos_)) || At(pos_) == '.') Fail(line_, "malformed number");
  }

  // A string is quoted parts and character codes, side by side: 'It''s '#$263A.
  void LexString(Token& t) {
    t.kind = TokenKind::String;
    for (;;) {
      if (At(pos_) == '\'')
        LexQuoted(t.text);
      else if (At(pos_) == '#')
        LexCharacterCode(t.text);
      else
        break;
    }
    if (!core::IsValidUtf8(t.text)) Fail(t.line, "string is not valid UTF-8");
  }

  // 'text', a doubled quote standing for one; it ends on its line.
  void LexQuoted(std::string& out) {
    ++pos_;
    for (;;) {
      if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r') {
        Fail(line_, "unterminated string");
      }
      char c = s_[pos_++];
      if (c == '\'') {
        if (At(pos_) != '\'') break;
        ++pos_;
      }
      out += c;
    }
  }

  // #code in decimal, or #$code in hexadecimal: one code point, written as UTF-8.
  void LexCharacterCode(std::string& out) {
    ++pos_;
    std::uint64_t cp = 0;
    std::size_t start = pos_;
    if (At(pos_) == '$') {
      ++pos_;
      start = pos_;
      while (IsHexDigit(At(pos_)) && cp <= 0x10FFFF) {
        cp = cp * 16 + static_cast<unsigned>(HexValue(s_[pos_++]));
      }
    } else {
      while (IsDigit(At(pos_)) && cp <= 0x10FFFF) cp = cp * 10 + (s_[pos_++] - '0');
    }
    if (pos_ == start) Fail(line_, "expected a character code after '#'");
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || IsNameChar(At(pos_))) {
      Fail(line_, "bad character code");
    }
    core::AppendUtf8(out, static_cast<char32_t>(cp));
  }

  void LexBinary(Token& t) {
    t.kind = TokenKind::Binary;
    ++pos_;
    // The first digit of a pair, or -1 between pairs. It survives SkipSpace, so blanks and line
    // breaks may fall even inside a pair.
    int pending = -1;
    for (;;) {
      SkipSpace();
      if (pos_ >= s_.size()) Fail(t.line, "binary data without a closing '}'");
      char c = s_[pos_++];
      if (c == '}') break;
      if (!IsHexDigit(c)) Fail(line_, "unexpected character " + Shown(c) + " in binary data");
      if (pending < 0) {
        pending = HexValue(c);
      } else {
        t.bytes.push_back(static_cast<std::uint8_t>(pending << 4 | HexValue(c)));
        pending = -1;
      }
    }
    if (pending >= 0) Fail(line_, "binary data with an odd number of hexadecimal digits");
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  explicit Parser(std::string_view text) : lexer_(text), maxNodes_(MaxNodes(text.size())) {
    Advance();
  }

  Object ParseRoot() {
    if (!AtObjectKeyword()) Fail(tok_.line, "expected 'object', found " + Describe());
    Object root = ParseObject(1);
    // Only blanks may follow the root's 'end'; a second object is an error.
    if (tok_.kind != TokenKind::End) {
      Fail(tok_.line, "text after the end of the root object: " + Describe());
    }
    return root;
  }

 private:
  void Advance() { tok_ = lexer_.Next(); }

  std::string Describe() const {
    switch (tok_.kind) {
      case TokenKind::End:
        return "the end of the text";
      case TokenKind::Name:
        return "'" + tok_.text + "'";
      case TokenKind::Integer:
      case TokenKind::Real:
        return "a number";
      case TokenKind::String:
        return "a string";
      case TokenKind::Binary:
        return "binary data";
      case TokenKind::Symbol:
        return std::string("'") + tok_.symbol + "'";
    }
    return {};
  }

  bool IsSymbol(char c) const { return tok_.kind == TokenKind::Symbol && tok_.symbol == c; }
  bool IsWord(std::string_view w) const {
    return tok_.kind == TokenKind::Name && SameWord(tok_.text, w);
  }
  bool AtObjectKeyword() const {
    return tok_.kind == TokenKind::Name && IsObjectKeyword(tok_.text);
  }

  void Expect(char c, const std::string& context) {
    if (!IsSymbol(c))
      Fail(tok_.line, std::string("expected '") + c + "' " + context + ", found " + Describe());
    Advance();
  }

  std::string ExpectName(const std::string& what) {
    if (tok_.kind != TokenKind::Name) Fail(tok_.line, "expected " + what + ", found " + Describe());
    // Taken out before Advance, which overwrites tok_.
    std::string name = std::move(tok_.text);
    Advance();
    return name;
  }

  std::int64_t ExpectInteger(const std::string& what) {
    if (tok_.kind != TokenKind::Integer)
      Fail(tok_.line, "expected " + what + ", found " + Describe());
    std::int64_t v = tok_.integer;
    Advance();
    return v;
  }

  // Bounds the recursion, and so the stack, that a text can demand. Objects, lists and collections
  // each add a level; sets do not, as they cannot nest.
  void Enter(int depth) {
    if (depth > kMaxNesting) {
      Fail(tok_.line, "nesting deeper than " + std::to_string(kMaxNesting) + " levels");
    }
  }

  void CountNode() {
    if (++nodes_ > maxNodes_) Fail(tok_.line, "more than " + std::to_string(maxNodes_) + " values");
  }

  Object ParseObject(int depth) {
    Enter(depth);
    CountNode();
    Object o;
    int line = tok_.line;
    if (IsWord("inherited")) o.flags = kInherited;
    if (IsWord("inline")) o.flags = kInline;
    Advance();
    int classLine = tok_.line;
    std::string first = ExpectName("an object name or class name");
    if (IsSymbol(':')) {
      Advance();
      o.name = std::move(first);
      classLine = tok_.line;
      o.className = ExpectName("a class name after ':'");
    } else {
      o.className = std::move(first);  // an object without a name
    }
    if (IsSymbol('[')) {
      Advance();
      int positionLine = tok_.line;
      std::int64_t position = ExpectInteger("a child position");
      if (position < INT32_MIN || position > INT32_MAX) {
        Fail(positionLine, "child position out of range");
      }
      Expect(']', "after the child position");
      o.flags |= kChildPos;
      o.position = static_cast<std::int32_t>(position);
    }
    // Without a prefix byte, the binary form's class name length byte must stay below the
    // prefix's 0xF0.
    if (o.flags == 0 && o.className.size() >= kMaxPlainClassName) {
      Fail(classLine, "class name of " + std::to_string(o.className.size()) +
                          " characters; an object without 'inherited', 'inline' or a position " +
                          "can have at most " + std::to_string(kMaxPlainClassName - 1));
    }
    for (;;) {
      if (IsWord("end")) {
        Advance();
        return o;
      }
      if (AtObjectKeyword()) {
        o.children.push_back(ParseObject(depth + 1));
      } else if (tok_.kind == TokenKind::Name) {
        // The binary form keeps properties before children.
        if (!o.children.empty()) Fail(tok_.line, "property after a child object");
        o.properties.push_back(ParseProperty(depth));
      } else if (tok_.kind == TokenKind::End) {
        Fail(tok_.line, "'end' missing for the object begun on line " + std::to_string(line));
      } else {
        Fail(tok_.line, "expected a property, an object or 'end', found " + Describe());
      }
    }
  }

  Property ParseProperty(int depth) {
    Property p;
    p.name = ExpectName("a property name");
    Expect('=', "after '" + p.name + "'");
    p.value = ParseValue(depth);
    return p;
  }

  // depth is the level of the enclosing object, list or collection; only lists and collections
  // pass on a deeper one.
  Value ParseValue(int depth) {
    CountNode();
    Value v;
    switch (tok_.kind) {
      case TokenKind::Integer:
        v = Value::Integer(tok_.integer);
        Advance();
        return v;
      case TokenKind::Real:
        v.kind = tok_.realKind;
        v.real = tok_.real;
        // Both number fields are copied: Currency uses integer, the other real kinds use real.
        v.integer = tok_.integer;
        Advance();
        return v;
      case TokenKind::String: {
        std::string text = std::move(tok_.text);
        Advance();
        // A '+' after a string promises another piece: 'ab' + 'cd' becomes abcd.
        while (IsSymbol('+')) {
          Advance();
          if (tok_.kind != TokenKind::String) {
            Fail(tok_.line, "expected a string after '+', found " + Describe());
          }
          text += tok_.text;
          Advance();
        }
        return Value::Str(std::move(text));
      }
      case TokenKind::Name:
        if (IsWord("end")) break;  // a value left out, more likely than a value named so
        // The comparison ignores case, so TRUE is a Boolean too and not an identifier.
        if (IsWord("True") || IsWord("False")) {
          v = Value::Boolean(IsWord("True"));
        } else if (IsWord("nil")) {
          v = Value::NilValue();
        } else {
          v = Value::Identifier(std::move(tok_.text));
        }
        Advance();
        return v;
      case TokenKind::Binary:
        v = Value::Bytes(std::move(tok_.bytes));
        Advance();
        return v;
      case TokenKind::Symbol:
        if (IsSymbol('[')) return ParseSet();
        if (IsSymbol('(')) return ParseList(depth + 1);
        if (IsSymbol('<')) return ParseCollection(depth + 1);
        break;
      case TokenKind::End:
        break;
    }
    Fail(tok_.line, "expected a value, found " + Describe());
  }

  Value ParseSet() {
    Advance();
    Value v = Value::SetOf({});
    // The empty set is settled first, because the loop demands a name after '[' and after each
    // comma; "[a,]" is therefore an error.
    if (IsSymbol(']')) {
      Advance();
      return v;
    }
    for (;;) {
      v.names.push_back(ExpectName("a set element"));
      if (IsSymbol(']')) break;
      Expect(',', "between set elements");
    }
    Advance();
    return v;
  }

  Value ParseList(int depth) {
    Enter(depth);
    int line = tok_.line;
    Advance();
    Value v = Value::ListOf({});
    // Elements have no separator: each ParseValue stops on the token where the next begins, so (1
    // 2 3) gives three values.
    while (!IsSymbol(')')) {
      if (tok_.kind == TokenKind::End) {
        Fail(tok_.line, "')' missing for the list begun on line " + std::to_string(line));
      }
      v.list.push_back(ParseValue(depth));
    }
    Advance();
    return v;
  }

  Value ParseCollection(int depth) {
    Enter(depth);
    Advance();
    Value v = Value::CollectionOf({});
    while (!IsSymbol('>')) {
      if (!IsWord("item")) Fail(tok_.line, "expected 'item' or '>', found " + Describe());
      int line = tok_.line;
      CountNode();
      Advance();
      CollectionItem item;
      if (IsSymbol('[')) {
        Advance();
        item.order = ExpectInteger("an item order");
        Expect(']', "after the item order");
      }
      while (!IsWord("end")) {
        // An item holds properties only; a property of such a name could not be written back.
        if (AtObjectKeyword()) Fail(tok_.line, "an item holds no objects, found " + Describe());
        if (tok_.kind != TokenKind::Name) {
          Fail(tok_.line, tok_.kind == TokenKind::End
                              ? "'end' missing for the item begun on line " + std::to_string(line)
                              : "expected a property or 'end', found " + Describe());
        }
        item.properties.push_back(ParseProperty(depth));
      }
      Advance();
      v.items.push_back(std::move(item));
    }
    Advance();
    return v;
  }

  Lexer lexer_;
  std::size_t maxNodes_;
  Token tok_;
  std::size_t nodes_ = 0;
};

// Builds the text in out_. WriteValue stops right after the value, and its caller adds the line
// break. An indent is a count of spaces, two more for each level. Write moves the buffer out, so
// one writer serves one root.
class TextWriter {
 public:
  std::string Write(const Object& root) {
    WriteObject(root, 0);
    return std::move(out_);
  }

 private:
  [[noreturn]] static void Fail(const std::string& what) {
    throw EWriteError("cannot write as text: " + what);
  }

  void Indent(std::size_t n) { out_.append(n, ' '); }

  // Checks the name before appending it, so whatever is written comes back as a single Name token.
  void Name(std::string_view name, const char* what) {
    if (!IsTextName(name)) Fail(std::string(what) + " \"" + std::string(name) + "\"");
    out_ += name;
  }

  void WriteObject(const Object& o, std::size_t indent) {
    Indent(indent);
    // The text shows one of the two flags; inline is the one that changes how it loads.
    out_ += (o.flags & kInline) ? "inline " : (o.flags & kInherited) ? "inherited " : "object ";
    if (!o.name.empty()) {
      Name(o.name, "the object name");
      out_ += ": ";
    }
    Name(o.className, "the class name");
    if (o.flags & kChildPos) out_ += " [" + std::to_string(o.position) + "]";
    out_ += '\n';
    // Properties go before the children, because ParseObject refuses a property after a child.
    WriteProperties(o.properties, indent + 2);
    for (const Object& child : o.children) WriteObject(child, indent + 2);
    Indent(indent);
    out_ += "end\n";
  }

  void WriteProperties(const std::vector<Property>& properties, std::size_t indent) {
    for (const Property& p : properties) {
      if (IsObjectKeyword(p.name) || SameWord(p.name, "end")) {
        Fail("the property name \"" + p.name + "\"");
      }
      Indent(indent);
      Name(p.name, "the property name");
      out_ += " = ";
      WriteValue(p.value, indent);
      out_ += '\n';
    }
  }

  void WriteValue(const Value& v, std::size_t indent) {
    switch (v.kind) {
      case ValueKind::Null:
        // Fail does not return, so this case does not run on into the integers.
        Fail("an end-of-list marker as a value");
      case ValueKind::Int8:
      case ValueKind::Int16:
      case ValueKind::Int32:
      case ValueKind::Int64:
        // The integer kinds look alike in the text; the parser passes the number to Value::Integer
        // without a width.
        out_ += std::to_string(v.integer);
        return;
      // Single and Date get a suffix from WriteReal. Double and Extended share the form without
      // one, which reads back as Extended.
      case ValueKind::Extended:
      case ValueKind::Double:
      case ValueKind::Single:
      case ValueKind::Date:
        return WriteReal(v);
      case ValueKind::Currency:
        return WriteCurrency(v.integer);
      case ValueKind::String:
      case ValueKind::LString:
      case ValueKind::WString:
      case ValueKind::Utf8String:
        return WriteString(v.text, indent + 2);
      case ValueKind::Ident:
        // ParseValue takes 'end' for a missing value, so this identifier could not be read back.
        if (SameWord(v.text, "end")) Fail("the identifier \"" + v.text + "\"");
        return Name(v.text, "the identifier");
      case ValueKind::False:
        out_ += "False";
        return;
      case ValueKind::True:
        out_ += "True";
        return;
      case ValueKind::Nil:
        out_ += "nil";
        return;
      case ValueKind::Set:
        out_ += '[';
        for (std::size_t i = 0; i < v.names.size(); ++i) {
          if (i) out_ += ", ";
          Name(v.names[i], "the set element");
        }
        out_ += ']';
        return;
      case ValueKind::Binary:
        return WriteBinary(v.bytes, indent + 2);
      case ValueKind::List:
        out_ += '(';
        // Each element starts a new line, and the ')' follows the last one directly; an empty list
        // is just "()".
        for (const Value& e : v.list) {
          out_ += '\n';
          Indent(indent + 2);
          WriteValue(e, indent + 2);
        }
        out_ += ')';
        return;
      case ValueKind::Collection:
        out_ += '<';
        for (const CollectionItem& item : v.items) {
          out_ += '\n';
          Indent(indent + 2);
          out_ += "item";
          if (item.order) out_ += " [" + std::to_string(*item.order) + "]";
          out_ += '\n';
          // The word 'item' stands two spaces in, so its properties go four.
          WriteProperties(item.properties, indent + 4);
          Indent(indent + 2);
          out_ += "end";
        }
        out_ += '>';
        return;
    }
    Fail("a value of unknown kind " + std::to_string(static_cast<int>(v.kind)));
  }

  void WriteReal(const Value& v) {
    const char* suffix = v.kind == ValueKind::Single ? "s" : v.kind == ValueKind::Date ? "d" : "";
    if (std::isnan(v.real) || std::isinf(v.real)) {
      // signbit also works for NaN, for which a comparison with zero is false either way. The '+'
      // is written too, since a bare Inf would lex as a name.
      out_ += std::signbit(v.real) ? '-' : '+';
      out_ += std::isnan(v.real) ? "NaN" : "Inf";
    } else {
      char buffer[64];
      // to_chars gives the shortest digits that read back to the same value. A Single is narrowed
      // first: 0.1 held as a float prints as 0.1, not as the 0.10000000149011612 of its double.
      auto r = v.kind == ValueKind::Single
                   ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(v.real))
                   : std::to_chars(buffer, buffer + sizeof buffer, v.real);
      std::string_view digits(buffer, static_cast<std::size_t>(r.ptr - buffer));
      out_ += digits;
      // Without a point or exponent it would read back as an integer.
      if (digits.find_first_of(".e") == std::string_view::npos) out_ += ".0";
    }
    out_ += suffix;
  }

  void WriteCurrency(std::int64_t scaled) {
    // The magnitude is taken in unsigned arithmetic, because the lowest 64-bit integer has no
    // positive counterpart.
    std::uint64_t u =
        scaled < 0 ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    if (scaled < 0) out_ += '-';
    out_ += std::to_string(u / 10000);
    // Adding 10000 and dropping the leading 1 keeps the zeros after the point: for 120500 the rest
    // is 500, then "10500", then "0500", trimmed to "05", and the result is 12.05c. One digit
    // always stays, as LexNumber requires one after the point.
    std::string fraction = std::to_string(u % 10000 + 10000).substr(1);
    while (fraction.size() > 1 && fraction.back() == '0') fraction.pop_back();
    out_ += '.' + fraction + 'c';
  }

  // Printable ASCII goes in quotes, everything else as #code points; a piece that would grow
  // wider than the width continues on the next line after a '+'.
  void WriteString(std::string_view text, std::size_t continuationIndent) {
    if (text.empty()) {
      out_ += "''";
      return;
    }
    bool quoted = false;
    std::size_t width = 0;  // of this line's piece, without its closing quote
    for (std::size_t pos = 0; pos < text.size();) {
      // Malformed bytes arrive as U+FFFD and are written as #65533.
      char32_t cp = core::DecodeUtf8(text, pos);
      bool printable = cp >= 0x20 && cp < 0x7F;
      // One character's full spelling, which is never split, so a line cannot break inside a code
      // or a doubled quote.
      std::string unit = !printable   ? "#" + std::to_string(cp)
                         : cp == '\'' ? "''"
                                      : std::string(1, static_cast<char>(cp));
      // The extra 1 is the quote that must open or close before this unit. The width > 0 test
      // keeps a '+' from following an empty piece.
      if (width > 0 && width + unit.size() + (printable != quoted ? 1 : 0) > kStringPieceWidth) {
        if (quoted) out_ += '\'';
        out_ += " +\n";
        Indent(continuationIndent);
        quoted = false;
        width = 0;
      }
      // One quote character serves for opening and closing, whichever the change calls for. It
      // also parts a code from a digit after it: a carriage return and then 5 become #13'5', not
      // #135.
      if (printable != quoted) {
        out_ += '\'';
        quoted = printable;
        ++width;
      }
      out_ += unit;
      width += unit.size();
    }
    if (quoted) out_ += '\'';
  }

  void WriteBinary(const std::vector<std::uint8_t>& bytes, std::size_t indent) {
    static const char kHex[] = "0123456789ABCDEF";
    out_ += '{';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      // The break comes before each group, so 33 bytes take two lines, the second with a single
      // byte, and no bytes give "{}".
      if (i % kBinaryBytesPerLine == 0) {
        out_ += '\n';
        Indent(indent);
      }
      out_ += kHex[bytes[i] >> 4];
      out_ += kHex[bytes[i] & 15];
    }
    out_ += '}';
  }

  std::string out_;
};

}  // namespace

Object ReadText(std::string_view text) {
  // The parser only views text, which therefore needs to live just until this returns.
  return Parser(text).ParseRoot();
}

std::string WriteText(const Object& root) {
  // A new writer for each call, since Write gives its buffer away.
  return TextWriter().Write(root);
}

}  // namespace stream
