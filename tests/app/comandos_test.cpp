// The program itself on a private X server, driven from outside as a user's desktop would:
// keys typed with xdotool, the clipboard read and set with xclip, the window closed by the
// window manager's close request, the session ended by a signal.
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/ColorScheme.h"
#include "platform/gfx/Png.h"
#include "tests/app/ProgramProcess.h"

namespace {

using namespace apptest;

// Also skips without xclip.
class ComandosTest : public ProgramTest {
 protected:
  void SetUp() override {
    if (!backend::HaveProgram("xclip")) GTEST_SKIP() << "xclip is not installed";
    ProgramTest::SetUp();
  }
  void TearDown() override {
    if (clipboardOwner_ > 0) backend::Stop(clipboardOwner_);
    ProgramTest::TearDown();
  }

  static std::string Clipboard() { return Output("xclip -o -selection clipboard 2>/dev/null"); }
  // Another program owns the clipboard with text, until the test ends or someone takes it.
  void OfferClipboard(const std::string& text) {
    clipboardOwner_ =
        backend::StartInBackground({"xclip", "-quiet", "-i", "-selection", "clipboard"}, text);
    ASSERT_TRUE(Eventually([&] { return Clipboard() == text; }));
  }

  bool LayoutFileChecks() const {
    return Status(std::string(COMANDOS_STREAM_TOOL) + " check " + LayoutFile().string() +
                  " >/dev/null 2>&1") == 0;
  }

