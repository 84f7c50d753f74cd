#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// A program started in a directory of its own (its errors to /dev/null), watched from outside
// through /proc and ended by SIGTERM when it goes.
class Process {
 public:
  Process(const std::filesystem::path& dir, std::vector<std::string> args);
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  pid_t Pid() const { return pid_; }
  // A field of /proc/PID/status ("VmHWM", "voluntary_ctxt_switches"), as a number; -1 without.
  long ProcStatus(const std::string& field) const;
  // Its main thread's time on a processor so far, in ms, to the nanosecond: unlike the time
  // from the exec it hardly depends on what else the machine runs.
  double CpuMs() const;
  // Page faults so far, minor and major.
  long PageFaults() const;
  // How much of a file it has mapped is resident, in kB (/proc/PID/smaps).
  long ResidentKbOf(const std::filesystem::path& file) const;

 private:
  // A numbered field of /proc/PID/stat (man proc_pid_stat: 10 minflt, 14 utime, ...).
  long Stat(int field) const;

  pid_t pid_ = -1;
};

}  // namespace bench
