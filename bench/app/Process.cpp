/*
 * Forks a child that becomes the program, then samples its counters from /proc by pid. The
 * constructor returns right after the fork, so an early reading may still see the child before its
 * exec. Each reading opens its /proc file afresh.
 */
#include "bench/app/Process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace bench {

Process::Process(const std::filesystem::path& dir, std::vector<std::string> args) {
  pid_ = fork();
  if (pid_ == 0) {
    // The child leaves by _exit, so it neither runs the parent's exit handlers nor flushes its
    // copied output buffers.
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stderr)) _exit(127);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
}

Process::~Process() {
  // After a failed fork pid_ is -1, and kill(-1) would signal every process the user may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

long Process::ProcStatus(const std::string& field) const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(in, line);) {
    // The colon keeps a longer field name from matching; atol skips the blanks and stops before
    // "kB".
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  }
  return -1;
}

double Process::CpuMs() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e6;
}

long Process::PageFaults() const {
  return Stat(10) + Stat(12);
}

long Process::ResidentKbOf(const std::filesystem::path& file) const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/smaps");
  long kb = 0;
  bool inFile = false;
  for (std::string line; std::getline(in, line);) {
    // A mapping's header line starts with its address range and ends with its path.
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
        line.find('-') < line.find(' '))
      inFile =
          line.size() >= file.native().size() &&
          line.compare(line.size() - file.native().size(), std::string::npos, file.native()) == 0;
    else if (inFile && line.rfind("Rss:", 0) == 0)
      kb += std::atol(line.c_str() + 4);
  }
  return kb;
}

long Process::Stat(int field) const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  // The name in parentheses may itself hold spaces or parentheses, so counting starts after the
  // last one.
  const std::size_t afterName = text.rfind(')');
  if (afterName == std::string::npos) return 0;
  std::istringstream fields(text.substr(afterName + 2));
  std::string skip;
  // For field 10 this skips seven, 3 to 9.
  for (int i = 3; i < field; ++i) fields >> skip;  // from the state on
  long value = 0;
  fields >> value;
  return value;
}

}  // namespace bench
