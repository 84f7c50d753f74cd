#include "platform/core/Registration.h"

#include <utility>

Registration::Registration(std::weak_ptr<const void> service, std::function<void()> undo)
    : service_(std::move(service)), undo_(std::move(undo)) {}

Registration::Registration(Registration&& other) noexcept
    : service_(std::move(other.service_)), undo_(std::exchange(other.undo_, nullptr)) {}

Registration& Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    Reset();
    service_ = std::move(other.service_);
    undo_ = std::exchange(other.undo_, nullptr);
  }
  return *this;
}

void Registration::Reset() {
  // Taken out first: the undo may destroy the function that holds this registration.
  std::function<void()> undo = std::exchange(undo_, nullptr);
  std::weak_ptr<const void> service = std::move(service_);
  if (undo && service.lock()) undo();
}
