// The Wayland back end on a private headless sway.
#include "platform/backend/wayland/WaylandBackend.h"

#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/wayland/Guarded.h"
#include "platform/core/Exception.h"
#include "tests/platform/backend/wayland/SwayServer.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif

namespace backend {
namespace {

// As drawn, and as the screen shows them (opaque).
constexpr gfx::Pixel kBackground = 0x336699, kBackgroundShown = 0xFF336699;
constexpr gfx::Pixel kMark = 0xCC2200, kMarkShown = 0xFFCC2200;
constexpr gfx::Pixel kMenu = 0x22AA44, kMenuShown = 0xFF22AA44;

class WaylandBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!sway_.Running()) GTEST_SKIP() << sway_.Failure();
    display_.emplace(Options());
  }
  virtual WaylandOptions Options() const { return {}; }

  // The main window, shown as the program shows it and painted: the background with a mark in
  // its top-left corner, drawn whenever the compositor exposes it.
  WindowId ShowMainWindow() {
    WindowParams params;
    params.bounds = {0, 0, 400, 300};
    params.title = "Comandos — ação";
    main_ = display_->CreateWindow(params);
    display_->Show(main_, ShowState::Maximized, true);
    EXPECT_TRUE(Pump([&](const Event& e) { return e.type == EventType::Expose; }));
    return main_;
  }

  void Paint(WindowId w) {
    const gfx::Rect bounds = display_->Bounds(w);
    display_->Fill(w, {0, 0, bounds.Width(), bounds.Height()}, kBackground);
    const gfx::PixelView view = display_->Surface(w, {10, 10, 60, 40});
    for (int y = 0; y < view.height; ++y)
      for (int x = 0; x < view.width; ++x) view.pixels[y * view.stride + x] = kMark;
    display_->Present(w);
    display_->Wait(0);
  }

  // Handles events until done says so, painting the main window whenever it is exposed.
  bool Pump(const std::function<bool(const Event&)>& done) {
    return PumpUntil(
        *display_,
        [&](const Event& e) {
          if (e.type == EventType::Expose && e.window == main_ && main_ != kNoWindow) Paint(main_);
          return done(e);
        },
        &events_);
  }

  // A press in the main window (shown as view), held: what lets the compositor give a menu
  // the seat.
  void PressIn(const SwayView& view) {
    sway_.MovePointer(view.bounds.TopLeft() + gfx::Point{25, 15});
    sway_.Press(MouseButton::Left);
    EXPECT_TRUE(Pump([](const Event& e) { return e.type == EventType::MouseDown; }));
  }

  // A menu of kind, placed on the main window, shown and painted in kMenu.
  WindowId ShowMenu(WindowKind kind, gfx::Size size, const PopupPlacement& placement) {
    WindowParams params;
    params.kind = kind;
    params.owner = main_;
    const WindowId menu = display_->CreateWindow(params);
    display_->PlacePopup(menu, main_, size, placement);
    display_->Show(menu, ShowState::Normal, false);
    EXPECT_TRUE(
        Pump([&](const Event& e) { return e.type == EventType::Expose && e.window == menu; }));
    display_->Fill(menu, {0, 0, size.width, size.height}, kMenu);
    display_->Wait(0);
    return menu;
  }

  // What has come, without waiting: for the tools' runs, which pump every few milliseconds.
  void Drain() {
    Event e;
    while (display_->NextEvent(e)) {
      events_.push_back(e);
      if (e.type == EventType::Expose && e.window == main_) Paint(main_);
    }
    display_->Wait(0);
  }

  // The main window as the compositor shows it, once it has its size.
  std::optional<SwayView> MainView() {
    std::optional<SwayView> view;
    Pump([&](const Event&) {
      view = View("Comandos — ação");
      return view && view->bounds.GetSize() == display_->Bounds(main_).GetSize();
    });
    return view;
  }

  // What the screen shows of area once the compositor shows the pixel at `at` (in area) as
  // `expected`, or after a second: it shows a window's new size only once the window has
  // answered it.
  gfx::Bitmap Shown(gfx::Rect area, gfx::Point at, gfx::Pixel expected) {
    gfx::Bitmap shot;
    for (int attempt = 0; attempt < 20; ++attempt) {
      Drain();
      shot = sway_.Capture(area);
      if (shot.Width() > at.x && shot.Height() > at.y && shot.At(at.x, at.y) == expected) break;
      usleep(50'000);
    }
    return shot;
  }

  std::optional<SwayView> View(const std::string& title) {
    for (const SwayView& view : sway_.Views())
      if (view.title == title) return view;
    return {};
  }

  SwayServer sway_;
  std::optional<WaylandBackend> display_;
  WindowId main_ = kNoWindow;
  std::vector<Event> events_;
};

