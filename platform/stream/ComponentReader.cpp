#include "platform/stream/ComponentReader.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string_view>
#include <unordered_set>

#include "platform/core/ClassCast.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Collection.h"
#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/core/GlobalComponents.h"
#include "platform/core/Names.h"
#include "platform/core/PropInfo.h"
#include "platform/core/ScopeExit.h"
#include "platform/core/TemporaryChange.h"

namespace stream {

namespace {

constexpr const char* kInvalidValue = "Invalid property value";

// An error already prefixed with the object and property it concerns.
class PropertyError : public EReadError {
 public:
  using EReadError::EReadError;
};

// Hears of the destruction of the components a read holds on to, should a setter or a
// finish-loading step free one of them while the read is under way.
class Watcher final : public TComponent {
 public:
  explicit Watcher(std::function<void(TComponent*)> onFree)
      : TComponent(nullptr), onFree_(std::move(onFree)) {}

 protected:
  void Notification(TComponent* c, Operation op) override {
    if (op == Operation::Remove) onFree_(c);
  }

 private:
  std::function<void(TComponent*)> onFree_;
};

std::string DisplayName(const TComponent& c) {
  return c.Name().empty() ? c.ClassName() : c.Name();
}

class Reader {
 public:
  explicit Reader(TComponent& root) : root_(root), watcher_([this](TComponent* c) { Freed(c); }) {}

  ~Reader() {
    for (TComponent* c : watched_) watcher_.RemoveFreeNotification(c);
  }

  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  // Whether every reference read was set.
  bool Read(const Object& object) {
    if (!object.name.empty() && object.name != root_.Name()) root_.SetName(object.name);
    Schedule(root_);
    ScopeExit abandon([this] { Abandon(); });
    ApplyProperties(root_, object.properties);
    ReadChildren(object, root_);
    const bool allSet = ResolveReferences();
    abandon.Cancel();
    Finish();
    return allSet;
  }

 private:
  using Containers = std::vector<const TCollection*>;  // outermost first

  // A reference to resolve once the whole stream is read.
  struct Fixup {
    TPersistent* instance;
    const PropInfo* prop;
    // What it points to lasts as long as the read: the stream's text, the paths the reader
    // keeps, the chain of collections that the items of one collection share. A layout has a
    // reference in almost every item, and copies of these for each were most of its read.
    const std::string* target;
    const std::string* path;
    const std::string* storedName;
    TComponent* component;  // the component instance belongs to; its fixups go when it does
    const Containers* containers;

    // For messages: "component.path storedName".
    std::string Where(const std::string& componentName) const {
      return componentName + "." + *path + *storedName;
    }
  };

  // Where a property is being applied: its component and the path of collections above it.
  struct Context {
    TComponent* component;
    const std::string* path;  // "ActionBars.Items." inside an item of an item
  };

  void ReadChildren(const Object& object, TComponent& parent) {
    for (const Object& entry : object.children) ReadChild(entry, parent);
  }

  void ReadChild(const Object& entry, TComponent& parent) {
    const ClassInfo* cls = FindClass(entry.className);
    if (!cls) throw EClassNotFound("Class " + entry.className + " not found");
    TComponent* c = root_.FindComponent(entry.name);
    if (c && !c->InheritsFrom(*cls)) c = nullptr;  // naming it again fails below
    const bool create = !c;
    if (create) {
      if (entry.flags & kInherited) throw EReadError("Ancestor for '" + entry.name + "' not found");
      c = cls->CreateComponent(&root_);
      if (!c) throw EClassNotFound("Class " + entry.className + " not found");
      created_.push_back(c);
    }
    Watch(*c);
    c->BeginLoading();
    if (create) c->SetName(entry.name);
    c->SetParentComponent(&parent);
    ApplyProperties(*c, entry.properties);
    ReadChildren(entry, *c);
    Schedule(*c);
  }

  void ApplyProperties(TComponent& component, const std::vector<Property>& properties) {
    const Context context{&component, &paths_.front()};
    for (const Property& p : properties) ApplyStored(component, p, context);
  }

  void ApplyStored(TPersistent& target, const Property& p, const Context& context) {
    try {
      Apply(target, p.name, p.name, p.value, context);
    } catch (const PropertyError&) {
      throw;
    } catch (const Exception& e) {
      throw PropertyError("Error reading " + DisplayName(*context.component) + "." + *context.path +
                          p.name + ": " + e.Message());
    }
  }

