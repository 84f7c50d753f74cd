/*
 * A scrolling list of equal-height rows with single or multiple selection. itemIndex_ is the
 * focused row, and in single selection also the selected one; with MultiSelect the selection lives
 * in selected_, one flag per item, and anchor_ is the fixed end of ranges. Mouse and keyboard
 * input ends in SelectOnly, SelectRange or SetCaret, which move the focus and scroll it into view.
 * Item changes come back through ItemsChanged, which shifts this state along with the items, and
 * SetTopIndex keeps the first visible row and the scroll bar in step.
 */
#include "platform/controls/ListBox.h"

#include <algorithm>
#include <cstdlib>

#include "platform/backend/VirtualKeys.h"
#include "platform/controls/ControlDrawing.h"
#include "platform/controls/ScrollBar.h"
#include "platform/core/PropertyTable.h"

COMANDOS_REGISTER_COMPONENT(TCustomListBox, TWinControl, [](PropertyTable<TCustomListBox>& p) {
  p.Enum<TBorderStyle>("BorderStyle", bsSingle, {"bsNone", "bsSingle"},
                       &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle);
  p.Boolean("ExtendedSelect", true, &TCustomListBox::ExtendedSelect,
            &TCustomListBox::SetExtendedSelect);
  p.Integer("ItemHeight", 16, &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight);
  p.Integer("ItemIndex", -1, &TCustomListBox::ItemIndex, &TCustomListBox::SetItemIndex);
  p.Object("Items", [](TCustomListBox& l) { return &l.Items(); });
  p.Boolean("MultiSelect", false, &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect);
  p.Boolean("ParentColor", false, &TCustomListBox::ParentColor, &TCustomListBox::SetParentColor);
  p.Boolean("Sorted", false, &TCustomListBox::Sorted, &TCustomListBox::SetSorted);
  p.Enum<TListBoxStyle>("Style", lbStandard, {"lbStandard", "lbOwnerDrawFixed"},
                        &TCustomListBox::Style, &TCustomListBox::SetStyle);
  p.Boolean("TabStop", true, &TCustomListBox::TabStop, &TCustomListBox::SetTabStop);
  p.Event(
      "OnClick", [](const TCustomListBox& l) { return l.OnClick; },
      [](TCustomListBox& l, TNotifyEvent e) { l.OnClick = std::move(e); });
})

COMANDOS_REGISTER_COMPONENT(TListBox, TCustomListBox)

namespace {

constexpr int kTextIndent = 2;

}  // namespace

TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetColor(gfx::clWindow);
  SetParentColor(false);
  // The scroll bar has to exist before the bounds are set or the items change, because the layout
  // methods use it without a null check.
  scrollBar_ = new TScrollBar(this);
  scrollBar_->SetVisible(false);
  scrollBar_->SetParent(this);
  scrollBar_->OnScroll = [this](int position) { SetTopIndex(position); };
  items_.SetOnChange([this](const TStrings::Change& change) { ItemsChanged(change); });
  SetBounds(0, 0, 121, 97);
}

// At least 1, because the row calculations divide by it.
int TCustomListBox::RowHeight() const {
  return style_ == lbStandard ? std::max(1, gfx::MetricsOf(Font().Value()).height)
                              : std::max(1, itemHeight_);
}

int TCustomListBox::BorderWidth() const {
  return borderStyle_ == bsNone ? 0 : 2;
}

void TCustomListBox::SetBorderStyle(TBorderStyle v) {
  if (v == borderStyle_) return;
  borderStyle_ = v;
  UpdateScrollBar();
  Invalidate();
}

gfx::Rect TCustomListBox::ItemsRect() const {
  const int border = BorderWidth();
  gfx::Rect r = ClientRect().Inflate(-border, -border);
  if (scrollBar_->Visible()) r.right -= scrollBar_->Width();
  r.right = std::max(r.left, r.right);
  r.bottom = std::max(r.top, r.bottom);
  return r;
}

int TCustomListBox::VisibleRows() const {
  // Counts whole rows only, and at least one even in a list too low to show it: 93 pixels inside
  // the border at 16 a row give 5, with 13 left over.
  return std::max(1, ItemsRect().Height() / RowHeight());
}