TEST(WaylandBackendConnection, WithoutACompositorTheReasonIsGiven) {
  const char* old = std::getenv("WAYLAND_DISPLAY");
  const std::string saved = old ? old : "";
  setenv("WAYLAND_DISPLAY", "comandos-nowhere", 1);
  std::string failure;
  try {
    WaylandBackend display;
  } catch (const Exception& e) {
    failure = e.what();
  }
  if (old)
    setenv("WAYLAND_DISPLAY", saved.c_str(), 1);
  else
    unsetenv("WAYLAND_DISPLAY");
  EXPECT_TRUE(failure == "cannot connect to the Wayland compositor \"comandos-nowhere\"" ||
              failure == "no Wayland session: XDG_RUNTIME_DIR is not set")
      << failure;
}

// Both ways of showing a window's pixels: its plain colour stretched with tiles of the rest
// above, and whole-window images (where the compositor stretches no images).
class WaylandPicturesTest : public WaylandBackendTest, public ::testing::WithParamInterface<bool> {
 protected:
  WaylandOptions Options() const override { return {.wholeWindowPictures = GetParam()}; }
};

TEST_P(WaylandPicturesTest, TheMainWindowMapsFillingTheScreenWithItsTitleAndPixels) {
  const WindowId w = ShowMainWindow();
  const std::optional<SwayView> view = MainView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->appId, "comandos");
  EXPECT_EQ(display_->Bounds(w).GetSize(), view->bounds.GetSize());
  // The only window fills the screen below its title bar.
  EXPECT_EQ(view->bounds.Width(), 1280);
  EXPECT_GT(view->bounds.Height(), 900);
  const gfx::Bitmap shot = Shown(view->bounds, {10, 10}, kMarkShown);
  ASSERT_EQ(shot.Width(), view->bounds.Width());
  EXPECT_EQ(shot.At(10, 10), kMarkShown);
  EXPECT_EQ(shot.At(59, 39), kMarkShown);
  EXPECT_EQ(shot.At(60, 40), kBackgroundShown);
  EXPECT_EQ(shot.At(shot.Width() - 1, shot.Height() - 1), kBackgroundShown);
}

TEST_P(WaylandPicturesTest, EachPaintingShowsWhatWasDrawnLastAndThePlainColourWhereItWasFilled) {
  ShowMainWindow();
  const std::optional<SwayView> view = MainView();
  ASSERT_TRUE(view);
  Shown(view->bounds, {10, 10}, kMarkShown);
  // Across cells of tiles, then partly and wholly plain again.
  const gfx::Rect block{250, 230, 700, 600};
  display_->Fill(main_, block, kMenu);
  display_->Wait(0);
  gfx::Bitmap shot = Shown(view->bounds, {699, 599}, kMenuShown);
  ASSERT_GT(shot.Height(), 600);
  EXPECT_EQ(shot.At(250, 230), kMenuShown);
  EXPECT_EQ(shot.At(699, 599), kMenuShown);
  EXPECT_EQ(shot.At(249, 230), kBackgroundShown);
  EXPECT_EQ(shot.At(700, 599), kBackgroundShown);
  EXPECT_EQ(shot.At(699, 600), kBackgroundShown);
  EXPECT_EQ(shot.At(10, 10), kMarkShown);
  display_->Fill(main_, {300, 300, 400, 400}, kBackground);
  display_->Wait(0);
  shot = Shown(view->bounds, {350, 350}, kBackgroundShown);
  EXPECT_EQ(shot.At(299, 300), kMenuShown);
  EXPECT_EQ(shot.At(400, 400), kMenuShown);
  display_->Fill(main_, block, kBackground);
  display_->Wait(0);
  shot = Shown(view->bounds, {699, 599}, kBackgroundShown);
  EXPECT_EQ(shot.At(250, 230), kBackgroundShown);
  EXPECT_EQ(shot.At(10, 10), kMarkShown);
  EXPECT_EQ(display_->Picture(main_).At(250, 230), kBackground);
  EXPECT_EQ(display_->Picture(main_).At(10, 10), kMark);
}

