// The layout file of the real main window's designed layout: written as at shutdown and read
// as at start-up, against the budget of one millisecond (counter "ratio_to_budget"). The stream
// part alone (the bytes made from the manager, and the manager set from them) is measured too,
// apart from the file's own cost: a write is flushed to the disk before it replaces the file.
// Closing the window with the designed layout (argument 0) and with that many toolbar items more
// runs the whole shutdown, the layout file's write included, and frees everything: "ms", and
// "ratio_to_budget" against 100 ms plus the designed layout's close, which is mostly the flush.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "commands/Action.h"
#include "layout/ActionManager.h"
#include "layout/ActionToolBar.h"
#include "layout/LayoutFile.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/wm/Application.h"
#include "ui/Unit1.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kBudgetMs = 1;

// The program's main window on the headless display, in a directory of its own.
struct Program {
  fs::path dir = fs::temp_directory_path() / ("comandos-layout-bench-" + std::to_string(getpid()));
  backend::HeadlessBackend display;
  std::unique_ptr<TApplication> app;
  Program() {
    fs::create_directories(dir);
    fs::current_path(dir);
    app = std::make_unique<TApplication>(display, "comandos");
    app->CreateForm(Form1);
  }
  ~Program() {
    app.reset();
    fs::remove_all(dir);
  }
  TActionManager& Manager() { return *Form1->ActionManager1; }
};

Program& TheProgram() {
  static Program program;
  return program;
}

// Runs op once per iteration and reports its mean against the budget.
template <class Op>
void Measure(benchmark::State& state, Op op) {
  double ms = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    op();
    ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  state.counters["ratio_to_budget"] = ms / static_cast<double>(state.iterations()) / kBudgetMs;
}

void BM_WriteLayoutFile(benchmark::State& state) {
  TActionManager& manager = TheProgram().Manager();
  Measure(state, [&] { manager.LayoutFile().WriteLayoutFile("Actions.conf"); });
  state.counters["bytes"] = static_cast<double>(fs::file_size("Actions.conf"));
}
BENCHMARK(BM_WriteLayoutFile)->Unit(benchmark::kMicrosecond);

void BM_ReadLayoutFile(benchmark::State& state) {
  TActionManager& manager = TheProgram().Manager();
  manager.LayoutFile().WriteLayoutFile("Actions.conf");
  Measure(state, [&] { manager.LayoutFile().ReadLayoutFile("Actions.conf"); });
}
BENCHMARK(BM_ReadLayoutFile)->Unit(benchmark::kMicrosecond);

void BM_EncodeLayout(benchmark::State& state) {
  TActionManager& manager = TheProgram().Manager();
  Measure(state,
          [&] { benchmark::DoNotOptimize(stream::WriteBinary(stream::WriteComponent(manager))); });
}
BENCHMARK(BM_EncodeLayout)->Unit(benchmark::kMicrosecond);

void BM_DecodeLayout(benchmark::State& state) {
  TActionManager& manager = TheProgram().Manager();
  const std::vector<std::uint8_t> bytes = stream::WriteBinary(stream::WriteComponent(manager));
  Measure(state, [&] { stream::ReadComponent(stream::ReadBinary(bytes), manager); });
}
BENCHMARK(BM_DecodeLayout)->Unit(benchmark::kMicrosecond);

// The program with count items more on its toolbar, bound in turn to the six edit commands,
// shown and painted; it starts without a layout file.
struct BigProgram {
  backend::HeadlessBackend display;
  std::unique_ptr<TApplication> app = std::make_unique<TApplication>(display, "comandos");
  explicit BigProgram(int count) {
    app->CreateForm(Form1);
    TActionManager& manager = *Form1->ActionManager1;
    TActionClients& items = Form1->ActionToolBar1->ActionClient()->Items();
    static const char* const kCommands[] = {"EditCut1",       "EditCopy1", "EditPaste1",
                                            "EditSelectAll1", "EditUndo1", "EditDelete1"};
    items.BeginUpdate();
    for (int i = 0; i < count; ++i)
      items.Add()->SetAction(dynamic_cast<TCustomAction*>(manager.FindAction(kCommands[i % 6])));
    items.EndUpdate();
    Form1->Show();
    const int waits = display.IdleWaits();
    while (display.IdleWaits() == waits) app->HandleMessage();
  }
};

void BM_CloseToExit(benchmark::State& state) {
  TheProgram();  // the directory to write in
  TForm1* const kept = Form1;
  double ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove("Actions.conf");
    auto program = std::make_unique<BigProgram>(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    const Clock::time_point start = Clock::now();
    program->app->Post([] { Form1->Close(); });
    program->app->Run();
    program.reset();
    ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  Form1 = kept;
  const double meanMs = ms / static_cast<double>(state.iterations());
  static double designedMs = 0;
  if (state.range(0) == 0) designedMs = meanMs;
  state.counters["ms"] = meanMs;
  if (designedMs > 0) state.counters["ratio_to_budget"] = meanMs / (100 + designedMs);
}
BENCHMARK(BM_CloseToExit)
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
