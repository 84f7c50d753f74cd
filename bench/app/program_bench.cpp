// The program as a whole, run as a process on a private Xvfb and watched from outside:
//   - start-up: from the exec to the whole first frame of the maximized main window on the
//     screen, against a bare Xlib program that maps one window and fills the same colours in the
//     same places (counter "ratio");
//   - page faults: those the program has taken by then, against the bare program's (counter
//     "faults_ratio"), and so the processor time (counter "cpu_ratio");
//   - start-up with a big layout: the same with 10 000 items more on the toolbar, read from the
//     layout file, against the designed layout's file (counter "vs_designed", at most 4);
//   - idle: wake-ups over a few seconds with nothing focused and no menu open (target 0);
//   - memory: the peak resident set at 1280 x 1024, the median of a few runs, against the 8 MB
//     budget (counter "ratio_to_budget").
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "bench/app/Measures.h"
#include "bench/app/Process.h"
#include "platform/gfx/ColorScheme.h"
#include "tests/platform/backend/x11/XvfbServer.h"

// After our own headers: Xlib's macros would clash with their names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

namespace fs = std::filesystem;
using bench::Median;
using bench::Process;
using bench::ProgramMeasured;
using bench::ReportPeaks;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 21;  // each program, interleaved; the medians are compared
constexpr int kMemoryRuns = 7;
constexpr double kMemoryBudgetMb = 8;

// A part of comandos's first frame on the 1280 x 1024 screen: the point watched, and the
// rectangle around it that the bare program fills in the colour comandos shows there. The frame
// is on the screen when every point shows its colour. They are listed in the order comandos
// paints them (the work area by the server first, then its edges, the bars and the fields as
// they are drawn), so that waiting for each in turn looks little more than once after the last.
struct FramePart {
  int left, top, width, height;
  int x, y;
};
constexpr FramePart kFrameParts[] = {
    {2, 58, 1276, 964, 1200, 1000},  // the work area
    {0, 58, 2, 964, 0, 500},         // its left edge
    {0, 0, 1280, 52, 1270, 40},      // the bar area, at the toolbar's far end (one band with the
                                     // menu bar's text)
    {0, 52, 1280, 6, 1270, 55},      // the bar area's lower border
    {0, 1022, 1280, 2, 640, 1023},   // the work area's bottom edge
    {24, 168, 250, 21, 150, 177},    // the three fields
    {24, 208, 250, 21, 150, 217},
    {24, 256, 250, 21, 150, 265},
    {1278, 58, 2, 964, 1279, 500},  // the work area's right edge
};

unsigned long WorkAreaColour() {
  return gfx::ToPixel(gfx::ColorScheme::Current().Resolve(gfx::clGrayText)) & 0xFFFFFF;
}

// The watching side: its own connection to the server.
class Watcher {
 public:
  Watcher() : display_(XOpenDisplay(nullptr)) {}
  ~Watcher() {
    if (display_) XCloseDisplay(display_);
  }
  Watcher(const Watcher&) = delete;
  Watcher& operator=(const Watcher&) = delete;

  bool Open() const { return display_ != nullptr; }
  unsigned long PixelAt(int x, int y) {
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
  }
  // Waits until every point shows its colour, in turn; false after 20 s.
  bool WaitFor(const std::vector<unsigned long>& colours) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    for (std::size_t i = 0; i < colours.size(); ++i) {
      while (PixelAt(kFrameParts[i].x, kFrameParts[i].y) != colours[i]) {
        if (Clock::now() > deadline) return false;
        usleep(100);
      }
    }
    return true;
  }
  // Waits until the work area shows: the first sign of a frame.
  bool WaitForWorkArea() { return WaitFor({WorkAreaColour()}); }
  // What the points show now.
  std::vector<unsigned long> Colours() {
    std::vector<unsigned long> colours;
    for (const FramePart& part : kFrameParts) colours.push_back(PixelAt(part.x, part.y));
    return colours;
  }

 private:
  Display* display_;
};

// The private server, what its screen shows with no window, and the directory the programs run
// in, shared by every benchmark.
struct Setting {
  backend::XvfbServer server;
  std::vector<unsigned long> empty;
  fs::path dir = fs::temp_directory_path() / ("comandos-bench-" + std::to_string(getpid()));
  Setting() {
    fs::create_directories(dir);
    if (server.Running()) empty = Watcher().Colours();
  }
  ~Setting() { fs::remove_all(dir); }
};

Setting& Shared() {
  static Setting setting;
  return setting;
}

// A program's end: its window goes from the screen before the next one starts.
void AwaitEnd(std::optional<Process>& p, Watcher& screen) {
  p.reset();
  screen.WaitFor(Shared().empty);
}

