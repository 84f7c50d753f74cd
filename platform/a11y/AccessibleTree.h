#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/gfx/Geometry.h"
#include "platform/wm/Accessible.h"

class TApplication;
class TControl;
class TCustomEdit;

namespace a11y {

// A change assistive technology is told of, in AT-SPI's terms.
struct TreeEvent {
  enum class Kind {
    StateChanged,  // detail: the state's name ("focused"), value 1 or 0
    NameChanged,
    DescriptionChanged,
    ChildAdded,    // value: the index, child: the child
    ChildRemoved,  // value: the index it had
    Focus,         // the object took the keyboard focus
    WindowActivated,
    WindowDeactivated,
    TextChanged,           // detail "insert" or "delete", value: where, length, text: what
    TextCaretMoved,        // value: the caret's offset
    TextSelectionChanged,  //
  };
  Kind kind;
  std::uint32_t node;
  std::string detail = {};
  int value = 0;
  std::uint32_t child = 0;
  int length = 0;
  std::string text = {};
};

// The program's windows and controls as assistive technology sees them, independent of the bus:
// the application (id 0) with its windows, each with the controls it shows, and after a
// control's child controls the items it draws itself (a list's rows). Objects get ids as they
// are first handed out and lose them when they go. What was handed out is remembered, so that
// the changes since can be told: names, states, children, text, the focus.
class AccessibleTree : public TAccessibleObserver {
 public:
  static constexpr std::uint32_t kApplication = 0;
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;
  static constexpr int kControl = -1;

  explicit AccessibleTree(TApplication& app);
  ~AccessibleTree() override;
  AccessibleTree(const AccessibleTree&) = delete;
  AccessibleTree& operator=(const AccessibleTree&) = delete;

  // The id of a control, or of its item (given now if it has none); the application's for
  // nullptr.
  std::uint32_t IdOf(TControl* c, int item = kControl);
  // Whether id names an object that is still there.
  bool Exists(std::uint32_t id) const;
  // The control of an id (the one that draws it, for an item); nullptr for the application or
  // an object that went.
  TControl* ControlOf(std::uint32_t id) const;
  // The item an id names, kControl for the control itself.
  int ItemOf(std::uint32_t id) const;

  // Everything below answers for an object that went as for an empty one.
  TAccessibleInfo Info(std::uint32_t id) const;
  std::vector<std::uint32_t> Children(std::uint32_t id);
  // The children as last handed out (read now if they never were), so that a walk one index at
  // a time does not make the whole list again for each; CollectEvents keeps them up to date.
  const std::vector<std::uint32_t>& KnownChildren(std::uint32_t id);
  std::uint32_t Parent(std::uint32_t id);  // kNone for the application
  int IndexInParent(std::uint32_t id);
  // Where the object is, in its control's client coordinates.
  gfx::Rect ClientRect(std::uint32_t id) const;
  // Runs the object's action as the mouse or the keys would; false when it cannot run now.
  bool DoAction(std::uint32_t id);

  // The changes since the last call, oldest first.
  void CollectEvents(std::vector<TreeEvent>& events);

  void ControlChanged(TControl& c) override;
  void ChildrenChanged(TControl* parent, TControl& child) override;
  void ControlDestroyed(TControl& c) override;

 private:
  // What was last handed out of an object.
  struct Seen {
    TControl* control = nullptr;
    int item = kControl;
    bool alive = true;
    std::string name;
    std::string description;
    std::uint64_t states = 0;
    bool childrenSeen = false;
    std::vector<std::uint32_t> children;
    // The object among whose children it was last handed out.
    std::uint32_t listedIn = kNone;
    // Of a text field: its text, caret and selection.
    std::u32string text;
    int caret = 0;
    std::pair<int, int> selection;
  };

  // The text field an object is, if it is one.
  static const TCustomEdit* TextField(const Seen& seen);
  std::vector<TControl*> ChildControls(std::uint32_t id) const;
  std::vector<std::uint32_t> ChildIds(std::uint32_t id);
  // The id of a control already handed out (the application's for nullptr); kNone otherwise.
  std::uint32_t KnownId(const TControl* c) const;
  void SetChildren(std::uint32_t id, Seen& seen, std::vector<std::uint32_t> children);
  // The children of id, if they were handed out, are compared at the next collection.
  void ChildrenMayHaveChanged(std::uint32_t id);
  void Remember(std::uint32_t id, Seen& seen);
  void CompareInfo(std::uint32_t id, Seen& seen, std::vector<TreeEvent>& events);
  void CompareText(std::uint32_t id, Seen& seen, std::vector<TreeEvent>& events);
  void CompareChildren(std::uint32_t id, Seen& seen, std::vector<TreeEvent>& events);
  void TrackFocus(TControl* candidate, std::vector<TreeEvent>& events);

  TApplication& app_;
  std::uint32_t nextId_ = 1;
  // By control, then item, so that a control's items lie together.
  std::map<std::pair<TControl*, int>, std::uint32_t> ids_;
  std::unordered_map<std::uint32_t, Seen> seen_;
  std::unordered_set<TControl*> dirty_;
  // Only these are read again, so that a change costs what it touches, not what was read: the
  // objects whose children changed, and the controls that came, went, showed or hid, whose
  // object to read them under is asked for at the collection (a menu is made before it is
  // known to what dropped it down).
  std::unordered_set<std::uint32_t> childrenDirty_;
  std::unordered_set<TControl*> moved_;
  std::vector<std::uint32_t> gone_;  // their last news is told, then they are forgotten
  std::uint32_t focus_ = kNone;
  TControl* activeForm_ = nullptr;
};

}  // namespace a11y
