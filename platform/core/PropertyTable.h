#pragma once

// Registering a class and its persistent properties. In the class's .cpp file:
//
//   COMANDOS_REGISTER_COMPONENT(TControl, TComponent, [](PropertyTable<TControl>& p) {
//     p.Integer("Left", 0, &TControl::Left, &TControl::SetLeft);
//     p.Enum<TAlign>("Align", alNone, {"alNone", "alTop", ...}, &TControl::Align,
//                    &TControl::SetAlign);
//     p.Color("Color", gfx::clBtnFace, &TControl::Color, &TControl::SetColor);
//     p.Reference("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
//     p.Object("Font", &TControl::Font);
//     p.Event("OnClick", &TControl::OnClick, &TControl::SetOnClick);
//   })
//
//   COMANDOS_REGISTER_COMPONENT(TForm1, TForm, [](PropertyTable<TForm1>& p) {
//     p.Method("Action1Execute", &TForm1::Action1Execute);   // handlers a stream may name
//     p.Field("ActionManager1", &TForm1::ActionManager1);     // member set to that component
//   })
//
// The class declares COMANDOS_CLASS(Self, Base) in its body. The lambda runs inside
// Self::StaticClass(), so it may name private members.
//
// Getters and setters are member functions (of the class or a base) or callables taking the
// object (const T& for getters, T& for setters). The value type of a property is the getter's
// result type; the setter takes it. A default of std::nullopt means "no default": the property
// is always written. Registering a name that a base class registered replaces the base's entry
// in its place (to give a derived class another default). Defined properties are written after
// all others, each class's in registration order, base class first.
//
// COMANDOS_REGISTER_COMPONENT: the class is created by name with an owner (it must be
// constructible from TComponent*, else it is registered but not creatable);
// COMANDOS_REGISTER_ITEM: a collection item class, constructible from TCollection*;
// COMANDOS_REGISTER_PERSISTENT: a nested object or collection, never created by name.

#include <concepts>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/ClassCast.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Collection.h"
#include "platform/core/Component.h"
#include "platform/core/PropInfo.h"

// Collects one class's registration and enters it into the class registry.
class ClassBuilder {
 public:
  using ComponentFactory = std::function<TComponent*(TComponent* owner)>;
  using ItemFactory = std::function<TCollectionItem*(TCollection* collection)>;
  using MethodBinder = std::function<std::function<void(TComponent*)>(TPersistent& self)>;
  using FieldSetter = std::function<void(TPersistent& self, TComponent* c)>;

  ClassBuilder(std::string name, const ClassInfo* parent);
  ~ClassBuilder();
  ClassBuilder(const ClassBuilder&) = delete;
  ClassBuilder& operator=(const ClassBuilder&) = delete;

  PropInfo& AddProperty(std::string name, PropKind kind);
  void AddMethod(std::string name, MethodBinder binder);
  void AddField(std::string name, FieldSetter setter);
  void SetComponentFactory(ComponentFactory factory);
  void SetItemFactory(ItemFactory factory);

  // Registers the class; the registry keeps it for the life of the program.
  const ClassInfo& Register();

 private:
  std::unique_ptr<ClassInfo::Impl> impl_;
};

// Conversions between property values and stream values, shared by every property table. The
// readers throw EReadError "Invalid property value" for a value of the wrong kind or range.
namespace property_value {
std::int64_t ReadInteger(const stream::Value& v, std::int64_t min, std::int64_t max);
bool ReadBoolean(const stream::Value& v);
std::string ReadString(const stream::Value& v);
double ReadReal(const stream::Value& v);
std::size_t ReadEnum(const stream::Value& v, const std::vector<std::string>& names);
std::uint64_t ReadSet(const stream::Value& v, const std::vector<std::string>& names);
std::uint32_t ReadColor(const stream::Value& v);

stream::Value EnumValue(std::size_t index, const std::vector<std::string>& names);
stream::Value SetValue(std::uint64_t bits, const std::vector<std::string>& names);
stream::Value ColorValue(std::uint32_t color);
}  // namespace property_value

// Settings of the property just registered.
template <class T>
class PropertyOptions {
 public:
  explicit PropertyOptions(PropInfo& info) : info_(info) {}

