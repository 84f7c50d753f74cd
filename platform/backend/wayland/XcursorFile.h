#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace backend {

// One picture of a pointer shape: premultiplied ARGB pixels, row by row, and the hotspot.
struct CursorImage {
  int width = 0;
  int height = 0;
  int hotX = 0;
  int hotY = 0;
  std::vector<std::uint32_t> pixels;
};

// The picture of an Xcursor file (the format of cursor themes) whose nominal size is nearest
// size, its first frame where the shape is animated. The file is another party's: every count
// and size in it is checked against the file's length and fixed limits before anything is
// allocated for it, and a damaged file gives nothing.
std::optional<CursorImage> ReadXcursor(int fd, int size);

}  // namespace backend
