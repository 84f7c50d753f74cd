// The program itself on a private X server, driven from outside as a user's desktop would:
// keys typed with xdotool, the clipboard read and set with xclip, the window closed by the
// window manager's close request, the session ended by a signal.
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/ColorScheme.h"
#include "tests/platform/backend/x11/XvfbServer.h"

namespace {

namespace fs = std::filesystem;

// Long enough for a loaded machine running the sanitizers; a healthy run takes a fraction.
constexpr int kPatienceMs = 20000;

std::uint64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A command line's standard output, without its final line break.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

int Status(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ComandosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xclip"})
      if (!backend::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    server_ = std::make_unique<backend::XvfbServer>();
    if (!server_->Running()) GTEST_SKIP() << "Xvfb did not start";
    dir_ = fs::temp_directory_path() /
           ("comandos-app-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (clipboardOwner_ > 0) backend::Stop(clipboardOwner_);
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Starts the program in the test's directory, with standard error kept in a file there.
  void Start(const std::string& display = {}) {
    const std::string errors = (dir_ / "stderr").string();
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
      if (!freopen(errors.c_str(), "w", stderr)) _exit(127);
      execl(COMANDOS_PROGRAM, COMANDOS_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // The main window, once it is mapped: found by its class as a taskbar would.
  unsigned long WaitForWindow() {
    const std::string id =
        Output("timeout 20 xdotool search --sync --onlyvisible --class comandos | head -n 1");
    return id.empty() ? 0 : std::stoul(id);
  }

  // The exit code; -1 when the program did not end in time or died of a signal.
  int WaitForExit() {
    for (const std::uint64_t deadline = NowMs() + kPatienceMs; NowMs() < deadline;) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

  // Runs until cond holds or the patience runs out.
  static bool Eventually(const std::function<bool()>& cond) {
    for (const std::uint64_t deadline = NowMs() + kPatienceMs; NowMs() < deadline;) {
      if (cond()) return true;
      usleep(20000);
    }
    return cond();
  }

  static void Keys(const std::string& keys) { Status("xdotool key --delay 20 " + keys); }
  static std::string Clipboard() { return Output("xclip -o -selection clipboard 2>/dev/null"); }
  // Another program owns the clipboard with text, until the test ends or someone takes it.
  void OfferClipboard(const std::string& text) {
    clipboardOwner_ =
        backend::StartInBackground({"xclip", "-quiet", "-i", "-selection", "clipboard"}, text);
    ASSERT_TRUE(Eventually([&] { return Clipboard() == text; }));
  }

  fs::path LayoutFile() const { return dir_ / "Actions.conf"; }
  bool LayoutFileChecks() const {
    return Status(std::string(COMANDOS_STREAM_TOOL) + " check " + LayoutFile().string() +
                  " >/dev/null 2>&1") == 0;
  }

  std::unique_ptr<backend::XvfbServer> server_;
  fs::path dir_;
  pid_t pid_ = -1;
  pid_t clipboardOwner_ = -1;
};

TEST_F(ComandosTest, ShowsItsMaximizedWindowAsTheTaskbarEntryWithTheProgramIcon) {
  Start();
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u);
  const std::string wmClass = server_->PropertyText(window, "WM_CLASS");
  EXPECT_EQ(wmClass, std::string("comandos\0Comandos\0", 18));
  EXPECT_EQ(server_->PropertyText(window, "_NET_WM_NAME"),
            "Trabalhando com ActionManager, ControlBar, ActionToolBar, ActionMainMenuBar e "
            "CustomizeDlg");
  const std::vector<unsigned long> icon = server_->Property32(window, "_NET_WM_ICON");
  ASSERT_GE(icon.size(), 2u);
  EXPECT_GT(icon[0], 0u);
  EXPECT_EQ(icon.size(), 2 + icon[0] * icon[1]);
  // No window manager runs: maximized is the whole screen.
  EXPECT_EQ(server_->Geometry(window), (gfx::Rect{0, 0, 1280, 1024}));
  const auto rgb = [](gfx::Color c) {
    return gfx::ToPixel(gfx::ColorScheme::Current().Resolve(c)) & 0xFFFFFF;
  };
  EXPECT_TRUE(
      Eventually([&] { return server_->PixelAt(window, 900, 600) == rgb(gfx::clGrayText); }));
  EXPECT_EQ(server_->PixelAt(window, 1200, 12), rgb(gfx::clBtnFace)) << "the bar area";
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

TEST_F(ComandosTest, TheSessionEndingByASignalWritesTheLayoutFileToo) {
  for (int signal : {SIGTERM, SIGHUP}) {
    fs::remove(LayoutFile());
    Start();
    ASSERT_NE(WaitForWindow(), 0u);
    kill(pid_, signal);
    EXPECT_EQ(WaitForExit(), 0) << strsignal(signal);
    EXPECT_TRUE(LayoutFileChecks()) << strsignal(signal);
  }
}

TEST_F(ComandosTest, LosingTheXServerEndsItLikeTheSessionEnding) {
  Start();
  ASSERT_NE(WaitForWindow(), 0u);
  server_->Kill();
  EXPECT_EQ(WaitForExit(), 0);
  EXPECT_TRUE(LayoutFileChecks());
}

TEST_F(ComandosTest, WithoutADisplayItSaysSoInOneLineAndExitsWithOne) {
  Start(":1999");  // nothing listens there
  EXPECT_EQ(WaitForExit(), 1);
  const std::string errors = ReadFile(dir_ / "stderr");
  EXPECT_EQ(errors, "comandos: cannot open display \":1999\"\n");
  EXPECT_FALSE(fs::exists(LayoutFile()));
}

}  // namespace
