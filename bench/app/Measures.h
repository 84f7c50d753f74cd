#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

// What the benchmarks of the program as a process share, on X and on Wayland alike.

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// The program measured: the one COMANDOS_BENCH_PROGRAM names (another build, to compare with),
// else this build's, which each benchmark's target names as COMANDOS_PROGRAM.
inline std::string ProgramMeasured() {
  const char* other = std::getenv("COMANDOS_BENCH_PROGRAM");
  return other && *other ? other : COMANDOS_PROGRAM;
}

// Peak memory moves by a few hundred kilobytes from one run to the next: the median of the runs
// is the figure, against the budget, with the highest beside it.
inline void ReportPeaks(benchmark::State& state, const std::vector<double>& peaksMb,
                        double budgetMb) {
  state.counters["peak_mb"] = Median(peaksMb);
  state.counters["highest_peak_mb"] =
      peaksMb.empty() ? 0 : *std::max_element(peaksMb.begin(), peaksMb.end());
  state.counters["ratio_to_budget"] = Median(peaksMb) / budgetMb;
}

}  // namespace bench
