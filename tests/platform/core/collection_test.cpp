/*
 * Exercises TCollection with items that may own a further collection of the same kind: order, ids,
 * change messages, deep assignment and the chain of owners. TEntries overrides the Update and
 * Notify hooks to append a line to told, so a test drives the collection and then compares that
 * list with the exact sequence it expects. The registrations give both classes a property table,
 * naming the settings and nested items that the assignment test expects to find in the copy. Each
 * test builds its own collections on the stack and shares no state with the others.
 */
#include "platform/core/Collection.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"

namespace {

class TEntries;

class TEntry : public TCollectionItem {
  COMANDOS_CLASS(TEntry, TCollectionItem)

 public:
  explicit TEntry(TCollection* collection) : TCollectionItem(collection) {}
  const std::string& Caption() const { return caption_; }
  // There is no comparison with the old text, so setting the same caption again still counts as a
  // change. The text is stored before Changed runs, so an Update that reads Caption sees the new
  // one.
  void SetCaption(const std::string& v) {
    caption_ = v;
    Changed(false);
  }
  // Created on first use, as a sub-item list is.
  TEntries* Items();

 private:
  std::string caption_;
  // A pointer, because TEntries is only declared at this point and the list does not exist until
  // Items is called.
  std::unique_ptr<TEntries> items_;
};

// Records what it is told; entries may hold entries to any depth.
class TEntries : public TCollection {
  COMANDOS_CLASS(TEntries, TCollection)

 public:
  explicit TEntries(TPersistent* owner) : TCollection(TEntry::StaticClass(), owner) {}
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v) { sorted_ = v; }
  TEntry* Entry(int i) const { return static_cast<TEntry*>(Items(i)); }
  std::vector<std::string> told;

 protected:
  // A null item stands for the collection as a whole; a single item is named by the caption it has
  // at this moment.
  void Update(TCollectionItem* item) override {
    told.push_back(item ? "update " + static_cast<TEntry*>(item)->Caption() : "update all");
  }
  void Notify(TCollectionItem* item, CollectionNotification action) override {
    // The item is whole when told: its own class is reachable.
    auto* entry = dynamic_cast<TEntry*>(item);
    // A new item has no caption yet, so its line is "added entry " with the trailing space. The
    // fallback " ?" would appear if the hook ran before the item had become a TEntry or after it
    // had stopped being one.
    told.push_back(std::string(action == CollectionNotification::cnAdded ? "added" : "deleting") +
                   (entry ? " entry " + entry->Caption() : " ?"));
  }

 private:
  bool sorted_ = false;
};

TEntries* TEntry::Items() {
  if (!items_) items_ = std::make_unique<TEntries>(this);
  return items_.get();
}

std::vector<std::string> Captions(const TEntries& c) {
  std::vector<std::string> captions;
  for (int i = 0; i < c.Count(); ++i) captions.push_back(c.Entry(i)->Caption());
  return captions;
}

}  // namespace

COMANDOS_REGISTER_ITEM(TEntry, TCollectionItem, [](PropertyTable<TEntry>& p) {
  p.String("Caption", "", &TEntry::Caption, &TEntry::SetCaption);
  p.Collection("Items", &TEntry::Items);
})
COMANDOS_REGISTER_PERSISTENT(TEntries, TCollection, [](PropertyTable<TEntries>& p) {
  p.Boolean("Sorted", false, &TEntries::Sorted, &TEntries::SetSorted);
})

