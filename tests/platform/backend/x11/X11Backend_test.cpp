/*
 * Runs X11Backend against an Xvfb server and checks both ends: the events and state the backend
 * tells the program, and the properties, geometry, stacking and pixels the server holds, read
 * through XvfbServer. Tests make windows, pump events until the awaited one comes, and make a
 * round trip before looking at the server, since requests are otherwise still on their way. Real
 * input comes from xdotool, while events that another client sends come from XvfbServer, and
 * several tests check that the two are told apart. The last tests take the server or a window away
 * and expect a Quit event in place of a crash or an endless wait.
 */
#include "platform/backend/x11/X11Backend.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <thread>
#include <tuple>

#include "platform/backend/VirtualKeys.h"
#include "platform/core/Exception.h"
#include "tests/platform/backend/x11/XvfbServer.h"

namespace backend {
namespace {

// Pixels are 0xRRGGBB, the order the 16-bit test further down converts from.
constexpr gfx::Pixel kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF;

class X11BackendTest : public ::testing::Test {
 protected:
  // A skip here returns before the backend is made and keeps the test's body from running, so no
  // test sees a null backend_.
  void SetUp() override {
    if (!server_.Running()) GTEST_SKIP() << "Xvfb is not installed";
    backend_ = std::make_unique<X11Backend>();
  }

  // A shown, exposed window.
  WindowId Shown(gfx::Rect bounds, WindowKind kind = WindowKind::Normal,
                 WindowId owner = kNoWindow) {
    WindowParams params;
    params.kind = kind;
    params.bounds = bounds;
    params.owner = owner;
    const WindowId w = backend_->CreateWindow(params);
    backend_->Show(w, ShowState::Normal, true);
    // Expects rather than asserts, because gtest's fatal checks can only stand in functions that
    // return void and this one returns the window.
    EXPECT_TRUE(PumpUntil(
        *backend_, [&](const Event& e) { return e.type == EventType::Expose && e.window == w; }));
    Sync();  // exposed may be told before the server has mapped it
    return w;
  }

  // A round trip: the server has done everything asked before it.
  void Sync() { backend_->PointerPosition(); }

  void Fill(WindowId w, gfx::Rect r, gfx::Pixel p) {
    // The view is cut to the window, so the loop goes by the view's size and not by the size of
    // the rectangle asked for.
    const gfx::PixelView view = backend_->Surface(w, r);
    for (int y = 0; y < view.height; ++y) std::fill_n(view.Row(y), view.width, p);
  }

  // The events that come of running a tool that sends input.
  std::vector<Event> EventsOf(const std::vector<std::string>& argv) {
    std::vector<Event> events;
    // The backend has to go on handling events while the tool runs, so the tool is run with
    // pumping. What is still on its way when the tool ends is fetched by the round trip and the
    // loop after it; without them the last events would turn up in the next step of the test.
    RunPumping(*backend_, argv, {}, &events);
    Sync();  // the tool's input has reached us
    Event e;
    while (backend_->NextEvent(e)) events.push_back(e);
    return events;
  }

  // Types keys on the focused window; the key events that come of them.
  std::vector<Event> Type(const std::vector<std::string>& keys) {
    // Each entry is a key or a chord such as "shift+a", pressed and released in turn. A chord also
    // yields the events of its modifier keys, which stay in the result.
    std::vector<std::string> argv = {"xdotool", "key", "--delay", "0"};
    argv.insert(argv.end(), keys.begin(), keys.end());
    std::vector<Event> events = EventsOf(argv);
    std::erase_if(events, [](const Event& e) {
      return e.type != EventType::KeyDown && e.type != EventType::KeyUp;
    });
    return events;
  }

  // The server is declared first, so it is constructed before the backend that connects to it and
  // destroyed after it. The other order would take the server away under a live connection at the
  // end of each test.
  XvfbServer server_;
  std::unique_ptr<X11Backend> backend_;
};

// Needs no server, hence no fixture. The constructor has to throw an Exception whose message gives
// both the reason and the display that was tried.
TEST(X11BackendOpen, MissingDisplayIsAClearError) {
  try {
    X11Backend backend(":64999");
    FAIL() << "opened a display that does not exist";
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("cannot open display"), std::string::npos) << e.Message();
    EXPECT_NE(e.Message().find(":64999"), std::string::npos) << e.Message();
  }
}

// Present copies the lent part and nothing else, over shared memory on this machine and through
// the connection from elsewhere. The server may copy after Present returns: lending the same
// buffer again waits for it.
// The case name of a test run over both kinds of connection.
std::string LocalOrRemote(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Remote" : "Local";
}

// The parameter is true for a connection over TCP and false for a local one.
class X11PresentTest : public ::testing::TestWithParam<bool> {};

// Paints parts of a window and looks at what the server shows.
void ExpectOnlyTheDamagedRectanglesShown(XvfbServer& server, X11Backend& backend) {
  WindowParams params;
  params.bounds = gfx::Rect::FromXYWH(50, 40, 200, 100);
  const WindowId w = backend.CreateWindow(params);
  backend.Show(w, ShowState::Normal, false);
  // A fatal failure here leaves only this function and not the test that called it, so the callers
  // have nothing after the call that depends on it.
  ASSERT_TRUE(PumpUntil(backend, [&](const Event& e) { return e.type == EventType::Expose; }));

  // Lends a part, fills it and presents it. The view is returned for its size alone: once
  // presented, its pixels are not to be touched again without a new call to Surface.
  const auto paint = [&](gfx::Rect part, gfx::Pixel p) {
    const gfx::PixelView view = backend.Surface(w, part);
    for (int y = 0; y < view.height; ++y) std::fill_n(view.Row(y), view.width, p);
    backend.Present(w);
    return view;
  };
  const gfx::PixelView whole = paint({0, 0, 200, 100}, kRed);
  ASSERT_EQ(whole.width, 200);
  ASSERT_EQ(whole.height, 100);
  // The four numbers are left, top, right and bottom, with right and bottom outside: this paints x
  // 30 to 59 and y 10 to 19. That is why pixel (59, 19) is expected blue below and (60, 19) still
  // red.
  paint({30, 10, 60, 20}, kBlue);
  // Reaches far past the window on purpose. From (190, 90) only 200 - 190 = 10 columns and 100 -
  // 90 = 10 rows are left.
  const gfx::PixelView corner = paint({190, 90, 400, 400}, kGreen);
  EXPECT_EQ(corner.width, 10);  // cut to the window
  EXPECT_EQ(corner.height, 10);
  // More parts in a row than there are buffers: each is drawn once the server has copied the
  // one before from the same buffer.
  static constexpr gfx::Pixel kRows[] = {0x102030, 0x405060, 0x708090, 0xA0B0C0, 0xD0E0F0};
  // Five strips at y 40, 50, 60, 70 and 80, each 10 high and covering x 100 to 179. Each has its
  // own colour, so a buffer reused before the server had copied it would show a later strip's
  // colour in an earlier place.
  for (int i = 0; i < 5; ++i) paint(gfx::Rect::FromXYWH(100, 40 + 10 * i, 80, 10), kRows[i]);
  backend.PointerPosition();  // a round trip: the server has copied

  const unsigned long xid = backend.NativeWindow(w);
  EXPECT_EQ(server.PixelAt(xid, 30, 10), kBlue);
  EXPECT_EQ(server.PixelAt(xid, 59, 19), kBlue);
  EXPECT_EQ(server.PixelAt(xid, 60, 19), kRed);
  EXPECT_EQ(server.PixelAt(xid, 0, 0), kRed);
  EXPECT_EQ(server.PixelAt(xid, 189, 89), kRed);
  EXPECT_EQ(server.PixelAt(xid, 199, 99), kGreen);
  // Looks at the first and last pixel of each strip. For i = 2 these are (100, 60) and (179, 69).
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(server.PixelAt(xid, 100, 40 + 10 * i), kRows[i]);
    EXPECT_EQ(server.PixelAt(xid, 179, 49 + 10 * i), kRows[i]);
  }
  EXPECT_EQ(server.PixelAt(xid, 180, 40), kRed);
}

