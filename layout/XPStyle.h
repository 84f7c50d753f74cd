#pragma once

#include "layout/XPColorMap.h"
#include "platform/gfx/Canvas.h"

// The shapes the "XP Style" draws its bars and menus with; the colours come from the bar's
// colour map.
namespace xpstyle {

// The name under which the style is known (the manager's StyleName).
inline constexpr const char* kStyleName = "XP Style";

// A drop-down menu: its border, the shadow it casts right and below, the glyph column.
constexpr int kMenuBorder = 1;
constexpr int kMenuShadow = 4;
constexpr int kGlyphColumnPadding = 3;
// A menu item: the space between the glyph column and the caption, and the arrow's room.
constexpr int kCaptionIndent = 8;
constexpr int kSubmenuArrowWidth = 16;
constexpr int kSeparatorHeight = 5;
// A toolbar drop-down button's arrow part.
constexpr int kDropDownArrowWidth = 11;

// The fill and frame of a button or menu item under the pointer; pressed darkens the fill.
void DrawHighlight(gfx::Canvas& canvas, gfx::Rect r, const TXPColorMap& colors, bool pressed);
// The fill and frame of a checked button (not under the pointer).
void DrawChecked(gfx::Canvas& canvas, gfx::Rect r, const TXPColorMap& colors);
// A small solid triangle centred in r, pointing right or down.
void DrawArrowRight(gfx::Canvas& canvas, gfx::Rect r, gfx::Color c);
void DrawArrowDown(gfx::Canvas& canvas, gfx::Rect r, gfx::Color c);
void DrawArrowUp(gfx::Canvas& canvas, gfx::Rect r, gfx::Color c);
// A check mark centred in r.
void DrawCheckMark(gfx::Canvas& canvas, gfx::Rect r, gfx::Color c);
// The colour of the silhouette under a raised glyph.
gfx::Color RaisedGlyphShadow(const TXPColorMap& colors);

}  // namespace xpstyle
