/*
 * Drags commands, categories, separators and bar items with the mouse while the customizing dialog
 * is open, and checks where they land. A test presses on a list row, a button or a bar item, moves
 * over a bar, and can stop there to look at TCustomizeDrag::Active(), the drag under way, before
 * it lets go. During the drag the bar shows an insertion mark; the release changes the item lists
 * of the layout, which are then compared with the designed order in kToolbar. The expected indexes
 * depend on that order and on the half of an item under the pointer.
 */
#include "customize/CustomizeDrag.h"

#include <string>
#include <vector>

#include "layout/ActionPopupMenu.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/controls/Button.h"
#include "platform/controls/FloatingBarWindow.h"
#include "tests/customize/CustomizeFixture.h"

namespace {

// The dialog open on its "Actions" page.
class CustomizeDragTest : public CustomizeFixture {
 protected:
  CustomizeDragTest() {
    // Control() looks inside the open window, so the dialog must be opened before the lists are
    // fetched. Both pointers are good only until it closes.
    Open();
    categories_ = Control<TListBox>("CategoriesList");
    commands_ = Control<TListBox>("ActionsList");
  }

  // Selects category row c and command row a, as a click does.
  gfx::Point Command(int c, int a) {
    // The category goes first because choosing it fills the command list again: Command(2, 1)
    // picks "&Janela" and then WindowCascade1. This method hides the fixture's Command(name),
    // which therefore has to be called with its class name in front.
    Click(RowPoint(*categories_, c));
    Click(RowPoint(*commands_, a));
    return RowPoint(*commands_, a);
  }
  TActionPopupMenu* OpenMenu() const {
    return TMenuSession::Active() && TMenuSession::Current().MenuCount() > 0
               ? &TMenuSession::Current().Menu(0)->Menu()
               : nullptr;
  }
  std::vector<std::string> Actions(const TActionClients& list) const {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) {
      const TActionClientItem* item = list.ActionClients(i);
      names.push_back(item->Action() ? item->Action()->Name() : item->Caption());
    }
    return names;
  }

  TListBox* categories_ = nullptr;
  TListBox* commands_ = nullptr;
};

// The designed toolbar from left to right; index 5 is the cut button. It has to agree with the
// window description, since a test in which nothing should change expects exactly this list.
const std::vector<std::string> kToolbar = {"EditDelete1", "EditUndo1", "EditSelectAll1",
                                           "EditPaste1",  "EditCopy1", "EditCut1"};

// A point along item 2 and the index the command gets there: 0.25 lies in the left half and gives
// 2, in front of the item; 0.75 lies in the right half and gives 3, after it.
struct MarkCase {
  double fraction;
  int index;
};

class MarkTest : public CustomizeDragTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(MarkTest, ACommandLandsInFrontOfAButtonOrAfterItByTheHalfItIsOver) {
  manager->ActionBars().SetSessionCount(4);
  const gfx::Point from = Command(2, 1);  // "&Cascata"
  Drag(from, {ItemPoint(*toolBar, 2, GetParam().fraction)}, false);
  TCustomizeDrag* drag = TCustomizeDrag::Active();
  ASSERT_NE(drag, nullptr);
  EXPECT_TRUE(drag->Dragging());
  EXPECT_EQ(drag->TargetBar(), toolBar);
  EXPECT_TRUE(drag->TargetAccepts());
  EXPECT_EQ(toolBar->InsertionMark(), GetParam().index);
  EXPECT_EQ(drag->TargetPlace().item, ToolBarItems().ActionClients(2));
  display.MouseUp(backend::MouseButton::Left);
  Settle();
  EXPECT_EQ(TCustomizeDrag::Active(), nullptr);
  EXPECT_EQ(toolBar->InsertionMark(), -1);
  std::vector<std::string> expected = kToolbar;
  expected.insert(expected.begin() + GetParam().index, "WindowCascade1");
  EXPECT_EQ(Actions(ToolBarItems()), expected);
  const TActionClientItem* dropped = ToolBarItems().ActionClients(GetParam().index);
  EXPECT_EQ(dropped->LastSession(), 4);  // dropped on an item: used in this session
  EXPECT_EQ(dropped->ImageIndex(), 5);
  EXPECT_EQ(toolBar->ItemControls().size(), 7u);
}

