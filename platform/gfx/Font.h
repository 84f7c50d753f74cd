#pragma once

#include <string>
#include <string_view>

#include "platform/gfx/Color.h"

namespace gfx {

// A font as window descriptions give it. A negative height is the character (em) height in
// pixels, a positive one the cell height, as the classic desktop counts them.
struct Font {
  std::string name = "MS Sans Serif";
  int height = -11;
  Color color = clWindowText;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  friend bool operator==(const Font&, const Font&) = default;
};

struct FontMetrics {
  int ascent = 0;   // pixels above the baseline
  int descent = 0;  // pixels below it
  int height = 0;   // line height: ascent + descent
  int averageCharWidth = 0;
};

FontMetrics MetricsOf(const Font& font);
int TextWidth(const Font& font, std::string_view utf8);

// Captions mark their accelerator with "&" ("&&" is a literal ampersand).
std::string StripAccelerator(std::string_view caption);
// The accelerator character of a caption, upper-cased for ASCII letters; 0 when none.
char32_t AcceleratorOf(std::string_view caption);
int CaptionWidth(const Font& font, std::string_view caption);

}  // namespace gfx
