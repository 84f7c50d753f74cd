/*
 * Turns a virtual-key code into its shortcut text and its key-binding name, by arithmetic where
 * codes run in sequence and from a table for the rest.
 */
#include "platform/wm/KeyNames.h"

#include "platform/backend/VirtualKeys.h"

namespace {

struct NamedKey {
  std::uint16_t key;
  const char* text;
  const char* keysym;
};

constexpr NamedKey kNamedKeys[] = {
    {vk::kBack, "BkSp", "BackSpace"},
    {vk::kTab, "Tab", "Tab"},
    {vk::kReturn, "Enter", "Return"},
    {vk::kEscape, "Esc", "Escape"},
    {vk::kSpace, "Space", "space"},
    {vk::kPrior, "PgUp", "Page_Up"},
    {vk::kNext, "PgDn", "Page_Down"},
    {vk::kEnd, "End", "End"},
    {vk::kHome, "Home", "Home"},
    {vk::kLeft, "Left", "Left"},
    {vk::kUp, "Up", "Up"},
    {vk::kRight, "Right", "Right"},
    {vk::kDown, "Down", "Down"},
    {vk::kInsert, "Ins", "Insert"},
    {vk::kDelete, "Del", "Delete"},
    {vk::kMultiply, "Num *", "KP_Multiply"},
    {vk::kAdd, "Num +", "KP_Add"},
    {vk::kSubtract, "Num -", "KP_Subtract"},
    {vk::kDecimal, "Num .", "KP_Decimal"},
    {vk::kDivide, "Num /", "KP_Divide"},
};

}  // namespace

TKeyNames KeyNames(std::uint16_t key) {
  // Letter and digit codes equal their ASCII characters. Only the binding name is lowered: 'D'
  // gives "D" and "d".
  if (key >= 'A' && key <= 'Z')
    return {std::string(1, char(key)), std::string(1, char(key - 'A' + 'a'))};
  if (key >= '0' && key <= '9') return {std::string(1, char(key)), std::string(1, char(key))};
  // Covers 24 consecutive codes, F1 to F24: kF1 + 11 gives "F12" for both names.
  if (key >= vk::kF1 && key < vk::kF1 + 24) {
    const std::string name = "F" + std::to_string(key - vk::kF1 + 1);
    return {name, name};
  }
  // The offset from kNumpad0 is the digit itself, so kNumpad0 + 7 gives "Num 7" and "KP_7".
  if (key >= vk::kNumpad0 && key <= vk::kNumpad0 + 9) {
    const char digit = char('0' + key - vk::kNumpad0);
    return {std::string("Num ") + digit, std::string("KP_") + digit};
  }
  for (const NamedKey& k : kNamedKeys)
    if (k.key == key) return {k.text, k.keysym};
  return {};
}
