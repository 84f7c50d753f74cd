#pragma once

#include <utility>

// Gives a variable another value for as long as it lives, then puts back the one it had, by
// return or by throw; nested changes of the same variable unwind in order.
template <class T>
class TemporaryChange {
 public:
  TemporaryChange(T& variable, T value) : variable_(variable), saved_(std::move(variable)) {
    variable_ = std::move(value);
  }
  ~TemporaryChange() { variable_ = std::move(saved_); }
  TemporaryChange(const TemporaryChange&) = delete;
  TemporaryChange& operator=(const TemporaryChange&) = delete;

 private:
  T& variable_;
  T saved_;
};
