#pragma once

#include "platform/core/Component.h"

// A component's reference to another component: set, it asks for the target's free
// notification; it becomes null as soon as its holder is told that the target is removed
// (destroyed, or taken from its owner), before the holder's own Notification runs; set to
// another target or gone itself, it gives up the interest it asked for. It replaces a pointer
// member and the Notification override that would clear it.
class TComponentRefBase {
 public:
  TComponentRefBase(const TComponentRefBase&) = delete;
  TComponentRefBase& operator=(const TComponentRefBase&) = delete;

 protected:
  explicit TComponentRefBase(TComponent& holder);
  ~TComponentRefBase();

  void Reset(TComponent* target);
  TComponent* Target() const { return target_; }

 private:
  friend class TComponent;

  // Whether another reference of the same holder refers to c, which keeps the interest.
  bool SharedWithAnother(const TComponent* c) const;
  void GiveUpInterest();

  TComponent& holder_;
  TComponent* target_ = nullptr;
  TComponentRefBase* next_ = nullptr;  // the holder's next reference
};

// The reference to a component of class T; T need be complete only where one is assigned.
template <class T>
class TComponentRef : public TComponentRefBase {
 public:
  explicit TComponentRef(TComponent& holder) : TComponentRefBase(holder) {}

  TComponentRef& operator=(T* target) {
    Reset(target);
    typed_ = target;
    return *this;
  }
  T* Get() const { return Target() ? typed_ : nullptr; }
  operator T*() const { return Get(); }
  T* operator->() const { return Get(); }

 private:
  T* typed_ = nullptr;  // the target as a T, valid while Target() is set
};
