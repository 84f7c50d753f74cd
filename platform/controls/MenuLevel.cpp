#include "platform/controls/MenuLevel.h"

int TMenuLevel::NextSelectable(int from, int step) const {
  const int n = ItemCount();
  int i = from;
  for (int tried = 0; tried < n; ++tried) {
    i = i < 0 ? (step > 0 ? 0 : n - 1) : ((i + step) % n + n) % n;
    if (Selectable(i)) return i;
  }
  return -1;
}
