// What the standard controls tell assistive technology about themselves.
#include "platform/controls/CustomEdit.h"
#include "platform/controls/Label.h"
#include "platform/controls/LabeledEdit.h"
#include "platform/gfx/Font.h"

using namespace accessible_state;

void TCustomLabel::GetAccessibleInfo(TAccessibleInfo& info) const {
  TControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::Label;
  info.name = gfx::StripAccelerator(Caption());
}

void TCustomEdit::GetAccessibleInfo(TAccessibleInfo& info) const {
  TWinControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::Text;
  info.states |= kFocusable | kSingleLine | kSelectableText;
  if (!ReadOnly()) info.states |= kEditable;
}

void TLabeledEdit::GetAccessibleInfo(TAccessibleInfo& info) const {
  TCustomEdit::GetAccessibleInfo(info);
  if (!label_) return;
  info.name = gfx::StripAccelerator(label_->Caption());
  info.labelledBy = label_;
}