  // name is what is left of storedName once the nested objects before it are reached.
  void Apply(TPersistent& target, std::string_view name, const std::string& storedName,
             const Value& value, const Context& context) {
    const std::size_t dot = name.find('.');
    const PropInfo* info = target.Class().FindProperty(name.substr(0, dot));
    if (!info) throw EReadError("Property " + storedName + " does not exist");
    if (dot != std::string_view::npos) {
      TPersistent* nested = info->kind == PropKind::Object       ? info->getObject(target)
                            : info->kind == PropKind::Collection ? info->getCollection(target)
                                                                 : nullptr;
      if (!nested) throw EReadError("Property " + storedName + " does not exist");
      Context inner = context;
      // A sub-component (a labelled field's label) finishes loading like any component.
      if (auto* sub = ClassCast<TComponent>(nested)) {
        ScheduleSubComponent(*sub);
        inner.component = sub;
      }
      Apply(*nested, name.substr(dot + 1), storedName, value, inner);
      return;
    }
    if (IsSimpleKind(info->kind) || info->kind == PropKind::Defined) {
      info->read(target, value);
      return;
    }
    switch (info->kind) {
      case PropKind::Reference:
        if (value.kind == ValueKind::Nil) {
          info->setReference(target, nullptr);
        } else if (value.kind == ValueKind::Ident) {
          fixups_.push_back({&target, info, &value.text, context.path, &storedName,
                             context.component, containers_});
        } else {
          throw EReadError(kInvalidValue);
        }
        return;
      case PropKind::Event:
        ApplyEvent(target, *info, value);
        return;
      case PropKind::Collection:
        if (TCollection* collection = info->getCollection(target);
            collection && value.kind == ValueKind::Collection) {
          ReadCollection(*collection, value, context, storedName);
          return;
        }
        throw EReadError(kInvalidValue);
      case PropKind::Object:
        throw EReadError(kInvalidValue);
      default:  // the simple kinds and Defined, above
        return;
    }
  }

  // Handlers are methods of the root's class, named in the stream.
  void ApplyEvent(TPersistent& target, const PropInfo& info, const Value& value) {
    if (value.kind == ValueKind::Nil) {
      info.setEvent(target, {});
      return;
    }
    if (value.kind != ValueKind::Ident) throw EReadError(kInvalidValue);
    auto handler = root_.Class().BindMethod(value.text, root_);
    if (!handler) throw EReadError(kInvalidValue);
    info.setEvent(target, TNotifyEvent{value.text, std::move(handler)});
  }

  void ReadCollection(TCollection& collection, const Value& value, const Context& context,
                      const std::string& storedName) {
    // Items this stream read into the collection before (a repeated property) go away now;
    // so do their references.
    if (collection.Count() > 0) DropFixupsWithin(collection);
    collection.BeginUpdate();
    const ScopeExit endUpdate([&collection] { collection.EndUpdate(); });
    collection.Clear();
    Containers& chain = chains_.emplace_back(*containers_);
    chain.push_back(&collection);
    const TemporaryChange<const Containers*> inside(containers_, &chain);
    const Context inner{context.component, &paths_.emplace_back(*context.path + storedName + ".")};
    const std::vector<CollectionItem>& sources = value.items;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      // The records of a large layout are out of the cache once its whole stream is read.
      if (i + kLookAhead < sources.size())
        __builtin_prefetch(sources[i + kLookAhead].properties.data());
      TCollectionItem* item = collection.Add();
      for (const Property& p : sources[i].properties) ApplyStored(*item, p, inner);
    }
  }

  // Whether every reference took the component it names.
  bool ResolveReferences() {
    bool allSet = true;
    for (std::size_t i = 0; i < fixups_.size(); ++i) {
      const Fixup f = fixups_[i];
      // A large layout's items and its stream are long out of the cache by now: the ones a few
      // references ahead are asked for while this one is set.
      if (i + kLookAhead < fixups_.size()) {
        __builtin_prefetch(fixups_[i + kLookAhead].instance);
        __builtin_prefetch(fixups_[i + kLookAhead].target);
      }
      // A name that finds nothing (a command that no longer exists, a window that is not
      // there) leaves the reference as it was, nil for what this read created.
      TComponent* target = Resolve(*f.target);
      if (!target) {
        allSet = false;
        continue;
      }
      // Named now: a setter that fails may have freed it.
      const std::string componentName = DisplayName(*f.component);
      try {
        // A component of a class the property does not take leaves it as it was too.
        if (!f.prop->setReference(*f.instance, target)) allSet = false;
      } catch (const Exception& e) {
        throw PropertyError("Error reading " + f.Where(componentName) + ": " + e.Message());
      }
    }
    return allSet;
  }