TEST_P(X11PresentTest, ShowsOnlyTheDamagedRectangles) {
  const bool remote = GetParam();
  XvfbServer server({.listenTcp = remote});
  if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed";
  X11Backend backend(remote ? server.TcpDisplay() : "");
  // Makes sure each run takes the path it is meant to test; otherwise both could paint by the same
  // path and still pass.
  EXPECT_EQ(backend.UsesSharedMemory(), !remote);
  ExpectOnlyTheDamagedRectanglesShown(server, backend);
}

// A server on this machine that cannot attach our memory is sent the pixels instead.
TEST(X11PresentApartTest, ShowsOnlyTheDamagedRectanglesCopiedThroughTheConnection) {
  XvfbServer server({.ownSharedMemory = true});
  if (!server.Running()) GTEST_SKIP() << "Xvfb cannot run with shared memory of its own here";
  X11Backend backend;
  EXPECT_FALSE(backend.UsesSharedMemory());
  ExpectOnlyTheDamagedRectanglesShown(server, backend);
}

// Bool() gives false and then true, and LocalOrRemote turns them into the endings of the test
// names, as in ShowsOnlyTheDamagedRectangles/Local.
INSTANTIATE_TEST_SUITE_P(LocalAndRemote, X11PresentTest, ::testing::Bool(), LocalOrRemote);

// With no window manager running, the backend itself has to size the window to the screen and
// remember the bounds to go back to.
TEST_F(X11BackendTest, MaximizedWithoutManagerFillsTheScreenAndRestores) {
  const gfx::Rect normal = gfx::Rect::FromXYWH(100, 80, 400, 300);
  WindowParams params;
  params.bounds = normal;
  const WindowId w = backend_->CreateWindow(params);
  backend_->Show(w, ShowState::Maximized, true);
  const gfx::Rect screen{0, 0, 1280, 1024};
  // Read with no pumping before it: Show must have queued the Configure itself, ahead of anything
  // the server says. A program that drew before learning the size would draw for the old one.
  Event configure;
  ASSERT_TRUE(backend_->NextEvent(configure));  // the program learns the new size at once
  EXPECT_EQ(configure.type, EventType::Configure);
  EXPECT_EQ(configure.rect, screen);
  EXPECT_EQ(backend_->ScreenSize(), screen.GetSize());
  EXPECT_EQ(backend_->Bounds(w), screen);
  // The window is now 1280 wide, so of the 200 columns asked for from x 1200 only 80 remain. After
  // the restore the same kind of request, from x 300 in a window 400 wide, gives 100.
  EXPECT_EQ(backend_->Surface(w, {1200, 0, 1400, 10}).width, 80);  // cut at the right edge
  ASSERT_TRUE(PumpUntil(*backend_, [](const Event& e) { return e.type == EventType::Expose; }));
  EXPECT_EQ(server_.Geometry(backend_->NativeWindow(w)), screen);

  backend_->Show(w, ShowState::Normal, true);
  EXPECT_EQ(backend_->Bounds(w), normal);
  std::vector<Event> events;
  ASSERT_TRUE(PumpUntil(
      *backend_, [](const Event& e) { return e.type == EventType::Expose; }, &events));
  // The Configure may stand anywhere among the events up to the Expose, so it is searched for
  // rather than expected first.
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const Event& e) {
    return e.type == EventType::Configure && e.rect == normal;
  }));
  EXPECT_EQ(server_.Geometry(backend_->NativeWindow(w)), normal);
  EXPECT_EQ(backend_->Surface(w, {300, 0, 500, 10}).width, 100);
}

TEST_F(X11BackendTest, ANoticeOfAnotherClientsMakingMovesAWindowButNeverSizesIt) {
  const WindowId w = Shown(gfx::Rect::FromXYWH(100, 80, 400, 300));
  const unsigned long xid = backend_->NativeWindow(w);
  // Window managers send such notices to tell a window its position on the screen. The position is
  // therefore believed, but the size of 32767 by 32767 claimed here is not, and the window stays
  // 400 by 300.
  server_.SendConfigureNotice(xid, gfx::Rect::FromXYWH(5, 6, 32767, 32767));
  std::vector<Event> events;
  ASSERT_TRUE(PumpUntil(
      *backend_, [](const Event& e) { return e.type == EventType::Configure; }, &events));
  EXPECT_EQ(events.back().rect, gfx::Rect::FromXYWH(5, 6, 400, 300));
  EXPECT_EQ(backend_->Bounds(w), gfx::Rect::FromXYWH(5, 6, 400, 300));

  // A real size beyond the screen's is kept to the screen's.
  server_.ResizeFromOutside(xid, 5000, 4000);
  events.clear();
  ASSERT_TRUE(PumpUntil(
      *backend_, [](const Event& e) { return e.type == EventType::Configure; }, &events));
  // The window really is 5000 by 4000 on the server now. Bounds and Surface keep to the screen's
  // 1280 by 1024, which also limits how large a drawing buffer can be asked for.
  EXPECT_EQ(backend_->Bounds(w).GetSize(), (gfx::Size{1280, 1024}));
  EXPECT_EQ(backend_->Surface(w, {0, 0, 6000, 6000}).height, 1024);
}

TEST_F(X11BackendTest, AnEmptyAreaLendsAnEmptyView) {
  const WindowId w = Shown(gfx::Rect::FromXYWH(100, 80, 400, 300));
  for (int pass = 0; pass < 2; ++pass) {  // with the buffers still unmade, then made
    // Left equals right here, and top equals bottom in the next line, so one area has no width and
    // the other no height. Both must give null pixels rather than a view of some other part.
    EXPECT_EQ(backend_->Surface(w, {10, 10, 10, 50}).pixels, nullptr);
    EXPECT_EQ(backend_->Surface(w, {10, 10, 50, 10}).pixels, nullptr);
    backend_->Present(w);  // nothing lent: nothing shown
    // The first area with a size, 50 - 10 = 40 wide. In the first pass it is what makes the
    // buffers, so the second pass asks for the empty areas with buffers at hand.
    EXPECT_EQ(backend_->Surface(w, {10, 10, 50, 20}).width, 40);
    backend_->Present(w);
  }
}

// A 16-bit screen takes the pixels converted, over shared memory and over the connection.
class X11SixteenBitTest : public ::testing::TestWithParam<bool> {};

TEST_P(X11SixteenBitTest, PixelsAreConvertedAsTheyArePresented) {
  const bool remote = GetParam();
  XvfbServer server({.listenTcp = remote, .depth = 16});
  if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed";
  X11Backend backend(remote ? server.TcpDisplay() : "");
  WindowParams params;
  params.bounds = gfx::Rect::FromXYWH(0, 0, 64, 32);
  const WindowId w = backend.CreateWindow(params);
  backend.Show(w, ShowState::Normal, false);
  ASSERT_TRUE(PumpUntil(backend, [&](const Event& e) { return e.type == EventType::Expose; }));
  const gfx::PixelView view = backend.Surface(w, {0, 0, 64, 32});
  ASSERT_EQ(view.width, 64);
  // The left half is grey and the right half blue, so a mistake in the row length or in the place
  // of a pixel shows at the border between x 31 and x 32.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) view.Row(y)[x] = x < 32 ? 0xD4D0C8 : 0x0000FF;
  backend.Present(w);
  backend.PointerPosition();  // a round trip: the server has copied
  const unsigned long xid = backend.NativeWindow(w);
  // Red and blue keep their upper five bits and green its upper six. For 0xD4D0C8 that is 26, 52
  // and 25, which packed together give 0xD699. Pure blue keeps only its five bits, 0x1F.
  EXPECT_EQ(server.PixelAt(xid, 0, 0), (0xD4u >> 3) << 11 | (0xD0u >> 2) << 5 | 0xC8u >> 3);
  EXPECT_EQ(server.PixelAt(xid, 31, 31), server.PixelAt(xid, 0, 0));
  EXPECT_EQ(server.PixelAt(xid, 32, 0), 0x1Fu);
  EXPECT_EQ(server.PixelAt(xid, 63, 31), 0x1Fu);
}

