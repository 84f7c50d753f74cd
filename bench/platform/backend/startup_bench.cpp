#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/backend/x11/X11Backend.h"
#include "tests/platform/backend/x11/XvfbServer.h"

// X.h makes Expose a macro; name the event before it is included.
namespace {
constexpr backend::EventType kExposeEvent = backend::EventType::Expose;
}  // namespace

#include <X11/Xlib.h>

// Start-up to the first presented frame of a maximized window: through the back end, and
// through a bare Xlib program that maps one window and fills it, on the same server in the same
// run. The counter "ratio" is the first over the second.
namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Connect, create, maximize, wait for the window to be exposed, paint it whole and present it.
// Closing down afterwards is not timed.
double BackEndFirstFrame() {
  const Clock::time_point start = Clock::now();
  backend::X11Backend x11;
  backend::WindowParams params;
  params.bounds = gfx::Rect::FromXYWH(276, 272, 728, 480);
  params.title = "Comandos";
  const backend::WindowId w = x11.CreateWindow(params);
  x11.Show(w, backend::ShowState::Maximized, true);
  for (backend::Event e; !(x11.NextEvent(e) && e.type == kExposeEvent);) {
    x11.Wait(-1);
  }
  // Band by band, as the program paints.
  const gfx::Rect client{0, 0, x11.Bounds(w).Width(), x11.Bounds(w).Height()};
  constexpr int kBandRows = 64;
  for (int top = 0; top < client.bottom; top += kBandRows) {
    const gfx::PixelView view = x11.Surface(w, {0, top, client.right, top + kBandRows});
    for (int y = 0; y < view.height; ++y) std::fill_n(view.Row(y), view.width, 0xD4D0C8);
    x11.Present(w);
  }
  x11.PointerPosition();  // a round trip: the frame is on the screen
  return MsSince(start);
}

double BareXlibFirstFrame() {
  const Clock::time_point start = Clock::now();
  Display* display = XOpenDisplay(nullptr);
  const int screen = DefaultScreen(display);
  const Window window =
      XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, DisplayWidth(display, screen),
                          DisplayHeight(display, screen), 0, 0, 0);
  XSelectInput(display, window, ExposureMask);
  XMapWindow(display, window);
  XEvent event;
  do {
    XNextEvent(display, &event);
  } while (event.type != Expose);
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, 0xD4D0C8);
  XFillRectangle(display, window, gc, 0, 0, DisplayWidth(display, screen),
                 DisplayHeight(display, screen));
  XSync(display, False);
  const double ms = MsSince(start);
  XFreeGC(display, gc);
  XCloseDisplay(display);
  return ms;
}

void BM_FirstFrame(benchmark::State& state) {
  static backend::XvfbServer server;
  if (!server.Running()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  double backEnd = 0;
  double bare = 0;
  for (auto _ : state) {
    backEnd += BackEndFirstFrame();
    bare += BareXlibFirstFrame();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["ratio"] = backEnd / bare;
  state.counters["back_end_ms"] = backEnd / n;
  state.counters["bare_xlib_ms"] = bare / n;
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
