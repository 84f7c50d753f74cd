#pragma once

#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"

class TActionManager;
class TCustomizeFrm;

// The customization dialog as a component of the main window: it opens the dialog window over
// the bar layout of its command manager and owns that window while it is open. The window is
// made at the first Show and freed when the user closes it; the next Show makes a new one.
class TCustomizeDlg : public TComponent {
  COMANDOS_CLASS(TCustomizeDlg, TComponent)
 public:
  explicit TCustomizeDlg(TComponent* owner);
  ~TCustomizeDlg() override;

  // The command manager whose commands and bar layout the dialog edits. When it is destroyed
  // the component forgets it and closes an open dialog.
  TActionManager* ActionManager() const { return manager_; }
  void SetActionManager(TActionManager* manager);
  // The dialog window stays above every other window; applied at every opening.
  bool StayOnTop() const { return stayOnTop_; }
  void SetStayOnTop(bool v) { stayOnTop_ = v; }

  // Opens the dialog without waiting for it and returns: binds a new window to the manager
  // (its State becomes asSuspendedEnabled), then shows the window and brings it to the front.
  // A dialog already open only comes to the front. Throws EActionError "ActionManager must
  // first be assigned" without a manager.
  void Show();
  // The open dialog's window; nullptr while the dialog is closed.
  TCustomizeFrm* CustomizeForm() const { return form_; }

  // Handed to the window at every opening.
  TNotifyEvent OnShow;
  // Fired once the window of a closed dialog has been destroyed.
  TNotifyEvent OnClose;

 protected:
  void Notification(TComponent* c, Operation op) override;

 private:
  TActionManager* manager_ = nullptr;
  bool stayOnTop_ = true;
  TCustomizeFrm* form_ = nullptr;  // the open dialog's window
  // Every window made and not yet freed, which this component frees: the open one and any
  // closed one still going. Kept as components, since a window being freed is no longer a
  // TCustomizeFrm when this component hears of it.
  std::vector<TComponent*> windows_;
};