INSTANTIATE_TEST_SUITE_P(LocalAndRemote, X11SixteenBitTest, ::testing::Bool(), LocalOrRemote);

TEST_F(X11BackendTest, MovesAskedInARowAreNotReportedBackOneByOne) {
  WindowParams params;
  params.bounds = gfx::Rect::FromXYWH(0, 0, 200, 100);
  const WindowId w = backend_->CreateWindow(params);
  // The bounds change twice before the program reads an event: to 728 by 480 and then to the whole
  // screen. The server has a notice for each change, and passing on an older one would have the
  // program lay itself out for a size that is already gone.
  backend_->SetBounds(w, gfx::Rect::FromXYWH(276, 272, 728, 480));
  backend_->Show(w, ShowState::Maximized, true);
  const gfx::Rect screen{0, 0, 1280, 1024};
  std::vector<Event> events;
  ASSERT_TRUE(PumpUntil(
      *backend_, [](const Event& e) { return e.type == EventType::Expose; }, &events));
  // Any Configure that comes must be the final one. The check of Bounds after the loop covers the
  // state itself.
  for (const Event& e : events) {
    if (e.type == EventType::Configure) {
      EXPECT_EQ(e.rect, screen);
    }
  }
  EXPECT_EQ(backend_->Bounds(w), screen);
}

TEST_F(X11BackendTest, WindowKindsTellTheManagerWhatTheyAre) {
  const WindowId main = Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  // _MOTIF_WM_HINTS as flags, functions and decorations; empty when the manager decides.
  using Motif = std::vector<unsigned long>;
  // The first five fields are what the program asks for and the rest is what the manager should
  // find: the type, whether the manager is bypassed, the Motif hints, and the input field of
  // WM_HINTS.
  struct Case {
    const char* name;
    WindowKind kind;
    bool decorated;
    bool resizable;
    bool staysAboveOwner;
    const char* type;
    bool overrideRedirect;
    Motif motif;
    bool takesFocus;
  };
  // In the Motif values the flags 3 say that both functions and decorations are given. Functions
  // are resize 2, move 4 and close 32, so 38 with resizing and 36 without. Decorations are border
  // 2, resize handles 4, title 8 and menu 16, so 30 and 26. The floating bar gives decorations
  // alone, flag 2, and asks for none.
  const Case cases[] = {
      // Move, resize and close; border, resize handles, title and window menu.
      {"dialog",
       WindowKind::Dialog,
       true,
       true,
       true,
       "_NET_WM_WINDOW_TYPE_DIALOG",
       false,
       {3, 38, 30},
       true},
      {"message box",
       WindowKind::Dialog,
       true,
       false,
       true,
       "_NET_WM_WINDOW_TYPE_DIALOG",
       false,
       {3, 36, 26},
       true},
      {"dialog beside its owner",
       WindowKind::Dialog,
       true,
       true,
       false,
       "_NET_WM_WINDOW_TYPE_NORMAL",
       false,
       {3, 38, 30},
       true},
      {"floating bar",
       WindowKind::Utility,
       false,
       true,
       true,
       "_NET_WM_WINDOW_TYPE_UTILITY",
       false,
       {2, 0, 0},
       false},
      {"menu",
       WindowKind::DropdownMenu,
       false,
       false,
       true,
       "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
       true,
       {},
       true},
      {"context menu",
       WindowKind::PopupMenu,
       false,
       false,
       true,
       "_NET_WM_WINDOW_TYPE_POPUP_MENU",
       true,
       {},
       true},
      {"tooltip",
       WindowKind::Tooltip,
       false,
       false,
       true,
       "_NET_WM_WINDOW_TYPE_TOOLTIP",
       true,
       {},
       true},
  };
  // A plain window is the baseline: it has the normal type, belongs to no other window and leaves
  // its frame to the manager.
  const unsigned long mainX = backend_->NativeWindow(main);
  EXPECT_EQ(server_.AtomNames(server_.Property32(mainX, "_NET_WM_WINDOW_TYPE")),
            std::vector<std::string>{"_NET_WM_WINDOW_TYPE_NORMAL"});
  EXPECT_TRUE(server_.Property32(mainX, "WM_TRANSIENT_FOR").empty());
  EXPECT_TRUE(server_.Property32(mainX, "_MOTIF_WM_HINTS").empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowParams params;
    params.kind = c.kind;
    params.bounds = gfx::Rect::FromXYWH(10, 10, 100, 50);
    params.owner = main;
    params.decorated = c.decorated;
    params.resizable = c.resizable;
    params.staysAboveOwner = c.staysAboveOwner;
    params.title = "Configuração";
    // The window is never shown. A manager reads these properties when a window maps, so they have
    // to be there from its making on.
    const unsigned long x = backend_->NativeWindow(backend_->CreateWindow(params));
    Sync();
    EXPECT_EQ(server_.AtomNames(server_.Property32(x, "_NET_WM_WINDOW_TYPE")),
              std::vector<std::string>{c.type});
    EXPECT_EQ(server_.IsOverrideRedirect(x), c.overrideRedirect);
    // WM_TRANSIENT_FOR makes a manager keep a window above its owner, so a window that should not
    // stay above must not have it, even though its owner is set.
    EXPECT_EQ(server_.Property32(x, "WM_TRANSIENT_FOR"),
              c.staysAboveOwner ? std::vector<unsigned long>{mainX} : std::vector<unsigned long>{});
    Motif motif = server_.Property32(x, "_MOTIF_WM_HINTS");
    // The property holds flags, functions, decorations, input mode and status. Only the first
    // three are compared, and an absent property stays an empty list.
    if (motif.size() == 5) motif.resize(3);  // no input mode or status
    EXPECT_EQ(motif, c.motif);
    const std::vector<unsigned long> hints = server_.Property32(x, "WM_HINTS");
    // The first value says which fields count and the second is the input field. Checking the flag
    // first matters: without it a manager would not look at the input field at all.
    ASSERT_GE(hints.size(), 2u);
    EXPECT_TRUE(hints[0] & 1);  // InputHint
    EXPECT_EQ(hints[1] != 0, c.takesFocus);
    const std::vector<std::string> states =
        server_.AtomNames(server_.Property32(x, "_NET_WM_STATE"));
    // Each case has an owner, and none of these windows is to get a taskbar button of its own, not
    // even the dialog that does not stay above.
    EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end());
    // Two names, each ended by a null byte: 9 + 9 = 18 bytes. The length is given because a string
    // made from the literal alone would stop at the first null.
    EXPECT_EQ(server_.PropertyText(x, "WM_CLASS"), std::string("comandos\0Comandos\0", 18));
    EXPECT_EQ(server_.PropertyText(x, "_NET_WM_NAME"), "Configuração");
    // The older name property is in Latin-1, one byte for ç and one for ã, while _NET_WM_NAME
    // above carries the same title as UTF-8.
    EXPECT_EQ(server_.PropertyText(x, "WM_NAME"), "Configura\xE7\xE3o");
  }
}