gfx::Rect TCustomListBox::ItemRect(int i) const {
  const gfx::Rect r = ItemsRect();
  const int top = r.top + (i - topIndex_) * RowHeight();
  return {r.left, top, r.right, top + RowHeight()};
}

int TCustomListBox::ItemAtPos(gfx::Point p, bool existing) const {
  const gfx::Rect r = ItemsRect();
  // A miss gives -1 when an existing item is wanted, and otherwise Count(), the position after the
  // last item.
  if (!r.Contains(p)) return existing ? -1 : Count();
  const int i = topIndex_ + (p.y - r.top) / RowHeight();
  if (i < Count()) return i;
  return existing ? -1 : Count();
}

int TCustomListBox::RowAtY(int y) const {
  const gfx::Rect r = ItemsRect();
  // With 16-pixel rows, offsets -1 to -16 give row -1 and -17 gives -2. Plain division would turn
  // -1 into row 0, and dragging just above the list would not scroll it.
  const int offset = y - r.top;
  // Rounds towards the row above for points above the rows.
  const int row = offset >= 0 ? offset / RowHeight() : -((-offset + RowHeight() - 1) / RowHeight());
  // An empty list gives 0, which is not a valid row, so callers check Count() themselves.
  return std::clamp(topIndex_ + row, 0, std::max(0, Count() - 1));
}

void TCustomListBox::UpdateScrollBar() {
  const int border = BorderWidth();
  const bool overflow = Count() > std::max(1, (Height() - 2 * border) / RowHeight());
  const int barWidth = TScrollBar::StandardWidth();
  scrollBar_->SetBounds(Width() - border - barWidth, border, barWidth,
                        std::max(0, Height() - 2 * border));
  scrollBar_->SetVisible(overflow);
  scrollBar_->SetRange(Count(), VisibleRows());
  // Applies the limit again after the range is set: with 5 visible rows, shrinking from 20 items
  // to 18 brings a top row of 15 back to 13.
  SetTopIndex(topIndex_);
}

void TCustomListBox::SetTopIndex(int v) {
  v = std::clamp(v, 0, std::max(0, Count() - VisibleRows()));
  // Set before the early return, so the bar is put back in step even when the limit leaves the top
  // row where it was.
  scrollBar_->SetPosition(v);
  if (v == topIndex_) return;
  topIndex_ = v;
  Invalidate();
}

void TCustomListBox::ScrollIntoView(int i) {
  // Scrolls no further than needed: with 5 visible rows from 0, row 7 makes row 3 the top. An
  // index of -1, meaning no focus, scrolls nothing.
  if (i < 0 || i >= Count()) return;
  if (i < topIndex_)
    SetTopIndex(i);
  else if (i >= topIndex_ + VisibleRows())
    SetTopIndex(i - VisibleRows() + 1);
}

