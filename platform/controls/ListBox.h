#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/CustomEdit.h"
#include "platform/controls/Strings.h"
#include "platform/wm/WinControl.h"

class TScrollBar;

enum TListBoxStyle { lbStandard, lbOwnerDrawFixed };

// How a row is to be drawn, a set.
using TOwnerDrawState = std::uint32_t;
constexpr TOwnerDrawState odSelected = 1, odDisabled = 2, odFocused = 4;

// A list of rows in a sunken frame, one row (or, with MultiSelect, several) selected. A vertical
// scroll bar shows when the rows do not all fit; the wheel, the bar and the keys scroll, and the
// keys and the mouse keep the focused row in view.
//
// Selection: a click selects the row under the pointer. With MultiSelect and ExtendedSelect (the
// desktop's usual kind) Ctrl+click toggles a row, Shift+click and Shift+arrows select the range
// from the anchor, Ctrl+arrows move the focus alone and Ctrl+Space toggles the focused row; with
// MultiSelect alone a click or Space toggles a row and the arrows move the focus. A plain press on
// one of several selected rows keeps them selected until the button comes up without a drag, so
// that they can be dragged together.
//
// ItemIndex is the focused row (the selected one without MultiSelect), -1 for none. OnClick
// follows every press on a row and every move of the focus by the keys; changes the program
// makes do not fire it.
class TCustomListBox : public TWinControl {
  COMANDOS_CLASS(TCustomListBox, TWinControl)
 public:
  // rect is in the list's client coordinates; the canvas is clipped to the rows' area, and the
  // row's background is already filled (highlighted when selected).
  using TDrawItemEvent = std::function<void(TCustomListBox& list, gfx::Canvas& canvas, int index,
                                            gfx::Rect rect, TOwnerDrawState state)>;
  // The pointer moved a few pixels with the left button held after a press on row index. The
  // list stops its own tracking; the handler may take the mouse capture for a drag.
  using TStartDragEvent = std::function<void(TCustomListBox& list, int index)>;
  // What an owner-drawn row says it shows, for screen readers.
  using TItemTextEvent = std::function<std::string(const TCustomListBox& list, int index)>;

  static constexpr int kDragThreshold = 4;  // pixels, as the desktop counts a drag
  static constexpr int kWheelRows = 3;      // rows a wheel notch scrolls

  explicit TCustomListBox(TComponent* owner);

  TStrings& Items() { return items_; }
  const TStrings& Items() const { return items_; }
  int Count() const { return items_.Count(); }

  int ItemIndex() const { return itemIndex_; }
  // Selects that row alone (none for -1) and brings it into view.
  void SetItemIndex(int v);
  bool MultiSelect() const { return multiSelect_; }
  void SetMultiSelect(bool v);
  bool ExtendedSelect() const { return extendedSelect_; }
  void SetExtendedSelect(bool v) { extendedSelect_ = v; }
  bool Selected(int i) const;
  void SetSelected(int i, bool v);
  int SelCount() const;
  void ClearSelection();
  void SelectAll();  // with MultiSelect

  // The first row shown.
  int TopIndex() const { return topIndex_; }
  void SetTopIndex(int v);
  // The height of a row with lbOwnerDrawFixed; standard rows are as high as the font's line.
  int ItemHeight() const { return itemHeight_; }
  void SetItemHeight(int v);
  int RowHeight() const;
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle v);
  // bsSingle: the sunken frame; bsNone: none.
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  bool Sorted() const { return items_.Sorted(); }
  void SetSorted(bool v) { items_.SetSorted(v); }

  // Rows that fit whole (at least one).
  int VisibleRows() const;
  // The row at a client point: -1 off the rows when existing, else the count below the last.
  int ItemAtPos(gfx::Point p, bool existing) const;
  // Row i's rectangle in client coordinates, wherever it is scrolled to.
  gfx::Rect ItemRect(int i) const;
  // The area the rows are drawn in: inside the frame, left of the scroll bar.
  gfx::Rect ItemsRect() const;
  void ScrollIntoView(int i);
  const TScrollBar& ScrollBar() const { return *scrollBar_; }

  TNotifyEvent OnClick;
  TDrawItemEvent OnDrawItem;
  // Without it a row reads as its string in Items.
  TItemTextEvent OnItemText;
  TStartDragEvent OnStartDrag;

  void Paint(gfx::Canvas& canvas) override;
  // A list box named by its label, its rows its items; a row's action is a click on it.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  int AccessibleItemCount() const override { return Count(); }
  void GetAccessibleItemInfo(int item, TAccessibleInfo& info) const override;
  gfx::Rect AccessibleItemRect(int item) const override { return ItemRect(item); }
  bool DoAccessibleItemAction(int item) override;
  int AccessibleFocusedItem() const override { return ItemIndex(); }
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CaptureLost() override;
  bool MouseWheel(TShiftState shift, int delta, int x, int y) override;
  TWantKeys WantsKeys() const override { return wkArrows | wkChars; }
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void KeyPress(const std::string& utf8) override;
  void Loaded() override;

 protected:
  // The rows changed: per-row state follows here (derived lists keep their own, then call this).
  virtual void ItemsChanged(const TStrings::Change& change);
  // Draws row index in rect: the background, the text (or OnDrawItem with lbOwnerDrawFixed)
  // and the focus rectangle.
  virtual void DrawItem(gfx::Canvas& canvas, int index, gfx::Rect rect, TOwnerDrawState state);
  virtual void Click() { OnClick(this); }
  // The row the focus rectangle is on: ItemIndex, or the first row when none is focused.
  int CaretRow() const;
  // The user moved the focus to row i as the keys do with these modifiers.
  void KeyboardSelect(int i, TShiftState shift);
  void Resize() override;
  void FontChanged() override;
  void ChangeScale(int m, int d) override;

 private:
  // Every row selected or not; the focus (and anchor) on caret.
  void SelectOnly(int i);
  void SelectRange(int from, int to, bool keepOthers);
  void SetCaret(int i);
  int RowAtY(int y) const;
  int BorderWidth() const;  // nearest existing row, for drags past the ends
  void UpdateScrollBar();
  void EndTracking();

  TStrings items_;
  std::vector<bool> selected_;  // per row, with MultiSelect
  int itemIndex_ = -1;
  int anchor_ = -1;
  int topIndex_ = 0;
  int loadedItemIndex_ = -1;  // the stored ItemIndex, applied once the rows are read
  bool multiSelect_ = false;
  bool extendedSelect_ = true;
  TListBoxStyle style_ = lbStandard;
  TBorderStyle borderStyle_ = bsSingle;
  int itemHeight_ = 16;
  TScrollBar* scrollBar_ = nullptr;  // a child, owned as a component

  // A left press on a row until the button comes up or a drag starts.
  bool tracking_ = false;
  int pressIndex_ = -1;
  gfx::Point pressPoint_;
  bool pendingSelectOnly_ = false;  // a plain press on one of several selected rows
};

class TListBox : public TCustomListBox {
  COMANDOS_CLASS(TListBox, TCustomListBox)
 public:
  using TCustomListBox::TCustomListBox;
};
