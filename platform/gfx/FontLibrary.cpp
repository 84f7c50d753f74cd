/*
 * Turns font descriptions into sized FreeType faces and characters into coverage images, caching
 * each stage. Resolve goes from name and style to a matched face, then to an em size and its
 * metrics; the resulting SizedFont carries an id that Glyph uses to find the face again. Glyph
 * renders on a cache miss and borrows another face when the font's own lacks the character.
 * Failures are cached too and end in estimated metrics or blank glyphs, so layout keeps working
 * without a usable font.
 */
#include "platform/gfx/FontLibrary.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SIZES_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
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

// The C0 controls, DEL and the C1 controls; Render gives them an empty image with no advance.
bool IsControl(char32_t cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
}

// Converts design units to whole pixels, rounded to nearest: 1901 units at em 11 with 2048 units
// per em are 10.21, so 10.
int Scale(long designUnits, int em, int unitsPerEm) {
  return static_cast<int>(std::lround(static_cast<double>(designUnits) * em / unitsPerEm));
}

}  // namespace

// Owns the FreeType objects and the caches. Faces and sized entries live on the heap and are not
// removed before destruction, so the raw pointers and SizedFont references to them stay valid
// while the containers grow.
struct FontLibrary::Impl {
  struct Face {
    // Null records a file that could not be used, so it is not opened again.
    FT_Face face = nullptr;
    long ascender = 0;   // design units, the desktop's cell: ascent above the baseline
    long descender = 0;  // and descent below it, both positive
  };
  // The chosen face plus the styles it lacks, which Render must imitate.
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
  };

  FT_Library ft = nullptr;
  FontLookup lookup;
  std::map<std::pair<std::string, int>, std::unique_ptr<Face>> faces;  // by file and index
  std::map<std::tuple<std::string, bool, bool>, Match> matches;        // by name
  std::vector<std::unique_ptr<Sized>> sized;                           // by SizedFont::id
  // Descriptions that end in the same face, em and synthetic styles share one entry, whatever
  // their name or height. A null face is a valid key here.
  std::map<std::tuple<Face*, int, bool, bool>, int> sizedByFace;
  // Colour, underline and strike-out are left out of the key, since they change neither face nor
  // metrics.
  std::map<std::tuple<std::string, int, bool, bool>, int> sizedByFont;
  // A shortcut for runs of calls with the same font, which skips building a map key.
  Font lastFont;
  const SizedFont* lastSized = nullptr;
  std::unordered_map<std::uint64_t, GlyphImage> glyphs;
  std::unordered_map<char32_t, Face*> fallbacks;
  // Answered by Glyph for an id that was never handed out.
  GlyphImage none;

  // With ft null, MatchFont opens nothing and fonts fall back to estimated metrics.
  Impl() {
    if (FT_Init_FreeType(&ft) != 0) ft = nullptr;
  }

  // Faces go before the library that made them. FT_Done_Face also frees the sizes created on a
  // face, so those need no release of their own.
  ~Impl() {
    for (auto& entry : faces)
      if (entry.second->face) FT_Done_Face(entry.second->face);
    if (ft) FT_Done_FreeType(ft);
  }

  // Returns null for a file that failed, now or earlier. The map keeps ownership of the Face.
  Face* Open(const FaceFile& file) {
    auto key = std::make_pair(file.path, file.index);
    auto it = faces.find(key);
    if (it == faces.end()) {
      auto face = std::make_unique<Face>();
      if (FT_New_Face(ft, key.first.c_str(), key.second, &face->face) != 0) face->face = nullptr;
      // Bitmap-only faces are refused: metrics are scaled from design units, and units_per_EM is a
      // divisor later.
      if (face->face && (!FT_IS_SCALABLE(face->face) || face->face->units_per_EM == 0)) {
        FT_Done_Face(face->face);
        face->face = nullptr;
      }
      if (face->face) {
        // The desktop measures a cell by the face's Windows ascent and descent.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face->face, FT_SFNT_OS2));
        // Version 0xFFFF is FreeType's mark for a missing OS/2 table.
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
          face->ascender = os2->usWinAscent;
          face->descender = os2->usWinDescent;
        } else {
          face->ascender = face->face->ascender;
          // FreeType counts the descender as negative below the baseline; it is flipped to match
          // the Windows value.
          face->descender = -face->face->descender;
        }
        // Keeps the cell height positive, because EmPixels divides by it.
        if (face->ascender + face->descender <= 0) face->ascender = face->face->units_per_EM;
      }
      it = faces.emplace(std::move(key), std::move(face)).first;
    }
    return it->second->face ? it->second.get() : nullptr;
  }

  // A bold request answered by a regular face sets syntheticBold; a face that is already bold does
  // not, so weight is not added twice. A match without a face is remembered as well.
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
      match.syntheticBold = bold && !(match.face->face->style_flags & FT_STYLE_FLAG_BOLD);
      match.syntheticItalic = italic && !(match.face->face->style_flags & FT_STYLE_FLAG_ITALIC);
    }
    matches.emplace(std::move(key), match);
    return match;
  }

  // Height -13 gives em 13 and height 0 gives 11. A cell height of 16 on a face with 2048 units
  // per em and a cell of 2384 units gives 13.7, so 14.
  int EmPixels(const Face* face, int height) const {
    int em = kDefaultEmPixels;
    if (height < 0) {
      // Compared before negating, since the most negative int has no positive counterpart.
      em = height < -kMaxEmPixels ? kMaxEmPixels : -height;
    } else if (height > 0) {
      // A cell height: the em is the part of it that the face's em square takes.
      const double cell = std::min(height, 4 * kMaxEmPixels);
      em = face ? static_cast<int>(std::lround(cell * face->face->units_per_EM /
                                               (face->ascender + face->descender)))
                : static_cast<int>(std::lround(cell / 1.2));
    }
    return std::clamp(em, 1, kMaxEmPixels);
  }

  // Without a usable size the numbers come from em alone: em 11 gives height 13, ascent 10,
  // descent 3 and average width 6.
  void SetMetrics(Sized& s) {
    SizedFont& f = s.font;
    const int em = s.em;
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
    const int upem = face.face->units_per_EM;
    f.metrics.ascent = Scale(face.ascender, em, upem);
    f.metrics.descent = Scale(face.descender, em, upem);
    // Summed from the rounded parts, not scaled on its own, so ascent and descent always add up to
    // the line height.
    f.metrics.height = f.metrics.ascent + f.metrics.descent;
    f.lineThickness = std::max(1, Scale(face.face->underline_thickness, em, upem));
    // FreeType gives the centre of the underline, negative below the baseline. Flipping the sign
    // and taking off half the thickness gives the distance down to its top edge, at least one
    // pixel.
    f.underlineOffset =
        std::max(1, Scale(-face.face->underline_position, em, upem) - f.lineThickness / 2);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.face, FT_SFNT_OS2));
    const bool hasOs2 = os2 && os2->version != 0xFFFF;
    f.strikeOutOffset = hasOs2 && os2->yStrikeoutPosition > 0
                            ? Scale(os2->yStrikeoutPosition, em, upem)
                            : f.metrics.ascent / 3;
    // Measuring "x" calls Glyph with this font's id, which works because SizedFor has already
    // stored the entry. Rendering may add a fallback entry meanwhile; s stays valid because it
    // lives on the heap.
    f.metrics.averageCharWidth = hasOs2 && os2->xAvgCharWidth > 0
                                     ? Scale(os2->xAvgCharWidth, em, upem)
                                     : Glyph(f, U'x').advance;
    f.metrics.averageCharWidth = std::max(1, f.metrics.averageCharWidth);
  }

  const SizedFont& SizedFor(const Match& match, int em) {
    auto key = std::make_tuple(match.face, em, match.syntheticBold, match.syntheticItalic);
    auto it = sizedByFace.find(key);
    if (it != sizedByFace.end()) return sized[it->second]->font;
    auto s = std::make_unique<Sized>();
    s->match = match;
    s->em = em;
    // The id is the entry's index in sized, so it must be taken right before the push and entries
    // may not be reordered.
    s->font.id = static_cast<int>(sized.size());
    if (match.face) {
      // A size object per entry lets several pixel sizes share one face. It has to be activated
      // first, because FT_Set_Pixel_Sizes changes the face's active size.
      if (FT_New_Size(match.face->face, &s->size) == 0) {
        FT_Activate_Size(s->size);
        if (FT_Set_Pixel_Sizes(match.face->face, 0, em) != 0) {
          FT_Done_Size(s->size);
          s->size = nullptr;
        }
      } else {
        s->size = nullptr;
      }
    }
    // Taken before the move: the pointer changes owner but the object stays where it is.
    Sized& added = *s;
    // Stored and indexed before SetMetrics, which may look the entry up by its id.
    sized.push_back(std::move(s));
    sizedByFace.emplace(key, added.font.id);
    SetMetrics(added);
    return added.font;
  }

  const SizedFont& Resolve(const Font& font) {
    // The comparison covers the whole Font, so a change of colour alone misses here but still hits
    // sizedByFont.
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

  // A face that has cp, for text the font's own face cannot show; null when none has it.
  Face* FallbackFor(char32_t cp) {
    auto it = fallbacks.find(cp);
    if (it != fallbacks.end()) return it->second;
    Face* face = nullptr;
    for (const FaceFile& file : lookup.Covering(cp)) {
      face = Open(file);
      // The face's own character map decides, not the lookup's answer; a file without the
      // character is passed over for the next.
      if (face && FT_Get_Char_Index(face->face, cp) != 0) break;
      face = nullptr;
    }
    // Drops pointers only; the faces themselves stay open in faces.
    if (fallbacks.size() >= kMaxFallbacks) fallbacks.clear();
    fallbacks.emplace(cp, face);
    return face;
  }

  // Builds the image for one character. Early returns leave a valid blank image, with an advance
  // if one was known by then.
  GlyphImage Render(const Sized& s, char32_t cp) {
    GlyphImage g;
    if (IsControl(cp)) return g;
    if (!s.size) {
      g.advance = s.font.metrics.averageCharWidth;
      return g;
    }
    const Sized* use = &s;
    FT_UInt index = FT_Get_Char_Index(s.match.face->face, cp);
    if (index == 0) {
      if (Face* fallback = FallbackFor(cp)) {
        Match match{fallback, s.match.syntheticBold, s.match.syntheticItalic};
        // SizedFor returns just the font part; its id leads back to the full entry. The vector may
        // grow here, but s refers to a heap object and is not moved.
        const Sized& other = *sized[SizedFor(match, s.em).id];
        if (other.size) {
          // If the fallback cannot take this size, the font's own face stays in use with index 0,
          // its missing-glyph shape.
          use = &other;
          index = FT_Get_Char_Index(fallback->face, cp);
        }
      }
    }
    FT_Face face = use->match.face->face;
    // The face is shared between sizes and another may have been active last, so the right one is
    // selected just before loading.
    FT_Activate_Size(use->size);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    // Slant and weight are applied to the loaded outline, so they must come before rendering;
    // emboldening also widens the advance, which is why that is read afterwards.
    if (use->match.syntheticItalic) FT_GlyphSlot_Oblique(slot);
    if (use->match.syntheticBold) FT_GlyphSlot_Embolden(slot);
    // Advances are in 1/64 pixel: 480 is 7.5 pixels, and (480 + 32) >> 6 rounds it to 8.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
      return g;
    const FT_Bitmap& bitmap = slot->bitmap;
    const bool gray = bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.num_grays > 1;
    // Other pixel modes, such as colour bitmaps, keep their advance but draw nothing.
    if (!gray && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = static_cast<int>(bitmap.width);
    g.height = static_cast<int>(bitmap.rows);
    g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
    const int pitch = std::abs(bitmap.pitch);
    for (int y = 0; y < g.height; ++y) {
      // A negative pitch means the bottom row is stored first, so row 0 of a 10-row bitmap is read
      // from position 9. The output always runs top to bottom without padding.
      const unsigned char* row =
          bitmap.buffer +
          static_cast<std::ptrdiff_t>(bitmap.pitch >= 0 ? y : g.height - 1 - y) * pitch;
      std::uint8_t* out = g.coverage.data() + static_cast<std::size_t>(y) * g.width;
      for (int x = 0; x < g.width; ++x) {
        // Grey levels are stretched to 0 to 255. Monochrome rows hold eight pixels a byte, highest
        // bit first: pixel 10 is bit 0x20 of byte 1.
        if (gray)
          out[x] = static_cast<std::uint8_t>(row[x] * 255 / (bitmap.num_grays - 1));
        else
          out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 255 : 0;
      }
    }
    return g;
  }

  // The reference lasts until a later miss empties the full cache, so read what is needed before
  // asking for another glyph.
  const GlyphImage& Glyph(const SizedFont& font, char32_t cp) {
    if (font.id < 0 || static_cast<std::size_t>(font.id) >= sized.size()) return none;
    // Font id in the upper half, character in the lower: id 3 with "A" gives 0x300000041.
    const std::uint64_t key = (static_cast<std::uint64_t>(font.id) << 32) | cp;
    auto it = glyphs.find(key);
    if (it != glyphs.end()) return it->second;
    // Rendered before the cache is touched, because Render can come back into Glyph through
    // SetMetrics and insert entries of its own.
    GlyphImage image = Render(*sized[font.id], cp);
    if (glyphs.size() >= kMaxGlyphs) glyphs.clear();
    return glyphs.emplace(key, std::move(image)).first->second;
  }
};

// Built on first use and destroyed at program exit, which ends the fonts and glyphs it handed out.
FontLibrary& FontLibrary::Instance() {
  static FontLibrary library;
  return library;
}

FontLibrary::FontLibrary() : impl_(std::make_unique<Impl>()) {}

// Defined here because unique_ptr needs the complete Impl to delete it.
FontLibrary::~FontLibrary() = default;

const SizedFont& FontLibrary::Resolve(const Font& font) {
  return impl_->Resolve(font);
}

const GlyphImage& FontLibrary::Glyph(const SizedFont& font, char32_t cp) {
  return impl_->Glyph(font, cp);
}

}  // namespace gfx