  TComponent* Resolve(std::string_view path) const {
    std::size_t dot = path.find('.');
    std::string_view head = path.substr(0, dot);
    TComponent* c = nullptr;
    if (!root_.Name().empty() && SameName(head, root_.Name()))
      c = &root_;
    else if (!(c = root_.FindComponent(head)))
      c = FindGlobalComponent(head);
    while (c && dot != std::string_view::npos) {
      path = path.substr(dot + 1);
      dot = path.find('.');
      c = c->FindComponent(path.substr(0, dot));
    }
    return c;
  }

  void Finish() {
    std::size_t next = 0;
    // A Loaded that throws leaves it and those after it loading no longer either.
    const ScopeExit cancelRest([this, &next] {
      for (std::size_t j = next; j < loaded_.size(); ++j)
        if (loaded_[j]) loaded_[j]->CancelLoading();
    });
    for (; next < loaded_.size(); ++next) {
      TComponent* c = loaded_[next];
      if (!c) continue;
      c->Loaded();
      c->CancelLoading();  // in case an override did not call the base
    }
  }

  void Abandon() {
    for (TComponent* c : loaded_)
      if (c) c->CancelLoading();
    for (TComponent* c : pending_) c->CancelLoading();
    root_.CancelLoading();
    for (std::size_t i = created_.size(); i-- > 0;) {
      if (TComponent* c = created_[i]) delete c;  // Freed() clears the entries it affects
    }
  }

  // c finishes loading at this point of the order.
  void Schedule(TComponent& c) {
    std::erase(pending_, &c);
    if (!scheduled_.insert(&c).second) return;
    c.BeginLoading();
    loaded_.push_back(&c);
  }

  void ScheduleSubComponent(TComponent& c) {
    if (scheduled_.contains(&c)) return;
    Watch(c);
    Schedule(c);
  }

  void Watch(TComponent& c) {
    if (&c == &root_ || watchedSet_.contains(&c)) return;
    watchedSet_.insert(&c);
    watched_.push_back(&c);
    watcher_.FreeNotification(&c);
    if (!scheduled_.contains(&c)) pending_.push_back(&c);
  }

  void Freed(TComponent* c) {
    std::replace(loaded_.begin(), loaded_.end(), c, static_cast<TComponent*>(nullptr));
    std::replace(created_.begin(), created_.end(), c, static_cast<TComponent*>(nullptr));
    std::erase(pending_, c);
    std::erase(watched_, c);
    watchedSet_.erase(c);
    scheduled_.erase(c);
    std::erase_if(fixups_, [c](const Fixup& f) {
      return f.component == c || f.instance == static_cast<TPersistent*>(c);
    });
  }

  void DropFixupsWithin(const TCollection& collection) {
    std::erase_if(fixups_, [&collection](const Fixup& f) {
      return std::ranges::find(*f.containers, &collection) != f.containers->end();
    });
  }

  static constexpr std::size_t kLookAhead = 8;

  TComponent& root_;
  Watcher watcher_;
  std::vector<TComponent*> watched_;
  std::unordered_set<TComponent*> watchedSet_;
  std::vector<TComponent*> loaded_;   // in finishing order; nullptr once freed
  std::vector<TComponent*> pending_;  // loading, not yet in loaded_
  std::unordered_set<TComponent*> scheduled_;
  std::vector<TComponent*> created_;  // by this read; nullptr once freed
  // In blocks: a layout has one in almost every item, and a list grown by doubling would take
  // fresh pages for each size on the way.
  std::deque<Fixup> fixups_;
  // The collections being read.
  // The chains of the collections read and the paths of the contexts: their places stay.
  std::deque<Containers> chains_{Containers{}};
  const Containers* containers_ = &chains_.front();
  std::deque<std::string> paths_{""};
};

}  // namespace

bool ReadComponent(const Object& object, TComponent& root) {
  Reader reader(root);
  return reader.Read(object);
}

}  // namespace stream
