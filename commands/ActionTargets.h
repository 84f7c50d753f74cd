#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "platform/core/ClassInfo.h"

class TComponent;
class TControl;
class TCustomForm;
class TWinControl;

// Where commands look for their targets, in the order they look: the focused control of the
// active window, that window, its other shown controls depth first in z-order; then the main
// window in the same way when it is not the active one.
//
// The list is made once and kept while the windows, their controls and the focus stay as they
// are, and it is kept by class: a command looks only at the candidates of the class its kind
// takes, so that updating every command of a big layout stays linear in the layout.
class TActionTargets {
 public:
  // The candidates that are of cls or a class derived from it, in search order.
  static const std::vector<TComponent*>& Of(const ClassInfo& cls);

 private:
  struct Key {
    std::uint64_t controlChanges = 0;
    TCustomForm* active = nullptr;
    TCustomForm* main = nullptr;
    TWinControl* activeFocused = nullptr;
    TWinControl* mainFocused = nullptr;
    bool operator==(const Key&) const = default;
  };
  static TActionTargets& Current();
  static Key CurrentKey();
  void Make();
  void AddForm(TCustomForm& form);
  void AddShown(const TWinControl& container, const TControl* skip);

  bool made_ = false;
  Key key_;
  std::vector<TComponent*> all_;
  std::map<const ClassInfo*, std::vector<TComponent*>> byClass_;
};