TEST_F(X11BackendTest, EveryWindowNamesTheProcessTheMachineAndOneClientLeaderAndGroup) {
  const WindowId main = Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  const WindowId dialog = Shown(gfx::Rect::FromXYWH(50, 50, 100, 80), WindowKind::Dialog, main);
  const WindowId floating = Shown(gfx::Rect::FromXYWH(50, 150, 100, 30), WindowKind::Utility, main);
  char host[256] = {};
  // The last byte is kept out of the call, so the name stays terminated even if it is cut to fit.
  gethostname(host, sizeof host - 1);
  const unsigned long leader =
      server_.Property32(backend_->NativeWindow(main), "WM_CLIENT_LEADER").at(0);
  // The leader is a window of its own that names itself as leader and is never mapped. It is thus
  // independent of the main window, and each window made here must point to the same one.
  EXPECT_NE(leader, backend_->NativeWindow(main));
  EXPECT_EQ(server_.Property32(leader, "WM_CLIENT_LEADER"), std::vector<unsigned long>{leader});
  EXPECT_FALSE(server_.IsMapped(leader));
  for (WindowId w : {main, dialog, floating}) {
    const unsigned long x = backend_->NativeWindow(w);
    SCOPED_TRACE(x);
    EXPECT_EQ(server_.Property32(x, "_NET_WM_PID"),
              std::vector<unsigned long>{static_cast<unsigned long>(getpid())});
    EXPECT_EQ(server_.PropertyText(x, "WM_CLIENT_MACHINE"), host);
    EXPECT_EQ(server_.Property32(x, "WM_CLIENT_LEADER"), std::vector<unsigned long>{leader});
    const std::vector<unsigned long> hints = server_.Property32(x, "WM_HINTS");
    // The full property has nine values; the group is the last of them and counts only if its flag
    // is set in the first.
    ASSERT_EQ(hints.size(), 9u);
    EXPECT_TRUE(hints[0] & 64);  // WindowGroupHint
    EXPECT_EQ(hints[8], leader);
    // The program placed it: a position and size of the program's, not the user's.
    const std::vector<unsigned long> size = server_.Property32(x, "WM_NORMAL_HINTS");
    ASSERT_FALSE(size.empty());
    EXPECT_EQ(size[0] & (1 | 2 | 4 | 8), 4u | 8u);  // PPosition and PSize only
  }
}

// The manager weighs a window that maps against the user's latest key or button press before
// giving it the focus; a floating bar asks never to be given it.
TEST_F(X11BackendTest, WindowsTellTheTimeOfTheUsersLatestActionAndAFloatingBarAsksForNoFocus) {
  const WindowId main = Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  const unsigned long mainX = backend_->NativeWindow(main);
  EXPECT_TRUE(server_.Property32(mainX, "_NET_WM_USER_TIME").empty()) << "nothing done yet";
  const std::vector<Event> keys = Type({"a"});
  ASSERT_FALSE(keys.empty());
  const std::vector<unsigned long> typed = server_.Property32(mainX, "_NET_WM_USER_TIME");
  ASSERT_EQ(typed.size(), 1u);
  // Zero is no ordinary time here: it asks the manager not to focus the window when it maps, as
  // the floating bar does below.
  EXPECT_NE(typed[0], 0u);
  const WindowId dialog = Shown(gfx::Rect::FromXYWH(50, 50, 100, 80), WindowKind::Dialog, main);
  // The key was typed in the main window, but the dialog opened after it has to carry the same
  // time. Without it the manager could not tell that the user's own action brought the dialog up.
  EXPECT_EQ(server_.Property32(backend_->NativeWindow(dialog), "_NET_WM_USER_TIME"), typed);
  const WindowId floating = Shown(gfx::Rect::FromXYWH(50, 150, 100, 30), WindowKind::Utility, main);
  EXPECT_EQ(server_.Property32(backend_->NativeWindow(floating), "_NET_WM_USER_TIME"),
            std::vector<unsigned long>{0});
}

// Only the server's own events tell its time. A time another client sends, an hour ahead of the
// server's, would make the server refuse the clipboard taken at it (the copy would be lost), and
// would reach the manager as the time of the user's latest action.
TEST_F(X11BackendTest, TimesInEventsAnotherClientSendsNeitherLoseACopyNorTellTheUsersTime) {
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  if (!HaveProgram("xclip")) GTEST_SKIP() << "xclip is not installed";
  const unsigned long native = backend_->NativeWindow(Shown(gfx::Rect::FromXYWH(0, 0, 300, 200)));
  using Sent = XvfbServer::SentInput;
  // One round for each kind of event that carries a time, so that each place where the backend
  // takes a time from an event is tried.
  for (const Sent kind : {Sent::Key, Sent::Button, Sent::Motion, Sent::Crossing, Sent::Property}) {
    // The text differs from round to round, so a copy left from an earlier round cannot pass for
    // the new one.
    const std::string text = "exemplo " + std::to_string(static_cast<int>(kind));
    SCOPED_TRACE(text);
    server_.TakeSelection("CLIPBOARD");  // copied elsewhere: the copy must take it back
    // A real key press gives the backend a true server time, which is both the time to copy at and
    // the value the property must keep.
    ASSERT_FALSE(Type({"a"}).empty());
    const std::vector<unsigned long> typed = server_.Property32(native, "_NET_WM_USER_TIME");
    ASSERT_EQ(typed.size(), 1u);
    constexpr unsigned long kHourMs = 3600ul * 1000;
    server_.SendInput(native, kind, typed[0] + kHourMs);
    Sync();
    // The sent event has to be read before the copy, or its time could not have done any harm yet.
    for (Event e; backend_->NextEvent(e);) {
    }
    // The server ignores a claim to a selection whose time lies ahead of its own clock. Had the
    // backend believed the sent time, the other owner would keep the clipboard and xclip would get
    // something else.
    backend_->SetClipboardText(text);  // the copy the key asked for
    EXPECT_EQ(RunPumping(*backend_, {"xclip", "-o", "-selection", "clipboard"}), text);
    EXPECT_EQ(server_.Property32(native, "_NET_WM_USER_TIME"), typed);
  }
}

// A manager resizing the window asks for a number before each step and waits until the
// window's counter reaches it: that is once the size has come and the program has drawn, when it
// next waits for events.
TEST_F(X11BackendTest, AManagersResizeStepIsAnsweredOnceTheProgramHasDrawnAtTheNewSize) {
  const WindowId w = Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  const unsigned long x = backend_->NativeWindow(w);
  const std::vector<std::string> protocols =
      server_.AtomNames(server_.Property32(x, "WM_PROTOCOLS"));
  EXPECT_NE(std::find(protocols.begin(), protocols.end(), "_NET_WM_SYNC_REQUEST"), protocols.end());
  const std::vector<unsigned long> counter = server_.Property32(x, "_NET_WM_SYNC_REQUEST_COUNTER");
  ASSERT_EQ(counter.size(), 1u);
  EXPECT_EQ(server_.CounterValue(counter[0]), 0);

  // The message carries the low half first and then the high half. The low half has its top bit
  // set, so a backend that took it as signed while joining the two would spoil the high half. The
  // value expected is 5 * 2^32 + 0xFFFFFFF7.
  const std::int64_t step = (std::int64_t{5} << 32) | 0xFFFFFFF7;
  server_.SendProtocol(x, "_NET_WM_SYNC_REQUEST", static_cast<long>(0xFFFFFFF7), 5);
  // The program handles what came, draws, and waits for more.
  const auto idle = [&] {
    Sync();
    Event e;
    while (backend_->NextEvent(e)) {
    }
    // The call that counts: going back to wait is how the program shows it has finished drawing.
    // Zero means it does not block here.
    backend_->Wait(0);
  };
  idle();
  EXPECT_EQ(server_.CounterValue(counter[0]), 0) << "before the size has come";
  server_.Resize(x, 320, 220);
  // Stops as soon as the Configure is handed over, before the program waits again, so the counter
  // can be checked between the two conditions: the size has come but nothing is drawn yet.
  ASSERT_TRUE(PumpUntil(*backend_, [&](const Event& e) { return e.type == EventType::Configure; }));
  EXPECT_EQ(server_.CounterValue(counter[0]), 0) << "before the program has drawn";
  idle();
  EXPECT_EQ(server_.CounterValue(counter[0]), step);
  // Answered once: a size the manager did not pace leaves the counter.
  server_.Resize(x, 330, 230);
  // No number was asked for before this resize, so there is nothing to answer, and the counter
  // must neither go on nor be written again with something else.
  idle();
  EXPECT_EQ(server_.CounterValue(counter[0]), step);

  // Windows the manager does not resize have no counter.
  const WindowId menu = Shown(gfx::Rect::FromXYWH(10, 10, 50, 50), WindowKind::DropdownMenu);
  EXPECT_TRUE(
      server_.Property32(backend_->NativeWindow(menu), "_NET_WM_SYNC_REQUEST_COUNTER").empty());
}