  // The property is written only while pred(object) holds (a member function or a callable).
  template <class Pred>
  PropertyOptions& StoredIf(Pred pred) {
    info_.storedIf = [pred](const TPersistent& o) {
      return static_cast<bool>(std::invoke(pred, static_cast<const T&>(o)));
    };
    return *this;
  }

 private:
  PropInfo& info_;
};

template <class T>
class PropertyTable {
 public:
  explicit PropertyTable(ClassBuilder& builder) : builder_(builder) {}

  template <class G, class S>
  PropertyOptions<T> Integer(std::string name, std::optional<std::int64_t> def, G get, S set) {
    using V = ValueOf<G>;
    static_assert(std::is_integral_v<V> && !std::is_same_v<V, bool>, "an integer getter");
    return Simple<V>(
        std::move(name), PropKind::Integer, def, get, set,
        [](V v) { return stream::Value::Integer(static_cast<std::int64_t>(v)); },
        [](const stream::Value& v) {
          return static_cast<V>(
              property_value::ReadInteger(v, std::numeric_limits<V>::min(), LargestOf<V>()));
        });
  }

  template <class G, class S>
  PropertyOptions<T> Boolean(std::string name, std::optional<bool> def, G get, S set) {
    static_assert(std::is_same_v<ValueOf<G>, bool>, "a bool getter");
    return Simple<bool>(
        std::move(name), PropKind::Boolean, def, get, set,
        [](bool v) { return stream::Value::Boolean(v); },
        [](const stream::Value& v) { return property_value::ReadBoolean(v); });
  }

  // Value i is names[i].
  template <class E, class G, class S>
  PropertyOptions<T> Enum(std::string name, std::optional<E> def, std::vector<std::string> names,
                          G get, S set) {
    static_assert(std::is_enum_v<E> || std::is_integral_v<E>, "an enumeration");
    return Simple<E>(
        std::move(name), PropKind::Enum, def, get, set,
        [names](E v) { return property_value::EnumValue(static_cast<std::size_t>(v), names); },
        [names](const stream::Value& v) {
          return static_cast<E>(property_value::ReadEnum(v, names));
        });
  }

  // A bit mask (an integer or enumeration type): bit i is names[i].
  template <class M, class G, class S>
  PropertyOptions<T> Set(std::string name, std::optional<M> def, std::vector<std::string> names,
                         G get, S set) {
    static_assert(std::is_enum_v<M> || std::is_integral_v<M>, "a bit mask");
    return Simple<M>(
        std::move(name), PropKind::Set, def, get, set,
        [names](M v) { return property_value::SetValue(static_cast<std::uint64_t>(v), names); },
        [names](const stream::Value& v) {
          return static_cast<M>(property_value::ReadSet(v, names));
        });
  }

  template <class G, class S>
  PropertyOptions<T> String(std::string name, std::optional<std::string> def, G get, S set) {
    static_assert(std::is_convertible_v<ValueOf<G>, std::string>, "a string getter");
    return Simple<std::string>(
        std::move(name), PropKind::String, std::move(def), get, set,
        [](const std::string& v) { return stream::Value::Str(v); },
        [](const stream::Value& v) { return property_value::ReadString(v); });
  }

  // Named colours are written as identifiers (clBtnFace), any other as an integer.
  template <class G, class S>
  PropertyOptions<T> Color(std::string name, std::optional<std::uint32_t> def, G get, S set) {
    using V = ValueOf<G>;
    static_assert(std::is_integral_v<V> && sizeof(V) == 4, "a 32-bit colour getter");
    return Simple<V>(
        std::move(name), PropKind::Color, def, get, set,
        [](V v) { return property_value::ColorValue(static_cast<std::uint32_t>(v)); },
        [](const stream::Value& v) { return static_cast<V>(property_value::ReadColor(v)); });
  }

  template <class G, class S>
  PropertyOptions<T> Double(std::string name, std::optional<double> def, G get, S set) {
    using V = ValueOf<G>;
    static_assert(std::is_floating_point_v<V>, "a floating-point getter");
    return Simple<V>(
        std::move(name), PropKind::Double, def, get, set,
        [](V v) { return stream::Value::Real(static_cast<double>(v)); },
        [](const stream::Value& v) { return static_cast<V>(property_value::ReadReal(v)); });
  }

