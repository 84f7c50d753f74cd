#pragma once

#include <vector>

#include "platform/core/Persistent.h"
#include "platform/wm/ControlTypes.h"

// A command's further shortcuts, stored as the list of their texts ("Strings": 'Ctrl+Q'), which
// is how window descriptions keep them.
class TShortCutList : public TPersistent {
  COMANDOS_CLASS(TShortCutList, TPersistent)
 public:
  const std::vector<TShortCut>& ShortCuts() const { return shortCuts_; }
  int Count() const { return static_cast<int>(shortCuts_.size()); }
  // 0, repeats and keys without a name (which could not be stored) are left out.
  void Add(TShortCut shortCut);
  void Clear() { shortCuts_.clear(); }
  bool Contains(TShortCut shortCut) const;

 private:
  std::vector<TShortCut> shortCuts_;
};
