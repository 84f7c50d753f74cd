/*
 * Turns font descriptions into sized faces, and glyph indices into images, remembering each step's
 * result. Resolve matches a name and style to a file, opens it, works out the em in pixels and
 * hands out a SizedFont whose id is then the key to everything else: ShapingFont gives HarfBuzz
 * its font, Glyph the rasterised image, and FontFor the id of another face for a character the
 * first one lacks. The caches have no lock. Instead, the public calls that use them first join the
 * preload thread, so that thread and its callers never work on them at once.
 */
#include "platform/gfx/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_LCD_FILTER_H
#include <hb.h>
#include <signal.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "platform/gfx/FontLookup.h"

namespace gfx {

namespace {

// The program's own font height (8 points at 96 pixels per inch) stands in for "default".
constexpr int kDefaultEmPixels = 11;
// Bounds a damaged description's height, so that a glyph image stays small.
constexpr int kMaxEmPixels = 512;
// The caches are emptied when they reach these sizes, so that text in ever new characters
// cannot grow memory without bound.
constexpr std::size_t kMaxGlyphs = 8192;
constexpr std::size_t kMaxFallbacks = 4096;

// Rounds to the nearest pixel: 1901 units at em 11 in a face of 2048 units per em are 10.21, so
// 10. unitsPerEm must not be 0, which Open ensures by refusing such faces.
int Scale(long designUnits, int em, int unitsPerEm) {
  return static_cast<int>(std::lround(static_cast<double>(designUnits) * em / unitsPerEm));
}

// FreeType's load targets are values of one field, not separate bits, so the chain picks at most
// one. The order decides conflicts: no hinting goes before everything, monochrome before slight,
// and the subpixel targets are reached only with stronger hinting and antialiasing.
FT_Int32 LoadFlags(const Rendering& r) {
  FT_Int32 flags = FT_LOAD_DEFAULT;
  const bool vertical = r.subpixels == Rendering::Subpixels::VerticalRgb ||
                        r.subpixels == Rendering::Subpixels::VerticalBgr;
  if (r.hinting == Rendering::Hinting::None)
    flags |= FT_LOAD_NO_HINTING;
  else if (!r.antialias)
    flags |= FT_LOAD_TARGET_MONO;
  else if (r.hinting == Rendering::Hinting::Slight)
    flags |= FT_LOAD_TARGET_LIGHT;
  else if (r.subpixels != Rendering::Subpixels::None)
    flags |= vertical ? FT_LOAD_TARGET_LCD_V : FT_LOAD_TARGET_LCD;
  if (r.autohint) flags |= FT_LOAD_FORCE_AUTOHINT;
  return flags;
}

// Has to fit the target LoadFlags chose, so missing antialiasing overrides subpixels here too. RGB
// and BGR share a mode because FreeType only needs the direction of the stripes; CopyCoverage
// sorts out their order.
FT_Render_Mode RenderMode(const Rendering& r) {
  if (!r.antialias) return FT_RENDER_MODE_MONO;
  switch (r.subpixels) {
    case Rendering::Subpixels::Rgb:
    case Rendering::Subpixels::Bgr:
      return FT_RENDER_MODE_LCD;
    case Rendering::Subpixels::VerticalRgb:
    case Rendering::Subpixels::VerticalBgr:
      return FT_RENDER_MODE_LCD_V;
    case Rendering::Subpixels::None:
      break;
  }
  return FT_RENDER_MODE_NORMAL;
}

// A colour strike's premultiplied pixels, scaled by area averaging to the glyph's size.
void ScaleColour(const FT_Bitmap& bitmap, GlyphImage& g) {
  const int sw = static_cast<int>(bitmap.width), sh = static_cast<int>(bitmap.rows);
  const int pitch = std::abs(bitmap.pitch);
  g.colour.assign(static_cast<std::size_t>(g.width) * g.height, 0);
  for (int y = 0; y < g.height; ++y) {
    // Each target row averages the source rows y0 to y1 - 1. Shrinking 4 rows to 2 gives 0-1 and
    // 2-3; stretching 2 to 3 gives rows 0, 0 and 1, where the max keeps at least one row in the
    // range. So n below is never 0, and y1 never passes sh.
    const int y0 = y * sh / g.height, y1 = std::max(y0 + 1, (y + 1) * sh / g.height);
    for (int x = 0; x < g.width; ++x) {
      const int x0 = x * sw / g.width, x1 = std::max(x0 + 1, (x + 1) * sw / g.width);
      unsigned sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        // With a negative pitch the rows are stored bottom first, so the top row is the last one
        // in the buffer.
        const unsigned char* row =
            bitmap.buffer +
            static_cast<std::ptrdiff_t>(bitmap.pitch >= 0 ? sy : sh - 1 - sy) * pitch;
        for (int sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 4; ++c) sum[c] += row[sx * 4 + c];  // blue, green, red, alpha
      }
      const unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      // Averaging premultiplied values weights each colour by its alpha, so transparent pixels do
      // not tint the edges, and no channel ends up above the alpha.
      g.colour[static_cast<std::size_t>(y) * g.width + x] =
          ((sum[3] / n) << 24) | ((sum[2] / n) << 16) | ((sum[1] / n) << 8) | (sum[0] / n);
    }
  }
}

// The glyph's coverage from FreeType's grey, monochrome or subpixel bitmap; subpixels become
// red, green and blue in that order whatever the screen's order.
void CopyCoverage(const FT_Bitmap& bitmap, Rendering::Subpixels subpixels, GlyphImage& g) {
  const int pitch = std::abs(bitmap.pitch);
  const int rows = static_cast<int>(bitmap.rows);
  auto row = [&](int y) {
    return bitmap.buffer +
           static_cast<std::ptrdiff_t>(bitmap.pitch >= 0 ? y : rows - 1 - y) * pitch;
  };
  const bool bgr =
      subpixels == Rendering::Subpixels::Bgr || subpixels == Rendering::Subpixels::VerticalBgr;
  switch (bitmap.pixel_mode) {
    case FT_PIXEL_MODE_LCD:
      g.kind = GlyphImage::Kind::Subpixel;
      // An LCD bitmap's width counts subpixels, three to a pixel.
      g.width = static_cast<int>(bitmap.width) / 3;
      g.height = rows;
      g.coverage.resize(static_cast<std::size_t>(g.width) * g.height * 3);
      // For BGR the three samples of a pixel swap ends: x = 3, 4, 5 go to 5, 4, 3. The leftmost
      // sample, which lies on the blue stripe, so lands in the blue place.
      for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width * 3; ++x)
          g.coverage[(static_cast<std::size_t>(y) * g.width * 3) +
                     (bgr ? x / 3 * 3 + 2 - x % 3 : x)] = row(y)[x];
      return;
    case FT_PIXEL_MODE_LCD_V:
      g.kind = GlyphImage::Kind::Subpixel;
      g.width = static_cast<int>(bitmap.width);
      g.height = rows / 3;
      g.coverage.resize(static_cast<std::size_t>(g.width) * g.height * 3);
      // Here three bitmap rows make one pixel row: row y * 3 + c holds channel c of pixel row y,
      // or channel 2 - c for BGR.
      for (int y = 0; y < g.height; ++y)
        for (int c = 0; c < 3; ++c)
          for (int x = 0; x < g.width; ++x)
            g.coverage[(static_cast<std::size_t>(y) * g.width + x) * 3 + (bgr ? 2 - c : c)] =
                row(y * 3 + c)[x];
      return;
    case FT_PIXEL_MODE_GRAY:
    case FT_PIXEL_MODE_MONO: {
      const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY;
      // Fewer than two grey levels would make the division below one by zero; the glyph keeps its
      // advance and draws nothing.
      if (gray && bitmap.num_grays < 2) return;
      g.width = static_cast<int>(bitmap.width);
      g.height = rows;
      g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
      for (int y = 0; y < g.height; ++y) {
        std::uint8_t* out = g.coverage.data() + static_cast<std::size_t>(y) * g.width;
        // Grey levels are stretched to 0 to 255, which changes nothing at the usual 256 levels.
        // Monochrome rows hold eight pixels a byte, leftmost in the highest bit: pixel 10 is byte
        // 1, mask 0x20.
        for (int x = 0; x < g.width; ++x) {
          if (gray)
            out[x] = static_cast<std::uint8_t>(row(y)[x] * 255 / (bitmap.num_grays - 1));
          else
            out[x] = (row(y)[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
        }
      }
      return;
    }
    default:
      return;
  }
}

}  // namespace

// Faces and Sized entries sit behind unique_ptr and are not removed before the destructor, so the
// plain pointers and references to them (Match::face, lastSized, what Resolve returns) survive the
// growth of the containers. Only glyphs and fallbacks are ever emptied.
struct FontLibrary::Impl {
  // An entry whose face is null records a file that could not be used, so that it is not opened
  // again.
  struct Face {
    FT_Face face = nullptr;
    FaceFile file;
    hb_face_t* shaping = nullptr;  // made at the first text shaped in it
    long ascender = 0;             // design units, the desktop's cell: ascent above the baseline
    long descender = 0;            // and descent below it, both positive
    long unitsPerEm = 0;           // bitmap faces have it only in their header
  };
  // What a name and style led to. The style flags are set only where the face lacks the style and
  // FreeType has to imitate it.
  struct Match {
    Face* face = nullptr;
    bool syntheticBold = false;
    bool syntheticItalic = false;
  };
  struct Sized {
    SizedFont font;
    Match match;
    FT_Size size = nullptr;  // null when the face cannot take this size
    int em = 0;
    double strikeScale = 1;  // a bitmap face's strike to em
    Rendering rendering;
    hb_font_t* shaping = nullptr;
  };

