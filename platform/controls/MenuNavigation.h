#pragma once

#include <cstdint>

#include "platform/controls/MenuLevel.h"
#include "platform/gfx/Geometry.h"

// How the keys move through an open menu and its submenus, whatever kind of menu it is: the
// arrows, Home and End step through the deepest level's selectable items, Right opens the
// selected item's submenu, Left and Escape close the deepest submenu, Enter opens or chooses,
// and an accelerator selects its item (one item: opens or chooses it; several: each press
// selects the next). Level 0 is the menu itself, each open submenu one more. A menu kind keeps
// its levels and says what opening, closing and choosing do.
class TMenuNavigation {
 public:
  virtual ~TMenuNavigation() = default;

  virtual int LevelCount() const = 0;
  virtual TMenuLevel& Level(int level) const = 0;
  // The deepest level whose window holds the pointer at p, in the coordinates the menu's kind
  // follows it in; -1 when none does.
  int LevelAt(gfx::Point p) const;

  // A navigation key on the deepest level; false when key is none of them.
  bool NavigationKey(std::uint16_t key);
  // The accelerator ch (upper case) typed on the deepest level.
  void Accelerator(char32_t ch);
  // Enter on item index of level: opens its submenu or chooses it, if it may.
  void Activate(int level, int index);

  // Opens the submenu of level's selected item as the next level (closing any deeper one),
  // selecting its first item with selectFirst.
  virtual void OpenSubmenu(int level, bool selectFirst) = 0;
  // Closes level and every level deeper.
  virtual void CloseFrom(int level) = 0;

 protected:
  virtual void Choose(int level, int index) = 0;
  virtual bool LevelHolds(int level, gfx::Point p) const = 0;
  // Left on the first level (step -1), or Right on an item with no submenu (step 1): nothing,
  // unless the menu hangs from a bar whose headings the keys move between.
  virtual void PastTheSubmenus(int step) {}
  // Escape on the first level.
  virtual void EscapeFromTheMenu() = 0;
};
