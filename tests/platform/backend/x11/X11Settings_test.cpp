/*
 * Checks that the back end's resolution comes from the X resources on the root window, gives way
 * to a settings manager while one runs, and returns to the resources when it ends. The fixture's
 * second connection writes properties and owns the selection, and the test then pumps the back end
 * until it reports the change before reading Dpi().
 */
#include "platform/backend/x11/X11Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/x11/X11Backend.h"
#include "tests/platform/backend/x11/SettingsProperty.h"
#include "tests/platform/backend/x11/XvfbServer.h"

// Last: its macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

namespace backend {
namespace {

// The resolution is reached through the back end, as the program reaches it; the test's own
// connection plays the desktop: xrdb and a settings manager.
class X11SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.Running()) GTEST_SKIP() << "Xvfb is not installed";
    backend_ = std::make_unique<X11Backend>();
    desktop_ = XOpenDisplay(server_.Display().c_str());
    ASSERT_NE(desktop_, nullptr);
  }
  // Runs after a skipped SetUp too, when the connection is still null. Closing it also destroys
  // the manager's window if one is left.
  void TearDown() override {
    if (desktop_) XCloseDisplay(desktop_);
  }

  bool SettingsChange() {
    return PumpUntil(*backend_,
                     [](const Event& e) { return e.type == EventType::SettingsChanged; });
  }
  // Needs the window StartManager creates. The property serves as its own type, and format 8 makes
  // the length a count of bytes.
  void Announce(const std::vector<std::uint8_t>& settings) {
    const Atom property = XInternAtom(desktop_, "_XSETTINGS_SETTINGS", False);
    XChangeProperty(desktop_, manager_, property, property, 8, PropModeReplace, settings.data(),
                    static_cast<int>(settings.size()));
    XSync(desktop_, False);
  }
  // A settings manager starts with its settings, takes the selection and tells every client.
  void StartManager(const std::vector<std::uint8_t>& settings) {
    const Window root = DefaultRootWindow(desktop_);
    manager_ = XCreateSimpleWindow(desktop_, root, 0, 0, 1, 1, 0, 0, 0);
    // The settings are written before the selection is taken, so a client that finds the owner
    // finds its settings as well.
    Announce(settings);
    const Atom selection = XInternAtom(desktop_, "_XSETTINGS_S0", False);
    XSetSelectionOwner(desktop_, selection, manager_, CurrentTime);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = root;
    e.xclient.message_type = XInternAtom(desktop_, "MANAGER", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = static_cast<long>(selection);
    e.xclient.data.l[2] = static_cast<long>(manager_);
    // Goes to the clients that selected StructureNotifyMask on the root window.
    XSendEvent(desktop_, root, False, StructureNotifyMask, &e);
    XSync(desktop_, False);
  }

  XvfbServer server_;
  std::unique_ptr<X11Backend> backend_;
  Display* desktop_ = nullptr;
  Window manager_ = 0;
};

TEST_F(X11SettingsTest, ResolutionFollowsTheResourcesThenASettingsManagerWhileOneRuns) {
  EXPECT_EQ(backend_->Dpi(), 96);
  server_.SetRootText("RESOURCE_MANAGER", "Xft.antialias:\t1\nXft*dpi:\t120\n");
  ASSERT_TRUE(SettingsChange());
  EXPECT_EQ(backend_->Dpi(), 120);

  // The value is in 1024ths of a dot per inch: 147456 reads back as 144.
  StartManager(SettingsProperty(false).Integer("Xft/DPI", 144 * 1024).Bytes());
  ASSERT_TRUE(SettingsChange());
  EXPECT_EQ(backend_->Dpi(), 144);
  Announce(SettingsProperty(false).Integer("Xft/DPI", 192 * 1024).Bytes());
  ASSERT_TRUE(SettingsChange());
  EXPECT_EQ(backend_->Dpi(), 192);
  // Damaged settings are no settings: the resources count again.
  Announce({0, 0, 0, 0, 1, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0xFF, 0xFF});
  // The header promises 200 settings in a property of 16 bytes.
  ASSERT_TRUE(SettingsChange());
  EXPECT_EQ(backend_->Dpi(), 120);
  Announce(SettingsProperty(false).Integer("Xft/DPI", 168 * 1024).Bytes());
  ASSERT_TRUE(SettingsChange());
  EXPECT_EQ(backend_->Dpi(), 168);
  // The manager ends.
  XDestroyWindow(desktop_, manager_);
  // Destroying the window leaves the selection without an owner, while the 120 on the root window
  // still stands.
  XSync(desktop_, False);
  ASSERT_TRUE(SettingsChange());
  EXPECT_EQ(backend_->Dpi(), 120);
}

TEST_F(X11SettingsTest, ASettingsManagerRunningAtStartUpCountsFromTheStart) {
  StartManager(SettingsProperty(true).Integer("Xft/DPI", 192 * 1024).Bytes());
  // Connects after the MANAGER message went out, so it has to look up the selection's owner
  // itself.
  X11Backend late;
  EXPECT_EQ(late.Dpi(), 192);
}

}  // namespace
}  // namespace backend
