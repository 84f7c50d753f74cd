/*
 * Implements a drop-down list by keeping one list box for its whole life and lending it to a popup
 * window while open. While closed, the list box's ItemIndex is the selection; while open it is
 * just the highlight, and savedIndex_ holds the selection. DropDown saves that index, places the
 * window and hooks the application's messages. CloseUp undoes this, putting the saved index back
 * before it accepts a highlighted row. User changes end in SelectionChanged, which fires OnChange,
 * while SetItemIndex updates the text silently.
 */
#include "platform/controls/ComboBox.h"

#include <algorithm>

#include "platform/backend/VirtualKeys.h"
#include "platform/controls/ControlDrawing.h"
#include "platform/controls/ScrollBar.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

// The defaults for ParentColor, TabStop, DropDownCount and Style repeat what the constructor and
// the member initializers set, so change both together.
COMANDOS_REGISTER_COMPONENT(TComboBox, TWinControl, [](PropertyTable<TComboBox>& p) {
  // The text is the selected row's, which ItemIndex stores.
  p.String("Caption", "", &TComboBox::Caption, &TComboBox::SetCaption)
      .StoredIf([](const TComboBox&) { return false; });
  p.Integer("DropDownCount", 8, &TComboBox::DropDownCount, &TComboBox::SetDropDownCount);
  // A stored index can arrive before the rows it refers to, so SetItemIndex holds it back until
  // Loaded.
  p.Integer("ItemIndex", -1, &TComboBox::ItemIndex, &TComboBox::SetItemIndex);
  p.Object("Items", [](TComboBox& c) { return &c.Items(); });
  p.Boolean("ParentColor", false, &TComboBox::ParentColor, &TComboBox::SetParentColor);
  p.Boolean("Sorted", false, &TComboBox::Sorted, &TComboBox::SetSorted);
  p.Enum<TComboBoxStyle>("Style", csDropDown, {"csDropDown", "csSimple", "csDropDownList"},
                         &TComboBox::Style, &TComboBox::SetStyle);
  p.Boolean("TabStop", true, &TComboBox::TabStop, &TComboBox::SetTabStop);
  p.Event(
      "OnChange", [](const TComboBox& c) { return c.OnChange; },
      [](TComboBox& c, TNotifyEvent e) { c.OnChange = std::move(e); });
})

namespace {

constexpr int kBorder = 2;

}  // namespace

// The rows, shown in the open list. The window it lies on never takes the focus, so the list
// takes none: the pointer only highlights, and a click chooses.
class TComboBox::List : public TCustomListBox {
 public:
  explicit List(TComboBox* combo) : TCustomListBox(combo), combo_(combo) {
    SetTabStop(false);
    SetBorderStyle(bsNone);
  }

  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override { Track(x, y); }
  void MouseMove(TShiftState shift, int x, int y) override { Track(x, y); }
  // Chooses on release, not on press: the row under the pointer becomes the highlight, which
  // CloseUp(true) then reads as the chosen row. A release on no row leaves the list open.
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override {
    if (button != TMouseButton::mbLeft) return;
    const int i = ItemAtPos({x, y}, true);
    if (i < 0) return;
    SetItemIndex(i);
    combo_->CloseUp(true);
  }

 protected:
  // The base class goes first, so that the list's own ItemIndex already fits the new rows when the
  // combo box reads it.
  void ItemsChanged(const TStrings::Change& change) override {
    TCustomListBox::ItemsChanged(change);
    combo_->RowsChanged(change);
  }

 private:
  // Moves the highlight to the row under the pointer; over no row the last highlight stays, so
  // Enter still has a row to accept.
  void Track(int x, int y) {
    const int i = ItemAtPos({x, y}, true);
    if (i >= 0 && i != ItemIndex()) SetItemIndex(i);
  }

  TComboBox* combo_;
};

// The window of the open list: a plain frame around it, above every other window.
class TComboBox::Window : public TCustomForm {
 public:
  Window() : TCustomForm(nullptr) { SetBorderStyle(bsNone); }

  void Paint(gfx::Canvas& canvas) override {
    canvas.FillRect(ClientRect(), gfx::clWindow);
    canvas.FrameRect(ClientRect(), gfx::clWindowFrame);
  }