TEST_F(X11BackendTest, IconTopmostAndMinimumSizeReachTheManager) {
  const WindowId w = Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  gfx::Bitmap icon(2, 1, 0xFF112233);
  icon.Set(1, 0, 0x00000000);
  backend_->SetIcon(w, {icon, gfx::Bitmap(1, 1, 0xFF445566)});
  backend_->SetTopmost(w, true);
  backend_->SetMinSize(w, {120, 90});
  Sync();
  const unsigned long x = backend_->NativeWindow(w);
  // Each image is its width, its height and then its pixels row by row, one after the other: 2, 1
  // and two pixels, followed by 1, 1 and one pixel. The clear pixel stays in as 0.
  EXPECT_EQ(server_.Property32(x, "_NET_WM_ICON"),
            (std::vector<unsigned long>{2, 1, 0xFF112233, 0, 1, 1, 0xFF445566}));
  const std::vector<std::string> states = server_.AtomNames(server_.Property32(x, "_NET_WM_STATE"));
  EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_ABOVE"), states.end());
  const std::vector<unsigned long> hints = server_.Property32(x, "WM_NORMAL_HINTS");
  // The least width and height are the sixth and seventh values, and they count only with their
  // flag set in the first.
  ASSERT_GE(hints.size(), 7u);
  EXPECT_TRUE(hints[0] & 16);  // PMinSize
  EXPECT_EQ(hints[5], 120u);
  EXPECT_EQ(hints[6], 90u);
}

TEST_F(X11BackendTest, CloseBoxBecomesCloseRequest) {
  const WindowId w = Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  server_.SendCloseRequest(backend_->NativeWindow(w));
  EXPECT_TRUE(PumpUntil(*backend_, [&](const Event& e) {
    return e.type == EventType::CloseRequest && e.window == w;
  }));
}

TEST_F(X11BackendTest, OwnedWindowsMinimizeAndRestoreWithTheirOwner) {
  const WindowId main = Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  const WindowId dialog = Shown(gfx::Rect::FromXYWH(50, 50, 100, 80), WindowKind::Dialog, main);
  // Only the owner is told to minimize, and later to return. The dialog has to follow both times,
  // on the server and in what IsVisible says, since no manager is there to do it.
  backend_->Show(main, ShowState::Minimized, false);
  Sync();
  EXPECT_FALSE(server_.IsMapped(backend_->NativeWindow(main)));
  EXPECT_FALSE(server_.IsMapped(backend_->NativeWindow(dialog)));
  EXPECT_FALSE(backend_->IsVisible(dialog));
  backend_->Show(main, ShowState::Normal, true);
  Sync();
  EXPECT_TRUE(server_.IsMapped(backend_->NativeWindow(main)));
  EXPECT_TRUE(server_.IsMapped(backend_->NativeWindow(dialog)));
  EXPECT_TRUE(backend_->IsVisible(dialog));
  // Hiding the dialog itself still works after it went away and came back with its owner.
  backend_->Hide(dialog);
  Sync();
  EXPECT_FALSE(server_.IsMapped(backend_->NativeWindow(dialog)));
}

TEST_F(X11BackendTest, WithoutManagerActivatingAWindowLeavesItsOwnedAndTopmostWindowsAbove) {
  const WindowId main = Shown(gfx::Rect::FromXYWH(0, 0, 600, 400));
  const WindowId floating = Shown(gfx::Rect::FromXYWH(50, 50, 100, 40), WindowKind::Utility, main);
  backend_->SetTopmost(floating, true);
  const WindowId dialog = Shown(gfx::Rect::FromXYWH(100, 100, 200, 150), WindowKind::Dialog, main);
  const WindowId other = Shown(gfx::Rect::FromXYWH(300, 0, 200, 150));
  // As when a message box closes and hands the activation back to the main window.
  backend_->Activate(main);
  Sync();
  auto native = [&](WindowId w) { return backend_->NativeWindow(w); };
  // Listed from the lowest to the highest. Activating main lifts it over the other window, but
  // that alone would bury its dialog and the floating bar, so they have to be lifted with it, the
  // topmost one last.
  EXPECT_EQ(
      server_.StackingOrder(),
      (std::vector<unsigned long>{native(other), native(main), native(dialog), native(floating)}));
}

TEST_F(X11BackendTest, ActivationFollowsTheKeyboardFocus) {
  const WindowId a = Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  EXPECT_TRUE(PumpUntil(
      *backend_, [&](const Event& e) { return e.type == EventType::Activated && e.window == a; }));
  const WindowId b = Shown(gfx::Rect::FromXYWH(400, 0, 300, 200));
  std::vector<Event> events;
  EXPECT_TRUE(PumpUntil(
      *backend_, [&](const Event& e) { return e.type == EventType::Activated && e.window == b; },
      &events));
  // The events were collected up to the Activated of b, so finding the Deactivated of a among them
  // also shows that the old window is told before the new one.
  EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const Event& e) {
    return e.type == EventType::Deactivated && e.window == a;
  }));
}

TEST_F(X11BackendTest, FocusNoticesAnotherClientSendsChangeNoActivation) {
  const WindowId a = Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  const WindowId b = Shown(gfx::Rect::FromXYWH(400, 0, 300, 200));
  // The real focus changes have to be over first, or a notice of the server's own could be taken
  // for one of the sent ones below.
  EXPECT_TRUE(PumpUntil(
      *backend_, [&](const Event& e) { return e.type == EventType::Activated && e.window == b; }));
  // Together the two would look like the focus going from b to a, which the server never did.
  server_.SendFocusChange(backend_->NativeWindow(b), false);
  server_.SendFocusChange(backend_->NativeWindow(a), true);
  Sync();
  std::vector<EventType> told;
  for (Event e; backend_->NextEvent(e);)
    if (e.type == EventType::Activated || e.type == EventType::Deactivated) told.push_back(e.type);
  EXPECT_TRUE(told.empty());
  // The server's own notices still are.
  backend_->Activate(a);
  EXPECT_TRUE(PumpUntil(
      *backend_, [&](const Event& e) { return e.type == EventType::Activated && e.window == a; }));
}

