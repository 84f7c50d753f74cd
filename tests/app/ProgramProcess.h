#pragma once

// The program itself on a private X server, driven from outside as a user's desktop would:
// started as a process in a directory of the test's own, its windows found and its input typed
// with xdotool.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/ProgramDirectory.h"
#include "tests/app/Shell.h"
#include "tests/platform/backend/x11/XvfbServer.h"

namespace apptest {

inline void Keys(const std::string& keys) {
  Status("xdotool key --delay 20 " + keys);
}

// Skips without Xvfb or xdotool. COMANDOS_PROGRAM names the program.
class ProgramTest : public ProgramDirectoryTest {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
      if (!backend::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    server_ = std::make_unique<backend::XvfbServer>();
    if (!server_->Running()) GTEST_SKIP() << "Xvfb did not start";
    MakeDirectory("app");
  }

  // Starts the program in the test's directory, with standard error kept in a file there.
  void Start(const std::string& display = {}) {
    StartProgram([&] {
      if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    });
  }

  // A window once it is mapped, found with xdotool's search options: by default the main
  // window, by its class as a taskbar would find it. xdotool ends at an X error when a window
  // goes while it looks at it (a manager's, a menu): it is asked again.
  static unsigned long WaitForWindow(const std::string& search = "--class comandos") {
    std::string id;
    for (const std::uint64_t deadline = NowMs() + kPatienceMs; id.empty();) {
      const std::uint64_t now = NowMs();
      if (now >= deadline) break;
      id = Output("timeout " + std::to_string((deadline - now + 999) / 1000) +
                  " xdotool search --sync --onlyvisible " + search + " 2>/dev/null | head -n 1");
      if (id.empty()) usleep(20000);
    }
    return id.empty() ? 0 : std::stoul(id);
  }

  std::unique_ptr<backend::XvfbServer> server_;
};

}  // namespace apptest
