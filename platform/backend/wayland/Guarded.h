#pragma once

#include <exception>
#include <type_traits>
#include <utility>

namespace backend {

// The compositor's events reach our listeners through libwayland's (and libdecor's) C code,
// which nothing may be thrown through: C code need not be built to be unwound, and a dispatch
// cut off half-way leaves the event it was handling (and its object) never freed. Every listener is
// therefore given as Guarded(f), which keeps the first exception f throws; the back end throws it
// again once the dispatch has returned, where the program's own code called it.
class ListenerFailure {
 public:
  static void Keep(std::exception_ptr e) noexcept {
    if (!kept_) kept_ = std::move(e);
  }
  // Throws what a listener threw during the latest dispatch, if anything.
  static void ThrowKept() {
    if (kept_) std::rethrow_exception(std::exchange(kept_, nullptr));
  }

 private:
  // Per thread, as dispatching is: one thread's failure is never thrown in another.
  static inline thread_local std::exception_ptr kept_;
};

template <class Lambda, class Signature>
struct GuardedCall;

template <class Lambda, class R, class... Args>
struct GuardedCall<Lambda, R (Lambda::*)(Args...) const> {
  static R Call(Args... args) noexcept {
    try {
      return Lambda{}(args...);
    } catch (...) {
      ListenerFailure::Keep(std::current_exception());
    }
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

// A lambda without captures as a listener that throws nothing.
template <class Lambda>
constexpr auto Guarded(Lambda) {
  return &GuardedCall<Lambda, decltype(&Lambda::operator())>::Call;
}

}  // namespace backend
