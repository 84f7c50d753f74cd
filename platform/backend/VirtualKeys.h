/*
 * Names the key codes that Event::key carries, for keys without a letter or digit of their own.
 * The namespace matters: vk::kShift is the key, 16, while backend::kShift is the modifier bit, 1.
 */
#pragma once

#include <cstdint>

// The platform's virtual-key codes. Letters and digits are their upper-case ASCII codes.
namespace vk {
// The function keys run without gaps, so F5 is kF1 + 4 = 116. The keypad digits likewise count up
// from kNumpad0, to 105.
constexpr std::uint16_t kBack = 8, kTab = 9, kReturn = 13, kShift = 16, kControl = 17,
                        kMenu = 18 /* Alt */, kPause = 19, kCapital = 20, kEscape = 27, kSpace = 32,
                        kPrior = 33, kNext = 34, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38,
                        kRight = 39, kDown = 40, kInsert = 45, kDelete = 46,
                        kApps = 93 /* context-menu key */, kNumpad0 = 96, kMultiply = 106,
                        kAdd = 107, kSeparator = 108, kSubtract = 109, kDecimal = 110,
                        kDivide = 111, kF1 = 112, kF2 = 113, kF3 = 114, kF4 = 115, kF5 = 116,
                        kF6 = 117, kF7 = 118, kF8 = 119, kF9 = 120, kF10 = 121, kF11 = 122,
                        kF12 = 123, kOem1 = 186, kOemPlus = 187, kOemComma = 188, kOemMinus = 189,
                        kOemPeriod = 190, kOem2 = 191, kOem3 = 192, kOem4 = 219 /* [ */,
                        kOem5 = 220 /* \ */, kOem6 = 221 /* ] */, kOem7 = 222 /* ' */;
}  // namespace vk
