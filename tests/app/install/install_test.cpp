// `cmake --install` into a folder of the test's own: the programs, the desktop entry, the icon
// in the hicolor theme, the man pages and the AppStream metainfo, each where a desktop looks for
// it, and the desktop's own validators content with them.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/Shell.h"
#include "tests/platform/backend/Tools.h"

namespace {

using namespace apptest;

constexpr const char* kAppId = "io.github.comandos.Comandos";

// The width and height a PNG file's header gives; 0 by 0 when it is no PNG.
std::pair<std::uint32_t, std::uint32_t> PngSize(const fs::path& file) {
  const std::string bytes = ReadFile(file);
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0 || bytes.compare(12, 4, "IHDR") != 0)
    return {0, 0};
  const auto number = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {number(16), number(20)};
}

// The value of a key of the desktop entry's main group, empty when it has none.
std::string DesktopKey(const std::string& entry, const std::string& key) {
  const std::size_t at = entry.find("\n" + key + "=");
  if (at == std::string::npos) return {};
  const std::size_t from = at + key.size() + 2;
  return entry.substr(from, entry.find('\n', from) - from);
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prefix_ = fs::temp_directory_path() / ("comandos-install-" + std::to_string(getpid()));
    fs::remove_all(prefix_);
  }
  void TearDown() override { fs::remove_all(prefix_); }

  fs::path prefix_;
};

TEST_F(InstallTest, InstallsTheProgramsAndWhatADesktopNeedsToShowThem) {
  ASSERT_EQ(Status(std::string(COMANDOS_CMAKE) + " --install " + COMANDOS_BUILD_DIR + " --prefix " +
                   prefix_.string() + " >/dev/null"),
            0);
  for (const char* program : {"comandos", "comandos-stream"}) {
    const fs::path file = prefix_ / "bin" / program;
    EXPECT_TRUE(fs::is_regular_file(file)) << file;
    EXPECT_EQ(access(file.c_str(), X_OK), 0) << file;
    EXPECT_EQ(Status(file.string() + " --version >/dev/null 2>&1"), 0) << file;
  }

  const fs::path desktop = prefix_ / "share/applications" / (std::string(kAppId) + ".desktop");
  const std::string entry = ReadFile(desktop);
  EXPECT_EQ(DesktopKey(entry, "Categories"), "Utility;");
  EXPECT_EQ(DesktopKey(entry, "Exec"), "comandos");
  EXPECT_TRUE(fs::exists(prefix_ / "bin" / DesktopKey(entry, "Exec")));
  EXPECT_EQ(DesktopKey(entry, "Icon"), kAppId);
  EXPECT_EQ(DesktopKey(entry, "StartupWMClass"), "Comandos");  // the main window's class

  for (const std::uint32_t size : {16u, 32u, 48u, 64u, 128u}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    const fs::path icon =
        prefix_ / "share/icons/hicolor" / folder / "apps" / (std::string(kAppId) + ".png");
    EXPECT_EQ(PngSize(icon), std::make_pair(size, size)) << icon;
  }
  for (const char* page : {"comandos.1", "comandos-stream.1"}) {
    const std::string text = ReadFile(prefix_ / "share/man/man1" / page);
    EXPECT_TRUE(text.starts_with(".TH ")) << page;
  }
  const fs::path metainfo = prefix_ / "share/metainfo" / (std::string(kAppId) + ".metainfo.xml");
  EXPECT_NE(ReadFile(metainfo).find("<launchable type=\"desktop-id\">" + std::string(kAppId) +
                                    ".desktop</launchable>"),
            std::string::npos);

  // The installed program finds its Wayland module where it was installed: told to use it, it
  // loads it and tries a compositor that is not there.
  const std::string runtime = prefix_.string();
  EXPECT_EQ(
      Output("env COMANDOS_BACKEND=wayland WAYLAND_DISPLAY=comandos-nowhere XDG_RUNTIME_DIR=" +
             runtime + " " + (prefix_ / "bin/comandos").string() + " 2>&1"),
      "comandos: cannot connect to the Wayland compositor \"comandos-nowhere\"");

  if (backend::HaveProgram("desktop-file-validate")) {
    EXPECT_EQ(Output("desktop-file-validate " + desktop.string() + " 2>&1"), "");
    EXPECT_EQ(Status("desktop-file-validate " + desktop.string() + " >/dev/null 2>&1"), 0);
  }
  if (backend::HaveProgram("appstreamcli")) {
    EXPECT_EQ(Status("appstreamcli validate --no-net " + metainfo.string() + " >/dev/null 2>&1"), 0)
        << Output("appstreamcli validate --no-net " + metainfo.string() + " 2>&1");
  }
}

}  // namespace