INSTANTIATE_TEST_SUITE_P(Pictures, WaylandPicturesTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WholeImages" : "Tiles";
                         });

TEST_F(WaylandBackendTest, KeysAndThePointerReachTheWindowInItsCoordinates) {
  const WindowId w = ShowMainWindow();
  const std::optional<SwayView> view = MainView();
  ASSERT_TRUE(view);
  ASSERT_TRUE(Pump([&](const Event& e) { return e.type == EventType::Activated; }));
  // A field has the focus: the input method is told its caret, and with none running keys come
  // as ever.
  display_->SetTextCursor(w, gfx::Rect{20, 20, 21, 36});
  events_.clear();
  sway_.Type("ação", [&] { Drain(); });
  sway_.Keys("ctrl+x", [&] { Drain(); });
  ASSERT_TRUE(Pump([](const Event& e) { return e.type == EventType::KeyUp && e.key == 'X'; }));
  std::string typed;
  bool commandKey = false;
  for (const Event& e : events_) {
    if (e.type != EventType::KeyDown) continue;
    EXPECT_EQ(e.window, w);
    typed += e.text;
    if (e.key == 'X' && e.shift == kCtrl && e.text.empty()) commandKey = true;
  }
  EXPECT_EQ(typed, "ação");
  EXPECT_TRUE(commandKey);

  events_.clear();
  sway_.MovePointer(view->bounds.TopLeft() + gfx::Point{30, 40});
  sway_.Press(MouseButton::Left);
  sway_.Release(MouseButton::Left);
  ASSERT_TRUE(Pump([](const Event& e) { return e.type == EventType::MouseUp; }));
  const auto down = std::find_if(events_.begin(), events_.end(),
                                 [](const Event& e) { return e.type == EventType::MouseDown; });
  ASSERT_NE(down, events_.end());
  EXPECT_EQ(down->window, w);
  EXPECT_EQ(down->pos, (gfx::Point{30, 40}));
  EXPECT_EQ(down->button, MouseButton::Left);
  EXPECT_EQ(down->shift & kLeftButton, kLeftButton);
}

TEST_F(WaylandBackendTest, KeysOfTheSeatsOwnKeyboardReachTheWindowWithTheirModifiers) {
  const WindowId w = ShowMainWindow();
  ASSERT_TRUE(Pump([&](const Event& e) { return e.type == EventType::Activated; }));
  events_.clear();
  ASSERT_TRUE(sway_.SeatKeys("shift+a b ctrl+x", 0));
  ASSERT_TRUE(Pump([](const Event& e) { return e.type == EventType::KeyUp && e.key == 'X'; }));
  std::string typed;
  bool commandKey = false;
  for (const Event& e : events_) {
    if (e.type != EventType::KeyDown) continue;
    EXPECT_EQ(e.window, w);
    typed += e.text;
    if (e.key == 'X' && e.shift == kCtrl && e.text.empty()) commandKey = true;
  }
  EXPECT_EQ(typed, "Ab");
  EXPECT_TRUE(commandKey);
  EXPECT_FALSE(sway_.SeatKeys("a NoSuchKey", 0));
}

TEST_F(WaylandBackendTest, AKeyHeldDownRepeatsOnTheProgramsOwnClockUntilItIsReleased) {
  const WindowId w = ShowMainWindow();
  ASSERT_TRUE(MainView());
  ASSERT_TRUE(Pump([&](const Event& e) { return e.type == EventType::Activated; }));
  events_.clear();
  // Longer than the compositor's delay before repeating (600 ms for sway's keyboards).
  backend::Run({"wtype", "-P", "a", "-s", "1000", "-p", "a"}, {}, [&] { Drain(); });
  ASSERT_TRUE(Pump([](const Event& e) { return e.type == EventType::KeyUp && e.key == 'A'; }));
  int first = 0;
  int repeats = 0;
  bool afterRelease = false;
  for (const Event& e : events_) {
    if (e.type == EventType::KeyUp) afterRelease = true;
    if (e.type != EventType::KeyDown || e.key != 'A') continue;
    EXPECT_EQ(e.window, w);
    EXPECT_EQ(e.text, "a");
    EXPECT_FALSE(afterRelease);
    (e.repeat ? repeats : first) += 1;
  }
  EXPECT_EQ(first, 1);
  EXPECT_GE(repeats, 1);
  // And the release ended it: nothing repeats while the program waits.
  events_.clear();
  display_->Wait(200);
  Drain();
  EXPECT_TRUE(std::none_of(events_.begin(), events_.end(),
                           [](const Event& e) { return e.type == EventType::KeyDown; }));
}

