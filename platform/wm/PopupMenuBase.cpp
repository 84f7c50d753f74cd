#include "platform/wm/PopupMenuBase.h"

#include "platform/core/PropertyTable.h"
#include "platform/wm/Control.h"

COMANDOS_REGISTER_COMPONENT(TPopupMenuBase, TComponent, [](PropertyTable<TPopupMenuBase>& p) {
  p.Boolean("AutoPopup", true, &TPopupMenuBase::AutoPopup, &TPopupMenuBase::SetAutoPopup);
})

void TPopupMenuBase::SetPopupComponent(TControl* c) {
  popupComponent_ = c;
}
