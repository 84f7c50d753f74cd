#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct xkb_context;
struct xkb_keymap;
struct xkb_state;
struct xkb_compose_table;
struct xkb_compose_state;

namespace backend {

// The keyboard as the compositor describes it (an xkb keymap and the modifiers it tells),
// turned into the platform's keys, shift state and typed text. Dead keys and compose sequences
// go through the locale's compose table: the keys of a sequence are not reported, and the
// character they make comes as a key of code 0 with that text, as the X input method does.
class XkbKeyboard {
 public:
  struct Key {
    std::uint16_t key = 0;    // virtual-key code; 0 for a composed character
    std::uint32_t shift = 0;  // kShift, kCtrl, kAlt as they are with this key
    std::string text;         // what it types; empty with Ctrl or Alt and for control keys
    bool repeats = false;     // held down, it repeats
  };

  // Throws Exception when xkbcommon cannot start.
  XkbKeyboard();
  ~XkbKeyboard();
  XkbKeyboard(const XkbKeyboard&) = delete;
  XkbKeyboard& operator=(const XkbKeyboard&) = delete;

  // A keymap in the text form; false (and the old one kept) when it does not compile. The one
  // in use again is not compiled again.
  bool SetKeymap(std::string_view text);
  // A keymap of the system's rules by names, for tests ("us", "intl").
  bool SetKeymapByNames(const char* layout, const char* variant);
  bool HasKeymap() const { return state_ != nullptr; }
  void SetModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                    std::uint32_t group);
  // A key (the compositor's code: the evdev one) pressed or released; nothing when the key is
  // part of a compose sequence or has neither a code nor text. A repeat does not compose.
  std::optional<Key> Press(std::uint32_t code, bool repeat = false);
  std::optional<Key> Release(std::uint32_t code);
  std::uint32_t Shift() const;  // of the modifiers held now

 private:
  std::uint16_t VirtualKey(std::uint32_t xkbCode) const;
  std::uint32_t ShiftFollowing(std::uint16_t key, bool press) const;
  void UseKeymap(xkb_keymap* keymap);
  xkb_keymap* Compile(std::string_view text) const;

  xkb_context* context_ = nullptr;
  xkb_keymap* keymap_ = nullptr;
  xkb_state* state_ = nullptr;
  std::optional<std::size_t> keymapDigest_;    // of the text of the keymap in use, if one
  xkb_compose_table* composeTable_ = nullptr;  // none when the locale has no table
  xkb_compose_state* compose_ = nullptr;
};

}  // namespace backend
