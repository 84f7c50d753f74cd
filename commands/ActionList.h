#pragma once

#include <string_view>
#include <vector>

#include "commands/Action.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentRef.h"
#include "platform/wm/CustomForm.h"

class TImageList;

// A command set: its commands in set order, the glyph list they draw from, its State, and the
// shortcut test. A set owned by a window takes that window's keystrokes by shortcut value from
// its creation on.
//
// It registers no stored properties of its own, so that a derived set writes its settings in
// its own order: TActionList here, the command manager of the bars (which registers Images and
// State after its layout settings).
class TCustomActionList : public TComponent, public TShortCutHandler {
  COMANDOS_CLASS(TCustomActionList, TComponent)
 public:
  explicit TCustomActionList(TComponent* owner);
  ~TCustomActionList() override;

  // In set order: the order the commands joined the set, which is description order.
  const std::vector<TContainedAction*>& Actions() const { return actions_; }
  int ActionCount() const { return static_cast<int>(actions_.size()); }
  TContainedAction* Action(int index) const { return actions_[index]; }
  // By Name, without regard to letter case; nullptr when there is none.
  TContainedAction* FindAction(std::string_view name) const;

  TImageList* Images() const { return images_; }
  void SetImages(TImageList* images);

  // Entering asSuspendedEnabled saves every command's Enabled and makes each available; leaving
  // it gives the saved values back. Entering asNormal then re-evaluates every command, in set
  // order.
  TActionListState State() const { return state_; }
  void SetState(TActionListState v);

  // The first command having shortCut as its ShortCut or one of its SecondaryShortCuts decides
  // alone: the keystroke is used exactly when that command's Execute returns true. Nothing is
  // used while the set is not asNormal.
  bool IsShortCut(TShortCut shortCut) override;

  // The commands that root owns, in set order: they are written nested in the set's entry.
  std::vector<TComponent*> GetChildren(TComponent* root) const override;

 private:
  friend class TContainedAction;
  void AddAction(TContainedAction* action);
  void RemoveAction(TContainedAction* action);
  bool Contains(const TContainedAction* action) const;

  std::vector<TContainedAction*> actions_;
  TComponentRef<TImageList> images_{*this};
  TActionListState state_ = asNormal;
  TComponentRef<TCustomForm> form_{*this};  // the window whose keystrokes this set takes
};

// A plain command set, for windows without bars.
class TActionList : public TCustomActionList {
  COMANDOS_CLASS(TActionList, TCustomActionList)
 public:
  explicit TActionList(TComponent* owner) : TCustomActionList(owner) {}
};
