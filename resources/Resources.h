#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The resources compiled into the program from the files in this folder.
namespace resources {

// One image of an icon: width × height pixels 0xAARRGGBB, row by row from the top; alpha is 0
// (transparent) or 0xFF.
struct IconImage {
  int width = 0;
  int height = 0;
  std::span<const std::uint32_t> pixels;
};

// A data resource by name, letters compared without regard to case: "TFORM1" is the main
// window's description as a binary component stream. Empty when there is none.
std::span<const std::uint8_t> FindData(std::string_view name);

// An icon by name, letters compared without regard to case ("MAINICON"), its images largest
// first. Empty when there is none.
std::span<const IconImage> FindIcon(std::string_view name);

}  // namespace resources
