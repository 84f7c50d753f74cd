// The customization dialog of the program itself on a private X server: opened from the bar
// area's context menu, a command dragged out of it onto the toolbar with the mouse, and the
// layout file written at the end holding the new button.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/ColorScheme.h"
#include "tests/app/ProgramProcess.h"
#include "tests/app/ToolbarCommands.h"

namespace {

using namespace apptest;

const char* const kDialog = "--name '^Customize$'";
// The first half of the toolbar's first button, in the bar area's second row.
constexpr gfx::Point kToolbarStart{20, 41};

class CustomizeX11Test : public ProgramTest {
 protected:
  // Opens the dialog from the bar area's context menu, right of the menu bar, by the menu's only
  // item; returns the dialog's window.
  unsigned long OpenDialog() {
    const std::size_t shown = server_->StackingOrder().size();
    Status("xdotool mousemove 1200 12 click 3");
    if (!Eventually([&] { return server_->StackingOrder().size() > shown; })) return 0;
    Keys("c");
    return WaitForWindow(kDialog);
  }

  // The dialog opens on "Actions" with the first command of "&Janela", "&Fechar" of the
  // windows, selected: its row is found by the selection colour, in the command list's column.
  // Returns its middle in screen coordinates, or nothing when no row shows selected.
  std::optional<gfx::Point> SelectedCommand(unsigned long dialog) {
    const gfx::Rect frame = server_->Geometry(dialog);
    const gfx::Pixel selection =
        gfx::ToPixel(gfx::ColorScheme::Current().Resolve(gfx::clHighlight)) & 0xFFFFFF;
    constexpr int kListX = 250;
    int rowTop = -1, rowBottom = -1;
    const bool found = Eventually([&] {
      rowTop = rowBottom = -1;
      for (int y = 20; y < frame.Height() / 2; ++y)
        if (server_->PixelAt(dialog, kListX, y) == selection) {
          if (rowTop < 0) rowTop = y;
          rowBottom = y;
        }
      return rowTop >= 0 && rowBottom - rowTop > 8;
    });
    if (!found) return {};
    return gfx::Point{frame.left + kListX, frame.top + (rowTop + rowBottom) / 2};
  }

  // Starts the program and opens the dialog; returns the selected command's row.
  std::optional<gfx::Point> StartWithTheDialogOpen() {
    Start();
    if (WaitForWindow() == 0) return {};
    const unsigned long dialog = OpenDialog();
    if (dialog == 0) return {};
    return SelectedCommand(dialog);
  }

