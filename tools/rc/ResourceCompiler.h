#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Value.h"
#include "platform/gfx/Bitmap.h"
#include "tools/rc/Art.h"

namespace rc {

// Gives the component named componentName, anywhere in root, the glyph list built from the
// pictures as its Bitmap data, stored after its other properties as a glyph list stores it.
// The pictures must all have the list's Width and Height (16 when not stored). Throws
// EArtError naming artFile for pictures that do not fit, and Exception when the component is
// missing or already has Bitmap data.
void InsertImageList(stream::Object& root, std::string_view componentName,
                     const std::vector<ArtPicture>& pictures, std::string_view artFile);

struct DataResource {
  std::string name;  // "TFORM1"
  std::vector<std::uint8_t> bytes;
};

struct IconResource {
  std::string name;  // "MAINICON"
  std::vector<gfx::Bitmap> images;
};

// The C++ source that holds the resources for resources/Resources.cpp to look up.
std::string GenerateSource(const std::vector<DataResource>& data,
                           const std::vector<IconResource>& icons);

}  // namespace rc
