#pragma once

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "layout/ActionBars.h"
#include "layout/XPColorMap.h"
#include "platform/controls/DockableBar.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/Registration.h"
#include "platform/wm/WinControl.h"

class TActionManager;
class TCustomActionControl;
class TImageList;
class TInsertionMark;

// The direction a bar lays its items out in.
enum TBarOrientation { boLeftToRight, boRightToLeft, boTopToBottom, boBottomToTop };

// A bar that shows an item list of the layout: one control per item, laid out in a row (or a
// column), drawn in the "XP Style" with its colour map. The bar is a view: it keeps nothing of
// the layout but the controls it made, and makes them again from the list whenever the list's
// structure changes (RecreateControls). Bars never take the keyboard focus.
//
// An entry of the layout attaches itself to its bar (ActionClient); the items a bar shows are
// that entry's. A drop-down menu is a bar too, showing the sub-items of a heading.
//
// Customize mode (for the customizing layer): every item shows, hidden ones too, and draws as
// available; a press on the bar goes to OnCustomizeMouseDown instead of running anything; the
// selected item is framed; an insertion marker shows where a drop would land.
class TCustomActionBar : public TWinControl, public TDockableBar {
  COMANDOS_CLASS(TCustomActionBar, TWinControl)
 public:
  explicit TCustomActionBar(TComponent* owner);
  ~TCustomActionBar() override;