void TCustomListBox::SetItemHeight(int v) {
  if (v <= 0 || v == itemHeight_) return;
  itemHeight_ = v;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetStyle(TListBoxStyle v) {
  if (v == style_) return;
  style_ = v;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::Resize() {
  TWinControl::Resize();
  UpdateScrollBar();
}

void TCustomListBox::ChangeScale(int m, int d) {
  // Owner-drawn rows are designed in pixels; standard rows follow the (scaled) font.
  if (style_ == lbOwnerDrawFixed) itemHeight_ = std::max(1, MulDiv(itemHeight_, m, d));
  TWinControl::ChangeScale(m, d);
}

void TCustomListBox::FontChanged() {
  TWinControl::FontChanged();
  UpdateScrollBar();
}

// Selection.

bool TCustomListBox::Selected(int i) const {
  if (i < 0 || i >= Count())
    throw EListError("List index out of bounds (" + std::to_string(i) + ")");
  // selected_ is kept in step with the items only under MultiSelect, so it must not be read in
  // single selection.
  return multiSelect_ ? selected_[i] : i == itemIndex_;
}

void TCustomListBox::SetSelected(int i, bool v) {
  // Selected() also checks the range, so a bad index throws before anything changes.
  if (Selected(i) == v) return;
  if (!multiSelect_) {
    // Getting here with v false means that i is the selected row, so clearing the index deselects
    // exactly that row.
    SetItemIndex(v ? i : -1);
    return;
  }
  selected_[i] = v;
  Invalidate();
}

int TCustomListBox::SelCount() const {
  if (!multiSelect_) return itemIndex_ >= 0 ? 1 : 0;
  return static_cast<int>(std::count(selected_.begin(), selected_.end(), true));
}

void TCustomListBox::ClearSelection() {
  if (!multiSelect_) {
    SetItemIndex(-1);
    return;
  }
  std::fill(selected_.begin(), selected_.end(), false);
  Invalidate();
}

void TCustomListBox::SelectAll() {
  if (!multiSelect_) return;
  std::fill(selected_.begin(), selected_.end(), true);
  Invalidate();
}

void TCustomListBox::SetMultiSelect(bool v) {
  if (v == multiSelect_) return;
  multiSelect_ = v;
  // The flags are rebuilt on each switch, as they are not maintained in single selection. Going to
  // multiple selection carries the focused row over; going back leaves just that row selected.
  selected_.assign(Count(), false);
  if (v && itemIndex_ >= 0) selected_[itemIndex_] = true;
  Invalidate();
}

// Moves the focus without touching the flags in selected_, so under MultiSelect the focused row
// need not be a selected one.
void TCustomListBox::SetCaret(int i) {
  if (i != itemIndex_) {
    itemIndex_ = i;
    Invalidate();
  }
  ScrollIntoView(i);
}

void TCustomListBox::SelectOnly(int i) {
  // Repaints only for a change: windows set their lists' selection again at every idle pass.
  if (multiSelect_) {
    bool changed = false;
    for (int row = 0; row < Count(); ++row) {
      if (selected_[row] == (row == i)) continue;
      selected_[row] = row == i;
      changed = true;
    }
    if (changed) Invalidate();
  }
  // An i of -1 matches no row, so it clears the selection, the anchor and the focus together.
  anchor_ = i;
  SetCaret(i);
}

void TCustomListBox::SelectRange(int from, int to, bool keepOthers) {
  if (!keepOthers) std::fill(selected_.begin(), selected_.end(), false);
  // Without an anchor the range is the single row to, which becomes the anchor. Otherwise the
  // anchor stays put: from anchor 3, a range to 7 and then one to 1 leaves rows 1 to 3 selected.
  // The row to must be valid, as it indexes selected_ directly.
  if (from < 0) from = anchor_ = to;
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) selected_[i] = true;
  Invalidate();
  SetCaret(to);
}

void TCustomListBox::SetItemIndex(int v) {
  // The items may not have been read yet, and the range check below would then turn the index into
  // -1. Loaded() applies it.
  if (IsLoading()) {
    loadedItemIndex_ = v;
    return;
  }
  if (v < -1 || v >= Count()) v = -1;
  SelectOnly(v);
}

// With nothing focused, the first row stands in as the place for the focus rectangle and the Space
// key.
int TCustomListBox::CaretRow() const {
  return itemIndex_ >= 0 ? itemIndex_ : (Count() > 0 ? 0 : -1);
}

void TCustomListBox::Loaded() {
  TWinControl::Loaded();
  if (loadedItemIndex_ >= 0) SetItemIndex(loadedItemIndex_);
  loadedItemIndex_ = -1;
  UpdateScrollBar();
}

void TCustomListBox::ItemsChanged(const TStrings::Change& change) {
  const int i = change.index;
  switch (change.kind) {
    case TStrings::Change::Inserted:
      if (multiSelect_) selected_.insert(selected_.begin() + i, false);
      // Keeps the focus on the same item: inserting at 3 moves a focused row 3 to 4. An index of
      // -1 is below every i and stays.
      if (itemIndex_ >= i) ++itemIndex_;
      if (anchor_ >= i) ++anchor_;
      break;
    case TStrings::Change::Deleted:
      if (multiSelect_) selected_.erase(selected_.begin() + i);
      // The focused row is gone: nothing is focused, as after any selection of none.
      if (itemIndex_ == i) itemIndex_ = -1;
      // The -1 just assigned cannot pass this test, so a deleted focused row is not shifted as
      // well.
      if (itemIndex_ > i) --itemIndex_;
      if (anchor_ == i) anchor_ = -1;
      if (anchor_ > i) --anchor_;
      break;
    case TStrings::Change::Updated:
      break;
    case TStrings::Change::Reset:
      selected_.assign(multiSelect_ ? Count() : 0, false);
      itemIndex_ = anchor_ = -1;
      topIndex_ = 0;
      break;
  }
  // An updated text leaves the row count and positions alone. After the other changes pressIndex_
  // could name a different item, so a press in progress is dropped.
  if (change.kind != TStrings::Change::Updated) {
    EndTracking();
    UpdateScrollBar();
  }
  Invalidate();
}

// Drawing.

void TCustomListBox::DrawItem(gfx::Canvas& canvas, int index, gfx::Rect rect,
                              TOwnerDrawState state) {
  const bool selected = state & odSelected;
  canvas.FillRect(rect, selected ? gfx::clHighlight : Color());
  // The handler draws on a filled background and is clipped to its row; saved puts the clip back
  // afterwards. Without a handler, an owner-drawn list falls back to plain text.
  if (style_ == lbOwnerDrawFixed && OnDrawItem) {
    gfx::Canvas::Saved saved(canvas);
    canvas.IntersectClip(rect);
    OnDrawItem(*this, canvas, index, rect, state);
  } else {
    const gfx::Font& font = Font().Value();
    const gfx::Color color = selected               ? gfx::clHighlightText
                             : (state & odDisabled) ? gfx::clGrayText
                                                    : Font().Color();
    const int top = rect.top + (rect.Height() - gfx::MetricsOf(font).height) / 2;
    canvas.DrawText(font, {rect.left + kTextIndent, top}, items_[index], color,
                    rect.Width() - kTextIndent, gfx::TextOverflow::Ellipsis);
  }
  // Comes last so that neither the text nor the handler's drawing covers it.
  if (state & odFocused) canvas.DrawFocusRect(rect);
}

void TCustomListBox::Paint(gfx::Canvas& canvas) {
  canvas.FillRect(ClientRect(), Color());
  if (borderStyle_ != bsNone) canvas.DrawEdge(ClientRect(), gfx::Edge::Sunken);
  const gfx::Rect area = ItemsRect();
  gfx::Canvas::Saved saved(canvas);
  // Keeps a partly visible last row from painting over the border.
  canvas.IntersectClip(area);
  const bool enabled = EnabledInTree();
  const bool focused = Focused();
  const int caret = CaretRow();
  // One more row than fits whole: the part of it that shows.
  const int last = std::min(Count(), topIndex_ + VisibleRows() + 1);
  for (int i = topIndex_; i < last; ++i) {
    TOwnerDrawState state = 0;
    // A disabled list hides its selection but does not lose it.
    if (Selected(i) && enabled) state |= odSelected;
    if (!enabled) state |= odDisabled;
    if (focused && i == caret) state |= odFocused;
    DrawItem(canvas, i, ItemRect(i), state);
  }
}

// Mouse.

void TCustomListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  if (!Focused() && CanFocus()) SetFocus();
  const int i = ItemAtPos({x, y}, true);
  // A press below the last row takes the focus but leaves the selection alone and raises no click.
  if (i < 0) return;
  tracking_ = true;
  pressIndex_ = i;
  pressPoint_ = {x, y};
  pendingSelectOnly_ = false;
  const bool ctrl = shift & ssCtrl, withShift = shift & ssShift;
  if (!multiSelect_) {
    SelectOnly(i);
  } else if (!extendedSelect_) {
    selected_[i] = !selected_[i];
    anchor_ = i;
    SetCaret(i);
    Invalidate();
  } else if (withShift) {
    // Ctrl together with Shift adds the range to the rows already selected.
    SelectRange(anchor_, i, ctrl);
  } else if (ctrl) {
    selected_[i] = !selected_[i];
    anchor_ = i;
    SetCaret(i);
    // SetCaret repaints only when the focus moves, so toggling the focused row needs its own
    // repaint.
    Invalidate();
  } else if (selected_[i] && SelCount() > 1) {
    // A press on one of several selected rows may begin a drag of them all, so the selection is
    // reduced to this row only on release, in MouseUp.
    pendingSelectOnly_ = true;
    anchor_ = i;
    SetCaret(i);
  } else {
    SelectOnly(i);
  }
  Click();
}