TEST_F(WaylandBackendTest, AMenuOpensWhereItsAnchorSaysNextToItsWindow) {
  const WindowId w = ShowMainWindow();
  const std::optional<SwayView> view = MainView();
  ASSERT_TRUE(view);
  PressIn(*view);
  const WindowId menu = ShowMenu(WindowKind::DropdownMenu, {120, 80},
                                 {{20, 10, 60, 30}, PopupAlign::Start, PopupAlign::After});
  EXPECT_EQ(display_->Bounds(menu),
            gfx::Rect::FromXYWH(20, 30, 120, 80).Offset(display_->Bounds(w).TopLeft()));
  sway_.Release(MouseButton::Left);
  Pump([](const Event& e) { return e.type == EventType::MouseUp; });
  const gfx::Bitmap shot = Shown(
      gfx::Rect::FromXYWH(20, 30, 120, 80).Offset(view->bounds.TopLeft()), {0, 0}, kMenuShown);
  ASSERT_EQ(shot.Width(), 120);
  EXPECT_EQ(shot.At(0, 0), kMenuShown);
  EXPECT_EQ(shot.At(119, 79), kMenuShown);
  display_->Hide(menu);
  display_->DestroyWindow(menu);
}

// On a screen of scale 2 a window has twice the compositor's pixels each way, and says so as a
// desktop of 192 dpi does; at 1.5 the compositor (telling no fractional scale) shows pixels drawn
// at 2 smaller, and the window still fills its place.
TEST(WaylandBackendScale, WindowsHaveThePixelsOfTheScreensScaleAndTheDpiSaysSo) {
  for (const double scale : {2.0, 1.5}) {
    SCOPED_TRACE(scale);
    SwayServer sway(SwayServer::Options{.scale = scale});
    if (!sway.Running()) GTEST_SKIP() << sway.Failure();
    WaylandBackend display;
    EXPECT_EQ(display.Dpi(), 192);
    const Json tree = sway.Tree();
    const Json& layout = tree["rect"];
    EXPECT_EQ(display.ScreenSize(),
              (gfx::Size{layout["width"].Int() * 2, layout["height"].Int() * 2}));
    WindowParams params;
    params.bounds = {0, 0, 400, 300};
    params.title = "scaled";
    const WindowId w = display.CreateWindow(params);
    display.Show(w, ShowState::Normal, true);
    std::optional<SwayView> view;
    std::vector<Event> events;
    PumpUntil(
        display,
        [&](const Event& e) {
          if (e.type == EventType::Expose) {
            const gfx::Rect b = display.Bounds(w);
            display.Fill(w, {0, 0, b.Width(), b.Height()}, kBackground);
          }
          for (const SwayView& v : sway.Views())
            if (v.title == "scaled") view = v;
          return view && view->bounds.Width() * 2 == display.Bounds(w).Width();
        },
        &events);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->bounds.Width(), layout["width"].Int());
    EXPECT_EQ(display.Bounds(w).Width(), view->bounds.Width() * 2);
    EXPECT_EQ(display.Bounds(w).Height(), view->bounds.Height() * 2);
    if (scale != 2.0) continue;
    // Drawn on pixels between the compositor's units, shown on those pixels alone.
    Event e;
    while (display.NextEvent(e)) {
    }
    display.Fill(w, {0, 0, display.Bounds(w).Width(), display.Bounds(w).Height()}, kBackground);
    display.Fill(w, {11, 11, 61, 41}, kMark);
    display.Wait(0);
    gfx::Bitmap shot;
    for (int attempt = 0; attempt < 20; ++attempt) {
      shot = sway.Capture(view->bounds);
      if (shot.Width() > 11 && shot.At(11, 11) == kMarkShown) break;
      display.Wait(50);
    }
    ASSERT_EQ(shot.Width(), display.Bounds(w).Width());
    EXPECT_EQ(shot.At(11, 11), kMarkShown);
    EXPECT_EQ(shot.At(60, 40), kMarkShown);
    EXPECT_EQ(shot.At(10, 11), kBackgroundShown);
    EXPECT_EQ(shot.At(11, 10), kBackgroundShown);
    EXPECT_EQ(shot.At(61, 40), kBackgroundShown);
    EXPECT_EQ(shot.At(60, 41), kBackgroundShown);
  }
}

