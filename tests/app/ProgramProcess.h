#pragma once

// The program itself on a private X server, driven from outside as a user's desktop would:
// started as a process in a directory of the test's own, its windows found and its input typed
// with xdotool.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/platform/backend/x11/XvfbServer.h"

namespace apptest {

namespace fs = std::filesystem;

// Long enough for a loaded machine running the sanitizers; a healthy run takes a fraction.
constexpr int kPatienceMs = 20000;

inline std::uint64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// A command line's standard output, without its final line break.
inline std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    pclose(pipe);
  }
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

inline int Status(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Runs until cond holds or the patience runs out.
inline bool Eventually(const std::function<bool()>& cond) {
  for (const std::uint64_t deadline = NowMs() + kPatienceMs; NowMs() < deadline;) {
    if (cond()) return true;
    usleep(20000);
  }
  return cond();
}

inline void Keys(const std::string& keys) {
  Status("xdotool key --delay 20 " + keys);
}

// Skips without Xvfb or xdotool. COMANDOS_PROGRAM names the program.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"})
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

  // The exit code; -1 when the program did not end in time or died of a signal. peakKb, when
  // given, receives the most memory the program ever had resident.
  int WaitForExit(long* peakKb = nullptr) {
    for (const std::uint64_t deadline = NowMs() + kPatienceMs; NowMs() < deadline;) {
      int status = 0;
      rusage usage{};
      if (wait4(pid_, &status, WNOHANG, &usage) == pid_) {
        pid_ = -1;
        if (peakKb) *peakKb = usage.ru_maxrss;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      usleep(10000);
    }
    return -1;
  }

  fs::path LayoutFile() const { return dir_ / "Actions.conf"; }

  std::unique_ptr<backend::XvfbServer> server_;
  fs::path dir_;
  pid_t pid_ = -1;
};

}  // namespace apptest