void TCustomListBox::MouseMove(TShiftState shift, int x, int y) {
  if (!tracking_ || !(shift & ssLeft)) return;
  // With a drag handler set, movement never extends the selection; it starts a drag once it
  // exceeds kDragThreshold on either axis.
  if (OnStartDrag) {
    if (std::abs(x - pressPoint_.x) <= kDragThreshold &&
        std::abs(y - pressPoint_.y) <= kDragThreshold)
      return;
    // Copied first because EndTracking resets pressIndex_. Tracking ends before the handler runs,
    // so later moves do not start a second drag.
    const int row = pressIndex_;
    EndTracking();
    OnStartDrag(*this, row);
    return;
  }
  // Dragging selects as it goes: the row under the pointer, or the range from the anchor.
  if (multiSelect_ && !extendedSelect_) return;
  const int i = RowAtY(y);
  // Staying on the same row must not raise OnClick again.
  if (i == itemIndex_ || Count() == 0) return;
  // Selecting by dragging replaces the reduction that was waiting for the release.
  pendingSelectOnly_ = false;
  if (multiSelect_)
    SelectRange(anchor_, i, shift & ssCtrl);
  else
    SelectOnly(i);
  Click();
}

void TCustomListBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft || !tracking_) return;
  // Both values are read before EndTracking clears them.
  const bool selectOnly = pendingSelectOnly_;
  const int i = pressIndex_;
  EndTracking();
  if (selectOnly && i < Count()) {
    SelectOnly(i);
    Click();
  }
}

