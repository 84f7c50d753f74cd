#include "platform/gfx/TextLayout.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <numeric>
#include <unordered_map>

#include "platform/core/Graphemes.h"
#include "platform/core/Utf8.h"
#include "platform/gfx/FontLibrary.h"

namespace gfx {

namespace {

// The cache is emptied when it holds this many layouts or code points (some 40 bytes of layout
// each, so a few MB at most), so that ever new texts cannot grow memory without bound. The
// program's own captions take a few thousand; a text longer than the whole cache is laid out
// each time rather than pushing everything else out.
constexpr std::size_t kMaxCachedLayouts = 4096;
constexpr std::size_t kMaxCachedCodePoints = 1 << 16;

constexpr int kNoFont = -1;  // control characters

bool IsControl(char32_t cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0);
}

// 1/64 pixels to the nearest pixel, rounding halves up on either side of zero alike.
int ToPixels(long long units) {
  const long long pixels = (units + 32) >> 6;
  return static_cast<int>(std::clamp<long long>(pixels, INT_MIN, INT_MAX));
}

struct Run {
  int start = 0;
  int end = 0;
  int level = 0;  // bidirectional embedding level: odd is right to left
  int font = kNoFont;
  hb_script_t script = HB_SCRIPT_COMMON;
};

// Bidirectional levels per code point; all 0 (and no work) for text without right-to-left
// letters or explicit direction controls.
std::vector<FriBidiLevel> LevelsOf(const std::vector<std::uint32_t>& text, bool& bidirectional) {
  std::vector<FriBidiLevel> levels(text.size(), 0);
  bidirectional = false;
  for (const std::uint32_t cp : text) {
    const FriBidiCharType type = fribidi_get_bidi_type(cp);
    if (FRIBIDI_IS_RTL(type) || FRIBIDI_IS_EXPLICIT(type) || FRIBIDI_IS_ISOLATE(type)) {
      bidirectional = true;
      break;
    }
  }
  if (!bidirectional || text.size() > static_cast<std::size_t>(INT_MAX)) return levels;
  const auto n = static_cast<FriBidiStrIndex>(text.size());
  std::vector<FriBidiCharType> types(text.size());
  std::vector<FriBidiBracketType> brackets(text.size());
  fribidi_get_bidi_types(text.data(), n, types.data());
  fribidi_get_bracket_types(text.data(), n, types.data(), brackets.data());
  // The direction of the first strong letter, as desktop labels and fields take it.
  FriBidiParType base = FRIBIDI_PAR_ON;
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()) ==
      0)
    std::fill(levels.begin(), levels.end(), 0);
  return levels;
}

// Scripts per code point; common and inherited characters (blanks, digits, marks) take the
// script around them, so that they shape with their neighbours.
std::vector<hb_script_t> ScriptsOf(const std::vector<std::uint32_t>& text) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> scripts(text.size(), HB_SCRIPT_COMMON);
  hb_script_t last = HB_SCRIPT_COMMON;
  std::size_t firstReal = text.size();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const hb_script_t s = hb_unicode_script(unicode, text[i]);
    if (s != HB_SCRIPT_COMMON && s != HB_SCRIPT_INHERITED && s != HB_SCRIPT_UNKNOWN) {
      last = s;
      if (firstReal == text.size()) firstReal = i;
    }
    scripts[i] = last;
  }
  for (std::size_t i = 0; i < firstReal && firstReal < text.size(); ++i)
    scripts[i] = scripts[firstReal];
  return scripts;
}

// Runs in visual order: the highest levels reversed first, down to the lowest odd one.
std::vector<std::size_t> VisualOrder(const std::vector<Run>& runs) {
  std::vector<std::size_t> order(runs.size());
  std::iota(order.begin(), order.end(), 0);
  int highest = 0, lowestOdd = INT_MAX;
  for (const Run& r : runs) {
    highest = std::max(highest, r.level);
    if (r.level % 2) lowestOdd = std::min(lowestOdd, r.level);
  }
  for (int level = highest; level >= lowestOdd && level > 0; --level) {
    for (std::size_t i = 0; i < order.size();) {
      if (runs[order[i]].level < level) {
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < order.size() && runs[order[j]].level >= level) ++j;
      std::reverse(order.begin() + static_cast<std::ptrdiff_t>(i),
                   order.begin() + static_cast<std::ptrdiff_t>(j));
      i = j;
    }
  }
  return order;
}

}  // namespace

