#pragma once

#include "layout/ActionClients.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Collection.h"

class TCustomActionBar;

// The side of its caption on which a toolbar button draws its glyph.
enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// An entry of the layout: the items one bar shows, or none when no bar is attached. The entry
// and its bar know each other: attaching one detaches the other's previous partner, and either
// going away clears the other's side. In a layout no manager holds (a copy of one) the entry
// only names its bar, without attaching it; such a copy must not outlive the bars it names.
class TActionBarItem : public TActionClient {
  COMANDOS_CLASS(TActionBarItem, TActionClient)
 public:
  explicit TActionBarItem(TCollection* collection);
  ~TActionBarItem() override;

  TCustomActionBar* ActionBar() const { return actionBar_; }
  void SetActionBar(TCustomActionBar* bar);
  // True: the bar grows to show all its items. False: a toolbar keeps its size and hides what
  // does not fit behind its "More Buttons" button.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  TButtonLayout GlyphLayout() const { return glyphLayout_; }
  void SetGlyphLayout(TButtonLayout v);

  // False hides the entry's bar.
  void SetVisible(bool v) override;

  TActionBarItem* Entry() const override { return const_cast<TActionBarItem*>(this); }

 protected:
  void Changed() override;

 private:
  friend class TCustomActionBar;
  // The bar when it is attached to this entry.
  TCustomActionBar* AttachedBar() const;
  TCustomActionBar* actionBar_ = nullptr;
  bool autoSize_ = true;
  TButtonLayout glyphLayout_ = blGlyphLeft;
};

// The whole layout: the manager's ordered list of entries, with the settings that go over all
// of them.
class TActionBars : public TCollection {
  COMANDOS_CLASS(TActionBars, TCollection)
 public:
  explicit TActionBars(TActionManager* manager);

  TActionManager* Manager() const { return manager_; }
  TActionBarItem* ActionBars(int index) const { return static_cast<TActionBarItem*>(Items(index)); }
  TActionBarItem* Add() { return static_cast<TActionBarItem*>(TCollection::Add()); }
  TActionBarItem* Insert(int index) {
    return static_cast<TActionBarItem*>(TCollection::Insert(index));
  }
  // The entry bar is attached to; nullptr when none.
  TActionBarItem* FindActionBar(const TCustomActionBar* bar) const;

  // Kept and stored; the bars consult only the item lists' own setting.
  bool Customizable() const { return customizable_; }
  void SetCustomizable(bool v) { customizable_ = v; }
  // Tooltips name the command's shortcut: the application-wide setting itself.
  bool HintShortCuts() const;
  void SetHintShortCuts(bool v);
  // The number of starts counted so far.
  int SessionCount() const { return sessionCount_; }
  void SetSessionCount(int v) { sessionCount_ = v; }
  // The bars attached to entries show tooltips; applies to them at once.
  bool ShowHints() const { return showHints_; }
  void SetShowHints(bool v);

 private:
  TActionManager* manager_;
  bool customizable_ = true;
  int sessionCount_ = 0;
  bool showHints_ = true;
};
