/*
 * Runs outside programs and drains a backend's events while waiting. Run feeds a child's standard
 * input and collects its standard output in one poll loop, calling a hook on each turn; RunPumping
 * uses that hook to keep taking the backend's events meanwhile. StartInBackground leaves its child
 * running and returns a pid, which Stop ends and reaps.
 */
#include "tests/platform/backend/Tools.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "platform/backend/MonotonicClock.h"

extern char** environ;

namespace backend {

namespace {

constexpr int kPatienceMs = 10000;

}  // namespace

// The pointers lead into args, which must outlive the result and stay unchanged while it is used.
// The closing null is how exec finds the end of the list.
std::vector<char*> Argv(std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

bool HaveProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    // After the last colon find gives npos, which min turns into the string's end; start then
    // passes the size and the loop ends. Empty entries, as in "/a::/b", are skipped.
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

bool PumpUntil(Backend& backend, const std::function<bool(const Event&)>& done,
               std::vector<Event>* events) {
  // Events gathered by an earlier call count too, so one that has already come is not waited for.
  if (events && std::any_of(events->begin(), events->end(), done)) return true;
  const std::uint64_t deadline = MonotonicMs() + kPatienceMs;
  while (MonotonicMs() < deadline) {
    Event e;
    while (backend.NextEvent(e)) {
      if (events) events->push_back(e);
      if (done(e)) return true;
      // The display is gone: Quit is all that comes from now on.
      if (e.type == EventType::Quit) return false;
    }
    backend.Wait(50);
  }
  return false;
}

std::string Run(const std::vector<std::string>& argv, const std::string& input,
                const std::function<void()>& pump) {
  int in[2];
  int out[2];
  // Close-on-exec keeps the child from inheriting the pipes' own descriptors; only the copies made
  // by dup2 survive. Otherwise it would hold the writing end of its own input and never see that
  // input end.
  if (pipe2(in, O_CLOEXEC) != 0) return {};
  if (pipe2(out, O_CLOEXEC) != 0) {
    close(in[0]);
    close(in[1]);
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  std::vector<std::string> args = argv;
  std::vector<char*> cargv = Argv(args);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // While this copy stayed open, reading the output would never reach its end.
  close(out[1]);
  if (spawned != 0) {
    close(in[1]);
    close(out[0]);
    return {};
  }
  // Input larger than the pipe must not block here, since the child may itself be waiting for its
  // output to be read.
  fcntl(in[1], F_SETFL, O_NONBLOCK);
  std::size_t written = 0;
  if (input.empty()) close(in[1]);
  std::string output;
  bool outputOpen = true;
  const std::uint64_t deadline = MonotonicMs() + kPatienceMs;
  while (outputOpen && MonotonicMs() < deadline) {
    // poll passes over a descriptor of -1, so input is left out once all is written. The 10 ms
    // limit keeps pump running while the child is quiet.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {written < input.size() ? in[1] : -1, POLLOUT, 0}};
    poll(fds, 2, 10);
    if (fds[1].revents & (POLLOUT | POLLERR)) {
      const ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n < 0 || written == input.size()) close(in[1]);
      // Counting a failed write as complete stops further writing and keeps the close after the
      // loop from closing the descriptor twice.
      if (n < 0) written = input.size();
    }
    if (fds[0].revents & (POLLIN | POLLHUP)) {
      char buffer[65536];
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        output.append(buffer, static_cast<std::size_t>(n));
      } else {
        outputOpen = false;
      }
    }
    if (pump) pump();
  }
  if (written < input.size()) close(in[1]);
  close(out[0]);
  // Output still open means the time ran out; without the kill, waitpid could block for as long as
  // the child runs.
  if (outputOpen) kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return output;
}

std::string RunPumping(Backend& backend, const std::vector<std::string>& argv,
                       const std::string& input, std::vector<Event>* events) {
  bool quit = false;
  return Run(argv, input, [&] {
    Event e;
    while (!quit && backend.NextEvent(e)) {
      if (events) events->push_back(e);
      quit = e.type == EventType::Quit;  // as the display is gone, for ever after
    }
  });
}

pid_t StartInBackground(const std::vector<std::string>& argv, const std::string& input) {
  int in[2];
  if (pipe2(in, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<std::string> args = argv;
  std::vector<char*> cargv = Argv(args);
  pid_t pid = -1;
  if (posix_spawnp(&pid, cargv[0], &actions, nullptr, cargv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // These writes block, so the call returns only once the pipe has taken the input or a write
  // fails. Closing the pipe then tells the child its input is over.
  for (std::size_t written = 0; pid > 0 && written < input.size();) {
    const ssize_t n = write(in[1], input.data() + written, input.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  close(in[1]);
  return pid;
}

void Stop(pid_t pid) {
  // StartInBackground gives -1 on failure, and kill would take 0 or a negative pid as a group of
  // processes.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace backend
