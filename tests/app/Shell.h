#pragma once

// Command lines and files, as the tests of the program run it and look at what it leaves: none
// of it needs a display server.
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
#include <string>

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

// Waits for the process to end: its exit code, -1 when it did not end in time or died of a
// signal (pid is then left, for the caller to end it). peakKb, when given, receives the most
// memory it ever had resident.
inline int AwaitExit(pid_t& pid, long* peakKb = nullptr) {
  for (const std::uint64_t deadline = NowMs() + kPatienceMs; NowMs() < deadline;) {
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, WNOHANG, &usage) == pid) {
      pid = -1;
      if (peakKb) *peakKb = usage.ru_maxrss;
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    usleep(10000);
  }
  return -1;
}

// Runs until cond holds or the patience runs out.
inline bool Eventually(const std::function<bool()>& cond) {
  for (const std::uint64_t deadline = NowMs() + kPatienceMs; NowMs() < deadline;) {
    if (cond()) return true;
    usleep(20000);
  }
  return cond();
}

}  // namespace apptest
