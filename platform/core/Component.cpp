/*
 * Keeps the ownership tree consistent while components are inserted, renamed and freed. The
 * owner's list, the child's owner pointer and the field bound to the child's name change together,
 * and the tree is notified along the way. Destruction funnels through Release, which runs from
 * DestroyComponents while the child is whole, and again from the destructor. Free-notification
 * links are kept on both sides, so either party can die first.
 */
#include "platform/core/Component.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Exception.h"
#include "platform/core/GlobalComponents.h"
#include "platform/core/Names.h"
#include "platform/core/PropertyTable.h"

namespace {

// Zero is the initial value of both positions, so it is left out of the stream and an absent entry
// reads back as zero.
std::optional<stream::Value> NonZero(int v) {
  if (v == 0) return std::nullopt;
  return stream::Value::Integer(v);
}

// The range is checked in 64 bits before the cast, so a value too large for int throws instead of
// wrapping.
int ReadPosition(const stream::Value& v) {
  return static_cast<int>(property_value::ReadInteger(v, INT32_MIN, INT32_MAX));
}

}  // namespace

COMANDOS_REGISTER_COMPONENT(TComponent, TPersistent, [](PropertyTable<TComponent>& p) {
  p.Integer("Tag", 0, &TComponent::Tag, &TComponent::SetTag);
  p.Defined(
      "Left", [](TComponent& c, const stream::Value& v) { c.SetDesignLeft(ReadPosition(v)); },
      [](const TComponent& c) { return NonZero(c.DesignLeft()); });
  p.Defined(
      "Top", [](TComponent& c, const stream::Value& v) { c.SetDesignTop(ReadPosition(v)); },
      [](const TComponent& c) { return NonZero(c.DesignTop()); });
})

TComponent::TComponent(TComponent* owner) {
  if (owner) owner->InsertComponent(this);
}

TComponent::~TComponent() {
  // Does the work for a component deleted directly. After an owner's DestroyComponents it is a
  // second pass that finds empty lists and removalTold_ set.
  Release();
  if (owner_) owner_->RemoveComponent(this);
}

void TComponent::Release() {
  SetDestroying();
  UnregisterGlobalComponent(this);
  while (!freeNotifies_.empty()) {
    // The link is taken off both lists before the call, so the callback may change the lists
    // freely and c keeps no pointer to this object.
    TComponent* c = freeNotifies_.back();
    freeNotifies_.pop_back();
    std::erase(c->freeNotifies_, this);
    c->Notification(this, Operation::Remove);
  }
  DestroyComponents();
  if (owner_ && !removalTold_) {
    // Set before the tree is told, so that neither a second Release nor RemoveComponent announces
    // the removal again from here.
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
    // The list is re-read on every pass because notifications may remove other children; the
    // delete shortens it through RemoveComponent.
    TComponent* c = components_.back();
    c->Release();  // while it is still whole
    delete c;      // leaves components_
  }
}

void TComponent::SetName(const std::string& name) {
  if (name == name_) return;
  if (!name.empty() && !IsValidIdent(name))
    throw EComponentError("\"" + name + "\" is not a valid component name");
  if (owner_ && !name.empty()) {
    TComponent* other = owner_->FindComponent(name);
    // Finding itself is allowed, so a change of case alone, such as "edit1" to "Edit1", passes.
    if (other && other != this)
      throw EComponentError("A component named " + name + " already exists");
  }
  // The old name's field is cleared while name_ still holds that name; afterwards the new one is
  // bound.
  if (owner_ && !name_.empty()) owner_->Class().BindField(name_, *owner_, nullptr);
  name_ = name;
  if (owner_ && !name_.empty()) owner_->Class().BindField(name_, *owner_, this);
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  if (name.empty()) return nullptr;
  for (TComponent* c : components_)
    if (SameName(c->name_, name)) return c;
  return nullptr;
}

void TComponent::InsertComponent(TComponent* c) {
  if (!c || c->owner_ == this) return;
  // Walks up from the new owner; meeting c on the way would close a loop, and NotifyTree would
  // never reach a top.
  for (const TComponent* o = this; o; o = o->owner_)
    if (o == c) throw EComponentError("A component cannot own itself");
  if (!c->name_.empty() && FindComponent(c->name_))
    throw EComponentError("A component named " + c->name_ + " already exists");
  // All checks that throw come before this, so a refused insertion leaves c with its previous
  // owner.
  if (c->owner_) c->owner_->RemoveComponent(c);
  components_.push_back(c);
  c->owner_ = this;
  if (!c->name_.empty()) Class().BindField(c->name_, *this, c);
  NotifyTree(c, Operation::Insert);
}

void TComponent::RemoveComponent(TComponent* c) {
  if (!c || c->owner_ != this) return;
  if (!c->removalTold_) NotifyTree(c, Operation::Remove);
  if (!c->name_.empty()) Class().BindField(c->name_, *this, nullptr);
  c->owner_ = nullptr;
  // Searched from the back, where a child being freed by DestroyComponents sits. The next reverse
  // iterator's base() points at the found element itself.
  auto it = std::find(components_.rbegin(), components_.rend(), c);
  if (it != components_.rend()) components_.erase(std::next(it).base());
}

void TComponent::FreeNotification(TComponent* c) {
  if (!c || c == this) return;
  if (std::find(freeNotifies_.begin(), freeNotifies_.end(), c) == freeNotifies_.end()) {
    freeNotifies_.push_back(c);
    c->freeNotifies_.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* c) {
  if (!c) return;
  std::erase(freeNotifies_, c);
  std::erase(c->freeNotifies_, this);
}

void TComponent::NotifyTree(TComponent* c, Operation op) {
  TComponent* top = this;
  while (top->owner_) top = top->owner_;
  NotifyBranch(top, c, op);
}

void TComponent::NotifyBranch(TComponent* branch, TComponent* c, Operation op) {
  branch->Notification(c, op);
  // From the last: a component told of a removal may remove components of its own.
  for (std::size_t i = branch->components_.size(); i-- > 0;) {
    // The list may have shrunk during the previous call, so the index is checked again before use.
    if (i < branch->components_.size()) NotifyBranch(branch->components_[i], c, op);
  }
}
