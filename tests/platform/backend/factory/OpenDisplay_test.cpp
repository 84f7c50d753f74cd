/*
 * Checks which display is opened under given environment variables, and when a Wayland session
 * counts as announced. The tests change the process's real environment through scoped guards, so
 * one test's values do not reach the next. Those that open a display share a fixture that runs a
 * virtual X server and skips them when it is not running. The session cases need no server: a
 * table of values and a temporary folder stand in for the desktop.
 */
#include "platform/backend/factory/OpenDisplay.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/factory/WaylandModuleLoader.h"
#include "platform/core/Exception.h"
#include "tests/platform/backend/x11/XvfbServer.h"

namespace backend {
namespace {

// Sets an environment value for one test, and puts back what was there.
class ScopedEnvironment {
 public:
  // A null value removes the variable, which is not the same as setting it to an empty string. The
  // name is kept as a pointer, so it must outlive the guard.
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnvironment() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  // Empty when the variable was not set before, so that the destructor removes it instead of
  // leaving an empty one.
  std::optional<std::string> old_;
};

// Returns the message of what action throws, or an empty string when it returns normally, so
// comparing with an expected message also fails if nothing was thrown.
std::string FailureOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

class OpenDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.Running()) GTEST_SKIP() << "Xvfb is not installed";
  }

  XvfbServer server_;  // sets $DISPLAY
};

TEST_F(OpenDisplayTest, OpensTheDisplayTheDesktopNamesWhenNoneIsForced) {
  const ScopedEnvironment unforced("COMANDOS_BACKEND", nullptr);
  const std::unique_ptr<Backend> display = OpenDisplay();
  ASSERT_NE(display, nullptr);
  WindowParams params;
  params.bounds = {10, 20, 30, 40};
  EXPECT_NE(display->CreateWindow(params), kNoWindow);
}

TEST_F(OpenDisplayTest, OpensTheBackEndTheEnvironmentNames) {
  const ScopedEnvironment forced("COMANDOS_BACKEND", "x11");
  EXPECT_NE(OpenDisplay(), nullptr);
}

TEST_F(OpenDisplayTest, ABackEndItDoesNotHaveIsAnErrorThatNamesThoseItHas) {
  const ScopedEnvironment forced("COMANDOS_BACKEND", "teletype");
  EXPECT_EQ(
      FailureOf([] { OpenDisplay(); }),
      "COMANDOS_BACKEND names no back end of this program: \"teletype\" (it has wayland, x11)");
}

TEST_F(OpenDisplayTest, WhenNoneOpensTheLastOnesReasonIsGiven) {
  const ScopedEnvironment unforced("COMANDOS_BACKEND", nullptr);
  const ScopedEnvironment nowhere("DISPLAY", ":1999");  // nothing listens there
  // With both displays unreachable, the message expected is the X one, which pins down that X is
  // tried last.
  const ScopedEnvironment noCompositor("WAYLAND_DISPLAY", "comandos-nowhere");
  EXPECT_EQ(FailureOf([] { OpenDisplay(); }), "cannot open display \":1999\"");
}

// Whether a shared library whose file name holds this is mapped into the process.
bool Mapped(const std::string& library) {
  // Linux lists the files mapped into the process here, one mapping to a line; a substring is
  // enough, so version suffixes do not matter.
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line))
    if (line.find(library) != std::string::npos) return true;
  return false;
}

TEST_F(OpenDisplayTest, AStartOnXWithNoWaylandSessionMapsNoWaylandLibrary) {
  const ScopedEnvironment unforced("COMANDOS_BACKEND", nullptr);
  const ScopedEnvironment noSocket("WAYLAND_SOCKET", nullptr);
  const ScopedEnvironment noDisplay("WAYLAND_DISPLAY", nullptr);
  const ScopedEnvironment noRuntime("XDG_RUNTIME_DIR", nullptr);
  EXPECT_NE(OpenDisplay(), nullptr);
  for (const char* library : {"libwayland-client", "libxkbcommon", "libdecor"})
    EXPECT_FALSE(Mapped(library)) << library;
}

// A null socket or display leaves that variable unset.
struct SessionCase {
  const char* name;
  const char* socket;   // $WAYLAND_SOCKET
  const char* display;  // $WAYLAND_DISPLAY
  bool runtimeFolder;   // $XDG_RUNTIME_DIR set to a folder of the test's own
  bool defaultSocket;   // that folder has a wayland-0
  bool announced;
};

class WaylandSessionTest : public ::testing::TestWithParam<SessionCase> {};

TEST_P(WaylandSessionTest, IsAnnouncedWhereTheWaylandLibraryWouldLookForOne) {
  const SessionCase& c = GetParam();
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("comandos-runtime-" + std::to_string(getpid()));
  fs::create_directories(folder);
  // An ordinary file does for the socket: the expected answer depends on its being there, not on a
  // connection.
  if (c.defaultSocket) std::ofstream(folder / "wayland-0").put('\0');
  {
    // The guards live in an inner block, so the environment is restored before the folder is
    // removed.
    const ScopedEnvironment socket("WAYLAND_SOCKET", c.socket);
    const ScopedEnvironment display("WAYLAND_DISPLAY", c.display);
    const ScopedEnvironment runtime("XDG_RUNTIME_DIR", c.runtimeFolder ? folder.c_str() : nullptr);
    EXPECT_EQ(WaylandSessionAnnounced(), c.announced);
  }
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaylandSessionTest,
    ::testing::Values(SessionCase{"Nothing", nullptr, nullptr, false, false, false},
                      SessionCase{"AnEmptyRuntimeFolder", nullptr, nullptr, true, false, false},
                      SessionCase{"TheDefaultSocket", nullptr, nullptr, true, true, true},
                      SessionCase{"ANamedDisplay", nullptr, "wayland-1", true, false, true},
                      SessionCase{"AnEmptyName", nullptr, "", true, false, false},
                      SessionCase{"ASocketHandedOver", "7", nullptr, false, false, true}),
    [](const ::testing::TestParamInfo<SessionCase>& info) { return info.param.name; });

}  // namespace
}  // namespace backend
