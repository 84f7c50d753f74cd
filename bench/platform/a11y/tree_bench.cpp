// What one control coming into and going from a small container costs the accessible tree once
// assistive technology has read a bar of that many items: "vs_100", the time per change divided
// by that with 100 items read, should stay near 1 (within 1.5) at any size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/a11y/AccessibleTree.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

namespace {

struct Scene {
  backend::HeadlessBackend backend;
  std::unique_ptr<TApplication> app = std::make_unique<TApplication>(backend, "comandos");
  std::unique_ptr<a11y::AccessibleTree> tree = std::make_unique<a11y::AccessibleTree>(*app);
  TCustomForm* form = nullptr;
  TWinControl* box = nullptr;
  std::vector<a11y::TreeEvent> events;

  explicit Scene(int items) {
    app->CreateForm(form);
    form->SetBounds(0, 0, 1280, 1024);
    auto* bar = new TWinControl(form);
    bar->SetBounds(0, 0, 1280, 30);
    bar->SetParent(form);
    for (int i = 0; i < items; ++i) {
      auto* item = new TControl(bar);
      item->SetBounds(i % 1280, 0, 1, 30);
      item->SetParent(bar);
    }
    box = new TWinControl(form);
    box->SetBounds(0, 40, 100, 100);
    box->SetParent(form);
    form->Show();
    Walk(a11y::AccessibleTree::kApplication);
    Collect();
  }
  ~Scene() {
    tree.reset();
    app.reset();
  }

  void Walk(std::uint32_t id) {
    for (std::uint32_t child : tree->Children(id)) Walk(child);
  }
  void Collect() {
    events.clear();
    tree->CollectEvents(events);
  }
};

double& SecondsAt100() {
  static double seconds = 0;
  return seconds;
}

void BM_OneControlComesAndGoes(benchmark::State& state) {
  const int items = static_cast<int>(state.range(0));
  Scene scene(items);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    auto* c = new TControl(scene.box);
    c->SetBounds(0, 0, 10, 10);
    c->SetParent(scene.box);
    scene.Collect();
    delete c;
    scene.Collect();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double perChange = seconds / static_cast<double>(state.iterations()) / 2;
  if (items == 100) SecondsAt100() = perChange;
  state.counters["change_us"] = perChange * 1e6;
  if (SecondsAt100() > 0) state.counters["vs_100"] = perChange / SecondsAt100();
}
BENCHMARK(BM_OneControlComesAndGoes)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
