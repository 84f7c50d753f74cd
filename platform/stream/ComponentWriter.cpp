#include "platform/stream/ComponentWriter.h"

#include "platform/core/ClassInfo.h"
#include "platform/core/Collection.h"
#include "platform/core/Component.h"
#include "platform/core/PropInfo.h"

namespace stream {

namespace {

class Writer {
 public:
  Writer(TComponent& root, ObjectSink& sink) : root_(root), sink_(sink) {}

  void Write(TComponent& c) {
    Object header;
    header.className = c.ClassName();
    header.name = c.Name();
    sink_.BeginObject(std::move(header));
    WriteProperties(c, "");
    sink_.EndProperties();
    for (TComponent* child : c.GetChildren(&root_)) Write(*child);
    sink_.EndObject();
  }

 private:
  void Add(std::string_view name, const Value& value) {
    ++written_;
    sink_.AddProperty(name, value);
  }

  // The name p is stored under: an object's own properties go by their registered names, a
  // nested object's after the path to it. What it returns lasts until the next call.
  std::string_view StoredName(const std::string& prefix, const PropInfo& p) {
    if (prefix.empty()) return p.name;
    joined_.assign(prefix).append(p.name);
    return joined_;
  }

  void WriteProperties(TPersistent& object, const std::string& prefix) {
    for (const PropInfo* p : object.Class().Properties()) {
      if (p->storedIf && !p->storedIf(object)) continue;
      // Made only for what is written: most properties keep their defaults.
      const auto name = [&] { return StoredName(prefix, *p); };
      if (IsSimpleKind(p->kind)) {
        if (!p->isDefault || !p->isDefault(object)) Add(name(), p->get(object));
        continue;
      }
      switch (p->kind) {
        case PropKind::Defined:
          if (auto v = p->writeDefined(object)) Add(name(), std::move(*v));
          break;
        case PropKind::Reference:
          // An unnamed component cannot be named in a stream.
          if (TComponent* target = p->getReference(object); target && !target->Name().empty())
            Add(name(), Value::Identifier(ReferenceName(*target)));
          break;
        case PropKind::Event:
          if (TNotifyEvent e = p->getEvent(object); !e.methodName.empty())
            Add(name(), Value::Identifier(e.methodName));
          break;
        case PropKind::Object:
          if (TPersistent* nested = p->getObject(object))
            WriteProperties(*nested, std::string(name()) + ".");
          break;
        case PropKind::Collection:
          if (TCollection* collection = p->getCollection(object))
            WriteCollection(*collection, std::string(name()));
          break;
        default:  // the simple kinds, above
          break;
      }
    }
  }

  // Its settings first; the items when there are any, or after settings that differ, so that
  // reading it back gives the same (empty) list.
  void WriteCollection(TCollection& collection, const std::string& name) {
    const std::size_t before = written_;
    WriteProperties(collection, name + ".");
    if (collection.Count() == 0 && written_ == before) return;
    ++written_;
    sink_.BeginCollection(name);
    for (TCollectionItem* item : collection.ItemList()) {
      sink_.BeginItem({});
      WriteProperties(*item, "");
      sink_.EndItem();
    }
    sink_.EndCollection();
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
  ObjectSink& sink_;
  std::size_t written_ = 0;  // properties given to the sink
  std::string joined_;       // StoredName's
};

// Builds the tree of what is written.
class TreeBuilder final : public ObjectSink {
 public:
  Object Take() { return std::move(root_); }

  void BeginObject(Object header) override {
    Object& object = objects_.empty() ? root_ : objects_.back()->children.emplace_back();
    object = std::move(header);
    objects_.push_back(&object);
    properties_.push_back(&object.properties);
  }
  void AddProperty(std::string_view name, const Value& value) override {
    properties_.back()->push_back({std::string(name), value});
  }
  void BeginCollection(std::string_view name) override {
    properties_.back()->push_back({std::string(name), Value::CollectionOf({})});
    collections_.push_back(&properties_.back()->back().value.items);
  }
  void BeginItem(CollectionItem item) override {
    CollectionItem& added = collections_.back()->emplace_back(std::move(item));
    properties_.push_back(&added.properties);
  }
  void EndItem() override { properties_.pop_back(); }
  void EndCollection() override { collections_.pop_back(); }
  void EndProperties() override { properties_.pop_back(); }
  void EndObject() override { objects_.pop_back(); }

 private:
  Object root_;
  // What is open, innermost last; each stays in place while it is open, since only the
  // innermost grows.
  std::vector<Object*> objects_;
  std::vector<std::vector<Property>*> properties_;
  std::vector<std::vector<CollectionItem>*> collections_;
};

}  // namespace

Object WriteComponent(TComponent& root) {
  TreeBuilder tree;
  WriteComponent(root, tree);
  return tree.Take();
}

void WriteComponent(TComponent& root, ObjectSink& sink) {
  Writer(root, sink).Write(root);
}

}  // namespace stream
