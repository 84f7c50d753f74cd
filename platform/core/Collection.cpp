#include "platform/core/Collection.h"

#include <algorithm>
#include <iterator>

#include "platform/core/ClassCast.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"
#include "platform/core/ScopeExit.h"

COMANDOS_REGISTER_PERSISTENT(TCollectionItem, TPersistent)
COMANDOS_REGISTER_PERSISTENT(TCollection, TPersistent)

TCollectionItem::TCollectionItem(TCollection* collection) {
  // Joins silently: the item is not whole yet. Add and Insert announce it once it is.
  if (collection) collection->InsertItem(this, collection->Count());
}

TCollectionItem::~TCollectionItem() {
  if (collection_) collection_->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* collection) {
  if (collection == collection_) return;
  if (collection_) collection_->RemoveItem(this);
  if (collection) {
    // The item gets a fresh ID from its new collection. The one it left hears Update, but no
    // cnDeleting.
    collection->InsertItem(this, collection->Count());
    collection->Notify(this, CollectionNotification::cnAdded);
    collection->Changed();
  }
}

TPersistent* TCollectionItem::GetOwner() const {
  return collection_;
}

int TCollectionItem::Index() const {
  if (!collection_) return -1;
  // From the back, as items mostly go last first.
  const auto& items = collection_->items_;
  const auto it = std::find(items.rbegin(), items.rend(), this);
  return static_cast<int>(items.rend() - it) - 1;
}

void TCollectionItem::SetIndex(int index) {
  if (!collection_) return;
  auto& items = collection_->items_;
  const int current = Index();
  index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
  if (index == current) return;
  // The index counts positions after the item is taken out, so it is the final one: in A B C D,
  // moving A to 2 gives B C D, then B C A D.
  items.erase(items.begin() + current);
  items.insert(items.begin() + index, this);
  collection_->Changed();
}

void TCollectionItem::Assign(const TPersistent& source) {
  if (&source == this) return;
  if (InheritsFrom(source.Class()))
    AssignProperties(source, *this);
  else
    TPersistent::Assign(source);
}

void TCollectionItem::Changed(bool allItems) {
  if (collection_) collection_->ItemChanged(allItems ? nullptr : this);
}

TCollection::TCollection(const ClassInfo& itemClass, TPersistent* owner)
    : itemClass_(&itemClass), owner_(owner) {}

TCollection::~TCollection() {
  updateCount_ = 1;  // nothing to tell a collection that is going away
  while (!items_.empty()) delete items_.back();
}

TCollectionItem* TCollection::FindItemID(int id) const {
  for (TCollectionItem* item : items_)
    if (item->id_ == id) return item;
  return nullptr;
}

TCollectionItem* TCollection::Add() {
  return Insert(Count());
}

TCollectionItem* TCollection::Insert(int index) {
  TCollectionItem* item = itemClass_->CreateItem(this);
  if (!item) throw EInvalidOperation("Cannot create an item of class " + itemClass_->Name());
  // The item joined at the end; move it without announcing the move.
  DetachItem(item);
  // DetachItem leaves collection_ set, so InsertItem keeps the ID given on joining. In a fresh
  // list of three, Insert(1) creates ID 3 at the end and moves it to position 1.
  InsertItem(item, index);
  Notify(item, CollectionNotification::cnAdded);
  Changed();
  return item;
}

void TCollection::Delete(int index) {
  if (index < 0 || index >= Count())
    throw EInvalidOperation("List index out of bounds (" + std::to_string(index) + ")");
  TCollectionItem* item = items_[index];
  // Told while the item is still whole; the delete then unlinks it and calls Changed.
  Notify(item, CollectionNotification::cnDeleting);
  delete item;
}

void TCollection::Clear() {
  if (items_.empty()) return;
  BeginUpdate();
  const ScopeExit endUpdate([this] { EndUpdate(); });
  // Items read long ago are out of the cache: the ones a few deletions ahead are asked for
  // while this one goes.
  constexpr std::size_t kLookAhead = 8;
  while (!items_.empty()) {
    TCollectionItem* item = items_.back();
    if (items_.size() > kLookAhead) __builtin_prefetch(items_[items_.size() - 1 - kLookAhead]);
    Notify(item, CollectionNotification::cnDeleting);
    delete item;
  }
}

void TCollection::EndUpdate() {
  // Calls nest, and one EndUpdate too many is ignored rather than taking the count below zero.
  if (updateCount_ > 0 && --updateCount_ == 0) Changed();
}

void TCollection::Assign(const TPersistent& source) {
  const auto* other = ClassCast<const TCollection>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  BeginUpdate();
  const ScopeExit endUpdate([this] { EndUpdate(); });
  if (InheritsFrom(source.Class())) AssignProperties(source, *this);
  Clear();
  for (const TCollectionItem* item : other->items_) Add()->Assign(*item);
}

void TCollection::Changed() {
  if (updateCount_ == 0) Update(nullptr);
}

void TCollection::InsertItem(TCollectionItem* item, int index) {
  items_.insert(items_.begin() + std::clamp(index, 0, Count()), item);
  if (item->collection_ != this) item->id_ = nextId_++;
  item->collection_ = this;
}

void TCollection::RemoveItem(TCollectionItem* item) {
  DetachItem(item);
  // Cleared before Changed, so an Update handler already finds the item in no collection, with
  // Index() at -1.
  item->collection_ = nullptr;
  Changed();
}

void TCollection::DetachItem(TCollectionItem* item) {
  // Items come and go mostly at the end (adding, freeing the last first): searching from the
  // back keeps building and clearing long lists linear.
  const auto it = std::find(items_.rbegin(), items_.rend(), item);
  // A reverse iterator's base() lies one past its element, so stepping on once gives the forward
  // iterator to the element itself.
  if (it != items_.rend()) items_.erase(std::next(it).base());
}

void TCollection::ItemChanged(TCollectionItem* item) {
  // A change during an update is not remembered by item; EndUpdate later reports the collection as
  // a whole.
  if (updateCount_ == 0) Update(item);
}
