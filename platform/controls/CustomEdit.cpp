#include "platform/controls/CustomEdit.h"

#include <algorithm>

#include "platform/backend/VirtualKeys.h"
#include "platform/core/PropertyTable.h"
#include "platform/gfx/Font.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

COMANDOS_REGISTER_COMPONENT(TCustomEdit, TWinControl, [](PropertyTable<TCustomEdit>& p) {
  p.Boolean("AutoSelect", true, &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect);
  p.Boolean("AutoSize", true, &TCustomEdit::AutoSize, &TCustomEdit::SetAutoSize);
  p.Enum<TBorderStyle>("BorderStyle", bsSingle, {"bsNone", "bsSingle"}, &TCustomEdit::BorderStyle,
                       &TCustomEdit::SetBorderStyle);
  p.Boolean("HideSelection", true, &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection);
  p.Integer("MaxLength", 0, &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength);
  p.Boolean("ReadOnly", false, &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly);
  p.String("Text", "", &TCustomEdit::Text, &TCustomEdit::SetText);
  // The same text as Caption, which a field does not store.
  p.String("Caption", "", &TCustomEdit::Caption, &TCustomEdit::SetCaption)
      .StoredIf([](const TCustomEdit&) { return false; });
  p.Boolean("ParentColor", false, &TCustomEdit::ParentColor, &TCustomEdit::SetParentColor);
  p.Boolean("TabStop", true, &TCustomEdit::TabStop, &TCustomEdit::SetTabStop);
  p.Event(
      "OnChange", [](const TCustomEdit& e) { return e.OnChange; },
      [](TCustomEdit& e, TNotifyEvent v) { e.OnChange = std::move(v); });
})

namespace {

// Border and the gap between it and the text.
constexpr int kBorder = 2;
constexpr int kMargin = 1;

}  // namespace

TCustomEdit::TCustomEdit(TComponent* owner) : TWinControl(owner) {
  SetTabStop(true);
  SetColor(gfx::clWindow);  // and no longer the parent's
  SetBounds(0, 0, 121, 21);
}

TCustomEdit* TCustomEdit::primaryField_ = nullptr;

TCustomEdit::~TCustomEdit() {
  StopCaretBlink();
  StopAutoScroll();
  // Its selection goes with it.
  if (primaryField_ == this) {
    primaryField_ = nullptr;
    if (Application) Application->Backend().SetPrimaryText({});
  }
}

void TCustomEdit::SetSelStart(int v) {
  buffer_.SetSelStart(v);
  CaretMoved();
}

void TCustomEdit::SetSelLength(int v) {
  buffer_.SetSelLength(v);
  CaretMoved();
}

void TCustomEdit::SetModified(bool v) {
  buffer_.SetModified(v);
  CommandStateChanged();
}

void TCustomEdit::SetReadOnly(bool v) {
  buffer_.SetReadOnly(v);
  CommandStateChanged();
}

void TCustomEdit::ClearUndo() {
  buffer_.ClearUndo();
  CommandStateChanged();
}

void TCustomEdit::CutToClipboard() {
  if (ReadOnly() || !buffer_.HasSelection()) return;
  // The copy comes first, since clearing the selection takes away the text it reads.
  CopyToClipboard();
  Edited(buffer_.ClearSelection());
}

void TCustomEdit::CopyToClipboard() {
  if (buffer_.HasSelection() && Application)
    Application->Backend().SetClipboardText(buffer_.SelText());
}

void TCustomEdit::PasteFromClipboard() {
  if (ReadOnly() || !Application) return;
  // The back end bounds what it reads, and the buffer decodes no more than the field can take.
  if (const std::optional<std::string> text = Application->Backend().ClipboardText())
    Edited(buffer_.Paste(*text));
}

void TCustomEdit::SetSelText(const std::string& utf8) {
  Edited(buffer_.Paste(utf8));
}

void TCustomEdit::SelectAll() {
  buffer_.SelectAll();
  CaretMoved();
}

void TCustomEdit::Undo() {
  Edited(buffer_.Undo());
}

void TCustomEdit::ClearSelection() {
  Edited(buffer_.ClearSelection());
}

