/*
 * Sends keys and mouse actions to the running program and reads back its controls, clipboard and
 * screen pixels. Input goes in during one step and its effect is checked in a later one, because
 * the loop handles and paints it between the two. Locals captured by reference carry values from
 * step to step, which works because RunProgram returns after the loop has ended. Form1 is created
 * inside RunProgram, so the tests look controls up within steps. The first test stands apart: it
 * runs no program and resolves the class names in the window's stored description.
 */
#include "ui/Unit1.h"

#include <string>
#include <vector>

#include "customize/CustomizeDlg.h"
#include "layout/ActionMainMenuBar.h"
#include "layout/ActionToolBar.h"
#include "platform/controls/ControlBar.h"
#include "platform/controls/FloatingBarWindow.h"
#include "platform/controls/MenuWindow.h"
#include "platform/controls/PopupMenu.h"
#include "platform/core/ClassInfo.h"
#include "platform/stream/BinaryFormat.h"
#include "resources/Resources.h"
#include "tests/ui/HeadlessProgram.h"

// The main window as the user meets it: start-up state, focus, the edit commands on the
// fields, the context menus of the bar area, and what the screen shows.
namespace {

using backend::MouseButton;
using Names = std::vector<std::string>;

// Every class named anywhere in a description tree, the root's included.
void CollectClassNames(const stream::Object& object, std::vector<std::string>& names) {
  // The parent's name goes in before its children's, and duplicates are kept, so the size of the
  // list counts objects and not distinct classes.
  names.push_back(object.className);
  for (const stream::Object& child : object.children) CollectClassNames(child, names);
}

TEST(ProgramClasses, EveryClassTheMainWindowsDescriptionNamesIsRegistered) {
  // No program runs here to do the registration, so it has to come before the FindClass lookups
  // below.
  RegisterProgramClasses();
  std::vector<std::string> names;
  CollectClassNames(stream::ReadBinary(resources::FindData("TFORM1")), names);
  // Guards the loop below, which would pass without checking anything if the description were read
  // as an empty tree.
  EXPECT_GT(names.size(), 20u);
  for (const std::string& name : names) EXPECT_TRUE(FindClass(name)) << name;
}

class MainWindowTest : public ProgramTest {
 protected:
  // The captions of the open popup menu's items; empty when no popup menu is open.
  static Names PopupCaptions() {
    // The captions keep their mnemonic mark, so expected values have to be written with the
    // ampersand too.
    Names captions;
    if (TMenuWindow* menu = TPopupMenu::TrackedWindow(0))
      for (int i = 0; i < menu->ItemCount(); ++i) captions.push_back(menu->Item(i)->Caption());
    return captions;
  }
};

TEST_F(MainWindowTest, StartsMaximizedWithNothingFocusedAndTheEditCommandsUnavailable) {
  EXPECT_EQ(RunProgram({Then([&] {
              EXPECT_EQ(Form1->Caption(),
                        "Trabalhando com ActionManager, ControlBar, ActionToolBar, "
                        "ActionMainMenuBar e CustomizeDlg");
              EXPECT_EQ(display_.State(Form1->Handle()), backend::ShowState::Maximized);
              EXPECT_EQ(display_.ActiveWindow(), Form1->Handle());
              EXPECT_EQ(display_.TaskbarWindow(), Form1->Handle());
              EXPECT_EQ(Form1->ActiveControl(), nullptr) << "the MDI client area has the focus";
              EXPECT_EQ(AvailableEditCommands(), Names{});
              // An ASSERT inside a step leaves that lambda and not the test: it keeps the loop
              // below from running on a wrong list, while the program goes on and is closed by the
              // fixture.
              ASSERT_EQ(Form1->ActionToolBar1->ItemControls().size(), 6u);
              for (TCustomActionControl* button : Form1->ActionToolBar1->ItemControls())
                EXPECT_FALSE(button->Available()) << button->Action()->Name();
              // The directory is new for this test and holds no layout file, so counting starts at
              // 1.
              EXPECT_EQ(Form1->ActionManager1->ActionBars().SessionCount(), 1);
            })}),
            0);
}

TEST_F(MainWindowTest, TabSelectsTheFirstFieldAndCtrlXCutsItsTextOnce) {
  const int code = RunProgram({
      Then([&] { Press(vk::kTab); }),
      Then([&] {
        EXPECT_TRUE(Form1->LabeledEdit1->Focused());
        EXPECT_EQ(Form1->LabeledEdit1->SelText(), "exemplo 1");
        // Paste is missing because the clipboard is still empty, and Undo because nothing has been
        // edited. The order is that of the fixed list in AvailableEditCommands, not of the
        // toolbar.
        EXPECT_EQ(AvailableEditCommands(),
                  (Names{"EditCut1", "EditCopy1", "EditSelectAll1", "EditDelete1"}));
        Press('X', backend::kCtrl);
      }),
      Then([&] {
        EXPECT_EQ(Form1->LabeledEdit1->Text(), "");
        EXPECT_EQ(display_.ClipboardText(), "exemplo 1");
        EXPECT_TRUE(Form1->LabeledEdit1->Focused());
        // The cut turns the set round: with an empty field there is nothing to cut, copy, select
        // or delete, while the clipboard now has text and the edit can be undone.
        EXPECT_EQ(AvailableEditCommands(), (Names{"EditPaste1", "EditUndo1"}));
        Press('Z', backend::kCtrl);
      }),
      Then([&] {
        EXPECT_EQ(Form1->LabeledEdit1->Text(), "exemplo 1") << "one cut, undone in one step";
        // Selects the text explicitly, so that the Cut button clicked next has a selection
        // whatever the undo left behind.
        Press('A', backend::kCtrl);
      }),
      Then([&] {
        // The toolbar's Cut button does the same, and the focus stays in the field.
        for (TCustomActionControl* button : Form1->ActionToolBar1->ItemControls())
          if (button->Action() == Command("EditCut1")) Click(CentreOf(button));
      }),
      Then([&] {
        EXPECT_EQ(Form1->LabeledEdit1->Text(), "");
        EXPECT_TRUE(Form1->LabeledEdit1->Focused());
      }),
  });
  EXPECT_EQ(code, 0);
}

TEST_F(MainWindowTest, ShiftTabAtStartGoesToTheEmptyLastField) {
  // Set before the program starts, so that Paste is already available when the field first gets
  // the focus.
  display_.SetExternalClipboard("de fora");
  RunProgram({
      Then([&] { Press(vk::kTab, backend::kShift); }),
      Then([&] {
        EXPECT_TRUE(Form1->LabeledEdit3->Focused());
        EXPECT_EQ(AvailableEditCommands(), Names{"EditPaste1"}) << "nothing to select in it";
        Press('V', backend::kCtrl);
      }),
      Then([&] {
        EXPECT_EQ(Form1->LabeledEdit3->Text(), "de fora");
        Press(vk::kTab);  // wraps round to the first field
      }),
      Then([&] { EXPECT_TRUE(Form1->LabeledEdit1->Focused()); }),
  });
}

TEST_F(MainWindowTest, AClickPutsTheCaretWithoutSelectingAndTabbingInSelectsAll) {
  // A client x inside the field, used both for the click and to work out the expected caret.
  const int clickX = 30;
  RunProgram({
      Then([&] {
        Click(ScreenOf(Form1->LabeledEdit2, {clickX, 10}));
      }),
      Then([&] {
        EXPECT_TRUE(Form1->LabeledEdit2->Focused());
        EXPECT_EQ(Form1->LabeledEdit2->SelLength(), 0);
        // PositionAt turns the x into a character position, so the test does not depend on the
        // font's widths. The check after it rules out that both sides are simply 0.
        EXPECT_EQ(Form1->LabeledEdit2->Caret(), Form1->LabeledEdit2->PositionAt(clickX));
        EXPECT_GT(Form1->LabeledEdit2->Caret(), 0) << "at the click, not at the start";
        // Without a selection, clipboard text or an earlier edit, selecting everything is the one
        // edit command that has something to do.
        EXPECT_EQ(AvailableEditCommands(), Names{"EditSelectAll1"});
        // Leaves for the next field; the following step comes back with Shift+Tab, so the same
        // field is now entered by keyboard instead of by mouse.
        Press(vk::kTab);
      }),
      Then([&] { Press(vk::kTab, backend::kShift); }),
      Then([&] {
        EXPECT_TRUE(Form1->LabeledEdit2->Focused());
        EXPECT_EQ(Form1->LabeledEdit2->SelText(), "exemplo 2");
      }),
  });
}

TEST_F(MainWindowTest, AClickOnALabelFocusesNothingAndTakesTheFocusFromNothing) {
  RunProgram({
      Then([&] { Click(CentreOf(Form1->LabeledEdit1->EditLabel())); }),
      Then([&] {
        EXPECT_EQ(Form1->ActiveControl(), nullptr);
        EXPECT_EQ(AvailableEditCommands(), Names{});
        // Two Tabs from the unfocused state: the first reaches LabeledEdit1, the second
        // LabeledEdit2.
        Press(vk::kTab);
        Press(vk::kTab);
      }),
      Then([&] {
        ASSERT_TRUE(Form1->LabeledEdit2->Focused());
        // The label belongs to the first field while the second has the focus, so a click that
        // passed the focus on to the label's own field would show up in the next step.
        Click(CentreOf(Form1->LabeledEdit1->EditLabel()));
      }),
      Then([&] {
        EXPECT_TRUE(Form1->LabeledEdit2->Focused()) << "the field keeps the focus";
        EXPECT_EQ(Form1->LabeledEdit2->SelText(), "exemplo 2");
      }),
  });
}

// Where a right click goes, and which menu it opens there.
struct RightClickCase {
  const char* where;
  // A function and not a point, because the cases are built before any program runs; it is called
  // inside a step, when Form1 exists.
  gfx::Point (*at)();
  Names menu;  // the captions of the menu that opens; empty: none opens
};

// The marked letter C is the key that another test presses to choose this item.
const Names kBarAreaMenu{"&Configurar Barra de Ferramentas"};

class RightClickTest : public MainWindowTest,
                       public ::testing::WithParamInterface<RightClickCase> {};

TEST_P(RightClickTest, OpensTheMenuOfWhatIsUnderThePointer) {
  const RightClickCase& c = GetParam();
  // Kept apart from the captions because PopupCaptions returns an empty list both when no menu is
  // open and when an open menu has no items; the check after the run tells the two apart.
  bool opened = false;
  RunProgram({
      Then([&] { Click(c.at(), MouseButton::Right); }),
      Then([&] {
        opened = TPopupMenu::IsTracking();
        EXPECT_EQ(PopupCaptions(), c.menu);
        // Sent only to an open menu; the next step then expects no menu in either case.
        if (opened) Press(vk::kEscape);
      }),
      Then([&] { EXPECT_FALSE(TPopupMenu::IsTracking()); }),
  });
  EXPECT_EQ(opened, !c.menu.empty());
}

// A screen point at mid-height of a docked bar's band. A dx of zero or more counts from the left
// edge, a negative one from the right: for a band from x 10 to 110, 4 gives 14 and -1 gives 109,
// the last column inside.
gfx::Point BandPoint(TControl* bar, int dx) {
  const gfx::Rect band = Form1->ControlBar->BandRect(bar);
  return ScreenOf(Form1->ControlBar,
                  {dx < 0 ? band.right + dx : band.left + dx, band.top + band.Height() / 2});
}

INSTANTIATE_TEST_SUITE_P(
    Places, RightClickTest,
    ::testing::Values(
        RightClickCase{"toolbar button",
                       [] { return CentreOf(Form1->ActionToolBar1->ItemControls().front()); },
                       kBarAreaMenu},
        RightClickCase{"menu heading",
                       [] { return CentreOf(Form1->ActionMainMenuBar1->ItemControls().front()); },
                       kBarAreaMenu},
        RightClickCase{"grab handle", [] { return BandPoint(Form1->ActionMainMenuBar1, 4); },
                       kBarAreaMenu},
        RightClickCase{"empty part of the bar area",
                       [] {
                         // Starts from the band's last column and goes 80 pixels further right,
                         // past the band but still in its row.
                         return BandPoint(Form1->ActionMainMenuBar1, -1) + gfx::Point{80, 0};
                       },
                       kBarAreaMenu},
        RightClickCase{"gray area",
                       [] {
                         // A fixed point will do because the window starts maximized on a 1280 by
                         // 1024 screen, where the bar area ends at y 56.
                         return gfx::Point{600, 600};
                       },
                       Names{}},
        RightClickCase{"label", [] { return CentreOf(Form1->LabeledEdit1->EditLabel()); },
                       Names{}}),
    [](const ::testing::TestParamInfo<RightClickCase>& info) {
      // GoogleTest accepts letters, digits and underscores in parameter names, so "menu heading"
      // becomes "menu_heading".
      std::string name = info.param.where;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST_F(MainWindowTest, RightClickOnAFieldFocusesItWithAllSelectedAndOpensItsEditMenu) {
  RunProgram({
      Then([&] { Click(CentreOf(Form1->LabeledEdit2), MouseButton::Right); }),
      Then([&] {
        EXPECT_TRUE(Form1->LabeledEdit2->Focused());
        // Differs from a left click, which places the caret and selects nothing.
        EXPECT_EQ(Form1->LabeledEdit2->SelText(), "exemplo 2");
        Names captions = PopupCaptions();
        // The comparison below takes its expected captions from the field itself and would also
        // hold for two empty lists; this check excludes that.
        EXPECT_GE(captions.size(), 6u) << "the standard edit menu";
        // The expected list is built on the spot by a lambda called at once, while the field is in
        // the same state as when its menu opened.
        EXPECT_EQ(captions, [] {
          Names expected;
          for (const auto& e : Form1->LabeledEdit2->EditMenu()) expected.push_back(e.caption);
          return expected;
        }());
        Press(vk::kEscape);
      }),
      Then([&] { EXPECT_TRUE(Form1->LabeledEdit2->Focused()); }),
  });
}

TEST_F(MainWindowTest, TheBarAreaMenuOpensTheCustomizationDialog) {
  RunProgram({
      Then([&] { Click(BandPoint(Form1->ActionMainMenuBar1, 4), MouseButton::Right); }),
      Then([&] { Press('C'); }),
      When([&] { return Form1->CustomizeDlg1->CustomizeForm() != nullptr; },
           [&] {
             EXPECT_FALSE(TPopupMenu::IsTracking());
             EXPECT_EQ(Form1->ActionManager1->State(), asSuspendedEnabled);
             EXPECT_TRUE(Command("WindowCascade1")->Enabled()) << "every command shows available";
           }),
  });
  // Closed with the dialog open: the layout is written as it is outside customizing.
  EXPECT_EQ(LayoutText().find("State ="), std::string::npos) << LayoutText();
}

// The menu bar floated with Ctrl from its place in the first row, on a desktop whose panel
// takes the top of the screen and on one without.
class CtrlFloatTest : public MainWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(CtrlFloatTest, TheWindowHasItsCaptionOnTheWorkAreaAndTheBarAreaIsPaintedAgain) {
  // The parameter is the panel's height: 24 gives a work area from y 24 down to 1024, and 0 gives
  // the whole screen.
  const gfx::Rect area{0, GetParam(), 1280, 1024};
  display_.SetWorkArea(area);
  TFloatingBarWindow* window = nullptr;
  gfx::Bitmap shown;
  RunProgram({
      Then([&] {
        const gfx::Point handle = BandPoint(Form1->ActionMainMenuBar1, 4);
        // Ctrl goes down before the button and is still held when the pointer moves, so a shift of
        // 10 by 3 pixels is enough to float the bar without dragging it out of the bar area.
        display_.KeyDown(vk::kControl);
        display_.MouseDown(MouseButton::Left, handle);
        display_.MoveMouse(handle + gfx::Point{10, 3});
      }),
      Then([&] {
        // The button is released while Ctrl is still down, so the drag ends under the same key
        // state it began with.
        display_.MouseUp(MouseButton::Left);
        display_.KeyUp(vk::kControl);
      }),
      Then([&] {
        window = TControlBar::FloatingWindowOf(Form1->ActionMainMenuBar1);
        ASSERT_NE(window, nullptr);
        const gfx::Rect caption = window->CaptionRect().Offset(window->Left(), window->Top());
        // The intersection equals the caption only if the caption lies wholly inside the area.
        // With the area starting at 24, a caption from y 20 to 36 would be cut to 24 to 36 and
        // fail.
        EXPECT_EQ(caption.Intersect(area), caption) << "caption at y " << caption.top;
        // The bar area is 56 high with both rows; without the menu bar's row it is 30.
        EXPECT_EQ(Form1->ControlBar->Height(), 30);
        // The image is taken before the full repaint is requested. The next step compares it with
        // the repainted window, so pixels left over from the docked bar would make the two differ.
        shown = display_.WindowImage(Form1->Handle());
        Form1->Invalidate();
      }),
      Then([&] {
        EXPECT_TRUE(display_.WindowImage(Form1->Handle()) == shown)
            << "the old grab handle and edge are gone";
        // The main window restored to its designed size, so that the floating window is dragged
        // beside it: over the bar area it would dock.
        display_.UserRestore(Form1->Handle());
      }),
      Then([&] {
        // The drag below needs the floating window to lie wholly to the left of the restored main
        // window.
        ASSERT_LT(window->BoundsRect().right, Form1->Left());
        // Dragged up by its caption it stays on the work area too.
        const gfx::Point caption = window->ClientToScreen({20, 8});
        display_.MouseDown(MouseButton::Left, caption);
        display_.MoveMouse(caption + gfx::Point{0, 400});
        // Goes to the very top of the screen, which is above the work area when there is a panel.
        display_.MoveMouse({caption.x, 0});
      }),
      Then([&] {
        display_.MouseUp(MouseButton::Left);
        ASSERT_EQ(TControlBar::FloatingWindowOf(Form1->ActionMainMenuBar1), window);
        // The frame itself may reach above the work area; what lies inside it, beginning with the
        // caption, may not.
        EXPECT_GE(window->Top() + TFloatingBarWindow::kFrame, area.top);
      }),
  });
}

INSTANTIATE_TEST_SUITE_P(Panels, CtrlFloatTest, ::testing::Values(0, 24), [](const auto& info) {
  return info.param ? "PanelOf" + std::to_string(info.param) : std::string("NoPanel");
});

TEST_F(MainWindowTest, TheScreenShowsTheBarAreaOverTheGrayWorkAreaWithTheLabels) {
  RunProgram({Then([&] {
    EXPECT_EQ(Form1->ControlBar->BoundsRect(), (gfx::Rect{0, 0, 1280, 56}));
    EXPECT_EQ(Form1->MDIClientRect(), (gfx::Rect{0, 56, 1280, 1024}));
    const gfx::Bitmap shot = Screen();
    // A point well below the bar area and away from the fields, so it shows the plain work area.
    EXPECT_EQ(shot.At(900, 600), PixelOf(gfx::clGrayText));
    const gfx::Point barArea = BandPoint(Form1->ActionMainMenuBar1, -1) + gfx::Point{80, 0};
    EXPECT_EQ(shot.At(barArea.x, barArea.y), PixelOf(gfx::clBtnFace));
    // The labels are drawn on the work area, each just above its field.
    for (TLabeledEdit* field : {Form1->LabeledEdit1, Form1->LabeledEdit2, Form1->LabeledEdit3}) {
      // These bounds index the screenshot directly, without ScreenOf, which relies on the
      // maximized window's client area beginning at the screen's origin.
      const gfx::Rect label = field->EditLabel()->BoundsRect();
      EXPECT_EQ(label.left, 24);
      EXPECT_EQ(label.bottom, field->Top() - 3);
      // Counts dark pixels, those whose three channels add up to less than 240. More than 20 of
      // them means that text was really drawn, without comparing glyph shapes.
      int text = 0;
      for (int y = label.top; y < label.bottom; ++y)
        for (int x = label.left; x < label.right; ++x) text += IsDark(shot.At(x, y));
      EXPECT_GT(text, 20) << field->Name();
    }
  })});
}

}  // namespace
