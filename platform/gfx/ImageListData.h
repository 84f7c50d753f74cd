#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/Bitmap.h"

namespace gfx {

// An image list as the desktop's common controls store it (a glyph list's Bitmap data): a
// header, then all images tiled four to a row in one 32-bit colour picture and one 1-bit mask,
// each written as a bitmap file.
struct ImageListData {
  int width = 16;  // of every image
  int height = 16;
  int allocBy = 4;             // growth step the list was created with
  std::vector<Bitmap> images;  // each width × height; alpha 0 marks a masked pixel

  friend bool operator==(const ImageListData&, const ImageListData&) = default;
};

// Throws EInvalidOperation "Invalid image size" when a size does not fit the stored form or an
// image is not width × height.
std::vector<std::uint8_t> EncodeImageList(const ImageListData& list);

// Throws EReadError "Failed to read ImageList data from stream" for anything that is not a
// well-formed masked 32-bit list. Allocates no more than the data's own pixels justify.
ImageListData DecodeImageList(std::span<const std::uint8_t> data);

}  // namespace gfx
