#pragma once

#include <cstdint>

namespace backend {

// The virtual-key code of a keysym (the unshifted one of a key, so that Shift+A is still 'A');
// 0 for keys the platform has no code for. X and xkbcommon number keysyms alike, so both back
// ends give a key the same code.
std::uint16_t KeysymToVirtualKey(unsigned long keysym);

}  // namespace backend
