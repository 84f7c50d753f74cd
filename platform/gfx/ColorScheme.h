#pragma once

#include <array>
#include <functional>
#include <map>

#include "platform/gfx/Color.h"

namespace gfx {

// The desktop's colour scheme: the values of the system colours, and a notice when they change.
// The default is the classic desktop's.
class ColorScheme {
 public:
  static ColorScheme& Current();

  ColorScheme();
  Color Resolve(Color c) const;  // system colour to literal; literals unchanged
  Color ValueOf(SystemColorIndex i) const { return values_[i]; }
  void SetValue(SystemColorIndex i, Color literal) { values_[i] = literal; }
  void ResetToClassic();

  using Listener = std::function<void()>;
  int Subscribe(Listener listener);
  void Unsubscribe(int token);
  void NotifyChanged();  // the desktop announced a change of its settings

 private:
  std::array<Color, kSystemColorCount> values_{};
  std::map<int, Listener> listeners_;
  int nextToken_ = 1;
};

}  // namespace gfx
