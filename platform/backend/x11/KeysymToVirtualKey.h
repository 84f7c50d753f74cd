#pragma once

#include <cstdint>

namespace backend {

// The virtual-key code of an X keysym (the unshifted one of a key, so that Shift+A is still 'A');
// 0 for keys the platform has no code for.
std::uint16_t KeysymToVirtualKey(unsigned long keysym);

}  // namespace backend
