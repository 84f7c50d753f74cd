#pragma once

#include <string>

// One open level of a menu as the keys and the mouse move in it: its items by index, in the order
// shown, one of them (or none, -1) selected. The menu's own kind says what its items are and
// draws them.
class TMenuLevel {
 public:
  virtual ~TMenuLevel() = default;

  virtual int ItemCount() const = 0;
  // What the mouse and the keys may select (no separator, and for some menus no disabled
  // item); false for an index outside the menu.
  virtual bool Selectable(int i) const = 0;
  // A selected item may open or be chosen only when enabled.
  virtual bool ItemEnabled(int i) const = 0;
  // It opens a submenu rather than being chosen.
  virtual bool HasSubmenu(int i) const = 0;
  // The caption, whose accelerator the keys may type.
  virtual std::string ItemCaption(int i) const = 0;
  virtual int Selected() const = 0;
  virtual void SetSelected(int i) = 0;

  // The next selectable item after from in direction step (1 or -1), wrapping round; from -1
  // starts before the first (or after the last). -1 when there is none.
  int NextSelectable(int from, int step) const;
  // Whether Enter on item i opens its submenu.
  bool OpensSubmenu(int i) const { return Selectable(i) && ItemEnabled(i) && HasSubmenu(i); }
};