// What the points show once comandos, started in dir, has drawn its first frame: it is started
// once, given half a second more than its work area takes, and read. Nothing when a point shows
// the same with the frame as without (it could not tell the frame is there).
std::optional<std::vector<unsigned long>> LearnFrame(Watcher& screen, const fs::path& dir) {
  std::optional<Process> p(std::in_place, dir, std::vector<std::string>{ProgramMeasured()});
  if (!screen.WaitForWorkArea()) return {};
  usleep(500000);
  const std::vector<unsigned long> frame = screen.Colours();
  AwaitEnd(p, screen);
  for (std::size_t i = 0; i < frame.size(); ++i)
    if (frame[i] == Shared().empty[i]) return {};
  return frame;
}

// The bare program's command: it fills each part in the colour the frame shows there.
std::vector<std::string> BareProgram(const std::vector<unsigned long>& frame) {
  std::vector<std::string> args = {BARE_WINDOW_PROGRAM};
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const FramePart& part = kFrameParts[i];
    char text[64];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d,%06lx", part.left, part.top, part.width,
                  part.height, frame[i]);
    args.push_back(text);
  }
  return args;
}

struct FirstFrame {
  double ms = -1;  // -1: it never showed
  double cpuMs = 0;
  double pageFaults = 0;
};

// From the exec to every point showing the frame's colour, and the page faults taken until
// then; then the program is ended and the screen waited for to clear.
FirstFrame StartUntilFirstFrame(Watcher& screen, std::vector<std::string> args,
                                const std::vector<unsigned long>& colours,
                                const fs::path& dir = Shared().dir) {
  const Clock::time_point start = Clock::now();
  FirstFrame frame;
  std::optional<Process> p(std::in_place, dir, std::move(args));
  if (screen.WaitFor(colours)) {
    frame.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    frame.pageFaults = static_cast<double>(p->PageFaults());
    frame.cpuMs = p->CpuMs();
  }
  AwaitEnd(p, screen);
  return frame;
}

void BM_StartUpToFirstFrame(benchmark::State& state) {
  if (!Shared().server.Running()) return state.SkipWithError("Xvfb is not installed");
  Watcher screen;
  const std::optional<std::vector<unsigned long>> frame = LearnFrame(screen, Shared().dir);
  if (!frame) return state.SkipWithError("comandos never showed its first frame");
  std::vector<double> program, programFaults, programCpu;
  std::vector<double> bare, bareFaults, bareCpu;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      const FirstFrame p = StartUntilFirstFrame(screen, {ProgramMeasured()}, *frame);
      const FirstFrame b = StartUntilFirstFrame(screen, BareProgram(*frame), *frame);
      if (p.ms < 0 || b.ms < 0) return state.SkipWithError("a program never showed its window");
      program.push_back(p.ms);
      programFaults.push_back(p.pageFaults);
      programCpu.push_back(p.cpuMs);
      bare.push_back(b.ms);
      bareFaults.push_back(b.pageFaults);
      bareCpu.push_back(b.cpuMs);
    }
  }
  state.counters["ratio"] = Median(program) / Median(bare);
  state.counters["comandos_ms"] = Median(program);
  state.counters["bare_xlib_ms"] = Median(bare);
  state.counters["faults_ratio"] = Median(programFaults) / Median(bareFaults);
  state.counters["comandos_faults"] = Median(programFaults);
  state.counters["bare_xlib_faults"] = Median(bareFaults);
  // The processor time each had taken by then (comandos may be past its first frame).
  state.counters["cpu_ratio"] = Median(programCpu) / Median(bareCpu);
  state.counters["comandos_cpu_ms"] = Median(programCpu);
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// Makes in dir the layout file of the main window with count items more on its toolbar, bound in
// turn to the six edit commands: the program writes its designed layout as it ends, the
// converter makes that text, the items go in, and the converter makes it binary again.
bool MakeLayoutWithToolbarItems(const fs::path& dir, int count) {
  Watcher screen;
  std::optional<Process> p(std::in_place, dir, std::vector<std::string>{ProgramMeasured()});
  if (!screen.WaitForWorkArea()) return false;
  AwaitEnd(p, screen);
  if (count == 0) return true;
  const std::string file = (dir / "Actions.conf").string(), text = (dir / "layout.txt").string();
  const std::string converter = COMANDOS_STREAM_PROGRAM;
  if (std::system((converter + " totext '" + file + "' '" + text + "'").c_str()) != 0) return false;
  std::ifstream in(text);
  std::string layout((std::istreambuf_iterator<char>(in)), {});
  const std::size_t toolbarEnd =
      layout.find("        end>\n      ActionBar = Form1.ActionToolBar1\n");
  if (toolbarEnd == std::string::npos) return false;
  static const char* const kCommands[] = {"EditCut1",       "EditCopy1", "EditPaste1",
                                          "EditSelectAll1", "EditUndo1", "EditDelete1"};
  std::string items;
  // Each closes the item before it and opens one; the list's own end closes the last.
  for (int i = 0; i < count; ++i)
    items += std::string("        end\n        item\n          Action = Form1.") +
             kCommands[i % 6] + "\n";
  layout.insert(toolbarEnd, items);
  std::ofstream(text) << layout;
  return std::system((converter + " tobinary '" + text + "' '" + file + "'").c_str()) == 0;
}

