#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace backend {

// Plays the desktop's sound for a program event through the freedesktop sound theme player, in
// a child process so that nothing waits for the sound. Silent when no player is installed.
class SoundPlayer {
 public:
  SoundPlayer();  // looks the player up on PATH
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // "MenuPopup", "MenuCommand"; other names have no sound.
  void Play(const std::string& eventName);
  // Collects players that have finished; never waits.
  void Reap();

 private:
  std::string player_;  // empty: no player
  std::vector<pid_t> children_;
};

}  // namespace backend