 protected:
  void CreateParams(backend::WindowParams& params) override {
    TCustomForm::CreateParams(params);
    params.kind = backend::WindowKind::DropdownMenu;
    params.decorated = false;
    params.resizable = false;
    params.topmost = true;
  }
};

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetColor(gfx::clWindow);
  SetParentColor(false);
  list_ = new List(this);
  SetBounds(0, 0, 145, 21);
}

TComboBox::~TComboBox() {
  // Closes first, while the list is still in place: this removes the message hook, which holds a
  // pointer to this control.
  CloseUp(false);
  // The list is this control's; the window must not free it.
  if (list_) list_->SetParent(nullptr);
  window_.reset();
}

TStrings& TComboBox::Items() {
  return list_->Items();
}

const TStrings& TComboBox::Items() const {
  return list_->Items();
}

// The open list's own index follows the pointer and the arrow keys, so callers get the saved one
// until a row is accepted.
int TComboBox::ItemIndex() const {
  return DroppedDown() ? savedIndex_ : list_->ItemIndex();
}

void TComboBox::SetItemIndex(int v) {
  if (IsLoading()) {
    loadedItemIndex_ = v;
    return;
  }
  const int before = ItemIndex();
  list_->SetItemIndex(v);
  // Reads the index back from the list instead of storing v, so both hold whatever the list made
  // of it. With the list open this moves the highlight and the saved selection together, and a
  // later Esc returns to the new row.
  savedIndex_ = list_->ItemIndex();
  SyncText();
  if (ItemIndex() != before) Invalidate();
}

// At least one row, which DropDown relies on: std::clamp there needs an upper bound no lower than
// 1.
void TComboBox::SetDropDownCount(int v) {
  dropDownCount_ = std::max(1, v);
}

bool TComboBox::Sorted() const {
  return list_->Sorted();
}

void TComboBox::SetSorted(bool v) {
  list_->SetSorted(v);
}

void TComboBox::Loaded() {
  TWinControl::Loaded();
  // Runs after the inherited Loaded, because SetItemIndex would merely store the value again if
  // IsLoading() still held. -1 means that nothing was stored.
  if (loadedItemIndex_ >= 0) SetItemIndex(loadedItemIndex_);
  loadedItemIndex_ = -1;
}

// An index of -1, or one past the rows, gives an empty text.
void TComboBox::SyncText() {
  const int i = ItemIndex();
  SetText(i >= 0 && i < Items().Count() ? Items()[i] : std::string());
}

// Text is brought up to date before OnChange, so a handler reads the new row's text. Choosing the
// row that was already selected fires nothing.
void TComboBox::SelectionChanged(int before) {
  SyncText();
  Invalidate();
  if (ItemIndex() != before) OnChange(this);
}

void TComboBox::Choose(int i) {
  const int before = ItemIndex();
  list_->SetItemIndex(i);
  savedIndex_ = list_->ItemIndex();
  SelectionChanged(before);
}

// Reached from the list's ItemsChanged. The saved index must be corrected before CloseUp, which
// writes it back into the list. With row 3 saved, inserting at 3 makes it 4, deleting row 1 makes
// it 2, and deleting row 3 itself makes it -1.
void TComboBox::RowsChanged(const TStrings::Change& change) {
  if (DroppedDown()) {
    // The selection the list was opened with follows the rows, as the list's own does.
    const int i = change.index;
    switch (change.kind) {
      case TStrings::Change::Inserted:
        if (savedIndex_ >= i) ++savedIndex_;
        break;
      case TStrings::Change::Deleted:
        savedIndex_ = savedIndex_ == i ? -1 : savedIndex_ > i ? savedIndex_ - 1 : savedIndex_;
        break;
      case TStrings::Change::Updated:
        break;
      case TStrings::Change::Reset:
        savedIndex_ = -1;
        break;
    }
    CloseUp(false);
  }
  SyncText();
  Invalidate();
}

// Opening and closing.

bool TComboBox::DroppedDown() const {
  return window_ && window_->Visible();
}

void TComboBox::SetDroppedDown(bool v) {
  if (v)
    DropDown();
  else
    CloseUp(false);
}

TCustomListBox* TComboBox::DropDownList() const {
  return DroppedDown() ? list_.Get() : nullptr;
}

