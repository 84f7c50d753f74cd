#pragma once

#include <cstdint>
#include <string>

// A key's names: as the program shows it in shortcuts ("Del", "Num 0", "A") and as the desktop's
// key bindings spell it for screen readers ("Delete", "KP_0", "a"); both empty for a key that
// has no name.
struct TKeyNames {
  std::string text;
  std::string keysym;
};

TKeyNames KeyNames(std::uint16_t key);
