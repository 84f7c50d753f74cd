/*
 * Decides which menu items count as recently used and expands menus that hold back the rest.
 * RecordUse stamps an item and its ancestors with a use count and a session number; IsRecentlyUsed
 * sets the sessions passed since against a TPrioritySchedule threshold, and IsDormant builds on
 * that for lists that hide unused items. TMenuExpander follows the menu session, which reports
 * menus, keys and pointer moves to it, and expands after a delay, a rest on the expand button or a
 * key.
 */
#include "layout/Personalization.h"

#include <charconv>
#include <climits>
#include <cstdint>

#include "layout/ActionBars.h"
#include "layout/ActionClients.h"
#include "layout/ActionMainMenuBar.h"
#include "layout/ActionManager.h"
#include "layout/ActionPopupMenu.h"
#include "layout/MenuSession.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/wm/Application.h"

namespace {

// The whole text must be a number: "12" gives 12, while "12 ", "+3", an empty text or a value too
// large for int gives nothing.
std::optional<int> ParseInt(std::string_view text) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

void RecordOne(TActionClientItem& item, int session) {
  // A count of -1 marks an item IsRecentlyUsed always accepts, so it is not counted up. The
  // session is stamped regardless.
  const int usage = item.UsageCount();
  // A count at the top of its range stays there rather than wrapping to negative.
  if (usage != -1 && usage != INT_MAX) item.SetUsageCount(usage + 1);
  item.SetLastSession(session);
}

// An invisible item is skipped together with everything below it, so a use down there doesn't keep
// the parent shown.
bool AnyVisibleDescendantRecentlyUsed(const TActionClientItem& item) {
  const TActionClients* list = item.ExistingItems();
  if (!list) return false;
  for (int i = 0; i < list->Count(); ++i) {
    const TActionClientItem& sub = *list->ActionClients(i);
    if (!sub.Visible()) continue;
    if (IsRecentlyUsed(sub) || AnyVisibleDescendantRecentlyUsed(sub)) return true;
  }
  return false;
}

void ClearList(TActionClients* list, int session) {
  if (!list) return;
  for (int i = 0; i < list->Count(); ++i) {
    TActionClientItem& item = *list->ActionClients(i);
    item.SetUsageCount(0);
    // Stamping the current session makes no time seem to have passed: with the default lines, 0
    // uses allow 3 sessions before a cleared item drops out.
    item.SetLastSession(session);
    ClearList(item.ExistingItems(), session);
  }
}

}  // namespace

// TPrioritySchedule

const std::vector<std::string>& TPrioritySchedule::DefaultLines() {
  static const std::vector<std::string> lines = [] {
    // Sessions for 0 to 25 uses: the more an item was used, the longer it keeps its place.
    static constexpr int kSessions[] = {3,  3,  6,  9,  12, 12, 17, 17, 17, 23, 23, 23, 23,
                                        23, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31, 31};
    std::vector<std::string> result;
    for (int usage = 0; usage < static_cast<int>(std::size(kSessions)); ++usage)
      result.push_back(std::to_string(usage) + "=" + std::to_string(kSessions[usage]));
    return result;
  }();
  return lines;
}

// Lines without '=' or with a part that isn't a number are skipped. The order is kept as given,
// and Threshold needs usage to ascend.
TPrioritySchedule::TPrioritySchedule(const std::vector<std::string>& lines) {
  for (const std::string& text : lines) {
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    const std::optional<int> usage = ParseInt(std::string_view(text).substr(0, equals));
    const std::optional<int> sessions = ParseInt(std::string_view(text).substr(equals + 1));
    if (usage && sessions) lines_.push_back({*usage, *sessions});
  }
}

// Takes the first line whose usage reaches the count, and the last line beyond the end. With the
// default lines, 4 uses give 12 and 100 uses give 31; with just 0=3 and 5=12, a count of 2 gives
// 12.
std::optional<int> TPrioritySchedule::Threshold(int usageCount) const {
  if (lines_.empty()) return std::nullopt;
  for (const Line& line : lines_)
    if (line.usage >= usageCount) return line.sessions;
  return lines_.back().sessions;
}

// Usage data

void RecordUse(TActionClientItem& item) {
  const TActionManager* manager = item.Manager();
  const int session = manager ? manager->ActionBars().SessionCount() : 0;
  // Ancestors are stamped too, so the submenu leading to a used item counts as used itself.
  for (TActionClientItem* i = &item; i; i = i->ParentItem()) RecordOne(*i, session);
}

// Without a manager or a schedule every item counts as recent, so nothing is hidden for lack of
// data.
bool IsRecentlyUsed(const TActionClientItem& item) {
  if (item.UsageCount() == -1) return true;
  const TActionManager* manager = item.Manager();
  if (!manager) return true;
  const std::optional<int> threshold = manager->Schedule().Threshold(item.UsageCount());
  if (!threshold) return true;
  // Wide arithmetic: a damaged file may hold any LastSession.
  const std::int64_t elapsed = static_cast<std::int64_t>(manager->ActionBars().SessionCount()) -
                               static_cast<std::int64_t>(item.LastSession());
  // With a threshold of 12 and a last use in session 10, the item is recent through session 21 and
  // no longer in 22. A last session ahead of the count gives a negative difference and counts as
  // recent.
  return elapsed < *threshold;
}

