/*
 * Splits each command into a shared part and two small overrides. TEditAction picks the target by
 * class and focus, then passes the field on: UpdateTarget turns the answer of AvailableFor into
 * the enabled state, and ExecuteTarget hands over to Perform. The commands hold no state about the
 * field, so availability is asked anew at each update.
 */
#include "commands/EditActions.h"

#include "platform/controls/CustomEdit.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/Application.h"

COMANDOS_REGISTER_COMPONENT(TEditAction, TAction)
COMANDOS_REGISTER_COMPONENT(TEditCut, TEditAction)
COMANDOS_REGISTER_COMPONENT(TEditCopy, TEditAction)
COMANDOS_REGISTER_COMPONENT(TEditPaste, TEditAction)
COMANDOS_REGISTER_COMPONENT(TEditSelectAll, TEditAction)
COMANDOS_REGISTER_COMPONENT(TEditUndo, TEditAction)
COMANDOS_REGISTER_COMPONENT(TEditDelete, TEditAction)

const ClassInfo* TEditAction::TargetClass() const {
  return &TCustomEdit::StaticClass();
}

bool TEditAction::HandlesTarget(TComponent* target) const {
  auto* edit = dynamic_cast<TCustomEdit*>(target);
  // The cast yields null for a null target or another class, so both are refused before Focused is
  // asked.
  return edit && edit->Focused();
}

void TEditAction::UpdateTarget(TComponent* target) {
  // The cast is unchecked: target must already have passed HandlesTarget, here and in
  // ExecuteTarget.
  SetEnabled(AvailableFor(static_cast<TCustomEdit&>(*target)));
}

void TEditAction::ExecuteTarget(TComponent* target) {
  Perform(static_cast<TCustomEdit&>(*target));
}

bool TEditCut::AvailableFor(const TCustomEdit& edit) const {
  return edit.SelLength() > 0;
}

void TEditCut::Perform(TCustomEdit& edit) {
  edit.CutToClipboard();
}

bool TEditCopy::AvailableFor(const TCustomEdit& edit) const {
  return edit.SelLength() > 0;
}

void TEditCopy::Perform(TCustomEdit& edit) {
  edit.CopyToClipboard();
}

bool TEditPaste::AvailableFor(const TCustomEdit&) const {
  // The field plays no part in the answer; without an Application the command is disabled.
  return Application && Application->Backend().ClipboardHasText();
}

void TEditPaste::Perform(TCustomEdit& edit) {
  edit.PasteFromClipboard();
}

bool TEditSelectAll::AvailableFor(const TCustomEdit& edit) const {
  return !edit.Text().empty();
}

void TEditSelectAll::Perform(TCustomEdit& edit) {
  edit.SelectAll();
}

bool TEditUndo::AvailableFor(const TCustomEdit& edit) const {
  return edit.CanUndo();
}

void TEditUndo::Perform(TCustomEdit& edit) {
  edit.Undo();
}

bool TEditDelete::AvailableFor(const TCustomEdit& edit) const {
  return edit.SelLength() > 0;
}

void TEditDelete::Perform(TCustomEdit& edit) {
  edit.ClearSelection();
}
