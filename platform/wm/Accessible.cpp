/*
 * Builds the key strings for a control's key binding, one from a packed shortcut's low byte and
 * modifier bits, the other from a caption's accelerator.
 */
#include "platform/wm/Accessible.h"

#include "platform/gfx/Font.h"
#include "platform/wm/ControlTypes.h"
#include "platform/wm/KeyNames.h"

std::string AccessibleShortCut(std::uint16_t shortCut) {
  const std::string name = KeyNames(shortCut & 0xFF).keysym;
  // Tested before the modifiers are added, so a nameless key never leaves a bare "<Control>".
  if (name.empty()) return {};
  std::string text;
  if (shortCut & scShift) text += "<Shift>";
  if (shortCut & scCtrl) text += "<Control>";
  if (shortCut & scAlt) text += "<Alt>";
  return text + name;
}

std::string AccessibleMnemonic(std::string_view caption) {
  const gfx::ParsedCaption parsed = gfx::ParseCaption(caption);
  if (parsed.accelerator >= parsed.text.size()) return {};
  // The whole character, in lower case when it is a plain letter.
  std::size_t end = parsed.accelerator + 1;
  // UTF-8 continuation bytes match 10xxxxxx: for a two-byte "é" end moves to accelerator + 2,
  // keeping the character whole.
  while (end < parsed.text.size() && (static_cast<unsigned char>(parsed.text[end]) & 0xC0) == 0x80)
    ++end;
  std::string key = parsed.text.substr(parsed.accelerator, end - parsed.accelerator);
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z')
    key[0] = static_cast<char>(key[0] - 'A' + 'a');
  return key;
}
