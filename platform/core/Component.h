#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Persistent.h"

enum class Operation { Insert, Remove };

class TComponentRefBase;

enum ComponentStateBits : unsigned {
  csLoading = 1,
  csReading = 2,
  csWriting = 4,
  csDestroying = 8,
  csDesigning = 16,
};

// A node of the component tree. It owns its components (in creation order), frees them most
// recently created first, and tells the tree when a component is inserted or removed, so that
// references to a dying component can be dropped.
//
// Who is told: the owner of the component, the components that asked for its free notification
// (of its removal), and every component of the tree that listens to the tree, which a component
// does unless it says otherwise. Controls and commands, which come by the thousand, do not: each
// branch counts its listeners, so that telling the tree passes only through branches that have
// some and creating or freeing n of them costs O(n).
//
// Destruction: the component and everything below it are marked csDestroying, the components
// that asked for free notification are told, the owned components are freed (most recent
// first), the tree is told of the removal, and last the component leaves its owner (so its
// destructors still see Owner()). A component freed by its owner goes through all of this
// while still whole; one deleted directly does it from this destructor, after its derived parts
// are gone, so a class whose components reach back into it while they die calls
// DestroyComponents() first in its own destructor.
class TComponent : public TPersistent {
  COMANDOS_CLASS(TComponent, TPersistent)

 public:
  // Whether the component hears of everything that comes and goes in its tree, or only of its
  // own components and of those it asked about, as after IgnoreTreeNotifications. Known from the
  // start, the tree never counts it as a listener, which creating many controls would pay for.
  enum class Tree { Heard, Ignored };
  explicit TComponent(TComponent* owner, Tree tree = Tree::Heard);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  TPersistent* GetOwner() const override { return owner_; }
  const std::string& Name() const { return name_; }
  // Throws EComponentError for a name that is not an identifier or is taken within the owner.
  // The empty name is allowed: an unnamed component.
  void SetName(const std::string& name);

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Component(int i) const { return components_[i]; }
  const std::vector<TComponent*>& Components() const { return components_; }
  // Case-insensitive, as names are compared everywhere in the stream.
  TComponent* FindComponent(std::string_view name) const;

  int Tag() const { return tag_; }
  void SetTag(int tag) { tag_ = tag; }
  // Where a non-visual component sits in the designer; stored, no effect on screen.
  int DesignLeft() const { return designLeft_; }
  void SetDesignLeft(int left) { designLeft_ = left; }
  int DesignTop() const { return designTop_; }
  void SetDesignTop(int top) { designTop_ = top; }

  unsigned ComponentState() const { return state_; }
  bool IsLoading() const { return state_ & csLoading; }
  bool IsDestroying() const { return state_ & csDestroying; }

  // Takes ownership of c (removing it from its previous owner) / gives it up. Inserting throws
  // EComponentError when c's name is taken here or c would come to own itself.
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);

  // Register interest in c's destruction although c is not owned by this component. The
  // interest is mutual: whichever of the two dies first tells the other, once. Each side's
  // interest is its own: removing this one's leaves the one c registered for this.
  void FreeNotification(TComponent* c);
  void RemoveFreeNotification(TComponent* c);

  // The stream's parent-child relation, which may differ from ownership (the commands are
  // children of their manager in the stream, owned by the window).
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual void SetParentComponent(TComponent* parent) {}
  // Children written nested in this component's entry, in order.
  virtual std::vector<TComponent*> GetChildren(TComponent* root) const { return {}; }

  // Loading protocol: the reader sets csLoading, applies the stored properties, resolves
  // references once the whole stream is read, then calls Loaded in the prescribed order.
  // Overrides call the base version.
  void BeginLoading() { state_ |= csLoading | csReading; }
  virtual void Loaded() { state_ &= ~(csLoading | csReading); }
  // Leaves the loading state without finishing loading: the read failed.
  void CancelLoading() { state_ &= ~(csLoading | csReading); }

  // Frees every owned component, most recently created first.
  void DestroyComponents();

 protected:
  // Told of every insertion and removal in the tree this component belongs to (the whole tree
  // of its topmost owner), or only of its own components' once it ignores the tree, and of the
  // destruction of components it asked to hear about; the same removal may be told twice.
  // Overrides need not call the base version.
  virtual void Notification(TComponent* c, Operation op) {}
  // From here on this component hears only of its own components and of those it asked to
  // hear about (FreeNotification), not of everything that comes and goes in its tree.
  void IgnoreTreeNotifications();
  // Marks this component and everything it owns as being destroyed.
  void SetDestroying();

 private:
  friend class TComponentRefBase;

  // Notification, once the references this component holds to a removed c are cleared.
  void Tell(TComponent* c, Operation op);
  void NotifyTree(TComponent* c, Operation op);
  static void NotifyBranch(TComponent* branch, TComponent* c, Operation op);
  // Adds delta to the listener count of c and of every owner above it.
  static void CountListeners(TComponent* c, int delta);
  // Everything destruction does before leaving the owner; safe to run twice.
  void Release();

  TComponent* owner_ = nullptr;
  std::string name_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;  // one entry for each side's interest
  std::vector<TComponent*> asked_;         // those this component registered interest in
  bool hearsTree_ = true;
  int listeners_ = 1;  // in this branch, this component included, that hear the tree
  std::vector<TComponent*> listeningBranches_;  // the owned components with listeners_ > 0
  unsigned state_ = 0;
  bool removalTold_ = false;  // the tree already heard that this component is going
  int tag_ = 0;
  int designLeft_ = 0;
  int designTop_ = 0;
  TComponentRefBase* references_ = nullptr;  // those this component holds, as a list
};