TEST_F(X11BackendTest, KeysBecomeVirtualKeysWithShiftStateAndText) {
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  server_.BindSpareKey("dead_tilde");
  server_.BindSpareKey("ccedilla");
  Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  struct Case {
    std::vector<std::string> keys;
    std::uint16_t key;
    std::uint32_t shift;
    std::string text;
  };
  // A character with no virtual key, or one composed from several keys, is expected as key 0 with
  // its text alone: "dead_tilde" and then "a" end in one press that carries "ã". Chords with Ctrl
  // or Alt have a key but no text, so that a command is not typed as well.
  const Case cases[] = {
      {{"a"}, 'A', 0, "a"},
      {{"shift+a"}, 'A', kShift, "A"},
      {{"ctrl+x"}, 'X', kCtrl, ""},
      {{"alt+f"}, 'F', kAlt, ""},
      {{"shift+Tab"}, vk::kTab, kShift, ""},
      {{"Return"}, vk::kReturn, 0, ""},
      {{"KP_Enter"}, vk::kReturn, 0, ""},
      {{"F5"}, vk::kF5, 0, ""},
      {{"Delete"}, vk::kDelete, 0, ""},
      {{"Menu"}, vk::kApps, 0, ""},
      {{"comma"}, vk::kOemComma, 0, ","},
      {{"7"}, '7', 0, "7"},
      {{"ccedilla"}, 0, 0, "ç"},
      {{"dead_tilde", "a"}, 0, 0, "ã"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys.back());
    const std::vector<Event> events = Type(c.keys);
    // The event of interest: the last key-down that is not a modifier of its own.
    const auto it = std::find_if(events.rbegin(), events.rend(), [](const Event& e) {
      return e.type == EventType::KeyDown && e.key != vk::kShift && e.key != vk::kControl &&
             e.key != vk::kMenu;
    });
    ASSERT_NE(it, events.rend());
    EXPECT_EQ(it->key, c.key);
    EXPECT_EQ(it->shift, c.shift);
    EXPECT_EQ(it->text, c.text);
    EXPECT_FALSE(it->repeat);
  }
}

TEST_F(X11BackendTest, ModifierKeysCountThemselvesWhileDown) {
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  const std::vector<Event> events = Type({"shift"});
  // X gives each key event the modifiers as they were just before it: none for the press of Shift,
  // and Shift still set for its release. The backend has to correct both, so that the press counts
  // Shift and the release no longer does.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, EventType::KeyDown);
  EXPECT_EQ(events[0].key, vk::kShift);
  EXPECT_EQ(events[0].shift, kShift);
  EXPECT_EQ(events[1].type, EventType::KeyUp);
  EXPECT_EQ(events[1].shift, 0u);
}

TEST_F(X11BackendTest, HeldKeyRepeats) {
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  // Held past the server's auto-repeat delay.
  std::vector<Event> events = EventsOf({"xdotool", "keydown", "b", "sleep", "1", "keyup", "b"});
  // Only the presses matter here: the first is the user's own, and those after it come from the
  // server's repeating and must be marked so while still giving key and text.
  std::erase_if(events, [](const Event& e) { return e.type != EventType::KeyDown; });
  ASSERT_GE(events.size(), 2u);
  EXPECT_FALSE(events[0].repeat);
  EXPECT_TRUE(events[1].repeat);
  EXPECT_EQ(events[1].key, 'B');
  EXPECT_EQ(events[1].text, "b");
}

// Tools (xdotool --window) and some input methods hand keys on as events they send: those are
// typed, but only the server's own events say which keys are down, so a sent press does not make
// the user's next press of that key look like the key repeating.
TEST_F(X11BackendTest, KeysAnotherClientSendsAreTypedButHoldNoKeyDown) {
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const unsigned long native = backend_->NativeWindow(Shown(gfx::Rect::FromXYWH(0, 0, 300, 200)));
  // Alt first and then a letter, with no real key held down at any time.
  server_.SendInput(native, XvfbServer::SentInput::Key, 0, "Alt_L");
  server_.SendInput(native, XvfbServer::SentInput::Key, 0, "b");
  Sync();
  std::vector<Event> sent;
  for (Event e; backend_->NextEvent(e);)
    if (e.type == EventType::KeyDown) sent.push_back(e);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].key, vk::kMenu);
  EXPECT_EQ(sent[1].key, 'B');
  // The letter still has its text. Had the sent Alt been taken as held, this would have been a
  // command like Alt+F in the test of the virtual keys, with empty text.
  EXPECT_EQ(sent[1].text, "b");
  // Now the same two keys are pressed for real. A backend that had noted the sent presses as held
  // would mark these as repeats.
  for (const char* key : {"alt", "b"}) {
    SCOPED_TRACE(key);
    const std::vector<Event> typed = Type({key});
    ASSERT_FALSE(typed.empty());
    EXPECT_EQ(typed[0].type, EventType::KeyDown);
    EXPECT_FALSE(typed[0].repeat);
  }
}

TEST_F(X11BackendTest, MouseButtonsWheelAndLeaving) {
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const WindowId w = Shown(gfx::Rect::FromXYWH(100, 100, 300, 200));
  const std::vector<Event> events =
      EventsOf({"xdotool", "mousemove", "110", "120", "click", "1", "click", "3", "click", "4",
                "click", "5", "mousemove", "900", "900"});
  std::vector<std::pair<EventType, MouseButton>> seen;
  for (const Event& e : events) {
    if (e.type == EventType::MouseDown || e.type == EventType::MouseUp) {
      seen.emplace_back(e.type, e.button);
      // The window stands at (100, 100), so the screen position (110, 120) is (10, 20) inside it.
      EXPECT_EQ(e.pos, (gfx::Point{10, 20}));
      EXPECT_EQ(e.screenPos, (gfx::Point{110, 120}));
      EXPECT_EQ(e.window, w);
    }
    if (e.type == EventType::MouseDown && e.button == MouseButton::Left) {
      // As with modifier keys, X tells the state from before the event. The button pressed has to
      // be added to its own press and, as the next check shows, taken out of its own release.
      EXPECT_EQ(e.shift, kLeftButton);
    }
    if (e.type == EventType::MouseUp) {
      EXPECT_EQ(e.shift, 0u);
    }
  }
  const std::vector<std::pair<EventType, MouseButton>> expected = {
      {EventType::MouseDown, MouseButton::Left},    {EventType::MouseUp, MouseButton::Left},
      {EventType::MouseDown, MouseButton::Right},   {EventType::MouseUp, MouseButton::Right},
      {EventType::MouseDown, MouseButton::WheelUp}, {EventType::MouseDown, MouseButton::WheelDown},
  };
  EXPECT_EQ(seen, expected);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().type, EventType::MouseLeave);
}

TEST_F(X11BackendTest, GrabbedPointerReportsClicksOutsideToTheGrabbingWindow) {
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const WindowId menu = Shown(gfx::Rect::FromXYWH(100, 100, 100, 100), WindowKind::DropdownMenu);
  backend_->GrabPointer(menu);
  const std::vector<Event> events = EventsOf({"xdotool", "mousemove", "600", "500", "click", "1"});
  const auto down = std::find_if(events.begin(), events.end(),
                                 [](const Event& e) { return e.type == EventType::MouseDown; });
  ASSERT_NE(down, events.end());
  EXPECT_EQ(down->window, menu);
  // Far outside the window of 100 by 100, but still counted from its corner: 600 - 100 and 500 -
  // 100. A menu needs this to notice a click elsewhere and close.
  EXPECT_EQ(down->pos, (gfx::Point{500, 400}));
  backend_->UngrabPointer();
  EXPECT_EQ(backend_->PointerPosition(), (gfx::Point{600, 500}));
}

