#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The colours that the stream names by identifier (clBtnFace, clRed, clDefault, ...), with
// the values of the desktop's colour constants.
std::optional<std::string_view> ColorToIdent(std::uint32_t color);
std::optional<std::uint32_t> IdentToColor(std::string_view name);  // case-insensitive
