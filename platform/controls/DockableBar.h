#pragma once

// What the bar area asks of a bar that can float in a window of its own. A band control that
// does not implement it floats at its current size and may always be hidden.
class TDockableBar {
 public:
  virtual ~TDockableBar() = default;

  // Whether closing the bar's floating window may hide the bar.
  virtual bool AllowHiding() const = 0;
  // The bar has just moved into a floating window (floating) or into the bar area. A bar that
  // sizes itself to its items while floating does so here; the floating window follows the
  // bar's size.
  virtual void DockedChanged(bool floating) = 0;
};