TEST_F(X11BackendTest, ADragTellsWhichOfOurWindowsThePointerIsOverAndCarriesItsIcon) {
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const WindowId a = Shown(gfx::Rect::FromXYWH(100, 100, 200, 200));
  const WindowId b = Shown(gfx::Rect::FromXYWH(400, 100, 200, 200));
  const WindowId icon = Shown(gfx::Rect::FromXYWH(700, 700, 60, 30), WindowKind::Tooltip);
  // The button must be down already when the drag starts, because its release is what drops.
  EventsOf({"xdotool", "mousemove", "150", "150", "mousedown", "1"});
  // The second part is the point of the icon held under the pointer. With the pointer at (460,
  // 170) at the end, the icon's corner belongs at (450, 165), which is checked below.
  backend_->StartDrag(a, {icon, {10, 5}});
  backend_->GrabPointer(b);  // asked for meanwhile: it holds once the drag is over
  // Moves in a row may come as one.
  const std::vector<Event> events = EventsOf({"xdotool", "mousemove", "350", "160", "mousemove",
                                              "460", "170", "click", "3", "mouseup", "1"});
  std::vector<std::tuple<EventType, WindowId, gfx::Point>> seen;
  // Configure and Expose come from the icon moving about and from the windows it uncovers; they
  // are no part of the drag.
  for (const Event& e : events)
    if (e.type != EventType::Configure && e.type != EventType::Expose)
      seen.emplace_back(e.type, e.window, e.pos);
  using E = EventType;
  const std::vector<std::tuple<EventType, WindowId, gfx::Point>> expected = {
      {E::DragEnter, a, {50, 50}},
      {E::DragLeave, a, {}},
      {E::DragEnter, b, {60, 70}},
      {E::DragDrop, b, {60, 70}},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(server_.Geometry(backend_->NativeWindow(icon)), gfx::Rect::FromXYWH(450, 165, 60, 30));
  // The grab asked for during the drag holds now.
  const std::vector<Event> after = EventsOf({"xdotool", "mousemove", "150", "150", "click", "1"});
  const auto down = std::find_if(after.begin(), after.end(),
                                 [](const Event& e) { return e.type == EventType::MouseDown; });
  ASSERT_NE(down, after.end());
  EXPECT_EQ(down->window, b);
}

TEST_F(X11BackendTest, ADragOverOurWindowsOverlappingTellsTheTopmostWhateverOthersSayOfIt) {
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const WindowId a = Shown(gfx::Rect::FromXYWH(100, 100, 300, 200));
  const WindowId b = Shown(gfx::Rect::FromXYWH(200, 150, 300, 200));
  // Another client says b went into a window of its own, below ours.
  server_.SendReparentNotice(backend_->NativeWindow(b), server_.CreateLowestWindow());
  EventsOf({"xdotool", "mousemove", "250", "200", "mousedown", "1"});
  // The pointer at (250, 200) is inside both windows. b was shown last and lies on top, and
  // counted from its corner at (200, 150) the point is (50, 50).
  backend_->StartDrag(a, {});
  std::vector<std::tuple<EventType, WindowId, gfx::Point>> seen;
  for (const Event& e : EventsOf({"xdotool", "mouseup", "1"}))
    if (e.type != EventType::Configure && e.type != EventType::Expose)
      seen.emplace_back(e.type, e.window, e.pos);
  using E = EventType;
  const std::vector<std::tuple<EventType, WindowId, gfx::Point>> expected = {
      {E::DragEnter, b, {50, 50}},
      {E::DragDrop, b, {50, 50}},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(X11BackendTest, PointerEventsAnotherClientSendsNeitherMoveNorDropADrag) {
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const WindowId a = Shown(gfx::Rect::FromXYWH(100, 100, 200, 200));
  const WindowId b = Shown(gfx::Rect::FromXYWH(400, 100, 200, 200));
  EventsOf({"xdotool", "mousemove", "150", "150", "mousedown", "1"});
  backend_->StartDrag(a, {});
  // Says that the pointer moved onto b and the button was let go there. Believed, the drag would
  // enter b and drop on it while the user still holds the button over a.
  server_.SendPointerMoveAndRelease(backend_->NativeWindow(b), {450, 150});
  Sync();
  std::vector<Event> events;
  for (Event e; backend_->NextEvent(e);) events.push_back(e);
  // The real release comes last. Both lots of events go into one list, so a drop told too early
  // would show up as well as one in the wrong window.
  for (const Event& e : EventsOf({"xdotool", "mouseup", "1"})) events.push_back(e);
  std::vector<std::tuple<EventType, WindowId, gfx::Point>> seen;
  for (const Event& e : events)
    if (e.type != EventType::Configure && e.type != EventType::Expose)
      seen.emplace_back(e.type, e.window, e.pos);
  using E = EventType;
  const std::vector<std::tuple<EventType, WindowId, gfx::Point>> expected = {
      {E::DragEnter, a, {50, 50}},
      {E::DragDrop, a, {50, 50}},
  };
  EXPECT_EQ(seen, expected);
}

TEST_F(X11BackendTest, AResizeByTheProgramsOwnBorderFollowsThePointerUntilTheRelease) {
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const WindowId w = Shown(gfx::Rect::FromXYWH(100, 100, 200, 100), WindowKind::Utility);
  backend_->SetMinSize(w, {50, 40});
  // The bottom right pixel of the window: 100 + 200 - 1 and 100 + 100 - 1. Inside the window that
  // is (199, 99), the point handed to BeginResize.
  EventsOf({"xdotool", "mousemove", "299", "199", "mousedown", "1"});
  backend_->BeginResize(w, kResizeRight | kResizeBottom, {199, 99});
  const std::vector<Event> events =
      EventsOf({"xdotool", "mousemove", "350", "260", "mousemove", "120", "110", "mouseup", "1"});
  // The size follows the pointer with its own pixel counted in: at (120, 110) it would be 120 -
  // 100 + 1 = 21 by 11, which the minimum of 50 by 40 holds back. The corner opposite the pointer
  // stays where it was.
  EXPECT_EQ(backend_->Bounds(w), gfx::Rect::FromXYWH(100, 100, 50, 40)) << "its minimum size";
  EXPECT_EQ(server_.Geometry(backend_->NativeWindow(w)), gfx::Rect::FromXYWH(100, 100, 50, 40));
  // The motion is not told (a window resized under the pointer may still hear it come in).
  EXPECT_EQ(
      std::count_if(events.begin(), events.end(),
                    [](const Event& e) {
                      return e.type == EventType::MouseMove && e.screenPos == gfx::Point{350, 260};
                    }),
      0);
  // The release that ends the resize still reaches the program, once, so that it learns the button
  // is up.
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const Event& e) { return e.type == EventType::MouseUp; }),
            1);
  // With the button up, the pointer moves on and the size must stay.
  EventsOf({"xdotool", "mousemove", "400", "300"});
  EXPECT_EQ(backend_->Bounds(w), gfx::Rect::FromXYWH(100, 100, 50, 40)) << "ended";
}

