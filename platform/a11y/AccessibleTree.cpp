/*
 * Numbers controls and their items for assistive technology, keeps what was last known of each,
 * and turns the differences into events. IdOf hands out the numbers and records the state at that
 * moment, which is the baseline for later comparisons. The observer callbacks only note which
 * controls changed, moved or died; CollectEvents later reads those controls again, emits the
 * events and stores the new state. A child list is compared only once it has been read, so
 * Children and KnownChildren decide which parents report additions and removals.
 */
#include "platform/a11y/AccessibleTree.h"

#include <algorithm>
#include <array>

#include "platform/controls/CustomEdit.h"
#include "platform/core/Utf8.h"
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

// Text is kept as code points so that the offsets and lengths in events count characters, not
// bytes: an "é" is two bytes in UTF-8 but one position here.
std::u32string CodePoints(std::string_view utf8) {
  std::u32string text;
  for (std::size_t pos = 0; pos < utf8.size();) text += core::DecodeUtf8(utf8, pos);
  return text;
}

std::string Utf8Of(std::u32string_view text) {
  std::string utf8;
  for (const char32_t c : text) core::AppendUtf8(utf8, c);
  return utf8;
}

// The selection as start and end: start 2 with length 3 gives {2, 5}. An empty selection that
// moves from 2 to 3 also compares as changed.
std::pair<int, int> SelectionOf(const TCustomEdit& edit) {
  return {edit.SelStart(), edit.SelStart() + edit.SelLength()};
}

}  // namespace

// The application's entry is made here, with no control behind it, because IdOf returns its number
// without creating one.
AccessibleTree::AccessibleTree(TApplication& app) : app_(app) {
  seen_[kApplication] = Seen{};
  TControl::SetAccessibleObserver(this);
}

AccessibleTree::~AccessibleTree() {
  // Another tree may have registered since; its registration must stay.
  if (TControl::AccessibleObserver() == this) TControl::SetAccessibleObserver(nullptr);
}

// The number of c, or of one of its items, made on first request; a null control stands for the
// application. Numbers count upwards and are not given out again, so a stale one cannot come to
// mean another control.
std::uint32_t AccessibleTree::IdOf(TControl* c, int item) {
  if (!c) return kApplication;
  if (auto it = ids_.find({c, item}); it != ids_.end()) return it->second;
  const std::uint32_t id = nextId_++;
  ids_.emplace(std::pair{c, item}, id);
  Seen& seen = seen_[id];
  seen.control = c;
  seen.item = item;
  // The control and item must be set before this: Remember asks Info, which finds the control
  // through the entry.
  Remember(id, seen);
  return id;
}

bool AccessibleTree::Exists(std::uint32_t id) const {
  auto it = seen_.find(id);
  // A destroyed control's entry stays for a while with a null pointer, so alive is tested before
  // the control is used.
  if (it == seen_.end() || !it->second.alive) return false;
  const Seen& seen = it->second;
  // Items are checked against the current count: when a list shrinks from 5 rows to 3, the numbers
  // of rows 3 and 4 stop existing, and they are valid again if it grows back.
  return seen.item == kControl || seen.item < seen.control->AccessibleItemCount();
}

TControl* AccessibleTree::ControlOf(std::uint32_t id) const {
  auto it = seen_.find(id);
  return it == seen_.end() ? nullptr : it->second.control;
}

int AccessibleTree::ItemOf(std::uint32_t id) const {
  auto it = seen_.find(id);
  return it == seen_.end() ? kControl : it->second.item;
}

TAccessibleInfo AccessibleTree::Info(std::uint32_t id) const {
  TAccessibleInfo info;
  // Answered before the Exists test and the control lookups, as the application has no control to
  // ask.
  if (id == kApplication) {
    info.role = TAccessibleRole::Application;
    info.name = app_.Title();
    return info;
  }
  // A number that no longer stands for anything still gets an answer, no role and the defunct
  // state, so callers can ask without checking first.
  if (!Exists(id)) {
    info.role = TAccessibleRole::None;
    info.states = accessible_state::Bit(6);  // defunct
  } else if (const int item = ItemOf(id); item != kControl) {
    ControlOf(id)->GetAccessibleItemInfo(item, info);
  } else {
    ControlOf(id)->GetAccessibleInfo(info);
  }
  return info;
}

