/*
 * Keeps the component tree consistent while components are named, inserted, removed and destroyed.
 * Inserting and removing update the owner's list, the listener counts up to the root and the field
 * bound to the name, and NotifyTree carries the news down from the root through listening
 * branches. Destruction runs through Release, which drops every link to other components before
 * the component leaves its owner.
 */
#include "platform/core/Component.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "platform/core/ComponentRef.h"
#include "platform/core/Exception.h"
#include "platform/core/GlobalComponents.h"
#include "platform/core/Names.h"
#include "platform/core/PropertyTable.h"

namespace {

std::optional<stream::Value> NonZero(int v) {
  if (v == 0) return std::nullopt;
  return stream::Value::Integer(v);
}

// Components mostly go in the reverse order they came.
void EraseFromBack(std::vector<TComponent*>& list, TComponent* c) {
  // The base of a reverse iterator lies one past its element, so the step forward is what makes
  // erase hit c itself.
  const auto it = std::find(list.rbegin(), list.rend(), c);
  if (it != list.rend()) list.erase(std::next(it).base());
}

int ReadPosition(const stream::Value& v) {
  return static_cast<int>(property_value::ReadInteger(v, INT32_MIN, INT32_MAX));
}

}  // namespace

COMANDOS_REGISTER_COMPONENT(TComponent, TPersistent, [](PropertyTable<TComponent>& p) {
  p.Integer("Tag", 0, &TComponent::Tag, &TComponent::SetTag);
  // Zero is the initial position, so it is left out of the stream.
  p.Defined(
      "Left", [](TComponent& c, const stream::Value& v) { c.SetDesignLeft(ReadPosition(v)); },
      [](const TComponent& c) { return NonZero(c.DesignLeft()); });
  p.Defined(
      "Top", [](TComponent& c, const stream::Value& v) { c.SetDesignTop(ReadPosition(v)); },
      [](const TComponent& c) { return NonZero(c.DesignTop()); });
})

TComponent::TComponent(TComponent* owner, Tree tree)
    : hearsTree_(tree == Tree::Heard), listeners_(hearsTree_ ? 1 : 0) {
  if (owner) owner->InsertComponent(this);
}

// When the owner has already called Release, the second run finds the lists empty and the removal
// told, and only the unlinking remains.
TComponent::~TComponent() {
  Release();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Release() {
  SetDestroying();
  UnregisterGlobalComponent(this);
  // Reference members that die after this find no interest to withdraw and leave their targets
  // alone.
  asked_.clear();
  while (!freeNotifies_.empty()) {
    TComponent* c = freeNotifies_.back();
    // Both sides forget each other before the call, all entries at once, so c is told once even if
    // each had asked for the other. The loop takes the last entry afresh each time because Tell
    // may change the list.
    std::erase(freeNotifies_, c);
    std::erase(c->freeNotifies_, this);
    std::erase(c->asked_, this);
    c->Tell(this, Operation::Remove);
  }
  DestroyComponents();
  if (owner_ && !removalTold_) {
    // Set before telling, so that RemoveComponent does not announce the same removal again.
    removalTold_ = true;
    owner_->NotifyTree(this, Operation::Remove);
  }
}

void TComponent::SetDestroying() {
  if (state_ & csDestroying) return;
  state_ |= csDestroying;
  for (TComponent* c : components_) c->SetDestroying();
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) {
    TComponent* c = components_.back();
    c->Release();  // while it is still whole
    delete c;      // leaves components_
  }
}

