#pragma once

#include <cstdint>
#include <vector>

#include "platform/controls/CheckBox.h"
#include "platform/controls/ListBox.h"

// A list box with a check box in front of each row. A click on a row's box, or Space on the
// focused row, toggles it (unchecked, grayed when AllowGrayed, checked) and fires OnClickCheck;
// a row whose ItemEnabled is off shows its box greyed (its text as the other rows') and cannot
// be toggled by the user, though it can still be selected. Changes the program makes fire nothing.
class TCheckListBox : public TCustomListBox {
  COMANDOS_CLASS(TCheckListBox, TCustomListBox)
 public:
  explicit TCheckListBox(TComponent* owner);

  // Index errors throw EListError.
  bool Checked(int i) const { return State(i) == cbChecked; }
  void SetChecked(int i, bool v) { SetState(i, v ? cbChecked : cbUnchecked); }
  TCheckBoxState State(int i) const;
  void SetState(int i, TCheckBoxState v);
  bool ItemEnabled(int i) const;
  void SetItemEnabled(int i, bool v);
  bool AllowGrayed() const { return allowGrayed_; }
  void SetAllowGrayed(bool v) { allowGrayed_ = v; }

  // The user's toggle of row i: the next state, then OnClickCheck; nothing for a disabled row.
  void ToggleRow(int i);
  TNotifyEvent OnClickCheck;

  // The part of row i's rectangle that holds its check box.
  gfx::Rect CheckRect(int i) const;

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  // Rows are checked or not; a row's action toggles it as Space does.
  void GetAccessibleItemInfo(int item, TAccessibleInfo& info) const override;
  bool DoAccessibleItemAction(int item) override;

 protected:
  void ItemsChanged(const TStrings::Change& change) override;
  void DrawItem(gfx::Canvas& canvas, int index, gfx::Rect rect, TOwnerDrawState state) override;

 private:
  struct Row {
    TCheckBoxState state = cbUnchecked;
    bool enabled = true;
  };
  Row& RowAt(int i);
  const Row& RowAt(int i) const;

  std::vector<Row> rows_;
  bool allowGrayed_ = false;
};
