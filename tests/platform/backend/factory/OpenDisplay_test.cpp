#include "platform/backend/factory/OpenDisplay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Exception.h"
#include "tests/platform/backend/x11/XvfbServer.h"

namespace backend {
namespace {

// Sets an environment value for one test, and puts back what was there.
class ScopedEnvironment {
 public:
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
  std::optional<std::string> old_;
};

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
  const ScopedEnvironment noCompositor("WAYLAND_DISPLAY", "comandos-nowhere");
  EXPECT_EQ(FailureOf([] { OpenDisplay(); }), "cannot open display \":1999\"");
}

}  // namespace
}  // namespace backend
