/*
 * Moves a link between the link lists of commands, leaving the old one before joining the new, and
 * forwards Update and Execute while bound.
 */
#include "commands/ActionLink.h"

#include "commands/Action.h"

TActionLink::~TActionLink() {
  SetAction(nullptr);
}

void TActionLink::SetAction(TCustomAction* action) {
  if (action == action_) return;
  if (action_) action_->RemoveLink(this);
  action_ = action;
  if (action_) action_->AddLink(this);
}

bool TActionLink::Update() {
  if (!action_) return false;
  action_->Update();
  return true;
}

bool TActionLink::Execute() {
  return action_ && action_->Execute();
}
