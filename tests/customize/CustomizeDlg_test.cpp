/*
 * Opens the customizing dialog over the program's own main window, on a headless display, and
 * checks what its component does to the window, the action manager and the bars. The fixture
 * leaves the dialog closed, so a test first sets its conditions and then calls Open(). From there
 * the manager is in asSuspendedEnabled and the customizable bars are in customize mode, and
 * closing undoes both. Dialog() has to be asked again after a closing, because it returns null
 * once the window is gone and a new window after the next opening.
 */
#include "customize/CustomizeDlg.h"

#include <ostream>
#include <string>

#include "layout/ActionPopupMenu.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/controls/Button.h"
#include "platform/controls/TabControl.h"
#include "platform/core/Exception.h"
#include "tests/customize/CustomizeFixture.h"

namespace {

using CustomizeDlgTest = CustomizeFixture;

const char* const kCommands[] = {
    "EditCut1",       "EditCopy1",          "EditPaste1",    "EditSelectAll1",
    "EditUndo1",      "EditDelete1",        "Action1",       "WindowClose1",
    "WindowCascade1", "WindowMinimizeAll1", "WindowArrange1"};

TEST_F(CustomizeDlgTest, ShowWithoutAManagerRaisesAndOpensNothing) {
  // This local hides the fixture's dialog, which gets its manager from the window description. The
  // new component has none, so Show() throws before it makes a window.
  auto* dialog = new TCustomizeDlg(form);
  try {
    dialog->Show();
    FAIL() << "no error";
  } catch (const EActionError& e) {
    EXPECT_EQ(e.Message(), "ActionManager must first be assigned");
  }
  EXPECT_EQ(dialog->CustomizeForm(), nullptr);
  EXPECT_EQ(manager->State(), asNormal);
}

TEST_F(CustomizeDlgTest, ReadsItsSettingsFromTheWindowDescription) {
  EXPECT_EQ(dialog->ActionManager(), manager);
  EXPECT_FALSE(dialog->StayOnTop());
  EXPECT_EQ(dialog->DesignLeft(), 536);
  EXPECT_EQ(dialog->DesignTop(), 176);
}

TEST_F(CustomizeDlgTest, OpeningShowsEveryCommandAvailableAndPutsTheBarsInCustomizeMode) {
  EXPECT_FALSE(Command("WindowClose1")->Enabled());
  form->FindComponent("ConfigurarBarradeFerramentas1");
  dynamic_cast<TMenuItem*>(form->FindComponent("ConfigurarBarradeFerramentas1"))->Click();
  Settle();
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(manager->State(), asSuspendedEnabled);
  for (const char* name : kCommands) EXPECT_TRUE(Command(name)->Enabled()) << name;
  EXPECT_TRUE(menuBar->CustomizeMode());
  EXPECT_TRUE(toolBar->CustomizeMode());
  EXPECT_EQ(display.ActiveWindow(), Dialog()->Handle());
  EXPECT_EQ(Control<TPageControl>("Tabs")->ActivePage()->Caption(), "Actions");
  // Nothing runs: neither a command directly nor the toolbar's button.
  auto* field = Find<TLabeledEdit>("LabeledEdit1");
  field->SetFocus();
  field->SelectAll();
  EXPECT_FALSE(Command("EditCut1")->Execute());
  // Item 5 is the EditCut1 button. With the field focused and its text selected, a cut that ran
  // would empty the field, so the unchanged text shows that the click did nothing.
  Click(ItemPoint(*toolBar, 5));
  EXPECT_EQ(field->Text(), "exemplo 1");
  EXPECT_EQ(ToolBarItems().ActionClients(5)->UsageCount(), 0);
}

TEST_F(CustomizeDlgTest, TheWindowIsCentredOverTheMainWindowAtItsDesignedSize) {
  form->SetBounds(100, 80, 728, 480);
  Open();
  TCustomizeFrm* window = Dialog();
  EXPECT_EQ(window->Caption(), "Customize");
  EXPECT_EQ(window->Width(), 371);
  EXPECT_EQ(window->Height(), 334);
  // Worked out, this is 100 + 357 / 2 = 278 from the left, the half pixel dropped, and below it 80
  // + 146 / 2 = 153 from the top.
  EXPECT_EQ(window->Left(), 100 + (728 - 371) / 2);
  EXPECT_EQ(window->Top(), 80 + (480 - 334) / 2);
  const backend::WindowParams* params = display.Params(window->Handle());
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->kind, backend::WindowKind::Dialog);
  EXPECT_EQ(params->owner, form->Handle());
  EXPECT_TRUE(params->resizable);
  EXPECT_FALSE(params->topmost);
  EXPECT_EQ(params->minSize, (gfx::Size{371, 334}));
}

