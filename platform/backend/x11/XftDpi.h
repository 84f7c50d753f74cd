#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace backend {

// The screen resolution the desktop asks for in its X resources ("Xft.dpi: 120", or any binding
// that matches it, "Xft*dpi" or "*dpi", as Xlib's resource manager resolves it); none when the
// resources do not say or say something unusable.
std::optional<int> XftDpi(std::string_view resources);

// The resolution a settings manager announces as "Xft/DPI" in the XSETTINGS property of its
// window (bytes as read, in the byte order the property names); none when it announces none,
// or -1 (its default), or the property is damaged.
std::optional<int> XSettingsDpi(std::span<const std::uint8_t> settings);

}  // namespace backend