  // A component held by reference, written by name. R, the class it takes, defaults to what
  // the getter returns a pointer to.
  template <class R = void, class G, class S>
  PropertyOptions<T> Reference(std::string name, G get, S set) {
    using Target = std::conditional_t<std::is_void_v<R>, std::remove_pointer_t<ValueOf<G>>, R>;
    static_assert(std::is_base_of_v<TComponent, Target>, "a component reference");
    PropInfo& info = builder_.AddProperty(std::move(name), PropKind::Reference);
    info.getReference = [get](const TPersistent& o) -> TComponent* {
      return std::invoke(get, Self(o));
    };
    info.setReference = [set](TPersistent& o, TComponent* c) {
      Target* target = ClassCast<Target>(c);
      if (c && !target) return false;
      std::invoke(set, Mutable(o), target);
      return true;
    };
    return PropertyOptions<T>(info);
  }

  // A nested object whose properties are written as "Name.Prop". The getter may create it.
  template <class G>
  PropertyOptions<T> Object(std::string name, G get) {
    static_assert(std::is_convertible_v<PartOf<G>, TPersistent*>, "a TPersistent* getter");
    PropInfo& info = builder_.AddProperty(std::move(name), PropKind::Object);
    info.getObject = [get](const TPersistent& o) -> TPersistent* {
      return std::invoke(get, Mutable(const_cast<TPersistent&>(o)));
    };
    return PropertyOptions<T>(info);
  }

  // A collection: its own properties as "Name.Prop", then its items. The value is written when
  // the collection has items or one of its own properties was written. The getter may create it.
  template <class G>
  PropertyOptions<T> Collection(std::string name, G get) {
    static_assert(std::is_convertible_v<PartOf<G>, TCollection*>, "a TCollection* getter");
    PropInfo& info = builder_.AddProperty(std::move(name), PropKind::Collection);
    info.getCollection = [get](const TPersistent& o) -> TCollection* {
      return std::invoke(get, Mutable(const_cast<TPersistent&>(o)));
    };
    return PropertyOptions<T>(info);
  }

  // An event: written as the name of the root's method bound to it, when it has one.
  template <class G, class S>
  PropertyOptions<T> Event(std::string name, G get, S set) {
    PropInfo& info = builder_.AddProperty(std::move(name), PropKind::Event);
    info.getEvent = [get](const TPersistent& o) -> TNotifyEvent {
      return std::invoke(get, Self(o));
    };
    info.setEvent = [set](TPersistent& o, TNotifyEvent e) {
      std::invoke(set, Mutable(o), std::move(e));
    };
    return PropertyOptions<T>(info);
  }

  // Read and written by the class's own functions: reader(T&, const stream::Value&), which may
  // throw EReadError; writer(const T&) returning std::optional<stream::Value>, nothing to skip.
  template <class Rd, class Wr>
  PropertyOptions<T> Defined(std::string name, Rd reader, Wr writer) {
    PropInfo& info = builder_.AddProperty(std::move(name), PropKind::Defined);
    info.read = [reader](TPersistent& o, const stream::Value& v) {
      std::invoke(reader, Mutable(o), v);
    };
    info.writeDefined = [writer](const TPersistent& o) -> std::optional<stream::Value> {
      return std::invoke(writer, Self(o));
    };
    return PropertyOptions<T>(info);
  }

  // An event handler method (taking the sender) that a stream may name.
  template <class M>
  void Method(std::string name, M method) {
    builder_.AddMethod(std::move(name), [method](TPersistent& self) {
      T* object = &Mutable(self);
      return std::function<void(TComponent*)>(
          [object, method](TComponent* sender) { std::invoke(method, *object, sender); });
    });
  }

  // A member that refers to the owned component of this name while it exists.
  template <class R, class C>
  void Field(std::string name, R* C::*member) {
    static_assert(std::is_base_of_v<C, T> && std::is_base_of_v<TComponent, R>);
    builder_.AddField(std::move(name), [member](TPersistent& self, TComponent* c) {
      Mutable(self).*member = ClassCast<R>(c);
    });
  }

