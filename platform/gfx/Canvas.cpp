/*
 * Paints shapes, bitmaps and text into a block of 32-bit pixels that the caller supplies. Each
 * drawing call turns its colour into a pixel with PixelOf, moves its coordinates by the origin
 * into 64-bit target coordinates, cuts them to the clip and then writes rows directly. The clip is
 * the one guard for writes: it starts as the whole target and only shrinks, until a Saved object
 * puts an earlier one back. Text takes a further path, from a TextLayout's positioned glyphs
 * through FontLibrary's glyph images to one of three ways of blending.
 */
#include "platform/gfx/Canvas.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/core/Utf8.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/gfx/FontLibrary.h"
#include "platform/gfx/TextLayout.h"

namespace gfx {

namespace {

constexpr Pixel kOpaque = 0xFF000000u;

}  // namespace

// p is set even when the result is false, so a caller that ignores the result, as Ring does, still
// holds a defined pixel.
bool PixelOf(Color c, Pixel& p) {
  p = ToPixel(ColorScheme::Current().Resolve(c) & 0xFFFFFF);
  return c != clNone && c != clDefault;
}

namespace {

int ClampToInt(long long v) {
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

// dst moved towards src by alpha/255, per channel rounded; the result is opaque. Red and blue
// share one multiplication in 16-bit lanes; t / 255 rounded is (t + 128 + ((t + 128) >> 8)) >> 8.
Pixel Blend(Pixel dst, Pixel src, unsigned alpha) {
  // alpha must lie in 0 to 255, or inverse wraps round; the callers clamp it or take it from a
  // byte.
  const unsigned inverse = 255 - alpha;
  // A lane holds at most 255 * 255 + 128 = 65153, and 65407 after the correction below, so blue
  // never carries into red.
  std::uint32_t rb = (src & 0xFF00FF) * alpha + (dst & 0xFF00FF) * inverse + 0x800080;
  std::uint32_t g = (src & 0x00FF00) * alpha + (dst & 0x00FF00) * inverse + 0x008000;
  // The inner mask drops the low bits of red that the shift moves towards blue. For example 0
  // moved towards 255 by 128 gives 32768, plus 128 is 32896, and the high byte is 128.
  rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
  g = ((g + ((g >> 8) & 0x00FF00)) >> 8) & 0x00FF00;
  return kOpaque | rb | g;
}

// dst moved towards src channel by channel: red by cover[0], green by cover[1], blue by cover[2]
// (subpixel text).
Pixel BlendChannels(Pixel dst, Pixel src, const std::uint8_t* cover) {
  Pixel out = kOpaque;
  for (int i = 0; i < 3; ++i) {
    // The shifts are 16, 8 and 0, so the three cover bytes meet red, green and blue in that order.
    const int shift = 16 - 8 * i;
    const unsigned a = cover[i];
    const unsigned t = (src >> shift & 0xFF) * a + (dst >> shift & 0xFF) * (255 - a) + 128;
    out |= ((t + (t >> 8)) >> 8) << shift;
  }
  return out;
}

// A premultiplied pixel over dst: its colour plus what its transparency lets through (colour
// glyphs).
Pixel Over(Pixel dst, Pixel src) {
  // The source colour is already multiplied by its alpha, so only dst is scaled. With alpha 128
  // and red 128 over red 255, dst gives 127 and the sum is 255.
  const unsigned inverse = 255 - (src >> 24);
  Pixel out = kOpaque;
  for (int shift = 0; shift < 24; shift += 8) {
    const unsigned t = (dst >> shift & 0xFF) * inverse + 128;
    // The limit matters for a source channel larger than its alpha: without it the sum could pass
    // 255 and spill into the next channel.
    out |= std::min(255u, (src >> shift & 0xFF) + ((t + (t >> 8)) >> 8)) << shift;
  }
  return out;
}

}  // namespace

// The clip opens only for a target with pixels, a positive size and rows at least as long as its
// width. Otherwise clip_ keeps its default value.
Canvas::Canvas(PixelView target) : target_(target) {
  if (target_.pixels && target_.width > 0 && target_.height > 0 && target_.stride >= target_.width)
    clip_ = {0, 0, target_.width, target_.height};
}

// Successive calls add up, and the sum stops at the limits of int instead of overflowing.
void Canvas::Translate(int dx, int dy) {
  origin_ = {ClampToInt(static_cast<long long>(origin_.x) + dx),
             ClampToInt(static_cast<long long>(origin_.y) + dy)};
}

Canvas::Box Canvas::ToTarget(Rect r) const {
  return {static_cast<long long>(r.left) + origin_.x, static_cast<long long>(r.top) + origin_.y,
          static_cast<long long>(r.right) + origin_.x,
          static_cast<long long>(r.bottom) + origin_.y};
}

// What comes back lies inside the clip, so its coordinates fit an int and index real rows. A clip
// of 0, 0, 100, 50 cuts the box -20, 10, 30, 80 to 0, 10, 30, 50. Anything empty or reversed
// becomes all zeros, on which the callers' loops do not run.
Canvas::Box Canvas::Clipped(Box b) const {
  Box c{std::max<long long>(b.left, clip_.left), std::max<long long>(b.top, clip_.top),
        std::min<long long>(b.right, clip_.right), std::min<long long>(b.bottom, clip_.bottom)};
  if (c.right <= c.left || c.bottom <= c.top) return {0, 0, 0, 0};
  return c;
}

void Canvas::ClipTo(Box b) {
  const Box c = Clipped(b);
  clip_ = {static_cast<int>(c.left), static_cast<int>(c.top), static_cast<int>(c.right),
           static_cast<int>(c.bottom)};
}

// r is placed by the origin of this moment; a later Translate does not move the clip.
void Canvas::IntersectClip(Rect r) {
  ClipTo(ToTarget(r));
}

void Canvas::Fill(Box b, Pixel p) {
  const Box c = Clipped(b);
  for (long long y = c.top; y < c.bottom; ++y)
    std::fill_n(target_.Row(static_cast<int>(y)) + c.left, c.right - c.left, p);
}

// The comparison is made in 64 bits, before the narrowing to int could fold a far coordinate back
// into the target.
void Canvas::PutPixel(long long x, long long y, Pixel p) {
  if (x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom)
    target_.Row(static_cast<int>(y))[x] = p;
}

void Canvas::FillRect(Rect r, Color c) {
  Pixel p;
  if (PixelOf(c, p)) Fill(ToTarget(r), p);
}

void Canvas::FillGradient(Rect r, Color left, Color right) {
  Pixel from, to;
  if (!PixelOf(left, from) || !PixelOf(right, to)) return;
  const Box b = ToTarget(r);
  const Box c = Clipped(b);
  // Amounts are counted from the unclipped left edge, so a partial repaint gives each column the
  // same colour as a full one. Five columns get 0, 64, 128, 191 and 255; a single column has last
  // 0 and takes the left colour.
  const long long last = b.right - b.left - 1;
  for (long long x = c.left; x < c.right; ++x) {
    const unsigned amount =
        last > 0 ? static_cast<unsigned>(std::lround(255.0 * (x - b.left) / last)) : 0;
    Fill({x, c.top, x + 1, c.bottom}, Blend(from, to, amount));
  }
}

void Canvas::FrameRect(Rect r, Color c) {
  Pixel p;
  if (!PixelOf(c, p)) return;
  const Box b = ToTarget(r);
  if (b.right <= b.left || b.bottom <= b.top) return;
  Fill({b.left, b.top, b.right, b.top + 1}, p);
  // In a frame one pixel high the max makes this box empty, since the top line already covers that
  // row; the right side does the same for a width of one.
  Fill({b.left, std::max(b.bottom - 1, b.top + 1), b.right, b.bottom}, p);
  Fill({b.left, b.top + 1, b.left + 1, b.bottom - 1}, p);
  Fill({std::max(b.right - 1, b.left + 1), b.top + 1, b.right, b.bottom - 1}, p);
}

void Canvas::HLine(int x1, int x2, int y, Color c) {
  Pixel p;
  if (!PixelOf(c, p)) return;
  const Box b = ToTarget({x1, y, x2, y});
  Fill({b.left, b.top, b.right, b.top + 1}, p);
}

void Canvas::VLine(int x, int y1, int y2, Color c) {
  Pixel p;
  if (!PixelOf(c, p)) return;
  const Box b = ToTarget({x, y1, x, y2});
  Fill({b.left, b.top, b.left + 1, b.bottom}, p);
}

void Canvas::Line(Point a, Point b, Color c) {
  Pixel p;
  if (!PixelOf(c, p)) return;
  long long x0 = static_cast<long long>(a.x) + origin_.x,
            y0 = static_cast<long long>(a.y) + origin_.y;
  long long x1 = static_cast<long long>(b.x) + origin_.x,
            y1 = static_cast<long long>(b.y) + origin_.y;
  // Steps along the longer axis, only over the part of it inside the clip, so that a line of
  // any length costs at most the clip's size.
  const bool steep = std::llabs(y1 - y0) > std::llabs(x1 - x0);
  // From here x0 and x1 run along the longer axis, whichever it is, and in ascending order; the
  // PutPixel calls swap the axes back.
  if (steep) std::swap(x0, y0), std::swap(x1, y1);
  if (x0 > x1) std::swap(x0, x1), std::swap(y0, y1);
  const long long dx = x1 - x0, dy = y1 - y0;
  const long long lowClip = steep ? clip_.top : clip_.left;
  const long long highClip = (steep ? clip_.bottom : clip_.right) - 1;
  for (long long major = std::max(x0, lowClip); major <= std::min(x1, highClip); ++major) {
    // Each position is computed from the line's start, not from the clip's edge, so clipping never
    // shifts a pixel. From (0, 0) to (4, 2) the minor values are 0, 1, 1, 2, 2. The product is
    // taken in double because two 32-bit spans multiplied can exceed 64 signed bits. dx is the
    // longer extent, so dx == 0 means a single point.
    const long long minor =
        dx == 0 ? y0
                : y0 + static_cast<long long>(
                           std::floor(static_cast<double>(major - x0) * static_cast<double>(dy) /
                                          static_cast<double>(dx) +
                                      0.5));
    if (steep)
      PutPixel(minor, major, p);
    else
      PutPixel(major, minor, p);
  }
}

void Canvas::SetPixel(int x, int y, Color c) {
  Pixel p;
  if (PixelOf(c, p))
    PutPixel(static_cast<long long>(x) + origin_.x, static_cast<long long>(y) + origin_.y, p);
}

Color Canvas::PixelAt(int x, int y) const {
  const long long tx = static_cast<long long>(x) + origin_.x;
  const long long ty = static_cast<long long>(y) + origin_.y;
  // Reading is bound by the target and not by the clip, so the conditions of the constructor are
  // tested again here.
  if (!target_.pixels || tx < 0 || ty < 0 || tx >= target_.width || ty >= target_.height ||
      target_.stride < target_.width)
    return clBlack;
  return FromPixel(target_.Row(static_cast<int>(ty))[tx]);
}

void Canvas::BlendRect(Rect r, Color c, int alpha) {
  Pixel p;
  if (!PixelOf(c, p)) return;
  const unsigned a = static_cast<unsigned>(std::clamp(alpha, 0, 255));
  const Box b = Clipped(ToTarget(r));
  for (long long y = b.top; y < b.bottom; ++y) {
    Pixel* row = target_.Row(static_cast<int>(y));
    // Even an alpha of 0 writes the pixel: its colour stays, but it becomes opaque.
    for (long long x = b.left; x < b.right; ++x) row[x] = Blend(row[x], p, a);
  }
}

void Canvas::Ring(Box b, Color light, Color dark) {
  if (b.right <= b.left || b.bottom <= b.top) return;
  Pixel lightPixel, darkPixel;
  PixelOf(light, lightPixel);
  PixelOf(dark, darkPixel);
  // The light lines stop short of the top right and bottom left corners, which belong to the dark
  // lines; the four boxes do not overlap.
  Fill({b.left, b.top, b.right - 1, b.top + 1}, lightPixel);
  Fill({b.left, b.top + 1, b.left + 1, b.bottom - 1}, lightPixel);
  Fill({b.left, b.bottom - 1, b.right, b.bottom}, darkPixel);
  Fill({b.right - 1, b.top, b.right, b.bottom - 1}, darkPixel);
}

void Canvas::DrawEdge(Rect r, Edge edge) {
  struct Colors {
    Color light, dark;
  };
  // The classic desktop's four kinds of ring; an edge is an outer and an inner one.
  constexpr Colors raisedOuter{cl3DLight, cl3DDkShadow}, raisedInner{clBtnHighlight, clBtnShadow},
      sunkenOuter{clBtnShadow, clBtnHighlight}, sunkenInner{cl3DDkShadow, cl3DLight};
  Colors outer{}, inner{};
  bool twoRings = true;
  switch (edge) {
    case Edge::Raised:
      outer = raisedOuter, inner = raisedInner;
      break;
    case Edge::Sunken:
      outer = sunkenOuter, inner = sunkenInner;
      break;
    case Edge::RaisedInner:
      outer = raisedInner, twoRings = false;
      break;
    case Edge::SunkenOuter:
      outer = sunkenOuter, twoRings = false;
      break;
    case Edge::Etched:
      outer = sunkenOuter, inner = raisedInner;
      break;
    case Edge::Bump:
      outer = raisedOuter, inner = sunkenInner;
      break;
  }
  const Box b = ToTarget(r);
  Ring(b, outer.light, outer.dark);
  // The inner ring lies one pixel further in. If r is at most two pixels wide or high its box is
  // empty, and Ring draws nothing.
  if (twoRings) Ring({b.left + 1, b.top + 1, b.right - 1, b.bottom - 1}, inner.light, inner.dark);
}

void Canvas::DrawFocusRect(Rect r) {
  const Box b = ToTarget(r);
  if (b.right <= b.left || b.bottom <= b.top) return;
  // The pattern is counted from the corner of r, not from the clip, so parts repainted separately
  // join up. On a 3 by 3 frame just the four corners are inverted. Drawing the same frame again
  // brings the colours back.
  auto dots = [&](Box line) {
    const Box c = Clipped(line);
    for (long long y = c.top; y < c.bottom; ++y) {
      Pixel* row = target_.Row(static_cast<int>(y));
      for (long long x = c.left; x < c.right; ++x)
        if (((x - b.left) + (y - b.top)) % 2 == 0) row[x] = kOpaque | ~row[x];
    }
  };
  dots({b.left, b.top, b.right, b.top + 1});
  // No pixel may be visited twice, as a second inversion would cancel the first. Hence the tests
  // for a height or width of one, and sides that leave out the top and bottom rows.
  if (b.bottom - 1 > b.top) dots({b.left, b.bottom - 1, b.right, b.bottom});
  dots({b.left, b.top + 1, b.left + 1, b.bottom - 1});
  if (b.right - 1 > b.left) dots({b.right - 1, b.top + 1, b.right, b.bottom - 1});
}

// Copies without scaling: srcRect is trimmed to src, the landing point moves by the same amount,
// and the clip cuts the rest. With srcRect.left -3 and dst.x 10, column 0 of src lands at 13.
// Since the clipped box lies within the trimmed one, the At calls stay inside src. paint gets the
// target pixel by reference and decides whether to change it.
template <typename Paint>
void Canvas::ForEachSourcePixel(const Bitmap& src, Rect srcRect, Point dst, Paint paint) {
  // The part of srcRect inside src, and where it lands.
  const long long sl = std::max<long long>(srcRect.left, 0);
  const long long st = std::max<long long>(srcRect.top, 0);
  const long long sr = std::min<long long>(srcRect.right, src.Width());
  const long long sb = std::min<long long>(srcRect.bottom, src.Height());
  if (sr <= sl || sb <= st) return;
  const long long dl = static_cast<long long>(dst.x) + origin_.x + (sl - srcRect.left);
  const long long dt = static_cast<long long>(dst.y) + origin_.y + (st - srcRect.top);
  const Box c = Clipped({dl, dt, dl + (sr - sl), dt + (sb - st)});
  for (long long y = c.top; y < c.bottom; ++y) {
    Pixel* row = target_.Row(static_cast<int>(y));
    const int sy = static_cast<int>(st + (y - dt));
    for (long long x = c.left; x < c.right; ++x)
      paint(row[x], src.At(static_cast<int>(sl + (x - dl)), sy));
  }
}

void Canvas::DrawBitmap(const Bitmap& src, Rect srcRect, Point dst) {
  ForEachSourcePixel(src, srcRect, dst, [](Pixel& d, Pixel s) {
    // A partly transparent pixel is copied at full strength, not blended.
    if (IsOpaque(s)) d = kOpaque | s;
  });
}

void Canvas::DrawSilhouette(const Bitmap& src, Rect srcRect, Point dst, Color c,
                            const PixelFilter& skip) {
  Pixel p;
  if (!PixelOf(c, p)) return;
  ForEachSourcePixel(src, srcRect, dst, [&](Pixel& d, Pixel s) {
    // skip is tested before it is called, because calling an empty std::function throws.
    if (IsOpaque(s) && !(skip && skip(s))) d = p;
  });
}

void Canvas::StretchBitmap(const Bitmap& src, Rect srcRect, Rect dst) {
  const Box b = ToTarget(dst);
  const double srcWidth = static_cast<double>(srcRect.right) - srcRect.left;
  const double srcHeight = static_cast<double>(srcRect.bottom) - srcRect.top;
  if (b.right <= b.left || b.bottom <= b.top || srcWidth <= 0 || srcHeight <= 0) return;
  // The scale comes from the whole destination, so clipping does not change which source pixel is
  // picked. Each target pixel samples at its centre: two source columns stretched to four give
  // 0.25, 0.75, 1.25 and 1.75, hence columns 0, 0, 1, 1.
  const double xScale = srcWidth / static_cast<double>(b.right - b.left);
  const double yScale = srcHeight / static_cast<double>(b.bottom - b.top);
  const Box c = Clipped(b);
  for (long long y = c.top; y < c.bottom; ++y) {
    const double sy = srcRect.top + std::floor((static_cast<double>(y - b.top) + 0.5) * yScale);
    // Tested as a double, before the conversion to int, since srcRect may reach far outside src.
    if (sy < 0 || sy >= src.Height()) continue;
    Pixel* row = target_.Row(static_cast<int>(y));
    for (long long x = c.left; x < c.right; ++x) {
      const double sx = srcRect.left + std::floor((static_cast<double>(x - b.left) + 0.5) * xScale);
      if (sx < 0 || sx >= src.Width()) continue;
      const Pixel s = src.At(static_cast<int>(sx), static_cast<int>(sy));
      if (IsOpaque(s)) row[x] = kOpaque | s;
    }
  }
}

int Canvas::DrawText(const Font& font, Point topLeft, std::string_view utf8, Color c) {
  // The shared layout is held by a temporary that lives until the call returns, so the reference
  // stays valid throughout.
  return DrawText(font, topLeft, *TextLayout::Of(font, utf8), c);
}

int Canvas::DrawText(const Font& font, Point topLeft, const TextLayout& layout, Color c) {
  FontLibrary& library = FontLibrary::Instance();
  const SizedFont& sized = library.Resolve(font);
  Pixel p;
  // When nothing can be painted the loop and the lines are skipped, but the advance is still
  // returned.
  const bool paint = PixelOf(c, p) && !clip_.IsEmpty();
  const long long left = static_cast<long long>(topLeft.x) + origin_.x;
  const long long right = left + layout.Width();
  const long long baseline = static_cast<long long>(topLeft.y) + origin_.y + sized.metrics.ascent;
  const std::vector<TextLayout::Glyph>& glyphs = layout.Glyphs();
  // Only the glyphs near the clip are drawn, so a long line costs what its visible part does.
  const long long reach = 4LL * std::max(sized.metrics.height, 1);
  // The binary search needs the glyphs in ascending order of pen.
  auto glyph = std::lower_bound(glyphs.begin(), glyphs.end(), clip_.left - left - reach,
                                [](const TextLayout::Glyph& g, long long x) { return g.pen < x; });
  for (; paint && glyph != glyphs.end() && left + glyph->pen < clip_.right + reach; ++glyph) {
    const GlyphImage& g = library.Glyph(glyph->font, glyph->index);
    if (g.width <= 0) continue;
    const long long gx = left + glyph->pen + glyph->dx + g.left;
    // Rows count downwards while dy and top count upwards from the baseline, so both are
    // subtracted.
    const long long gy = baseline - glyph->dy - g.top;
    const Box box = Clipped({gx, gy, gx + g.width, gy + g.height});
    for (long long y = box.top; y < box.bottom; ++y) {
      Pixel* row = target_.Row(static_cast<int>(y));
      const std::size_t line = static_cast<std::size_t>(y - gy) * g.width;
      for (long long x = box.left; x < box.right; ++x) {
        const std::size_t at = line + static_cast<std::size_t>(x - gx);
        switch (g.kind) {
          case GlyphImage::Kind::Coverage: {
            // Zero coverage leaves the pixel alone, alpha included; Blend would make it opaque and
            // spoil a transparent bitmap.
            const unsigned a = g.coverage[at];
            if (a == 255)
              row[x] = p;
            else if (a != 0)
              row[x] = Blend(row[x], p, a);
            break;
          }
          case GlyphImage::Kind::Subpixel: {
            // Each channel blends by its own subpixel's coverage.
            row[x] = BlendChannels(row[x], p, &g.coverage[at * 3]);
            break;
          }
          case GlyphImage::Kind::Colour: {
            if (g.colour[at] >> 24) row[x] = Over(row[x], g.colour[at]);
            break;
          }
        }
      }
    }
  }
  // The lines span the whole advance, not just the ink, and are drawn after the glyphs, so they
  // lie over them.
  if (paint && font.underline)
    Fill({left, baseline + sized.underlineOffset, right,
          baseline + sized.underlineOffset + sized.lineThickness},
         p);
  if (paint && font.strikeOut)
    Fill({left, baseline - sized.strikeOutOffset, right,
          baseline - sized.strikeOutOffset + sized.lineThickness},
         p);
  return layout.Width();
}

int Canvas::DrawText(const Font& font, Point topLeft, std::string_view utf8, Color c, int maxWidth,
                     TextOverflow overflow) {
  if (maxWidth <= 0) return 0;
  if (overflow == TextOverflow::Ellipsis)
    return DrawText(font, topLeft, EllipsizeText(font, utf8, maxWidth), c);
  Saved saved(*this);
  const long long left = static_cast<long long>(topLeft.x) + origin_.x;
  // Only the sides are narrowed; top and bottom keep the current clip. saved restores it on
  // return.
  ClipTo({left, clip_.top, left + maxWidth, clip_.bottom});
  return std::min(DrawText(font, topLeft, utf8, c), maxWidth);
}

int Canvas::DrawCaption(const Font& font, Point topLeft, std::string_view caption, Color c,
                        bool showAccelerator) {
  const ParsedCaption parsed = ParseCaption(caption);
  // Kept for the whole call, so the underline is placed from the same layout that was drawn.
  const std::shared_ptr<const TextLayout> layout = TextLayout::Of(font, parsed.text);
  const int advance = DrawText(font, topLeft, *layout, c);
  Pixel p;
  if (!showAccelerator || parsed.accelerator == std::string::npos || !PixelOf(c, p)) return advance;
  // Under the accelerator's grapheme cluster, wherever shaping put it.
  int at = 0;
  // The accelerator is a byte offset, but the layout counts code points. If a two-byte letter
  // precedes it, the offset is 2 and at becomes 1.
  for (std::size_t pos = 0; pos < parsed.accelerator; ++at) core::DecodeUtf8(parsed.text, pos);
  const SizedFont& sized = FontLibrary::Instance().Resolve(font);
  const long long left = static_cast<long long>(topLeft.x) + origin_.x;
  const long long y =
      static_cast<long long>(topLeft.y) + origin_.y + sized.metrics.ascent + sized.underlineOffset;
  const std::vector<int>& boundaries = layout->Boundaries();
  // The first boundary beyond at ends the accelerator's cluster, so combining marks are underlined
  // with their letter. If there is none, the range is empty.
  const auto next = std::upper_bound(boundaries.begin(), boundaries.end(), at);
  for (const TextLayout::Span& span : layout->Spans(at, next == boundaries.end() ? at : *next))
    Fill({left + span.first, y, left + span.second, y + std::max(sized.lineThickness, lineWidth_)},
         p);
  return advance;
}

}  // namespace gfx
