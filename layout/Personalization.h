#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/wm/ControlTypes.h"
#include "platform/wm/TimerService.h"

class TActionBars;
class TActionClientItem;
class TActionPopupMenu;

// Personalized menus: each use of a bar item is recorded with the session it happened in, and
// drop-down menus hide the items not used recently until the user expands them. Sessions are
// starts of the program, counted by the layout's SessionCount.

// The priority schedule: lines "usage=sessions" in list order. An item used `usage` times or
// fewer (the first line whose usage is at least the item's count, else the last line) counts as
// recently used for `sessions` sessions after its last use. Lines that are not two integers
// around "=" take no part in the lookup.
class TPrioritySchedule {
 public:
  // "0=3" to "25=31".
  static const std::vector<std::string>& DefaultLines();

  TPrioritySchedule() : TPrioritySchedule(DefaultLines()) {}
  explicit TPrioritySchedule(const std::vector<std::string>& lines);

  // Sessions an item with usageCount uses stays recently used; nothing when the schedule has no
  // usable line.
  std::optional<int> Threshold(int usageCount) const;

 private:
  struct Line {
    int usage;
    int sessions;
  };
  std::vector<Line> lines_;
};

// One more use of item: its UsageCount goes up by one (unless it is -1, which always counts as
// used) and its LastSession becomes the layout's SessionCount; the same for every heading above
// it up to its entry.
void RecordUse(TActionClientItem& item);

// Whether item counts as recently used by its manager's schedule.
bool IsRecentlyUsed(const TActionClientItem& item);

// Whether a drop-down menu may hide item: never when its list keeps unused items. A separator
// is dormant when the item before it is and so is the item after it (if any and not a
// separator); any other item when it is not recently used, nor any of its visible descendants.
bool IsDormant(const TActionClientItem& item);

// Forgets every use: every item of every entry, at every depth, gets UsageCount 0 and the
// current session as LastSession.
void ClearUsage(TActionBars& bars);

// What expands a collapsed drop-down menu besides a click on its expand button: the pointer
// resting on the button, Down with the last item shown selected or Ctrl+Down, and the menu
// bar's ExpandDelay passing after the menu opened (from its first frame on the screen) or its
// selection last moved, as long as no item other than a menu's first shown one has been
// selected since the menus opened. The menu session tells it what happens; it expands menus
// through TActionPopupMenu::Expand, which makes every menu opened after it until the menus
// close open expanded too.
class TMenuExpander {
 public:
  // How long the pointer rests on the expand button before the menu expands.
  static constexpr int kExpandButtonRestMs = 750;

  // The one menu session's.
  static TMenuExpander& Current();

  // The menus opened from a bar / they all closed.
  void SessionStarted();
  void SessionEnded();
  // menu opened. The delay is its root bar's ExpandDelay; only the menu bar has one. It counts
  // from MenuPresented on.
  void MenuOpened(TActionPopupMenu& menu);
  // menu's window painted its first frame: the menu is on the screen.
  void MenuPresented(TActionPopupMenu& menu);
  // The selection of menu moved to another item.
  void SelectionMoved(TActionPopupMenu& menu);
  // The pointer moved; onButton is the menu whose expand button it is on, or nullptr.
  void PointerMoved(TActionPopupMenu* onButton);
  // A key for menu, before the menu moves its selection. Ctrl+Down expands it and is used
  // (true); Down with its last item selected expands it and then moves on as usual (false).
  bool KeyDown(TActionPopupMenu& menu, std::uint16_t key, TShiftState shift);

 private:
  TMenuExpander() = default;

  // Counts the delay for menu from now, or from its first frame when it has none yet.
  void StartDelay(TActionPopupMenu& menu);
  void StopTimers();
  // Expands menu if it is still open and collapsed with items left out.
  static void ExpandIfOpen(const TActionPopupMenu* menu);

  int expandDelayMs_ = 0;
  bool selectedOther_ = false;
  const TActionPopupMenu* delayMenu_ = nullptr;
  Registration delayTimer_;
  const TActionPopupMenu* restMenu_ = nullptr;
  Registration restTimer_;
};
