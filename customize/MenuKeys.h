#pragma once

#include <cstdint>

#include "platform/wm/ControlTypes.h"

class TCustomActionBar;

// The keys that edit an open menu in customize mode, each acting on the menu's selected item:
// Del deletes it (asking first when it has sub-items), Ctrl+Up and Ctrl+Down move it one place
// (from the first place to the last and back), the keypad's minus puts a separator in front of
// it, and Ctrl+Right gives an item without a command, sub-items or separator caption one empty
// sub-item and opens it. What its ChangesAllowed forbids raises an error and changes nothing.
// True when key was one of these; a box that asks or tells closes the menus first.
bool CustomizeMenuKey(TCustomActionBar& menu, std::uint16_t key, TShiftState shift);