  pid_t clipboardOwner_ = -1;
};

TEST(ComandosArguments, HelpAndVersionAreAnsweredWithoutADisplay) {
  const std::string program = std::string("env -u DISPLAY ") + COMANDOS_PROGRAM;
  EXPECT_EQ(Output(program + " --version"), std::string("comandos ") + COMANDOS_VERSION);
  EXPECT_EQ(Status(program + " --version >/dev/null"), 0);
  const std::string help = Output(program + " --help");
  EXPECT_EQ(help.rfind("Usage: comandos", 0), 0u) << help;
  EXPECT_EQ(Status(program + " ignored --help >/dev/null"), 0);
}

TEST_F(ComandosTest, ShowsItsMaximizedWindowAsTheTaskbarEntryWithTheProgramIcon) {
  Start();
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u);
  const std::string wmClass = server_->PropertyText(window, "WM_CLASS");
  EXPECT_EQ(wmClass, std::string("comandos\0Comandos\0", 18));
  EXPECT_EQ(server_->PropertyText(window, "_NET_WM_NAME"),
            "Trabalhando com ActionManager, ControlBar, ActionToolBar, ActionMainMenuBar e "
            "CustomizeDlg");
  // The icon at each size a desktop shows, none for the manager to scale.
  const std::vector<unsigned long> icon = server_->Property32(window, "_NET_WM_ICON");
  std::vector<unsigned long> sizes;
  for (std::size_t at = 0; at + 2 <= icon.size() && icon[at] == icon[at + 1];
       at += 2 + icon[at] * icon[at + 1]) {
    sizes.push_back(icon[at]);
  }
  EXPECT_EQ(sizes, (std::vector<unsigned long>{16, 32, 48, 64}));
  EXPECT_EQ(icon.size(), 4 * 2 + 16 * 16 + 32 * 32 + 48 * 48 + 64 * 64);
  // No window manager runs: maximized is the whole screen.
  EXPECT_EQ(server_->Geometry(window), (gfx::Rect{0, 0, 1280, 1024}));
  const auto rgb = [](gfx::Color c) {
    return gfx::ToPixel(gfx::ColorScheme::Current().Resolve(c)) & 0xFFFFFF;
  };
  EXPECT_TRUE(
      Eventually([&] { return server_->PixelAt(window, 900, 600) == rgb(gfx::clGrayText); }));
  // The work area is filled before the bars are painted: each is waited for.
  EXPECT_TRUE(Eventually([&] { return server_->PixelAt(window, 1200, 12) == rgb(gfx::clBtnFace); }))
      << "the bar area";
  server_->SendCloseRequest(window);
  EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(ComandosTest, TypedTextGoesThroughTheXClipboardBothWays) {
  Start();
  ASSERT_NE(WaitForWindow(), 0u);
  // Tab selects all of the first field; typing replaces it; Ctrl+A and Ctrl+C copy it.
  Keys("Tab");
  Status("xdotool type --delay 20 'texto novo'");
  Keys("ctrl+a ctrl+c");
  EXPECT_TRUE(Eventually([] { return Clipboard() == "texto novo"; })) << Clipboard();

  // Another program's text, pasted over the second field's whole text, then copied back out.
  OfferClipboard("colado de fora");
  Keys("Tab ctrl+v ctrl+a ctrl+x");
  EXPECT_TRUE(Eventually([] { return Clipboard() == "colado de fora"; })) << Clipboard();
  Keys("ctrl+z ctrl+a ctrl+c");  // undone, the pasted text is back
  EXPECT_TRUE(Eventually([] { return Clipboard() == "colado de fora"; }));
}

TEST_F(ComandosTest, SelectedTextPastesWithAMiddleClickBothWays) {
  Start();
  ASSERT_NE(WaitForWindow(), 0u);
  const auto primary = [] { return Output("xclip -o -selection primary 2>/dev/null"); };
  // Tab selects all of the first field: selected is offered, without copying.
  Keys("Tab");
  EXPECT_TRUE(Eventually([&] { return primary() == "exemplo 1"; })) << primary();
  Keys("shift+Left");
  EXPECT_TRUE(Eventually([&] { return primary() == "exemplo "; })) << primary();
  EXPECT_EQ(Clipboard(), "");

  // Another program's selection goes in where the second field is middle-clicked, past its
  // text (the window fills the screen, no manager frames it).
  clipboardOwner_ =
      backend::StartInBackground({"xclip", "-quiet", "-i", "-selection", "primary"}, "do meio");
  ASSERT_TRUE(Eventually([&] { return primary() == "do meio"; }));
  Status("xdotool mousemove 224 218 click 2");
  Keys("ctrl+a ctrl+c");
  EXPECT_TRUE(Eventually([] { return Clipboard() == "exemplo 2do meio"; })) << Clipboard();
}

TEST_F(ComandosTest, PastedTextIsShapedAndItsEmojiDrawInColourAtEitherResolution) {
  // Kerned Latin, Arabic that joins right to left, Hebrew and a colour emoji in the first
  // field, at the usual resolution and at twice it. With COMANDOS_SCREENSHOTS naming a folder,
  // the screen's top left is saved there to be looked at.
  for (const int dpi : {96, 192}) {
    if (dpi != 96) server_ = std::make_unique<backend::XvfbServer>();
    server_->SetRootText("RESOURCE_MANAGER", "Xft.dpi:\t" + std::to_string(dpi) + "\n");
    Start();
    const unsigned long window = WaitForWindow();
    ASSERT_NE(window, 0u) << dpi;
    OfferClipboard(
        "AV To \xD8\xB3\xD9\x84\xD8\xA7\xD9\x85 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D "
        "\xF0\x9F\x98\x80");
    Keys("Tab ctrl+v");
    // Around the first field, as the window's description places it at the usual resolution
    // (its label too, but not the bars).
    const auto scaled = [dpi](int v) { return v * dpi / 96; };
    const gfx::Rect field{scaled(16), scaled(150), scaled(282), scaled(195)};
    // The emoji's yellow face, far from any grey: the field's text is black on white.
    const auto coloured = [&] {
      const gfx::Bitmap shot = server_->Capture(window, field);
      int n = 0;
      for (int y = 0; y < shot.Height(); ++y)
        for (int x = 0; x < shot.Width(); ++x) {
          const gfx::Color c = gfx::FromPixel(shot.At(x, y));
          n += std::abs(gfx::RedOf(c) - gfx::BlueOf(c)) > 80;
        }
      return n;
    };
    EXPECT_TRUE(Eventually([&] { return coloured() > 20 * dpi / 96; })) << dpi;
    if (const char* folder = std::getenv("COMANDOS_SCREENSHOTS"))
      gfx::WritePng(server_->Capture(window, {0, 0, scaled(640), scaled(320)}),
                    std::string(folder) + "/shaped-text-" + std::to_string(dpi) + "dpi.png");
    server_->SendCloseRequest(window);
    EXPECT_EQ(WaitForExit(), 0) << dpi;
  }
}

TEST_F(ComandosTest, TheCloseRequestEndsItWritingTheLayoutFile) {
  Start();
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u);
  server_->SendCloseRequest(window);
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_TRUE(LayoutFileChecks());

  // The next run reads it back and counts a second session.
  Start();
  const unsigned long again = WaitForWindow();
  ASSERT_NE(again, 0u);
  server_->SendCloseRequest(again);
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_NE(Output(std::string(COMANDOS_STREAM_TOOL) + " totext " + LayoutFile().string())
                .find("ActionBars.SessionCount = 2"),
            std::string::npos);
}

TEST_F(ComandosTest, FecharInTheArquivoMenuEndsIt) {
  Start();
  ASSERT_NE(WaitForWindow(), 0u);
  Keys("alt+a f");
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_TRUE(LayoutFileChecks());
}

// A tool or an input method may send keys: they are typed but hold no key down, so that after a
// press of Alt another client sent (and a key of the user's) the user's own Alt, alone, still
// selects the first menu heading instead of looking like Alt repeating.
TEST_F(ComandosTest, AnAltPressAnotherClientSendsLeavesAltAloneSelectingTheFirstHeading) {
  Start();
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u);
  server_->SendInput(window, backend::XvfbServer::SentInput::Key, 0, "Alt_L");
  Keys("b alt Down f");  // the first heading is Arquivo, whose F is Fechar
  EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(ComandosTest, TheSessionEndingByASignalWritesTheLayoutFileToo) {
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    fs::remove(LayoutFile());
    Start();
    ASSERT_NE(WaitForWindow(), 0u);
    kill(pid_, signal);
    EXPECT_EQ(WaitForExit(), 0) << strsignal(signal);
    EXPECT_TRUE(LayoutFileChecks()) << strsignal(signal);
  }
}

