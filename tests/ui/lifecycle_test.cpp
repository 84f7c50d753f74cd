/*
 * Starts the program in several states, ends it in several ways and checks the exit code, the
 * windows and the layout file. The fixture counts writes of that file just before the form's own
 * shutdown hook and just after it, so the expected pair 0 and 1 places the write between the two.
 * Several tests call RunProgram more than once; the runs share the test's directory, so a later
 * one starts from the file an earlier one left. Conditions that take time to arise, such as a menu
 * or a modal box, are awaited with When before the next input is sent.
 */
#include <string>
#include <vector>

#include "customize/CustomizeDlg.h"
#include "customize/CustomizeDrag.h"
#include "customize/CustomizeFrm.h"
#include "layout/ActionMainMenuBar.h"
#include "layout/ActionPopupMenu.h"
#include "layout/ActionToolBar.h"
#include "layout/MenuSession.h"
#include "platform/controls/ControlBar.h"
#include "platform/controls/FloatingBarWindow.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/PopupMenu.h"
#include "tests/ui/HeadlessProgram.h"
#include "ui/Unit1.h"

// The program's life as a whole: how it starts, every way it ends, the one write of the layout
// file, and what an error does at start-up and while it runs.
namespace {

using backend::ShowState;

class LifecycleTest : public ProgramTest {
 protected:
  // The normal bounds the first showing gives the window on the screen it has.
  gfx::Rect Centred() const {
    // On a 1280 by 1024 screen the window lands at 276, 272. On 640 by 400 the differences are
    // negative and become 0, so it starts in the corner with its size unchanged.
    const gfx::Size screen = display_.ScreenSize();
    return gfx::Rect::FromXYWH(std::max(0, (screen.width - 728) / 2),
                               std::max(0, (screen.height - 480) / 2), 728, 480);
  }
};

struct CloseCase {
  const char* name;
  // A plain function pointer, so the lambdas in the list below cannot capture anything and receive
  // the display as an argument.
  void (*close)(ProgramTest& test, backend::HeadlessBackend& display);
};

class ClosingTest : public LifecycleTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(ClosingTest, EndsTheProgramWritingTheLayoutFileOnceAfterTheWindowsAreHidden) {
  const int code = RunProgram({Then([&] { GetParam().close(*this, display_); })});
  EXPECT_EQ(code, 0);
  // Shows that the tested way of closing ended the program. Otherwise the fixture would close the
  // window itself and the remaining checks could still pass.
  EXPECT_FALSE(closedByFixture_);
  // The value would be -1 if the shutdown hook had never run, so 0 also proves that it did.
  EXPECT_EQ(writesBeforeShutdown_, 0);
  EXPECT_EQ(writesAtShutdown_, 1) << "written before anything is destroyed";
  // Counted again after everything has been destroyed: the destruction adds no second write.
  EXPECT_EQ(LayoutWrites(), 1);
  EXPECT_NE(LayoutText().find("object ActionManager1: TActionManager"), std::string::npos);
  EXPECT_NE(LayoutText().find("ActionBars.SessionCount = 1"), std::string::npos) << LayoutText();
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ClosingTest,
    ::testing::Values(
        CloseCase{"FecharInTheArquivoMenu",
                  [](ProgramTest& t, backend::HeadlessBackend& d) {
                    // Alt+A opens the Arquivo menu and F chooses Fechar in it.
                    d.PressKey('A', backend::kAlt);
                    d.PressKey('F');
                  }},
        CloseCase{
            "CloseBox",
            [](ProgramTest&, backend::HeadlessBackend& d) { d.ClickCloseBox(Form1->Handle()); }},
        CloseCase{"AltF4", [](ProgramTest&,
                              backend::HeadlessBackend& d) { d.PressKey(vk::kF4, backend::kAlt); }},
        CloseCase{"TaskbarClose",
                  [](ProgramTest&, backend::HeadlessBackend& d) { d.TaskbarClose(); }},
        CloseCase{"SessionEnd", [](ProgramTest&, backend::HeadlessBackend& d) { d.PostQuit(); }}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

// What may be going on when the display goes; each named by what the test brings about.
class LostDisplayTest : public LifecycleTest, public ::testing::WithParamInterface<const char*> {
 protected:
  // A screen point on the band's grab handle: 4 pixels in from the left edge, at half height.
  static gfx::Point BandGrab(TControl* bar) {
    const gfx::Rect band = Form1->ControlBar->BandRect(bar);
    return ScreenOf(Form1->ControlBar, {band.left + 4, band.top + band.Height() / 2});
  }
  // The last step has no action and just waits for the dialog, so that whatever a caller appends
  // runs with it open.
  std::vector<Step> OpenDialog() {
    return {
        Then([&] { Click(BandGrab(Form1->ActionMainMenuBar1), backend::MouseButton::Right); }),
        Then([&] { Press('C'); }),
        When([] { return Form1->CustomizeDlg1->CustomizeForm() != nullptr; }),
    };
  }
  // The steps run after this function has returned. Although the lambdas capture by reference,
  // they may use nothing here but the fixture and their own locals; what would no longer be there.
  std::vector<Step> StepsTo(const std::string& what) {
    if (what == "AnOpenMenu")
      return {Then([&] { Press('A', backend::kAlt); }), When([] {
                return TMenuSession::Active() && TMenuSession::Current().MenuCount() == 1;
              })};
    if (what == "TheBarAreaContextMenu")
      return {Then([&] { Click(BandGrab(Form1->ActionToolBar1), backend::MouseButton::Right); }),
              When([] { return TPopupMenu::IsTracking(); })};
    if (what == "ABandDragged")
      return {Then([&] {
                const gfx::Point grab = BandGrab(Form1->ActionToolBar1);
                // The button stays down: the display is to go in the middle of the drag, which the
                // captured mouse confirms.
                display_.MouseDown(backend::MouseButton::Left, grab);
                display_.MoveMouse(grab + gfx::Point{60, 40});
              }),
              When([] { return Application->CaptureControl() == Form1->ControlBar; })};
    if (what == "AnErrorBox")
      return {
          Then([&] {
            // The menu bar's band floated; its close box says it may not be hidden.
            const gfx::Point grab = BandGrab(Form1->ActionMainMenuBar1);
            display_.MouseDown(backend::MouseButton::Left, grab);
            // Moves down in 20 pixel steps to 400 below the grab point and 100 to its right, far
            // enough from the bar area for the band to float.
            for (int dy = 20; dy <= 400; dy += 20) display_.MoveMouse(grab + gfx::Point{100, dy});
            display_.MouseUp(backend::MouseButton::Left);
          }),
          When(
              [] { return TControlBar::FloatingWindowOf(Form1->ActionMainMenuBar1) != nullptr; },
              [&] {
                TFloatingBarWindow* floating =
                    TControlBar::FloatingWindowOf(Form1->ActionMainMenuBar1);
                // The close box is given in the floating window's own coordinates, so its centre
                // is converted to a screen point for the click.
                const gfx::Rect box = floating->CloseBoxRect();
                Click(ScreenOf(floating, {box.left + box.Width() / 2, box.top + box.Height() / 2}));
              }),
          When([] { return Application->TopModalForm() != nullptr; })};
    if (what == "TheCustomizationDialog") return OpenDialog();
    if (what == "ACommandDraggedOutOfTheDialog") {
      std::vector<Step> steps = OpenDialog();
      steps.push_back(Then([&] {
        auto* list = dynamic_cast<TListBox*>(
            Form1->CustomizeDlg1->CustomizeForm()->FindComponent("ActionsList"));
        // The first row of the command list, gripped at half height and 30 pixels in from its left
        // edge.
        const gfx::Rect row = list->ItemRect(0);
        const gfx::Point from = ScreenOf(list, {row.left + 30, (row.top + row.bottom) / 2});
        display_.MouseDown(backend::MouseButton::Left, from);
        // A short move within the dialog comes first, then the jump to the toolbar. The button is
        // not released, so the drag is still going on when the display is lost.
        display_.MoveMouse(from + gfx::Point{10, 10});
        display_.MoveMouse(ScreenOf(Form1->ActionToolBar1, {4, 4}));
      }));
      steps.push_back(When([] { return TCustomizeDrag::Active() != nullptr; }));
      return steps;
    }
    // An unknown name must not pass quietly: without this failure the test would lose the display
    // with nothing going on.
    ADD_FAILURE() << "nothing brings about " << what;
    return {};
  }
};

TEST_P(LostDisplayTest, EndsTheProgramWritingTheLayoutFileOnceAfterTheWindowsAreHidden) {
  std::vector<Step> steps = StepsTo(GetParam());
  // Added last, so it runs after the waiting step before it has found the wanted situation in
  // place.
  steps.push_back(Then([&] { display_.LoseDisplay(); }));
  // Losing the display counts as a normal end, with the same exit code and the same single write
  // as closing the window.
  EXPECT_EQ(RunProgram(std::move(steps)), 0);
  EXPECT_FALSE(closedByFixture_);
  EXPECT_EQ(writesBeforeShutdown_, 0);
  EXPECT_EQ(writesAtShutdown_, 1);
  EXPECT_NE(LayoutText().find("ActionBars.SessionCount = 1"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(While, LostDisplayTest,
                         ::testing::Values("AnOpenMenu", "TheBarAreaContextMenu", "ABandDragged",
                                           "AnErrorBox", "TheCustomizationDialog",
                                           "ACommandDraggedOutOfTheDialog"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // The parameter is both the test's name and the key that StepsTo
                           // compares, so it has to be a valid test name and match there letter
                           // for letter.
                           return std::string(info.param);
                         });

TEST_F(LifecycleTest, EachStartCountsOneMoreSessionAndKeepsTheUsageOfTheMenus) {
  // With no steps the fixture closes the window as soon as the loop is idle. The runs below build
  // on the file this one leaves, hence an ASSERT.
  ASSERT_EQ(RunProgram({}), 0);
  EXPECT_NE(LayoutText().find("ActionBars.SessionCount = 1"), std::string::npos);
  EXPECT_EQ(LayoutText().find("UsageCount"), std::string::npos) << "nothing used yet";

  // The second run reads the file; "Rec&ortar" from "&Editar" cuts from the focused field.
  const int code = RunProgram({
      Then([&] {
        // The stored count of 1 was read and raised by this start.
        EXPECT_EQ(Form1->ActionManager1->ActionBars().SessionCount(), 2);
        Press(vk::kTab);
      }),
      Then([&] { Press('E', backend::kAlt); }),
      When([] { return TMenuSession::Active() && TMenuSession::Current().MenuCount() == 1; },
           [&] { Press('O'); }),
      Then([&] {
        EXPECT_FALSE(TMenuSession::Active());
        EXPECT_EQ(Form1->LabeledEdit1->Text(), "");
        EXPECT_TRUE(Form1->LabeledEdit1->Focused());
        EXPECT_EQ(display_.ClipboardText(), "exemplo 1");
      }),
  });
  EXPECT_EQ(code, 0);
  const std::string text = LayoutText();
  EXPECT_NE(text.find("ActionBars.SessionCount = 2"), std::string::npos);
  // The item and its heading, each used once in session 2.
  std::size_t count = 0;
  // Counts the occurrences. Moving one character past each match keeps find from returning the
  // same place again.
  for (std::size_t at = 0; (at = text.find("UsageCount = 1", at)) != std::string::npos; ++at)
    ++count;
  EXPECT_EQ(count, 2u) << text;
  EXPECT_NE(text.find("LastSession = 2"), std::string::npos);

  // At the third start the items never chosen are left out of the menu until it is expanded.
  RunProgram({
      Then([&] { Press('E', backend::kAlt); }),
      When([] { return TMenuSession::Active() && TMenuSession::Current().MenuCount() == 1; },
           [&] {
             TActionPopupMenu& menu = TMenuSession::Current().Menu(0)->Menu();
             // The expand button is not among the item controls, so the count is 1 although the
             // menu shows two things.
             ASSERT_EQ(menu.ItemControls().size(), 1u);
             EXPECT_EQ(menu.ItemControls().front()->ActionClient().Caption(), "Rec&ortar");
             EXPECT_NE(menu.ExpandButton(), nullptr);
             Press(vk::kEscape);
           }),
  });
}

TEST_F(LifecycleTest, RestoringTheMaximizedWindowGivesItsStoredSizeCentred) {
  // One screen has room for the window's 728 by 480 pixels and one is smaller in both directions.
  for (gfx::Size screen : {gfx::Size{1280, 1024}, gfx::Size{640, 400}}) {
    display_.SetScreenSize(screen);
    RunProgram({
        Then([&] { display_.UserRestore(Form1->Handle()); }),
        Then([&] {
          EXPECT_EQ(display_.State(Form1->Handle()), ShowState::Normal);
          EXPECT_EQ(Form1->BoundsRect(), Centred()) << screen.width << "x" << screen.height;
        }),
    });
  }
}

TEST_F(LifecycleTest, AMinimizedStartShowsOnlyTheTaskbarEntryAndRestoresNormalAndCentred) {
  // RunProgram passes this on to the application, so it has to be set before the call.
  showCommand_ = SW_SHOWMINNOACTIVE;
  RunProgram({
      Then([&] {
        EXPECT_EQ(display_.State(Form1->Handle()), ShowState::Minimized);
        EXPECT_FALSE(display_.IsOnScreen(Form1->Handle()));
        EXPECT_EQ(display_.TaskbarWindow(), Form1->Handle());
        display_.TaskbarRestore();
      }),
      Then([&] {
        // A window that began minimized comes back at its normal size, not maximized as in the
        // default start.
        EXPECT_EQ(display_.State(Form1->Handle()), ShowState::Normal);
        EXPECT_EQ(Form1->BoundsRect(), Centred());
        EXPECT_EQ(display_.ActiveWindow(), Form1->Handle());
      }),
  });
  // The layout is written once here too, although the window was never shown maximized.
  EXPECT_EQ(LayoutWrites(), 1);
}

TEST_F(LifecycleTest, AStartUpFailureShowsTheLastResortBoxExitsWithOneAndWritesNothing) {
  // The fixture leaves this write out of its count, so the 0 expected below means that the program
  // itself wrote nothing.
  WriteLayoutFile("left by an earlier run");
  // Another component of the application already has the window's name: reading the
  // description into the window fails at once.
  beforeStart_ = [](TApplication& app) { (new TComponent(&app))->SetName("Form1"); };
  std::string caption;
  // Capturing begins before the run and ends right after it, so the text compared below is the
  // complete error output of the program.
  testing::internal::CaptureStderr();
  // The step can run although the main loop is never entered, because the box is shown while the
  // fixture's idle handler is already registered. Return closes it, and RunProgram then returns
  // the box's result as the exit code.
  const int code = RunProgram({When([] { return Application->TopModalForm() != nullptr; },
                                    [&] {
                                      caption = Application->TopModalForm()->Caption();
                                      Press(vk::kReturn);
                                    })});
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(code, 1);
  EXPECT_EQ(caption, "Application Error");
  EXPECT_EQ(error,
            "Exception EComponentError in module comandos at 00000000.\n"
            "A component named Form1 already exists.\n");
  // The pointer is null after the failed creation, which also keeps the fixture from trying to
  // close a window.
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(LayoutWrites(), 0);
  EXPECT_EQ(LayoutFileBytes(), "left by an earlier run");
}

TEST_F(LifecycleTest, AnErrorInAHandlerIsShownAndTheProgramGoesOn) {
  TControl* menuBar = nullptr;
  TFloatingBarWindow* floating = nullptr;
  RunProgram({
      Then([&] { Press(vk::kTab); }),
      Then([&] {
        // The menu bar's band, dragged well below the bar area, floats.
        menuBar = Form1->ActionMainMenuBar1;
        const gfx::Rect band = Form1->ControlBar->BandRect(menuBar);
        const gfx::Point grab = ScreenOf(Form1->ControlBar, {band.left + 4, band.top + 10});
        display_.MouseDown(backend::MouseButton::Left, grab);
        // The pointer ends 400 pixels below the grab point and 100 to its right, reached through
        // intermediate moves as in a real drag.
        for (int dy = 20; dy <= 400; dy += 20) display_.MoveMouse(grab + gfx::Point{100, dy});
        display_.MouseUp(backend::MouseButton::Left);
      }),
      Then([&] {
        floating = TControlBar::FloatingWindowOf(menuBar);
        ASSERT_NE(floating, nullptr);
        EXPECT_EQ(floating->Caption(), "Barra de Menus");
        // Its close box: the menu bar may not be hidden.
        const gfx::Rect box = floating->CloseBoxRect();
        Click(ScreenOf(floating, {box.left + box.Width() / 2, box.top + box.Height() / 2}));
      }),
      When([] { return Application->TopModalForm() != nullptr; },
           [&] {
             // The box of an error in a handler carries the program's title, unlike the one for a
             // failed start, which is captioned "Application Error".
             EXPECT_EQ(Application->TopModalForm()->Caption(), "Comandos");
             EXPECT_FALSE(Form1->Enabled()) << "the main window waits for the box";
             // Gives Paste something to insert while the box is open. The next step still finds
             // the command unavailable, and the one after the box has closed finds it available,
             // which shows when updating resumes.
             display_.SetExternalClipboard("de fora");
           }),
      Then([&] {
        EXPECT_FALSE(Command("EditPaste1")->Enabled()) << "no commands are updated meanwhile";
        Press(vk::kReturn);
      }),
      Then([&] {
        EXPECT_EQ(Application->TopModalForm(), nullptr);
        EXPECT_TRUE(Form1->LabeledEdit1->Focused()) << "the focus comes back where it was";
        EXPECT_TRUE(Command("EditPaste1")->Enabled());
        EXPECT_TRUE(Form1->Enabled());
        // The same window object as before the error, so the bar was neither docked nor floated
        // anew.
        EXPECT_EQ(TControlBar::FloatingWindowOf(menuBar), floating);
        EXPECT_TRUE(display_.IsOnScreen(floating->Handle())) << "the menu bar stays in view";
        EXPECT_EQ(display_.ActiveWindow(), Form1->Handle());
      }),
  });
  EXPECT_EQ(LayoutWrites(), 1);
}

TEST_F(LifecycleTest, ADamagedLayoutFileIsReportedAndTheDesignedLayoutTakesItsPlace) {
  WriteLayoutFile("not a layout");
  std::string caption;
  const int code = RunProgram({
      When([] { return Application->TopModalForm() != nullptr; },
           [&] {
             caption = Application->TopModalForm()->Caption();
             // Answers yes to the question in the box, which has the damaged file removed.
             Press('Y');
           }),
      When([] { return Form1 != nullptr; },
           [&] {
             // The file stays absent while the program runs, because the new one is not written
             // until shutdown.
             EXPECT_FALSE(LayoutFileExists()) << "removed as the user asked";
             EXPECT_EQ(Form1->ActionToolBar1->ItemControls().size(), 6u);
             EXPECT_EQ(Form1->ActionMainMenuBar1->ItemControls().size(), 3u);
           }),
  });
  // Unlike a failure to create the window, a damaged file does not affect the exit code.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(caption, "Error");
  // Nothing was taken over from the damaged file, so the sessions count from 1 again.
  EXPECT_NE(LayoutText().find("ActionBars.SessionCount = 1"), std::string::npos);
}

}  // namespace
