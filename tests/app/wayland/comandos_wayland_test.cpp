// The program itself on a private sway with no X server, driven from outside as a user's
// desktop would: keys typed with wtype, the clipboard read with wl-paste, the pointer moved and
// clicked by the compositor, the screen read with grim, the window closed by the compositor's
// close request.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "platform/gfx/ColorScheme.h"
#include "platform/gfx/Png.h"
#include "tests/app/ToolbarCommands.h"
#include "tests/app/wayland/WaylandProgram.h"
#include "tests/ui/HeadlessProgram.h"

namespace {

using namespace apptest;

constexpr gfx::Rect kScreen{0, 0, 1280, 1024};

gfx::Pixel Rgb(gfx::Color c) {
  return gfx::ToPixel(gfx::ColorScheme::Current().Resolve(c));
}

// The program's first frame on the headless display, at the same size.
class HeadlessFirstFrame : public ::ProgramTest {
 public:
  gfx::Bitmap Take() {
    gfx::Bitmap shot;
    RunProgram({Then([&] { shot = Screen(); })});
    return shot;
  }
  void TestBody() override {}
};

class ComandosWaylandTest : public WaylandProgramTest {
 protected:
  // The screen once the pixel at `at` shows as expected, or after the patience runs out.
  gfx::Bitmap ScreenShowing(gfx::Point at, gfx::Pixel expected, gfx::Rect area = kScreen) {
    gfx::Bitmap shot;
    Eventually([&] {
      shot = sway_->Capture(area);
      return !shot.IsEmpty() && shot.At(at.x - area.left, at.y - area.top) == expected;
    });
    return shot;
  }
  bool LayoutFileChecks() const {
    return Status(std::string(COMANDOS_STREAM_TOOL) + " check " + LayoutFile().string() +
                  " >/dev/null 2>&1") == 0;
  }
};

TEST_F(ComandosWaylandTest, TheMainWindowFillsTheScreenAndTheCloseRequestSavesAndEndsIt) {
  Start();
  const std::optional<backend::SwayView> main = WaitForWindow();
  ASSERT_TRUE(main) << Errors();
  EXPECT_EQ(main->appId, "comandos");
  EXPECT_EQ(main->bounds, kScreen);
  // The work area, then the bar area's face.
  EXPECT_EQ(ScreenShowing({900, 600}, Rgb(gfx::clGrayText)).At(900, 600), Rgb(gfx::clGrayText));
  EXPECT_EQ(ScreenShowing({1200, 12}, Rgb(gfx::clBtnFace)).At(1200, 12), Rgb(gfx::clBtnFace));
  RequestClose();
  EXPECT_EQ(WaitForExit(), 0) << Errors();
  EXPECT_TRUE(LayoutFileChecks());
}

// The compositor draws the title bars: the library that would draw them is not even loaded.
TEST_F(ComandosWaylandTest, WhereTheCompositorDrawsTitleBarsNoneOfLibdecorIsMapped) {
  Start();
  ASSERT_TRUE(WaitForWindow()) << Errors();
  std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
  const std::string mapped{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  EXPECT_NE(mapped.find("libwayland-client"), std::string::npos);
  EXPECT_EQ(mapped.find("libdecor"), std::string::npos);
  RequestClose();
  EXPECT_EQ(WaitForExit(), 0) << Errors();
}

TEST_F(ComandosWaylandTest, ItsScreenIsTheHeadlessDisplaysPixelForPixel) {
  const gfx::Bitmap expected = HeadlessFirstFrame().Take();
  ASSERT_EQ(expected.Bounds(), kScreen);
  Start();
  ASSERT_TRUE(WaitForWindow()) << Errors();
  // The compositor draws its pointer into the screen: it is put where it covers only the work
  // area's grey (its picture reaches a little up and left of the pointer), which is put back.
  const gfx::Rect cursor = gfx::Rect::FromXYWH(1200, 950, 48, 48);
  sway_->MovePointer(cursor.TopLeft() + gfx::Point{8, 8});
  const auto withoutCursor = [&](gfx::Bitmap shot) {
    for (int y = cursor.top; y < std::min(cursor.bottom, shot.Height()); ++y)
      for (int x = cursor.left; x < std::min(cursor.right, shot.Width()); ++x)
        shot.Set(x, y, expected.At(x, y));
    return shot;
  };
  gfx::Bitmap shown;
  Eventually([&] {
    shown = withoutCursor(sway_->Capture(kScreen));
    return shown == expected;
  });
  int differing = 0;
  gfx::Point first{-1, -1};
  for (int y = 0; y < std::min(shown.Height(), expected.Height()); ++y)
    for (int x = 0; x < std::min(shown.Width(), expected.Width()); ++x)
      if (shown.At(x, y) != expected.At(x, y) && differing++ == 0) first = {x, y};
  EXPECT_EQ(shown.Bounds(), kScreen);
  EXPECT_EQ(differing, 0) << "first at " << first.x << "," << first.y;
  if (const char* folder = std::getenv("COMANDOS_SCREENSHOTS")) {
    gfx::WritePng(shown, std::string(folder) + "/wayland-first-frame.png");
    gfx::WritePng(expected, std::string(folder) + "/headless-first-frame.png");
  }
}

TEST_F(ComandosWaylandTest, KeysTypedReachTheFieldAndWhatItCopiesOtherProgramsPaste) {
  Start();
  ASSERT_TRUE(WaitForWindow()) << Errors();
  // Tab selects all of the first field; Ctrl+C copies it.
  sway_->Keys("Tab ctrl+c");
  EXPECT_TRUE(Eventually([&] { return sway_->Paste() == "exemplo 1"; })) << sway_->Paste();
  // Typing replaces it; Ctrl+A and Ctrl+C copy what was typed.
  sway_->Type("texto novo ação");
  sway_->Keys("ctrl+a ctrl+c");
  EXPECT_TRUE(Eventually([&] { return sway_->Paste() == "texto novo ação"; })) << sway_->Paste();
  // Another program's text pasted over it, then copied back out.
  sway_->Offer("colado de fora");
  sway_->Keys("ctrl+a ctrl+v ctrl+a ctrl+x");
  EXPECT_TRUE(Eventually([&] { return sway_->Paste() == "colado de fora"; })) << sway_->Paste();
  RequestClose();
  EXPECT_EQ(WaitForExit(), 0) << Errors();
}

TEST_F(ComandosWaylandTest, AMenuOpensByKeyboardAndByPointer) {
  Start();
  ASSERT_TRUE(WaitForWindow()) << Errors();
  // Where the "&Arquivo" menu drops, over the start of the toolbar's row.
  const gfx::Rect dropped = gfx::Rect::FromXYWH(14, 28, 80, 18);
  const gfx::Pixel face = Rgb(gfx::clBtnFace);
  const gfx::Bitmap closed =
      ScreenShowing({1200, 12}, face, kScreen)
          .Crop(dropped.left, dropped.top, dropped.Width(), dropped.Height());
  const auto menuShown = [&](bool shown) {
    return Eventually([&] { return (sway_->Capture(dropped) == closed) != shown; });
  };
  sway_->Keys("alt+a");
  EXPECT_TRUE(menuShown(true)) << "by keyboard";
  sway_->Keys("Escape Escape");
  EXPECT_TRUE(menuShown(false));

  Click({30, 12});
  EXPECT_TRUE(menuShown(true)) << "by pointer";
  // "&Fechar" from it ends the program.
  sway_->Keys("f");
  EXPECT_EQ(WaitForExit(), 0) << Errors();
  EXPECT_TRUE(LayoutFileChecks());
}

// The toolbar's band, dragged by its grab handle out of the bar area, floats in a window of its
// own, which the compositor places; dragged by its caption back over the bar area, it docks.
TEST_F(ComandosWaylandTest, ABandFloatsOutAndDocksBack) {
  Start();
  ASSERT_TRUE(WaitForWindow()) << Errors();
  ScreenShowing({1200, 12}, Rgb(gfx::clBtnFace));
  const auto dragFromTo = [&](gfx::Point from, gfx::Point to) {
    sway_->MovePointer(from);
    sway_->Press(backend::MouseButton::Left);
    for (int step = 1; step <= 8; ++step) {
      usleep(30000);
      sway_->MovePointer(from + gfx::Point{(to.x - from.x) * step / 8, (to.y - from.y) * step / 8});
    }
    usleep(100000);
    sway_->Release(backend::MouseButton::Left);
  };
  dragFromTo({4, 41}, {244, 401});
  // The compositor may still be fitting the new window to its own minimum size; a press where
  // it does not show the window's surface yet falls on the compositor's own part of the window,
  // which it then moves itself. So the caption is pressed once it shows where the window tree
  // puts the window: its first column has the caption's first colour.
  std::optional<backend::SwayView> floating;
  const gfx::Pixel captionStart = Rgb(gfx::clActiveCaption);
  ASSERT_TRUE(Eventually([&] {
    floating = WaitForWindow("ActionToolBar1");
    if (!floating) return false;
    const gfx::Bitmap shot = sway_->Capture(floating->bounds);
    return !shot.IsEmpty() && shot.At(3, 6) == captionStart;
  })) << "the band did not float";
  EXPECT_TRUE(floating->floating);

  // Its caption, over the bar area, right of the menu bar.
  dragFromTo(floating->bounds.TopLeft() + gfx::Point{30, 6}, {700, 12});
  EXPECT_TRUE(WindowGone("ActionToolBar1")) << "the bar did not dock";
  RequestClose();
  EXPECT_EQ(WaitForExit(), 0) << Errors();
  EXPECT_EQ(ToolbarCommands(ReadFile(LayoutFile())).size(), 6u);
}

// The customization dialog, opened from the bar area's context menu, and a command dragged out
// of it onto the toolbar: the compositor carries the drag from the one window to the other.
TEST_F(ComandosWaylandTest, ACommandDraggedFromTheDialogOntoTheToolbarIsInTheLayoutFile) {
  Start();
  ASSERT_TRUE(WaitForWindow()) << Errors();
  ScreenShowing({1200, 12}, Rgb(gfx::clBtnFace));
  Click({1200, 12}, backend::MouseButton::Right);
  usleep(200000);
  sway_->Keys("c");
  const std::optional<backend::SwayView> dialog = WaitForWindow("Customize");
  ASSERT_TRUE(dialog) << Errors();
  // The dialog opens with the first command selected: its row is found by the selection
  // colour, in the command list's column.
  constexpr int kListX = 250;
  const gfx::Pixel selection = Rgb(gfx::clHighlight);
  int rowTop = -1, rowBottom = -1;
  ASSERT_TRUE(Eventually([&] {
    const gfx::Bitmap shot = sway_->Capture(dialog->bounds);
    rowTop = rowBottom = -1;
    for (int y = 20; y < shot.Height() / 2; ++y)
      if (shot.At(kListX, y) == selection) {
        if (rowTop < 0) rowTop = y;
        rowBottom = y;
      }
    return rowTop >= 0 && rowBottom - rowTop > 8;
  })) << "no selected command row";
  const gfx::Point from = dialog->bounds.TopLeft() + gfx::Point{kListX, (rowTop + rowBottom) / 2};
  // Onto the first half of the toolbar's first button, in the bar area's second row, in steps.
  const gfx::Point to{20, 41};
  sway_->MovePointer(from);
  sway_->Press(backend::MouseButton::Left);
  for (int step = 1; step <= 10; ++step) {
    usleep(30000);
    sway_->MovePointer(from + gfx::Point{(to.x - from.x) * step / 10, (to.y - from.y) * step / 10});
  }
  usleep(100000);
  sway_->Release(backend::MouseButton::Left);
  usleep(200000);
  // Esc closes the dialog; with it closed, "&Fechar" ends the program.
  sway_->Keys("Escape");
  ASSERT_TRUE(WindowGone("Customize"));
  sway_->Keys("alt+a f");
  ASSERT_EQ(WaitForExit(), 0) << Errors();
  EXPECT_EQ(ToolbarCommands(ReadFile(LayoutFile())),
            (std::vector<std::string>{"Form1.WindowClose1", "Form1.EditDelete1", "Form1.EditUndo1",
                                      "Form1.EditSelectAll1", "Form1.EditPaste1", "Form1.EditCopy1",
                                      "Form1.EditCut1"}));
}

}  // namespace