  FT_Library ft = nullptr;
  FontLookup lookup;
  std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces;  // by file and index
  std::map<std::tuple<std::string, bool, bool>, Match> matches;        // by name
  std::vector<std::unique_ptr<Sized>> sized;                           // by SizedFont::id
  // Lets different names or heights that lead to the same face, em and imitated style share one
  // Sized, and with it the glyphs.
  std::map<std::tuple<Face*, int, bool, bool>, int> sizedByFace;
  std::map<std::tuple<std::string, int, bool, bool>, int> sizedByFont;
  // The last answer of Resolve, for runs of calls with the same font. lastSized must be checked as
  // well, since lastFont starts out equal to a default Font that was never resolved.
  Font lastFont;
  const SizedFont* lastSized = nullptr;
  // Keyed by the SizedFont id in the upper 32 bits and the glyph index in the lower.
  std::unordered_map<std::uint64_t, GlyphImage> glyphs;
  std::unordered_map<std::uint32_t, Face*> fallbacks;  // by code point and colour
  // The empty image Glyph returns for an id that does not exist.
  GlyphImage none;
  std::thread preloading;

  Impl() {
    if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
    // The result goes unchecked because a FreeType built without this filter merely refuses the
    // call.
    if (ft) FT_Library_SetLcdFilter(ft, FT_LCD_FILTER_DEFAULT);
  }