std::vector<TControl*> AccessibleTree::ChildControls(std::uint32_t id) const {
  std::vector<TControl*> children;
  if (id == kApplication) {
    // Forms with an accessible parent are left out here: they belong under that parent, not
    // directly under the application.
    for (TCustomForm* f : app_.Forms())
      if (f->Visible() && !f->AccessibleParent()) children.push_back(f);
  } else if (ItemOf(id) == kControl) {
    if (TControl* c = ControlOf(id)) c->GetAccessibleChildren(children);
  }
  // A control without a role is dropped together with what lies below it; its children do not move
  // up to take its place.
  std::erase_if(children, [](const TControl* c) {
    TAccessibleInfo info;
    c->GetAccessibleInfo(info);
    return info.role == TAccessibleRole::None;
  });
  return children;
}

// Child controls come first, then the control's own items, so with two child controls item 0 has
// index 2. Items are numbered by position: a row inserted at the top shows as a new last item and
// changed names, not as a new first child.
std::vector<std::uint32_t> AccessibleTree::ChildIds(std::uint32_t id) {
  std::vector<std::uint32_t> ids;
  for (TControl* c : ChildControls(id)) ids.push_back(IdOf(c));
  if (id != kApplication && ItemOf(id) == kControl)
    if (TControl* c = ControlOf(id))
      for (int item = 0, count = c->AccessibleItemCount(); item < count; ++item)
        ids.push_back(IdOf(c, item));
  return ids;
}

// Looks a number up without making one, so that change notices for controls nobody asked about
// leave no entries behind. The const_cast serves only to form the key.
std::uint32_t AccessibleTree::KnownId(const TControl* c) const {
  if (!c) return kApplication;
  auto it = ids_.find({const_cast<TControl*>(c), kControl});
  return it == ids_.end() ? kNone : it->second;
}

void AccessibleTree::SetChildren(std::uint32_t id, Seen& seen,
                                 std::vector<std::uint32_t> children) {
  // Each child remembers the list it was last read in, so that its move or destruction can mark
  // that list even when it is not its parent's.
  for (const std::uint32_t child : children) seen_[child].listedIn = id;
  seen.childrenSeen = true;
  seen.children = std::move(children);
}

void AccessibleTree::ChildrenMayHaveChanged(std::uint32_t id) {
  // A list that was never read has no baseline to compare with; its first reading will be current
  // anyway.
  if (auto it = seen_.find(id); it != seen_.end() && it->second.alive && it->second.childrenSeen)
    childrenDirty_.insert(id);
}

// Reads the children afresh and makes the result the baseline: a later CollectEvents reports only
// what differs from the list returned here.
std::vector<std::uint32_t> AccessibleTree::Children(std::uint32_t id) {
  std::vector<std::uint32_t> ids = ChildIds(id);
  if (auto it = seen_.find(id); it != seen_.end() && it->second.alive)
    SetChildren(id, it->second, ids);
  return ids;
}

// The children as last read, reading them only the first time. The reference is to the stored
// list, whose content changes when the children are next read or compared.
const std::vector<std::uint32_t>& AccessibleTree::KnownChildren(std::uint32_t id) {
  static const std::vector<std::uint32_t> kNoChildren;
  auto it = seen_.find(id);
  if (it == seen_.end() || !it->second.alive) return kNoChildren;
  if (!it->second.childrenSeen) Children(id);
  return it->second.children;
}

// An item's parent is its own control. A control without an accessible parent, and a number whose
// control is gone, both give the application.
std::uint32_t AccessibleTree::Parent(std::uint32_t id) {
  if (id == kApplication) return kNone;
  TControl* c = ControlOf(id);
  if (!c) return kApplication;
  return ItemOf(id) == kControl ? IdOf(c->AccessibleParent()) : IdOf(c);
}

int AccessibleTree::IndexInParent(std::uint32_t id) {
  if (id == kApplication || !ControlOf(id)) return -1;
  // Searches the list as last read, so the index agrees with those told in earlier events; -1 when
  // the object is not in it.
  const std::vector<std::uint32_t>& siblings = KnownChildren(Parent(id));
  auto it = std::ranges::find(siblings, id);
  return it == siblings.end() ? -1 : static_cast<int>(it - siblings.begin());
}

