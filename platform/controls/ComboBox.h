#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/controls/ListBox.h"
#include "platform/core/ComponentRef.h"
#include "platform/core/Registration.h"
#include "platform/wm/WinControl.h"

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList };

// A drop-down list: a field showing the selected row with an arrow button at its right; a click
// (or Alt+Down, Alt+Up, F4) opens the list of rows in a window of its own just under the field.
// While it is open the pointer highlights rows, a click (or a release after pressing the field
// and dragging into the list) or Enter chooses the highlighted one, and Esc, a click anywhere
// else, or the focus leaving close it unchanged. While it is closed the arrows, Home, End, the
// page keys and a typed letter change the selection directly. OnChange follows every selection
// the user makes; changes the program makes do not fire it.
//
// Every style behaves as csDropDownList: no window of this program needs a field to type in.
class TComboBox : public TWinControl {
  COMANDOS_CLASS(TComboBox, TWinControl)
 public:
  explicit TComboBox(TComponent* owner);
  ~TComboBox() override;

  TStrings& Items();
  const TStrings& Items() const;
  // The selected row, -1 for none. The control's Text is that row's text.
  int ItemIndex() const;
  void SetItemIndex(int v);
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle v) { style_ = v; }
  // Rows the open list shows before it scrolls.
  int DropDownCount() const { return dropDownCount_; }
  void SetDropDownCount(int v);
  bool Sorted() const;
  void SetSorted(bool v);

  bool DroppedDown() const;
  void SetDroppedDown(bool v);
  // The open list, nullptr while closed.
  TCustomListBox* DropDownList() const;
  // The arrow button, in client coordinates.
  gfx::Rect ButtonRect() const;

  TNotifyEvent OnChange;

  void Paint(gfx::Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CaptureLost() override;
  TWantKeys WantsKeys() const override;
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void KeyPress(const std::string& utf8) override;
  void SetVisible(bool v) override;
  void SetEnabled(bool v) override;
  void Loaded() override;
  // A combo box named by its label, its rows its items; its action opens or closes the list.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  bool DoAccessibleAction() override;
  int AccessibleItemCount() const override;
  void GetAccessibleItemInfo(int item, TAccessibleInfo& info) const override;

 protected:
  void FocusChanged(bool focused) override;

 private:
  class List;
  class Window;

  void DropDown();
  // Closes the list; with accept, its highlighted row becomes the selection.
  void CloseUp(bool accept);
  // The user chose row i: the selection, the text, OnChange when it changed.
  void Choose(int i);
  // After the user's change of the selection from before.
  void SelectionChanged(int before);
  // The rows changed: an open list closes, and the text follows.
  void RowsChanged(const TStrings::Change& change);
  void SyncText();
  // The row of the open list under a point of this control, -1 for none.
  int ListRowAt(int x, int y) const;

  // Owned as a component, the rows and the selection while closed; it goes first when the combo
  // box is freed by its owner.
  TComponentRef<List> list_{*this};
  std::unique_ptr<Window> window_;
  TComboBoxStyle style_ = csDropDown;
  int dropDownCount_ = 8;
  int loadedItemIndex_ = -1;  // the stored ItemIndex, applied once the rows are read
  int savedIndex_ = -1;       // the selection when the list opened
  Registration hook_;         // the message hook that closes the open list
  Registration releaseHook_;  // swallows the release of the press that closed it
  bool pressing_ = false;     // the press that opened the list is still held
};
