#pragma once

#include <string_view>

#include "platform/gfx/Canvas.h"

// Drawing pieces the classic controls share.

class TControl;

// Whether c underlines the accelerator letters of its captions: as its window says.
bool ShowsAccelerators(const TControl& c);

// A caption of c with its accelerator, in color; engraved (a light copy offset under a shadow-
// coloured one) when disabled, as the classic desktop draws disabled text.
void DrawControlCaption(const TControl& c, gfx::Canvas& canvas, const gfx::Font& font,
                        gfx::Point topLeft, std::string_view caption, gfx::Color color,
                        bool enabled);
// The same with plain text (no accelerator), cut off with "..." beyond maxWidth.
void DrawControlText(gfx::Canvas& canvas, const gfx::Font& font, gfx::Point topLeft,
                     std::string_view text, gfx::Color color, bool enabled, int maxWidth);

enum class ArrowDirection { Up, Down };
// The small solid triangle of scroll and drop-down buttons, centred in r; engraved when disabled.
void DrawArrow(gfx::Canvas& canvas, gfx::Rect r, ArrowDirection direction, bool enabled);

// The face of a push-style button part (scroll bar arrows, the thumb, the drop-down button):
// raised, or flat with a shadow frame while pressed.
void DrawButtonFace(gfx::Canvas& canvas, gfx::Rect r, bool pressed);
