#pragma once

#include <array>
#include <functional>
#include <map>

#include "platform/core/Color.h"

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

  using Listener = std::function<void()>;
  int Subscribe(Listener listener);
  void Unsubscribe(int token);
  // The desktop announced a change of its settings. Listeners may subscribe or unsubscribe
  // (themselves or others) while being told; one removed during the notice is not called.
  void NotifyChanged();

 private:
  std::array<Color, kSystemColorCount> values_{};
  std::map<int, Listener> listeners_;
  int nextToken_ = 1;
};

}  // namespace gfx
