#pragma once

// The program itself on a private Wayland compositor with no X server, driven from outside as
// a user's desktop would: started as a process in a directory of the test's own, its windows
// found in the compositor's window tree, its input typed with wtype and the compositor's
// pointer.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/ProgramDirectory.h"
#include "tests/app/Shell.h"
#include "tests/platform/backend/wayland/SwayServer.h"

namespace apptest {

// Skips without sway and its tools. COMANDOS_PROGRAM names the program.
class WaylandProgramTest : public ProgramDirectoryTest {
 protected:
  static constexpr const char* kTitle =
      "Trabalhando com ActionManager, ControlBar, ActionToolBar, ActionMainMenuBar e "
      "CustomizeDlg";

  void SetUp() override {
    for (const char* tool : {"sway", "grim", "wtype", "wl-paste"})
      if (!backend::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    sway_ = std::make_unique<backend::SwayServer>();
    if (!sway_->Running()) GTEST_SKIP() << sway_->Failure();
    MakeDirectory("wayland");
  }

  // Starts the program in the test's directory, with standard error kept in a file there and
  // no X server to fall back on.
  void Start() {
    StartProgram([] { unsetenv("DISPLAY"); });
  }

  // A window of the program as the compositor shows it, once it is there: by default the main
  // window, once it fills the screen.
  std::optional<backend::SwayView> WaitForWindow(const std::string& title = kTitle) {
    std::optional<backend::SwayView> found;
    Eventually([&] {
      for (const backend::SwayView& view : sway_->Views())
        if (view.pid == pid_ && view.title == title &&
            (title != kTitle || view.bounds == gfx::Rect{0, 0, 1280, 1024}))
          found = view;
      return found.has_value();
    });
    return found;
  }
  bool WindowGone(const std::string& title) {
    return Eventually([&] {
      for (const backend::SwayView& view : sway_->Views())
        if (view.pid == pid_ && view.title == title) return false;
      return true;
    });
  }

  // What a window's close box does: the compositor asks it to close.
  void RequestClose(const std::string& title = kTitle) {
    sway_->Command("[pid=" + std::to_string(pid_) + " title=\"^" + title + "$\"] kill");
  }

  void Click(gfx::Point at, backend::MouseButton button = backend::MouseButton::Left) {
    sway_->MovePointer(at);
    sway_->Press(button);
    sway_->Release(button);
  }

  std::unique_ptr<backend::SwayServer> sway_;
};

}  // namespace apptest
