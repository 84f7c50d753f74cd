#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Font.h"

namespace gfx {

// One glyph as coverage (0 to 255), to be blended in any colour.
struct GlyphImage {
  int left = 0;  // image's left column, right of the pen position
  int top = 0;   // image's top row, above the baseline
  int width = 0;
  int height = 0;
  int advance = 0;
  std::vector<std::uint8_t> coverage;  // width × height, top row first
};

// A Font matched to an installed face at a pixel size.
struct SizedFont {
  FontMetrics metrics;
  int underlineOffset = 1;  // top row of the underline, below the baseline
  int strikeOutOffset = 3;  // top row of the strike-out line, above the baseline
  int lineThickness = 1;
  int id = 0;  // the library's handle for this font's glyphs
};

// The process's fonts. fontconfig finds each face once, FreeType opens each file once, and each
// glyph is rasterised once per face, size and style, so repeated text costs a lookup per
// character. When no font can be found at all, text keeps sane metrics and draws nothing.
class FontLibrary {
 public:
  static FontLibrary& Instance();

  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The reference stays valid for the life of the library.
  const SizedFont& Resolve(const Font& font);
  // Valid until the next call. Control characters have neither image nor advance; a character
  // no installed face has shows the face's missing-glyph box.
  const GlyphImage& Glyph(const SizedFont& font, char32_t cp);

 private:
  FontLibrary();
  ~FontLibrary();

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
