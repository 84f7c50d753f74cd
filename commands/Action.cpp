#include "commands/Action.h"

#include <algorithm>
#include <iterator>

#include "commands/ActionLink.h"
#include "commands/ActionList.h"
#include "commands/ActionTargets.h"
#include "platform/core/ClassCast.h"
#include "platform/core/PropertyTable.h"
#include "platform/core/ScopeExit.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

COMANDOS_REGISTER_COMPONENT(TContainedAction, TComponent, [](PropertyTable<TContainedAction>& p) {
  p.String("Category", "", &TContainedAction::Category, &TContainedAction::SetCategory);
})

COMANDOS_REGISTER_COMPONENT(TCustomAction, TContainedAction)

COMANDOS_REGISTER_COMPONENT(TAction, TCustomAction, [](PropertyTable<TAction>& p) {
  // The defaults repeat the initial values of the members in the class, such as true for Enabled
  // and -1 for ImageIndex; change both together.
  p.Boolean("AutoCheck", false, &TAction::AutoCheck, &TAction::SetAutoCheck);
  p.String("Caption", "", &TAction::Caption, &TAction::SetCaption);
  p.Boolean("Checked", false, &TAction::Checked, &TAction::SetChecked);
  p.Boolean("Enabled", true, &TAction::Enabled, &TAction::SetEnabled);
  p.Integer("GroupIndex", 0, &TAction::GroupIndex, &TAction::SetGroupIndex);
  p.Integer("HelpContext", 0, &TAction::HelpContext, &TAction::SetHelpContext);
  p.String("Hint", "", &TAction::Hint, &TAction::SetHint);
  p.Integer("ImageIndex", -1, &TAction::ImageIndex, &TAction::SetImageIndex);
  p.Integer("ShortCut", 0, &TAction::ShortCut, &TAction::SetShortCut);
  p.Object("SecondaryShortCuts", [](TAction& a) { return &a.SecondaryShortCuts(); });
  p.Boolean("Visible", true, &TAction::Visible, &TAction::SetVisible);
  p.Event(
      "OnExecute", [](const TAction& a) { return a.OnExecute; },
      [](TAction& a, TNotifyEvent e) { a.OnExecute = std::move(e); });
  p.Event(
      "OnUpdate", [](const TAction& a) { return a.OnUpdate; },
      [](TAction& a, TNotifyEvent e) { a.OnUpdate = std::move(e); });
})

// TContainedAction

// A command keeps no references to other components.
TContainedAction::TContainedAction(TComponent* owner) : TComponent(owner, Tree::Ignored) {
  if (Application) Application->ActionsChanged();
}

TContainedAction::~TContainedAction() {
  SetActionList(nullptr);
  if (Application) Application->ActionsChanged();
}

void TContainedAction::SetActionList(TCustomActionList* list) {
  if (list == actionList_) return;
  if (Application) Application->ActionsChanged();
  const TActionListState old = ListState();
  if (actionList_) actionList_->RemoveAction(this);
  actionList_ = list;
  if (actionList_) actionList_->AddAction(this);
  if (ListState() != old) ListStateChanged(old);
}

TActionListState TContainedAction::ListState() const {
  return actionList_ ? actionList_->State() : asNormal;
}

bool TContainedAction::Execute() {
  if (!OnExecute) return false;
  // A copy: the handler may free this command, and its own function with it.
  const TNotifyEvent handler = OnExecute;
  handler(this);
  return true;
}

bool TContainedAction::Update() {
  if (!OnUpdate) return false;
  const TNotifyEvent handler = OnUpdate;
  handler(this);
  // The handler may read anything: the next idle pass runs it again.
  if (Application) Application->ActionsChanged();
  return true;
}

TComponent* TContainedAction::GetParentComponent() const {
  return actionList_;
}

void TContainedAction::SetParentComponent(TComponent* parent) {
  if (auto* list = ClassCast<TCustomActionList>(parent)) SetActionList(list);
}

// TCustomAction

TCustomAction::TCustomAction(TComponent* owner) : TContainedAction(owner) {}

TCustomAction::~TCustomAction() {
  while (!links_.empty()) {
    TActionLink* link = links_.back();
    links_.pop_back();
    if (!link) {
      --holes_;
      continue;
    }
    link->action_ = nullptr;
    link->ActionFreed();
  }
}

void TCustomAction::SetCaption(const std::string& v) {
  if (v == caption_) return;
  caption_ = v;
  Changed(TActionChange::Caption);
}

void TCustomAction::SetHint(const std::string& v) {
  if (v == hint_) return;
  hint_ = v;
  Changed(TActionChange::Hint);
}

void TCustomAction::SetImageIndex(int v) {
  if (v == imageIndex_) return;
  imageIndex_ = v;
  Changed(TActionChange::ImageIndex);
}

