/*
 * Maps a keysym to a virtual-key code in two stages: runs of consecutive keysyms (letters, digits,
 * keypad digits, F1 to F12) are computed by offset, and the rest are looked up in a table. It
 * keeps no state, and a keysym found in neither gives 0.
 */
#include "platform/backend/KeysymToVirtualKey.h"

#include <X11/keysym.h>

#include "platform/backend/VirtualKeys.h"

namespace backend {

namespace {

struct KeyPair {
  unsigned long keysym;
  std::uint16_t key;
};

// Searched from the top, so a keysym belongs here once. Several may share a code: both Shift keys
// give kShift, so the result does not tell left from right.
constexpr KeyPair kKeys[] = {
    {XK_BackSpace, vk::kBack},
    {XK_Tab, vk::kTab},
    {XK_ISO_Left_Tab, vk::kTab},
    {XK_Return, vk::kReturn},
    {XK_KP_Enter, vk::kReturn},
    {XK_Shift_L, vk::kShift},
    {XK_Shift_R, vk::kShift},
    {XK_Control_L, vk::kControl},
    {XK_Control_R, vk::kControl},
    {XK_Alt_L, vk::kMenu},
    {XK_Alt_R, vk::kMenu},
    {XK_Meta_L, vk::kMenu},
    {XK_Meta_R, vk::kMenu},
    {XK_Pause, vk::kPause},
    {XK_Caps_Lock, vk::kCapital},
    {XK_Escape, vk::kEscape},
    {XK_space, vk::kSpace},
    {XK_Prior, vk::kPrior},
    {XK_Next, vk::kNext},
    {XK_End, vk::kEnd},
    {XK_Home, vk::kHome},
    {XK_Left, vk::kLeft},
    {XK_Up, vk::kUp},
    {XK_Right, vk::kRight},
    {XK_Down, vk::kDown},
    {XK_Insert, vk::kInsert},
    {XK_Delete, vk::kDelete},
    {XK_Menu, vk::kApps},
    // The keypad without Num Lock is the navigation block.
    {XK_KP_Prior, vk::kPrior},
    {XK_KP_Next, vk::kNext},
    {XK_KP_End, vk::kEnd},
    {XK_KP_Home, vk::kHome},
    {XK_KP_Left, vk::kLeft},
    {XK_KP_Up, vk::kUp},
    {XK_KP_Right, vk::kRight},
    {XK_KP_Down, vk::kDown},
    {XK_KP_Insert, vk::kInsert},
    {XK_KP_Delete, vk::kDelete},
    {XK_KP_Multiply, vk::kMultiply},
    {XK_KP_Add, vk::kAdd},
    {XK_KP_Separator, vk::kSeparator},
    {XK_KP_Subtract, vk::kSubtract},
    {XK_KP_Decimal, vk::kDecimal},
    {XK_KP_Divide, vk::kDivide},
    {XK_semicolon, vk::kOem1},
    {XK_equal, vk::kOemPlus},
    {XK_comma, vk::kOemComma},
    {XK_minus, vk::kOemMinus},
    {XK_period, vk::kOemPeriod},
    {XK_slash, vk::kOem2},
    {XK_grave, vk::kOem3},
    {XK_bracketleft, vk::kOem4},
    {XK_backslash, vk::kOem5},
    {XK_bracketright, vk::kOem6},
    {XK_apostrophe, vk::kOem7},
};

}  // namespace

std::uint16_t KeysymToVirtualKey(unsigned long keysym) {
  // Small letters take the code of their capital: XK_c is two past XK_a, so it gives 'C'.
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<std::uint16_t>('A' + (keysym - XK_a));
  // Capitals and digits have keysyms equal to their ASCII codes, which are their virtual-key codes
  // too.
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<std::uint16_t>(keysym);
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<std::uint16_t>(keysym);
  // Keypad digits stay apart from the top row: XK_KP_3 gives kNumpad0 + 3, not '3'.
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) {
    return static_cast<std::uint16_t>(vk::kNumpad0 + (keysym - XK_KP_0));
  }
  if (keysym >= XK_F1 && keysym <= XK_F12) {
    return static_cast<std::uint16_t>(vk::kF1 + (keysym - XK_F1));
  }
  for (const KeyPair& pair : kKeys) {
    if (pair.keysym == keysym) return pair.key;
  }
  return 0;
}

}  // namespace backend