INSTANTIATE_TEST_SUITE_P(Halves, MarkTest, ::testing::Values(MarkCase{0.25, 2}, MarkCase{0.75, 3}),
                         [](const auto& info) {
                           return std::string(info.param.fraction < 0.5 ? "LeftHalf" : "RightHalf");
                         });

TEST_F(CustomizeDragTest, CommandsOnAnEmptyPartGoInListOrderAndCommandsOnAnItemLastFirst) {
  manager->ActionBars().SetSessionCount(4);
  // "&Cascata" and, with Ctrl, "&Organizar".
  Command(2, 1);
  display.KeyDown(vk::kControl);
  Click(RowPoint(*commands_, 3));
  display.KeyUp(vk::kControl);
  ASSERT_EQ(commands_->SelCount(), 2);
  Drag(RowPoint(*commands_, 3), {EmptyPoint(*toolBar)});
  std::vector<std::string> expected = kToolbar;
  expected.push_back("WindowCascade1");
  expected.push_back("WindowArrange1");
  EXPECT_EQ(Actions(ToolBarItems()), expected);
  // Dropped on an empty part, the item is not marked as used in session 4, unlike one dropped on
  // an item.
  EXPECT_EQ(ToolBarItems().ActionClients(6)->LastSession(), 0);
  // The press falls on a row already selected, so both commands are dragged again. The result is
  // that of putting them at index 0 one after the other: WindowArrange1 ends up in front of
  // WindowCascade1.
  Drag(RowPoint(*commands_, 1), {ItemPoint(*toolBar, 0, 0.25)});
  expected.insert(expected.begin(), {"WindowArrange1", "WindowCascade1"});
  EXPECT_EQ(Actions(ToolBarItems()), expected);
}

TEST_F(CustomizeDragTest, ACommandDroppedIntoAMenuGetsAFreeAccelerator) {
  // "&Fechar" of the window commands below "&Fechar" of the program, in "&Arquivo".
  const gfx::Point from = Command(2, 0);
  Drag(from, {ItemPoint(*menuBar, 0)}, false);
  TActionPopupMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->Items(), &MenuBarItems().ActionClients(0)->Items());
  display.MoveMouse(ItemPoint(*menu, 0, 0.5));
  Settle();
  const TControl& item = *menu->ItemControls().at(0);
  // A menu item is halved by height: three quarters of the way down item 0 is its lower half, so
  // the mark is 1, after the item.
  display.MoveMouse(item.ClientToScreen({20, item.Height() * 3 / 4}));
  Settle();
  EXPECT_EQ(TCustomizeDrag::Active()->TargetBar(), menu);
  EXPECT_EQ(menu->InsertionMark(), 1);
  display.MouseUp(backend::MouseButton::Left);
  Settle();
  const TActionClients& arquivo = MenuBarItems().ActionClients(0)->Items();
  EXPECT_EQ(Actions(arquivo), (std::vector<std::string>{"Action1", "WindowClose1"}));
  // F is taken by the item already there, so the accelerator of the new one moves on to the next
  // letter, E.
  EXPECT_EQ(Captions(arquivo), (std::vector<std::string>{"&Fechar", "F&echar"}));
  // The menu stays open with the new item in it.
  ASSERT_NE(OpenMenu(), nullptr);
  EXPECT_EQ(OpenMenu()->ItemControls().size(), 2u);
}

TEST_F(CustomizeDragTest, ACategoryBecomesAMenuOnTheMenuBarAndButtonsOnTheToolbar) {
  manager->ActionBars().SetSessionCount(3);
  Drag(RowPoint(*categories_, 0), {EmptyPoint(*menuBar)});
  ASSERT_EQ(MenuBarItems().Count(), 4);
  TActionClientItem* menu = MenuBarItems().ActionClients(3);
  // Named after the category; the menu bar's "&Editar" has E already.
  EXPECT_EQ(menu->Caption(), "E&ditar");
  EXPECT_EQ(Captions(menu->Items()),
            (std::vector<std::string>{"Rec&ortar", "&Copiar", "Co&lar", "Selecionar &Tudo",
                                      "&Voltar", "&Deletar"}));
  EXPECT_EQ(menu->Items().ActionClients(0)->LastSession(), 3);
  Drag(RowPoint(*categories_, 0), {EmptyPoint(*toolBar)});
  std::vector<std::string> expected = kToolbar;
  // The dialog lists these commands from EditCut1 to EditDelete1. A whole category reaches the
  // toolbar the other way round, even on an empty part, where commands picked from the list keep
  // its order.
  for (const char* name :
       {"EditDelete1", "EditUndo1", "EditSelectAll1", "EditPaste1", "EditCopy1", "EditCut1"})
    expected.push_back(name);
  EXPECT_EQ(Actions(ToolBarItems()), expected);
}