// A second window of ours, painted so that the compositor shows it (and gives it the keyboard).
WindowId ShowOther(WaylandBackend& display, std::vector<Event>& events) {
  WindowParams params;
  params.title = "other";
  params.bounds = {0, 0, 200, 100};
  const WindowId other = display.CreateWindow(params);
  display.Show(other, ShowState::Normal, true);
  PumpUntil(
      display,
      [&](const Event& e) {
        if (e.type == EventType::Expose && e.window == other) {
          display.Fill(other, e.rect, kMenu);
          display.Wait(0);
        }
        return e.type == EventType::Activated && e.window == other;
      },
      &events);
  return other;
}

TEST_F(WaylandBackendTest, AMinimizedWindowThatHasTheKeyboardAgainIsRestored) {
  const WindowId w = ShowMainWindow();
  ASSERT_TRUE(MainView());
  ASSERT_TRUE(Pump([&](const Event& e) { return e.type == EventType::Activated; }));
  display_->Show(w, ShowState::Minimized, false);
  ShowOther(*display_, events_);
  ASSERT_TRUE(
      Pump([&](const Event& e) { return e.type == EventType::Deactivated && e.window == w; }));
  events_.clear();
  ASSERT_TRUE(sway_.Command("[title=\"Comandos — ação\"] focus"));
  ASSERT_TRUE(
      Pump([&](const Event& e) { return e.type == EventType::StateChanged && e.window == w; }));
  EXPECT_NE(events_.back().state, ShowState::Minimized);
}

// The compositor gives a menu that holds the seat the keyboard; as on X, the keys still go to
// the window the menu belongs to, which stays active.
TEST_F(WaylandBackendTest, KeysGoToTheWindowWhoseMenuHasTheKeyboard) {
  const WindowId w = ShowMainWindow();
  const std::optional<SwayView> view = MainView();
  ASSERT_TRUE(view);
  ASSERT_TRUE(Pump([&](const Event& e) { return e.type == EventType::Activated; }));
  PressIn(*view);
  const WindowId menu = ShowMenu(WindowKind::DropdownMenu, {120, 80},
                                 {{20, 10, 60, 30}, PopupAlign::Start, PopupAlign::After});
  sway_.Release(MouseButton::Left);
  Shown(gfx::Rect::FromXYWH(20, 30, 120, 80).Offset(view->bounds.TopLeft()), {0, 0}, kMenuShown);
  events_.clear();
  sway_.Keys("Down", [&] { Drain(); });
  ASSERT_TRUE(Pump([](const Event& e) { return e.type == EventType::KeyUp; }));
  for (const Event& e : events_) {
    EXPECT_NE(e.type, EventType::Deactivated);
    if (e.type == EventType::KeyDown) {
      EXPECT_EQ(e.window, w);
    }
  }
  display_->Hide(menu);
}

// Moving along a menu bar may open the next menu before the last one goes.
TEST_F(WaylandBackendTest, AMenuOpenedBesideAnotherStillShownKeepsTheConnection) {
  ShowMainWindow();
  const std::optional<SwayView> view = MainView();
  ASSERT_TRUE(view);
  PressIn(*view);
  WindowId menus[2];
  for (int i = 0; i < 2; ++i) {
    menus[i] =
        ShowMenu(WindowKind::DropdownMenu, {100, 60},
                 {{10 + 120 * i, 0, 60 + 120 * i, 20}, PopupAlign::Start, PopupAlign::After});
  }
  sway_.Release(MouseButton::Left);
  const gfx::Bitmap shot = Shown(
      gfx::Rect::FromXYWH(130, 20, 100, 60).Offset(view->bounds.TopLeft()), {0, 0}, kMenuShown);
  EXPECT_EQ(shot.At(0, 0), kMenuShown);
  display_->Hide(menus[0]);
  display_->Hide(menus[1]);
  Drain();
  EXPECT_TRUE(std::none_of(events_.begin(), events_.end(),
                           [](const Event& e) { return e.type == EventType::Quit; }));
}

