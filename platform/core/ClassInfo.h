#pragma once

// Class information and persistent properties, registered once per class as data. One table per
// class drives the binary reader and writer, the text form and defaults.
//
// Registration, in the class's .cpp file:
//
//   COMANDOS_REGISTER_COMPONENT(TLabel, TControl, [](PropertyTable<TLabel>& p) {
//     p.String("Caption", "", &TLabel::Caption, &TLabel::SetCaption);
//     p.Boolean("WordWrap", false, &TLabel::WordWrap, &TLabel::SetWordWrap);
//   })
//
// COMANDOS_REGISTER_COMPONENT makes the class creatable by name with an owner (the stream creates
// components so); COMANDOS_REGISTER_ITEM for collection items (created with their collection);
// COMANDOS_REGISTER_PERSISTENT for nested objects that are never created by name (TFont).
//
// Writing order: every published (non-Defined) property of the class hierarchy, base class first,
// each class's in registration order; then the Defined properties in the same order. A property
// is written only when it differs from its default (a property registered without a default,
// std::nullopt, is always written) and its StoredIf predicate, if any, holds.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Persistent.h"
#include "platform/core/Value.h"

class TComponent;
class TCollection;
class TCollectionItem;
struct PropInfo;

enum class PropKind {
  Integer,  // stored as the smallest integer kind
  Boolean,
  Enum,  // identifier; value i is the i-th name
  Set,   // set of identifiers; bit i is the i-th name
  String,
  Color,  // a named colour as identifier (clBtnFace), any other as integer
  Double,
  Reference,   // component reference by name; "Owner.Name" when owned by another root
  Object,      // nested persistent object: its properties written as "Name.Prop"
  Collection,  // its own properties as "Name.Prop", then its items
  Event,       // identifier naming a method of the root's class
  Defined,     // read and written by the class's own functions (binary data, designer position)
};

// An event handler as the stream names it: a method of the root (the window), by name.
struct TNotifyEvent {
  std::string methodName;
  std::function<void(TComponent* sender)> handler;
  explicit operator bool() const { return static_cast<bool>(handler); }
  void operator()(TComponent* sender) const {
    if (handler) handler(sender);
  }
};

class ClassInfo {
 public:
  const std::string& Name() const;
  const ClassInfo* Parent() const;
  bool InheritsFrom(const ClassInfo& other) const;

  // Creatable by name with an owner / with a collection (registered so and constructible).
  bool IsComponentClass() const;
  bool IsItemClass() const;
  // The new component belongs to owner; nullptr for a class that is not a component class.
  TComponent* CreateComponent(TComponent* owner) const;
  // The new item is in collection; nullptr for a class that is not an item class.
  TCollectionItem* CreateItem(TCollection* collection) const;

  // In writing order: base class's first, each class's in registration order, the Defined
  // properties last (in the same order).
  const std::vector<const PropInfo*>& Properties() const;
  const PropInfo* FindProperty(std::string_view name) const;  // case-insensitive
  // Event handler methods of this class (and its bases) that a stream may name.
  // An empty function when there is no such method.
  std::function<void(TComponent*)> BindMethod(std::string_view name, TPersistent& self) const;
  // Sets self's member registered for the component name (PropertyTable::Field), if any, to c
  // (nullptr clears it; a component of another class than the member's sets nullptr).
  void BindField(std::string_view name, TPersistent& self, TComponent* c) const;

  // implementation details are the core's
  struct Impl;
  explicit ClassInfo(std::unique_ptr<Impl> impl);
  ~ClassInfo();

 private:
  std::unique_ptr<Impl> impl_;
};

// The registry of every registered class, by name (case-insensitive).
const ClassInfo* FindClass(std::string_view name);

namespace class_registration {

// Makes a class findable by name before its information is made: define makes it (and
// registers it) when the class is first asked for, since most classes are not needed to show
// the first window. Throws std::logic_error for a name that is taken.
bool Announce(std::string_view name, const ClassInfo& (*define)());

}  // namespace class_registration

// Makes sure the classes a stream names are linked into the program and registered: a class
// whose file nothing else refers to would otherwise be left out by the linker.
template <class... Ts>
void RegisterClasses() {
  (static_cast<void>(Ts::StaticClass()), ...);
}

template <class T>
class PropertyTable;  // defined in PropertyTable.h, with the registration macros
