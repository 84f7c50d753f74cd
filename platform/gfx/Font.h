#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"

namespace gfx {

// A font as window descriptions give it. A negative height is the character (em) height in
// pixels, a positive one the cell height, as the classic desktop counts them; 0 is the default
// (-11). The face is found through a substitution table ("MS Sans Serif", "Tahoma" and their
// kin become a sans face such as DejaVu Sans), then by fontconfig's best match.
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
// Text is UTF-8 on one line, shaped (kerning, ligatures, joining scripts) and put in visual
// order (mixed directions); invalid bytes count as U+FFFD, control characters as nothing.
int TextWidth(const Font& font, std::string_view utf8);

// Captions mark their accelerator with "&" ("&&" is a literal ampersand). The first single "&"
// marks the accelerator; any later one is only removed, as is a "&" at the very end.
struct ParsedCaption {
  std::string text;                             // as shown
  std::size_t accelerator = std::string::npos;  // byte offset in text of the accelerator
};
ParsedCaption ParseCaption(std::string_view caption);
std::string StripAccelerator(std::string_view caption);
// Upper case of the letters of the Western code page; anything else unchanged.
char32_t ToUpper(char32_t cp);
// The accelerator character of a caption, upper-cased when it is a letter of the Western code
// page ("Sele&ção" gives 'Ç'); 0 when none.
char32_t AcceleratorOf(std::string_view caption);
int CaptionWidth(const Font& font, std::string_view caption);

// The text if it fits in maxWidth pixels, else its longest head that fits followed by "...";
// never wider than maxWidth (only as many dots as fit when not even "..." does). Heads end
// between grapheme clusters.
std::string EllipsizeText(const Font& font, std::string_view utf8, int maxWidth);
// Lines of at most maxWidth pixels: breaks at "\r\n", "\r" and "\n", wraps at blanks, and
// breaks a word that alone is too wide between grapheme clusters (at least one a line).
std::vector<std::string> WrapText(const Font& font, std::string_view utf8, int maxWidth);

}  // namespace gfx
