#pragma once

#include <string>
#include <string_view>

#include "platform/controls/MenuItem.h"  // ShortCutToText
#include "platform/wm/ControlTypes.h"

// The shortcut a text names, as ShortCutToText writes it ("Ctrl+X", "Del"), modifiers in any
// order and letters in any case; 0 when the text names no shortcut.
TShortCut TextToShortCut(std::string_view text);

// The application-wide setting that tooltips name the command's shortcut; on by default.
bool HintShortCuts();
void SetHintShortCuts(bool on);

// A command's tooltip: the short part of its hint, followed by " (Ctrl+X)" when HintShortCuts is
// on, the command has a shortcut with a name and the short part is not empty.
std::string TooltipText(std::string_view hint, TShortCut shortCut);