// Start-up reading the layout file of the designed layout (argument 0) and of one with that many
// items more on the toolbar: "vs_designed", the median time to the first frame against the
// designed layout's, at most 4 with 10 000 items.
void BM_StartUpWithToolbarItems(benchmark::State& state) {
  if (!Shared().server.Running()) return state.SkipWithError("Xvfb is not installed");
  const int count = static_cast<int>(state.range(0));
  const fs::path dir = Shared().dir / ("toolbar-" + std::to_string(count));
  fs::create_directories(dir);
  if (!MakeLayoutWithToolbarItems(dir, count))
    return state.SkipWithError("the layout file could not be made");
  Watcher screen;
  const std::optional<std::vector<unsigned long>> frame = LearnFrame(screen, dir);
  if (!frame) return state.SkipWithError("comandos never showed its first frame");
  std::vector<double> ms;
  for (auto _ : state) {
    for (int i = 0; i < kRuns; ++i) {
      const FirstFrame f = StartUntilFirstFrame(screen, {ProgramMeasured()}, *frame, dir);
      if (f.ms < 0) return state.SkipWithError("comandos never showed its window");
      ms.push_back(f.ms);
    }
  }
  static double designedMs = 0;
  if (count == 0) designedMs = Median(ms);
  state.counters["ms"] = Median(ms);
  if (designedMs > 0) state.counters["vs_designed"] = Median(ms) / designedMs;
}
BENCHMARK(BM_StartUpWithToolbarItems)
    ->Arg(0)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Started, shown and left alone: with no field focused there is no caret to blink, and nothing
// else should wake the program.
void BM_IdleWakeUps(benchmark::State& state) {
  if (!Shared().server.Running()) return state.SkipWithError("Xvfb is not installed");
  Watcher screen;
  constexpr int kSeconds = 5;
  long wakeUps = 0;
  double cpuMs = 0;
  for (auto _ : state) {
    std::optional<Process> p(std::in_place, Shared().dir,
                             std::vector<std::string>{ProgramMeasured()});
    if (!screen.WaitForWorkArea()) return state.SkipWithError("comandos never showed its window");
    sleep(1);  // the start-up's last events settle
    const long switches = p->ProcStatus("voluntary_ctxt_switches");
    const double cpu = p->CpuMs();
    sleep(kSeconds);
    wakeUps = p->ProcStatus("voluntary_ctxt_switches") - switches;
    cpuMs = p->CpuMs() - cpu;
    AwaitEnd(p, screen);
  }
  state.counters["wake_ups"] = static_cast<double>(wakeUps);
  state.counters["cpu_ms"] = cpuMs;
  state.counters["seconds"] = kSeconds;
}
BENCHMARK(BM_IdleWakeUps)->Unit(benchmark::kMillisecond)->Iterations(1);

// The peak resident set after start-up and a menu opened and closed (with xdotool, when it is
// installed), on the 1280 x 1024 screen: the median of a few runs, as it moves by a few hundred
// kilobytes from one run to the next, and the highest. Of it, how much of the program's own file
// is resident: it grows when start-up runs code that app/StartupOrder.ld does not group yet
// (tools/startup-order/regenerate).
void BM_PeakMemory(benchmark::State& state) {
  if (!Shared().server.Running()) return state.SkipWithError("Xvfb is not installed");
  Watcher screen;
  std::vector<double> peaksMb, imagesMb;
  const fs::path program = fs::canonical(ProgramMeasured());
  for (auto _ : state) {
    for (int i = 0; i < kMemoryRuns; ++i) {
      std::optional<Process> p(std::in_place, Shared().dir,
                               std::vector<std::string>{ProgramMeasured()});
      if (!screen.WaitForWorkArea()) return state.SkipWithError("comandos never showed its window");
      if (backend::HaveProgram("xdotool")) {
        usleep(300000);
        std::system("xdotool key --delay 100 alt+e Escape Escape");
        usleep(300000);
      }
      peaksMb.push_back(static_cast<double>(p->ProcStatus("VmHWM")) / 1024);
      imagesMb.push_back(static_cast<double>(p->ResidentKbOf(program)) / 1024);
      AwaitEnd(p, screen);
    }
  }
  ReportPeaks(state, peaksMb, kMemoryBudgetMb);
  state.counters["program_image_mb"] = Median(imagesMb);
}
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