TEST_F(CustomizeDlgTest, ResizingGrowsThePagesAndKeepsTheButtonsInTheirCorners) {
  Open();
  TCustomizeFrm* window = Dialog();
  auto* close = Control<TButton>("CloseBtn");
  auto* separator = Control<TButton>("SeparatorBtn");
  auto* commands = Control<TListBox>("ActionsList");
  const gfx::Rect before = commands->BoundsRect();
  // This adds 100 pixels each way to the designed 371 by 334. ActionsList takes the whole gain,
  // while the buttons keep their distances: the left edge of CloseBtn stays 79 from the right side
  // and its top 32 from the bottom.
  display.UserSetBounds(window->Handle(), gfx::Rect::FromXYWH(50, 50, 471, 434));
  Settle();
  EXPECT_EQ(window->Width() - close->Left(), 371 - 292);
  EXPECT_EQ(window->Height() - close->Top(), 334 - 302);
  EXPECT_EQ(separator->Left(), 4);
  EXPECT_EQ(window->Height() - separator->Top(), 334 - 302);
  EXPECT_EQ(commands->Width(), before.Width() + 100);
  EXPECT_EQ(commands->Height(), before.Height() + 100);
  // Never smaller than designed.
  display.UserSetBounds(window->Handle(), gfx::Rect::FromXYWH(50, 50, 200, 100));
  Settle();
  EXPECT_EQ(window->Width(), 371);
  EXPECT_EQ(window->Height(), 334);
}

TEST_F(CustomizeDlgTest, OnADenserScreenTheWindowGrowsWithItsText) {
  display.SetDpi(120);
  Open();
  TCustomizeFrm* window = Dialog();
  // 120 dots per inch is 1.25 times the usual 96: 371 becomes 463.75, rounded to 464, and 334
  // becomes 417.5, rounded to 418.
  EXPECT_EQ(window->Width(), 464);
  EXPECT_EQ(window->Height(), 418);
  EXPECT_EQ(window->Font().Height(), -14);
  EXPECT_EQ(display.Params(window->Handle())->minSize, (gfx::Size{464, 418}));
  // The buttons keep their corners at the new size.
  auto* close = Control<TButton>("CloseBtn");
  // The designed 79 and 32 times 1.25: 98.75 rounds to 99, and 40 is exact.
  EXPECT_EQ(window->Width() - close->Left(), 99);
  EXPECT_EQ(window->Height() - close->Top(), 40);
}

TEST_F(CustomizeDlgTest, StayOnTopMakesTheNextOpeningTopmost) {
  dialog->SetStayOnTop(true);
  Open();
  EXPECT_EQ(Dialog()->FormStyle(), fsStayOnTop);
}

// An ordinary window beside the main window, which a click on the main window covers; it goes
// with the main window, off the taskbar.
TEST_F(CustomizeDlgTest, TheMainWindowMayCoverTheDialog) {
  Open();
  const backend::WindowParams* params = display.Params(Dialog()->Handle());
  EXPECT_EQ(params->owner, form->Handle());
  EXPECT_FALSE(params->staysAboveOwner);
  // A point near the lower left of the client area, clear of the dialog centred over the window.
  // The last entry of the stacking order is the window in front.
  Click(form->ClientToScreen({20, form->ClientHeight() - 20}));
  EXPECT_EQ(display.ActiveWindow(), form->Handle());
  EXPECT_EQ(display.StackingOrder().back(), form->Handle());
}

TEST_F(CustomizeDlgTest, ASecondRequestBringsTheOpenWindowToTheFrontAsItIs) {
  int shows = 0;
  // Counts openings, not requests: the second Open() finds a window and leaves the count at 1, and
  // the one after the closing makes it 2.
  dialog->OnShow = TNotifyEvent{"", [&](TComponent*) { ++shows; }};
  Open();
  TCustomizeFrm* first = Dialog();
  Control<TPageControl>("Tabs")->SetActivePageIndex(2);
  form->SetFocus();
  display.Activate(form->Handle());
  Settle();
  Open();
  EXPECT_EQ(Dialog(), first);
  EXPECT_EQ(Control<TPageControl>("Tabs")->ActivePage()->Caption(), "Options");
  EXPECT_EQ(display.ActiveWindow(), first->Handle());
  EXPECT_EQ(shows, 1);
  // Closed, the next request makes a new window on the "Actions" page.
  Click(Centre(*Control<TButton>("CloseBtn")));
  EXPECT_EQ(Dialog(), nullptr);
  Open();
  ASSERT_NE(Dialog(), nullptr);
  EXPECT_EQ(Control<TPageControl>("Tabs")->ActivePage()->Caption(), "Actions");
  EXPECT_EQ(shows, 2);
}

enum class CloseBy { Button, Escape, Enter, CloseBox };

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of CloseBy.
// The suite below takes its test names from it.
void PrintTo(CloseBy way, std::ostream* os) {
  // A way added to CloseBy needs its name here too, at the same position, since the value is the
  // index.
  constexpr const char* kNames[] = {"Button", "Escape", "Enter", "CloseBox"};  // in the order above
  *os << kNames[static_cast<int>(way)];
}

class CloseTest : public CustomizeFixture, public ::testing::WithParamInterface<CloseBy> {};

