/*
 * Holds KeysymToVirtualKey to a table of X11 keysyms and the key codes they must give. Letters of
 * either case give the capital's code, the right-hand Alt and Control give the general ones, and a
 * keysym with no code of its own gives 0.
 */
#include "platform/backend/KeysymToVirtualKey.h"

#include <gtest/gtest.h>

#include "platform/backend/VirtualKeys.h"

#include <X11/keysym.h>

namespace backend {
namespace {

TEST(KeysymToVirtualKey, KeysGetThePlatformsCodes) {
  struct Case {
    unsigned long keysym;
    std::uint16_t key;
  };
  const Case cases[] = {
      {XK_a, 'A'},
      {XK_z, 'Z'},
      {XK_Q, 'Q'},
      {XK_0, '0'},
      {XK_9, '9'},
      {XK_F1, vk::kF1},
      {XK_F12, vk::kF12},
      {XK_KP_0, vk::kNumpad0},
      {XK_KP_7, vk::kNumpad0 + 7},
      {XK_KP_End, vk::kEnd},  // the keypad without Num Lock
      {XK_KP_Delete, vk::kDelete},
      {XK_KP_Enter, vk::kReturn},
      {XK_KP_Add, vk::kAdd},
      {XK_ISO_Left_Tab, vk::kTab},  // Shift+Tab
      {XK_Menu, vk::kApps},
      {XK_Alt_R, vk::kMenu},
      {XK_Meta_L, vk::kMenu},
      {XK_Control_R, vk::kControl},
      {XK_Prior, vk::kPrior},
      {XK_comma, vk::kOemComma},
      {XK_apostrophe, vk::kOem7},
      {XK_ccedilla, 0},  // a layout's own letter: text only
      {XK_ISO_Level3_Shift, 0},
      {XK_F13, 0},
  };
  for (const Case& c : cases) {
    // The failing keysym is printed in hexadecimal, the way keysym.h writes it.
    EXPECT_EQ(KeysymToVirtualKey(c.keysym), c.key) << std::hex << c.keysym;
  }
}

}  // namespace
}  // namespace backend
