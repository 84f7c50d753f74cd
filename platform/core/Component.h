#pragma once

#include <string>
#include <vector>

#include "platform/core/Persistent.h"

enum class Operation { Insert, Remove };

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
class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  const std::string& Name() const { return name_; }
  // Throws EComponentError for a name that is not an identifier or is taken within the owner.
  void SetName(const std::string& name);

  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Component(int i) const { return components_[i]; }
  const std::vector<TComponent*>& Components() const { return components_; }
  // Case-insensitive, as names are compared everywhere in the stream.
  TComponent* FindComponent(const std::string& name) const;

  unsigned ComponentState() const { return state_; }
  bool IsLoading() const { return state_ & csLoading; }
  bool IsDestroying() const { return state_ & csDestroying; }

  // Takes ownership of c (removing it from its previous owner) / gives it up.
  void InsertComponent(TComponent* c);
  void RemoveComponent(TComponent* c);

  // Register interest in c's destruction although c is not owned by this component.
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
  void BeginLoading() { state_ |= csLoading | csReading; }
  virtual void Loaded() { state_ &= ~(csLoading | csReading); }

  // Frees every owned component, most recently created first.
  void DestroyComponents();

 protected:
  // Told of every insertion and removal in the tree below this component, and of the
  // destruction of components this one asked to hear about.
  virtual void Notification(TComponent* c, Operation op);
  void SetDestroying() { state_ |= csDestroying; }

 private:
  void NotifyTree(TComponent* c, Operation op);

  TComponent* owner_ = nullptr;
  std::string name_;
  std::vector<TComponent*> components_;
  std::vector<TComponent*> freeNotifies_;
  unsigned state_ = 0;
};
