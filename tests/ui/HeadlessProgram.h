#pragma once

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "commands/Action.h"
#include "layout/ActionManager.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/controls/LabeledEdit.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/TextFormat.h"
#include "platform/wm/Application.h"
#include "ui/Unit1.h"

// Screen coordinates of a point of c's client area, and of its centre.
inline gfx::Point ScreenOf(const TControl* c, gfx::Point p = {}) {
  return c->ClientToScreen(p);
}
inline gfx::Point CentreOf(const TControl* c) {
  return ScreenOf(c, {c->Width() / 2, c->Height() / 2});
}

// The whole program on the headless display: the real main window from its real description,
// started, run and ended as the entry point does it, in an empty current directory of its own
// (where the layout file goes).
//
// A scenario is a list of steps, run one per pass of the loop while it is idle: the first once
// the loop has started, updated the commands and painted once. Between two steps the loop handles
// everything the earlier step caused and paints it, so a step sees the screen as the steps
// before it left it. A step made with When waits (for a menu to open, say) until its condition
// holds. When the steps are done and the program still runs, its main window is closed.
class ProgramTest : public ::testing::Test {
 protected:
  struct Step {
    std::function<bool()> ready;
    std::function<void()> action;
  };
  static Step Then(std::function<void()> action) {
    return {[] { return true; }, std::move(action)};
  }
  static Step When(
      std::function<bool()> ready, std::function<void()> action = [] {}) {
    return {std::move(ready), std::move(action)};
  }

  static constexpr const char* kLayoutFile = "Actions.conf";

  ProgramTest() {
    char pattern[] = "/tmp/comandos-ui-XXXXXX";
    dir_ = mkdtemp(pattern);
    previousDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    watch_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    inotify_add_watch(watch_, dir_.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
  }
  ~ProgramTest() override {
    close(watch_);
    std::filesystem::current_path(previousDir_);
    std::filesystem::remove_all(dir_);
    gfx::ColorScheme::Current().ResetToClassic();
  }

  // Starts the program, runs the steps and ends it; returns its exit code. beforeStart, when
  // set, runs once the application object exists.
  int RunProgram(std::vector<Step> steps) {
    steps_ = std::move(steps);
    next_ = 0;
    passes_ = 0;
    lastStep_ = 0;
    closedByFixture_ = false;
    writesBeforeShutdown_ = writesAtShutdown_ = -1;
    TApplication app(display_, "/usr/bin/comandos");
    app.SetStartupShowCommand(showCommand_);
    const Registration passes = app.AddIdleHandler([this, &app] { Pass(app); });
    // Hooks before the form's run before its own, those after it after them: the layout file is
    // written between the two.
    const Registration beforeForm = app.AddShutdownHook([this, &app] {
      for (TCustomForm* f : app.Forms())
        EXPECT_FALSE(display_.IsOnScreen(f->Handle())) << f->Name() << " is still shown";
      writesBeforeShutdown_ = LayoutWrites();
    });
    if (beforeStart_) beforeStart_(app);
    try {
      app.CreateForm(Form1);
      Form1->HandleNeeded();
    } catch (const std::exception& e) {
      return ShowLastResortError(e);
    }
    const Registration afterForm = app.AddShutdownHook([this] {
      EXPECT_NE(Form1->ActionManager1, nullptr) << "nothing is destroyed yet";
      writesAtShutdown_ = LayoutWrites();
    });
    return app.Run();
  }

  // How often the layout file has been written (closed after writing, or moved into place)
  // since the test began.
  int LayoutWrites() {
    char buffer[4096] __attribute__((aligned(__alignof__(inotify_event))));
    for (ssize_t n; (n = read(watch_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        auto* event = reinterpret_cast<inotify_event*>(p);
        if (event->len && std::string(event->name) == kLayoutFile) ++writes_;
        p += sizeof(inotify_event) + event->len;
      }
    }
    return writes_;
  }
  bool LayoutFileExists() const { return std::filesystem::exists(dir_ + "/" + kLayoutFile); }
  std::string LayoutFileBytes() const {
    std::ifstream in(dir_ + "/" + kLayoutFile, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // A layout file left by an earlier run; not counted as a write.
  void WriteLayoutFile(const std::string& bytes) {
    const int before = LayoutWrites();
    std::ofstream(dir_ + "/" + kLayoutFile, std::ios::binary) << bytes;
    LayoutWrites();
    writes_ = before;
  }
  // The layout file in its text form; empty when there is none.
  std::string LayoutText() const {
    if (!LayoutFileExists()) return {};
    const std::string bytes = LayoutFileBytes();
    return stream::WriteText(
        stream::ReadBinary({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
  }

  // Input, in the main window's client coordinates where a point is given.
  void Press(std::uint16_t key, std::uint32_t shift = 0) { display_.PressKey(key, shift); }
  void Click(gfx::Point screen, backend::MouseButton b = backend::MouseButton::Left) {
    display_.Click(screen, b);
  }
  gfx::Bitmap Screen() const { return display_.Screenshot(); }
  static bool IsDark(gfx::Pixel p) {
    return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 80;
  }
  static gfx::Pixel PixelOf(gfx::Color c) {
    return gfx::ToPixel(gfx::ColorScheme::Current().Resolve(c));
  }

  // The commands of the program, by name.
  static TCustomAction* Command(const std::string& name) {
    return dynamic_cast<TCustomAction*>(Form1->FindComponent(name));
  }
  static std::vector<std::string> AvailableEditCommands() {
    std::vector<std::string> names;
    for (const char* name :
         {"EditCut1", "EditCopy1", "EditPaste1", "EditSelectAll1", "EditUndo1", "EditDelete1"})
      if (Command(name)->Enabled()) names.push_back(name);
    return names;
  }

  backend::HeadlessBackend display_;
  int showCommand_ = SW_SHOWMAXIMIZED;
  std::function<void(TApplication&)> beforeStart_;
  int writesBeforeShutdown_ = -1;
  int writesAtShutdown_ = -1;
  // The program was still running after the last step, and the fixture closed it.
  bool closedByFixture_ = false;

 private:
  // Passes a step waits for its condition, or the program for its end, before the test gives
  // up on it.
  static constexpr int kPatience = 2000;

  void Pass(TApplication& app) {
    ++passes_;
    if (next_ < steps_.size()) {
      if (passes_ <= lastStep_ + 1) return;  // the previous step's effects are painted first
      Step& step = steps_[next_];
      if (!step.ready()) {
        if (passes_ - lastStep_ > kPatience) {
          ADD_FAILURE() << "step " << next_ + 1 << " never became ready";
          next_ = steps_.size();
          app.Terminate();
        }
        return;
      }
      ++next_;
      lastStep_ = passes_;
      step.action();
      return;
    }
    if (!closedByFixture_ && Form1) {
      closedByFixture_ = true;
      lastStep_ = passes_;
      Form1->Close();
    } else if (passes_ - lastStep_ > kPatience && !app.Terminated()) {
      ADD_FAILURE() << "the program did not end";
      app.Terminate();
    }
  }

  std::string dir_;
  std::filesystem::path previousDir_;
  int watch_ = -1;
  int writes_ = 0;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  long passes_ = 0;
  long lastStep_ = 0;  // 0: the first step waits for the first paint too
};