gfx::Rect AccessibleTree::ClientRect(std::uint32_t id) const {
  if (!Exists(id) || id == kApplication) return {};
  const TControl* c = ControlOf(id);
  const int item = ItemOf(id);
  // A control's rectangle is in its own coordinates and so starts at 0,0: one 80 wide and 25 high
  // gives {0, 0, 80, 25}.
  return item == kControl ? gfx::Rect{0, 0, c->Width(), c->Height()} : c->AccessibleItemRect(item);
}

bool AccessibleTree::DoAction(std::uint32_t id) {
  if (!Exists(id) || id == kApplication) return false;
  TControl* c = ControlOf(id);
  const int item = ItemOf(id);
  return item == kControl ? c->DoAccessibleAction() : c->DoAccessibleItemAction(item);
}

const TCustomEdit* AccessibleTree::TextField(const Seen& seen) {
  // An item is never a text field, even if its control is one. The cast of a null control gives
  // null too, which covers the application and destroyed controls.
  return seen.item == kControl ? dynamic_cast<const TCustomEdit*>(seen.control) : nullptr;
}

// Stores the whole current state without emitting anything; CompareInfo and CompareText measure
// later changes against it.
void AccessibleTree::Remember(std::uint32_t id, Seen& seen) {
  const TAccessibleInfo info = Info(id);
  seen.name = info.name;
  seen.description = info.description;
  seen.states = info.states;
  if (const auto* edit = TextField(seen)) {
    seen.text = CodePoints(edit->Text());
    seen.caret = edit->Caret();
    seen.selection = SelectionOf(*edit);
  }
}

void AccessibleTree::CompareInfo(std::uint32_t id, Seen& seen, std::vector<TreeEvent>& events) {
  const TAccessibleInfo info = Info(id);
  if (info.name != seen.name) events.push_back({TreeEvent::Kind::NameChanged, id});
  if (info.description != seen.description)
    events.push_back({TreeEvent::Kind::DescriptionChanged, id});
  // Only the bits that differ survive the XOR. If "checked" went off and "pressed" came on, two
  // events follow: "checked" with 0 and "pressed" with 1.
  const std::uint64_t changed = info.states ^ seen.states;
  for (std::size_t bit = 0; bit < kStateNames.size(); ++bit)
    if (changed & accessible_state::Bit(static_cast<int>(bit)))
      events.push_back({TreeEvent::Kind::StateChanged, id, kStateNames[bit],
                        (info.states & accessible_state::Bit(static_cast<int>(bit))) ? 1 : 0});
  seen.name = info.name;
  seen.description = info.description;
  seen.states = info.states;
}

void AccessibleTree::CompareText(std::uint32_t id, Seen& seen, std::vector<TreeEvent>& events) {
  const auto* edit = TextField(seen);
  if (!edit) return;
  std::u32string now = CodePoints(edit->Text());
  if (now != seen.text) {
    // What lies between the common start and the common end went, and what is there now came.
    const std::u32string& was = seen.text;
    // For "hallo" turned into "hello" the common start is 1 and the common end 3, so "a" is
    // deleted and "e" inserted, both at offset 1.
    std::size_t start = 0;
    while (start < was.size() && start < now.size() && was[start] == now[start]) ++start;
    // The end may not reach into the start already matched. From "aa" to "aaa" the start takes 2,
    // leaving an end of 0 and one "a" inserted at 2; counting the end freely would make the
    // piece's length negative.
    std::size_t end = 0;
    while (end < was.size() - start && end < now.size() - start &&
           was[was.size() - 1 - end] == now[now.size() - 1 - end])
      ++end;
    const auto piece = [&](const std::u32string& text) {
      return text.substr(start, text.size() - end - start);
    };
    if (const std::u32string gone = piece(was); !gone.empty())
      events.push_back({TreeEvent::Kind::TextChanged, id, "delete", static_cast<int>(start), 0,
                        static_cast<int>(gone.size()), Utf8Of(gone)});
    if (const std::u32string came = piece(now); !came.empty())
      events.push_back({TreeEvent::Kind::TextChanged, id, "insert", static_cast<int>(start), 0,
                        static_cast<int>(came.size()), Utf8Of(came)});
    // Must come after both pieces are cut out, because was refers to this same string.
    seen.text = std::move(now);
  }
  // Caret and selection follow the text events, so that their offsets apply to text the listener
  // already knows.
  if (edit->Caret() != seen.caret) {
    seen.caret = edit->Caret();
    events.push_back({TreeEvent::Kind::TextCaretMoved, id, "", seen.caret});
  }
  if (const std::pair<int, int> selection = SelectionOf(*edit); selection != seen.selection) {
    seen.selection = selection;
    events.push_back({TreeEvent::Kind::TextSelectionChanged, id});
  }
}

