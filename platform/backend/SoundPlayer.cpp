/*
 * Plays a sound by starting canberra-gtk-play as a child process and remembering its pid. Play
 * first reaps finished children, which frees places under the limit, then drops the request if the
 * event has no sound, the limit is reached or no player was found. A sound that cannot start is
 * silence, with no error to the caller.
 */
#include "platform/backend/SoundPlayer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

extern char** environ;

namespace backend {

namespace {

// Sounds overlap only a little; more than this means events come faster than anyone can hear.
constexpr std::size_t kMaxPlaying = 4;

const char* ThemeSound(std::string_view eventName) {
  if (eventName == "MenuPopup") return "menu-popup";
  if (eventName == "MenuCommand") return "menu-click";
  return nullptr;
}

// The first executable match wins; empty when PATH is unset or has none.
std::string FindOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view dirs = path ? path : "";
  while (!dirs.empty()) {
    const std::size_t colon = dirs.find(':');
    const std::string_view dir = dirs.substr(0, colon);
    dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
    if (dir.empty()) continue;  // the current directory is no place to look for programs
    std::string candidate = std::string(dir) + "/" + std::string(program);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace

SoundPlayer::SoundPlayer() = default;

SoundPlayer::~SoundPlayer() {
  Reap();
}

void SoundPlayer::Play(const std::string& eventName) {
  Reap();
  const char* sound = ThemeSound(eventName);
  if (!sound || children_.size() >= kMaxPlaying) return;
  // An empty result is kept too, so a missing player is searched for once, not at each sound.
  if (!player_) player_ = FindOnPath("canberra-gtk-play");
  if (player_->empty()) return;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The player's standard input, output and error go to /dev/null, so that its messages do not mix
  // with the program's.
  for (int fd = 0; fd <= 2; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  std::string id = sound;
  std::string option = "-i";
  char* argv[] = {player_->data(), option.data(), id.data(), nullptr};
  // The player takes the signals' usual meanings, not this program's ignoring of SIGPIPE.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t usual;
  sigemptyset(&usual);
  sigaddset(&usual, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &usual);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  if (posix_spawn(&pid, player_->c_str(), &actions, &attributes, argv, environ) == 0) {
    children_.push_back(pid);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
}

void SoundPlayer::Reap() {
  // waitpid gives 0 while the child runs; its pid once it has ended, or -1 on an error, takes it
  // off the list.
  std::erase_if(children_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace backend
