#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/core/Registration.h"

namespace backend {
class Backend;
}

// Deadlines on the back end's clock. The message loop fires what is due when the queue is empty
// and waits no longer than the next deadline, so an armed timer is the only thing that wakes an
// idle program.
class TimerService {
 public:
  explicit TimerService(backend::Backend& backend) : backend_(backend) {}

  // Calls onTick every intervalMs (at least 1) from now until the registration goes or is reset.
  [[nodiscard]] Registration Start(int intervalMs, std::function<void()> onTick);

  // Milliseconds until the next deadline; -1 when no timer runs.
  int TimeoutMs() const;
  // Fires each timer that is due, once, and schedules its next tick from now; true when any
  // fired. A tick may start and stop timers.
  bool FireDue();

 private:
  using TimerId = int;

  struct Timer {
    int intervalMs = 0;
    std::uint64_t deadline = 0;
    std::function<void()> onTick;
  };

  backend::Backend& backend_;
  std::map<TimerId, Timer> timers_;
  TimerId nextId_ = 1;
  // Lives as long as the service, for the registrations to see whether it still does.
  std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};
