#pragma once

#include <vector>

#include "platform/core/Persistent.h"

class TCollection;

// One item of a collection. Its persistent properties are registered like any class's
// (COMANDOS_REGISTER_ITEM); the collection creates items of its item class when it reads them.
class TCollectionItem : public TPersistent {
  COMANDOS_CLASS(TCollectionItem, TPersistent)

 public:
  // Appends the item to collection (if any).
  explicit TCollectionItem(TCollection* collection);
  // Leaves the collection, which hears Update(nullptr) but no cnDeleting: by now the item is
  // only a TCollectionItem. Deleting through the collection (Delete, Clear) tells it first.
  ~TCollectionItem() override;
  TCollectionItem(const TCollectionItem&) = delete;
  TCollectionItem& operator=(const TCollectionItem&) = delete;

  TCollection* Collection() const { return collection_; }
  // Moves the item to the end of another collection (nullptr: to none).
  void SetCollection(TCollection* collection);
  TPersistent* GetOwner() const override;

  // Position in the collection; setting it moves the item. -1 when in no collection.
  int Index() const;
  void SetIndex(int index);
  // Unique within the collection for its lifetime, given in order of insertion.
  int ID() const { return id_; }

  // Copies the registered properties of an item of this class (or a base class of it).
  void Assign(const TPersistent& source) override;

 protected:
  // Tells the collection that this item (or, with allItems, every item) changed.
  void Changed(bool allItems);

 private:
  friend class TCollection;
  TCollection* collection_ = nullptr;
  int id_ = 0;
};

enum class CollectionNotification { cnAdded, cnDeleting };

// An ordered list of items of one item class, owned by the collection. A collection's own
// settings are registered properties of its class (COMANDOS_REGISTER_PERSISTENT).
class TCollection : public TPersistent {
  COMANDOS_CLASS(TCollection, TPersistent)

 public:
  // owner is what holds the collection (GetOwner), so that an item can reach its component.
  explicit TCollection(const ClassInfo& itemClass, TPersistent* owner = nullptr);
  // Frees the items, last first. A derived collection that wants cnDeleting for them calls
  // Clear() in its own destructor.
  ~TCollection() override;
  TCollection(const TCollection&) = delete;
  TCollection& operator=(const TCollection&) = delete;

  const ClassInfo& ItemClass() const { return *itemClass_; }
  TPersistent* GetOwner() const override { return owner_; }

  int Count() const { return static_cast<int>(items_.size()); }
  TCollectionItem* Items(int index) const { return items_[index]; }
  const std::vector<TCollectionItem*>& ItemList() const { return items_; }
  TCollectionItem* FindItemID(int id) const;

  // A new item of the item class, at the end / at index (clamped to 0..Count()).
  TCollectionItem* Add();
  TCollectionItem* Insert(int index);
  void Delete(int index);
  void Clear();

  // Changes between BeginUpdate and the matching EndUpdate are told once, by Update(nullptr).
  void BeginUpdate() { ++updateCount_; }
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Copies the collection's registered settings and its items (each item by Assign).
  void Assign(const TPersistent& source) override;

 protected:
  // item changed, or (nullptr) the collection as a whole: items added, removed or moved.
  virtual void Update(TCollectionItem* item) {}
  virtual void Notify(TCollectionItem* item, CollectionNotification action) {}
  void Changed();

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* item, int index);
  void RemoveItem(TCollectionItem* item);
  void DetachItem(TCollectionItem* item);  // from items_ only
  void ItemChanged(TCollectionItem* item);

  const ClassInfo* itemClass_;
  TPersistent* owner_;
  std::vector<TCollectionItem*> items_;
  int updateCount_ = 0;
  int nextId_ = 0;
};
