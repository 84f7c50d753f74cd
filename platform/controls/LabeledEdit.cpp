/*
 * Keeps a label attached to an edit field. The field owns the placement rule in LabelOrigin, and
 * the label asks for it in its own SetBounds, so a change on either side ends in the same
 * calculation: the field calls PlaceLabel, and the label's automatic sizing arrives through
 * SetBounds.
 */
#include "platform/controls/LabeledEdit.h"

#include "platform/core/PropertyTable.h"

COMANDOS_REGISTER_PERSISTENT(TBoundLabel, TCustomLabel, [](PropertyTable<TBoundLabel>& p) {
  // The field places its label, so the label's position is never stored.
  const auto never = [](const TBoundLabel&) { return false; };
  p.Integer("Left", 0, &TBoundLabel::Left, &TBoundLabel::SetLeft).StoredIf(never);
  p.Integer("Top", 0, &TBoundLabel::Top, &TBoundLabel::SetTop).StoredIf(never);
})

COMANDOS_REGISTER_COMPONENT(TLabeledEdit, TCustomEdit, [](PropertyTable<TLabeledEdit>& p) {
  p.Object("EditLabel", &TLabeledEdit::EditLabel);
  p.Enum<TLabelPosition>("LabelPosition", lpAbove, {"lpAbove", "lpBelow", "lpLeft", "lpRight"},
                         &TLabeledEdit::LabelPosition, &TLabeledEdit::SetLabelPosition);
  p.Integer("LabelSpacing", 3, &TLabeledEdit::LabelSpacing, &TLabeledEdit::SetLabelSpacing);
})

TBoundLabel::TBoundLabel(TLabeledEdit* edit) : TCustomLabel(edit), edit_(edit) {
  SetFocusControl(edit);
}

// The position passed in is ignored while the label has a field. When a longer caption widens a
// label on the left, its left edge therefore moves out and the spacing holds. The base
// constructor's own SetBounds call does not reach this override, so edit_ is set before it is read
// here.
void TBoundLabel::SetBounds(int left, int top, int width, int height) {
  if (edit_) {
    const gfx::Point origin = edit_->LabelOrigin({width, height});
    left = origin.x;
    top = origin.y;
  }
  TCustomLabel::SetBounds(left, top, width, height);
}

TLabeledEdit::TLabeledEdit(TComponent* owner) : TCustomEdit(owner) {
  label_ = new TBoundLabel(this);
  PlaceLabel();
}

TLabeledEdit::~TLabeledEdit() {
  // The label can outlive this destructor body; without the reset, a later SetBounds on it would
  // call into a destroyed field.
  if (label_) label_->edit_ = nullptr;
}

void TLabeledEdit::SetLabelPosition(TLabelPosition v) {
  labelPosition_ = v;
  PlaceLabel();
}

void TLabeledEdit::SetLabelSpacing(int v) {
  labelSpacing_ = v;
  PlaceLabel();
}

// For a field at (100, 50) sized 121 by 21, a label 40 by 13 and spacing 3, lpAbove gives (100,
// 34) and lpLeft gives (57, 54).
gfx::Point TLabeledEdit::LabelOrigin(gfx::Size labelSize) const {
  switch (labelPosition_) {
    case lpBelow:
      return {Left(), Top() + Height() + labelSpacing_};
    case lpLeft:
      return {Left() - labelSize.width - labelSpacing_, Top() + (Height() - labelSize.height) / 2};
    case lpRight:
      return {Left() + Width() + labelSpacing_, Top() + (Height() - labelSize.height) / 2};
    case lpAbove:
      break;
  }
  return {Left(), Top() - labelSize.height - labelSpacing_};
}

void TLabeledEdit::SetBounds(int left, int top, int width, int height) {
  // The field's own bounds must be set first, since LabelOrigin reads them.
  TCustomEdit::SetBounds(left, top, width, height);
  PlaceLabel();
}

void TLabeledEdit::SetParent(TWinControl* parent) {
  TCustomEdit::SetParent(parent);
  if (label_) label_->SetParent(parent);
}

void TLabeledEdit::SetVisible(bool v) {
  TCustomEdit::SetVisible(v);
  if (label_) label_->SetVisible(v);
}

void TLabeledEdit::SetEnabled(bool v) {
  TCustomEdit::SetEnabled(v);
  if (label_) label_->SetEnabled(v);
}

void TLabeledEdit::PlaceLabel() {
  // The zeros are placeholders that TBoundLabel::SetBounds replaces; only the size counts.
  if (label_) label_->SetBounds(0, 0, label_->Width(), label_->Height());
}