  // Presses on from and moves in steps towards to, the button held.
  static void DragTowards(gfx::Point from, gfx::Point to) {
    Status("xdotool mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) +
           " mousedown 1");
    for (int step = 1; step <= 10; ++step)
      Status("xdotool mousemove " + std::to_string(from.x + (to.x - from.x) * step / 10) + " " +
             std::to_string(from.y + (to.y - from.y) * step / 10) + " sleep 0.03");
  }
};

// With no window manager to hand the focus on, the program gives it back to its main window,
// whose field has it again: the edit commands act on it at once.
TEST_F(CustomizeX11Test, ClosingTheDialogGivesTheFocusBackToTheMainWindowAndItsField) {
  if (!backend::HaveProgram("xclip")) GTEST_SKIP() << "xclip is not installed";
  Start();
  const unsigned long window = WaitForWindow();
  ASSERT_NE(window, 0u);
  Keys("Tab");  // the first field, all of its text selected
  ASSERT_NE(OpenDialog(), 0u);
  Keys("Escape");
  ASSERT_TRUE(Eventually(
      [] { return Output("xdotool search --onlyvisible " + std::string(kDialog)).empty(); }));
  EXPECT_TRUE(Eventually([&] {
    return Output("xdotool getwindowfocus") == std::to_string(window);
  })) << "the focus is on "
      << Output("xdotool getwindowfocus");
  // "Rec&ortar" from "&Editar" runs only with the field focused in the active window.
  Keys("alt+e o");
  EXPECT_TRUE(Eventually(
      [] { return Output("xclip -o -selection clipboard 2>/dev/null") == "exemplo 1"; }));
  Keys("alt+a f");
  EXPECT_EQ(WaitForExit(), 0);
}

TEST_F(CustomizeX11Test, ACommandDraggedOntoTheToolbarIsInTheLayoutFile) {
  const std::optional<gfx::Point> from = StartWithTheDialogOpen();
  ASSERT_TRUE(from) << "no dialog, or no selected command row in it";

  // Dragged onto the first half of the toolbar's first button, in the bar area's second row.
  DragTowards(*from, kToolbarStart);
  Status("xdotool mouseup 1");

  // Esc closes the dialog; with it closed the commands run again, and "&Fechar" ends the
  // program.
  Keys("Escape");
  ASSERT_TRUE(Eventually(
      [] { return Output("xdotool search --onlyvisible " + std::string(kDialog)).empty(); }));
  Keys("alt+a f");
  ASSERT_EQ(WaitForExit(), 0);
  EXPECT_EQ(ToolbarCommands(ReadFile(LayoutFile())),
            (std::vector<std::string>{"Form1.WindowClose1", "Form1.EditDelete1", "Form1.EditUndo1",
                                      "Form1.EditSelectAll1", "Form1.EditPaste1", "Form1.EditCopy1",
                                      "Form1.EditCut1"}));
}

TEST_F(CustomizeX11Test, TheXServerEndingDuringACommandDragEndsItWritingTheLayoutFile) {
  const std::optional<gfx::Point> from = StartWithTheDialogOpen();
  ASSERT_TRUE(from) << "no dialog, or no selected command row in it";
  DragTowards(*from, kToolbarStart);
  server_->Kill();
  ASSERT_EQ(WaitForExit(), 0);
  // The layout as it was: the drag never dropped.
  EXPECT_EQ(ToolbarCommands(ReadFile(LayoutFile())).size(), 6u);
}

// Waits for the first file that the layout's save makes or replaces in dir ("Actions.conf" or
// a temporary file beside it), as watch reports it.
bool LayoutSaveBegins(int watch) {
  char buffer[4096] __attribute__((aligned(__alignof__(inotify_event))));
  for (const std::uint64_t deadline = NowMs() + kPatienceMs; NowMs() < deadline;) {
    pollfd fd{watch, POLLIN, 0};
    if (poll(&fd, 1, 100) <= 0) continue;
    const ssize_t n = read(watch, buffer, sizeof buffer);
    for (char* p = buffer; n > 0 && p < buffer + n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(p);
      if (event->len && std::string(event->name).starts_with("Actions.conf")) return true;
      p += sizeof(inotify_event) + event->len;
    }
  }
  return false;
}

TEST_F(CustomizeX11Test, ClosedWithTheDialogOpenBothWindowsGoBeforeTheLayoutFileIsWritten) {
  ASSERT_TRUE(StartWithTheDialogOpen());
  const unsigned long windows[] = {WaitForWindow(), WaitForWindow(kDialog)};
  for (unsigned long w : windows) server_->WatchStructure(w);
  const int watch = inotify_init1(IN_CLOEXEC);
  inotify_add_watch(watch, dir_.c_str(), IN_CREATE | IN_MOVED_TO | IN_CLOSE_WRITE);
  server_->SendCloseRequest(windows[0]);
  EXPECT_TRUE(LayoutSaveBegins(watch));
  // What the server did before the save began: each window unmapped (and, should the program
  // be done already, destroyed after).
  std::vector<std::string> notices[2];
  for (int i = 0; i < 2; ++i) {
    notices[i] = server_->StructureNotices(windows[i]);
    EXPECT_EQ(notices[i].empty() ? "" : notices[i].front(), "unmapped") << windows[i];
  }
  EXPECT_EQ(WaitForExit(), 0);
  close(watch);
  // The server destroys the windows once it sees the program's connection close.
  for (int i = 0; i < 2; ++i) {
    Eventually([&] {
      for (std::string& notice : server_->StructureNotices(windows[i]))
        notices[i].push_back(notice);
      return !notices[i].empty() && notices[i].back() == "destroyed";
    });
    EXPECT_EQ(notices[i], (std::vector<std::string>{"unmapped", "destroyed"})) << windows[i];
  }
}

}  // namespace