TextLayout::TextLayout(const Font& font, std::u32string_view source) {
  FontLibrary& library = FontLibrary::Instance();
  const SizedFont& sized = library.Resolve(font);
  std::vector<std::uint32_t> text(source.begin(), source.end());
  const int n = static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX));
  text.resize(static_cast<std::size_t>(n));

  for (const std::size_t b : core::GraphemeBoundaries(source.substr(0, text.size())))
    boundaries_.push_back(static_cast<int>(b));
  const int clusters = static_cast<int>(boundaries_.size()) - 1;

  const std::vector<FriBidiLevel> levels = LevelsOf(text, bidirectional_);
  const std::vector<hb_script_t> scripts = ScriptsOf(text);
  // One face for a whole grapheme cluster, chosen by its first character.
  std::vector<int> fonts(text.size(), kNoFont);
  for (int c = 0; c < clusters; ++c) {
    const int from = boundaries_[c], to = boundaries_[c + 1];
    const char32_t base = source[from];
    const int f = IsControl(base)
                      ? kNoFont
                      : library.FontFor(sized, base,
                                        core::IsEmojiPresentation(source.substr(
                                            from, static_cast<std::size_t>(to - from))));
    std::fill(fonts.begin() + from, fonts.begin() + to, f);
  }

  std::vector<Run> runs;
  for (int i = 0; i < n; ++i) {
    if (runs.empty() || runs.back().level != levels[i] || runs.back().font != fonts[i] ||
        runs.back().script != scripts[i])
      runs.push_back({i, i, levels[i], fonts[i], scripts[i]});
    runs.back().end = i + 1;
  }

  // Shaped glyphs of each run in its visual order, in 1/64 pixels.
  struct Shaped {
    int font;
    unsigned index;
    int cluster;
    long long advance, xOffset, yOffset;
  };
  std::vector<std::vector<Shaped>> shaped(runs.size());
  hb_buffer_t* buffer = hb_buffer_create();
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const Run& run = runs[r];
    if (run.font == kNoFont) continue;
    hb_font_t* hbFont = library.ShapingFont(run.font);
    if (!hbFont) {
      // No face at all: each character keeps the room the font's metrics give it.
      const long long advance = static_cast<long long>(library.Glyph(run.font, 0).advance) * 64;
      for (int i = run.start; i < run.end; ++i)
        shaped[r].push_back({run.font, 0, i, advance, 0, 0});
      if (run.level % 2) std::reverse(shaped[r].begin(), shaped[r].end());
      continue;
    }
    hb_buffer_clear_contents(buffer);
    // The whole text goes in as context, so that letters join across a change of face.
    hb_buffer_add_utf32(buffer, text.data(), n, static_cast<unsigned>(run.start),
                        run.end - run.start);
    hb_buffer_set_direction(buffer, run.level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, run.script);
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_buffer_set_flags(buffer,
                        static_cast<hb_buffer_flags_t>((run.start == 0 ? HB_BUFFER_FLAG_BOT : 0) |
                                                       (run.end == n ? HB_BUFFER_FLAG_EOT : 0)));
    hb_shape(hbFont, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    shaped[r].reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      // The face's own hinted advance, as the glyph is drawn, plus what shaping adds to it
      // (kerning, mark placement): where the font has nothing to adjust, text stands exactly
      // where one glyph after the other would put it.
      const long long hinted =
          static_cast<long long>(library.Glyph(run.font, info[i].codepoint).advance) * 64;
      const long long adjustment =
          pos[i].x_advance - hb_font_get_glyph_h_advance(hbFont, info[i].codepoint);
      shaped[r].push_back({run.font, info[i].codepoint, static_cast<int>(info[i].cluster),
                           hinted + adjustment, pos[i].x_offset, pos[i].y_offset});
    }
  }
  hb_buffer_destroy(buffer);

  // Placing runs left to right; each cluster's span gives its graphemes their extents.
  constexpr long long kUnset = LLONG_MIN;
  std::vector<long long> left(static_cast<std::size_t>(clusters), kUnset), right(left);
  extents_.resize(static_cast<std::size_t>(clusters));
  long long pen = 0;
  for (const std::size_t r : VisualOrder(runs)) {
    const Run& run = runs[r];
    const bool rtl = run.level % 2;
    // HarfBuzz clusters in visual order, merged: [cluster, left, right).
    struct Piece {
      int cluster;
      long long left, right;
    };
    std::vector<Piece> pieces;
    for (const Shaped& s : shaped[r]) {
      glyphs_.push_back({s.font, s.index, ToPixels(pen), ToPixels(pen + s.xOffset) - ToPixels(pen),
                         ToPixels(s.yOffset)});
      if (!pieces.empty() && pieces.back().cluster == s.cluster) {
        pieces.back().left = std::min(pieces.back().left, pen);
        pieces.back().right = std::max(pieces.back().right, pen + s.advance);
      } else {
        pieces.push_back({s.cluster, pen, pen + s.advance});
      }
      pen += s.advance;
    }
    if (rtl) std::reverse(pieces.begin(), pieces.end());
    if (pieces.empty()) pieces.push_back({run.start, pen, pen});
    pieces.front().cluster = std::min(pieces.front().cluster, run.start);
    // Graphemes that start in one piece share it (a ligature); a piece in which none starts
    // widens the grapheme it continues.
    for (std::size_t p = 0; p < pieces.size(); ++p) {
      const int from = pieces[p].cluster;
      const int to = p + 1 < pieces.size() ? pieces[p + 1].cluster : run.end;
      const auto first = std::lower_bound(boundaries_.begin(), boundaries_.end() - 1, from);
      const auto last = std::lower_bound(first, boundaries_.end() - 1, to);
      const long long l = pieces[p].left, w = pieces[p].right - pieces[p].left;
      if (first == last) {
        const auto g = static_cast<std::size_t>(
            std::upper_bound(boundaries_.begin(), boundaries_.end() - 1, from) -
            boundaries_.begin() - 1);
        if (g < left.size() && left[g] != kUnset) {
          left[g] = std::min(left[g], l);
          right[g] = std::max(right[g], l + w);
        }
        continue;
      }
      const long long share = last - first;
      for (auto it = first; it != last; ++it) {
        const auto g = static_cast<std::size_t>(it - boundaries_.begin());
        const long long j = it - first;
        const long long a = l + w * (rtl ? share - 1 - j : j) / share;
        const long long b = l + w * (rtl ? share - j : j + 1) / share;
        left[g] = a;
        right[g] = b;
        extents_[g].rightToLeft = rtl;
      }
    }
  }
  width_ = ToPixels(pen);
  long long previous = 0;
  for (std::size_t g = 0; g < extents_.size(); ++g) {
    if (left[g] == kUnset) left[g] = right[g] = previous;
    previous = extents_[g].rightToLeft ? left[g] : right[g];
    extents_[g].left = ToPixels(left[g]);
    extents_[g].right = ToPixels(right[g]);
  }

  carets_.resize(boundaries_.size());
  for (int b = 0; b < static_cast<int>(boundaries_.size()); ++b) {
    if (b < clusters) {
      const Extent& e = extents_[b];
      carets_[b] = e.rightToLeft ? e.right : e.left;
    } else if (clusters > 0) {
      const Extent& e = extents_.back();
      carets_[b] = e.rightToLeft ? e.left : e.right;
    }
  }
  if (bidirectional_) {
    visual_.resize(carets_.size());
    std::iota(visual_.begin(), visual_.end(), 0);
    std::stable_sort(visual_.begin(), visual_.end(),
                     [&](int a, int b) { return carets_[a] < carets_[b]; });
  }
}