TEST_F(WaylandBackendTest, AClickOutsideOurWindowsEndsAMenuAsAClickOutsideItDoes) {
  const WindowId w = ShowMainWindow();
  ASSERT_TRUE(MainView());
  // Floating at its own size, the window leaves the desktop around it to click on.
  ASSERT_TRUE(sway_.Command(
      "[app_id=comandos] floating enable, resize set 400 300, move position 300 300"));
  std::optional<SwayView> view;
  ASSERT_TRUE(Pump([&](const Event&) {
    view = View("Comandos — ação");
    return view && view->floating && view->bounds.left >= 300 &&
           display_->Bounds(w).Width() == view->bounds.Width();
  }));
  Shown(view->bounds, {10, 10}, kMarkShown);
  PressIn(*view);
  const WindowId menu = ShowMenu(WindowKind::PopupMenu, {100, 60},
                                 {{25, 15, 25, 15}, PopupAlign::Start, PopupAlign::After});
  display_->GrabPointer(menu);
  sway_.Release(MouseButton::Left);
  Pump([](const Event& e) { return e.type == EventType::MouseUp; });
  Shown(gfx::Rect::FromXYWH(25, 15, 100, 60).Offset(view->bounds.TopLeft()), {0, 0}, kMenuShown);

  events_.clear();
  sway_.MovePointer({5, 5});
  sway_.Press(MouseButton::Left);
  sway_.Release(MouseButton::Left);
  ASSERT_TRUE(
      Pump([&](const Event& e) { return e.type == EventType::MouseUp && e.window == menu; }));
  const auto down = std::find_if(events_.begin(), events_.end(), [&](const Event& e) {
    return e.type == EventType::MouseDown && e.window == menu;
  });
  ASSERT_NE(down, events_.end());
  EXPECT_FALSE(display_->Bounds(menu).Contains(down->screenPos));
  EXPECT_FALSE(display_->Bounds(w).Contains(down->screenPos));
  EXPECT_EQ(down->pos, down->screenPos - display_->Bounds(menu).TopLeft());
}

TEST_F(WaylandBackendTest, WithNothingToPaintTheWaitSleepsThrough) {
  ShowMainWindow();
  const std::optional<SwayView> view = MainView();
  ASSERT_TRUE(view);
  Shown(view->bounds, {10, 10}, kMarkShown);
  for (int i = 0; i < 6; ++i) {  // what the compositor still had to say
    Drain();
    display_->Wait(50);
  }
  events_.clear();
  const std::uint64_t start = display_->NowMs();
  display_->Wait(400);
  Event e;
  EXPECT_FALSE(display_->NextEvent(e));
  EXPECT_GE(display_->NowMs() - start, 390u);
}

// The sizes of the window memory the process has mapped, in bytes.
std::vector<std::size_t> WindowMemorySizes() {
  std::vector<std::size_t> sizes;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("memfd:comandos-window") == std::string::npos) continue;
    std::size_t from = 0, to = 0;
    if (std::sscanf(line.c_str(), "%zx-%zx", &from, &to) == 2) sizes.push_back(to - from);
  }
  return sizes;
}

class WaylandWholeImagesTest : public WaylandBackendTest {
 protected:
  WaylandOptions Options() const override { return {.wholeWindowPictures = true}; }
};

TEST_F(WaylandWholeImagesTest, ThePicturesOfAnOldSizeAreFreedAsSoonAsTheCompositorLetsThemGo) {
  ShowMainWindow();  // drawn first at the size asked, then maximized
  const std::optional<SwayView> view = MainView();
  ASSERT_TRUE(view);
  Shown(view->bounds, {10, 10}, kMarkShown);
  const gfx::Size size = display_->Bounds(main_).GetSize();
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const std::size_t bytes =
      (static_cast<std::size_t>(size.width) * size.height * sizeof(gfx::Pixel) + page - 1) / page *
      page;
  // Nothing is painted from here on: only the compositor's letting go can free them.
  std::vector<std::size_t> sizes;
  for (int i = 0; i < 20; ++i) {
    display_->Wait(50);
    Event e;
    while (display_->NextEvent(e)) {
    }
    sizes = WindowMemorySizes();
    if (std::all_of(sizes.begin(), sizes.end(), [&](std::size_t b) { return b == bytes; })) break;
  }
  ASSERT_FALSE(sizes.empty());
  for (const std::size_t b : sizes) EXPECT_EQ(b, bytes);
}