TEST_F(CustomizeDragTest, ABarFloatingInItsOwnWindowTakesDropsToo) {
  auto* window = new TFloatingBarWindow(&app);
  window->Float(toolBar, Find<TControlBar>("ControlBar"), {700, 600});
  Settle();
  ASSERT_TRUE(TControlBar::IsFloating(toolBar));
  Drag(Command(2, 3), {ItemPoint(*toolBar, 0, 0.2)});
  EXPECT_EQ(ToolBarItems().Count(), 7);
  EXPECT_EQ(ToolBarItems().ActionClients(0)->Action(), CustomizeFixture::Command("WindowArrange1"));
}

TEST_F(CustomizeDragTest, TheRowsThatAreNoCategoryOfferNothing) {
  // Row 3 is "(All Actions)". The drag does start, as Active() shows, but the bar refuses it and
  // gets no mark.
  Drag(RowPoint(*categories_, 3), {EmptyPoint(*toolBar)}, false);
  EXPECT_FALSE(TCustomizeDrag::Active()->TargetAccepts());
  EXPECT_EQ(toolBar->InsertionMark(), -1);
  display.MouseUp(backend::MouseButton::Left);
  Settle();
  EXPECT_EQ(Actions(ToolBarItems()), kToolbar);
  Drag(RowPoint(*categories_, 3), {EmptyPoint(*menuBar)});
  EXPECT_EQ(MenuBarItems().Count(), 3);
}

TEST_F(CustomizeDragTest, ASeparatorLandsOnABarAndNowhereElse) {
  const gfx::Point button = Centre(*Control<TButton>("SeparatorBtn"));
  // The left quarter of item 1 puts the separator at index 1. The second one is released on an
  // edit field, which is no bar, and goes nowhere.
  Drag(button, {ItemPoint(*toolBar, 1, 0.25)});
  ASSERT_EQ(ToolBarItems().Count(), 7);
  EXPECT_TRUE(ToolBarItems().ActionClients(1)->Separator());
  Drag(button, {Centre(*Find<TLabeledEdit>("LabeledEdit1"))});
  EXPECT_EQ(ToolBarItems().Count(), 7);
  EXPECT_EQ(MenuBarItems().Count(), 3);
}

TEST_F(CustomizeDragTest, AButtonDraggedOffTheBarsIsRemovedUnlessEscCancels) {
  const TActionClientItem* copy = ToolBarItems().ActionClients(4);
  Drag(ItemPoint(*toolBar, 4), {Centre(*Find<TLabeledEdit>("LabeledEdit2"))}, false);
  Press(vk::kEscape);
  EXPECT_EQ(TCustomizeDrag::Active(), nullptr);
  EXPECT_NE(Dialog(), nullptr);  // Esc ended the drag only
  // The mouse button is still down after Esc, and letting it go must not remove the item after
  // all.
  display.MouseUp(backend::MouseButton::Left);
  Settle();
  EXPECT_EQ(Actions(ToolBarItems()), kToolbar);
  EXPECT_EQ(ToolBarItems().ActionClients(4), copy);
  // Released on the main window's work area, it goes.
  Drag(ItemPoint(*toolBar, 4), {form->ClientToScreen({600, 400})});
  std::vector<std::string> expected = kToolbar;
  expected.erase(expected.begin() + 4);
  EXPECT_EQ(Actions(ToolBarItems()), expected);
  // Released on itself, it stays.
  Drag(ItemPoint(*toolBar, 1), {ItemPoint(*toolBar, 1, 0.6)});
  EXPECT_EQ(Actions(ToolBarItems()), expected);
}

