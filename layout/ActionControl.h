#pragma once

#include "layout/ActionClients.h"
#include "platform/wm/Control.h"

class TCustomActionBar;
class TCustomAction;

// The control that shows one item of a bar: a menu button, a toolbar button, a menu item. It
// reads what it shows from the item and the item's command whenever it paints, and hears of
// their changes through its bar (Refresh). It never touches its item once it is going: the
// bar drops it before the item goes.
class TCustomActionControl : public TControl {
 public:
  TCustomActionControl(TCustomActionBar& bar, TActionClientItem& item);

  TActionClientItem& ActionClient() const { return item_; }
  TCustomActionBar& ActionBar() const { return bar_; }
  TCustomAction* Action() const { return item_.Action(); }

  // The size the control would like to have.
  virtual gfx::Size CalcSize() const = 0;
  // Takes over the availability of the item's command and repaints.
  virtual void Refresh();
  // The command's own: a bar of many items keeps no copy of it for each.
  const std::string& Hint() const override;
  // Drawn highlighted: under the pointer, or the selection of an open menu.
  bool Selected() const { return selected_; }
  void SetSelected(bool v);
  // Available: a command that is, or sub-items of which one is visible; in customize mode
  // every item draws as available.
  virtual bool Available() const;
  // The item has sub-items that a menu would show.
  bool HasSubItems() const;
  // The glyph shown: ShowGlyph on, a glyph list, and an index inside it.
  bool HasGlyph() const;

  // The idle pass: the command re-evaluates its availability (not in customize mode).
  void InitiateAction() override;
  // In customize mode a press goes to the bar's customizing instead.
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

  // Assistive technology reads the item: its caption without "&", its command's long hint, its
  // availability; the items of a menu this control dropped down are its children.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  void GetAccessibleChildren(std::vector<TControl*>& children) const override;

  // Size last given by the bar's layout, to tell when a change needs a new layout.
  gfx::Size LaidOutSize() const { return laidOut_; }
  void SetLaidOutSize(gfx::Size s) { laidOut_ = s; }

 protected:
  // Draws the item's glyph with its top-left at p, in the form its state asks for.
  void DrawGlyph(gfx::Canvas& canvas, gfx::Point p, bool raised) const;
  // Draws the selection frame of customize mode round the whole control.
  void DrawCustomizeFrame(gfx::Canvas& canvas) const;

 private:
  TCustomActionBar& bar_;
  TActionClientItem& item_;
  bool selected_ = false;
  gfx::Size laidOut_;
};
