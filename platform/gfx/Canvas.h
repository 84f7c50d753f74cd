#pragma once

#include <string_view>

#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Geometry.h"

namespace gfx {

enum class Edge { Raised, Sunken, RaisedInner, SunkenOuter, Etched, Bump };

// Draws into pixels it does not own. Coordinates are relative to the origin; every operation is
// clipped to the clip rectangle (held in target coordinates) and to the target. System colours
// are resolved through the current colour scheme.
class Canvas {
 public:
  explicit Canvas(PixelView target);

  PixelView Target() const { return target_; }
  Point Origin() const { return origin_; }
  Rect ClipRect() const { return clip_; }  // in target coordinates

  void Translate(int dx, int dy);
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
  void FrameRect(Rect r, Color c);             // 1-pixel frame just inside r
  void HLine(int x1, int x2, int y, Color c);  // x2 exclusive
  void VLine(int x, int y1, int y2, Color c);  // y2 exclusive
  void Line(Point a, Point b, Color c);        // both ends included
  void SetPixel(int x, int y, Color c);
  Color PixelAt(int x, int y) const;  // clBlack outside the target
  // Darkens (alpha > 0) the pixels of r towards c by alpha/255: shadows, selections.
  void BlendRect(Rect r, Color c, int alpha);
  void DrawEdge(Rect r, Edge edge);
  void DrawFocusRect(Rect r);  // dotted frame

  // Opaque pixels of src (alpha != 0) are copied; transparent ones leave the target unchanged.
  void DrawBitmap(const Bitmap& src, Rect srcRect, Point dst);
  void StretchBitmap(const Bitmap& src, Rect srcRect, Rect dst);  // nearest neighbour

  // Text: topLeft is the top of the text line. Returns the advance in pixels.
  int DrawText(const Font& font, Point topLeft, std::string_view utf8, Color c);
  // A caption with its "&" accelerator; the accelerator is underlined when showAccelerator.
  int DrawCaption(const Font& font, Point topLeft, std::string_view caption, Color c,
                  bool showAccelerator);

 private:
  PixelView target_;
  Point origin_;
  Rect clip_;
};

}  // namespace gfx
