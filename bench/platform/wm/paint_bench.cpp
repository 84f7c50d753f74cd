// The cost of one idle pass with its paint pass on a maximized 1280×1024 window holding 400
// small controls, relative to repainting the whole window. Each benchmark reports "vs_full":
// its time per pass divided by that of a full repaint, so a hover that repaints one button
// should cost a small fraction of it.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

namespace {

class Button : public TControl {
 public:
  using TControl::TControl;
  void Paint(gfx::Canvas& canvas) override {
    canvas.FillRect({0, 0, Width(), Height()}, gfx::clBtnFace);
    canvas.DrawEdge({0, 0, Width(), Height()}, gfx::Edge::Raised);
  }
};

struct Scene {
  backend::HeadlessBackend backend;
  std::unique_ptr<TApplication> app = std::make_unique<TApplication>(backend, "comandos");
  TCustomForm* form = nullptr;
  std::vector<Button*> buttons;

  Scene() {
    app->CreateForm(form);
    form->SetWindowState(wsMaximized);
    for (int row = 0; row < 20; ++row) {
      for (int col = 0; col < 20; ++col) {
        auto* b = new Button(form);
        b->SetBounds(10 + col * 30, 10 + row * 30, 23, 22);
        b->SetParent(form);
        buttons.push_back(b);
      }
    }
    form->Show();
    Pass();
  }
  ~Scene() { app.reset(); }

  // One emptying of the queue: the idle pass, painting what is damaged.
  void Pass() {
    const int waits = backend.IdleWaits();
    while (backend.IdleWaits() == waits) app->HandleMessage();
  }
};

template <typename Body>
double SecondsPerPass(Scene& scene, int runs, Body body) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < runs; ++i) {
    body();
    scene.Pass();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

double SecondsPerFullRepaint() {
  static const double seconds = [] {
    Scene scene;
    return SecondsPerPass(scene, 50, [&] { scene.form->Invalidate(); });
  }();
  return seconds;
}

template <typename Body>
void Measure(benchmark::State& state, Body body) {
  const double baseline = SecondsPerFullRepaint();
  Scene scene;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    body(scene);
    scene.Pass();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["vs_full"] = seconds / static_cast<double>(state.iterations()) / baseline;
}

void BM_FullRepaint(benchmark::State& state) {
  Measure(state, [](Scene& s) { s.form->Invalidate(); });
}
BENCHMARK(BM_FullRepaint);

void BM_HoverRepaintsOneButton(benchmark::State& state) {
  Measure(state, [](Scene& s) { s.buttons[210]->Invalidate(); });
}
BENCHMARK(BM_HoverRepaintsOneButton);

void BM_IdlePassWithNothingDamaged(benchmark::State& state) {
  Measure(state, [](Scene&) {});
}
BENCHMARK(BM_IdlePassWithNothingDamaged);

}  // namespace
