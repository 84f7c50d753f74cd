// The keyboard as a compositor describes it, without a compositor: keymaps of the system's rules.
#include "platform/backend/wayland/XkbKeyboard.h"

#include <linux/input-event-codes.h>
#include <stdlib.h>

#include <xkbcommon/xkbcommon.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/VirtualKeys.h"

namespace backend {
namespace {

// The real modifiers' masks in the system's keymaps, as a compositor tells them.
constexpr std::uint32_t kShiftMask = 1, kControlMask = 4, kAltMask = 8, kNumLockMask = 16,
                        kLevel3Mask = 128;

class XkbKeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Composing follows the locale; the test's is the UTF-8 one whatever runs it.
    setenv("LC_ALL", "C.UTF-8", 1);
    keyboard_ = std::make_unique<XkbKeyboard>();
    if (!keyboard_->SetKeymapByNames("us", "intl"))
      GTEST_SKIP() << "the system's keyboard rules (xkb-data) are not installed";
  }
  void TearDown() override { unsetenv("LC_ALL"); }

  std::unique_ptr<XkbKeyboard> keyboard_;
};

TEST_F(XkbKeyboardTest, KeysGetThePlatformsCodesShiftStateAndText) {
  struct Case {
    const char* name;
    std::uint32_t mods;
    std::uint32_t code;
    std::uint16_t key;
    std::uint32_t shift;
    const char* text;
  };
  const Case cases[] = {
      {"letter", 0, KEY_A, 'A', 0, "a"},
      {"shifted letter", kShiftMask, KEY_A, 'A', kShift, "A"},
      {"command key", kControlMask, KEY_X, 'X', kCtrl, ""},
      {"alt key", kAltMask, KEY_F, 'F', kAlt, ""},
      {"function key", 0, KEY_F5, vk::kF5, 0, ""},
      {"return", 0, KEY_ENTER, vk::kReturn, 0, ""},
      {"keypad with num lock", kNumLockMask, KEY_KP1, vk::kNumpad0 + 1, 0, "1"},
      {"keypad without", 0, KEY_KP1, vk::kEnd, 0, ""},
      {"third level", kLevel3Mask, KEY_COMMA, vk::kOemComma, 0, "ç"},
      {"shift key itself", 0, KEY_LEFTSHIFT, vk::kShift, kShift, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    keyboard_->SetModifiers(c.mods & ~kNumLockMask, 0, c.mods & kNumLockMask, 0);
    const std::optional<XkbKeyboard::Key> key = keyboard_->Press(c.code);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->key, c.key);
    EXPECT_EQ(key->shift, c.shift);
    EXPECT_EQ(key->text, c.text);
    keyboard_->Release(c.code);
  }
}

TEST_F(XkbKeyboardTest, DeadKeysComposeACharacterTheirKeysDoNotReport) {
  std::string typed;
  std::vector<std::uint16_t> keys;
  const auto type = [&](std::uint32_t mods, std::uint32_t code) {
    keyboard_->SetModifiers(mods, 0, 0, 0);
    if (const std::optional<XkbKeyboard::Key> key = keyboard_->Press(code)) {
      typed += key->text;
      keys.push_back(key->key);
    }
    keyboard_->Release(code);
  };
  type(0, KEY_A);                // a
  type(kLevel3Mask, KEY_COMMA);  // ç
  type(kShiftMask, KEY_GRAVE);   // dead tilde
  type(0, KEY_A);                // ã
  type(0, KEY_O);                // o
  type(0, KEY_APOSTROPHE);       // dead acute
  type(0, KEY_E);                // é
  EXPECT_EQ(typed, "açãoé");
  // A composed character comes as text alone, with no key.
  EXPECT_EQ(keys, (std::vector<std::uint16_t>{'A', vk::kOemComma, 0, 'O', 0}));
}

TEST_F(XkbKeyboardTest, AKeymapThatDoesNotCompileKeepsTheOldOne) {
  EXPECT_FALSE(keyboard_->SetKeymap("xkb_keymap { nonsense"));
  EXPECT_FALSE(keyboard_->SetKeymap(""));
  ASSERT_TRUE(keyboard_->HasKeymap());
  EXPECT_EQ(keyboard_->Press(KEY_A)->text, "a");
}

// The old keymap goes while the new one compiles: what it is kept as still has its dead keys
// (the international layout's apostrophe), and a keymap given twice works as once.
TEST_F(XkbKeyboardTest, TheKeymapKeptAfterOneThatDoesNotCompileIsTheOldOneWhole) {
  EXPECT_FALSE(keyboard_->SetKeymap("xkb_keymap { nonsense"));
  EXPECT_FALSE(keyboard_->Press(KEY_APOSTROPHE));
  const std::optional<XkbKeyboard::Key> composed = keyboard_->Press(KEY_E);
  ASSERT_TRUE(composed);
  EXPECT_EQ(composed->text, "é");

  xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  const xkb_rule_names names = {nullptr, nullptr, "us", nullptr, nullptr};
  xkb_keymap* keymap = xkb_keymap_new_from_names(context, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
  ASSERT_TRUE(keymap);
  char* text = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
  const std::string plainUs = text;
  std::free(text);
  xkb_keymap_unref(keymap);
  xkb_context_unref(context);
  EXPECT_TRUE(keyboard_->SetKeymap(plainUs));
  EXPECT_TRUE(keyboard_->SetKeymap(plainUs));
  EXPECT_EQ(keyboard_->Press(KEY_APOSTROPHE)->text, "'");
  EXPECT_FALSE(keyboard_->SetKeymap("xkb_keymap { nonsense"));
  EXPECT_EQ(keyboard_->Press(KEY_APOSTROPHE)->text, "'");
}

}  // namespace
}  // namespace backend
