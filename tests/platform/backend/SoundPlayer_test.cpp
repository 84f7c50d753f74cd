#include "platform/backend/SoundPlayer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace backend {
namespace {

namespace fs = std::filesystem;

// A stand-in player on PATH that writes down how it was called.
class SoundPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sound-player-XXXXXX";
    dir_ = mkdtemp(pattern);
    const fs::path player = dir_ / "canberra-gtk-play";
    std::ofstream(player) << "#!/bin/sh\necho \"$@\" >> " << (dir_ / "calls").string() << "\n";
    fs::permissions(player, fs::perms::owner_all);
    const char* path = getenv("PATH");
    oldPath_ = path ? path : "";
    setenv("PATH", (dir_.string() + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    fs::remove_all(dir_);
  }

  // The calls once the players have run; they are never waited for by the player itself.
  std::string Calls(std::size_t expectedLines) {
    std::string calls;
    for (int i = 0; i < 500; ++i) {
      std::ifstream file(dir_ / "calls");
      std::stringstream text;
      text << file.rdbuf();
      calls = text.str();
      if (static_cast<std::size_t>(std::count(calls.begin(), calls.end(), '\n')) >= expectedLines) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return calls;
  }

  fs::path dir_;
  std::string oldPath_;
};

TEST_F(SoundPlayerTest, ProgramEventsPlayTheirThemeSounds) {
  SoundPlayer sounds;
  sounds.Play("MenuPopup");
  sounds.Play("Unheard");
  EXPECT_EQ(Calls(1), "-i menu-popup\n");
  sounds.Play("MenuCommand");
  EXPECT_EQ(Calls(2), "-i menu-popup\n-i menu-click\n");
}

TEST_F(SoundPlayerTest, NoPlayerMeansSilence) {
  setenv("PATH", "/nonexistent", 1);
  SoundPlayer sounds;
  sounds.Play("MenuPopup");
  sounds.Reap();
  EXPECT_FALSE(fs::exists(dir_ / "calls"));
}

// The X back end ignores SIGPIPE; a player that writes to a closed pipe ends as usual.
TEST_F(SoundPlayerTest, ThePlayerTakesSigpipeAsUsual) {
  std::ofstream(dir_ / "canberra-gtk-play")
      << "#!/bin/sh\nawk '/^SigIgn:/ { print $2 }' /proc/$$/status >> " << (dir_ / "calls").string()
      << "\n";
  void (*const before)(int) = signal(SIGPIPE, SIG_IGN);
  SoundPlayer sounds;
  sounds.Play("MenuPopup");
  const std::string ignored = Calls(1);
  signal(SIGPIPE, before);
  ASSERT_FALSE(ignored.empty());
  EXPECT_EQ(std::stoull(ignored, nullptr, 16) & (1ull << (SIGPIPE - 1)), 0u) << ignored;
}

}  // namespace
}  // namespace backend
