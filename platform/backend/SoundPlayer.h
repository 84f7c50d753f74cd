#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace backend {

// Plays the desktop's sound for a program event through the freedesktop sound theme player, in
// a child process so that nothing waits for the sound. Silent when no player is installed.
class SoundPlayer {
 public:
  SoundPlayer();
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // "MenuPopup", "MenuCommand"; other names have no sound. The first call looks the player up
  // on PATH: start-up does not wait for a search of every directory.
  void Play(const std::string& eventName);
  // Collects players that have finished; never waits.
  void Reap();

 private:
  std::optional<std::string> player_;  // not looked up yet; empty: no player
  std::vector<pid_t> children_;
};

}  // namespace backend
