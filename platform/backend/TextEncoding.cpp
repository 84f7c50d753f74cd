/*
 * Converts and cleans text by the character or byte. The functions return new strings, except
 * TruncateUtf8, whose result is a view into its argument and valid only while that text lives.
 */
#include "platform/backend/TextEncoding.h"

#include <algorithm>

#include "platform/core/Utf8.h"

namespace backend {

namespace {

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

}  // namespace

std::string Utf8ToLatin1(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = core::DecodeUtf8(utf8, i);
    out += c <= 0xFF ? static_cast<char>(c) : '?';
  }
  return out;
}

std::string Latin1ToUtf8(std::string_view latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (char c : latin1) core::AppendUtf8(out, static_cast<unsigned char>(c));
  return out;
}

std::string CleanUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const char32_t c = core::DecodeUtf8(bytes, i);
    if (c != 0) core::AppendUtf8(out, c);
  }
  return out;
}

std::string_view TruncateUtf8(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes) return utf8;
  // utf8[end] is the first byte left out; while it continues a character, the cut moves back. "aé"
  // (3 bytes) cut to 2 would split the é, so it ends as "a".
  std::size_t end = maxBytes;
  while (end > 0 && IsContinuation(static_cast<unsigned char>(utf8[end]))) --end;
  return utf8.substr(0, end);
}

std::string TypedText(std::string text) {
  // Bytes from 0x80 up are kept, so multi-byte characters stay whole.
  std::erase_if(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
  return text;
}

}  // namespace backend
