#pragma once

#include <cassert>
#include <type_traits>

#include "platform/core/Persistent.h"

// What dynamic_cast<T*>(p) gives, for T that declares its own class information
// (COMANDOS_CLASS), answered from the registered class chain. The run-time type walk compares a
// name per base class; this follows a few pointers, which counts on paths that run once per
// control or item.
template <class T, class From>
T* ClassCast(From* p) {
  using Target = std::remove_cv_t<T>;
  static_assert(std::is_same_v<typename Target::OwnClass, Target>,
                "the target class declares its own class information");
  static_assert(std::is_base_of_v<TPersistent, std::remove_cv_t<From>>);
  T* result = p && p->InheritsFrom(Target::StaticClass()) ? static_cast<T*>(p) : nullptr;
  // The registered chain follows the classes' own bases (each registration names its base).
  assert(result == dynamic_cast<T*>(p));
  return result;
}
