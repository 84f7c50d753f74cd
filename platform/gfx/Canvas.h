#pragma once

#include <algorithm>
#include <functional>
#include <string_view>

#include "platform/core/Color.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

namespace gfx {

class TextLayout;

// Classic 3-D edges, two pixels wide except RaisedInner and SunkenOuter (one pixel).
enum class Edge { Raised, Sunken, RaisedInner, SunkenOuter, Etched, Bump };

enum class TextOverflow { Clip, Ellipsis };

// Draws into pixels it does not own. Coordinates are relative to the origin; every operation is
// clipped to the clip rectangle (held in target coordinates) and to the target, whatever the
// coordinates (far off, huge or reversed rectangles draw what lies inside, or nothing). System
// colours are resolved through the current colour scheme; clNone and clDefault draw nothing.
// Written pixels are opaque (alpha 0xFF), so a canvas on a transparent Bitmap paints a glyph.
// The pixel a fill in c paints, in the current colour scheme; false for the colours that paint
// nothing.
bool PixelOf(Color c, Pixel& p);

class Canvas {
 public:
  explicit Canvas(PixelView target);

  PixelView Target() const { return target_; }
  Point Origin() const { return origin_; }
  Rect ClipRect() const { return clip_; }  // in target coordinates

  void Translate(int dx, int dy);
  // The width of the thin lines it draws of its own accord (accelerator underlines): a pixel at
  // the design's resolution, as many as that pixel is on a denser screen.
  int LineWidth() const { return lineWidth_; }
  void SetLineWidth(int pixels) { lineWidth_ = std::max(1, pixels); }
  void IntersectClip(Rect r);  // r in current coordinates

  // Saves origin and clip; restores them when it goes out of scope.
  class Saved {
   public:
    explicit Saved(Canvas& c) : canvas_(c), origin_(c.origin_), clip_(c.clip_) {}
    ~Saved() {
      canvas_.origin_ = origin_;
      canvas_.clip_ = clip_;
    }
    Saved(const Saved&) = delete;
    Saved& operator=(const Saved&) = delete;

   private:
    Canvas& canvas_;
    Point origin_;
    Rect clip_;
  };

  void FillRect(Rect r, Color c);
  // Left column in `left`, right column in `right`, the columns between mixed evenly: captions.
  void FillGradient(Rect r, Color left, Color right);
  void FrameRect(Rect r, Color c);             // 1-pixel frame just inside r
  void HLine(int x1, int x2, int y, Color c);  // x2 exclusive; nothing when x2 <= x1
  void VLine(int x, int y1, int y2, Color c);  // y2 exclusive; nothing when y2 <= y1
  void Line(Point a, Point b, Color c);        // both ends included
  void SetPixel(int x, int y, Color c);
  Color PixelAt(int x, int y) const;  // clBlack outside the target
  // Moves the pixels of r towards c by alpha/255 (0 to 255): shadows, selections.
  void BlendRect(Rect r, Color c, int alpha);
  // Top and left lines in the light colour of each ring, bottom and right (with the corners
  // they meet) in the dark one, outer ring first.
  void DrawEdge(Rect r, Edge edge);
  // A dotted frame just inside r: every other pixel inverted, so it shows on any background.
  void DrawFocusRect(Rect r);

  // Opaque pixels of src (alpha != 0) are copied; transparent ones leave the target unchanged.
  // The parts of srcRect outside src draw nothing.
  void DrawBitmap(const Bitmap& src, Rect srcRect, Point dst);
  void StretchBitmap(const Bitmap& src, Rect srcRect, Rect dst);  // nearest neighbour, keyed
  // Each opaque pixel of src for which skip (when given) is false is painted c: the flat
  // shapes of disabled and raised glyphs.
  using PixelFilter = std::function<bool(Pixel)>;
  void DrawSilhouette(const Bitmap& src, Rect srcRect, Point dst, Color c,
                      const PixelFilter& skip = {});

  // Text: topLeft is the top of the text line. Returns the advance in pixels. The font's
  // underline and strike-out are drawn; its colour is not used (c is).
  int DrawText(const Font& font, Point topLeft, std::string_view utf8, Color c);
  // Text already laid out in font. Colour glyphs (emoji) keep their own colours.
  int DrawText(const Font& font, Point topLeft, const TextLayout& layout, Color c);
  // The same within maxWidth pixels of topLeft.x: cut off there, or ended with "...".
  int DrawText(const Font& font, Point topLeft, std::string_view utf8, Color c, int maxWidth,
               TextOverflow overflow);
  // A caption with its "&" accelerator; the accelerator is underlined when showAccelerator, at
  // least LineWidth() thick.
  int DrawCaption(const Font& font, Point topLeft, std::string_view caption, Color c,
                  bool showAccelerator);

 private:
  // Rectangles in target coordinates, wide enough that no caller's coordinates overflow.
  struct Box {
    long long left, top, right, bottom;
  };
  Box ToTarget(Rect r) const;
  Box Clipped(Box b) const;
  void ClipTo(Box b);
  void Fill(Box b, Pixel p);
  void Ring(Box b, Color light, Color dark);
  void PutPixel(long long x, long long y, Pixel p);
  template <typename Paint>
  void ForEachSourcePixel(const Bitmap& src, Rect srcRect, Point dst, Paint paint);

  PixelView target_;
  Point origin_;
  Rect clip_;
  int lineWidth_ = 1;
};

}  // namespace gfx
