#include "customize/CustomizeDlg.h"

#include <algorithm>

#include "customize/CustomizeFrm.h"
#include "layout/ActionManager.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"

COMANDOS_REGISTER_COMPONENT(TCustomizeDlg, TComponent, [](PropertyTable<TCustomizeDlg>& p) {
  p.Reference("ActionManager", &TCustomizeDlg::ActionManager, &TCustomizeDlg::SetActionManager);
  p.Boolean("StayOnTop", true, &TCustomizeDlg::StayOnTop, &TCustomizeDlg::SetStayOnTop);
  p.Event(
      "OnClose", [](const TCustomizeDlg& d) { return d.OnClose; },
      [](TCustomizeDlg& d, TNotifyEvent e) { d.OnClose = std::move(e); });
  p.Event(
      "OnShow", [](const TCustomizeDlg& d) { return d.OnShow; },
      [](TCustomizeDlg& d, TNotifyEvent e) { d.OnShow = std::move(e); });
})

TCustomizeDlg::TCustomizeDlg(TComponent* owner) : TComponent(owner) {}

TCustomizeDlg::~TCustomizeDlg() {
  // The windows go with the component; nobody is told of a close that no user made. They are
  // freed here, whole, rather than as owned components, which lose their controls first.
  SetDestroying();
  std::vector<TComponent*> windows;
  windows.swap(windows_);
  for (TComponent* window : windows) {
    RemoveFreeNotification(window);
    delete window;
  }
}

void TCustomizeDlg::SetActionManager(TActionManager* manager) {
  if (manager == manager_) return;
  if (manager_) RemoveFreeNotification(manager_);
  manager_ = manager;
  if (manager_) FreeNotification(manager_);
}

void TCustomizeDlg::Show() {
  if (!manager_) throw EActionError("ActionManager must first be assigned");
  // A window that was closed and waits to be freed counts as gone.
  if (form_ && form_->Closing()) form_ = nullptr;
  if (!form_) {
    form_ = new TCustomizeFrm(nullptr);
    windows_.push_back(form_);
    FreeNotification(form_);
    form_->SetActionManager(manager_);
  }
  form_->SetFormStyle(stayOnTop_ ? fsStayOnTop : fsNormal);
  form_->OnShow = OnShow;
  form_->Show();
}

void TCustomizeDlg::Notification(TComponent* c, Operation op) {
  TComponent::Notification(c, op);
  if (op != Operation::Remove) return;
  if (c == manager_) {
    manager_ = nullptr;
    if (form_) form_->ManagerGone();
  }
  const auto it = std::find(windows_.begin(), windows_.end(), c);
  if (it == windows_.end()) return;
  windows_.erase(it);
  if (c == form_) form_ = nullptr;
  if (!IsDestroying()) OnClose(this);
}
