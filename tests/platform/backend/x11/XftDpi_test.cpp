/*
 * Checks that XftDpi takes the number from the Xft.dpi line of an X resource string and gives 96
 * when there is no usable one.
 */
#include "platform/backend/x11/XftDpi.h"

#include <gtest/gtest.h>

namespace backend {
namespace {

TEST(XftDpi, ReadFromTheDesktopsResources) {
  struct Case {
    const char* resources;
    int dpi;
  };
  // 144.4 loses its fraction, while 1e9 is refused.
  const Case cases[] = {
      {"", 96},
      {"Xft.antialias:\t1\nXft.dpi:\t120\nXft.hinting:\t1\n", 120},
      {"Xft.dpi: 144.4", 144},
      {"Xft.dpi:\t96\r\n", 96},
      {"Xft.dpi: 120\nXft.dpi: 192\n", 192},  // the last one counts, as in xrdb
      {"Xft.dpix: 200\n*dpi: 200\n", 96},
      {"Xft.dpi: lots\n", 96},
      {"Xft.dpi: 1e9\n", 96},
      {"Xft.dpi:\n", 96},
  };
  for (const Case& c : cases) EXPECT_EQ(XftDpi(c.resources), c.dpi) << c.resources;
}

}  // namespace
}  // namespace backend