void AccessibleTree::CompareChildren(std::uint32_t id, Seen& seen, std::vector<TreeEvent>& events) {
  std::vector<std::uint32_t> now = ChildIds(id);
  // A mere change of order passes this test but yields no events, since both sets are equal; the
  // new order is still stored, which keeps IndexInParent right.
  if (now == seen.children) return;
  const std::unordered_set<std::uint32_t> before(seen.children.begin(), seen.children.end());
  const std::unordered_set<std::uint32_t> after(now.begin(), now.end());
  // Removals from the last, so each index is right when it is read; then the additions.
  for (std::size_t i = seen.children.size(); i-- > 0;)
    if (!after.contains(seen.children[i]))
      events.push_back(
          {TreeEvent::Kind::ChildRemoved, id, "remove", static_cast<int>(i), seen.children[i]});
  // From [7, 8, 9] to [7, 9, 10], 8 is first removed at index 1, then 10 is added at index 2, its
  // place in the final list.
  for (std::size_t i = 0; i < now.size(); ++i)
    if (!before.contains(now[i]))
      events.push_back({TreeEvent::Kind::ChildAdded, id, "add", static_cast<int>(i), now[i]});
  SetChildren(id, seen, std::move(now));
}

void AccessibleTree::TrackFocus(TControl* c, std::vector<TreeEvent>& events) {
  TAccessibleInfo info;
  c->GetAccessibleInfo(info);
  const bool focused = info.states & accessible_state::kFocused;
  // A list with the focus hands it on to its focused row.
  const int item = focused ? c->AccessibleFocusedItem() : kControl;
  // Looked up before IdOf is called, which would create the entry and hide that the object is new.
  auto known = ids_.find({c, item});
  const bool mine = known != ids_.end() && known->second == focus_;
  if (focused && !mine) {
    const bool isNew = known == ids_.end();
    focus_ = IdOf(c, item);
    // A newly seen object is remembered focused: the change is told here.
    if (isNew) events.push_back({TreeEvent::Kind::StateChanged, focus_, "focused", 1});
    // For an object that already had a number, the change of its "focused" state is left to
    // CompareInfo.
    events.push_back({TreeEvent::Kind::Focus, focus_});
  } else if (!focused && focus_ != kNone && ControlOf(focus_) == c) {
    // Cleared only when the focus is still recorded on c or one of its items: the control that
    // gained it may have been handled first.
    focus_ = kNone;
  }
}

