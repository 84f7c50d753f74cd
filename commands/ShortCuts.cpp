/*
 * Parses shortcut texts and composes tooltips, with one global flag deciding whether tooltips name
 * the keys. Parsing strips modifier prefixes and then looks up the remaining text as a key name.
 */
#include "commands/ShortCuts.h"

#include <cstdint>

#include "platform/core/Names.h"

namespace {

bool hintShortCuts = true;

TShortCut KeyOfName(std::string_view name) {
  if (name.empty()) return 0;
  // Trying each code against ShortCutToText keeps parsing in step with writing; the lowest
  // matching code wins.
  for (std::uint16_t key = 1; key <= 0xFF; ++key)
    if (SameName(ShortCutToText(key), name)) return key;
  return 0;
}

}  // namespace

TShortCut TextToShortCut(std::string_view text) {
  TShortCut modifiers = 0;
  // A "+" that ends the text belongs to the key's name ("Num +"), not to a modifier.
  for (std::size_t plus = text.find('+'); plus != std::string_view::npos && plus + 1 < text.size();
       plus = text.find('+')) {
    const std::string_view part = text.substr(0, plus);
    if (SameName(part, "Shift"))
      modifiers |= scShift;
    else if (SameName(part, "Ctrl"))
      modifiers |= scCtrl;
    else if (SameName(part, "Alt"))
      modifiers |= scAlt;
    else
      break;
    // "Ctrl+Num +" loses "Ctrl+" here; in the remaining "Num +" the plus is the last character, so
    // the loop ends and the whole rest is the key name.
    text.remove_prefix(plus + 1);
  }
  const TShortCut key = KeyOfName(text);
  return key ? static_cast<TShortCut>(key | modifiers) : 0;
}

bool HintShortCuts() {
  return hintShortCuts;
}

void SetHintShortCuts(bool on) {
  hintShortCuts = on;
}

std::string TooltipText(std::string_view hint, TShortCut shortCut) {
  std::string text(GetShortHint(hint));
  if (!hintShortCuts || text.empty()) return text;
  const std::string keys = ShortCutToText(shortCut);
  if (!keys.empty()) text += " (" + keys + ")";
  return text;
}