int TextLayout::ClusterOf(int pos) const {
  const auto it = std::upper_bound(boundaries_.begin(), boundaries_.end(), pos);
  return static_cast<int>(std::max<std::ptrdiff_t>(it - boundaries_.begin() - 1, 0));
}

int TextLayout::CaretX(int pos) const {
  return carets_[static_cast<std::size_t>(ClusterOf(pos))];
}

int TextLayout::PositionAt(int x) const {
  if (!bidirectional_) {
    const auto it = std::lower_bound(carets_.begin(), carets_.end(), x);
    if (it == carets_.begin()) return boundaries_.front();
    if (it == carets_.end()) return boundaries_.back();
    const auto i = static_cast<std::size_t>(it - carets_.begin());
    return x - carets_[i - 1] < carets_[i] - x ? boundaries_[i - 1] : boundaries_[i];
  }
  // The nearer edge of the cluster under x, or of the outermost one when x is beyond the text.
  int best = boundaries_.back(), bestDistance = INT_MAX;
  for (std::size_t g = 0; g < extents_.size(); ++g) {
    const Extent& e = extents_[g];
    const bool leftHalf = x < e.left + (e.right - e.left) / 2;
    const int distance = x < e.left ? e.left - x : x >= e.right ? x - e.right + 1 : 0;
    if (distance < bestDistance) {
      bestDistance = distance;
      best = boundaries_[leftHalf != e.rightToLeft ? g : g + 1];
    }
  }
  return best;
}

