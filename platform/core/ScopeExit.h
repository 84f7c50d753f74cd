#pragma once

#include <utility>

// Runs a cleanup when the scope ends, by return or by throw, unless cancelled first (a cleanup
// for the failure path only). The cleanup must not throw: it may run while an exception
// unwinds.
template <class F>
class ScopeExit {
 public:
  explicit ScopeExit(F cleanup) : cleanup_(std::move(cleanup)) {}
  ~ScopeExit() {
    if (armed_) cleanup_();
  }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

  void Cancel() { armed_ = false; }

 private:
  F cleanup_;
  bool armed_ = true;
};
