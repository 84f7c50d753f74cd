#pragma once

#include "commands/Action.h"

class TCustomForm;

// The standard window commands. Each takes as its target a window that is an MDI frame and acts
// on its child windows. They are unavailable from their creation on, and finding no target
// leaves their state alone.
//
// This platform creates no MDI child windows, so a frame never has any: the commands stay
// unavailable and never reach an effect. Only closing has a frame operation to call; cascading,
// minimizing and arranging have nothing to act on and so no effect here.
class TWindowAction : public TAction {
  COMANDOS_CLASS(TWindowAction, TAction)
 public:
  explicit TWindowAction(TComponent* owner);

  const ClassInfo* TargetClass() const override;
  bool HandlesTarget(TComponent* target) const override;
  void UpdateTarget(TComponent* target) override;

 protected:
  virtual bool AvailableFor(const TCustomForm& frame) const;
};

// Closes the frame's active child window; available while there is one.
class TWindowClose : public TWindowAction {
  COMANDOS_CLASS(TWindowClose, TWindowAction)
 public:
  explicit TWindowClose(TComponent* owner) : TWindowAction(owner) {}
  void ExecuteTarget(TComponent* target) override;

 protected:
  bool AvailableFor(const TCustomForm& frame) const override;
};

// Cascades the child windows; available while there is one.
class TWindowCascade : public TWindowAction {
  COMANDOS_CLASS(TWindowCascade, TWindowAction)
 public:
  explicit TWindowCascade(TComponent* owner) : TWindowAction(owner) {}
};

// Minimizes every child window, the last first; available while there is one.
class TWindowMinimizeAll : public TWindowAction {
  COMANDOS_CLASS(TWindowMinimizeAll, TWindowAction)
 public:
  explicit TWindowMinimizeAll(TComponent* owner) : TWindowAction(owner) {}
};

// Arranges the icons of minimized child windows; available while there is a child window.
class TWindowArrange : public TWindowAction {
  COMANDOS_CLASS(TWindowArrange, TWindowAction)
 public:
  explicit TWindowArrange(TComponent* owner) : TWindowAction(owner) {}
};
