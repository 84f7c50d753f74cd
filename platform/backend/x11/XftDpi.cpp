/*
 * Scans the resource text line by line and keeps the last usable Xft.dpi entry; an unusable one
 * leaves the earlier result as it was.
 */
#include "platform/backend/x11/XftDpi.h"

#include <charconv>

namespace backend {

namespace {

constexpr int kDefaultDpi = 96;

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
    s.remove_suffix(1);
  }
  return s;
}

}  // namespace

int XftDpi(std::string_view resources) {
  int dpi = kDefaultDpi;
  while (!resources.empty()) {
    const std::size_t end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    // The line is taken off before it is examined, so the continue below still moves on; a last
    // line without a newline leaves nothing and ends the loop.
    resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || TrimBlanks(line.substr(0, colon)) != "Xft.dpi") continue;
    const std::string_view value = TrimBlanks(line.substr(colon + 1));
    double parsed = 0;
    const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), parsed);
    // Outside this range the value is a typo, not a screen.
    if (error == std::errc{} && rest == value.data() + value.size() && parsed >= 48 &&
        parsed <= 480) {
      // Rounds to the nearest whole number: 119.5 becomes 120, 119.4 becomes 119.
      dpi = static_cast<int>(parsed + 0.5);
    }
  }
  return dpi;
}

}  // namespace backend
