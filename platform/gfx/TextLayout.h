#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/Font.h"

namespace gfx {

// One line of text shaped in a font. HarfBuzz shapes each run of one direction, script and face
// (kerning, ligatures, joining scripts, marks), FriBidi orders the runs of mixed-direction
// text, and the line knows where each grapheme cluster lies, for carets, selections and hit
// tests. Positions are code-point indices into the text, x is in pixels from the line's left
// end. Control characters take no room and draw nothing.
class TextLayout {
 public:
  struct Glyph {
    int font = 0;        // the SizedFont whose face has it
    unsigned index = 0;  // in that face
    int pen = 0;         // pen position; does not decrease along the line
    int dx = 0;          // the image's offset from the pen (marks), right
    int dy = 0;          // and up
  };
  using Span = std::pair<int, int>;  // [left, right)

  TextLayout(const Font& font, std::u32string_view text);
  // The layout of a text in a font, shared by everyone who measures or draws it, so that
  // repaints shape nothing again.
  static std::shared_ptr<const TextLayout> Of(const Font& font, std::string_view utf8);

  int Width() const { return width_; }
  // In visual order, left to right.
  const std::vector<Glyph>& Glyphs() const { return glyphs_; }
  // Where grapheme clusters start, ascending, then the text's length.
  const std::vector<int>& Boundaries() const { return boundaries_; }
  // Some of the text runs right to left.
  bool Bidirectional() const { return bidirectional_; }

  // Where the caret stands at a position (inside a cluster: at its start).
  int CaretX(int pos) const;
  // The cluster boundary nearest to x.
  int PositionAt(int x) const;
  // Where the cluster under x (or the one nearest to it) starts.
  int ClusterAt(int x) const;
  // The cluster boundary next to pos on the screen, to the left (direction < 0) or right; pos
  // at either end of the line.
  int VisualMove(int pos, int direction) const;
  // What the positions [from, to) cover, left to right: one span, or several in mixed text.
  std::vector<Span> Spans(int from, int to) const;
  // The clusters whose start lies in [from, to), logically; their total width.
  int LogicalWidth(int from, int to) const;

 private:
  struct Extent {
    int left = 0;
    int right = 0;
    bool rightToLeft = false;
  };
  int ClusterOf(int pos) const;

  std::vector<Glyph> glyphs_;
  std::vector<int> boundaries_;
  std::vector<Extent> extents_;  // per grapheme cluster, in logical order
  std::vector<int> carets_;      // per boundary
  std::vector<int> visual_;      // boundary indices left to right, for mixed text
  int width_ = 0;
  bool bidirectional_ = false;
};

}  // namespace gfx
