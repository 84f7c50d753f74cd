#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/EditBuffer.h"
#include "platform/controls/PopupMenu.h"
#include "platform/gfx/TextLayout.h"
#include "platform/wm/TimerService.h"
#include "platform/wm/WinControl.h"

// A text field's border: none, or the sunken 3-D frame.
using TBorderStyle = TFormBorderStyle;  // bsNone or bsSingle

// A single-line text field: the text scrolls sideways to keep the caret in view, the mouse and
// the keys edit it as on the desktop, it has its own clipboard keys and its own edit menu, and
// one step of undo. The command set works on it through the public operations below.
class TCustomEdit : public TWinControl {
  COMANDOS_CLASS(TCustomEdit, TWinControl)
 public:
  static constexpr int kCaretBlinkMs = 530;  // the desktop's caret blink time
  static constexpr int kAutoScrollMs = 50;   // while a drag selection is held past an edge

  explicit TCustomEdit(TComponent* owner);
  ~TCustomEdit() override;

  // The text is the control's Text (SetText from the program: caret at the start, undo dropped,
  // not modified). Positions count code points; the arrows move by grapheme cluster, in
  // right-to-left text as the text runs on the screen.
  int SelStart() const { return buffer_.SelStart(); }
  void SetSelStart(int v);
  int SelLength() const { return buffer_.SelLength(); }
  void SetSelLength(int v);
  std::string SelText() const { return buffer_.SelText(); }
  // Replaces the selection (or goes in at the caret) as a paste does: one step of undo, within
  // MaxLength, refused while read-only.
  void SetSelText(const std::string& utf8);
  int TextLength() const { return buffer_.Length(); }
  std::string TextRange(int from, int to) const { return buffer_.TextRange(from, to); }
  // The word, punctuation or blanks around the character at index, as [first, second).
  std::pair<int, int> WordAt(int index) const { return buffer_.WordAt(index); }
  int Caret() const { return buffer_.Caret(); }
  bool CanUndo() const { return buffer_.CanUndo(); }
  bool Modified() const { return buffer_.Modified(); }
  void SetModified(bool v);

  void CutToClipboard();
  void CopyToClipboard();
  void PasteFromClipboard();
  void SelectAll();
  void Undo();
  void ClearUndo();
  void ClearSelection();

  bool AutoSelect() const { return autoSelect_; }
  void SetAutoSelect(bool v) { autoSelect_ = v; }
  // The height follows the font.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle v);
  // The selection is shown only while the field has the focus.
  bool HideSelection() const { return hideSelection_; }
  void SetHideSelection(bool v);
  int MaxLength() const { return buffer_.MaxLength(); }
  void SetMaxLength(int v) { buffer_.SetMaxLength(v); }
  bool ReadOnly() const { return buffer_.ReadOnly(); }
  void SetReadOnly(bool v);

  // After every change of the text, by the user or the program.
  TNotifyEvent OnChange;

  // The standard edit menu as it stands now: Undo, Cut, Copy, Paste, Delete, Select All.
  std::vector<TPopupMenu::Entry> EditMenu();

  // Where the text and the caret are drawn, in client coordinates.
  gfx::Rect TextRect() const;
  gfx::Rect CaretRect() const;
  // How far the text is scrolled to the left, in pixels.
  int ScrollOffset() const { return scrollX_; }
  // Where the characters [from, to) are drawn, in client coordinates (the caret's place when
  // the range is empty).
  gfx::Rect RangeRect(int from, int to) const;
  // The caret position nearest to a client x.
  int PositionAt(int x) const;

  void Paint(gfx::Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CaptureLost() override;
  bool ContextPopup(gfx::Point screenPos) override;
  TWantKeys WantsKeys() const override { return wkArrows | wkChars; }
  void KeyDown(std::uint16_t& key, TShiftState shift) override;
  void KeyPress(const std::string& utf8) override;
  void KeyUp(std::uint16_t& key, TShiftState shift) override;
  void Loaded() override;
  // An editable single-line text.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;

 protected:
  virtual void Change() { OnChange(this); }
  void DoEnter() override;
  void FocusChanged(bool focused) override;
  void TextChanged() override;
  void FontChanged() override;
  void ChangeScale(int m, int d) override;
  void Resize() override;

 private:
  enum class Drag { None, Chars, Words };

  // After an edit or a caret move made by the user: the text, the scroll, the caret.
  void Edited(bool changed);
  void CaretMoved();
  // The edit commands read the selection, the text, the undo step, ReadOnly and Modified: the
  // next idle pass updates them.
  void CommandStateChanged();
  // Other programs paste the selected text with a middle click, as long as it is selected.
  void OfferSelection();
  // The input method shows what is being composed, and its candidates, at the caret; with the
  // focus gone, nowhere.
  void TellCaret(bool focused);
  // A middle click: the other programs' (or our own) selected text goes in at the pointer.
  void PastePrimaryAt(int x);
  void AdjustHeight();
  // The text shaped in the font, made when needed.
  const gfx::TextLayout& Layout() const;
  int CharIndexAt(int x) const;
  // Left (direction < 0) or right on the screen, one cluster.
  void MoveVisually(int direction, bool extend);
  void ScrollToCaret();
  void DragTo(int x);
  void UpdateAutoScroll(int x);
  void StopAutoScroll();
  void RestartCaretBlink();
  void StopCaretBlink();

  EditBuffer buffer_;
  bool autoSelect_ = true;
  bool autoSize_ = true;
  TBorderStyle borderStyle_ = bsSingle;
  bool hideSelection_ = true;

  mutable std::unique_ptr<gfx::TextLayout> layout_;  // null when the text or font changed
  int scrollX_ = 0;

  bool settingText_ = false;    // the control's Text is being set from the buffer
  bool mouseFocusing_ = false;  // the focus comes with a left click: no AutoSelect
  TShiftState keyShift_ = 0;    // the modifiers of the last key-down
  Drag drag_ = Drag::None;
  std::pair<int, int> dragWord_;  // the word a double click selected
  int autoScrollDir_ = 0;
  Registration autoScrollTimer_;
  Registration caretTimer_;
  bool caretOn_ = false;

  static TCustomEdit* primaryField_;  // the field whose selection is offered
};