  // The order matters. The preload thread is joined first, as it uses these containers. HarfBuzz's
  // objects go before the FreeType faces whose mapped files they read, and the library goes last.
  // The FT_Size objects need no call of their own: FT_Done_Face frees those of its face.
  ~Impl() {
    AwaitPreload();
    for (auto& s : sized)
      if (s->shaping) hb_font_destroy(s->shaping);
    for (auto& entry : faces) {
      if (entry.second->shaping) hb_face_destroy(entry.second->shaping);
      if (entry.second->face) FT_Done_Face(entry.second->face);
    }
    if (ft) FT_Done_FreeType(ft);
  }

  // Needs a working ft. Both callers see to it: MatchFont tests it, and FallbackFor is reached
  // only from a font that already has a size. Returns null for a file that cannot be used, the
  // first time and from the cache.
  Face* Open(const FaceFile& file) {
    auto key = std::make_pair(file.path, file.index);
    auto it = faces.find(key);
    if (it == faces.end()) {
      auto face = std::make_unique<Face>();
      face->file = file;
      if (FT_New_Face(ft, key.first.c_str(), key.second, &face->face) != 0) face->face = nullptr;
      if (face->face) {
        const auto* head =
            static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face->face, FT_SFNT_HEAD));
        face->unitsPerEm = face->face->units_per_EM != 0 ? face->face->units_per_EM
                           : head                        ? head->Units_Per_EM
                                                         : 0;
      }
      // Outlines scale to any size; of the bitmap faces only colour ones (emoji) are taken,
      // their strikes scaled to the size.
      if (face->face && ((!FT_IS_SCALABLE(face->face) &&
                          !(FT_HAS_COLOR(face->face) && FT_HAS_FIXED_SIZES(face->face))) ||
                         face->unitsPerEm == 0)) {
        FT_Done_Face(face->face);
        face->face = nullptr;
      }
      if (face->face) {
        // The desktop measures a cell by the face's Windows ascent and descent.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face->face, FT_SFNT_OS2));
        // FreeType marks a missing OS/2 table by version 0xFFFF. Its Windows descent counts
        // downwards as positive, while the face's general descender is normally negative, hence
        // the sign change in the other branch.
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
          face->ascender = os2->usWinAscent;
          face->descender = os2->usWinDescent;
        } else {
          face->ascender = face->face->ascender;
          face->descender = -face->face->descender;
        }
        // EmPixels divides by this sum, so a face that states no cell height is given one em above
        // the baseline.
        if (face->ascender + face->descender <= 0) face->ascender = face->unitsPerEm;
      }
      it = faces.emplace(std::move(key), std::move(face)).first;
    }
    return it->second->face ? it->second.get() : nullptr;
  }

  // A name without a face is remembered too, so the lookup runs once for each name and style.
  Match MatchFont(const std::string& name, bool bold, bool italic) {
    auto key = std::make_tuple(name, bold, italic);
    auto it = matches.find(key);
    if (it != matches.end()) return it->second;
    Match match;
    if (ft) {
      if (const std::optional<FaceFile> file = lookup.Find(name, bold, italic))
        match.face = Open(*file);
    }
    if (match.face) {
      // A bold request answered by a face that is bold already must not be emboldened a second
      // time.
      match.syntheticBold = bold && !(match.face->face->style_flags & FT_STYLE_FLAG_BOLD);
      match.syntheticItalic = italic && !(match.face->face->style_flags & FT_STYLE_FLAG_ITALIC);
    }
    matches.emplace(std::move(key), match);
    return match;
  }

  // -11 gives 11. A cell of 16 in a face with 2048 units per em, ascent 1901 and descent 483 gives
  // 16 * 2048 / 2384 = 13.7, so 14; without a face it gives 16 / 1.2, so 13.
  int EmPixels(const Face* face, int height) const {
    int em = kDefaultEmPixels;
    if (height < 0) {
      // The bound is tested before the sign is changed, because the lowest int has no positive
      // counterpart.
      em = height < -kMaxEmPixels ? kMaxEmPixels : -height;
    } else if (height > 0) {
      // A cell height: the em is the part of it that the face's em square takes.
      const double cell = std::min(height, 4 * kMaxEmPixels);
      em = face ? static_cast<int>(
                      std::lround(cell * face->unitsPerEm / (face->ascender + face->descender)))
                : static_cast<int>(std::lround(cell / 1.2));
    }
    return std::clamp(em, 1, kMaxEmPixels);
  }

  void SetMetrics(Sized& s) {
    SizedFont& f = s.font;
    const int em = s.em;
    // At em 11 this gives height 13, ascent 10, descent 3, average width 6 and strike-out offset
    // 3; the underline keeps its defaults.
    if (!s.size) {
      // No face: the proportions of a common sans face, so that layout still works.
      f.metrics.height = std::max(2, static_cast<int>(std::lround(em * 1.2)));
      f.metrics.ascent = static_cast<int>(std::lround(f.metrics.height * 0.8));
      f.metrics.descent = f.metrics.height - f.metrics.ascent;
      f.metrics.averageCharWidth = std::max(1, static_cast<int>(std::lround(em * 0.5)));
      f.strikeOutOffset = std::max(1, f.metrics.ascent / 3);
      return;
    }
    const Face& face = *s.match.face;
    const int upem = static_cast<int>(face.unitsPerEm);
    f.metrics.ascent = Scale(face.ascender, em, upem);
    f.metrics.descent = Scale(face.descender, em, upem);
    // Summed from the rounded parts rather than scaled by itself, so that height = ascent +
    // descent holds exactly.
    f.metrics.height = f.metrics.ascent + f.metrics.descent;
    f.lineThickness = std::max(1, Scale(face.face->underline_thickness, em, upem));
    // FreeType gives the middle of the underline, negative below the baseline, so half the
    // thickness is taken off to get its top row: 3 pixels down and 2 thick starts at 2. The max
    // keeps it off the baseline.
    f.underlineOffset =
        std::max(1, Scale(-face.face->underline_position, em, upem) - f.lineThickness / 2);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.face, FT_SFNT_OS2));
    const bool hasOs2 = os2 && os2->version != 0xFFFF;
    f.strikeOutOffset = hasOs2 && os2->yStrikeoutPosition > 0
                            ? Scale(os2->yStrikeoutPosition, em, upem)
                            : f.metrics.ascent / 3;
    // Without a width in the OS/2 table the advance of "x" is measured. That renders a glyph
    // through the cache, so this font must already be in sized with its size and rendering set.
    f.metrics.averageCharWidth = hasOs2 && os2->xAvgCharWidth > 0
                                     ? Scale(os2->xAvgCharWidth, em, upem)
                                     : Glyph(f.id, FT_Get_Char_Index(face.face, 'x')).advance;
    f.metrics.averageCharWidth = std::max(1, f.metrics.averageCharWidth);
  }

  // An outline face takes the em; a bitmap face its strike nearest above it (else the largest),
  // scaled when drawn.
  static bool SetSize(Sized& s) {
    // Both FreeType calls here change the face's active size, so the caller must have activated
    // s.size before.
    FT_Face face = s.match.face->face;
    if (FT_IS_SCALABLE(face)) return FT_Set_Pixel_Sizes(face, 0, s.em) == 0;
    int best = 0;
    for (int i = 1; i < face->num_fixed_sizes; ++i) {
      const FT_Pos have = face->available_sizes[best].y_ppem,
                   other = face->available_sizes[i].y_ppem;
      const FT_Pos want = static_cast<FT_Pos>(s.em) * 64;
      // Strike sizes are in 1/64 pixel. For em 20 (1280) and strikes of 16, 32 and 64 pixels, best
      // moves from 16 to 32 since 16 is too small, and stays there as 64 is no closer. strikeScale
      // is then 1280 / 2048 = 0.625.
      if ((have < want && other > have) || (other >= want && other < have)) best = i;
    }
    // A strike of size 0 or less is refused, as the scale divides by it.
    if (face->available_sizes[best].y_ppem <= 0 || FT_Select_Size(face, best) != 0) return false;
    s.strikeScale = s.em * 64.0 / static_cast<double>(face->available_sizes[best].y_ppem);
    return true;
  }

  const SizedFont& SizedFor(const Match& match, int em) {
    auto key = std::make_tuple(match.face, em, match.syntheticBold, match.syntheticItalic);
    auto it = sizedByFace.find(key);
    if (it != sizedByFace.end()) return sized[it->second]->font;
    auto s = std::make_unique<Sized>();
    s->match = match;
    s->em = em;
    // The id is the index the entry gets in sized, so nothing may be added to sized between here
    // and the push_back.
    s->font.id = static_cast<int>(sized.size());
    if (match.face) {
      if (FT_New_Size(match.face->face, &s->size) == 0) {
        FT_Activate_Size(s->size);
        // A face that cannot take the size leaves size null, and the font is then treated like one
        // without a face.
        if (!SetSize(*s)) {
          FT_Done_Size(s->size);
          s->size = nullptr;
        }
      } else {
        s->size = nullptr;
      }
      s->rendering = lookup.RenderingOf(match.face->file, em, false);
    }
    Sized& added = *s;
    // Stored before SetMetrics runs, because that may call Glyph with this id. The reference taken
    // above stays good: moving the unique_ptr does not move the Sized.
    sized.push_back(std::move(s));
    sizedByFace.emplace(key, added.font.id);
    SetMetrics(added);
    return added.font;
  }

  const SizedFont& Resolve(const Font& font) {
    // Font's comparison includes colour and underline, so a change in those alone misses here but
    // is caught by sizedByFont, whose key leaves them out.
    if (lastSized && font == lastFont) return *lastSized;
    auto key = std::make_tuple(font.name, font.height, font.bold, font.italic);
    auto it = sizedByFont.find(key);
    const SizedFont* result;
    if (it != sizedByFont.end()) {
      result = &sized[it->second]->font;
    } else {
      const Match match = MatchFont(font.name, font.bold, font.italic);
      result = &SizedFor(match, EmPixels(match.face, font.height));
      sizedByFont.emplace(std::move(key), result->id);
    }
    lastFont = font;
    lastSized = result;
    return *result;
  }

  // A face that has cp, for text the font's own face cannot show (with colour, a colour face);
  // null when none has it.
  Face* FallbackFor(char32_t cp, bool colour) {
    // Code points end at 0x10FFFF, so the top bit is free to tell the two questions apart: U+1F600
    // in colour is 0x8001F600.
    const std::uint32_t key = static_cast<std::uint32_t>(cp) | (colour ? 0x80000000u : 0);
    auto it = fallbacks.find(key);
    if (it != fallbacks.end()) return it->second;
    Face* face = nullptr;
    for (const FaceFile& file : lookup.Covering(cp)) {
      face = Open(file);
      // The face itself is asked again, since a file offered for cp may fail to open, lack the
      // glyph or have no colour.
      if (face && FT_Get_Char_Index(face->face, cp) != 0 && (!colour || FT_HAS_COLOR(face->face)))
        break;
      // Drops the rejected candidate; otherwise the last one tried would be returned when none
      // fits.
      face = nullptr;
    }
    // Only answers are forgotten here; the faces belong to the faces map and stay open.
    if (fallbacks.size() >= kMaxFallbacks) fallbacks.clear();
    fallbacks.emplace(key, face);
    return face;
  }

  // Tries in turn the font's own face if it suits, a colour face if one is preferred, the own face
  // without colour, then any face with cp. When nothing has cp the font's own id comes back, so a
  // valid id always gives a valid id.
  int FontFor(const SizedFont& font, char32_t cp, bool preferColour) {
    if (font.id < 0 || static_cast<std::size_t>(font.id) >= sized.size()) return font.id;
    const Sized& s = *sized[font.id];
    if (!s.size) return font.id;
    FT_Face own = s.match.face->face;
    const bool ownHas = FT_Get_Char_Index(own, cp) != 0;
    if (ownHas && (!preferColour || FT_HAS_COLOR(own))) return font.id;
    Face* fallback = preferColour ? FallbackFor(cp, true) : nullptr;
    if (!fallback && ownHas) return font.id;
    if (!fallback) fallback = FallbackFor(cp, false);
    if (!fallback) return font.id;
    const bool colour = FT_HAS_COLOR(fallback->face);
    // Colour faces are left upright and at their own weight, as their pictures are not letters to
    // slant or embolden.
    Match match{fallback, s.match.syntheticBold && !colour, s.match.syntheticItalic && !colour};
    // This may add to sized, but s and font refer to the entries themselves, not to slots of the
    // vector, and remain valid.
    const SizedFont& other = SizedFor(match, s.em);
    return sized[other.id]->size ? other.id : font.id;
  }

  // Made on first use and kept. All sizes of a face share one HarfBuzz face, and each size has its
  // own HarfBuzz font, owned by Impl: callers must not destroy it.
  hb_font_t* ShapingFont(int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= sized.size()) return nullptr;
    Sized& s = *sized[id];
    if (!s.size) return nullptr;
    if (!s.shaping) {
      Face& face = *s.match.face;
      if (!face.shaping) {
        // Shaping reads the file where FreeType has it mapped (its face outlives this one): a
        // mapping of its own would bring the tables that both read into memory twice.
        const FT_Stream stream = face.face->stream;
        // stream->base is null when FreeType reads the file piecemeal instead of from memory; only
        // then is it opened by its path.
        hb_blob_t* blob = stream->base ? hb_blob_create(reinterpret_cast<const char*>(stream->base),
                                                        static_cast<unsigned>(stream->size),
                                                        HB_MEMORY_MODE_READONLY, nullptr, nullptr)
                                       : hb_blob_create_from_file_or_fail(face.file.path.c_str());
        face.shaping = blob ? hb_face_create(blob, static_cast<unsigned>(face.file.index))
                            : hb_face_get_empty();
        // The HarfBuzz face holds its own reference to the blob, so this one is given up. A null
        // blob is accepted.
        hb_blob_destroy(blob);
      }
      s.shaping = hb_font_create(face.shaping);
      // Makes shaped positions come out in 1/64 pixel: at em 11 the em is 704 units.
      hb_font_set_scale(s.shaping, s.em * 64, s.em * 64);
    }
    return s.shaping;
  }

  GlyphImage Render(const Sized& s, unsigned index) {
    GlyphImage g;
    if (!s.size) {
      // Without a face the advance is the average width, so text still takes up room although
      // nothing is drawn.
      g.advance = s.font.metrics.averageCharWidth;
      return g;
    }
    FT_Face face = s.match.face->face;
    // All sizes of a face share one FT_Face and its glyph slot, so the right size must be made
    // active before each load.
    FT_Activate_Size(s.size);
    const bool colour = FT_HAS_COLOR(face);
    if (FT_Load_Glyph(face, index, LoadFlags(s.rendering) | (colour ? FT_LOAD_COLOR : 0)) != 0)
      return g;
    FT_GlyphSlot slot = face->glyph;
    if (s.match.syntheticItalic) FT_GlyphSlot_Oblique(slot);
    if (s.match.syntheticBold) FT_GlyphSlot_Embolden(slot);
    const double scale = s.strikeScale;
    // Read after emboldening, which widens the advance. FreeType counts in 1/64 pixel: 2560 at a
    // strike scale of 0.625 is 25 pixels. Outline faces have scale 1.
    g.advance = static_cast<int>(std::lround(static_cast<double>(slot->advance.x) / 64 * scale));
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, RenderMode(s.rendering)) != 0)
      return g;
    const FT_Bitmap& bitmap = slot->bitmap;
    if (bitmap.pixel_mode == FT_PIXEL_MODE_BGRA) {
      g.kind = GlyphImage::Kind::Colour;
      g.left = static_cast<int>(std::lround(slot->bitmap_left * scale));
      g.top = static_cast<int>(std::lround(slot->bitmap_top * scale));
      g.width = std::max(1, static_cast<int>(std::lround(bitmap.width * scale)));
      g.height = std::max(1, static_cast<int>(std::lround(bitmap.rows * scale)));
      // The minimum of one pixel above must not apply to an empty bitmap, or ScaleColour would
      // read a pixel that is not there.
      if (bitmap.width == 0 || bitmap.rows == 0) {
        g.width = g.height = 0;
        return g;
      }
      ScaleColour(bitmap, g);
      return g;
    }
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    CopyCoverage(bitmap, s.rendering.subpixels, g);
    return g;
  }

  // The image is rendered before the cache is emptied and stored after, so the returned reference
  // is to a live entry. Emptying ends the references handed out earlier.
  const GlyphImage& Glyph(int id, unsigned index) {
    if (id < 0 || static_cast<std::size_t>(id) >= sized.size()) return none;
    const std::uint64_t key = (static_cast<std::uint64_t>(id) << 32) | index;
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return it->second;
    GlyphImage image = Render(*sized[id], index);
    if (glyphs.size() >= kMaxGlyphs) glyphs.clear();
    return glyphs.emplace(key, std::move(image)).first->second;
  }

  void StartPreload(const Font& font) {
    // Assigning to a std::thread that is still joinable would end the program.
    AwaitPreload();
    // The thread takes no signals: they are the main loop's to hear, and one arriving here would
    // only interrupt reading a cache.
    sigset_t all, before;
    sigfillset(&all);
    // A new thread inherits its creator's signal mask, so signals are blocked around its creation
    // and the caller's mask is put back afterwards, also when no thread could be started.
    pthread_sigmask(SIG_SETMASK, &all, &before);
    try {
      // The font is copied into the thread, since the caller's may be gone before the thread reads
      // it.
      preloading = std::thread([this, font] { Prepare(font); });
    } catch (const std::system_error&) {
      // No thread to spare: the first use does the work.
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }

  void AwaitPreload() {
    // After the first join the thread is no longer joinable, so later calls cost only this test.
    if (preloading.joinable()) preloading.join();
  }

  // What the first text in font needs, done once: its face found, opened and sized, HarfBuzz's
  // plan for shaping Latin text in it, and the face's hinting set up by rendering one glyph
  // (FreeType's autohinter looks at every character of the face the first time).
  void Prepare(const Font& font) noexcept {
    // Runs on the preload thread and so must use Impl's own methods: those of FontLibrary would
    // wait for this very thread. An exception leaving a thread would end the program, hence the
    // catch for all of them.
    try {
      const SizedFont& sized = Resolve(font);
      hb_font_t* shaping = ShapingFont(sized.id);
      if (!shaping) return;
      const std::unique_ptr<hb_buffer_t, decltype(&hb_buffer_destroy)> buffer(hb_buffer_create(),
                                                                              hb_buffer_destroy);
      hb_buffer_add_utf8(buffer.get(), "x", 1, 0, 1);
      hb_buffer_guess_segment_properties(buffer.get());
      hb_shape(shaping, buffer.get(), nullptr, 0);
      unsigned count = 0;
      const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer.get(), &count);
      // After shaping, HarfBuzz's codepoint field holds the glyph index, which is what Glyph
      // takes.
      if (count > 0) Glyph(sized.id, info[0].codepoint);
    } catch (...) {
      // Only memory can run out here, and then the first use of the font meets the same and
      // reports it where the program can.
    }
  }

  bool ApplyConfiguredRendering() {
    bool changed = false;
    for (auto& s : sized) {
      // Fonts without a size draw nothing, so there is no rendering to set.
      if (!s->size) continue;
      const Rendering configured = lookup.RenderingOf(s->match.face->file, s->em, true);
      changed = changed || configured != s->rendering;
      s->rendering = configured;
    }
    // Glyph images depend on the rendering and are made anew on demand; ids, metrics and shaping
    // fonts stay as they are.
    if (changed) glyphs.clear();
    return changed;
  }
};

