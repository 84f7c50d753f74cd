#pragma once

#include <string>

namespace backend {

// A message box the X server draws by itself: black text in its built-in "fixed" font on white,
// and an OK button. Black, white and core fonts exist on every screen, so this shows where the
// program's own drawing cannot (a screen of 8-bit colour). Returns when the user presses OK,
// Return, Space or Escape or closes it; at once when the display cannot be opened or has no
// such font. Text is ASCII; lines are broken at '\n'.
void ShowPlainMessageBox(const std::string& displayName, const std::string& title,
                         const std::string& text);

}  // namespace backend