void TCustomEdit::SetAutoSize(bool v) {
  autoSize_ = v;
  AdjustHeight();
}

void TCustomEdit::SetBorderStyle(TBorderStyle v) {
  v = v == bsNone ? bsNone : bsSingle;
  if (v == borderStyle_) return;
  borderStyle_ = v;
  AdjustHeight();
  ScrollToCaret();
  Invalidate();
}

void TCustomEdit::SetHideSelection(bool v) {
  if (v == hideSelection_) return;
  hideSelection_ = v;
  Invalidate();
}

std::vector<TPopupMenu::Entry> TCustomEdit::EditMenu() {
  const bool selected = buffer_.HasSelection();
  const bool writable = !ReadOnly();
  const bool clipboardText = Application && Application->Backend().ClipboardHasText();
  // The enabled states are worked out once, when the menu is built. Select All is off when
  // everything is selected already, and also for an empty text, where 0 < 0 fails.
  return {
      {"&Undo", CanUndo(), [this] { Undo(); }},
      {"-", false, {}},
      {"Cu&t", selected && writable, [this] { CutToClipboard(); }},
      {"&Copy", selected, [this] { CopyToClipboard(); }},
      {"&Paste", clipboardText && writable, [this] { PasteFromClipboard(); }},
      {"&Delete", selected && writable, [this] { ClearSelection(); }},
      {"-", false, {}},
      {"Select &All", buffer_.SelLength() < buffer_.Length(), [this] { SelectAll(); }},
  };
}

gfx::Rect TCustomEdit::TextRect() const {
  const int border = borderStyle_ == bsSingle ? kBorder : 0;
  const int lineHeight = gfx::MetricsOf(Font().Value()).height;
  const int top = std::max(border, (Height() - lineHeight) / 2);
  return {border + kMargin, top, std::max(border + kMargin, Width() - border - kMargin),
          top + lineHeight};
}

gfx::Rect TCustomEdit::CaretRect() const {
  const gfx::Rect text = TextRect();
  const int x = text.left + Layout().CaretX(buffer_.Caret()) - scrollX_;
  return {x, text.top, x + 1, text.bottom};
}

gfx::Rect TCustomEdit::RangeRect(int from, int to) const {
  const gfx::TextLayout& layout = Layout();
  from = std::clamp(from, 0, buffer_.Length());
  to = std::clamp(to, from, buffer_.Length());
  // Mixed-direction text may cover several spans: the rectangle holds them all.
  int left = layout.CaretX(from);
  int right = left + 1;
  bool first = true;
  for (const auto& [l, r] : layout.Spans(from, to)) {
    left = first ? l : std::min(left, l);
    right = first ? r : std::max(right, r);
    first = false;
  }
  const gfx::Rect text = TextRect();
  return {text.left + left - scrollX_, text.top, text.left + right - scrollX_, text.bottom};
}

const gfx::TextLayout& TCustomEdit::Layout() const {
  if (!layout_) layout_ = std::make_unique<gfx::TextLayout>(Font().Value(), buffer_.CodePoints());
  return *layout_;
}

int TCustomEdit::PositionAt(int x) const {
  return Layout().PositionAt(x - TextRect().left + scrollX_);
}

int TCustomEdit::CharIndexAt(int x) const {
  return Layout().ClusterAt(x - TextRect().left + scrollX_);
}

void TCustomEdit::MoveVisually(int direction, bool extend) {
  const gfx::TextLayout& layout = Layout();
  int target;
  if (!extend && buffer_.HasSelection()) {
    // Without Shift a selection collapses to the end the arrow points at.
    const int start = buffer_.SelStart(), end = buffer_.SelEnd();
    const bool startLeft = layout.CaretX(start) <= layout.CaretX(end);
    target = (direction < 0) == startLeft ? start : end;
  } else {
    target = layout.VisualMove(buffer_.Caret(), direction);
  }
  buffer_.MoveTo(target, extend);
}

