#include "platform/core/ClassInfo.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "platform/core/Names.h"
#include "platform/core/PropertyTable.h"

struct ClassInfo::Impl {
  std::string name;
  const ClassInfo* parent = nullptr;
  ClassBuilder::ComponentFactory createComponent;
  ClassBuilder::ItemFactory createItem;
  std::vector<std::unique_ptr<PropInfo>> own;
  // Inherited and own, in writing order, and by name: made when first asked for, since most
  // registered classes are never read or written in a run.
  std::once_flag tablesMade;
  // Set once they are made: every property read asks for them, and a load costs less than a
  // once-call.
  std::atomic<bool> tablesReady = false;
  std::vector<const PropInfo*> properties;
  std::unordered_map<std::string, const PropInfo*, NameHash, SameNameAs> byName;
  std::unordered_map<std::string, ClassBuilder::MethodBinder> methods;
  std::unordered_map<std::string, ClassBuilder::FieldSetter> fields;

  void MakeTables();
};

namespace {

struct Registry {
  std::vector<std::unique_ptr<ClassInfo>> classes;
  std::unordered_map<std::string, const ClassInfo*> byName;
  // Classes known by name whose information is made when first asked for.
  std::unordered_map<std::string, const ClassInfo& (*)()> announced;
};

// Never destroyed: objects freed during static destruction still ask for their class.
Registry& TheRegistry() {
  // Built on first use, so registrations that run during static initialization find it in whatever
  // order the files start.
  static auto* registry = new Registry;
  return *registry;
}

// Puts p in place of the entry of the same name, or at the end.
void Place(std::vector<const PropInfo*>& list, const PropInfo* p) {
  for (const PropInfo*& existing : list) {
    if (SameName(existing->name, p->name)) {
      // A redeclared property keeps the base class's place in the writing order: Left, Caption
      // with a new Left stays Left, Caption.
      existing = p;
      return;
    }
  }
  list.push_back(p);
}

}  // namespace

ClassInfo::ClassInfo(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined where Impl is complete, as unique_ptr needs that to destroy it.
ClassInfo::~ClassInfo() = default;

const std::string& ClassInfo::Name() const {
  return impl_->name;
}

const ClassInfo* ClassInfo::Parent() const {
  return impl_->parent;
}

bool ClassInfo::InheritsFrom(const ClassInfo& other) const {
  // Starts at the class itself, so a class inherits from itself. Comparing addresses is enough,
  // since a name is registered once.
  for (const ClassInfo* c = this; c; c = c->impl_->parent)
    if (c == &other) return true;
  return false;
}

bool ClassInfo::IsComponentClass() const {
  return static_cast<bool>(impl_->createComponent);
}

bool ClassInfo::IsItemClass() const {
  return static_cast<bool>(impl_->createItem);
}

TComponent* ClassInfo::CreateComponent(TComponent* owner) const {
  return impl_->createComponent ? impl_->createComponent(owner) : nullptr;
}

TCollectionItem* ClassInfo::CreateItem(TCollection* collection) const {
  return impl_->createItem ? impl_->createItem(collection) : nullptr;
}

void ClassInfo::Impl::MakeTables() {
  std::vector<const PropInfo*> published;
  std::vector<const PropInfo*> defined;
  if (parent) {
    for (const PropInfo* p : parent->Properties())
      (p->kind == PropKind::Defined ? defined : published).push_back(p);
  }
  for (const auto& p : own) Place(p->kind == PropKind::Defined ? defined : published, p.get());
  properties = std::move(published);
  properties.insert(properties.end(), defined.begin(), defined.end());
  // A published property wins over a Defined one of the same name (a control's Left over the
  // designer position every component has).
  for (const PropInfo* p : properties) byName.emplace(p->name, p);
}

const std::vector<const PropInfo*>& ClassInfo::Properties() const {
  if (!impl_->tablesReady.load(std::memory_order_acquire)) {
    std::call_once(impl_->tablesMade, [this] { impl_->MakeTables(); });
    impl_->tablesReady.store(true, std::memory_order_release);
  }
  return impl_->properties;
}

const PropInfo* ClassInfo::FindProperty(std::string_view name) const {
  Properties();
  auto it = impl_->byName.find(name);
  return it == impl_->byName.end() ? nullptr : it->second;
}

std::function<void(TComponent*)> ClassInfo::BindMethod(std::string_view name,
                                                       TPersistent& self) const {
  const std::string key = NameKey(name);
  // The nearest class wins, so a derived class's method hides a base's of the same name.
  for (const ClassInfo* c = this; c; c = c->impl_->parent) {
    auto it = c->impl_->methods.find(key);
    if (it != c->impl_->methods.end()) return it->second(self);
  }
  return {};
}

void ClassInfo::BindField(std::string_view name, TPersistent& self, TComponent* c) const {
  const std::string key = NameKey(name);
  for (const ClassInfo* info = this; info; info = info->impl_->parent) {
    auto it = info->impl_->fields.find(key);
    if (it != info->impl_->fields.end()) {
      // Stops at the first match: a base's field of the same name is left unset. An unknown name
      // does nothing.
      it->second(self, c);
      return;
    }
  }
}

const ClassInfo* FindClass(std::string_view name) {
  const Registry& registry = TheRegistry();
  const std::string key = NameKey(name);
  if (auto it = registry.byName.find(key); it != registry.byName.end()) return it->second;
  auto announced = registry.announced.find(key);
  return announced == registry.announced.end() ? nullptr : &announced->second();
}

bool class_registration::Announce(std::string_view name, const ClassInfo& (*define)()) {
  Registry& registry = TheRegistry();
  std::string key = NameKey(name);
  // Two classes of one name would make streams ambiguous; this is a mistake in the program.
  if (registry.byName.contains(key) || !registry.announced.emplace(std::move(key), define).second)
    throw std::logic_error("class " + std::string(name) + " is registered twice");
  return true;
}

ClassBuilder::ClassBuilder(std::string name, const ClassInfo* parent)
    : impl_(std::make_unique<ClassInfo::Impl>()) {
  impl_->name = std::move(name);
  impl_->parent = parent;
}

ClassBuilder::~ClassBuilder() = default;

PropInfo& ClassBuilder::AddProperty(std::string name, PropKind kind) {
  auto info = std::make_unique<PropInfo>();
  info->name = std::move(name);
  info->kind = kind;
  impl_->own.push_back(std::move(info));
  return *impl_->own.back();
}

void ClassBuilder::AddMethod(std::string name, MethodBinder binder) {
  // A name added twice keeps the later binder.
  impl_->methods[NameKey(name)] = std::move(binder);
}

void ClassBuilder::AddField(std::string name, FieldSetter setter) {
  impl_->fields[NameKey(name)] = std::move(setter);
}

void ClassBuilder::SetComponentFactory(ComponentFactory factory) {
  impl_->createComponent = std::move(factory);
}

void ClassBuilder::SetItemFactory(ItemFactory factory) {
  impl_->createItem = std::move(factory);
}

const ClassInfo& ClassBuilder::Register() {
  Registry& registry = TheRegistry();
  const std::string key = NameKey(impl_->name);
  // Two classes of one name would make streams ambiguous; this is a mistake in the program.
  if (registry.byName.contains(key))
    throw std::logic_error("class " + impl_->name + " is registered twice");

  registry.classes.push_back(std::make_unique<ClassInfo>(std::move(impl_)));
  const ClassInfo& info = *registry.classes.back();
  registry.byName.emplace(key, &info);
  return info;
}
