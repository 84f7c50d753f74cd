#include "platform/a11y/AccessibleTree.h"

#include <algorithm>
#include <array>

#include "platform/wm/Application.h"
#include "platform/wm/Control.h"
#include "platform/wm/CustomForm.h"

namespace a11y {

namespace {

// AT-SPI's names of the state bits, as events carry them.
constexpr std::array<const char*, 44> kStateNames = {"invalid",         "active",
                                                     "armed",           "busy",
                                                     "checked",         "collapsed",
                                                     "defunct",         "editable",
                                                     "enabled",         "expandable",
                                                     "expanded",        "focusable",
                                                     "focused",         "has-tooltip",
                                                     "horizontal",      "iconified",
                                                     "modal",           "multi-line",
                                                     "multiselectable", "opaque",
                                                     "pressed",         "resizable",
                                                     "selectable",      "selected",
                                                     "sensitive",       "showing",
                                                     "single-line",     "stale",
                                                     "transient",       "vertical",
                                                     "visible",         "manages-descendants",
                                                     "indeterminate",   "required",
                                                     "truncated",       "animated",
                                                     "invalid-entry",   "supports-autocompletion",
                                                     "selectable-text", "is-default",
                                                     "visited",         "checkable",
                                                     "has-popup",       "read-only"};

}  // namespace

AccessibleTree::AccessibleTree(TApplication& app) : app_(app) {
  seen_[kApplication] = Seen{};
  TControl::SetAccessibleObserver(this);
}

AccessibleTree::~AccessibleTree() {
  if (TControl::AccessibleObserver() == this) TControl::SetAccessibleObserver(nullptr);
}

std::uint32_t AccessibleTree::IdOf(TControl* c) {
  if (!c) return kApplication;
  if (auto it = ids_.find(c); it != ids_.end()) return it->second;
  const std::uint32_t id = nextId_++;
  ids_.emplace(c, id);
  Seen& seen = seen_[id];
  seen.control = c;
  Remember(id, seen);
  return id;
}

bool AccessibleTree::Exists(std::uint32_t id) const {
  auto it = seen_.find(id);
  return it != seen_.end() && it->second.alive;
}

TControl* AccessibleTree::ControlOf(std::uint32_t id) const {
  auto it = seen_.find(id);
  return it == seen_.end() ? nullptr : it->second.control;
}

TAccessibleInfo AccessibleTree::Info(std::uint32_t id) const {
  TAccessibleInfo info;
  if (id == kApplication) {
    info.role = TAccessibleRole::Application;
    info.name = app_.Title();
    return info;
  }
  if (TControl* c = ControlOf(id)) {
    c->GetAccessibleInfo(info);
  } else {
    info.role = TAccessibleRole::None;
    info.states = accessible_state::Bit(6);  // defunct
  }
  return info;
}

std::vector<TControl*> AccessibleTree::ChildControls(std::uint32_t id) const {
  std::vector<TControl*> children;
  if (id == kApplication) {
    for (TCustomForm* f : app_.Forms())
      if (f->Visible() && !f->AccessibleParent()) children.push_back(f);
  } else if (TControl* c = ControlOf(id)) {
    c->GetAccessibleChildren(children);
  }
  std::erase_if(children, [](const TControl* c) {
    TAccessibleInfo info;
    c->GetAccessibleInfo(info);
    return info.role == TAccessibleRole::None;
  });
  return children;
}

std::vector<std::uint32_t> AccessibleTree::Children(std::uint32_t id) {
  std::vector<std::uint32_t> ids;
  for (TControl* c : ChildControls(id)) ids.push_back(IdOf(c));
  if (auto it = seen_.find(id); it != seen_.end() && it->second.alive) {
    it->second.childrenSeen = true;
    it->second.children = ids;
  }
  return ids;
}

std::uint32_t AccessibleTree::Parent(std::uint32_t id) {
  if (id == kApplication) return kNone;
  TControl* c = ControlOf(id);
  return c ? IdOf(c->AccessibleParent()) : kApplication;
}

int AccessibleTree::IndexInParent(std::uint32_t id) {
  if (id == kApplication) return -1;
  TControl* c = ControlOf(id);
  if (!c) return -1;
  TControl* parent = c->AccessibleParent();
  const std::vector<TControl*> siblings = ChildControls(parent ? IdOf(parent) : kApplication);
  auto it = std::ranges::find(siblings, c);
  return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

void AccessibleTree::Remember(std::uint32_t id, Seen& seen) {
  const TAccessibleInfo info = Info(id);
  seen.name = info.name;
  seen.description = info.description;
  seen.states = info.states;
}

void AccessibleTree::CompareInfo(std::uint32_t id, Seen& seen, std::vector<TreeEvent>& events) {
  const TAccessibleInfo info = Info(id);
  if (info.name != seen.name) events.push_back({TreeEvent::Kind::NameChanged, id});
  if (info.description != seen.description)
    events.push_back({TreeEvent::Kind::DescriptionChanged, id});
  const std::uint64_t changed = info.states ^ seen.states;
  for (std::size_t bit = 0; bit < kStateNames.size(); ++bit)
    if (changed & accessible_state::Bit(static_cast<int>(bit)))
      events.push_back({TreeEvent::Kind::StateChanged, id, kStateNames[bit],
                        (info.states & accessible_state::Bit(static_cast<int>(bit))) ? 1 : 0});
  seen.name = info.name;
  seen.description = info.description;
  seen.states = info.states;
}

void AccessibleTree::CompareChildren(std::uint32_t id, Seen& seen, std::vector<TreeEvent>& events) {
  std::vector<std::uint32_t> now;
  for (TControl* c : ChildControls(id)) now.push_back(IdOf(c));
  if (now == seen.children) return;
  const std::unordered_set<std::uint32_t> before(seen.children.begin(), seen.children.end());
  const std::unordered_set<std::uint32_t> after(now.begin(), now.end());
  // Removals from the last, so each index is right when it is read; then the additions.
  for (std::size_t i = seen.children.size(); i-- > 0;)
    if (!after.contains(seen.children[i]))
      events.push_back(
          {TreeEvent::Kind::ChildRemoved, id, "remove", static_cast<int>(i), seen.children[i]});
  for (std::size_t i = 0; i < now.size(); ++i)
    if (!before.contains(now[i]))
      events.push_back({TreeEvent::Kind::ChildAdded, id, "add", static_cast<int>(i), now[i]});
  seen.children = std::move(now);
}

void AccessibleTree::TrackFocus(TControl* c, std::vector<TreeEvent>& events) {
  TAccessibleInfo info;
  c->GetAccessibleInfo(info);
  const bool focused = info.states & accessible_state::kFocused;
  auto known = ids_.find(c);
  if (focused && (known == ids_.end() || known->second != focus_)) {
    const bool isNew = known == ids_.end();
    focus_ = IdOf(c);
    // A newly seen object is remembered focused: the change is told here.
    if (isNew) events.push_back({TreeEvent::Kind::StateChanged, focus_, "focused", 1});
    events.push_back({TreeEvent::Kind::Focus, focus_});
  } else if (!focused && known != ids_.end() && known->second == focus_) {
    focus_ = kNone;
  }
}

void AccessibleTree::CollectEvents(std::vector<TreeEvent>& events) {
  TCustomForm* active = app_.ActiveForm();
  if (active != activeForm_) {
    if (activeForm_)
      if (auto it = ids_.find(activeForm_); it != ids_.end())
        events.push_back({TreeEvent::Kind::WindowDeactivated, it->second});
    activeForm_ = active;
    if (active && !active->AccessibleParent()) {
      TAccessibleInfo info;
      active->GetAccessibleInfo(info);
      if (info.role != TAccessibleRole::None)
        events.push_back({TreeEvent::Kind::WindowActivated, IdOf(active)});
    }
  }
  // Children first, so that what comes is known before its states and the focus are told.
  std::vector<std::uint32_t> parents;
  for (auto& [id, seen] : seen_)
    if (seen.alive && seen.childrenSeen && (treeDirty_ || id == kApplication))
      parents.push_back(id);
  treeDirty_ = false;
  std::ranges::sort(parents);
  for (std::uint32_t id : parents) CompareChildren(id, seen_[id], events);

  std::unordered_set<TControl*> dirty;
  dirty.swap(dirty_);
  std::vector<TControl*> changed(dirty.begin(), dirty.end());
  // In the order they were made, so that the events come in an order that does not depend on
  // where the controls lie in memory.
  std::ranges::sort(changed, [this](TControl* a, TControl* b) {
    auto ia = ids_.find(a), ib = ids_.find(b);
    const std::uint32_t x = ia == ids_.end() ? kNone : ia->second;
    const std::uint32_t y = ib == ids_.end() ? kNone : ib->second;
    return x != y ? x < y : std::less<TControl*>()(a, b);
  });
  for (TControl* c : changed) {
    if (auto it = ids_.find(c); it != ids_.end())
      CompareInfo(it->second, seen_[it->second], events);
    TrackFocus(c, events);
  }
  if (gone_) std::erase_if(seen_, [](const auto& entry) { return !entry.second.alive; });
  gone_ = false;
}

void AccessibleTree::ControlChanged(TControl& c) {
  dirty_.insert(&c);
}

void AccessibleTree::TreeChanged() {
  treeDirty_ = true;
}

void AccessibleTree::ControlDestroyed(TControl& c) {
  dirty_.erase(&c);
  if (activeForm_ == &c) activeForm_ = nullptr;
  auto it = ids_.find(&c);
  if (it == ids_.end()) return;
  Seen& seen = seen_[it->second];
  seen.alive = false;
  seen.control = nullptr;
  if (focus_ == it->second) focus_ = kNone;
  ids_.erase(it);
  treeDirty_ = gone_ = true;
}

}  // namespace a11y
