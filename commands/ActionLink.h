#pragma once

#include <cstddef>

class TCustomAction;

// What of a command changed, as its bound controls and bar items are told.
enum class TActionChange {
  Caption,
  Hint,
  ImageIndex,
  ShortCut,
  Enabled,
  Visible,
  Checked,
  HelpContext
};

// Binds a control or a bar item to a command: the holder is told at once whenever something it
// shows of the command changes, and drives the command through the link. A link leaves its
// command when it is destroyed; a command that is destroyed first leaves its links, so neither
// side is ever left pointing at a dead object.
//
// A bound control keeps a link (a member of a class derived from this one) and updates the
// command from its idle step:  void InitiateAction() override { link_.Update(); }
class TActionLink {
 public:
  TActionLink() = default;
  virtual ~TActionLink();
  TActionLink(const TActionLink&) = delete;
  TActionLink& operator=(const TActionLink&) = delete;

  TCustomAction* Action() const { return action_; }
  // Binds to action (nullptr unbinds). Nothing is told: the holder takes the command's state
  // over itself when it binds.
  void SetAction(TCustomAction* action);

  // Re-evaluates the command (the idle pass, a menu opening); false when unbound.
  bool Update();
  // Executes the command; true when it ran.
  bool Execute();

 protected:
  // Something the holder shows of the command changed; read the new value from Action().
  virtual void Changed(TActionChange what) {}
  // The command is being destroyed; Action() is already nullptr.
  virtual void ActionFreed() {}

 private:
  friend class TCustomAction;
  TCustomAction* action_ = nullptr;
  std::size_t slot_ = 0;  // where the command keeps this link
};
