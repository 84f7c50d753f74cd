#include "platform/wm/Accessible.h"

#include "platform/backend/VirtualKeys.h"
#include "platform/gfx/Font.h"
#include "platform/wm/ControlTypes.h"

namespace {

std::string KeySymName(std::uint16_t key) {
  if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key - 'A' + 'a'));
  if (key >= '0' && key <= '9') return std::string(1, static_cast<char>(key));
  if (key >= vk::kF1 && key < vk::kF1 + 24) return "F" + std::to_string(key - vk::kF1 + 1);
  if (key >= vk::kNumpad0 && key <= vk::kNumpad0 + 9)
    return "KP_" + std::string(1, static_cast<char>('0' + key - vk::kNumpad0));
  switch (key) {
    case vk::kBack:
      return "BackSpace";
    case vk::kTab:
      return "Tab";
    case vk::kReturn:
      return "Return";
    case vk::kEscape:
      return "Escape";
    case vk::kSpace:
      return "space";
    case vk::kPrior:
      return "Page_Up";
    case vk::kNext:
      return "Page_Down";
    case vk::kEnd:
      return "End";
    case vk::kHome:
      return "Home";
    case vk::kLeft:
      return "Left";
    case vk::kUp:
      return "Up";
    case vk::kRight:
      return "Right";
    case vk::kDown:
      return "Down";
    case vk::kInsert:
      return "Insert";
    case vk::kDelete:
      return "Delete";
    default:
      return {};
  }
}

}  // namespace

std::string AccessibleShortCut(std::uint16_t shortCut) {
  std::string name = KeySymName(shortCut & 0xFF);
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
  while (end < parsed.text.size() && (static_cast<unsigned char>(parsed.text[end]) & 0xC0) == 0x80)
    ++end;
  std::string key = parsed.text.substr(parsed.accelerator, end - parsed.accelerator);
  if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z')
    key[0] = static_cast<char>(key[0] - 'A' + 'a');
  return key;
}