bool IsDormant(const TActionClientItem& item) {
  const TActionClients* list = item.ParentList();
  if (!list || !list->HideUnused()) return false;
  if (item.Separator()) {
    const int index = item.Index();
    // A separator is dormant only if the item before it is, and what follows is dormant, another
    // separator or the end of the list. Between two dormant items it goes; after a recent item, or
    // in first place, it stays.
    if (index == 0 || !IsDormant(*list->ActionClients(index - 1))) return false;
    if (index + 1 == list->Count()) return true;
    const TActionClientItem& next = *list->ActionClients(index + 1);
    return next.Separator() || IsDormant(next);
  }
  return !IsRecentlyUsed(item) && !AnyVisibleDescendantRecentlyUsed(item);
}

void ClearUsage(TActionBars& bars) {
  for (int i = 0; i < bars.Count(); ++i)
    ClearList(bars.ActionBars(i)->ExistingItems(), bars.SessionCount());
}

// TMenuExpander

TMenuExpander& TMenuExpander::Current() {
  static TMenuExpander expander;
  return expander;
}

void TMenuExpander::SessionStarted() {
  StopTimers();
  selectedOther_ = false;
}

// End calls this before it deletes the menu windows, so no timer or pointer here outlives them.
void TMenuExpander::SessionEnded() {
  StopTimers();
}

void TMenuExpander::MenuOpened(TActionPopupMenu& menu) {
  // A new menu may take the place of one that closed: nothing meant for that one goes on.
  if (restMenu_ == &menu) PointerMoved(nullptr);
  const auto* menuBar = dynamic_cast<const TActionMainMenuBar*>(&menu.Root());
  expandDelayMs_ = menuBar ? menuBar->ExpandDelay() : 0;
  StartDelay(menu);
}

// Starts the delay that StartDelay left pending for want of a first frame. Later calls do nothing
// while that timer runs.
void TMenuExpander::MenuPresented(TActionPopupMenu& menu) {
  if (&menu == delayMenu_ && !delayTimer_) StartDelay(menu);
}

void TMenuExpander::SelectionMoved(TActionPopupMenu& menu) {
  if (menu.Selected() < 0) return;
  if (menu.Selected() != menu.NextSelectable(-1, 1)) {
    // Selecting anything but the first selectable item rules out expansion by delay until the next
    // session starts. The first is exempt, since opening by keyboard selects it; it restarts the
    // delay instead.
    selectedOther_ = true;
    delayTimer_.Reset();
    delayMenu_ = nullptr;
    return;
  }
  StartDelay(menu);
}

void TMenuExpander::PointerMoved(TActionPopupMenu* onButton) {
  // Moves within the same button leave a running timer alone, so small movements don't prolong the
  // wait.
  if (onButton == restMenu_ && (restTimer_ || !onButton)) return;
  restTimer_.Reset();
  restMenu_ = onButton;
  if (!onButton || onButton->Expanded() || !Application) return;
  restTimer_ = Application->Timers().Start(kExpandButtonRestMs, [this] {
    restTimer_.Reset();
    ExpandIfOpen(restMenu_);
  });
}

bool TMenuExpander::KeyDown(TActionPopupMenu& menu, std::uint16_t key, TShiftState shift) {
  if (key != vk::kDown || (shift & (ssShift | ssAlt)) || !menu.ExpandButton()) return false;
  if (shift & ssCtrl) {
    menu.Expand();
    return true;
  }
  // On the last selectable item Down expands the menu but returns false, so the session's
  // navigation still handles the key, now in the expanded menu. Ctrl+Down is used up here.
  if (menu.Selected() >= 0 && menu.Selected() == menu.NextSelectable(-1, -1)) menu.Expand();
  return false;
}

void TMenuExpander::StartDelay(TActionPopupMenu& menu) {
  delayTimer_.Reset();
  delayMenu_ = nullptr;
  if (expandDelayMs_ <= 0 || selectedOther_ || !menu.ExpandButton() || !Application) return;
  // Remembered before the check for a first frame, so that MenuPresented can recognize the menu
  // and start the timer.
  delayMenu_ = &menu;
  // What happens between the press and the menu's first frame (the idle pass, a slow display)
  // takes nothing from the delay.
  if (!menu.Window().Presented()) return;
  delayTimer_ = Application->Timers().Start(expandDelayMs_, [this] {
    delayTimer_.Reset();
    ExpandIfOpen(delayMenu_);
  });
}

void TMenuExpander::StopTimers() {
  delayTimer_.Reset();
  restTimer_.Reset();
  delayMenu_ = restMenu_ = nullptr;
}

// The pointer may be to a menu that is gone, so it is just compared with the menus the session has
// open, and the call goes through the session's own reference.
void TMenuExpander::ExpandIfOpen(const TActionPopupMenu* menu) {
  if (!menu || !TMenuSession::Active()) return;
  TMenuSession& session = TMenuSession::Current();
  for (int level = 0; level < session.MenuCount(); ++level) {
    TActionPopupMenu& open = session.Menu(level)->Menu();
    if (&open == menu) {
      if (open.ExpandButton()) open.Expand();
      return;
    }
  }
}