void TComboBox::DropDown() {
  // Without an application there is nothing to hook, and a hidden field has no place to open
  // under, so the request is dropped; callers check DroppedDown() afterwards.
  if (DroppedDown() || !Application || !Showing()) return;
  if (!window_) window_ = std::make_unique<Window>();
  window_->Font().SetValue(Font().Value());
  list_->SetParent(window_.get());
  savedIndex_ = list_->ItemIndex();

  // An empty list still opens one row high. With 20 items, a count of 8 and rows of 16 pixels, the
  // height is 8 * 16 + 2 = 130; the extra 2 are the frame's top and bottom lines, and the list
  // fills the 128 between them.
  const int rows = std::clamp(Items().Count(), 1, dropDownCount_);
  const int height = rows * list_->RowHeight() + 2;
  // Below the field, or above it when there is no room below.
  const gfx::Point origin = FormOrigin();
  window_->PlacePopup(ParentForm(), {Width(), height},
                      {gfx::Rect::FromXYWH(origin.x, origin.y, Width(), Height()),
                       backend::PopupAlign::Start, backend::PopupAlign::After});
  list_->SetBounds(1, 1, Width() - 2, height - 2);
  // Follows SetBounds, since what is in view depends on the list's height.
  list_->ScrollIntoView(list_->ItemIndex());

  // Sees the application's messages while the list is open. It also closes the list when the field
  // has been hidden or disabled through a parent, which SetVisible and SetEnabled here do not
  // notice.
  hook_ = Application->AddMessageHook([this](const backend::Event& e) {
    if (!Showing() || !EnabledInTree()) {
      CloseUp(false);
      return false;
    }
    if (e.type == backend::EventType::MouseDown && e.window != window_->Handle()) {
      // A press anywhere else only closes the list, this field included; its release is not
      // seen either, so that it clicks nothing and opens no context menu.
      CloseUp(false);
      releaseHook_ =
          Application->AddMessageHook([this, button = e.button](const backend::Event& up) {
            if (up.type != backend::EventType::MouseUp || up.button != button) return false;
            releaseHook_.Reset();
            return true;
          });
      return true;
    }
    const TCustomForm* form = ParentForm();
    if (e.type == backend::EventType::Deactivated && form && e.window == form->Handle())
      CloseUp(false);
    return false;
  });
  window_->Show();
  Invalidate();
}

// The order matters. The highlight is read before it is overwritten, and the window is hidden
// before Choose so that ItemIndex() reads the list again. With 2 saved and 5 highlighted, the list
// goes back to 2, then Choose moves it to 5 and sees a change from 2; without accept it stays at
// 2.
void TComboBox::CloseUp(bool accept) {
  if (!DroppedDown()) return;
  hook_.Reset();
  pressing_ = false;
  const int chosen = list_->ItemIndex();
  window_->Hide();
  list_->SetItemIndex(savedIndex_);
  if (accept) Choose(chosen);
  Invalidate();
}

// Converts from this control's coordinates to the list's, since during a drag the field, not the
// list, receives the mouse.
int TComboBox::ListRowAt(int x, int y) const {
  if (!DroppedDown()) return -1;
  return list_->ItemAtPos(MapPoint(*this, *list_, {x, y}), true);
}

// Drawing.

gfx::Rect TComboBox::ButtonRect() const {
  // The lower bounds keep the rectangle from turning inside out on a tiny control. At 145 by 21
  // with a scroll bar 16 wide, the button spans 127 to 143 across and 2 to 19 down.
  const int right = std::max(kBorder, Width() - kBorder);
  return {std::max(kBorder, right - TScrollBar::StandardWidth()), kBorder, right,
          std::max(kBorder, Height() - kBorder)};
}

