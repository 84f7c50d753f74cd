// The private compositor the Wayland tests run on, and the desktop's tools around it.
#include "tests/platform/backend/wayland/SwayServer.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/backend/wayland/WaylandBackend.h"

namespace backend {
namespace {

// A macro rather than a function, because GTEST_SKIP returns from the function it stands in: from
// a helper it would leave only the helper, and the test would go on without a compositor.
#define START_OR_SKIP(server) \
  if (!(server).Running()) GTEST_SKIP() << (server).Failure();

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable reads differently from an empty one, so putting back "" where nothing was
  // set would show.
  return value ? value : "(unset)";
}

TEST(SwayServer, ShowsOneOutputOfTheScreensSizeAndNoWindow) {
  SwayServer sway;
  START_OR_SKIP(sway);
  const Json tree = sway.Tree();
  const Json& rect = tree["rect"];
  EXPECT_EQ(gfx::Rect::FromXYWH(rect["x"].Int(), rect["y"].Int(), rect["width"].Int(),
                                rect["height"].Int()),
            (gfx::Rect{0, 0, 1280, 1024}));
  EXPECT_TRUE(sway.Views().empty());
  // The last ten pixels each way (1270 + 10 = 1280, 1014 + 10 = 1024), so the capture reaches the
  // output's far corner.
  const gfx::Bitmap shot = sway.Capture(gfx::Rect::FromXYWH(1270, 1014, 10, 10));
  EXPECT_EQ(shot.Width(), 10);
  EXPECT_EQ(shot.Height(), 10);
  EXPECT_TRUE(sway.Command("seat - cursor set 640 512"));
  EXPECT_FALSE(sway.Command("no such command"));
}

TEST(SwayServer, RunsBesideAnotherAndPutsTheEnvironmentBackWhenStopped) {
  const std::string before = Environment("WAYLAND_DISPLAY") + Environment("XDG_RUNTIME_DIR");
  {
    SwayServer first;
    START_OR_SKIP(first);
    // Started last, so the environment names this one while both run; it is also destroyed first,
    // putting back the first's values before the first puts back the test's.
    SwayServer second;
    START_OR_SKIP(second);
    EXPECT_NE(first.RuntimeDir(), second.RuntimeDir());
    EXPECT_EQ(Environment("XDG_RUNTIME_DIR"), second.RuntimeDir());
    EXPECT_EQ(Environment("WAYLAND_DISPLAY"), second.Display());
    second.Offer("second");
    // Made while the environment names the second: a tool that followed the environment would
    // replace the second's text, and the paste below would read "first".
    first.Offer("first");
    EXPECT_EQ(second.Paste(), "second");
  }
  EXPECT_EQ(Environment("WAYLAND_DISPLAY") + Environment("XDG_RUNTIME_DIR"), before);
}

TEST(SwayServer, CarriesTheClipboardAndThePrimarySelectionBetweenPrograms) {
  SwayServer sway;
  START_OR_SKIP(sway);
  EXPECT_EQ(sway.Paste(), "");
  sway.Offer("exemplo 1");
  sway.Offer("ação", true);
  EXPECT_EQ(sway.Paste(), "exemplo 1");
  EXPECT_EQ(sway.Paste(true), "ação");
}

TEST(SwayServer, TellsAWindowsComingOnceItShowsAPictureAndItsGoing) {
  SwayServer sway;
  START_OR_SKIP(sway);
  // Watching starts before the window exists, since events from before the watch are not reported.
  const std::unique_ptr<SwayServer::WindowEvents> events = sway.WatchWindows();
  std::optional<WaylandBackend> display(std::in_place);
  WindowParams params;
  params.bounds = gfx::Rect::FromXYWH(0, 0, 100, 50);
  params.title = "vigiada";
  const WindowId w = display->CreateWindow(params);
  display->Show(w, ShowState::Normal, true);
  ASSERT_TRUE(PumpUntil(*display, [](const Event& e) { return e.type == EventType::Expose; }));
  // The "new" event waits for the window's first pixels, so they are drawn and sent before it is
  // awaited.
  display->Fill(w, params.bounds, 0xFF808080);
  display->Wait(0);
  Json e = events->Next(5000);
  EXPECT_EQ(e["change"].String(), "new");
  EXPECT_EQ(e["container"]["pid"].Int(), getpid());
  display.reset();
  // Other changes, such as focus, may come before the close; a null event after five seconds
  // without any ends the loop and fails the check below.
  for (e = events->Next(5000); !e.IsNull() && e["change"].String() != "close";)
    e = events->Next(5000);
  EXPECT_EQ(e["change"].String(), "close");
}

TEST(Json, ReadsWhatTheCompositorSendsAndRefusesTheRest) {
  const Json doc =
      Json::Parse(R"( {"a": [1, -2.5e1, true, null], "b": {"c": "x\"\u00e7\ud83d\ude00"}} )");
  ASSERT_EQ(doc.Type(), Json::Kind::Object);
  ASSERT_EQ(doc["a"].Items().size(), 4u);
  EXPECT_EQ(doc["a"].Items()[1].Number(), -25);
  EXPECT_TRUE(doc["a"].Items()[2].Bool());
  EXPECT_TRUE(doc["a"].Items()[3].IsNull());
  EXPECT_EQ(doc["b"]["c"].String(), "x\"ç😀");
  EXPECT_TRUE(doc["missing"]["deeper"].IsNull());
  for (const char* bad : {"", "{", "[1,]", "{\"a\" 1}", "\"\\ud83d\"", "1 2", "tru"})
    EXPECT_TRUE(Json::Parse(bad).IsNull()) << bad;
  // Nested so deep that a parser recursing for each bracket without a bound would exhaust the
  // stack.
  EXPECT_TRUE(Json::Parse(std::string(100000, '[')).IsNull());
}

}  // namespace
}  // namespace backend
