#pragma once

#include "platform/core/Component.h"
#include "platform/core/ComponentRef.h"
#include "platform/wm/ControlTypes.h"

class TControl;

// What a control needs of its context menu. The menu itself (items, drawing, tracking) is a
// standard control built on this.
class TPopupMenuBase : public TComponent {
  COMANDOS_CLASS(TPopupMenuBase, TComponent)
 public:
  using TComponent::TComponent;

  // Opens the menu at a point in screen coordinates.
  virtual void Popup(int x, int y) = 0;
  // Offered every key-down before the focused control; true when an item used it.
  virtual bool IsShortCut(TShortCut shortCut) = 0;

  // Opens by itself on a right click or the context-menu key.
  bool AutoPopup() const { return autoPopup_; }
  void SetAutoPopup(bool v) { autoPopup_ = v; }
  // The control whose context menu request opened the menu last.
  TControl* PopupComponent() const { return popupComponent_; }
  void SetPopupComponent(TControl* c);

 private:
  bool autoPopup_ = true;
  TComponentRef<TControl> popupComponent_{*this};
};
