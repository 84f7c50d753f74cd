#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"

struct hb_font_t;

namespace gfx {

// One glyph as it is drawn: coverage (0 to 255) to blend in the text's colour, one value a
// pixel or, with subpixel rendering, three (red, green, blue); or, from a colour face (emoji),
// pixels of its own.
struct GlyphImage {
  enum class Kind { Coverage, Subpixel, Colour };
  Kind kind = Kind::Coverage;
  int left = 0;  // image's left column, right of the pen position
  int top = 0;   // image's top row, above the baseline
  int width = 0;
  int height = 0;
  int advance = 0;
  std::vector<std::uint8_t> coverage;  // width × height (× 3 for Subpixel), top row first
  std::vector<Pixel> colour;           // width × height, premultiplied 0xAARRGGBB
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
// glyph is rasterised once per face, size and style. When no font can be found at all, text
// keeps sane metrics and draws nothing.
class FontLibrary {
 public:
  static FontLibrary& Instance();

  // Finds, opens and readies the face of font on a thread of its own, so that reading the font
  // configuration's caches and the face's tables goes on while the caller does other work (opens
  // the display). Every other call waits until it is done; meanwhile nothing else in the process
  // may use fontconfig, which is not safe across threads. A preload that cannot start or fails
  // leaves the work to the first use.
  void Preload(const Font& font);
  // Waits for a preload to end. A program that may end before using a font calls it on its way
  // out of main: exit's handlers free what the libraries made on the preload's thread before
  // the library's own end would wait for it.
  void AwaitPreload();

  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // The reference stays valid for the life of the library.
  const SizedFont& Resolve(const Font& font);
  // The font that draws cp in text set in font: font itself, or another installed face at its
  // size when font's face lacks cp. With preferColour (emoji presentation) a colour face that
  // has cp comes first. Fonts are the ids of SizedFonts.
  int FontFor(const SizedFont& font, char32_t cp, bool preferColour);
  // The font's face for HarfBuzz, scaled to 1/64 pixel; null when the font has no face.
  hb_font_t* ShapingFont(int font);
  // Valid until the next call. A glyph index the face does not have draws nothing.
  const GlyphImage& Glyph(int font, unsigned glyphIndex);
  // Reads the font configuration's rendering (antialiasing, hinting, subpixels) for every font
  // in use. Until then glyphs are drawn the usual way, which keeps reading the configuration out
  // of start-up; true when that was not the configured way (glyphs are drawn anew from now on).
  bool ApplyConfiguredRendering();

 private:
  FontLibrary();
  ~FontLibrary();

  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace gfx
