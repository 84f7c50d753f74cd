// Drags among our own windows through the data device, on a private sway: the compositor says
// which window the pointer is over and where, though the program never knows where they are.
#include <signal.h>
#include <sys/resource.h>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/backend/wayland/WaylandBackend.h"
#include "tests/platform/backend/wayland/SwayServer.h"

namespace backend {
namespace {

// While it lives, no file of the process may grow beyond a few bytes: memory for a window's
// picture cannot be sized (and the kernel's signal for that is ignored, as the limit is ours).
class NoRoomForPictures {
 public:
  NoRoomForPictures() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = 16;
    setrlimit(RLIMIT_FSIZE, &limit);
    signal_ = signal(SIGXFSZ, SIG_IGN);
  }
  ~NoRoomForPictures() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, signal_);
  }
  NoRoomForPictures(const NoRoomForPictures&) = delete;
  NoRoomForPictures& operator=(const NoRoomForPictures&) = delete;

 private:
  rlimit saved_{};
  sighandler_t signal_ = SIG_DFL;
};

class WaylandDragTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sway_ = std::make_unique<SwayServer>();
    if (!sway_->Running()) GTEST_SKIP() << sway_->Failure();
    backend_ = std::make_unique<WaylandBackend>();
  }

  // A window painted in one colour whenever it is exposed; shown unless it is an icon.
  WindowId Window(const std::string& title, gfx::Pixel colour, bool show = true,
                  bool resizable = true) {
    WindowParams params;
    params.bounds = gfx::Rect::FromXYWH(0, 0, 120, 40);
    params.title = title;
    params.resizable = resizable;
    const WindowId w = backend_->CreateWindow(params);
    colours_[w] = colour;
    if (show) {
      backend_->Show(w, ShowState::Normal, true);
      EXPECT_TRUE(Await([&](const Event& e) { return e.type == EventType::Activated; }));
    }
    return w;
  }

  bool Await(const std::function<bool(const Event&)>& done) {
    return PumpUntil(
        *backend_,
        [&](const Event& e) {
          if (e.type == EventType::Expose) Paint(e.window);
          return done(e);
        },
        &events_);
  }
  void Paint(WindowId w) {
    if (!colours_.count(w)) return;
    const gfx::Rect b = backend_->Bounds(w);
    backend_->Fill(w, {0, 0, b.Width(), b.Height()}, colours_[w]);
    backend_->Wait(0);
  }
  std::optional<SwayView> View(const std::string& title) {
    for (const SwayView& v : sway_->Views())
      if (v.title == title) return v;
    return {};
  }
  // Presses the left button at a point of the screen, over window.
  void PressOn(WindowId window, gfx::Point at) {
    sway_->MovePointer(at);
    sway_->Press(MouseButton::Left);
    ASSERT_TRUE(Await(
        [&](const Event& e) { return e.type == EventType::MouseDown && e.window == window; }));
  }
  // Releases the left button once the compositor has taken our answers to the drag so far: the
  // release comes on a connection of its own, and might otherwise overtake them.
  void Drop() {
    backend_->Flush();
    sway_->Release(MouseButton::Left);
  }
  const Event* Last(EventType type) {
    for (auto e = events_.rbegin(); e != events_.rend(); ++e)
      if (e->type == type) return &*e;
    return nullptr;
  }

  std::unique_ptr<SwayServer> sway_;
  std::unique_ptr<WaylandBackend> backend_;
  std::map<WindowId, gfx::Pixel> colours_;
  std::vector<Event> events_;
};

