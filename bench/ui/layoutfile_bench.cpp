// The layout file of the real main window's designed layout: written as at shutdown and read
// as at start-up, against the budget of one millisecond (counter "ratio_to_budget"). The stream
// part alone (the bytes made from the manager, and the manager set from them) is measured too,
// apart from the file's own cost: a write is flushed to the disk before it replaces the file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "layout/ActionManager.h"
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

}  // namespace