void TCustomEdit::ScrollToCaret() {
  const gfx::TextLayout& layout = Layout();
  const int visible = std::max(1, TextRect().Width());
  const int x = layout.CaretX(buffer_.Caret());
  // Leftwards the text scrolls by a quarter of the field, so that a few characters before the
  // caret show; rightwards just enough to show the caret.
  if (x < scrollX_)
    scrollX_ = std::max(0, x - visible / 4);
  else if (x >= scrollX_ + visible)
    scrollX_ = x - visible + 1;
  scrollX_ = std::clamp(scrollX_, 0, std::max(0, layout.Width() - visible + 1));
}

void TCustomEdit::Paint(gfx::Canvas& canvas) {
  const gfx::Rect client = ClientRect();
  const int border = borderStyle_ == bsSingle ? kBorder : 0;
  const gfx::Rect inner = client.Inflate(-border, -border);
  canvas.FillRect(inner, Color());
  if (border) canvas.DrawEdge(client, gfx::Edge::Sunken);

  const gfx::Rect text = TextRect();
  gfx::Canvas::Saved saved(canvas);
  canvas.IntersectClip({text.left, inner.top, text.right, inner.bottom});
  const gfx::TextLayout& layout = Layout();
  const int originX = text.left - scrollX_;
  const gfx::Font& font = Font().Value();
  const gfx::Color textColor = EnabledInTree() ? Font().Color() : gfx::clGrayText;
  // The canvas draws only the glyphs inside the clip: a long text costs no more than a short one.
  canvas.DrawText(font, {originX, text.top}, layout, textColor);

  const bool focused = Focused();
  if (buffer_.HasSelection() && (focused || !hideSelection_)) {
    // The selected clusters, in one piece or (in mixed-direction text) several, drawn again in
    // the selection's colours.
    for (const gfx::TextLayout::Span& span : layout.Spans(buffer_.SelStart(), buffer_.SelEnd())) {
      const gfx::Rect box{originX + span.first, text.top, originX + span.second, text.bottom};
      canvas.FillRect(box, gfx::clHighlight);
      gfx::Canvas::Saved selected(canvas);
      canvas.IntersectClip(box);
      canvas.DrawText(font, {originX, text.top}, layout, gfx::clHighlightText);
    }
  }
  // As on the desktop, the caret hides while there is a selection.
  if (focused && caretOn_ && !buffer_.HasSelection()) canvas.FillRect(CaretRect(), textColor);
}

void TCustomEdit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbMiddle) {
    PastePrimaryAt(x);
    return;
  }
  if (button != TMouseButton::mbLeft) return;
  if (!Focused() && CanFocus()) {
    mouseFocusing_ = true;
    SetFocus();
    mouseFocusing_ = false;
  }
  if (shift & ssDouble) {
    dragWord_ = buffer_.WordAt(CharIndexAt(x));
    buffer_.Select(dragWord_.first, dragWord_.second);
    drag_ = Drag::Words;
  } else {
    buffer_.MoveTo(PositionAt(x), shift & ssShift);
    drag_ = Drag::Chars;
  }
  CaretMoved();
}

void TCustomEdit::PastePrimaryAt(int x) {
  if (ReadOnly() || !Application) return;
  if (!Focused() && CanFocus()) {
    mouseFocusing_ = true;
    SetFocus();
    mouseFocusing_ = false;
  }
  // Read before the caret moves: the text may be this field's own selection, which moving the
  // caret gives up.
  const std::optional<std::string> text = Application->Backend().PrimaryText();
  buffer_.MoveTo(PositionAt(x), false);
  if (text)
    Edited(buffer_.Paste(*text));
  else
    CaretMoved();
}

void TCustomEdit::MouseMove(TShiftState shift, int x, int y) {
  if (drag_ == Drag::None) return;
  DragTo(x);
  UpdateAutoScroll(x);
}

void TCustomEdit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  drag_ = Drag::None;
  StopAutoScroll();
}

void TCustomEdit::CaptureLost() {
  drag_ = Drag::None;
  StopAutoScroll();
}