void TComboBox::Paint(gfx::Canvas& canvas) {
  const bool enabled = EnabledInTree();
  canvas.FillRect(ClientRect(), enabled ? Color() : gfx::clBtnFace);
  canvas.DrawEdge(ClientRect(), gfx::Edge::Sunken);
  const gfx::Rect button = ButtonRect();
  DrawButtonFace(canvas, button, DroppedDown());
  DrawArrow(canvas, DroppedDown() ? button.Offset(1, 1) : button, ArrowDirection::Down, enabled);

  // The selected text; highlighted, with the focus rectangle, while the field has the focus.
  const gfx::Rect field =
      gfx::Rect{kBorder, kBorder, button.left, Height() - kBorder}.Inflate(-1, -1);
  const bool focused = Focused();
  if (focused) canvas.FillRect(field, gfx::clHighlight);
  const gfx::Font& font = Font().Value();
  const gfx::Color color = !enabled  ? gfx::clGrayText
                           : focused ? gfx::clHighlightText
                                     : Font().Color();
  // Centres the line of text vertically in the field by its font height.
  const int top = field.top + (field.Height() - gfx::MetricsOf(font).height) / 2;
  canvas.DrawText(font, {field.left + 1, top}, Text(), color, field.Width() - 2,
                  gfx::TextOverflow::Ellipsis);
  if (focused) canvas.DrawFocusRect(field);
}

// Mouse.

void TComboBox::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  if (!Focused() && CanFocus()) SetFocus();
  if (DroppedDown()) {
    CloseUp(false);
    return;
  }
  DropDown();
  // DropDown may have refused, so the drag begins only if the list really opened.
  pressing_ = DroppedDown();
}

void TComboBox::MouseMove(TShiftState shift, int x, int y) {
  if (!pressing_) return;
  const int i = ListRowAt(x, y);
  if (i >= 0 && i != list_->ItemIndex()) list_->SetItemIndex(i);
}

void TComboBox::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft || !pressing_) return;
  pressing_ = false;
  // Released on a row after dragging into the list: that row is chosen. Released anywhere
  // else the list stays open for a click.
  const int i = ListRowAt(x, y);
  if (i < 0) return;
  list_->SetItemIndex(i);
  CloseUp(true);
}

// Ends the drag but leaves the list open, to be used by clicks or keys.
void TComboBox::CaptureLost() {
  pressing_ = false;
}

// Keys.

TWantKeys TComboBox::WantsKeys() const {
  // All keys are claimed only while open, so that Enter and Esc come here to close the list.
  return wkArrows | wkChars | (DroppedDown() ? wkAllKeys : 0);
}

// A key set to 0 counts as handled. Alt+Down, Alt+Up and F4 close an open list with its
// highlighted row accepted, unlike a click elsewhere; other Alt combinations are left alone.
void TComboBox::KeyDown(std::uint16_t& key, TShiftState shift) {
  const TShiftState mods = shift & (ssShift | ssCtrl | ssAlt);
  const bool toggle =
      (mods == ssAlt && (key == vk::kDown || key == vk::kUp)) || (mods == 0 && key == vk::kF4);
  if (toggle) {
    if (DroppedDown())
      CloseUp(true);
    else
      DropDown();
    key = 0;
    return;
  }
  if (mods & ssAlt) return;
  if (DroppedDown()) {
    if (key == vk::kReturn || key == vk::kEscape) {
      CloseUp(key == vk::kReturn);
      key = 0;
      return;
    }
    // The arrows, Home, End and the page keys move the highlight in the open list.
    list_->KeyDown(key, 0);
    return;
  }
  const int before = ItemIndex();
  list_->KeyDown(key, 0);
  // The list zeroes a key it has used. Only then can the selection have moved, and
  // SelectionChanged still compares before firing OnChange.
  if (key == 0) {
    savedIndex_ = list_->ItemIndex();
    SelectionChanged(before);
  }
}

void TComboBox::KeyPress(const std::string& utf8) {
  if (DroppedDown()) {
    list_->KeyPress(utf8);
    return;
  }
  // KeyPress gives no sign of whether the letter found a row, so the index before is compared with
  // the one after.
  const int before = ItemIndex();
  list_->KeyPress(utf8);
  savedIndex_ = list_->ItemIndex();
  SelectionChanged(before);
}

void TComboBox::FocusChanged(bool focused) {
  if (!focused) CloseUp(false);
  Invalidate();
}

void TComboBox::SetVisible(bool v) {
  // Closes before the base class hides the field, so the popup does not outlive it on screen.
  if (!v) CloseUp(false);
  TWinControl::SetVisible(v);
}

void TComboBox::SetEnabled(bool v) {
  if (!v) CloseUp(false);
  TWinControl::SetEnabled(v);
}
