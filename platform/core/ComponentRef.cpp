/*
 * Links a holder's references into a list threaded through the references themselves, so that the
 * holder can clear those whose target goes, and keeps its free notification in step.
 */
#include "platform/core/ComponentRef.h"

TComponentRefBase::TComponentRefBase(TComponent& holder)
    : holder_(holder), next_(holder.references_) {
  holder.references_ = this;
}

TComponentRefBase::~TComponentRefBase() {
  GiveUpInterest();
  for (TComponentRefBase** link = &holder_.references_; *link; link = &(*link)->next_) {
    if (*link == this) {
      *link = next_;
      break;
    }
  }
}

void TComponentRefBase::Reset(TComponent* target) {
  if (target == target_) return;
  GiveUpInterest();
  target_ = target;
  if (target_) holder_.FreeNotification(target_);
}

bool TComponentRefBase::SharedWithAnother(const TComponent* c) const {
  for (const TComponentRefBase* r = holder_.references_; r; r = r->next_)
    if (r != this && r->target_ == c) return true;
  return false;
}

void TComponentRefBase::GiveUpInterest() {
  // The holder registers one interest per target, so it is withdrawn only when no other reference
  // shares it.
  if (target_ && !SharedWithAnother(target_)) holder_.RemoveFreeNotification(target_);
  target_ = nullptr;
}
