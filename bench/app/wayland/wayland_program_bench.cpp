// The program as a whole on a private headless sway with no X server, watched from outside:
//   - start-up: from the exec to its maximized main window's first frame presented (the
//     compositor tells a window's coming as its first picture is committed), against a bare
//     wl_shm client that asks for one maximized window and fills it with the same colours in the
//     same places (counter "ratio"). sway asks for the screen's size only once a window has
//     shown a picture of its own choosing, so both draw twice; this counts the first;
//   - memory: the peak resident set at 1280 x 1024 after start-up and a menu opened and closed,
//     the median of a few runs, against the 8 MB budget (counter "ratio_to_budget").
// COMANDOS_BENCH_PROGRAM names another comandos executable to measure instead (an older build,
// with its Wayland module beside it).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bench/app/Measures.h"
#include "bench/app/Process.h"
#include "platform/gfx/ColorScheme.h"
#include "tests/platform/backend/wayland/SwayServer.h"

namespace {

namespace fs = std::filesystem;
using bench::Median;
using bench::Process;
using bench::ProgramMeasured;
using bench::ReportPeaks;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 11;  // each program, interleaved; the medians are compared
constexpr int kMemoryRuns = 7;
constexpr double kMemoryBudgetMb = 8;
constexpr int kPatienceMs = 20000;

// The private compositor and the directory the programs run in, shared by every benchmark.
struct Setting {
  backend::SwayServer sway;
  fs::path dir = fs::temp_directory_path() / ("comandos-wayland-bench-" + std::to_string(getpid()));
  Setting() {
    fs::create_directories(dir);
    // With no X server to fall back on.
    unsetenv("DISPLAY");
  }
  ~Setting() { fs::remove_all(dir); }
};

Setting& Shared() {
  static Setting setting;
  return setting;
}

// Waits for the compositor's event of change about a window of the process; false after the
// patience runs out.
bool AwaitWindow(backend::SwayServer::WindowEvents& events, const char* change, pid_t pid) {
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kPatienceMs);
  while (Clock::now() < deadline) {
    const backend::Json e = events.Next(kPatienceMs);
    if (e.IsNull()) return false;
    if (e["change"].String() == change && e["container"]["pid"].Int() == pid) return true;
  }
  return false;
}

// From the exec to the window shown with its first picture, in ms (-1: it never showed); then
// the program is ended and its window waited for to go.
double StartUntilShown(std::vector<std::string> args) {
  const std::unique_ptr<backend::SwayServer::WindowEvents> events = Shared().sway.WatchWindows();
  const Clock::time_point start = Clock::now();
  std::optional<Process> p(std::in_place, Shared().dir, std::move(args));
  const bool shown = AwaitWindow(*events, "new", p->Pid());
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  const pid_t pid = p->Pid();
  p.reset();
  if (shown) AwaitWindow(*events, "close", pid);
  return shown ? ms : -1;
}

// The bare client's command: the work area's grey under the bar area's face, as the program's
// first frame mostly is.
std::vector<std::string> BareClient() {
  const auto colour = [](gfx::Color c) {
    char text[16];
    std::snprintf(text, sizeof text, "%06x",
                  gfx::ToPixel(gfx::ColorScheme::Current().Resolve(c)) & 0xFFFFFFu);
    return std::string(text);
  };
  return {BARE_WAYLAND_WINDOW_PROGRAM, "0,0,1280,58," + colour(gfx::clBtnFace),
          "0,58,1280,966," + colour(gfx::clGrayText)};
}

void BM_WaylandStartUpToFirstFrame(benchmark::State& state) {
  if (!Shared().sway.Running()) return state.SkipWithError(Shared().sway.Failure().c_str());
  std::vector<double> program, bare;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      const double p = StartUntilShown({ProgramMeasured()});
      const double b = StartUntilShown(BareClient());
      if (p < 0 || b < 0) return state.SkipWithError("a program never showed its window");
      program.push_back(p);
      bare.push_back(b);
    }
  }
  state.counters["ratio"] = Median(program) / Median(bare);
  state.counters["comandos_ms"] = Median(program);
  state.counters["bare_wl_shm_ms"] = Median(bare);
}
BENCHMARK(BM_WaylandStartUpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peak resident set after start-up and a menu opened and closed, typed as on X (the same
// keys, as far apart) on the seat's keyboard, whose keymap the program has had since it started:
// wtype would bring a keymap of its own, which a real keyboard does not, and the program would
// compile it at that moment. The median of a few runs, as on X, and the highest.
void BM_WaylandPeakMemory(benchmark::State& state) {
  if (!Shared().sway.Running()) return state.SkipWithError(Shared().sway.Failure().c_str());
  std::vector<double> peaksMb;
  for (auto _ : state) {
    for (int i = 0; i < kMemoryRuns; ++i) {
      const std::unique_ptr<backend::SwayServer::WindowEvents> events =
          Shared().sway.WatchWindows();
      Process p(Shared().dir, {ProgramMeasured()});
      if (!AwaitWindow(*events, "new", p.Pid()))
        return state.SkipWithError("comandos never showed its window");
      usleep(300000);
      if (!Shared().sway.SeatKeys("alt+e Escape Escape", 100))
        return state.SkipWithError("the seat's keyboard has not the keys");
      usleep(300000);
      peaksMb.push_back(static_cast<double>(p.ProcStatus("VmHWM")) / 1024);
    }
  }
  ReportPeaks(state, peaksMb, kMemoryBudgetMb);
}
BENCHMARK(BM_WaylandPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
