#pragma once

#include <time.h>

#include <cstdint>

namespace backend {

// Milliseconds on the clock that never jumps, for time-outs and timers.
inline std::uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000 +
         static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
}

}  // namespace backend
