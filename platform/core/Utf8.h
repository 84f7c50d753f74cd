#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// UTF-8, the program's text everywhere: the one decoder and encoder every layer uses.
namespace core {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point at pos (< text.size()) and moves pos past it. A byte that does not start a
// well-formed sequence (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut short)
// decodes as U+FFFD and pos moves one byte on, so decoding always advances.
char32_t DecodeUtf8(std::string_view text, std::size_t& pos);

// True when text is well-formed UTF-8 throughout.
bool IsValidUtf8(std::string_view text);

// Appends cp as UTF-8; surrogates and values beyond U+10FFFF append U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace core
