/*
 * Turns object ids into bus paths and back, and moves points and rectangles between a control's
 * client coordinates and those a caller asked for, both by the same offset.
 */
#include "platform/a11y/Atspi.h"

#include <charconv>
#include <string_view>

#include "platform/a11y/AccessibleTree.h"
#include "platform/wm/Control.h"

namespace a11y {

namespace {

enum CoordType : std::uint32_t { kScreen = 0, kWindow = 1, kParent = 2 };

// Where c's client origin lies in the coordinates asked for.
gfx::Point Origin(const TControl& c, std::uint32_t coordType) {
  const gfx::Point screen = c.ClientToScreen({0, 0});
  switch (coordType) {
    case kWindow:
      return c.FormOrigin();
    // With the control's origin at (100, 50) on the screen and its parent's at (80, 40), this is
    // (20, 10); without a parent the screen's coordinates stand in.
    case kParent:
      if (const TControl* parent = c.AccessibleParent())
        return screen - parent->ClientToScreen({0, 0});
      return screen;
    default:
      return screen;
  }
}

}  // namespace

std::string PathOf(std::uint32_t id) {
  return id == AccessibleTree::kApplication ? kRootPath
                                            : std::string(kPathPrefix) + "/" + std::to_string(id);
}

bool IdOfPath(const char* path, std::uint32_t& id) {
  const std::string_view p(path);
  const std::string_view prefix(kPathPrefix);
  if (p == kRootPath) {
    id = AccessibleTree::kApplication;
    return true;
  }
  if (p.size() <= prefix.size() + 1 || p.substr(0, prefix.size()) != prefix ||
      p[prefix.size()] != '/')
    return false;
  // "12" gives 12; "12x" fails because a character is left over, a number past 32 bits fails on
  // ec, and 0 fails because the application answers only to the root path.
  const std::string_view digits = p.substr(prefix.size() + 1);
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
  return ec == std::errc() && end == digits.data() + digits.size() && id != 0;
}

gfx::Rect ToCoordinates(const TControl& c, gfx::Rect clientRect, std::uint32_t coordType) {
  return clientRect.Offset(Origin(c, coordType));
}

gfx::Point FromCoordinates(const TControl& c, gfx::Point p, std::uint32_t coordType) {
  return p - Origin(c, coordType);
}

}  // namespace a11y