TEST(CollectionTest, AddInsertMoveAndDeleteKeepOrderAndIds) {
  TEntries entries(nullptr);
  for (const char* caption : {"a", "b", "c"})
    static_cast<TEntry*>(entries.Add())->SetCaption(caption);
  // a, b and c hold ids 0, 1 and 2, so x gets 3 although it sits at index 1: ids follow creation,
  // not position.
  static_cast<TEntry*>(entries.Insert(1))->SetCaption("x");
  EXPECT_EQ(Captions(entries), (std::vector<std::string>{"a", "x", "b", "c"}));
  EXPECT_EQ(entries.Entry(1)->ID(), 3);
  EXPECT_EQ(entries.FindItemID(3), entries.Entry(1));

  entries.Entry(0)->SetIndex(99);  // clamped to the end
  EXPECT_EQ(Captions(entries), (std::vector<std::string>{"x", "b", "c", "a"}));
  EXPECT_EQ(entries.Entry(3)->Index(), 3);

  // Removes b and leaves x, c, a. Freeing x then leaves two items, so index 2 is out of range and
  // id 3 is no longer found.
  entries.Delete(1);
  delete entries.Entry(0);  // an item may also simply be freed
  EXPECT_EQ(Captions(entries), (std::vector<std::string>{"c", "a"}));
  EXPECT_THROW(entries.Delete(2), EInvalidOperation);
  EXPECT_EQ(entries.FindItemID(3), nullptr);
}

TEST(CollectionTest, TellsAdditionsDeletionsAndChangesOnceWhileUpdating) {
  TEntries entries(nullptr);
  auto* first = static_cast<TEntry*>(entries.Add());
  first->SetCaption("one");
  EXPECT_EQ(entries.told, (std::vector<std::string>{"added entry ", "update all", "update one"}));

  entries.told.clear();
  // Inside the bracket the Notify lines still arrive at once, while the updates from the addition,
  // the captions and the deletion merge into a single "update all" at EndUpdate.
  entries.BeginUpdate();
  static_cast<TEntry*>(entries.Add())->SetCaption("two");
  first->SetCaption("uno");
  entries.Delete(0);
  entries.EndUpdate();
  EXPECT_EQ(entries.told,
            (std::vector<std::string>{"added entry ", "deleting entry uno", "update all"}));

  entries.told.clear();
  entries.Clear();
  EXPECT_EQ(entries.told, (std::vector<std::string>{"deleting entry two", "update all"}));
}

TEST(CollectionTest, AssignCopiesSettingsAndNestedItemsDeeply) {
  TEntries source(nullptr);
  source.SetSorted(true);
  auto* heading = static_cast<TEntry*>(source.Add());
  heading->SetCaption("&Editar");
  static_cast<TEntry*>(heading->Items()->Add())->SetCaption("Rec&ortar");
  heading->Items()->SetSorted(true);

  TEntries copy(nullptr);
  // An item that is already there shows that Assign replaces the contents: the count afterwards is
  // 1, not 2.
  copy.Add();
  copy.Assign(source);
  ASSERT_EQ(copy.Count(), 1);
  EXPECT_TRUE(copy.Sorted());
  TEntry* copied = copy.Entry(0);
  EXPECT_EQ(copied->Caption(), "&Editar");
  ASSERT_EQ(copied->Items()->Count(), 1);
  EXPECT_EQ(copied->Items()->Entry(0)->Caption(), "Rec&ortar");
  EXPECT_TRUE(copied->Items()->Sorted());
  EXPECT_NE(copied->Items(), heading->Items());  // a copy, not shared

  heading->Items()->Entry(0)->SetCaption("changed");
  EXPECT_EQ(copied->Items()->Entry(0)->Caption(), "Rec&ortar");
}

TEST(CollectionTest, AnItemReachesTheComponentThatHoldsItsCollection) {
  TComponent manager(nullptr);
  TEntries entries(&manager);
  auto* entry = static_cast<TEntry*>(entries.Add());
  TCollectionItem* sub = entry->Items()->Add();
  // The chain runs from sub to its list, to entry, to entries, to manager. The loop stops at the
  // first TComponent, or at null if the chain ends without one.
  TPersistent* p = sub;
  while (p && !dynamic_cast<TComponent*>(p)) p = p->GetOwner();
  EXPECT_EQ(p, &manager);
}