TEST_P(CloseTest, EveryWayOfClosingPutsTheCommandsAndBarsBack) {
  int closes = 0;
  dialog->OnClose = TNotifyEvent{"", [&](TComponent*) { ++closes; }};
  Open();
  switch (GetParam()) {
    case CloseBy::Button:
      Click(Centre(*Control<TButton>("CloseBtn")));
      break;
    case CloseBy::Escape:
      Press(vk::kEscape);
      break;
    case CloseBy::Enter:
      Press(vk::kReturn);
      break;
    case CloseBy::CloseBox:
      // This goes straight to the display, so it has to settle by itself; Click and Press do that
      // on their own.
      display.ClickCloseBox(Dialog()->Handle());
      Settle();
      break;
  }
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(closes, 1);
  EXPECT_EQ(manager->State(), asNormal);
  EXPECT_FALSE(menuBar->CustomizeMode());
  EXPECT_FALSE(toolBar->CustomizeMode());
  // Re-evaluated: the window commands are unavailable again, and so are the edit commands, no
  // field having the focus.
  EXPECT_FALSE(Command("WindowClose1")->Enabled());
  EXPECT_FALSE(Command("EditCut1")->Enabled());
  EXPECT_TRUE(Command("Action1")->Enabled());
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseTest,
                         ::testing::Values(CloseBy::Button, CloseBy::Escape, CloseBy::Enter,
                                           CloseBy::CloseBox),
                         ::testing::PrintToStringParamName());

TEST_F(CustomizeDlgTest, ABarWhoseItemsAreNotCustomizableIsDisabledMeanwhile) {
  // Set before the opening, so that Open() meets a bar it may not customize. It disables that bar
  // instead of putting it in customize mode, and closing enables it again.
  ToolBarItems().SetCustomizable(false);
  Open();
  EXPECT_FALSE(toolBar->CustomizeMode());
  EXPECT_FALSE(toolBar->Enabled());
  EXPECT_TRUE(menuBar->CustomizeMode());
  Press(vk::kEscape);
  EXPECT_TRUE(toolBar->Enabled());
}

TEST_F(CustomizeDlgTest, InCustomizeModeHiddenItemsShowAndMenusOpenExpanded) {
  // Session 5: the menu items, never used, are dormant.
  manager->ActionBars().SetSessionCount(5);
  // One of the six items is hidden, which leaves five controls. Customize mode shows it again as
  // the sixth, and closing takes it away.
  ToolBarItems().ActionClients(2)->SetVisible(false);
  Settle();
  ASSERT_EQ(toolBar->ItemControls().size(), 5u);
  Open();
  EXPECT_EQ(toolBar->ItemControls().size(), 6u);
  Click(ItemPoint(*menuBar, 1));
  ASSERT_TRUE(TMenuSession::Active());
  ASSERT_EQ(TMenuSession::Current().MenuCount(), 1);
  const TActionPopupMenu& menu = TMenuSession::Current().Menu(0)->Menu();
  EXPECT_EQ(menu.ItemControls().size(), 6u);
  EXPECT_TRUE(!menu.ExpandButton() || !menu.ExpandButton()->Visible());
  // The first click only closes the menu. The click on the menu bar brought the main window
  // over the dialog; the user brings the dialog back.
  Click(Centre(*Control<TButton>("CloseBtn")));
  EXPECT_FALSE(TMenuSession::Active());
  Dialog()->Show();
  Click(Centre(*Control<TButton>("CloseBtn")));
  EXPECT_FALSE(toolBar->CustomizeMode());
  EXPECT_EQ(toolBar->ItemControls().size(), 5u);
}

TEST_F(CustomizeDlgTest, TheManagerGoingAwayClosesTheDialog) {
  Open();
  delete manager;
  // Cleared so that the fixture keeps no pointer to a deleted object. The bars outlive the manager
  // and can still be asked.
  manager = nullptr;
  Settle();
  EXPECT_EQ(Dialog(), nullptr);
  EXPECT_EQ(dialog->ActionManager(), nullptr);
  EXPECT_FALSE(toolBar->CustomizeMode());
}

TEST_F(CustomizeDlgTest, TheComponentGoingAwayTakesItsWindowAndPutsEverythingBack) {
  int closes = 0;
  dialog->OnClose = TNotifyEvent{"", [&](TComponent*) { ++closes; }};
  Open();
  delete dialog;
  dialog = nullptr;
  Settle();
  EXPECT_EQ(manager->State(), asNormal);
  EXPECT_FALSE(menuBar->CustomizeMode());
  EXPECT_FALSE(toolBar->CustomizeMode());
  // Deleting the component does not count as closing the dialog: the state is put back, but
  // OnClose does not run.
  EXPECT_EQ(closes, 0);
  EXPECT_EQ(app.Forms().size(), 1u);
}

TEST_F(CustomizeDlgTest, TheMainWindowGoingAwayTakesTheOpenDialogWithIt) {
  Open();
  delete form;
  form = nullptr;
  Settle();
  // Only app is asked here: dialog was found in the window just deleted, so Dialog() may not be
  // called any more.
  EXPECT_TRUE(app.Forms().empty());
}

}  // namespace
