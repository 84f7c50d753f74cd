#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"

namespace gfx {

std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap);
// Throws Exception when the file cannot be written.
void WritePng(const Bitmap& bitmap, const std::string& path);

}  // namespace gfx
