/*
 * Turns the compositor's key codes into virtual keys, shift bits and typed text through xkbcommon.
 * Press and Release give nothing until a keymap is set; SetModifiers feeds the state that they and
 * Shift read. Press also runs symbols through the compose state, so a dead-key sequence yields
 * nothing until it completes. keymap_ and state_ are replaced as a pair, so testing state_ answers
 * for both.
 */
#include "platform/backend/wayland/XkbKeyboard.h"

#include <xkbcommon/xkbcommon-compose.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "platform/backend/Backend.h"
#include "platform/backend/KeysymToVirtualKey.h"
#include "platform/backend/TextEncoding.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/core/Exception.h"

namespace backend {

namespace {

// The compositor's codes are the kernel's; xkb's are those plus 8, as on X.
constexpr std::uint32_t kXkbCodeOffset = 8;

// The first variable set wins, in the order the C library uses; an empty one counts as unset, so
// LC_ALL="" falls through to LC_CTYPE.
const char* Locale() {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"})
    if (const char* value = std::getenv(name); value && *value) return value;
  return "C";
}

}  // namespace

XkbKeyboard::XkbKeyboard() {
  context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  if (!context_) throw Exception("cannot start xkbcommon");
  // Our text is UTF-8 throughout: a locale of another code set (or none) composes as the
  // UTF-8 one does.
  for (const char* locale : {Locale(), "C.UTF-8", "en_US.UTF-8"}) {
    composeTable_ =
        xkb_compose_table_new_from_locale(context_, locale, XKB_COMPOSE_COMPILE_NO_FLAGS);
    if (composeTable_) break;
  }
  // Created only when one of the locales has a table; Press and UseKeymap test compose_ before
  // using it.
  if (composeTable_) compose_ = xkb_compose_state_new(composeTable_, XKB_COMPOSE_STATE_NO_FLAGS);
}

XkbKeyboard::~XkbKeyboard() {
  // xkbcommon's unref functions accept null, so parts that were never created need no test.
  xkb_compose_state_unref(compose_);
  xkb_compose_table_unref(composeTable_);
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  xkb_context_unref(context_);
}

// Takes over the caller's reference to keymap. A null keymap, or one that gets no state, leaves
// the current pair in place. The new state starts with no modifiers and the first group until
// SetModifiers is called.
void XkbKeyboard::UseKeymap(xkb_keymap* keymap) {
  if (!keymap) return;
  xkb_state* state = xkb_state_new(keymap);
  if (!state) {
    xkb_keymap_unref(keymap);
    return;
  }
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  keymap_ = keymap;
  state_ = state;
  // A half-typed sequence does not carry over into the new keymap.
  if (compose_) xkb_compose_state_reset(compose_);
}

xkb_keymap* XkbKeyboard::Compile(std::string_view text) const {
  return xkb_keymap_new_from_buffer(context_, text.data(), text.size(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                    XKB_KEYMAP_COMPILE_NO_FLAGS);
}

bool XkbKeyboard::SetKeymap(std::string_view text) {
  // The compositor sends its keymap again as another keyboard becomes the seat's.
  const std::size_t digest = std::hash<std::string_view>{}(text);
  if (state_ && keymapDigest_ == digest) return true;
  // Compiling takes some hundreds of kilobytes, as the old keymap does: that one goes first,
  // kept as its text for when the new one does not compile.
  const std::unique_ptr<char, decltype(&std::free)> old(
      keymap_ ? xkb_keymap_get_as_string(keymap_, XKB_KEYMAP_FORMAT_TEXT_V1) : nullptr, &std::free);
  // Goes back together with the old keymap, so that its text is still recognised if sent again.
  const std::optional<std::size_t> oldDigest = keymapDigest_;
  xkb_state_unref(state_);
  xkb_keymap_unref(keymap_);
  state_ = nullptr;
  keymap_ = nullptr;
  keymapDigest_.reset();
  UseKeymap(Compile(text));
  if (state_) {
    keymapDigest_ = digest;
    return true;
  }
  // Typing goes on with the old keymap, but the result is still false: the text given was not
  // taken.
  if (old) UseKeymap(Compile(old.get()));
  if (state_) keymapDigest_ = oldDigest;
  return false;
}

bool XkbKeyboard::SetKeymapByNames(const char* layout, const char* variant) {
  // The null entries are rules, model and options, for which xkbcommon takes its defaults.
  const xkb_rule_names names = {nullptr, nullptr, layout, variant, nullptr};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  if (!keymap) return false;
  UseKeymap(keymap);
  // This keymap came from no text. A digest left from an earlier one would make SetKeymap skip
  // that text when it is sent again.
  keymapDigest_.reset();
  return state_ != nullptr;
}

void XkbKeyboard::SetModifiers(std::uint32_t depressed, std::uint32_t latched, std::uint32_t locked,
                               std::uint32_t group) {
  // The group goes in as the locked layout, with the depressed and latched ones zero, so that the
  // layouts' sum is the group itself.
  if (state_) xkb_state_update_mask(state_, depressed, latched, locked, 0, 0, group);
}

std::uint32_t XkbKeyboard::Shift() const {
  if (!state_) return 0;
  const auto active = [&](const char* name) {
    // Above zero, because a keymap without such a modifier answers -1.
    return xkb_state_mod_name_is_active(state_, name, XKB_STATE_MODS_EFFECTIVE) > 0;
  };
  std::uint32_t shift = 0;
  if (active(XKB_MOD_NAME_SHIFT)) shift |= kShift;
  if (active(XKB_MOD_NAME_CTRL)) shift |= kCtrl;
  if (active(XKB_MOD_NAME_ALT)) shift |= kAlt;
  return shift;
}

// The compositor tells the modifiers after the key that changes them: a modifier's own key
// carries the state it makes, as on X.
std::uint32_t XkbKeyboard::ShiftFollowing(std::uint16_t key, bool press) const {
  std::uint32_t shift = Shift();
  const auto follow = [&](std::uint16_t vkCode, std::uint32_t bit) {
    // Pressing Shift alone finds Shift() still 0 and reports kShift; its release finds the bit
    // still set and clears it.
    if (key == vkCode) shift = press ? shift | bit : shift & ~bit;
  };
  follow(vk::kShift, kShift);
  follow(vk::kControl, kCtrl);
  follow(vk::kMenu, kAlt);
  return shift;
}

// The unshifted symbol names the key; the keypad's depends on Num Lock.
std::uint16_t XkbKeyboard::VirtualKey(std::uint32_t xkbCode) const {
  // Needs state_ and keymap_; Press and Release test before calling. Level 0 is read in the key's
  // current layout, so Shift+1 on a US layout still names the 1 key.
  const xkb_keysym_t* syms = nullptr;
  const xkb_layout_index_t layout = xkb_state_key_get_layout(state_, xkbCode);
  xkb_keysym_t symbol = XKB_KEY_NoSymbol;
  if (layout != XKB_LAYOUT_INVALID &&
      xkb_keymap_key_get_syms_by_level(keymap_, xkbCode, layout, 0, &syms) > 0) {
    symbol = syms[0];
  }
  if (symbol >= XKB_KEY_KP_Space && symbol <= XKB_KEY_KP_Equal)
    symbol = xkb_state_key_get_one_sym(state_, xkbCode);
  return KeysymToVirtualKey(symbol);
}

// Gives nullopt when there is nothing to report: no keymap, a key taken into an unfinished or
// broken sequence, or neither a virtual key nor text.
std::optional<XkbKeyboard::Key> XkbKeyboard::Press(std::uint32_t code, bool repeat) {
  if (!state_) return {};
  const std::uint32_t xkbCode = code + kXkbCodeOffset;
  Key k;
  k.key = VirtualKey(xkbCode);
  k.shift = ShiftFollowing(k.key, true);
  k.repeats = xkb_keymap_key_repeats(keymap_, xkbCode) != 0;
  const xkb_keysym_t symbol = xkb_state_key_get_one_sym(state_, xkbCode);
  // Repeats are not fed, or a held dead key would go on composing with itself. Modifier keys are
  // ignored by the feed, so Shift can be pressed in mid-sequence; they go on to the plain path
  // below.
  if (compose_ && !repeat &&
      xkb_compose_state_feed(compose_, symbol) == XKB_COMPOSE_FEED_ACCEPTED) {
    switch (xkb_compose_state_get_status(compose_)) {
      case XKB_COMPOSE_COMPOSING:
        return {};
      case XKB_COMPOSE_CANCELLED:
        // The key that breaks a sequence is swallowed with it; the reset lets the next key start
        // afresh.
        xkb_compose_state_reset(compose_);
        return {};
      case XKB_COMPOSE_COMPOSED: {
        // Asked with no buffer, xkbcommon gives the length without the closing NUL, which it still
        // writes: "é" is length 2, needs 3 bytes and is cut back to 2.
        const int length = xkb_compose_state_get_utf8(compose_, nullptr, 0);
        std::string text(static_cast<std::size_t>(std::max(0, length)) + 1, '\0');
        xkb_compose_state_get_utf8(compose_, text.data(), text.size());
        text.resize(static_cast<std::size_t>(std::max(0, length)));
        xkb_compose_state_reset(compose_);
        // The text belongs to the whole sequence, not its last key: dead acute then e reports "é"
        // and no E key, and holding e does not repeat it.
        k.key = 0;
        k.repeats = false;
        k.text = TypedText(std::move(text));
        if (k.text.empty()) return {};
        return k;
      }
      case XKB_COMPOSE_NOTHING:
        break;
    }
  }
  // With Ctrl or Alt held a key is a command, not typing.
  if (!(Shift() & (kCtrl | kAlt))) {
    const int length = xkb_state_key_get_utf8(state_, xkbCode, nullptr, 0);
    std::string text(static_cast<std::size_t>(std::max(0, length)) + 1, '\0');
    xkb_state_key_get_utf8(state_, xkbCode, text.data(), text.size());
    text.resize(static_cast<std::size_t>(std::max(0, length)));
    k.text = TypedText(std::move(text));
  }
  // A key with no virtual key still counts when it types something.
  if (k.key == 0 && k.text.empty()) return {};
  return k;
}

// Leaves the compose state alone, so a key that Press swallowed can still report its release here.
std::optional<XkbKeyboard::Key> XkbKeyboard::Release(std::uint32_t code) {
  if (!state_) return {};
  Key k;
  k.key = VirtualKey(code + kXkbCodeOffset);
  k.shift = ShiftFollowing(k.key, false);
  if (k.key == 0) return {};
  return k;
}

}  // namespace backend
