#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gfx/Bitmap.h"

namespace gfx {

// 8-bit RGB, or RGBA with the pixels' alpha when withAlpha (glyph art); screenshots leave it
// out, since screens ignore alpha. Throws Exception for an empty bitmap, which PNG cannot hold.
std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap, bool withAlpha = false);
// Throws Exception (EFCreateError) when the file cannot be written; no partial file is left.
void WritePng(const Bitmap& bitmap, const std::string& path, bool withAlpha = false);

}  // namespace gfx
