#pragma once

#include "commands/Action.h"

class TCustomEdit;

// The standard edit commands. Each takes as its target a text field that itself has the
// keyboard focus, asks it one thing for its availability and calls one of its operations.
class TEditAction : public TAction {
  COMANDOS_CLASS(TEditAction, TAction)
 public:
  explicit TEditAction(TComponent* owner) : TAction(owner) {}

  const ClassInfo* TargetClass() const override;
  bool HandlesTarget(TComponent* target) const override;
  void UpdateTarget(TComponent* target) override;
  void ExecuteTarget(TComponent* target) override;

 protected:
  virtual bool AvailableFor(const TCustomEdit& edit) const = 0;
  virtual void Perform(TCustomEdit& edit) = 0;
};

// Moves the selection to the clipboard; available with a selection.
class TEditCut : public TEditAction {
  COMANDOS_CLASS(TEditCut, TEditAction)
 public:
  explicit TEditCut(TComponent* owner) : TEditAction(owner) {}

 protected:
  bool AvailableFor(const TCustomEdit& edit) const override;
  void Perform(TCustomEdit& edit) override;
};

// Copies the selection to the clipboard; available with a selection.
class TEditCopy : public TEditAction {
  COMANDOS_CLASS(TEditCopy, TEditAction)
 public:
  explicit TEditCopy(TComponent* owner) : TEditAction(owner) {}

 protected:
  bool AvailableFor(const TCustomEdit& edit) const override;
  void Perform(TCustomEdit& edit) override;
};

// Replaces the selection with the clipboard's text; available while the clipboard holds text,
// which is asked of the clipboard's state, never by reading it.
class TEditPaste : public TEditAction {
  COMANDOS_CLASS(TEditPaste, TEditAction)
 public:
  explicit TEditPaste(TComponent* owner) : TEditAction(owner) {}

 protected:
  bool AvailableFor(const TCustomEdit& edit) const override;
  void Perform(TCustomEdit& edit) override;
};

// Selects the whole text; available when there is text.
class TEditSelectAll : public TEditAction {
  COMANDOS_CLASS(TEditSelectAll, TEditAction)
 public:
  explicit TEditSelectAll(TComponent* owner) : TEditAction(owner) {}

 protected:
  bool AvailableFor(const TCustomEdit& edit) const override;
  void Perform(TCustomEdit& edit) override;
};

// The field's own undo; available when the field can undo.
class TEditUndo : public TEditAction {
  COMANDOS_CLASS(TEditUndo, TEditAction)
 public:
  explicit TEditUndo(TComponent* owner) : TEditAction(owner) {}

 protected:
  bool AvailableFor(const TCustomEdit& edit) const override;
  void Perform(TCustomEdit& edit) override;
};

// Deletes the selection, leaving the clipboard alone; available with a selection.
class TEditDelete : public TEditAction {
  COMANDOS_CLASS(TEditDelete, TEditAction)
 public:
  explicit TEditDelete(TComponent* owner) : TEditAction(owner) {}

 protected:
  bool AvailableFor(const TCustomEdit& edit) const override;
  void Perform(TCustomEdit& edit) override;
};