// In tiles, a window of one colour with a small mark and a line down its left edge holds the
// pixels of those, not the window's nor the rectangle around both.
TEST_F(WaylandBackendTest, InTilesAPlainWindowHoldsLittleMoreThanWhatIsDrawnInIt) {
  ShowMainWindow();
  const std::optional<SwayView> view = MainView();
  ASSERT_TRUE(view);
  Shown(view->bounds, {10, 10}, kMarkShown);
  const gfx::Size size = display_->Bounds(main_).GetSize();
  display_->Fill(main_, {0, 0, 2, size.height}, kMark);
  display_->Wait(0);
  const gfx::Bitmap shot = Shown(view->bounds, {1, size.height - 1}, kMarkShown);
  ASSERT_EQ(shot.Height(), size.height);
  EXPECT_EQ(shot.At(10, 10), kMarkShown);
  EXPECT_EQ(shot.At(2, size.height - 1), kBackgroundShown);
  const std::size_t window =
      static_cast<std::size_t>(size.width) * size.height * sizeof(gfx::Pixel);
  std::size_t held = 0;
  for (int i = 0; i < 20; ++i) {
    display_->Wait(50);
    Event e;
    while (display_->NextEvent(e)) {
    }
    const std::vector<std::size_t> sizes = WindowMemorySizes();
    held = std::accumulate(sizes.begin(), sizes.end(), std::size_t{0});
    if (held <= 48 * 1024) break;
  }
  EXPECT_GT(held, 0u);
  EXPECT_LE(held, 48u * 1024) << "of a window of " << window;
}

// Rows each one colour across the window (a bar's face and its edges) hold a pixel a row, and
// show as drawn, also once something else is drawn among them.
TEST_F(WaylandBackendTest, InTilesRowsEachOneColourHoldAPixelARow) {
  ShowMainWindow();
  const std::optional<SwayView> view = MainView();
  ASSERT_TRUE(view);
  Shown(view->bounds, {10, 10}, kMarkShown);
  const int width = display_->Bounds(main_).Width();
  const auto stripe = [](int y) { return (y - 100) / 3 % 2 ? kMenu : kMark; };
  const auto shown = [](gfx::Pixel p) { return 0xFF000000u | p; };
  const gfx::PixelView rows = display_->Surface(main_, {0, 100, width, 160});
  ASSERT_EQ(rows.width, width);
  for (int y = 0; y < rows.height; ++y) std::fill_n(rows.Row(y), rows.width, stripe(100 + y));
  display_->Present(main_);
  display_->Wait(0);
  gfx::Bitmap shot = Shown(view->bounds, {width - 1, 159}, shown(stripe(159)));
  ASSERT_EQ(shot.Width(), width);
  for (int x : {0, 239, 240, 700, width - 1})
    for (int y : {100, 102, 103, 130, 159})
      EXPECT_EQ(shot.At(x, y), shown(stripe(y))) << x << "," << y;
  EXPECT_EQ(shot.At(700, 99), kBackgroundShown);
  EXPECT_EQ(shot.At(700, 160), kBackgroundShown);
  std::size_t held = 0;
  for (int i = 0; i < 20; ++i) {
    display_->Wait(50);
    Event e;
    while (display_->NextEvent(e)) {
    }
    const std::vector<std::size_t> sizes = WindowMemorySizes();
    held = std::accumulate(sizes.begin(), sizes.end(), std::size_t{0});
    if (held <= 64 * 1024) break;
  }
  EXPECT_LE(held, 64u * 1024) << "for rows of " << width * 60 * sizeof(gfx::Pixel) << " bytes";

  display_->Fill(main_, {300, 110, 310, 120}, kBackground);
  display_->Wait(0);
  shot = Shown(view->bounds, {305, 115}, kBackgroundShown);
  for (int x : {240, 299, 310, 479})
    for (int y : {100, 110, 119, 159}) EXPECT_EQ(shot.At(x, y), shown(stripe(y))) << x << "," << y;
  EXPECT_EQ(shot.At(309, 119), kBackgroundShown);
  EXPECT_EQ(display_->Picture(main_).At(305, 115), kBackground);
  EXPECT_EQ(display_->Picture(main_).At(700, 103), stripe(103));
}