 private:
  template <class G>
  using ValueOf = std::remove_cvref_t<std::invoke_result_t<G, const T&>>;
  template <class G>
  using PartOf = std::invoke_result_t<G, T&>;

  // The largest value of V that fits the 64-bit signed integers the stream carries.
  template <class V>
  static constexpr std::int64_t LargestOf() {
    if constexpr (sizeof(V) >= sizeof(std::int64_t))
      return std::numeric_limits<std::int64_t>::max();
    else
      return static_cast<std::int64_t>(std::numeric_limits<V>::max());
  }

  static const T& Self(const TPersistent& o) { return static_cast<const T&>(o); }
  static T& Mutable(TPersistent& o) { return static_cast<T&>(o); }

  template <class V, class D, class G, class S, class Encode, class Decode>
  PropertyOptions<T> Simple(std::string name, PropKind kind, std::optional<D> def, G get, S set,
                            Encode encode, Decode decode) {
    PropInfo& info = builder_.AddProperty(std::move(name), kind);
    info.get = [get, encode](const TPersistent& o) {
      return encode(static_cast<V>(std::invoke(get, Self(o))));
    };
    info.read = [set, decode](TPersistent& o, const stream::Value& v) {
      std::invoke(set, Mutable(o), decode(v));
    };
    if (def) {
      info.isDefault = [get, d = static_cast<V>(*def)](const TPersistent& o) {
        return static_cast<V>(std::invoke(get, Self(o))) == d;
      };
    }
    return PropertyOptions<T>(info);
  }

  ClassBuilder& builder_;
};

namespace class_registration {

enum class Role { Component, Item, Persistent };

template <class Self, class Base, Role role, class Fn>
const ClassInfo& Define(const char* name, Fn&& registerProperties) {
  static_assert(std::is_same_v<typename Self::Inherited, Base>,
                "the base named at registration is the one COMANDOS_CLASS names");
  // The registered chain answers ClassCast in place of the run-time type, so it names a base the
  // class really has.
  static_assert(std::is_base_of_v<Base, Self>, "the class derives from the base it names");
  ClassBuilder builder(name, &Base::StaticClass());
  if constexpr (role == Role::Component) {
    static_assert(std::is_base_of_v<TComponent, Self>, "a component class");
    if constexpr (std::is_constructible_v<Self, TComponent*>)
      builder.SetComponentFactory([](TComponent* owner) -> TComponent* { return new Self(owner); });
  } else if constexpr (role == Role::Item) {
    static_assert(std::is_base_of_v<TCollectionItem, Self>, "a collection item class");
    if constexpr (std::is_constructible_v<Self, TCollection*>)
      builder.SetItemFactory(
          [](TCollection* collection) -> TCollectionItem* { return new Self(collection); });
  }
  PropertyTable<Self> table(builder);
  registerProperties(table);
  return builder.Register();
}

template <class Self, class Base, Role role>
const ClassInfo& Define(const char* name) {
  return Define<Self, Base, role>(name, [](PropertyTable<Self>&) {});
}

}  // namespace class_registration

#define COMANDOS_DETAIL_REGISTER(Self, Base, Role, ...)                                   \
  const ClassInfo& Self::StaticClass() {                                                  \
    static const ClassInfo& info =                                                        \
        ::class_registration::Define<Self, Base, Role>(#Self __VA_OPT__(, ) __VA_ARGS__); \
    return info;                                                                          \
  }                                                                                       \
  [[maybe_unused]] static const bool comandosAnnounced##Self =                            \
      ::class_registration::Announce(#Self, &Self::StaticClass);

#define COMANDOS_REGISTER_COMPONENT(Self, Base, ...) \
  COMANDOS_DETAIL_REGISTER(Self, Base, ::class_registration::Role::Component, __VA_ARGS__)
#define COMANDOS_REGISTER_ITEM(Self, Base, ...) \
  COMANDOS_DETAIL_REGISTER(Self, Base, ::class_registration::Role::Item, __VA_ARGS__)
#define COMANDOS_REGISTER_PERSISTENT(Self, Base, ...) \
  COMANDOS_DETAIL_REGISTER(Self, Base, ::class_registration::Role::Persistent, __VA_ARGS__)