// A corner of the screen that none of the program's windows covers.
gfx::Point OffOurWindows(const backend::HeadlessBackend& display) {
  const gfx::Size screen = display.ScreenSize();
  // The last pixel is one less than the size: on a 1024 by 768 screen the first corner tried is
  // (1023, 767).
  for (const gfx::Point corner :
       {gfx::Point{screen.width - 1, screen.height - 1}, gfx::Point{0, screen.height - 1},
        gfx::Point{screen.width - 1, 0}, gfx::Point{0, 0}})
    if (display.WindowAt(corner) == backend::kNoWindow) return corner;
  // FAIL() returns without a value and cannot be used in this function, so the failure is recorded
  // and a point is still returned.
  ADD_FAILURE() << "every corner of the screen is under a window of ours";
  return {};
}

TEST_F(CustomizeDragTest, OffOurWindowsTheMarkerGoesAndAButtonFlickedThereAtOnceIsRemoved) {
  const gfx::Point off = OffOurWindows(display);
  Drag(Command(2, 1), {ItemPoint(*toolBar, 2, 0.25)}, false);
  ASSERT_EQ(toolBar->InsertionMark(), 2);
  display.MoveMouse(off);
  Settle();
  ASSERT_NE(TCustomizeDrag::Active(), nullptr);
  EXPECT_EQ(TCustomizeDrag::Active()->TargetBar(), nullptr);
  EXPECT_EQ(toolBar->InsertionMark(), -1);
  display.MouseUp(backend::MouseButton::Left);
  Settle();
  EXPECT_EQ(Actions(ToolBarItems()), kToolbar);
  // Off every window of ours in one move, a button goes as if dragged there.
  display.AdvanceTime(1000);
  // Drag() would first move 8 pixels. Here the pointer leaves in a single move, which has to start
  // the drag with no bar under the pointer.
  display.MouseDown(backend::MouseButton::Left, ItemPoint(*toolBar, 4));
  Settle();
  display.MoveMouse(off);
  Settle();
  display.MouseUp(backend::MouseButton::Left);
  Settle();
  std::vector<std::string> expected = kToolbar;
  expected.erase(expected.begin() + 4);
  EXPECT_EQ(Actions(ToolBarItems()), expected);
}

TEST_F(CustomizeDragTest, AClickFramesAnItemAndRunsNothing) {
  Click(ItemPoint(*toolBar, 5));
  EXPECT_EQ(toolBar->SelectedItem(), ToolBarItems().ActionClients(5));
  EXPECT_EQ(Actions(ToolBarItems()), kToolbar);
  Click(ItemPoint(*toolBar, 2));
  EXPECT_EQ(toolBar->SelectedItem(), ToolBarItems().ActionClients(2));
  // A click on a heading of the menu bar opens its menu; an item in it is framed, not run.
  Click(ItemPoint(*menuBar, 0));
  // The bars share one selection: a click in the menu bar clears the frame on the toolbar.
  EXPECT_EQ(toolBar->SelectedItem(), nullptr);
  TActionPopupMenu* menu = OpenMenu();
  ASSERT_NE(menu, nullptr);
  Click(ItemPoint(*menu, 0));
  EXPECT_EQ(menu->SelectedItem(), menu->Items()->ActionClients(0));
  // Item 0 of "&Arquivo" is Action1, whose handler counts in closes, so 0 shows that it was not
  // run.
  EXPECT_EQ(form->closes, 0);
}

TEST_F(CustomizeDragTest, AMenuMovedOntoTheToolbarBecomesADropDownButton) {
  manager->ActionBars().SetSessionCount(6);
  TActionClientItem* janela = MenuBarItems().ActionClients(2);
  Drag(ItemPoint(*menuBar, 2), {EmptyPoint(*toolBar)});
  EXPECT_EQ(Captions(MenuBarItems()), (std::vector<std::string>{"&Arquivo", "&Editar"}));
  ASSERT_EQ(ToolBarItems().Count(), 7);
  // The very same item changes lists, together with its four commands, and counts as used in
  // session 6 although it landed on an empty part.
  EXPECT_EQ(ToolBarItems().ActionClients(6), janela);
  EXPECT_EQ(janela->Items().Count(), 4);
  EXPECT_EQ(janela->LastSession(), 6);
  EXPECT_EQ(toolBar->ItemControls().size(), 7u);
  // Moved back next to the other headings.
  Drag(ItemPoint(*toolBar, 6), {ItemPoint(*menuBar, 1, 0.9)});
  EXPECT_EQ(Captions(MenuBarItems()), (std::vector<std::string>{"&Arquivo", "&Editar", "&Janela"}));
  EXPECT_EQ(Actions(ToolBarItems()), kToolbar);
}

}  // namespace
