// Canvas costs relative to the cheapest possible fill, a memset of the same 1280×1024 surface.
// Each benchmark reports "vs_memset": its time per iteration divided by the memset's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>

#include "platform/gfx/Canvas.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/TextLayout.h"

namespace gfx {
namespace {

constexpr int kWidth = 1280, kHeight = 1024;

double SecondsPerMemset() {
  static const double seconds = [] {
    Bitmap surface(kWidth, kHeight);
    const PixelView view = surface.View();
    constexpr int kRuns = 200;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kRuns; ++i) {
      std::memset(view.pixels, i & 0xFF, sizeof(Pixel) * kWidth * kHeight);
      benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kRuns;
  }();
  return seconds;
}

// Runs body once per iteration and reports its time against the memset.
template <typename Body>
void Measure(benchmark::State& state, Body body) {
  const double baseline = SecondsPerMemset();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["vs_memset"] = seconds / static_cast<double>(state.iterations()) / baseline;
}

void BM_Memset(benchmark::State& state) {
  Bitmap surface(kWidth, kHeight);
  Measure(state,
          [&] { std::memset(surface.View().pixels, 0x7F, sizeof(Pixel) * kWidth * kHeight); });
}
BENCHMARK(BM_Memset);

void BM_FillRectWholeSurface(benchmark::State& state) {
  Bitmap surface(kWidth, kHeight);
  Canvas canvas(surface.View());
  Measure(state, [&] { canvas.FillRect({0, 0, kWidth, kHeight}, clBtnFace); });
}
BENCHMARK(BM_FillRectWholeSurface);

void BM_BlendRectWholeSurface(benchmark::State& state) {
  Bitmap surface(kWidth, kHeight, ToPixel(clWhite));
  Canvas canvas(surface.View());
  Measure(state, [&] { canvas.BlendRect({0, 0, kWidth, kHeight}, clBlack, 40); });
}
BENCHMARK(BM_BlendRectWholeSurface);

// One line of menu-bar text, its glyphs already cached.
void BM_DrawTextLine(benchmark::State& state) {
  Bitmap surface(kWidth, kHeight, ToPixel(clWhite));
  Canvas canvas(surface.View());
  const Font font;
  const char* text = "Trabalhando com ActionManager, ControlBar, ActionToolBar, ActionMainMenuBar";
  canvas.DrawText(font, {10, 10}, text, clWindowText);
  Measure(state, [&] { canvas.DrawText(font, {10, 10}, text, clWindowText); });
}
BENCHMARK(BM_DrawTextLine);

// Shaping that line anew, what each repaint would cost without the layouts kept per text and
// font.
void BM_ShapeTextLine(benchmark::State& state) {
  const Font font;
  const std::u32string text =
      U"Trabalhando com ActionManager, ControlBar, ActionToolBar, ActionMainMenuBar";
  Measure(state, [&] { benchmark::DoNotOptimize(TextLayout(font, text).Width()); });
}
BENCHMARK(BM_ShapeTextLine);

}  // namespace
}  // namespace gfx