// All checks come before any change, so a throw leaves the old name and its field in place.
// Changing only the case, "edit1" to "Edit1", is allowed because the lookup finds this component
// itself.
void TComponent::SetName(const std::string& name) {
  if (name == name_) return;
  if (!name.empty() && !IsValidIdent(name))
    throw EComponentError("\"" + name + "\" is not a valid component name");
  if (owner_ && !name.empty()) {
    TComponent* other = owner_->FindComponent(name);
    if (other && other != this)
      throw EComponentError("A component named " + name + " already exists");
  }
  if (owner_ && !name_.empty()) owner_->Class().BindField(name_, *owner_, nullptr);
  name_ = name;
  if (owner_ && !name_.empty()) owner_->Class().BindField(name_, *owner_, this);
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameName(c->name_, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
  if (!c || c->owner_ == this) return;
  // Starts at this, so inserting a component into itself is refused as well as inserting an
  // ancestor.
  for (const TComponent* o = this; o; o = o->owner_)
    if (o == c) throw EComponentError("A component cannot own itself");
  if (!c->name_.empty() && FindComponent(c->name_))
    throw EComponentError("A component named " + c->name_ + " already exists");
  // Done after the checks, so a refused c stays with its previous owner.
  if (c->owner_) c->owner_->RemoveComponent(c);
  components_.push_back(c);
  c->owner_ = this;
  if (c->listeners_ > 0) {
    // CountListeners starts at this and c's own count does not change, so c's entry is added by
    // hand.
    listeningBranches_.push_back(c);
    CountListeners(this, c->listeners_);
  }
  if (!c->name_.empty()) Class().BindField(c->name_, *this, c);
  NotifyTree(c, Operation::Insert);
}

void TComponent::RemoveComponent(TComponent* c) {
  if (!c || c->owner_ != this) return;
  // Told while c is still linked, so listeners still see its owner and c's own branch hears it
  // too.
  if (!c->removalTold_) NotifyTree(c, Operation::Remove);
  if (!c->name_.empty()) Class().BindField(c->name_, *this, nullptr);
  if (c->listeners_ > 0) {
    EraseFromBack(listeningBranches_, c);
    CountListeners(this, -c->listeners_);
  }
  c->owner_ = nullptr;
  EraseFromBack(components_, c);
}

// Asking twice has no effect. If both sides ask, each holds two entries for the other, and
// RemoveFreeNotification takes away just one.
void TComponent::FreeNotification(TComponent* c) {
  if (!c || c == this || std::ranges::find(asked_, c) != asked_.end()) return;
  asked_.push_back(c);
  freeNotifies_.push_back(c);
  c->freeNotifies_.push_back(this);
}

void TComponent::RemoveFreeNotification(TComponent* c) {
  const auto it = std::ranges::find(asked_, c);
  if (!c || it == asked_.end()) return;
  asked_.erase(it);
  EraseFromBack(freeNotifies_, c);
  EraseFromBack(c->freeNotifies_, this);
}

void TComponent::IgnoreTreeNotifications() {
  if (!hearsTree_) return;
  hearsTree_ = false;
  CountListeners(this, -1);
}

void TComponent::CountListeners(TComponent* c, int delta) {
  for (; c; c = c->owner_) {
    const bool had = c->listeners_ > 0;
    c->listeners_ += delta;
    const bool has = c->listeners_ > 0;
    // A branch enters or leaves its owner's list only when its count crosses zero: from 1 to 2
    // changes nothing there, from 1 to 0 removes it.
    if (had == has || !c->owner_) continue;
    if (has)
      c->owner_->listeningBranches_.push_back(c);
    else
      EraseFromBack(c->owner_->listeningBranches_, c);
  }
}

// References are cleared first, so an override of Notification already sees them null.
void TComponent::Tell(TComponent* c, Operation op) {
  if (op == Operation::Remove)
    for (TComponentRefBase* r = references_; r; r = r->next_)
      if (r->target_ == c) r->target_ = nullptr;
  Notification(c, op);
}

void TComponent::NotifyTree(TComponent* c, Operation op) {
  // The owner hears of its own components even when it does not listen to the tree.
  if (!hearsTree_) Tell(c, op);
  // A listening owner is reached by this walk, since its count keeps every branch above it listed.
  TComponent* top = this;
  while (top->owner_) top = top->owner_;
  if (top->listeners_ > 0) NotifyBranch(top, c, op);
}

void TComponent::NotifyBranch(TComponent* branch, TComponent* c, Operation op) {
  if (branch->hearsTree_) branch->Tell(c, op);
  // From the last: a component told of a removal may remove components of its own.
  const std::vector<TComponent*>& branches = branch->listeningBranches_;
  // Goes by index and checks it again because the list may shrink during a call. If three entries
  // drop to one after the last is told, index 1 is skipped and index 0 is still told.
  for (std::size_t i = branches.size(); i-- > 0;) {
    if (i < branches.size()) NotifyBranch(branches[i], c, op);
  }
}