void AccessibleTree::CollectEvents(std::vector<TreeEvent>& events) {
  TCustomForm* active = app_.ActiveForm();
  if (active != activeForm_) {
    // The window left is reported only if it has a number; without one, no listener has heard of
    // it.
    if (activeForm_)
      if (auto it = ids_.find({activeForm_, kControl}); it != ids_.end())
        events.push_back({TreeEvent::Kind::WindowDeactivated, it->second});
    activeForm_ = active;
    if (active && !active->AccessibleParent()) {
      TAccessibleInfo info;
      active->GetAccessibleInfo(info);
      if (info.role != TAccessibleRole::None)
        events.push_back({TreeEvent::Kind::WindowActivated, IdOf(active)});
    }
  }
  std::unordered_set<TControl*> dirty;
  // Taken out before any control is compared, so that changes noted during the comparison wait for
  // the next call instead of disturbing the loops.
  dirty.swap(dirty_);
  // In the order they were made, so that the events come in an order that does not depend on
  // where the controls lie in memory.
  std::vector<std::pair<std::uint32_t, TControl*>> changed;
  for (TControl* c : dirty) {
    auto it = ids_.find({c, kControl});
    changed.emplace_back(it == ids_.end() ? kNone : it->second, c);
  }
  std::ranges::sort(changed);

  // Children first, so that what comes is known before its states and the focus are told: of
  // what controls came into or went from, of a control that changed (it may show other items),
  // and of the application, whose windows come and go unannounced.
  // Taken, not cleared: a set once large would be cleared at the cost of its size every time.
  std::unordered_set<TControl*> moved;
  moved.swap(moved_);
  // The parent is asked for now rather than at the notice, so a control moved several times marks
  // the place where it ended up.
  for (TControl* c : moved) ChildrenMayHaveChanged(KnownId(c->AccessibleParent()));
  std::unordered_set<std::uint32_t> dirtyParents;
  dirtyParents.swap(childrenDirty_);
  std::vector<std::uint32_t> parents(dirtyParents.begin(), dirtyParents.end());
  parents.push_back(kApplication);
  for (const auto& [id, c] : changed)
    if (id != kNone) parents.push_back(id);
  std::ranges::sort(parents);
  // One parent can come from several of these sources; it is compared once, in the order of the
  // numbers.
  parents.erase(std::unique(parents.begin(), parents.end()), parents.end());
  for (std::uint32_t id : parents)
    if (auto it = seen_.find(id); it != seen_.end() && it->second.alive && it->second.childrenSeen)
      CompareChildren(id, it->second, events);

  for (const auto& [id, c] : changed) {
    // The control and the items of it that were handed out.
    for (auto it = ids_.lower_bound({c, kControl}); it != ids_.end() && it->first.first == c; ++it)
      if (Exists(it->second)) CompareInfo(it->second, seen_[it->second], events);
    // The test keeps seen_[id] from creating an entry for kNone. TrackFocus runs regardless, since
    // the focus may enter a control that has no number yet.
    if (id != kNone) CompareText(id, seen_[id], events);
    TrackFocus(c, events);
  }
  // Entries of destroyed controls go last; until then their numbers answer as defunct.
  for (const std::uint32_t id : gone_) seen_.erase(id);
  gone_.clear();
}

void AccessibleTree::ControlChanged(TControl& c) {
  // Only noted, so many changes between two calls of CollectEvents cost one comparison and report
  // the net difference.
  dirty_.insert(&c);
}

void AccessibleTree::ChildrenChanged(TControl* parent, TControl& child) {
  ChildrenMayHaveChanged(KnownId(parent));
  // Where it was read last, and where it is read, which need not be its parent (a menu's items
  // are read under what opened the menu).
  if (const std::uint32_t id = KnownId(&child); id != kNone)
    ChildrenMayHaveChanged(seen_[id].listedIn);
  // Kept as well because the control's accessible parent may be settled only later; CollectEvents
  // asks for it then.
  moved_.insert(&child);
}

void AccessibleTree::ControlDestroyed(TControl& c) {
  // Every stored pointer to the control must go now: CollectEvents would otherwise call into a
  // destroyed object, and a new control at the same address would inherit its number.
  dirty_.erase(&c);
  moved_.erase(&c);
  if (activeForm_ == &c) activeForm_ = nullptr;
  // The control and its items.
  auto it = ids_.lower_bound({&c, kControl});
  // Without an entry for this control, lower_bound stops at the next key, which belongs to another
  // control.
  if (it == ids_.end() || it->first.first != &c) return;
  while (it != ids_.end() && it->first.first == &c) {
    Seen& seen = seen_[it->second];
    // Marks the list that held it, so that the next comparison reports the removal.
    ChildrenMayHaveChanged(seen.listedIn);
    seen.alive = false;
    seen.control = nullptr;
    if (focus_ == it->second) focus_ = kNone;
    gone_.push_back(it->second);
    // erase returns the next entry, which keeps the walk valid while it removes the one it stands
    // on.
    it = ids_.erase(it);
  }
}

}  // namespace a11y