TEST_F(X11BackendTest, PointerEventsAnotherClientSendsNeitherSizeNorEndAResizeByTheBorder) {
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  const gfx::Rect start = gfx::Rect::FromXYWH(100, 100, 200, 100);
  const WindowId w = Shown(start, WindowKind::Utility);
  const unsigned long native = backend_->NativeWindow(w);
  EventsOf({"xdotool", "mousemove", "299", "199", "mousedown", "1"});
  backend_->BeginResize(w, kResizeRight | kResizeBottom, {199, 99});
  // The pointer events that reach the program.
  auto takeEvents = [&] {
    Sync();
    int pointer = 0;
    for (Event e; backend_->NextEvent(e);)
      pointer += e.type == EventType::MouseUp || e.type == EventType::MouseMove;
    return pointer;
  };
  server_.SendPointerMoveAndRelease(native, {350, 260});
  EXPECT_EQ(takeEvents(), 0) << "the program's controls hear no release while the resize goes on";
  EXPECT_EQ(backend_->Bounds(w), start);
  EXPECT_EQ(server_.Geometry(native), start);
  // Sent right behind a real move and read with it: the real one counts.
  backend::Run({"xdotool", "mousemove", "320", "230"});
  server_.SendPointerMoveAndRelease(native, {400, 300});
  takeEvents();
  // The real pointer is at (320, 230), which gives 320 - 100 + 1 = 221 by 131. The sent position
  // would have given 301 by 201.
  EXPECT_EQ(backend_->Bounds(w), gfx::Rect::FromXYWH(100, 100, 221, 131));
  // The resize goes on until the real release.
  EventsOf({"xdotool", "mousemove", "350", "260", "mouseup", "1"});
  EXPECT_EQ(backend_->Bounds(w), gfx::Rect::FromXYWH(100, 100, 251, 161));
  EXPECT_EQ(server_.Geometry(native), gfx::Rect::FromXYWH(100, 100, 251, 161));
}

// A signal handler is given only the signal's number, so it finds the backend here. It has to be
// set before the handler is installed.
X11Backend* signalled = nullptr;

// May interrupt any code in the process, so Wake can do only what is allowed inside a signal
// handler: no locks and no allocation.
void WakeFromSignal(int) {
  signalled->Wake();
}

TEST_F(X11BackendTest, WakeFromAnotherThreadOrASignalEndsTheWait) {
  signalled = backend_.get();
  struct sigaction action {};
  action.sa_handler = WakeFromSignal;
  sigaction(SIGUSR1, &action, nullptr);
  const std::function<void()> wakers[] = {
      [this] { backend_->Wake(); },
      [] { kill(getpid(), SIGUSR1); },
  };
  for (const auto& waker : wakers) {
    std::thread other([&] {
      // Gives the main thread time to be inside Wait, so that it is a wait under way that gets
      // ended.
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      waker();
    });
    backend_->Wait(-1);  // returns, or the test never ends
    // The thread must be joined before it goes out of scope, or the program is terminated.
    other.join();
  }
  // The handler goes before the fixture destroys the backend it would call.
  signal(SIGUSR1, SIG_DFL);
}

TEST_F(X11BackendTest, LostConnectionBecomesQuitAndLaterCallsDoNothing) {
  const WindowId w = Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  backend_->SetClipboardText("kept");
  server_.Kill();
  backend_->SetTitle(w, "before it is noticed");  // a request to write to a closed connection
  ASSERT_TRUE(PumpUntil(*backend_, [](const Event& e) { return e.type == EventType::Quit; }));
  // From here on nothing reaches a server. The calls must neither crash nor block, and what the
  // backend keeps itself still has to be right: the bounds just set are what Surface is cut to,
  // and its own clipboard text can still be read.
  Fill(w, {0, 0, 300, 200}, kRed);
  backend_->Present(w);
  backend_->SetTitle(w, "after");
  backend_->SetBounds(w, gfx::Rect::FromXYWH(0, 0, 320, 240));
  EXPECT_EQ(backend_->Surface(w, {0, 0, 1000, 1000}).width, 320);
  backend_->Show(w, ShowState::Maximized, true);
  backend_->Hide(w);
  backend_->GrabPointer(w);
  EXPECT_EQ(backend_->ClipboardText(), "kept");
  backend_->SetClipboardText("later");
  backend_->DestroyWindow(w);
  backend_->CreateWindow({});
  // Quit stays the answer, so a nested loop (a message box) ends too instead of waiting for ever.
  backend_->Wait(-1);
  Event e;
  ASSERT_TRUE(backend_->NextEvent(e));
  EXPECT_EQ(e.type, EventType::Quit);
}

// The first step after the server goes, before anything has noticed: each sends a request
// through XCB, and Xlib finds the server gone as it takes the connection back, with no room left
// in its buffer for another request.
TEST(X11BackendLost, TheStepThatFindsTheServerGoneMakesNoRequestAfter) {
  struct Case {
    const char* what;
    std::function<void(X11Backend&)> step;
  };
  const Case cases[] = {
      {"a window shown, which asks whether a manager runs",
       [](X11Backend& b) {
         WindowParams params;
         params.kind = WindowKind::Utility;
         params.bounds = gfx::Rect::FromXYWH(10, 10, 200, 100);
         params.decorated = false;
         b.Show(b.CreateWindow(params), ShowState::Normal, false);
       }},
      {"a window made with a counter for the manager's resizes",
       [](X11Backend& b) {
         WindowParams params;
         params.bounds = gfx::Rect::FromXYWH(10, 10, 200, 100);
         b.SetTitle(b.CreateWindow(params), "after it");
       }},
  };
  for (const auto& [what, step] : cases) {
    // Each case gets its own server and backend, since a backend notices the loss only once and it
    // is the first step after it that counts.
    XvfbServer server;
    if (!server.Running()) GTEST_SKIP() << "Xvfb is not installed";
    X11Backend backend(server.Display());
    // No events are read between this and the step, so the backend still takes the connection to
    // be alive.
    server.Kill();
    step(backend);  // or it dies here
    EXPECT_TRUE(PumpUntil(backend, [](const Event& e) { return e.type == EventType::Quit; }))
        << what;
  }
}

// A request written as the server goes fails with SIGPIPE raised (xcb writes with writev); the
// process goes on to report the connection lost.
TEST_F(X11BackendTest, ASigpipeAsTheServerGoesLeavesTheLostConnectionToBeReported) {
  Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  server_.Kill();
  // Raises the signal by hand, so that the test does not depend on a write failing at just the
  // right moment. Left at its default, the signal would end the whole process here.
  kill(getpid(), SIGPIPE);
  EXPECT_TRUE(PumpUntil(*backend_, [](const Event& e) { return e.type == EventType::Quit; }));
}

TEST_F(X11BackendTest, AWindowDestroyedByAnotherClientEndsTheSessionOnce) {
  const WindowId w = Shown(gfx::Rect::FromXYWH(0, 0, 300, 200));
  const WindowId other = Shown(gfx::Rect::FromXYWH(400, 0, 300, 200));
  backend_->DestroyWindow(other);  // ours to destroy: nothing ends
  // Ends the session because the program would go on using a window that no longer exists, and
  // each request for it would fail.
  server_.DestroyWindow(backend_->NativeWindow(w));
  std::vector<Event> events;
  ASSERT_TRUE(PumpUntil(
      *backend_, [](const Event& e) { return e.type == EventType::Quit; }, &events));
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const Event& e) { return e.type == EventType::Quit; }),
            1);
  EXPECT_EQ(events.back().window, w);
  // The shutdown that follows asks nothing of it that fails.
  backend_->Hide(w);
  backend_->DestroyWindow(w);
  Sync();
  Event e;
  // The Quit is told once, and the round trip before this shows that neither closing step brought
  // another. A lost connection differs: there Quit stays the answer.
  EXPECT_FALSE(backend_->NextEvent(e));
}

TEST_F(X11BackendTest, DesktopResolutionFollowsXftDpi) {
  EXPECT_EQ(backend_->Dpi(), 96);
  // Another resource stands in front, so the value has to be found by its name and not by its
  // place. The backend is already running, so it must notice the change on the root window and
  // read the text again.
  server_.SetRootText("RESOURCE_MANAGER", "Xft.antialias:\t1\nXft.dpi:\t120\n");
  EXPECT_TRUE(
      PumpUntil(*backend_, [](const Event& e) { return e.type == EventType::SettingsChanged; }));
  EXPECT_EQ(backend_->Dpi(), 120);
}

}  // namespace
}  // namespace backend
