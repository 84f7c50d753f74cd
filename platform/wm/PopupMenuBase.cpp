/*
 * Registers the AutoPopup property and keeps the stored popup control from dangling:
 * SetPopupComponent asks to be told when that control goes, and Notification then clears the
 * pointer.
 */
#include "platform/wm/PopupMenuBase.h"

#include "platform/core/PropertyTable.h"
#include "platform/wm/Control.h"

COMANDOS_REGISTER_COMPONENT(TPopupMenuBase, TComponent, [](PropertyTable<TPopupMenuBase>& p) {
  p.Boolean("AutoPopup", true, &TPopupMenuBase::AutoPopup, &TPopupMenuBase::SetAutoPopup);
})

void TPopupMenuBase::SetPopupComponent(TControl* c) {
  if (c == popupComponent_) return;
  // Ends the watch on the old control before the pointer is replaced.
  if (popupComponent_) RemoveFreeNotification(popupComponent_);
  popupComponent_ = c;
  if (c) FreeNotification(c);
}

void TPopupMenuBase::Notification(TComponent* c, Operation op) {
  TComponent::Notification(c, op);
  if (op == Operation::Remove && c == popupComponent_) popupComponent_ = nullptr;
}
