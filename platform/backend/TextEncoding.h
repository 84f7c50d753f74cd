#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Conversions for text that crosses to other programs: window titles, clipboard data, what the
// keyboard types.
namespace backend {

// Latin-1 as X's STRING type carries it; characters outside it become "?".
std::string Utf8ToLatin1(std::string_view utf8);
std::string Latin1ToUtf8(std::string_view latin1);

// Text from another program: malformed sequences become U+FFFD, NUL characters are dropped.
std::string CleanUtf8(std::string_view bytes);

// What a key types: control characters (Return, Tab, Backspace) stay out of text.
std::string TypedText(std::string text);

// The longest prefix of at most maxBytes bytes that does not split a character.
std::string_view TruncateUtf8(std::string_view utf8, std::size_t maxBytes);

}  // namespace backend
