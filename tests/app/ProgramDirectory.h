#pragma once

// The program as a process in a directory of the test's own, with its standard error kept in a
// file there: what the tests that drive it from outside, on any display, have in common.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/Shell.h"

namespace apptest {

// COMANDOS_PROGRAM names the program.
class ProgramDirectoryTest : public ::testing::Test {
 protected:
  // Makes the test's directory, named after kind, the process and the test.
  void MakeDirectory(const std::string& kind) {
    dir_ = fs::temp_directory_path() /
           ("comandos-" + kind + "-" + std::to_string(getpid()) + "-" +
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

  // Starts the program in the test's directory; environment changes the child's environment
  // before the program runs.
  void StartProgram(const std::function<void()>& environment) {
    const std::string errors = (dir_ / "stderr").string();
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir_.c_str()) != 0) _exit(127);
      environment();
      if (!freopen(errors.c_str(), "w", stderr)) _exit(127);
      execl(COMANDOS_PROGRAM, COMANDOS_PROGRAM, static_cast<char*>(nullptr));
      _exit(127);
    }
  }

  // The exit code; -1 when the program did not end in time or died of a signal. peakKb, when
  // given, receives the most memory the program ever had resident.
  int WaitForExit(long* peakKb = nullptr) { return AwaitExit(pid_, peakKb); }

  std::string Errors() const { return ReadFile(dir_ / "stderr"); }
  fs::path LayoutFile() const { return dir_ / "Actions.conf"; }

  fs::path dir_;
  pid_t pid_ = -1;
};

}  // namespace apptest
