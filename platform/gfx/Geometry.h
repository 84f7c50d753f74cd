#pragma once

#include <algorithm>
#include <limits>

namespace gfx {

// Sums and differences of coordinates are cut at the ends of int's range instead of wrapping
// around: a rectangle may come from a damaged description or from another client's event, and
// anywhere in the range it stays a rectangle with its edges in order. Normal results are exact.
constexpr int Saturated(long long v) {
  return static_cast<int>(
      std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
constexpr int SaturatedSum(int a, int b) {
  return Saturated(static_cast<long long>(a) + b);
}
constexpr int SaturatedDifference(int a, int b) {
  return Saturated(static_cast<long long>(a) - b);
}

struct Point {
  int x = 0;
  int y = 0;
  friend bool operator==(Point, Point) = default;
  Point operator+(Point o) const { return {SaturatedSum(x, o.x), SaturatedSum(y, o.y)}; }
  Point operator-(Point o) const {
    return {SaturatedDifference(x, o.x), SaturatedDifference(y, o.y)};
  }
};

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(Size, Size) = default;
};

// Half-open rectangle: left/top inside, right/bottom outside.
struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  static Rect FromXYWH(int x, int y, int w, int h) {
    return {x, y, SaturatedSum(x, w), SaturatedSum(y, h)};
  }
  int Width() const { return SaturatedDifference(right, left); }
  int Height() const { return SaturatedDifference(bottom, top); }
  Point TopLeft() const { return {left, top}; }
  Size GetSize() const { return {Width(), Height()}; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  Rect Offset(int dx, int dy) const {
    return {SaturatedSum(left, dx), SaturatedSum(top, dy), SaturatedSum(right, dx),
            SaturatedSum(bottom, dy)};
  }
  Rect Offset(Point d) const { return Offset(d.x, d.y); }
  Rect Inflate(int dx, int dy) const {
    return {SaturatedDifference(left, dx), SaturatedDifference(top, dy), SaturatedSum(right, dx),
            SaturatedSum(bottom, dy)};
  }
  Rect Intersect(const Rect& o) const {
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
           std::min(bottom, o.bottom)};
    return r.IsEmpty() ? Rect{} : r;
  }
  bool Intersects(const Rect& o) const { return !Intersect(o).IsEmpty(); }
  Rect Union(const Rect& o) const {
    if (IsEmpty()) return o;
    if (o.IsEmpty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

}  // namespace gfx