  TActionManager* ActionManager() const { return manager_; }
  void SetActionManager(TActionManager* manager);
  // The manager whose commands the bar runs and whose glyphs it draws: its ActionManager, else
  // its entry's.
  TActionManager* Manager() const;
  TXPColorMap& ColorMap() { return colorMap_; }
  const TXPColorMap& ColorMap() const { return colorMap_; }
  // Drops the colours the map holds and works them out from the desktop's colours again.
  void ResetColorMap();
  // Pixels between items, and between the items and the bar's edges.
  int Spacing() const { return spacing_; }
  void SetSpacing(int v);
  int HorzMargin() const { return horzMargin_; }
  void SetHorzMargin(int v);
  int VertMargin() const { return vertMargin_; }
  void SetVertMargin(int v);
  TBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TBarOrientation v);
  bool Vertical() const { return orientation_ == boTopToBottom || orientation_ == boBottomToTop; }
  // Whether the bar may be hidden (closing its floating window, the customization dialog).
  bool AllowHiding() const override { return allowHiding_; }
  void SetAllowHiding(bool v) { allowHiding_ = v; }

  // The entry whose items this bar shows; set by the entry.
  TActionBarItem* ActionClient() const { return entry_; }
  // The entry's Visible follows: a bar hidden by closing its floating window is hidden in the
  // layout as well, where the customization dialog shows it again.
  void SetVisible(bool v) override;
  // The list the controls are made from; nullptr when the bar shows nothing.
  TActionClients* Items() const { return items_; }
  // Drops the item controls and makes one for each item shown, in item order: every item in
  // customize mode, the visible ones otherwise. A bar attached to an entry takes the entry's
  // Color unless it is clDefault.
  virtual void RecreateControls();
  const std::vector<TCustomActionControl*>& ItemControls() const { return controls_; }
  TCustomActionControl* FindItemControl(const TActionClientItem* item) const;

  // What the item controls draw with.
  TImageList* Images() const;
  // The glyph size the items' list asks for, at the screen's scale: the glyph list's, or 32 by 32
  // without SmallIcons.
  gfx::Size GlyphSize() const;
  // Tooltips show: the bar is attached to an entry and the layout's ShowHints is on.
  bool ShowsHints() const;
  // Accelerators are underlined.
  virtual bool ShowAccelerators() const { return false; }

  // Customize mode.
  bool CustomizeMode() const { return customizeMode_; }
  virtual void SetCustomizeMode(bool v);
  TActionClientItem* SelectedItem() const { return selectedItem_; }
  void SetSelectedItem(TActionClientItem* item);
  // The item whose control lies at a client point; nullptr on the bar's empty part.
  TActionClientItem* ItemAt(gfx::Point p) const;
  // Where in Items() an item dropped at a client point lands: in front of the item under it
  // when the point is in the item's first half, after it otherwise; after the last control
  // that lies before the point on the empty part.
  int DropIndexAt(gfx::Point p) const;
  // Shows the insertion marker in front of the item at index in Items() (Count(): after the
  // last); -1 hides it.
  void SetInsertionMark(int index);
  int InsertionMark() const { return insertionMark_; }
  // A press on the bar or one of its items in customize mode: the item (nullptr on the empty
  // part) and the point in the bar's client coordinates.
  std::function<void(TCustomActionBar& bar, TActionClientItem* item, TMouseButton button,
                     gfx::Point p)>
      OnCustomizeMouseDown;
  // A key pressed in an open menu of this bar in customize mode: the menu, the key and its
  // modifiers. True when it was used; the menus may have closed by then.
  std::function<bool(TCustomActionBar& menu, std::uint16_t key, TShiftState shift)>
      OnCustomizeKeyDown;

  // The bar area moved the bar into a floating window or back. Docking sets the entry's
  // AutoSize False, floating sets it True; a floating bar sizes itself to its items.
  void DockedChanged(bool floating) override;

  // How menus opened from this bar appear.
  virtual bool MenuShadows() const { return true; }
  virtual int MenuAnimateDuration() const { return 150; }
  virtual bool MenuAnimated() const { return true; }

  void Paint(gfx::Canvas& canvas) override;
  bool CanFocus() const override { return false; }
  // A menu bar or a tool bar named by its caption (a drop-down menu's items belong elsewhere).
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CaptureLost() override;
  void Loaded() override;

  // What the layout says changed (the manager passes every change on to its bars).
  virtual void LayoutChanged(const TLayoutChange& change);

 protected:
  // The control the bar's kind makes for item.
  virtual TCustomActionControl* CreateControl(TActionClientItem& item) = 0;
  // The items that get a control, in order: every item in customize mode, the visible ones
  // otherwise.
  virtual std::vector<TActionClientItem*> ItemsToShow() const;
  // Places the controls in a row (or a column) from their natural sizes; a bar whose entry
  // has AutoSize, or that floats, first sizes itself to show them all.
  virtual void LayOutControls();
  // The size the bar needs to show every control.
  gfx::Size NeededSize() const;
  // Sets the list shown (a drop-down menu shows a heading's sub-items) and makes the controls.
  void SetItems(TActionClients* list);
  // A control's own state changed in a way that may change its size.
  void ControlResized();
  void Resize() override;
  void FontChanged() override;
  void ChangeScale(int m, int d) override;

 private:
  friend class TActionBarItem;
  friend class TActionManager;
  // Called by the entry when it attaches itself (or nullptr when it lets go).
  void AttachEntry(TActionBarItem* entry);
  void ClearControls();
  // Deletes every item control, the last made first; the bar's other state stays.
  void DeleteControls();
  bool Floating() const;
  // The sizes the controls ask for, by position, each measured when first needed in one
  // layout pass: measuring the caption is most of a control's share of a layout.
  using MeasuredSizes = std::vector<std::optional<gfx::Size>>;
  gfx::Size MeasuredSize(MeasuredSizes& sizes, std::size_t index) const;
  gfx::Size NeededSize(MeasuredSizes& sizes) const;
  // Drops the controls that show item or what is below it.
  void DropControlsOf(const TActionClientItem* item);

  TComponentRef<TActionManager> manager_{*this};
  TActionBarItem* entry_ = nullptr;
  TActionClients* items_ = nullptr;
  TXPColorMap colorMap_;
  Registration schemeListener_;
  int spacing_ = 0;
  int horzMargin_ = 1;
  int vertMargin_ = 1;
  TBarOrientation orientation_ = boLeftToRight;
  bool allowHiding_ = true;
  std::vector<TCustomActionControl*> controls_;
  // The control of each item shown, so that a change of one item costs the same in any bar.
  std::unordered_map<const TActionClient*, TCustomActionControl*> controlOf_;
  bool laying_ = false;  // LayOutControls is sizing the bar
  // The size the bar was given other than by sizing itself to its items: an auto-sized bar
  // grows beyond it while its items need more, and comes back to it when they need less.
  gfx::Size givenSize_;
  bool customizeMode_ = false;
  TActionClientItem* selectedItem_ = nullptr;
  int insertionMark_ = -1;
  TInsertionMark* mark_ = nullptr;
};
