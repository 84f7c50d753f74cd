#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "commands/ShortCutList.h"
#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/wm/ControlTypes.h"

class TActionLink;
class TCustomActionList;
class TCustomForm;
enum class TActionChange;

// The state of a command set: normal; suspended (no command is re-evaluated or runs); or
// suspended with every command shown available (while the bars are being customized).
enum TActionListState { asNormal, asSuspended, asSuspendedEnabled };

// A command that belongs to a command set. The set is its parent in the stream (the command's
// entry is nested in the set's) although the window owns it; the set keeps its commands in the
// order they joined it.
class TContainedAction : public TComponent {
  COMANDOS_CLASS(TContainedAction, TComponent)
 public:
  explicit TContainedAction(TComponent* owner);
  ~TContainedAction() override;

  TCustomActionList* ActionList() const { return actionList_; }
  // Leaves the present set and joins list (nullptr: none) at its end.
  void SetActionList(TCustomActionList* list);

  // Groups commands in the customization dialog; shown nowhere else.
  const std::string& Category() const { return category_; }
  void SetCategory(const std::string& v) { category_ = v; }

  // Runs OnExecute; true when there was one.
  virtual bool Execute();
  // Runs OnUpdate; true when there was one.
  virtual bool Update();
  // Whether shortCut is one of this command's shortcuts.
  virtual bool HasShortCut(TShortCut shortCut) const { return false; }

  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;

 protected:
  friend class TCustomActionList;
  // The State of the set, asNormal when in none.
  TActionListState ListState() const;
  // The set's State (or, on joining or leaving a set, the State this command is under) changed
  // from old to ListState().
  virtual void ListStateChanged(TActionListState old) {}

 private:
  TCustomActionList* actionList_ = nullptr;
  std::string category_;
};

// A command with what menus and buttons show of it, its availability and how it finds what it
// acts on. A kind of command takes some component as its target (the focused text field, an
// MDI frame): before it runs and whenever it is re-evaluated it looks, in this order, at the
// focused control of the active window, that window, its other shown controls, and then the
// main window in the same way when that is not the active one. The first candidate the kind
// takes decides its availability and receives its effect.
class TCustomAction : public TContainedAction {
  COMANDOS_CLASS(TCustomAction, TContainedAction)
 public:
  explicit TCustomAction(TComponent* owner);
  ~TCustomAction() override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v);
  // "Short|long"; a hint without "|" is both.
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& v);
  int ImageIndex() const { return imageIndex_; }  // -1: no glyph
  void SetImageIndex(int v);
  TShortCut ShortCut() const { return shortCut_; }  // 0: none
  void SetShortCut(TShortCut v);
  TShortCutList& SecondaryShortCuts() { return secondaryShortCuts_; }
  const TShortCutList& SecondaryShortCuts() const { return secondaryShortCuts_; }
  // The command's availability. While its set is asSuspendedEnabled it cannot be made
  // unavailable: setting false sets true.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool v);
  bool Visible() const { return visible_; }
  void SetVisible(bool v);
  // Setting Checked in a GroupIndex above 0 unchecks the other commands of that group in the set.
  bool Checked() const { return checked_; }
  void SetChecked(bool v);
  // Executing an AutoCheck command toggles Checked first (in a group, only towards checked).
  bool AutoCheck() const { return autoCheck_; }
  void SetAutoCheck(bool v) { autoCheck_ = v; }
  int GroupIndex() const { return groupIndex_; }
  void SetGroupIndex(int v) { groupIndex_ = v; }
  int HelpContext() const { return helpContext_; }
  void SetHelpContext(int v);
  // What happens when re-evaluation finds no target: on, an available command becomes
  // available exactly when it has an OnExecute handler; off, it keeps its state.
  bool DisableIfNoHandler() const { return disableIfNoHandler_; }
  void SetDisableIfNoHandler(bool v) { disableIfNoHandler_ = v; }

  // Does nothing and returns false unless the set is asNormal. Re-evaluates; then, if available,
  // runs OnExecute or else the kind's effect on the target, and returns true; false when the
  // command is unavailable or no target takes it.
  bool Execute() override;
  // Re-evaluates availability (not while the set is suspended): OnUpdate if there is one, else
  // the target's rule, else the no-target rule. True when a handler or a target decided.
  bool Update() override;
  // The idle pass's update: once per pass, however many shown controls show the command.
  void IdleUpdate();
  bool HasShortCut(TShortCut shortCut) const override;

  // The kind's part: the class of what it may take as target (nullptr: nothing, and no target
  // is looked for), whether it takes target, its availability with it, its effect on it.
  virtual const ClassInfo* TargetClass() const { return nullptr; }
  virtual bool HandlesTarget(TComponent* target) const { return false; }
  virtual void UpdateTarget(TComponent* target) {}
  virtual void ExecuteTarget(TComponent* target) {}
  // The first candidate this command's kind takes, or nullptr.
  TComponent* FindTarget() const;

 protected:
  void ListStateChanged(TActionListState old) override;

 private:
  friend class TActionLink;
  void AddLink(TActionLink* link);
  void RemoveLink(TActionLink* link);
  void SqueezeLinks();
  void Changed(TActionChange what);
  bool Suspended() const;
  void NoTarget();

  std::string caption_;
  std::string hint_;
  int imageIndex_ = -1;
  TShortCut shortCut_ = 0;
  TShortCutList secondaryShortCuts_;
  bool enabled_ = true;
  bool savedEnabled_ = true;  // while the set is asSuspendedEnabled
  bool visible_ = true;
  bool checked_ = false;
  bool autoCheck_ = false;
  int groupIndex_ = 0;
  int helpContext_ = 0;
  bool disableIfNoHandler_ = true;
  // The bound links in the order they came. One that goes leaves a hole, so that a walk telling
  // them of a change keeps its place; the holes are squeezed out once they are half the list
  // and no walk is under way. Binding and unbinding cost O(1) in any order.
  std::vector<TActionLink*> links_;
  std::size_t holes_ = 0;
  int walks_ = 0;               // Changed calls under way
  std::uint64_t idlePass_ = 0;  // the last idle pass that updated this command
};

// The plain command, and the base of the standard kinds. It takes no target: it does what its
// OnExecute handler does, and when re-evaluated an available one stays so only if it has one.
class TAction : public TCustomAction {
  COMANDOS_CLASS(TAction, TCustomAction)
 public:
  explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};
