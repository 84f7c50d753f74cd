// The program under real window managers on a private X server: what it asks of the manager
// shows in how the manager treats its windows. Each test skips when its manager is not
// installed.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/ProgramProcess.h"

namespace {

using namespace apptest;

const char* const kDialog = "--name '^Customize$'";

class WindowManagerTest : public ProgramTest {
 protected:
  // Runs the manager and starts the program under it, its main window in main_ (0 when it
  // does not show); false when the manager does not run.
  bool StartUnder(const char* manager) {
    if (!server_->StartWindowManager(manager)) return false;
    Start();
    main_ = WaitForWindow();
    return true;
  }

  // A point of the main window's client area on the screen.
  gfx::Point InMain(int x, int y) {
    const gfx::Rect client = server_->Geometry(main_);
    return {client.left + x, client.top + y};
  }
  static void Click(gfx::Point p, int button = 1) {
    Status("xdotool mousemove " + std::to_string(p.x) + " " + std::to_string(p.y) + " click " +
           std::to_string(button));
  }

  // Opens the customization dialog from the bar area's context menu, right of the menu bar.
  // Returns the dialog's window, 0 when the menu or the dialog does not show.
  unsigned long OpenDialog() {
    const std::size_t shown = server_->StackingOrder().size();
    Click(InMain(1200, 12), 3);
    if (!Eventually([&] { return server_->StackingOrder().size() > shown; })) return 0;
    Keys("c");
    return WaitForWindow(kDialog);
  }

  unsigned long ActiveWindow() {
    const std::vector<unsigned long> active =
        server_->Property32(server_->Root(), "_NET_ACTIVE_WINDOW");
    return active.empty() ? 0 : active[0];
  }
  // The managed windows, the bottom one first.
  std::vector<unsigned long> ClientStacking() {
    return server_->Property32(server_->Root(), "_NET_CLIENT_LIST_STACKING");
  }

  unsigned long main_ = 0;
};

TEST_F(WindowManagerTest, AFloatingToolbarsButtonsActOnTheFieldWithoutTakingItsKeyboard) {
  if (!backend::HaveProgram("xclip")) GTEST_SKIP() << "xclip is not installed";
  if (!StartUnder("openbox")) GTEST_SKIP() << "openbox does not run";
  ASSERT_NE(main_, 0u) << ReadFile(dir_ / "stderr");
  Keys("Tab");  // the first field, all its text selected
  // The toolbar's band, dragged by its grab handle out of the bar area, floats.
  const gfx::Point grab = InMain(4, 41);
  Status("xdotool mousemove " + std::to_string(grab.x) + " " + std::to_string(grab.y) +
         " mousedown 1");
  for (int step = 1; step <= 8; ++step)
    Status("xdotool mousemove " + std::to_string(grab.x + 30 * step) + " " +
           std::to_string(grab.y + 45 * step) + " sleep 0.03");
  Status("xdotool mouseup 1");
  const unsigned long floating = WaitForWindow("--name '^ActionToolBar1$'");
  ASSERT_NE(floating, 0u);

  // Its first button, "&Deletar", deletes the field's selected text; the keys typed then still
  // go to the field.
  server_->WatchFocus(floating);
  const gfx::Rect bar = server_->Geometry(floating);
  Click({bar.left + 20, bar.bottom - 12});
  EXPECT_EQ(server_->FocusCount(floating), 0);
  EXPECT_EQ(ActiveWindow(), main_);
  Status("xdotool type --delay 20 novo");
  Keys("ctrl+a ctrl+c");
  EXPECT_TRUE(Eventually([] { return Output("xclip -o -selection clipboard") == "novo"; }))
      << Output("xclip -o -selection clipboard");
  EXPECT_EQ(server_->FocusCount(floating), 0);
  EXPECT_EQ(ActiveWindow(), main_);
}

TEST_F(WindowManagerTest, TheMainWindowMayCoverTheCustomizationDialog) {
  if (!StartUnder("openbox")) GTEST_SKIP() << "openbox does not run";
  ASSERT_NE(main_, 0u) << ReadFile(dir_ / "stderr");
  const unsigned long dialog = OpenDialog();
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(Eventually([&] { return ActiveWindow() == dialog; }));
  // A click on the main window's grey area, well clear of the dialog, brings it to the front.
  Click(InMain(100, 600));
  EXPECT_TRUE(Eventually([&] {
    const std::vector<unsigned long> order = ClientStacking();
    const auto mainAt = std::find(order.begin(), order.end(), main_);
    const auto dialogAt = std::find(order.begin(), order.end(), dialog);
    return mainAt != order.end() && dialogAt != order.end() && mainAt > dialogAt;
  }));
  // Still of the program's group, and off the taskbar.
  EXPECT_EQ(server_->Property32(dialog, "WM_CLIENT_LEADER"),
            server_->Property32(main_, "WM_CLIENT_LEADER"));
  const std::vector<std::string> states =
      server_->AtomNames(server_->Property32(dialog, "_NET_WM_STATE"));
  EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end());
}

TEST_F(WindowManagerTest, TheCustomizationDialogsTitleBarHasItsCloseBoxOnly) {
  // openbox keeps its minimize and maximize buttons whatever a window asks; icewm follows.
  if (!StartUnder("icewm")) GTEST_SKIP() << "icewm does not run";
  ASSERT_NE(main_, 0u) << ReadFile(dir_ / "stderr");
  const unsigned long dialog = OpenDialog();
  ASSERT_NE(dialog, 0u);
  std::vector<std::string> actions;
  ASSERT_TRUE(Eventually([&] {
    actions = server_->AtomNames(server_->Property32(dialog, "_NET_WM_ALLOWED_ACTIONS"));
    return !actions.empty();
  }));
  const auto offers = [&](const char* action) {
    return std::find(actions.begin(), actions.end(), action) != actions.end();
  };
  EXPECT_TRUE(offers("_NET_WM_ACTION_CLOSE"));
  EXPECT_TRUE(offers("_NET_WM_ACTION_MOVE"));
  EXPECT_FALSE(offers("_NET_WM_ACTION_MINIMIZE"));
  EXPECT_FALSE(offers("_NET_WM_ACTION_MAXIMIZE_HORZ"));
  EXPECT_FALSE(offers("_NET_WM_ACTION_MAXIMIZE_VERT"));
}

}  // namespace
