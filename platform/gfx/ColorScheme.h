#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>

#include "platform/core/Color.h"
#include "platform/core/Registration.h"

namespace gfx {

// The desktop's colour scheme: the values of the system colours, and a notice when they change.
// The default is the classic desktop's.
class ColorScheme {
 public:
  // The one scheme of the process; everything that draws resolves system colours through it.
  static ColorScheme& Current();

  ColorScheme();
  // System colour to literal; literals, clNone and clDefault unchanged. A system colour with an
  // index the desktop does not define resolves to black, as the desktop answers for it.
  Color Resolve(Color c) const;
  Color ValueOf(SystemColorIndex i) const { return i < kSystemColorCount ? values_[i] : clBlack; }
  void SetValue(SystemColorIndex i, Color literal);
  void ResetToClassic();

  // A listener hears of changes as long as the registration Subscribe returns.
  using Listener = std::function<void()>;
  [[nodiscard]] Registration Subscribe(Listener listener);
  // The desktop announced a change of its settings. Listeners may subscribe or unsubscribe
  // (themselves or others) while being told; one removed during the notice is not called.
  void NotifyChanged();

 private:
  std::array<Color, kSystemColorCount> values_{};
  std::map<int, Listener> listeners_;
  int nextToken_ = 1;
  // Last, so that it goes first: registrations dropped after that find nothing to undo.
  std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};

}  // namespace gfx