void TCustomEdit::DragTo(int x) {
  // Compared at the end, so that pointer moves within one character cause no repaint and do not
  // restart the blink.
  const int anchor = buffer_.Anchor(), caret = buffer_.Caret();
  if (drag_ == Drag::Chars) {
    buffer_.MoveTo(PositionAt(x), true);
  } else {
    // After a double click the selection grows by whole words, keeping the first word.
    const auto word = buffer_.WordAt(CharIndexAt(x));
    // Dragging left, the selection starts from the far end of the first word so that this word
    // stays selected. With first word 6 to 11, the pointer on word 0 to 5 selects from 11 to 0,
    // and on word 12 to 15 from 6 to 15.
    if (word.first < dragWord_.first)
      buffer_.Select(dragWord_.second, word.first);
    else
      buffer_.Select(dragWord_.first, std::max(word.second, dragWord_.second));
  }
  if (buffer_.Anchor() != anchor || buffer_.Caret() != caret) CaretMoved();
}

void TCustomEdit::UpdateAutoScroll(int x) {
  const gfx::Rect text = TextRect();
  autoScrollDir_ = x < text.left ? -1 : x >= text.right ? 1 : 0;
  if (autoScrollDir_ == 0) {
    StopAutoScroll();
    return;
  }
  if (autoScrollTimer_ || !Application) return;
  autoScrollTimer_ = Application->Timers().Start(kAutoScrollMs, [this] {
    const int caret = buffer_.Caret();
    MoveVisually(autoScrollDir_, true);
    if (buffer_.Caret() != caret) CaretMoved();
  });
}

void TCustomEdit::StopAutoScroll() {
  autoScrollTimer_.Reset();
}

bool TCustomEdit::ContextPopup(gfx::Point screenPos) {
  // Taking the focus this way is not a click into the text: AutoSelect selects everything.
  if (!Focused() && CanFocus()) SetFocus();
  if (PopupMenu()) return TWinControl::ContextPopup(screenPos);
  TPopupMenu::PopupEntries(EditMenu(), screenPos, this);
  return true;
}

void TCustomEdit::KeyDown(std::uint16_t& key, TShiftState shift) {
  keyShift_ = shift;  // for the text that this key may bring
  const bool withShift = shift & ssShift, ctrl = shift & ssCtrl;
  if (shift & ssAlt) {
    // Alt+Backspace is the desktop's older undo key.
    if (key != vk::kBack || ctrl || withShift) return;
    Undo();
    key = 0;
    return;
  }
  using Motion = EditBuffer::Motion;
  switch (key) {
    case vk::kLeft:
    case vk::kRight:
      if (ctrl)
        buffer_.Move(key == vk::kLeft ? Motion::WordLeft : Motion::WordRight, withShift);
      else
        MoveVisually(key == vk::kLeft ? -1 : 1, withShift);
      CaretMoved();
      break;
    case vk::kHome:
      buffer_.Move(Motion::Home, withShift);
      CaretMoved();
      break;
    case vk::kEnd:
      buffer_.Move(Motion::End, withShift);
      CaretMoved();
      break;
    case vk::kUp:
    case vk::kDown:
      break;  // one line: nothing to move to, but the arrows stay with the field
    case vk::kBack:
      // Ctrl+Backspace removes the word before the caret, as most desktop fields do, rather
      // than typing a control character into the text.
      Edited(buffer_.DeleteBackward(ctrl));
      break;
    case vk::kDelete:
      if (withShift && !ctrl)
        CutToClipboard();
      else if (!withShift)
        Edited(buffer_.DeleteForward(ctrl));
      else
        return;
      break;
    case vk::kInsert:
      if (ctrl && !withShift)
        CopyToClipboard();
      else if (withShift && !ctrl)
        PasteFromClipboard();
      else
        return;
      break;
    case 'A':
    case 'C':
    case 'V':
    case 'X':
    case 'Z':
      if (!ctrl || withShift) return;
      if (key == 'A') SelectAll();
      if (key == 'C') CopyToClipboard();
      if (key == 'V') PasteFromClipboard();
      if (key == 'X') CutToClipboard();
      if (key == 'Z') Undo();
      break;
    default:
      return;
  }
  key = 0;
}

void TCustomEdit::KeyPress(const std::string& utf8) {
  // Ctrl and Alt combinations are commands, not text, whatever the input method made of them.
  if (keyShift_ & (ssCtrl | ssAlt)) return;
  std::string text;
  // Drops control characters and DEL. The cast matters: where char is signed, the bytes of a
  // multi-byte UTF-8 character are negative and would fail the comparison.
  for (const char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) text += c;
  keyShift_ = 0;
  if (!text.empty()) Edited(buffer_.Type(text));
}

