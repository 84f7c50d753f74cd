/*
 * Keeps one process-wide list of root components, without owning them, and finds them by name.
 */
#include "platform/core/GlobalComponents.h"

#include <algorithm>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Names.h"

namespace {

// Never destroyed, so that a component freed during static destruction can still leave it.
std::vector<TComponent*>& Globals() {
  // Created on first use, so registration works even during static initialisation.
  static auto* globals = new std::vector<TComponent*>;
  return *globals;
}

}  // namespace

void RegisterGlobalComponent(TComponent* c) {
  std::vector<TComponent*>& globals = Globals();
  if (c && std::find(globals.begin(), globals.end(), c) == globals.end()) globals.push_back(c);
}

void UnregisterGlobalComponent(TComponent* c) {
  // Does nothing for a component that was never registered, so Release can call it for every
  // component.
  std::erase(Globals(), c);
}

TComponent* FindGlobalComponent(std::string_view name) {
  if (name.empty()) return nullptr;
  for (TComponent* c : Globals())
    if (!c->IsLoading() && SameName(c->Name(), name)) return c;
  return nullptr;
}