void TCustomAction::SetShortCut(TShortCut v) {
  if (v == shortCut_) return;
  shortCut_ = v;
  Changed(TActionChange::ShortCut);
}

void TCustomAction::SetEnabled(bool v) {
  // The state is read at the time of the call, so ListStateChanged can restore false only because
  // the set has by then left asSuspendedEnabled.
  if (ListState() == asSuspendedEnabled) v = true;
  if (v == enabled_) return;
  enabled_ = v;
  Changed(TActionChange::Enabled);
}

void TCustomAction::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  Changed(TActionChange::Visible);
}

void TCustomAction::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  if (v && groupIndex_ > 0 && ActionList()) {
    for (TContainedAction* a : ActionList()->Actions()) {
      auto* other = ClassCast<TCustomAction>(a);
      if (other && other != this && other->groupIndex_ == groupIndex_) other->SetChecked(false);
    }
  }
  Changed(TActionChange::Checked);
}

void TCustomAction::SetHelpContext(int v) {
  if (v == helpContext_) return;
  helpContext_ = v;
  Changed(TActionChange::HelpContext);
}

bool TCustomAction::Suspended() const {
  return ListState() != asNormal;
}

bool TCustomAction::Execute() {
  if (Suspended()) return false;
  Update();
  if (!enabled_) return false;
  // A checked command toggles off with GroupIndex 0 but stays checked with GroupIndex 2. This
  // precedes OnExecute, so the handler sees the new Checked, which is kept even when no target is
  // found.
  if (autoCheck_ && (!checked_ || groupIndex_ == 0)) SetChecked(!checked_);
  if (TContainedAction::Execute()) return true;
  if (TComponent* target = FindTarget()) {
    ExecuteTarget(target);
    return true;
  }
  NoTarget();
  return false;
}

void TCustomAction::IdleUpdate() {
  const std::uint64_t pass = Application ? Application->ActionPass() : 0;
  if (pass != 0 && pass == idlePass_) return;
  idlePass_ = pass;
  Update();
}

bool TCustomAction::Update() {
  if (Suspended()) return false;
  if (TContainedAction::Update()) return true;
  if (TComponent* target = FindTarget()) {
    UpdateTarget(target);
    return true;
  }
  NoTarget();
  return false;
}

void TCustomAction::NoTarget() {
  // A command that is already unavailable stays so here, even with an OnExecute handler.
  if (disableIfNoHandler_ && enabled_) SetEnabled(static_cast<bool>(OnExecute));
}

bool TCustomAction::HasShortCut(TShortCut shortCut) const {
  // 0 means no shortcut, so it must not match the commands that have none.
  return shortCut != 0 && (shortCut == shortCut_ || secondaryShortCuts_.Contains(shortCut));
}

TComponent* TCustomAction::FindTarget() const {
  const ClassInfo* kind = TargetClass();
  if (!kind || !Application) return nullptr;
  for (TComponent* c : TActionTargets::Of(*kind))
    if (HandlesTarget(c)) return c;
  return nullptr;
}

void TCustomAction::ListStateChanged(TActionListState old) {
  if (ListState() == asSuspendedEnabled) {
    // Saved before SetEnabled(true) overwrites it. Changes between asNormal and asSuspended
    // neither save nor restore anything.
    savedEnabled_ = enabled_;
    SetEnabled(true);
  } else if (old == asSuspendedEnabled) {
    SetEnabled(savedEnabled_);
  }
}

void TCustomAction::AddLink(TActionLink* link) {
  link->slot_ = links_.size();
  links_.push_back(link);
}

void TCustomAction::RemoveLink(TActionLink* link) {
  if (link->slot_ >= links_.size() || links_[link->slot_] != link) return;
  links_[link->slot_] = nullptr;
  ++holes_;
  SqueezeLinks();
}

void TCustomAction::SqueezeLinks() {
  if (walks_ > 0 || holes_ * 2 < links_.size()) return;
  std::size_t kept = 0;
  for (TActionLink* link : links_) {
    if (!link) continue;
    link->slot_ = kept;
    links_[kept++] = link;
  }
  links_.resize(kept);
  holes_ = 0;
}

void TCustomAction::Changed(TActionChange what) {
  if (Application) Application->ActionStateChanged();
  // A holder may unbind others (or itself) while it is told: those bound when the change came
  // that are still bound are told, and no others.
  ++walks_;
  const ScopeExit endWalk([this] {
    --walks_;
    SqueezeLinks();
  });
  const std::size_t end = links_.size();
  for (std::size_t i = 0; i < end; ++i)
    if (TActionLink* link = links_[i]) link->Changed(what);
}