int TextLayout::ClusterAt(int x) const {
  if (extents_.empty()) return 0;
  if (!bidirectional_) {
    const auto it = std::upper_bound(carets_.begin(), carets_.end() - 1, x);
    return boundaries_[static_cast<std::size_t>(
        std::max<std::ptrdiff_t>(it - carets_.begin() - 1, 0))];
  }
  std::size_t best = 0;
  int bestDistance = INT_MAX;
  for (std::size_t g = 0; g < extents_.size(); ++g) {
    const Extent& e = extents_[g];
    const int distance = x < e.left ? e.left - x : x >= e.right ? x - e.right + 1 : 0;
    if (distance < bestDistance) bestDistance = distance, best = g;
  }
  return boundaries_[best];
}

int TextLayout::VisualMove(int pos, int direction) const {
  const int b = ClusterOf(pos);
  if (!bidirectional_) {
    const int to =
        std::clamp(b + (direction < 0 ? -1 : 1), 0, static_cast<int>(boundaries_.size()) - 1);
    return boundaries_[static_cast<std::size_t>(to)];
  }
  const auto at = std::find(visual_.begin(), visual_.end(), b) - visual_.begin();
  const auto to = std::clamp<std::ptrdiff_t>(at + (direction < 0 ? -1 : 1), 0,
                                             static_cast<std::ptrdiff_t>(visual_.size()) - 1);
  return boundaries_[static_cast<std::size_t>(visual_[static_cast<std::size_t>(to)])];
}

std::vector<TextLayout::Span> TextLayout::Spans(int from, int to) const {
  const int first = ClusterOf(from), last = ClusterOf(to);
  if (first >= last) return {};
  if (!bidirectional_) return {{carets_[first], carets_[last]}};
  std::vector<Span> spans;
  for (int g = first; g < last; ++g) spans.emplace_back(extents_[g].left, extents_[g].right);
  std::sort(spans.begin(), spans.end());
  std::vector<Span> merged;
  for (const Span& s : spans) {
    if (!merged.empty() && s.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, s.second);
    else
      merged.push_back(s);
  }
  return merged;
}

int TextLayout::LogicalWidth(int from, int to) const {
  int width = 0;
  for (int g = ClusterOf(from); g < ClusterOf(to); ++g)
    width += extents_[g].right - extents_[g].left;
  return width;
}

std::shared_ptr<const TextLayout> TextLayout::Of(const Font& font, std::string_view utf8) {
  static std::unordered_map<std::string, std::shared_ptr<const TextLayout>> cache;
  static std::size_t cachedCodePoints = 0;
  const int id = FontLibrary::Instance().Resolve(font).id;
  std::string key(reinterpret_cast<const char*>(&id), sizeof id);
  key += utf8;
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  std::u32string text;
  text.reserve(utf8.size());
  for (std::size_t pos = 0; pos < utf8.size();) text.push_back(core::DecodeUtf8(utf8, pos));
  if (text.size() > kMaxCachedCodePoints) return std::make_shared<const TextLayout>(font, text);
  if (cache.size() >= kMaxCachedLayouts || cachedCodePoints + text.size() > kMaxCachedCodePoints) {
    cache.clear();
    cachedCodePoints = 0;
  }
  cachedCodePoints += text.size();
  return cache.emplace(std::move(key), std::make_shared<const TextLayout>(font, text))
      .first->second;
}

}  // namespace gfx
