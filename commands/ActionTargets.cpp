/*
 * Keeps two layers of cached lists: one flat list of candidates, and lists per class filtered from
 * it on first request. Each lookup takes a fresh key of windows, focus and change counter; a key
 * that differs from the stored one rebuilds the flat list and empties the others.
 */
#include "commands/ActionTargets.h"

#include "platform/core/ClassCast.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

TActionTargets& TActionTargets::Current() {
  static TActionTargets targets;
  return targets;
}

TActionTargets::Key TActionTargets::CurrentKey() {
  Key key;
  if (!Application) return key;
  key.controlChanges = Application->ControlChanges();
  key.active = Application->ActiveForm();
  key.main = Application->MainForm();
  key.activeFocused = key.active ? key.active->ActiveControl() : nullptr;
  key.mainFocused = key.main ? key.main->ActiveControl() : nullptr;
  return key;
}

// The returned reference holds until a later call finds a changed key, since Make clears the map.
// Adding another class does not move existing lists.
const std::vector<TComponent*>& TActionTargets::Of(const ClassInfo& cls) {
  TActionTargets& targets = Current();
  const Key key = CurrentKey();
  if (!targets.made_ || !(key == targets.key_)) {
    targets.key_ = key;
    targets.Make();
  }
  // A class without candidates keeps its empty list, so it is not filtered again.
  auto [it, added] = targets.byClass_.try_emplace(&cls);
  if (added)
    for (TComponent* c : targets.all_)
      if (c->InheritsFrom(cls)) it->second.push_back(c);
  return it->second;
}

void TActionTargets::Make() {
  made_ = true;
  all_.clear();
  byClass_.clear();
  if (key_.active) AddForm(*key_.active);
  if (key_.main && key_.main != key_.active) AddForm(*key_.main);
}

void TActionTargets::AddForm(TCustomForm& form) {
  TWinControl* focused = form.ActiveControl();
  if (focused) all_.push_back(focused);
  all_.push_back(&form);
  AddShown(form, focused);
}

// Leaves out skip itself, already listed first, but still descends into it. A hidden container
// hides its whole subtree.
void TActionTargets::AddShown(const TWinControl& container, const TControl* skip) {
  for (TControl* c : container.ControlList()) {
    if (!c->Visible()) continue;
    if (c != skip) all_.push_back(c);
    if (auto* inner = ClassCast<TWinControl>(c)) AddShown(*inner, skip);
  }
}