FontLibrary& FontLibrary::Instance() {
  // Made at the first call and destroyed at exit, where Impl's destructor waits for a preload
  // still running.
  static FontLibrary library;
  return library;
}

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr can delete an Impl only where its definition is known.
FontLibrary::~FontLibrary() = default;

void FontLibrary::Preload(const Font& font) {
  impl_->StartPreload(font);
}

void FontLibrary::AwaitPreload() {
  impl_->AwaitPreload();
}

const SizedFont& FontLibrary::Resolve(const Font& font) {
  // This wait, repeated in the methods below, is what replaces a lock; a new method that touches
  // Impl's caches needs it too.
  impl_->AwaitPreload();
  return impl_->Resolve(font);
}

int FontLibrary::FontFor(const SizedFont& font, char32_t cp, bool preferColour) {
  impl_->AwaitPreload();
  return impl_->FontFor(font, cp, preferColour);
}

hb_font_t* FontLibrary::ShapingFont(int font) {
  impl_->AwaitPreload();
  return impl_->ShapingFont(font);
}

const GlyphImage& FontLibrary::Glyph(int font, unsigned glyphIndex) {
  impl_->AwaitPreload();
  return impl_->Glyph(font, glyphIndex);
}

bool FontLibrary::ApplyConfiguredRendering() {
  impl_->AwaitPreload();
  return impl_->ApplyConfiguredRendering();
}

}  // namespace gfx
