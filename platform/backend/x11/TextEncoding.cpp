/*
 * Converts text between UTF-8 and Latin-1, and cleans or shortens UTF-8. The conversions go one
 * character at a time through a strict decoder and an encoder, so malformed input becomes a
 * replacement character instead of an error.
 */
#include "platform/backend/x11/TextEncoding.h"

#include <cstdint>

namespace backend {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Decodes one character at text[i], advancing i; kReplacement for a malformed sequence, which
// consumes only its first byte so that decoding resynchronises at the next character.
char32_t Decode(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  ++i;
  if (lead < 0x80) return lead;
  int length = 0;
  char32_t c = 0;
  // The smallest value that needs this length. A longer form than necessary is refused: C0 80
  // decodes to 0, below 0x80.
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 1, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3, c = lead & 0x07, minimum = 0x10000;
  } else {
    return kReplacement;
  }
  if (text.size() - i < static_cast<std::size_t>(length)) return kReplacement;
  for (int k = 0; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if (!IsContinuation(next)) return kReplacement;
    c = (c << 6) | (next & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kReplacement;
  // Only a whole valid sequence moves past its continuation bytes.
  i += length;
  return c;
}

// Expects a valid code point, which it does not check. U+20AC becomes E2 82 AC.
void Append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = Decode(utf8, i);
    // Malformed bytes also end up as '?', since U+FFFD is above 0xFF.
    out += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  // Without the cast a signed char such as 0xE9 would widen to a huge code point.
  for (char c : latin1) Append(out, static_cast<unsigned char>(c));
  return out;
}

std::string CleanUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const char32_t c = Decode(bytes, i);
    // NUL characters are dropped. A malformed byte grows to the three bytes of U+FFFD, so the
    // result can be longer than the input.
    if (c != 0) Append(out, c);
  }
  return out;
}

std::string_view TruncateUtf8(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8;
  // The byte at end is the first one cut off. While it is a continuation, the cut would split a
  // character, so it moves back to the lead byte: "aé" (61 C3 A9) limited to 2 gives "a".
  std::size_t end = maxBytes;
  while (end > 0 && IsContinuation(static_cast<unsigned char>(utf8[end]))) --end;
  return utf8.substr(0, end);
}

}  // namespace backend