TEST_F(ComandosTest, LosingTheXServerEndsItLikeTheSessionEndingWhateverGoesOn) {
  // What the user is doing when the server goes, as xdotool's commands, and whether it shows a
  // window (a menu); the toolbar's band starts at the left of the bar area's second row.
  struct Case {
    const char* what;
    const char* doing;
    bool showsWindow;
  };
  const Case cases[] = {
      {"nothing", "", false},
      {"an open menu", "key alt+a", true},
      {"the bar area's context menu", "mousemove 1200 12 click 3", true},
      {"a band dragged", "mousemove 4 41 mousedown 1 mousemove 40 80 sleep 0.1 mousemove 80 120",
       false},
  };
  for (const auto& [what, doing, showsWindow] : cases) {
    if (!server_->Running()) server_ = std::make_unique<backend::XvfbServer>();
    fs::remove(LayoutFile());
    Start();
    ASSERT_NE(WaitForWindow(), 0u) << what;
    const std::size_t shown = server_->StackingOrder().size();
    if (*doing) Status(std::string("xdotool ") + doing);
    if (showsWindow) {
      EXPECT_TRUE(Eventually([&] { return server_->StackingOrder().size() > shown; })) << what;
    }
    server_->Kill();
    EXPECT_EQ(WaitForExit(), 0) << what;
    EXPECT_TRUE(LayoutFileChecks()) << what;
  }
}

TEST_F(ComandosTest, TheMainWindowDestroyedByAnotherClientEndsItLikeTheSessionEnding) {
  Start();
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u);
  server_->DestroyWindow(window);
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_TRUE(LayoutFileChecks());
}

TEST_F(ComandosTest, EventsOfAnotherClientsMakingNeitherSizeItNorKeepItFromClosing) {
  Start();
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u);
  // A notice of a window far larger than any screen, then events of every kind with random
  // contents.
  server_->SendConfigureNotice(window, gfx::Rect::FromXYWH(0, 0, 32767, 32767));
  server_->SendRandomEvents(window, 2000, 7);
  ASSERT_TRUE(server_->AnswersPing(window)) << "still answering once it has taken them all";
  usleep(100000);
  ASSERT_EQ(waitpid(pid_, nullptr, WNOHANG), 0) << "ended by events nobody asked for";
  const std::uint64_t asked = NowMs();
  server_->SendCloseRequest(window);
  long peakKb = 0;
  EXPECT_EQ(WaitForExit(&peakKb), 0);
  EXPECT_LT(NowMs() - asked, 1000u);
  // One buffer of the notice's size would be 4 GB; the sanitizers' own memory fits below this.
  EXPECT_LT(peakKb, 512 * 1024) << "kB resident at most";
  EXPECT_TRUE(LayoutFileChecks());
}

TEST_F(ComandosTest, OnASixteenBitScreenItShowsInThatScreensColours) {
  backend::XvfbServer server({.depth = 16});
  ASSERT_TRUE(server.Running());
  Start(server.Display());
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u);
  // Five bits of red and blue, six of green.
  const auto rgb565 = [](gfx::Color c) {
    const gfx::Color rgb = gfx::ColorScheme::Current().Resolve(c);
    const gfx::Pixel r = gfx::RedOf(rgb) >> 3, g = gfx::GreenOf(rgb) >> 2,
                     b = gfx::BlueOf(rgb) >> 3;
    return r << 11 | g << 5 | b;
  };
  EXPECT_TRUE(
      Eventually([&] { return server.PixelAt(window, 900, 600) == rgb565(gfx::clGrayText); }));
  EXPECT_TRUE(Eventually([&] {
    return server.PixelAt(window, 1200, 12) == rgb565(gfx::clBtnFace);
  })) << "the bar area";
  server.SendCloseRequest(window);
  EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(ComandosTest, OnAnEightBitScreenItSaysWhyInABoxOfTheServersDrawingAndExitsWithOne) {
  backend::XvfbServer server({.depth = 8});
  ASSERT_TRUE(server.Running());
  Start(server.Display());
  const unsigned long box = WaitForWindow("--name Comandos");
  ASSERT_NE(box, 0u);
  EXPECT_NE(ReadFile(dir_ / "stderr").find("no true-colour visual"), std::string::npos);
  server.SendCloseRequest(box);
  EXPECT_EQ(WaitForExit(), 1);
  EXPECT_FALSE(fs::exists(LayoutFile()));
}

TEST_F(ComandosTest, WithoutADisplayItSaysSoInOneLineAndExitsWithOne) {
  Start(":1999");  // nothing listens there
  EXPECT_EQ(WaitForExit(), 1);
  const std::string errors = ReadFile(dir_ / "stderr");
  EXPECT_EQ(errors, "comandos: cannot open display \":1999\"\n");
  EXPECT_FALSE(fs::exists(LayoutFile()));
}

}  // namespace
