/*
 * Walks a live component tree through its property tables and builds the stream's Object tree from
 * it. Write handles one component: its properties first, then its children by recursion.
 * WriteProperties recurses into nested objects with a longer name prefix and, through
 * WriteCollection, into collection items. A nested object appends to the same vector as its
 * holder, which keeps dotted names flat and in writing order. The root stays fixed for the whole
 * walk, because both the child lookup and the spelling of references depend on it.
 */
#include "platform/stream/ComponentWriter.h"

#include "platform/core/ClassInfo.h"
#include "platform/core/Collection.h"
#include "platform/core/Component.h"
#include "platform/core/PropInfo.h"

namespace stream {

namespace {

class Writer {
 public:
  explicit Writer(TComponent& root) : root_(root) {}

  Object Write(TComponent& c) {
    Object object;
    object.className = c.ClassName();
    object.name = c.Name();
    WriteProperties(c, "", object.properties);
    for (TComponent* child : c.GetChildren(&root_)) object.children.push_back(Write(*child));
    return object;
  }

 private:
  void WriteProperties(TPersistent& object, const std::string& prefix, std::vector<Property>& out) {
    for (const PropInfo* p : object.Class().Properties()) {
      // Comes before the kind is looked at, so a refusal here drops nested objects and whole
      // collections too. A property without storedIf counts as stored.
      if (p->storedIf && !p->storedIf(object)) continue;
      const std::string name = prefix + p->name;
      if (IsSimpleKind(p->kind)) {
        // A property without an isDefault test is written whatever its value.
        if (!p->isDefault || !p->isDefault(object)) out.push_back({name, p->get(object)});
        continue;
      }
      switch (p->kind) {
        case PropKind::Defined:
          if (auto v = p->writeDefined(object)) out.push_back({name, std::move(*v)});
          break;
        case PropKind::Reference:
          // An unnamed component cannot be named in a stream.
          if (TComponent* target = p->getReference(object); target && !target->Name().empty())
            out.push_back({name, Value::Identifier(ReferenceName(*target))});
          break;
        case PropKind::Event:
          if (TNotifyEvent e = p->getEvent(object); !e.methodName.empty())
            out.push_back({name, Value::Identifier(e.methodName)});
          break;
        case PropKind::Object:
          // The prefix grows one name per level: property B of an object held in property A comes
          // out as "A.B".
          if (TPersistent* nested = p->getObject(object)) WriteProperties(*nested, name + ".", out);
          break;
        case PropKind::Collection:
          if (TCollection* collection = p->getCollection(object))
            WriteCollection(*collection, name, out);
          break;
        default:  // the simple kinds, above
          break;
      }
    }
  }

  // Its settings first; the items when there are any, or after settings that differ, so that
  // reading it back gives the same (empty) list.
  void WriteCollection(TCollection& collection, const std::string& name,
                       std::vector<Property>& out) {
    const std::size_t before = out.size();
    WriteProperties(collection, name + ".", out);
    if (collection.Count() == 0 && out.size() == before) return;
    std::vector<CollectionItem> items;
    items.reserve(collection.ItemList().size());
    for (TCollectionItem* item : collection.ItemList()) {
      CollectionItem written;
      // The prefix starts empty again, since an item's properties go into the item's own list and
      // not into out.
      WriteProperties(*item, "", written.properties);
      items.push_back(std::move(written));
    }
    out.push_back({name, Value::CollectionOf(std::move(items))});
  }

  std::string ReferenceName(const TComponent& target) const {
    const TComponent* owner = target.Owner();
    // Only the direct owner is spelled out: B owned by A, where A is not the root, gives "A.B"
    // however deep A lies.
    if (&target == &root_ || owner == &root_ || !owner || owner->Name().empty())
      return target.Name();
    return owner->Name() + "." + target.Name();
  }

  TComponent& root_;
};

}  // namespace

Object WriteComponent(TComponent& root) {
  return Writer(root).Write(root);
}

}  // namespace stream