void TCustomEdit::KeyUp(std::uint16_t& key, TShiftState shift) {
  // Text that comes without a key (composed characters) has no modifiers.
  keyShift_ = 0;
}

void TCustomEdit::Loaded() {
  TWinControl::Loaded();
  // AdjustHeight does nothing during loading, so the height is fitted here, once the stored font
  // and border are known.
  AdjustHeight();
}

void TCustomEdit::DoEnter() {
  TWinControl::DoEnter();
  // Focus that comes by keyboard or from the program selects everything, while a click leaves the
  // caret where it was put.
  if (autoSelect_ && !mouseFocusing_) SelectAll();
}

void TCustomEdit::FocusChanged(bool focused) {
  if (focused) {
    RestartCaretBlink();
    TellCaret(true);
  } else {
    StopCaretBlink();
    TellCaret(false);
    drag_ = Drag::None;
    StopAutoScroll();
  }
  Invalidate();
}

void TCustomEdit::TextChanged() {
  if (!settingText_) {
    buffer_.SetText(Text());
    layout_.reset();
    scrollX_ = 0;
    // Invalid UTF-8 from the program is shown and kept as the buffer decoded it.
    if (buffer_.Text() != Text()) {
      settingText_ = true;
      SetText(buffer_.Text());
      settingText_ = false;
    }
    Change();
    OfferSelection();
    CommandStateChanged();
  }
  Invalidate();
}

void TCustomEdit::FontChanged() {
  TWinControl::FontChanged();
  layout_.reset();
  AdjustHeight();
  ScrollToCaret();
  Invalidate();
}

void TCustomEdit::ChangeScale(int m, int d) {
  TWinControl::ChangeScale(m, d);
  AdjustHeight();  // the font's line, not a multiple of the height it had
}

void TCustomEdit::Resize() {
  TWinControl::Resize();
  // The visible width may have changed, which can leave the caret outside it or leave needless
  // scrolling.
  ScrollToCaret();
  Invalidate();
}

void TCustomEdit::Edited(bool changed) {
  if (changed) {
    layout_.reset();
    settingText_ = true;
    SetText(buffer_.Text());
    settingText_ = false;
  }
  CaretMoved();
  if (changed) Change();
}

void TCustomEdit::CaretMoved() {
  CommandStateChanged();
  ScrollToCaret();
  RestartCaretBlink();
  Invalidate();
  OfferSelection();
  if (Focused()) TellCaret(true);
}

void TCustomEdit::CommandStateChanged() {
  if (Application) Application->ActionsChanged();
}

void TCustomEdit::TellCaret(bool focused) {
  const TCustomForm* form = ParentForm();
  if (!Application || !form || !form->HandleAllocated()) return;
  Application->Backend().SetTextCursor(
      form->Handle(),
      focused ? std::optional<gfx::Rect>(CaretRect().Offset(FormOrigin())) : std::nullopt);
}

void TCustomEdit::OfferSelection() {
  if (!Application) return;
  if (buffer_.HasSelection()) {
    primaryField_ = this;
    Application->Backend().SetPrimaryText(buffer_.SelText());
  } else if (primaryField_ == this) {
    primaryField_ = nullptr;
    Application->Backend().SetPrimaryText({});
  }
}

void TCustomEdit::AdjustHeight() {
  if (!autoSize_ || borderStyle_ != bsSingle || IsLoading()) return;
  // The font's line, the 3-D border and two pixels of space above and below the line.
  SetHeight(gfx::MetricsOf(Font().Value()).height + 8);
}

void TCustomEdit::RestartCaretBlink() {
  if (!Application || !Focused()) return;
  caretOn_ = true;
  caretTimer_ = Application->Timers().Start(kCaretBlinkMs, [this] {
    caretOn_ = !caretOn_;
    Invalidate(CaretRect());
  });
}

void TCustomEdit::StopCaretBlink() {
  caretTimer_.Reset();
  caretOn_ = false;
}
