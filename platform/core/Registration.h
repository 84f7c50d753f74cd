#pragma once

#include <functional>
#include <memory>

// A hold on something registered with a service (a message hook, an idle handler, a timer).
// Dropping it, or Reset, undoes the registration, unless the service has gone first; it moves
// but does not copy, so a registration has exactly one owner.
class Registration {
 public:
  Registration() = default;
  // service is any pointer that lives exactly as long as the service; undo is called at most
  // once, and only while it lives.
  Registration(std::weak_ptr<const void> service, std::function<void()> undo);
  ~Registration() { Reset(); }
  Registration(Registration&& other) noexcept;
  Registration& operator=(Registration&& other) noexcept;
  Registration(const Registration&) = delete;
  Registration& operator=(const Registration&) = delete;

  // Undoes the registration now; safe from inside the registered function itself.
  void Reset();
  // Whether it still holds a registration it has not undone.
  explicit operator bool() const { return static_cast<bool>(undo_); }

 private:
  std::weak_ptr<const void> service_;
  std::function<void()> undo_;
};
