/*
 * Adds a check box to each row of a list box. Check and enabled states live in rows_, which runs
 * parallel to the strings: ItemsChanged must mirror each insertion and deletion, or marks would
 * slide to the wrong items. A click on the box and Space meet in ToggleRow, which skips disabled
 * rows and fires OnClickCheck; SetState called by the program changes the mark without the event.
 */
#include "platform/controls/CheckListBox.h"

#include "platform/backend/VirtualKeys.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/ScreenScale.h"

COMANDOS_REGISTER_COMPONENT(TCheckListBox, TCustomListBox, [](PropertyTable<TCheckListBox>& p) {
  p.Boolean("AllowGrayed", false, &TCheckListBox::AllowGrayed, &TCheckListBox::SetAllowGrayed);
  p.Event(
      "OnClickCheck", [](const TCheckListBox& l) { return l.OnClickCheck; },
      [](TCheckListBox& l, TNotifyEvent e) { l.OnClickCheck = std::move(e); });
})

namespace {

// The check box column: the box with a small margin on each side.
constexpr int kCheckMargin = 2;

// At the design's resolution this is 13 + 2 * 2 = 17 pixels.
int CheckWidth() {
  return CheckBoxSize() + 2 * ScreenScaled(kCheckMargin);
}

}  // namespace

TCheckListBox::TCheckListBox(TComponent* owner) : TCustomListBox(owner) {}

TCheckListBox::Row& TCheckListBox::RowAt(int i) {
  if (i < 0 || i >= static_cast<int>(rows_.size()))
    throw EListError("List index out of bounds (" + std::to_string(i) + ")");
  return rows_[i];
}

const TCheckListBox::Row& TCheckListBox::RowAt(int i) const {
  return const_cast<TCheckListBox*>(this)->RowAt(i);
}

TCheckBoxState TCheckListBox::State(int i) const {
  return RowAt(i).state;
}

void TCheckListBox::SetState(int i, TCheckBoxState v) {
  Row& row = RowAt(i);
  if (row.state == v) return;
  row.state = v;
  Invalidate(ItemRect(i));
}

bool TCheckListBox::ItemEnabled(int i) const {
  return RowAt(i).enabled;
}

void TCheckListBox::SetItemEnabled(int i, bool v) {
  Row& row = RowAt(i);
  if (row.enabled == v) return;
  row.enabled = v;
  Invalidate(ItemRect(i));
}

void TCheckListBox::ToggleRow(int i) {
  Row& row = RowAt(i);
  if (!row.enabled) return;
  SetState(i, NextCheckState(row.state, allowGrayed_));
  OnClickCheck(this);
}

gfx::Rect TCheckListBox::CheckRect(int i) const {
  gfx::Rect r = ItemRect(i);
  // In a list narrower than the column, the box area ends with the row.
  r.right = std::min(r.right, r.left + CheckWidth());
  return r;
}

void TCheckListBox::ItemsChanged(const TStrings::Change& change) {
  // With rows 0 to 2, deleting 1 moves the state of row 2 to row 1. An updated text keeps its
  // mark; a reset clears them all. rows_ is put right before the base class hears of the change,
  // so that whatever it does there finds one Row for each string.
  switch (change.kind) {
    case TStrings::Change::Inserted:
      rows_.insert(rows_.begin() + change.index, Row{});
      break;
    case TStrings::Change::Deleted:
      rows_.erase(rows_.begin() + change.index);
      break;
    case TStrings::Change::Updated:
      break;
    case TStrings::Change::Reset:
      rows_.assign(Count(), Row{});
      break;
  }
  TCustomListBox::ItemsChanged(change);
}

void TCheckListBox::DrawItem(gfx::Canvas& canvas, int index, gfx::Rect rect,
                             TOwnerDrawState state) {
  // The box stands on the list's own background; only the text part shows the selection.
  gfx::Rect box = rect;
  box.right = std::min(rect.right, rect.left + CheckWidth());
  canvas.FillRect(box, Color());
  // Not range checked: it relies on ItemsChanged having kept rows_ in step.
  const Row& row = rows_[index];
  const bool enabled = row.enabled && !(state & odDisabled);
  DrawCheckBox(
      canvas,
      {box.left + ScreenScaled(kCheckMargin), box.top + (box.Height() - CheckBoxSize()) / 2},
      row.state, enabled, false);
  rect.left = box.right;
  TCustomListBox::DrawItem(canvas, index, rect, state);
}

void TCheckListBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  // Hit tested before the base class acts, while the rows are still where the user clicked.
  const int i = ItemAtPos({x, y}, true);
  const bool onBox = button == TMouseButton::mbLeft && i >= 0 && CheckRect(i).Contains({x, y});
  const int count = Count();
  TCustomListBox::MouseDown(button, shift, x, y);
  // The row is selected first; a handler of that may have changed the rows.
  if (onBox && Count() == count) ToggleRow(i);
}

void TCheckListBox::KeyDown(std::uint16_t& key, TShiftState shift) {
  if (key == vk::kSpace && !(shift & (ssCtrl | ssAlt)) && CaretRow() >= 0) {
    ToggleRow(CaretRow());
    // The key counts as used even when the row is disabled and nothing was toggled.
    key = 0;
    return;
  }
  TCustomListBox::KeyDown(key, shift);
}
