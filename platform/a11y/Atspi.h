#pragma once

#include <cstdint>
#include <string>

#include "platform/gfx/Geometry.h"

class TControl;

// What the program's AT-SPI interfaces share: where its objects are on the bus and how their
// places are told.
namespace a11y {

inline constexpr const char* kPathPrefix = "/org/a11y/atspi/accessible";
inline constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";

// The path of an object's id; the application is the root.
std::string PathOf(std::uint32_t id);
// The id a path of ours names; false for any other path.
bool IdOfPath(const char* path, std::uint32_t& id);

// A rectangle in c's client coordinates in the coordinates AT-SPI asks for: the screen's (0),
// the window's (1) or those of the object's accessible parent (2).
gfx::Rect ToCoordinates(const TControl& c, gfx::Rect clientRect, std::uint32_t coordType);
// The other way round, for a point.
gfx::Point FromCoordinates(const TControl& c, gfx::Point p, std::uint32_t coordType);

}  // namespace a11y