// A listener failing as painting does when there is no memory for a window's picture, and one
// counting the events after it.
const wl_callback_listener kFailingListener = {
    Guarded([](void*, wl_callback* callback, std::uint32_t) {
      wl_callback_destroy(callback);
      throw Exception("cannot create window memory");
    }),
};
const wl_callback_listener kCountingListener = {
    Guarded([](void* count, wl_callback* callback, std::uint32_t) {
      wl_callback_destroy(callback);
      ++*static_cast<int*>(count);
    }),
};

TEST_F(WaylandBackendTest, WhatAListenerThrowsReachesTheProgramOnceTheEventsAreHandled) {
  ShowMainWindow();
  wl_display* connection = display_->Globals().display;
  int after = 0;
  wl_callback_add_listener(wl_display_sync(connection), &kFailingListener, nullptr);
  wl_callback_add_listener(wl_display_sync(connection), &kCountingListener, &after);
  std::string failure;
  for (int i = 0; i < 50 && failure.empty(); ++i) {
    try {
      display_->Wait(100);
      Drain();
    } catch (const Exception& e) {
      failure = e.what();
      // The failure did not cut the dispatch short: what came with it was handled.
      EXPECT_EQ(after, 1);
    }
  }
  EXPECT_EQ(failure, "cannot create window memory");
  // The session goes on: the window is still ours to paint.
  Paint(main_);
  display_->Flush();
  const std::optional<SwayView> view = MainView();
  ASSERT_TRUE(view);
  EXPECT_EQ(Shown(view->bounds, {10, 10}, kMarkShown).At(10, 10), kMarkShown);
  Event e;
  while (display_->NextEvent(e)) EXPECT_NE(e.type, EventType::Quit);
}

// The title bar the compositor draws, and libdecor's (which, on a compositor that offers its
// own, asks for that one): the window maps either way and its close box asks to close.
class WaylandDecorationsTest : public WaylandBackendTest,
                               public ::testing::WithParamInterface<bool> {
 protected:
  WaylandOptions Options() const override { return {.clientSideDecorations = GetParam()}; }
};

TEST_P(WaylandDecorationsTest, TheWindowMapsAndItsCloseBoxAsksToClose) {
#ifdef __SANITIZE_ADDRESS__
  // libdecor 0.1 never frees one protocol object of each window it decorates.
  const __lsan::ScopedDisabler libdecorsOwnLeak;
#endif
  const WindowId w = ShowMainWindow();
  const std::optional<SwayView> view = MainView();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->appId, "comandos");
  const gfx::Bitmap shot = Shown(view->bounds, {10, 10}, kMarkShown);
  ASSERT_GT(shot.Width(), 10);
  EXPECT_EQ(shot.At(10, 10), kMarkShown);
  ASSERT_TRUE(sway_.Command("[app_id=comandos] kill"));
  ASSERT_TRUE(Pump([&](const Event& e) { return e.type == EventType::CloseRequest; }));
  EXPECT_EQ(events_.back().window, w);
}

INSTANTIATE_TEST_SUITE_P(TitleBars, WaylandDecorationsTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "Libdecor" : "Compositor";
                         });

TEST_F(WaylandBackendTest, LosingTheCompositorEndsTheSession) {
  ShowMainWindow();
  sway_.Kill();
  ASSERT_TRUE(Pump([](const Event& e) { return e.type == EventType::Quit; }));
  // A wait for anything else ends there, as nothing else is coming.
  EXPECT_FALSE(PumpUntil(*display_, [](const Event&) { return false; }));
  // And every call after it is harmless.
  WindowParams params;
  const WindowId w = display_->CreateWindow(params);
  display_->Show(w, ShowState::Normal, true);
  display_->Fill(w, {0, 0, 10, 10}, kBackground);
  display_->Wait(-1);
  Event e;
  EXPECT_TRUE(display_->NextEvent(e));
  EXPECT_EQ(e.type, EventType::Quit);
}

}  // namespace
}  // namespace backend
