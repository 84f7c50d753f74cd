/*
 * Finds an MDI frame as target and enables each command by the state of its child windows. The
 * base class asks for at least one child, which cascading, minimizing and arranging inherit;
 * closing overrides this and also supplies an action.
 */
#include "commands/WindowActions.h"

#include "platform/core/PropertyTable.h"
#include "platform/wm/CustomForm.h"

COMANDOS_REGISTER_COMPONENT(TWindowAction, TAction)
COMANDOS_REGISTER_COMPONENT(TWindowClose, TWindowAction)
COMANDOS_REGISTER_COMPONENT(TWindowCascade, TWindowAction)
COMANDOS_REGISTER_COMPONENT(TWindowMinimizeAll, TWindowAction)
COMANDOS_REGISTER_COMPONENT(TWindowArrange, TWindowAction)

TWindowAction::TWindowAction(TComponent* owner) : TAction(owner) {
  SetDisableIfNoHandler(false);
  SetEnabled(false);
}

const ClassInfo* TWindowAction::TargetClass() const {
  return &TCustomForm::StaticClass();
}

bool TWindowAction::HandlesTarget(TComponent* target) const {
  auto* form = dynamic_cast<TCustomForm*>(target);
  return form && form->FormStyle() == fsMDIForm;
}

void TWindowAction::UpdateTarget(TComponent* target) {
  SetEnabled(AvailableFor(static_cast<TCustomForm&>(*target)));
}

bool TWindowAction::AvailableFor(const TCustomForm& frame) const {
  return frame.MDIChildCount() > 0;
}

bool TWindowClose::AvailableFor(const TCustomForm& frame) const {
  // Asks for the active child rather than the count, because that is the window ExecuteTarget
  // closes.
  return frame.ActiveMDIChild() != nullptr;
}

void TWindowClose::ExecuteTarget(TComponent* target) {
  // Fetches the child again and does nothing when there is none, whatever the last update found.
  if (TCustomForm* child = static_cast<TCustomForm*>(target)->ActiveMDIChild()) child->Close();
}