TEST_F(WaylandDragTest, ADragIsToldOverEachOfOurWindowsInItsCoordinatesAndDropsOnTheLast) {
  const WindowId from = Window("from", 0xFF2266AA);
  const WindowId to = Window("to", 0xFFAA6622);
  std::optional<SwayView> fromView, toView;
  ASSERT_TRUE(Await([&](const Event&) {
    fromView = View("from");
    toView = View("to");
    return fromView && toView && fromView->bounds.left != toView->bounds.left;
  }));
  PressOn(from, fromView->bounds.TopLeft() + gfx::Point{30, 20});
  events_.clear();
  backend_->StartDrag(from, {});
  ASSERT_TRUE(Await([&](const Event& e) { return e.type == EventType::DragEnter; }));
  EXPECT_EQ(Last(EventType::DragEnter)->window, from);
  EXPECT_EQ(Last(EventType::DragEnter)->pos, (gfx::Point{30, 20}));

  sway_->MovePointer(toView->bounds.TopLeft() + gfx::Point{55, 44});
  ASSERT_TRUE(Await([&](const Event& e) {
    return (e.type == EventType::DragEnter || e.type == EventType::DragMove) && e.window == to;
  }));
  EXPECT_NE(Last(EventType::DragLeave), nullptr);
  EXPECT_EQ(Last(EventType::DragLeave)->window, from);
  sway_->MovePointer(toView->bounds.TopLeft() + gfx::Point{60, 50});
  ASSERT_TRUE(Await([&](const Event& e) {
    return e.type == EventType::DragMove && e.window == to && e.pos == gfx::Point{60, 50};
  }));
  Drop();
  ASSERT_TRUE(Await([&](const Event& e) { return e.type == EventType::DragDrop; }));
  EXPECT_EQ(Last(EventType::DragDrop)->window, to);
  EXPECT_EQ(Last(EventType::DragDrop)->pos, (gfx::Point{60, 50}));
  // The pointer is the program's again, with no button held.
  events_.clear();
  sway_->MovePointer(toView->bounds.TopLeft() + gfx::Point{20, 20});
  ASSERT_TRUE(Await([&](const Event& e) { return e.type == EventType::MouseMove; }));
  EXPECT_EQ(Last(EventType::MouseMove)->shift & kLeftButton, 0u);
}

TEST_F(WaylandDragTest, ADropOverNoneOfOurWindowsIsToldAsSuchAndTheIconIsNoWindowOfItsOwn) {
  // Of a fixed size, it floats in the middle, leaving the rest of the screen to none of ours.
  const WindowId from = Window("from", 0xFF2266AA, true, false);
  std::optional<SwayView> fromView;
  ASSERT_TRUE(Await([&](const Event&) {
    fromView = View("from");
    return fromView && fromView->floating && fromView->bounds.Width() == 120;
  }));
  const WindowId icon = Window("icon", 0xFF33CC33, false);
  PressOn(from, fromView->bounds.TopLeft() + gfx::Point{10, 10});
  backend_->StartDrag(from, {icon, {5, 5}});
  // Shown once the press has become a drag, as the program does: drawn, but no window.
  backend_->Show(icon, ShowState::Normal, false);
  sway_->MovePointer(fromView->bounds.TopLeft() + gfx::Point{20, 12});
  ASSERT_TRUE(Await([&](const Event& e) {
    return e.type == EventType::DragMove && e.window == from && e.pos == gfx::Point{20, 12};
  }));
  sway_->MovePointer({5, 5});
  ASSERT_TRUE(Await([&](const Event& e) { return e.type == EventType::DragLeave; }));
  EXPECT_EQ(sway_->Views().size(), 1u);
  Drop();
  ASSERT_TRUE(Await([&](const Event& e) { return e.type == EventType::DragDrop; }));
  EXPECT_EQ(Last(EventType::DragDrop)->window, kNoWindow);
}

TEST_F(WaylandDragTest, AnIconThereIsNoMemoryForLeavesTheDragGoingOn) {
  const WindowId from = Window("from", 0xFF2266AA, true, false);
  std::optional<SwayView> fromView;
  ASSERT_TRUE(Await([&](const Event&) {
    fromView = View("from");
    return fromView && fromView->floating && fromView->bounds.Width() == 120;
  }));
  const WindowId icon = Window("icon", 0xFF33CC33, false);
  Paint(icon);
  PressOn(from, fromView->bounds.TopLeft() + gfx::Point{10, 10});
  {
    const NoRoomForPictures full;
    backend_->StartDrag(from, {icon, {5, 5}});
    ASSERT_TRUE(Await([&](const Event& e) { return e.type == EventType::DragEnter; }));
  }
  sway_->MovePointer(fromView->bounds.TopLeft() + gfx::Point{20, 12});
  ASSERT_TRUE(Await([&](const Event& e) {
    return e.type == EventType::DragMove && e.window == from && e.pos == gfx::Point{20, 12};
  }));
  Drop();
  ASSERT_TRUE(Await([&](const Event& e) { return e.type == EventType::DragDrop; }));
  EXPECT_EQ(Last(EventType::DragDrop)->window, from);
}

}  // namespace
}  // namespace backend