void TCustomListBox::CaptureLost() {
  EndTracking();
}

void TCustomListBox::EndTracking() {
  tracking_ = false;
  pendingSelectOnly_ = false;
  pressIndex_ = -1;
}

bool TCustomListBox::MouseWheel(TShiftState shift, int delta, int x, int y) {
  // Positive deltas scroll up: 240 moves the top row up by twice kWheelRows, and SetTopIndex stops
  // it at the first row.
  SetTopIndex(topIndex_ - delta / 120 * kWheelRows);
  return true;
}

// Keys.

void TCustomListBox::KeyboardSelect(int i, TShiftState shift) {
  if (Count() == 0) return;
  // Lets KeyDown pass targets beyond either end, such as -1 from Up on the first row.
  i = std::clamp(i, 0, Count() - 1);
  const bool ctrl = shift & ssCtrl, withShift = shift & ssShift;
  const int before = itemIndex_;
  if (multiSelect_ && extendedSelect_ && withShift) {
    SelectRange(anchor_, i, false);
  } else if (multiSelect_ && (ctrl || !extendedSelect_)) {
    SetCaret(i);  // the focus moves; the selection stays
    return;
  } else {
    SelectOnly(i);
  }
  // A key that leaves the focus where it was, such as Down on the last row, raises no click.
  if (itemIndex_ != before) Click();
}

void TCustomListBox::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (shift & ssAlt) return;
  const int caret = itemIndex_;
  // One row of the old page stays in view: with 5 visible rows, Page Down moves from row 2 to row
  // 6.
  const int page = std::max(1, VisibleRows() - 1);
  int target;
  switch (key) {
    case vk::kUp:
    case vk::kLeft:
      target = caret < 0 ? 0 : caret - 1;
      break;
    case vk::kDown:
    case vk::kRight:
      // With nothing focused, caret is -1 and this gives row 0.
      target = caret + 1;
      break;
    case vk::kHome:
      target = 0;
      break;
    case vk::kEnd:
      target = Count() - 1;
      break;
    case vk::kPrior:
      target = caret < 0 ? 0 : caret - page;
      break;
    case vk::kNext:
      target = std::max(caret, 0) + page;
      break;
    case vk::kSpace:
      if (multiSelect_ && (!extendedSelect_ || (shift & ssCtrl)) && CaretRow() >= 0) {
        const int row = CaretRow();
        selected_[row] = !selected_[row];
        anchor_ = row;
        SetCaret(row);
        Invalidate();
        Click();
      }
      // Space is consumed even when it toggles nothing, while keys the list does not use return
      // with key unchanged.
      key = 0;
      return;
    default:
      return;
  }
  KeyboardSelect(target, shift);
  key = 0;
}

void TCustomListBox::KeyPress(const std::string& utf8) {
  const int i = items_.NextStartingWith(utf8, itemIndex_);
  // The shift state is passed as 0, so a typed character selects the match alone; in a multiple
  // selection without ExtendedSelect it only moves the focus.
  if (i >= 0) KeyboardSelect(i, 0);
}
