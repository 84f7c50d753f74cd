#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

// The MIME types that plain text goes by between Wayland clients (and, through Xwayland, the
// names of X's text targets), and the conversions they imply.
namespace backend {

// What we offer, best first: all carry UTF-8, but for STRING (Latin-1, as on X).
constexpr std::array<const char*, 5> kOfferedTextTypes = {"text/plain;charset=utf-8", "UTF8_STRING",
                                                          "text/plain", "TEXT", "STRING"};

// How much we like to receive text as type: 0 best, larger worse; none when it is no text type.
std::optional<int> TextTypeRank(std::string_view mimeType);
// The bytes to send for a request of type; text is UTF-8.
std::string EncodeText(std::string_view mimeType, const std::string& text);
// Bytes received as type made valid UTF-8, cut to maxBytes without splitting a character.
std::string DecodeText(std::string_view mimeType, std::string_view bytes, std::size_t maxBytes);

}  // namespace backend
