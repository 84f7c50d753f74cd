#include "platform/wm/ControlTypes.h"

#include <cstdlib>

#include "platform/gfx/Geometry.h"

int MulDiv(int a, int m, int d) {
  if (d == 0) return a;
  long long p = static_cast<long long>(a) * m;
  long long q = d;
  if (q < 0) {
    p = -p;
    q = -q;
  }
  // Round half away from zero, so that scaling is symmetric about the origin.
  long long r = (std::llabs(p) + q / 2) / q;
  // A coordinate scaled beyond int's range stays at its end.
  return gfx::Saturated(p < 0 ? -r : r);
}

std::string_view GetShortHint(std::string_view hint) {
  return hint.substr(0, hint.find('|'));
}

std::string_view GetLongHint(std::string_view hint) {
  std::size_t bar = hint.find('|');
  return bar == std::string_view::npos ? hint : hint.substr(bar + 1);
}
