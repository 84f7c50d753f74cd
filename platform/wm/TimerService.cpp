#include "platform/wm/TimerService.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/backend/Backend.h"

Registration TimerService::Start(int intervalMs, std::function<void()> onTick) {
  const int interval = std::max(1, intervalMs);
  const TimerId id = nextId_++;
  timers_.emplace(id, Timer{interval, backend_.NowMs() + static_cast<std::uint64_t>(interval),
                            std::move(onTick)});
  return Registration(lifetime_, [this, id] { timers_.erase(id); });
}

int TimerService::TimeoutMs() const {
  if (timers_.empty()) return -1;
  std::uint64_t next = UINT64_MAX;
  for (const auto& [id, t] : timers_) next = std::min(next, t.deadline);
  const std::uint64_t now = backend_.NowMs();
  if (next <= now) return 0;
  return static_cast<int>(std::min<std::uint64_t>(next - now, INT_MAX));
}

bool TimerService::FireDue() {
  const std::uint64_t now = backend_.NowMs();
  std::vector<TimerId> due;
  for (const auto& [id, t] : timers_)
    if (t.deadline <= now) due.push_back(id);
  for (TimerId id : due) {
    auto it = timers_.find(id);
    if (it == timers_.end()) continue;  // stopped by an earlier tick
    // The next tick counts from now: a late timer does not fire again to catch up.
    it->second.deadline = now + static_cast<std::uint64_t>(it->second.intervalMs);
    std::function<void()> tick = it->second.onTick;  // the tick may stop its own timer
    tick();
  }
  return !due.empty();
}
