#pragma once

#include <memory>
#include <vector>

#include "layout/ActionControl.h"
#include "layout/CustomActionBar.h"

class TActionToolBar;

// A toolbar button: flat, with its glyph (raised under the pointer) and, as the list's
// CaptionOptions and the item's ShowCaption ask, its caption on the side GlyphLayout gives; an
// item without a glyph always shows its caption. A heading's button has an arrow part and drops
// its sub-items down as a menu; a separator is a line. Its tooltip is its command's.
class TToolButtonControl : public TCustomActionControl {
 public:
  static constexpr int kPadding = 3;
  static constexpr int kGlyphGap = 4;

  TToolButtonControl(TActionToolBar& bar, TActionClientItem& item);

  // Whether the caption shows beside the glyph.
  bool ShowsCaption() const;
  gfx::Size CalcSize() const override;
  void Paint(gfx::Canvas& canvas) override;
  std::string TooltipText(gfx::Point clientPos) const override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CaptureLost() override;
  // A push button described by its tooltip; its action does what a click does.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  bool DoAccessibleAction() override;

 private:
  bool DropsDown() const { return !Action() && HasSubItems(); }

  TActionToolBar& toolBar_;
  bool hot_ = false;
  bool pressed_ = false;
  bool pressedOver_ = false;
};

// The narrow button at the end of a toolbar whose entry has AutoSize False; it drops down the
// buttons that do not fit, and the layout's "&Add or Remove Buttons" and "Reset Toolbar".
class TMoreButtonsControl : public TControl {
 public:
  static constexpr int kWidth = 13;  // across the bar, at the design's resolution
  static int StandardWidth();        // and on the screen

  explicit TMoreButtonsControl(TActionToolBar& bar);

  void Paint(gfx::Canvas& canvas) override;
  std::string TooltipText(gfx::Point clientPos) const override { return "More Buttons"; }
  // The push button "More Buttons", whose menu's items are its children.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  void GetAccessibleChildren(std::vector<TControl*>& children) const override;
  bool DoAccessibleAction() override;
  void MouseEnter() override;
  void MouseLeave() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

 private:
  TActionToolBar& bar_;
  bool hot_ = false;
};

// The toolbar. While its entry has AutoSize it grows to show every button; otherwise it keeps
// its size, ends with the "More Buttons" button, and hides the buttons that do not fit: the one
// used longest ago while its list has HideUnused (never the first), else the last one.
class TActionToolBar : public TCustomActionBar {
  COMANDOS_CLASS(TActionToolBar, TCustomActionBar)
 public:
  explicit TActionToolBar(TComponent* owner);
  ~TActionToolBar() override;

  TMoreButtonsControl* MoreButtons() const { return moreButtons_; }
  // The items whose buttons are hidden for want of room, in order.
  std::vector<TActionClientItem*> HiddenItems() const;
  // Drops the "More Buttons" menu down.
  void DropMoreButtons();

  // Docked, the bar keeps its size and ends with "More Buttons": it widens by that button, so
  // that the buttons it showed while floating all show still.
  void DockedChanged(bool floating) override;

 protected:
  TCustomActionControl* CreateControl(TActionClientItem& item) override;
  void LayOutControls() override;

 private:
  bool KeepsSize() const;
  // Which buttons fit; the others are hidden.
  void FitButtons(int room);
  void ChooseFromMore(TActionClientItem& chosen);
  bool CheckedInMore(const TActionClientItem& item) const;

  TMoreButtonsControl* moreButtons_ = nullptr;
  // The "More Buttons" menu's own items: copies of the hidden buttons' items, then the
  // layout's entries. Kept until the next time the menu drops down.
  std::unique_ptr<TActionClients> moreItems_;
  std::vector<TActionClientItem*> moreSources_;  // the hidden items the copies stand for
  TActionClientItem* addRemove_ = nullptr;       // the "&Add or Remove Buttons" heading
  TActionClientItem* reset_ = nullptr;           // "Reset Toolbar"
};
