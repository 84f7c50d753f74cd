/*
 * Runs the controls of a dialog on a headless display and checks how they answer keys, clicks,
 * drags and changes made by the program. The fixture builds one dialog with three pages, ties
 * counters to the events and paints it before each test; its helpers send input and then run the
 * message loop, so results can be read right after them. Steps within a test build on one another,
 * so their order matters. The tests at the end do without the fixture: they write a form to text
 * and read it back, feed in a bad list and work a sorted string list directly.
 */
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/VirtualKeys.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/controls/Button.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/CheckListBox.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/GroupBox.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/ScrollBar.h"
#include "platform/controls/TabControl.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/TextFormat.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"
#include "tests/platform/backend/headless/ScreenshotFolder.h"

namespace {

using backend::kCtrl;
using backend::kShift;

// The event holds a reference to the count, so the int has to live for as long as the event can
// still fire.
TNotifyEvent Counter(int& count) {
  return TNotifyEvent{"", [&count](TComponent*) { ++count; }};
}

// A dialog with one of each control, laid out like a customization dialog: three pages, two
// buttons at the bottom, "Close" the default and cancel button. Shown, painted, nothing focused.
class DialogFixture : public ::testing::Test {
 protected:
  DialogFixture() {
    form_ = new TCustomForm(&app_);
    form_->SetBounds(100, 100, 371, 334);
    form_->SetCaption("Customize");

    // Tab visits the controls in the order they are added below, so a control put in between
    // changes the sequence that the Tab test expects.
    pages_ = Add<TPageControl>(form_, 4, 4, 363, 290);
    toolbars_ = AddPage("Toolbars");
    actions_ = AddPage("Actions");
    options_ = AddPage("Options");

    barsLabel_ = Add<TLabel>(toolbars_, 4, 4, 60, 13);
    barsLabel_->SetCaption("Toolb&ars:");
    bars_ = Add<TCheckListBox>(toolbars_, 4, 20, 250, 110);
    bars_->Items().Add("Barra de Menus");
    bars_->Items().Add("ActionToolBar1");
    bars_->SetChecked(0, true);
    bars_->SetChecked(1, true);
    // The first row is checked and then disabled, which gives the check list test a box that the
    // user cannot change.
    bars_->SetItemEnabled(0, false);
    bars_->OnClickCheck = Counter(clickChecks_);
    barsLabel_->SetFocusControl(bars_);
    reset_ = Add<TButton>(toolbars_, 262, 20, 75, 25);
    reset_->SetCaption("&Reset...");
    reset_->OnClick = Counter(resetClicks_);
    group_ = Add<TGroupBox>(toolbars_, 4, 140, 345, 110);
    group_->SetCaption("&Toolbar Options");
    captionLabel_ = Add<TLabel>(group_, 10, 24, 90, 13);
    captionLabel_->SetCaption("&Caption Options");
    combo_ = Add<TComboBox>(group_, 110, 20, 145, 21);
    combo_->SetStyle(csDropDownList);
    for (const char* option : {"None", "Selective", "All"}) combo_->Items().Add(option);
    // Index 2, "All", is where the drop-down tests start from. It is set before OnChange is
    // attached, so the counter starts at 0.
    combo_->SetItemIndex(2);
    combo_->OnChange = Counter(comboChanges_);
    captionLabel_->SetFocusControl(combo_);
    applyAll_ = Add<TCheckBox>(group_, 10, 60, 300, 17);
    applyAll_->SetCaption("Apply caption options &to all toolbars");
    applyAll_->OnClick = Counter(applyAllClicks_);

    categories_ = Add<TListBox>(actions_, 4, 20, 110, 120);
    for (const char* c : {"&Editar", "&Arquivo", "&Janela", "(All Actions)"})
      categories_->Items().Add(c);
    // 104 pixels less a border of 2 at top and bottom leave room for five rows of 20. With 12 rows
    // the list scrolls, and 12 - 5 = 7 is the furthest top row.
    commands_ = Add<TListBox>(actions_, 120, 20, 200, 104);
    commands_->SetMultiSelect(true);
    commands_->SetStyle(lbOwnerDrawFixed);
    commands_->SetItemHeight(20);
    for (int i = 0; i < 12; ++i) commands_->Items().Add("Command " + std::to_string(i));
    commands_->OnClick = Counter(commandClicks_);

    recent_ = Add<TCheckBox>(options_, 10, 20, 300, 17);
    recent_->SetCaption("Me&nu show recently used items first");
    largeIcons_ = Add<TCheckBox>(options_, 10, 50, 300, 17);
    largeIcons_->SetCaption("&Large icons");

    separator_ = Add<TButton>(form_, 4, 302, 150, 25);
    separator_->SetCaption("Drag to create Separators");
    // From 292 and 75 wide the button ends at 367, 4 pixels short of the form's 371; the resize
    // test expects that gap to last.
    close_ = Add<TButton>(form_, 292, 302, 75, 25);
    close_->SetCaption("Close");
    close_->SetDefault(true);
    close_->SetCancel(true);
    close_->OnClick = Counter(closeClicks_);

    form_->Show();
    Paint();
  }

  template <class T>
  T* Add(TWinControl* parent, int left, int top, int width, int height) {
    // The form is the owner whichever parent is given. The parent decides where the control
    // appears, so the bounds count from the corner of the page or group it is put in.
    T* c = new T(form_);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
  }

  // No bounds are set, because the page control fits its pages into its display rectangle itself,
  // as the resize test checks.
  TTabSheet* AddPage(const std::string& caption) {
    auto* page = new TTabSheet(form_);
    page->SetParent(pages_);
    page->SetCaption(caption);
    return page;
  }

  // Handling what is queued may still leave damage behind, so up to ten more messages are handled
  // until the form reports none. The limit keeps a control that damages itself while painting from
  // hanging the test.
  void Paint() {
    app_.ProcessMessages();
    for (int i = 0; i < 10; ++i) {
      app_.HandleMessage();
      if (!form_->HasDamage()) break;
    }
  }

  static gfx::Point At(const TControl* c, int x, int y) { return c->ClientToScreen({x, y}); }
  static gfx::Point Centre(const TControl* c, gfx::Rect r) {
    return At(c, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }

  // The clock moves on between clicks, so that two clicks never make a double click.
  void Click(gfx::Point screen, std::uint32_t modifiers = 0) {
    display_.AdvanceTime(1000);
    // display_.Click is given no modifiers, so Ctrl and Shift go down as real keys before it and
    // come up again after it.
    HoldModifiers(modifiers, true);
    display_.Click(screen);
    HoldModifiers(modifiers, false);
    app_.ProcessMessages();
  }
  void ClickRow(TCustomListBox* list, int row, std::uint32_t modifiers = 0) {
    Click(Centre(list, list->ItemRect(row)), modifiers);
  }
  void HoldModifiers(std::uint32_t modifiers, bool down) {
    // Goes through both bits, so kCtrl | kShift presses two keys; other bits are ignored.
    for (auto [bit, key] : {std::pair{kCtrl, vk::kControl}, std::pair{kShift, vk::kShift}}) {
      if (!(modifiers & bit)) continue;
      if (down)
        display_.KeyDown(key);
      else
        display_.KeyUp(key);
    }
  }
  // Sends the key down and up again, so a button that answers to the release has been clicked when
  // this returns. A test that needs the key held calls KeyDown itself.
  void Press(std::uint16_t key, std::uint32_t shift = 0) {
    display_.PressKey(key, shift);
    app_.ProcessMessages();
  }
  void Type(const std::string& text) {
    display_.TypeText(text);
    app_.ProcessMessages();
  }
  TWinControl* FocusedControl() const { return form_->ActiveControl(); }

  // Asks row by row instead of using SelCount, which lets the selection test check the two against
  // each other.
  std::set<int> SelectedRows(const TCustomListBox* list) const {
    std::set<int> rows;
    for (int i = 0; i < list->Count(); ++i)
      if (list->Selected(i)) rows.insert(i);
    return rows;
  }

  // Paints first, since a change of state reaches the screenshot only once the damage has been
  // drawn. FromPixel turns the pixel back into a colour that can be compared with Resolved.
  gfx::Color ScreenColor(gfx::Point screen) {
    Paint();
    return gfx::FromPixel(display_.Screenshot().At(screen.x, screen.y));
  }
  static gfx::Color Resolved(gfx::Color c) { return gfx::ColorScheme::Current().Resolve(c); }

  // Declared ahead of app_, which is constructed from it and therefore has to be destroyed before
  // it.
  backend::HeadlessBackend display_;
  TApplication app_{display_, "/usr/bin/comandos"};
  TCustomForm* form_ = nullptr;
  TPageControl* pages_ = nullptr;
  TTabSheet* toolbars_ = nullptr;
  TTabSheet* actions_ = nullptr;
  TTabSheet* options_ = nullptr;
  TLabel* barsLabel_ = nullptr;
  TCheckListBox* bars_ = nullptr;
  TButton* reset_ = nullptr;
  TGroupBox* group_ = nullptr;
  TLabel* captionLabel_ = nullptr;
  TComboBox* combo_ = nullptr;
  TCheckBox* applyAll_ = nullptr;
  TListBox* categories_ = nullptr;
  TListBox* commands_ = nullptr;
  TCheckBox* recent_ = nullptr;
  TCheckBox* largeIcons_ = nullptr;
  TButton* separator_ = nullptr;
  TButton* close_ = nullptr;
  int clickChecks_ = 0, resetClicks_ = 0, comboChanges_ = 0, applyAllClicks_ = 0,
      commandClicks_ = 0, closeClicks_ = 0;
};

// Keyboard navigation among the controls.

TEST_F(DialogFixture, TabVisitsTheTabStopsOfTheShownPageInOrderAndShiftTabGoesBack) {
  pages_->SetFocus();
  // Labels, the group box itself and the two hidden pages are no stops. Tab goes on from the page
  // to the form's own buttons and from Close round to the page tabs.
  const std::vector<TWinControl*> order{bars_,      reset_, combo_, applyAll_,
                                        separator_, close_, pages_};
  for (TWinControl* expected : order) {
    Press(vk::kTab);
    EXPECT_EQ(FocusedControl(), expected) << expected->Caption();
  }
  // The way forward ended on pages_, the last entry, so the way back starts one before it, at
  // Close.
  for (auto it = order.rbegin() + 1; it != order.rend(); ++it) {
    Press(vk::kTab, kShift);
    EXPECT_EQ(FocusedControl(), *it) << (*it)->Caption();
  }
  // The arrows move within a group.
  applyAll_->SetFocus();
  Press(vk::kUp);
  EXPECT_EQ(FocusedControl(), combo_);
}

TEST_F(DialogFixture, AcceleratorsFocusOrPressTheirControlOnTheShownPageOnly) {
  close_->SetFocus();
  Press('A', backend::kAlt);  // "Toolb&ars:" focuses its list
  EXPECT_EQ(FocusedControl(), bars_);
  Press('C', backend::kAlt);  // "&Caption Options" focuses the drop-down list
  EXPECT_EQ(FocusedControl(), combo_);
  Press('R', backend::kAlt);  // "&Reset..." is pressed, the focus stays
  EXPECT_EQ(resetClicks_, 1);
  EXPECT_EQ(FocusedControl(), combo_);
  Press('N', backend::kAlt);  // "Me&nu ..." is on a hidden page
  EXPECT_FALSE(recent_->Checked());
  EXPECT_EQ(FocusedControl(), combo_);

  // A plain letter is an accelerator where the focused control takes no characters...
  close_->SetFocus();
  Type("r");
  EXPECT_EQ(resetClicks_, 2);
  Type("t");  // "Apply caption options &to ..." lies in "&Toolbar Options": the group focuses it
  EXPECT_EQ(FocusedControl(), combo_);
  // ...but a list takes it for itself.
  bars_->SetFocus();
  Type("r");
  EXPECT_EQ(resetClicks_, 2);
  EXPECT_EQ(FocusedControl(), bars_);
}

TEST_F(DialogFixture, SpaceEnterAndEscPressTheRightButton) {
  reset_->SetFocus();
  // The click comes with the release of the key, which Press includes; the next test holds the key
  // down to tell the two apart.
  Press(vk::kSpace);
  EXPECT_EQ(resetClicks_, 1);
  // Enter on a focused button presses that button, not the default one.
  Press(vk::kReturn);
  EXPECT_EQ(resetClicks_, 2);
  EXPECT_EQ(closeClicks_, 0);
  // Elsewhere Enter presses the default button and Esc the cancel button.
  applyAll_->SetFocus();
  Press(vk::kReturn);
  EXPECT_EQ(closeClicks_, 1);
  Press(vk::kEscape);
  EXPECT_EQ(closeClicks_, 2);
  EXPECT_EQ(resetClicks_, 2);
  // Enter and Esc were pressed with the check box focused, and neither may toggle it.
  EXPECT_FALSE(applyAll_->Checked());
}

TEST_F(DialogFixture, SpaceHeldPressesOnReleaseAndFocusLeavingCancelsIt) {
  reset_->SetFocus();
  // The key goes down and stays down while the focus moves. Its release then arrives at Close,
  // which did not see the press and must not take it for a click.
  display_.KeyDown(vk::kSpace, 0, " ");
  app_.ProcessMessages();
  EXPECT_TRUE(reset_->Pressed());
  EXPECT_EQ(resetClicks_, 0);
  close_->SetFocus();
  display_.KeyUp(vk::kSpace);
  app_.ProcessMessages();
  EXPECT_FALSE(reset_->Pressed());
  EXPECT_EQ(resetClicks_, 0);
  EXPECT_EQ(closeClicks_, 0);
}

TEST_F(DialogFixture, TheDarkFrameOfTheDefaultButtonMovesToAFocusedButton) {
  const gfx::Point closeCorner = At(close_, 0, 0);
  const gfx::Color black = Resolved(gfx::clWindowFrame);
  // With the check box focused, Enter belongs to Close, and the dark corner pixel shows it. A
  // focused Reset takes over both the key and the frame, and gives the frame back when the focus
  // returns to the check box.
  applyAll_->SetFocus();
  EXPECT_TRUE(close_->Active());
  EXPECT_EQ(ScreenColor(closeCorner), black);
  reset_->SetFocus();
  EXPECT_FALSE(close_->Active());
  EXPECT_TRUE(reset_->Active());
  EXPECT_NE(ScreenColor(closeCorner), black);
  EXPECT_EQ(ScreenColor(At(reset_, 0, 0)), black);
  applyAll_->SetFocus();
  EXPECT_EQ(ScreenColor(closeCorner), black);
}

TEST_F(DialogFixture, AMouseClickPressesAButtonOnlyWhenReleasedOverIt) {
  Click(Centre(reset_, reset_->ClientRect()));
  EXPECT_EQ(resetClicks_, 1);
  EXPECT_EQ(FocusedControl(), reset_);
  // The button is held while the pointer leaves: the pressed look has to go at once, and the
  // release outside adds nothing to the one click counted so far.
  display_.MouseDown(backend::MouseButton::Left, Centre(reset_, reset_->ClientRect()));
  app_.ProcessMessages();
  EXPECT_TRUE(reset_->Pressed());
  display_.MoveMouse(At(reset_, -20, -20));
  app_.ProcessMessages();
  EXPECT_FALSE(reset_->Pressed());
  display_.MouseUp(backend::MouseButton::Left);
  app_.ProcessMessages();
  EXPECT_EQ(resetClicks_, 1);
}

TEST_F(DialogFixture, AButtonSetsItsWindowsModalResult) {
  // The form is not running modally here, so the result can be read after the click. The handler
  // runs as well; the modal result does not replace it.
  reset_->SetModalResult(mrOk);
  Click(Centre(reset_, reset_->ClientRect()));
  EXPECT_EQ(form_->ModalResult(), mrOk);
  EXPECT_EQ(resetClicks_, 1);
}

// Check boxes.

TEST_F(DialogFixture, ACheckBoxTogglesByClickSpaceAndAcceleratorButNotForTheProgram) {
  Click(At(applyAll_, 6, 8));  // on the box
  EXPECT_TRUE(applyAll_->Checked());
  EXPECT_EQ(FocusedControl(), applyAll_);
  Click(At(applyAll_, 100, 8));  // on the caption
  EXPECT_FALSE(applyAll_->Checked());
  Press(vk::kSpace);
  EXPECT_TRUE(applyAll_->Checked());
  // Two clicks and one press of Space make three. The SetChecked and SetState calls further down
  // change the box too, but come from the program and leave the count as it is.
  EXPECT_EQ(applyAllClicks_, 3);
  // Alt+N works now that its page is shown, and it both focuses and toggles the box; the
  // accelerator test checks that it does nothing while the page is hidden.
  pages_->SetActivePage(options_);
  Press('N', backend::kAlt);
  EXPECT_TRUE(recent_->Checked());
  EXPECT_EQ(FocusedControl(), recent_);
  applyAll_->SetChecked(false);
  applyAll_->SetState(cbGrayed);
  EXPECT_EQ(applyAllClicks_, 3);
}

TEST_F(DialogFixture, AGrayedCheckBoxCyclesThroughGrayedAndShowsItsMarkInGrey) {
  pages_->SetActivePage(options_);
  largeIcons_->SetAllowGrayed(true);
  // The box starts unchecked, so the round is grayed, checked, unchecked. The fourth click begins
  // it again and leaves the box grayed for the colour checks that follow.
  const std::vector<TCheckBoxState> cycle{cbGrayed, cbChecked, cbUnchecked, cbGrayed};
  for (TCheckBoxState expected : cycle) {
    Click(At(largeIcons_, 6, 8));
    EXPECT_EQ(largeIcons_->State(), expected);
  }
  // The mark's middle column, in grey while grayed, black while checked.
  const int boxTop = (largeIcons_->Height() - kCheckBoxSize) / 2;
  // Column 2 + 1 + 2 = 5 and 2 + 1 + 5 = 8 pixels below the top of the box, which is centred in
  // the control's height. The mark covers this point both grayed and checked, so its colour alone
  // tells the states apart.
  const gfx::Point mark = At(largeIcons_, 2 + 1 + 2, boxTop + 2 + 1 + 5);
  EXPECT_EQ(ScreenColor(mark), Resolved(gfx::clBtnShadow));
  largeIcons_->SetState(cbChecked);
  EXPECT_EQ(ScreenColor(mark), Resolved(gfx::clWindowText));
  largeIcons_->SetEnabled(false);
  EXPECT_EQ(ScreenColor(mark), Resolved(gfx::clBtnShadow));
}

TEST_F(DialogFixture, ACheckBoxPressReleasedElsewhereChangesNothing) {
  display_.MouseDown(backend::MouseButton::Left, At(applyAll_, 6, 8));
  app_.ProcessMessages();
  EXPECT_TRUE(applyAll_->Pressed());
  // y 80 is well below the 17-pixel control, so the press that Pressed confirmed has to be dropped
  // without a toggle or an event.
  display_.MouseUp(backend::MouseButton::Left, At(applyAll_, 6, 80));
  app_.ProcessMessages();
  EXPECT_FALSE(applyAll_->Checked());
  EXPECT_EQ(applyAllClicks_, 0);
}

// List boxes.

struct SelectionStep {
  const char* what;
  int row;                  // clicked, or -1 for a key
  std::uint16_t key;        // pressed when row is -1
  std::uint32_t modifiers;  // held
  // The whole selection after the step, not just what the step changed.
  std::set<int> selected;
  // The focused row, which need not be selected: after Ctrl+Down it is 3 while {1, 2} is selected.
  int itemIndex;
};

TEST_F(DialogFixture, ExtendedSelectionFollowsCtrlAndShiftClicksAndShiftArrows) {
  pages_->SetActivePage(actions_);
  // The steps are linked by the anchor. Ctrl+click on 3 moves it there, so Shift+click on 4 gives
  // {3, 4} and drops 1, and Ctrl+Shift+click on 0 adds 0 to 3 while keeping 4. The plain click on
  // 1 sets it anew, and the Shift arrows grow and shrink the range from there: {1, 2}, {1, 2, 3},
  // {1, 2}.
  const std::vector<SelectionStep> steps{
      {"click", 1, 0, 0, {1}, 1},
      {"ctrl+click adds", 3, 0, kCtrl, {1, 3}, 3},
      {"shift+click selects from the anchor", 4, 0, kShift, {3, 4}, 4},
      {"ctrl+shift+click adds a range", 0, 0, kCtrl | kShift, {0, 1, 2, 3, 4}, 0},
      {"ctrl+click removes", 2, 0, kCtrl, {0, 1, 3, 4}, 2},
      {"click on a selected row selects it alone on release", 1, 0, 0, {1}, 1},
      {"shift+down", -1, vk::kDown, kShift, {1, 2}, 2},
      {"shift+down", -1, vk::kDown, kShift, {1, 2, 3}, 3},
      {"shift+up", -1, vk::kUp, kShift, {1, 2}, 2},
      {"ctrl+down moves the focus alone", -1, vk::kDown, kCtrl, {1, 2}, 3},
      {"ctrl+space toggles the focused row", -1, vk::kSpace, kCtrl, {1, 2, 3}, 3},
      {"down selects one row", -1, vk::kDown, 0, {4}, 4},
      {"shift+home", -1, vk::kHome, kShift, {0, 1, 2, 3, 4}, 0},
  };
  for (const SelectionStep& step : steps) {
    if (step.row >= 0)
      ClickRow(commands_, step.row, step.modifiers);
    else
      Press(step.key, step.modifiers);
    EXPECT_EQ(SelectedRows(commands_), step.selected) << step.what;
    EXPECT_EQ(commands_->ItemIndex(), step.itemIndex) << step.what;
    EXPECT_EQ(commands_->SelCount(), static_cast<int>(step.selected.size())) << step.what;
  }
  EXPECT_EQ(FocusedControl(), commands_);
}

TEST_F(DialogFixture, SimpleMultiSelectTogglesByClickAndSpace) {
  pages_->SetActivePage(actions_);
  // Without extended selection a plain click toggles its own row and leaves the others alone.
  // Clicking 1, 3 and 1 again leaves {3} with the focus on 1, so Down reaches 2 and Space adds it.
  commands_->SetExtendedSelect(false);
  ClickRow(commands_, 1);
  ClickRow(commands_, 3);
  EXPECT_EQ(SelectedRows(commands_), (std::set<int>{1, 3}));
  ClickRow(commands_, 1);
  Press(vk::kDown);  // the focus moves, the selection stays
  Press(vk::kSpace);
  EXPECT_EQ(SelectedRows(commands_), (std::set<int>{3, 2}));
}

TEST_F(DialogFixture, ASingleSelectionListSelectsByClickArrowsAndTypedLetters) {
  pages_->SetActivePage(actions_);
  ClickRow(categories_, 1);
  EXPECT_EQ(categories_->ItemIndex(), 1);
  EXPECT_EQ(SelectedRows(categories_), (std::set<int>{1}));
  Press(vk::kDown);
  EXPECT_EQ(categories_->ItemIndex(), 2);
  // Typed characters are matched against the text as stored, ampersand included. "(" finds row 3;
  // "&" searches on from there, passes the end and stops at row 0.
  Type("(");
  EXPECT_EQ(categories_->ItemIndex(), 3);
  Type("&");  // round from the top
  EXPECT_EQ(categories_->ItemIndex(), 0);
  Press(vk::kEnd);
  EXPECT_EQ(SelectedRows(categories_), (std::set<int>{3}));
  // A click below the last row changes nothing.
  Click(At(categories_, 20, categories_->Height() - 6));
  EXPECT_EQ(categories_->ItemIndex(), 3);
  categories_->SetItemIndex(-1);
  EXPECT_EQ(categories_->SelCount(), 0);
}

TEST_F(DialogFixture, DraggingARowStartsADragOfTheSelectedRowsAfterAFewPixels) {
  pages_->SetActivePage(actions_);
  std::vector<int> drags;
  commands_->OnStartDrag = [&](TCustomListBox& list, int index) { drags.push_back(index); };
  // {1, 2} is selected and the press will land on row 1, inside the selection. Narrowing to the
  // pressed row has to wait for the release, as cutting it at once would lose row 2 from the drag.
  ClickRow(commands_, 1);
  ClickRow(commands_, 2, kShift);
  const gfx::Point from = Centre(commands_, commands_->ItemRect(1));
  // Keeps the coming press from being taken as the second half of a double click.
  display_.AdvanceTime(1000);
  display_.MouseDown(backend::MouseButton::Left, from);
  // Two pixels are still within the threshold. The later moves, three and four rows away, are
  // beyond it, yet the handler runs once and is given row 1, where the press was.
  display_.MoveMouse(from + gfx::Point{2, 2});
  app_.ProcessMessages();
  EXPECT_TRUE(drags.empty());
  display_.MoveMouse(from + gfx::Point{0, 3 * commands_->ItemHeight()});
  display_.MoveMouse(from + gfx::Point{0, 4 * commands_->ItemHeight()});
  app_.ProcessMessages();
  EXPECT_EQ(drags, std::vector<int>{1});
  display_.MouseUp(backend::MouseButton::Left);
  app_.ProcessMessages();
  // Both rows go on the drag: the press did not narrow the selection.
  EXPECT_EQ(SelectedRows(commands_), (std::set<int>{1, 2}));
}

TEST_F(DialogFixture, WithoutADragHandlerDraggingSelectsTheRowsPassed) {
  pages_->SetActivePage(actions_);
  // No OnStartDrag is set here, so the same gesture extends the selection from the pressed row:
  // row 1 and a move of two rows give {1, 2, 3}.
  const gfx::Point from = Centre(commands_, commands_->ItemRect(1));
  display_.MouseDown(backend::MouseButton::Left, from);
  display_.MoveMouse(from + gfx::Point{0, 2 * commands_->ItemHeight()});
  display_.MouseUp(backend::MouseButton::Left);
  app_.ProcessMessages();
  EXPECT_EQ(SelectedRows(commands_), (std::set<int>{1, 2, 3}));
}

TEST_F(DialogFixture, MovingTheFocusByKeysKeepsTheFocusedRowInView) {
  pages_->SetActivePage(actions_);
  commands_->SetFocus();
  const int rows = commands_->VisibleRows();
  ASSERT_EQ(rows, 5);  // 100 pixels of 20-pixel rows
  ASSERT_TRUE(commands_->ScrollBar().Visible());
  struct Step {
    std::uint16_t key;
    int itemIndex, topIndex;
  };
  // Page Down first goes to the last visible row, 4, and from there four rows on to 8, which puts
  // row 4 at the top. End shows row 11 at the bottom, so the top is 11 - 4 = 7. Page Up mirrors
  // this: first to the visible top row 7, then four rows back to 3.
  const std::vector<Step> steps{
      {vk::kDown, 0, 0}, {vk::kNext, 4, 0},  {vk::kNext, 8, 4},  {vk::kDown, 9, 5},
      {vk::kEnd, 11, 7}, {vk::kPrior, 7, 7}, {vk::kPrior, 3, 3}, {vk::kHome, 0, 0},
  };
  for (const Step& step : steps) {
    Press(step.key);
    EXPECT_EQ(commands_->ItemIndex(), step.itemIndex) << step.key;
    EXPECT_EQ(commands_->TopIndex(), step.topIndex) << step.key;
    const gfx::Rect row = commands_->ItemRect(commands_->ItemIndex());
    const gfx::Rect area = commands_->ItemsRect();
    EXPECT_TRUE(row.top >= area.top && row.bottom <= area.bottom) << step.key;
  }
}

TEST_F(DialogFixture, TheWheelAndTheScrollBarScrollTheList) {
  pages_->SetActivePage(actions_);
  const gfx::Point inside = Centre(commands_, commands_->ItemsRect());
  // A wheel notch comes as press and release of a button of its own, and one notch moves the list
  // by kWheelRows rows.
  display_.MouseDown(backend::MouseButton::WheelDown, inside);
  display_.MouseUp(backend::MouseButton::WheelDown, inside);
  app_.ProcessMessages();
  EXPECT_EQ(commands_->TopIndex(), TCustomListBox::kWheelRows);
  display_.MouseDown(backend::MouseButton::WheelUp, inside);
  display_.MouseUp(backend::MouseButton::WheelUp, inside);
  app_.ProcessMessages();
  EXPECT_EQ(commands_->TopIndex(), 0);

  const TScrollBar& bar = commands_->ScrollBar();
  const gfx::Rect b = bar.BoundsRect();
  auto barPoint = [&](int y) { return At(commands_, b.left + b.Width() / 2, b.top + y); };
  Click(barPoint(b.Height() - 4));  // the down arrow
  EXPECT_EQ(commands_->TopIndex(), 1);
  // Aimed just above the down arrow. A page is the five visible rows, so the top goes from 1 to 6,
  // still short of the limit of 7.
  Click(barPoint(b.Height() - TScrollBar::kWidth - 2));  // the track below the thumb
  EXPECT_EQ(commands_->TopIndex(), 6);
  Click(barPoint(4));  // the up arrow
  EXPECT_EQ(commands_->TopIndex(), 5);

  // The thumb dragged to the top and past the bottom.
  const gfx::Rect thumb = bar.ThumbRect();
  // The thumb is measured after the clicks, with row 5 at the top. 200 pixels is more than the
  // whole height of the list, so both moves overshoot and have to be held at the ends, 0 and 12 -
  // 5 = 7.
  const gfx::Point grab = barPoint(thumb.top + thumb.Height() / 2);
  display_.MouseDown(backend::MouseButton::Left, grab);
  display_.MoveMouse(grab - gfx::Point{0, 200});
  app_.ProcessMessages();
  EXPECT_EQ(commands_->TopIndex(), 0);
  display_.MoveMouse(grab + gfx::Point{0, 200});
  display_.MouseUp(backend::MouseButton::Left);
  app_.ProcessMessages();
  EXPECT_EQ(commands_->TopIndex(), commands_->Count() - commands_->VisibleRows());
}

TEST_F(DialogFixture, AHeldScrollArrowRepeatsAfterAPause) {
  pages_->SetActivePage(actions_);
  const gfx::Rect b = commands_->ScrollBar().BoundsRect();
  display_.MouseDown(backend::MouseButton::Left,
                     At(commands_, b.left + b.Width() / 2, b.bottom - 4));
  app_.ProcessMessages();
  EXPECT_EQ(commands_->TopIndex(), 1);
  // The press itself scrolled to 1. One kRepeatDelayMs later the first repeat gives 2, and a
  // kRepeatMs after that gives 3. Ten more intervals after the release change nothing, which shows
  // that the repeating has stopped.
  display_.AdvanceTime(TScrollBar::kRepeatDelayMs);
  app_.HandleMessage();
  EXPECT_EQ(commands_->TopIndex(), 2);
  display_.AdvanceTime(TScrollBar::kRepeatMs);
  app_.HandleMessage();
  EXPECT_EQ(commands_->TopIndex(), 3);
  display_.MouseUp(backend::MouseButton::Left);
  app_.ProcessMessages();
  display_.AdvanceTime(10 * TScrollBar::kRepeatMs);
  app_.HandleMessage();
  EXPECT_EQ(commands_->TopIndex(), 3);
}

TEST_F(DialogFixture, OwnerDrawIsAskedForEachShownRowWithItsRectangleAndState) {
  struct Drawn {
    int index;
    gfx::Rect rect;
    TOwnerDrawState state;
  };
  std::vector<Drawn> drawn;
  // Notes the calls and draws nothing, so any colour found in a row afterwards was put there by
  // the list.
  commands_->OnDrawItem = [&](TCustomListBox&, gfx::Canvas&, int index, gfx::Rect rect,
                              TOwnerDrawState state) {
    drawn.push_back({index, rect, state});
  };
  pages_->SetActivePage(actions_);
  commands_->SetTopIndex(2);
  commands_->SetFocus();
  ClickRow(commands_, 3);
  // Drops what earlier paints recorded, so the checks see the rows of the full repaint asked for
  // next.
  drawn.clear();
  commands_->Invalidate();
  Paint();
  // Five whole rows; the sixth would start right at the bottom edge, out of sight.
  ASSERT_GE(drawn.size(), 5u);
  // With row 2 at the top, the calls have to come in order as 2, 3, 4 and so on. A rectangle
  // starts inside the 2-pixel border and leaves out the scroll bar, hence 200 - 4 - kWidth; row 3,
  // at k = 1, starts at y 22.
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    const Drawn& d = drawn[k];
    EXPECT_EQ(d.index, 2 + static_cast<int>(k));
    EXPECT_EQ(d.rect, commands_->ItemRect(d.index));
    EXPECT_EQ(d.rect, gfx::Rect::FromXYWH(2, 2 + 20 * static_cast<int>(k),
                                          200 - 4 - TScrollBar::kWidth, 20));
    // Row 3 was clicked and has both selection and focus; the other rows carry no flags.
    EXPECT_EQ(d.state, d.index == 3 ? odSelected | odFocused : 0u) << d.index;
  }
  // The list fills a selected row's background before the handler draws on it.
  EXPECT_EQ(ScreenColor(At(commands_, 150, commands_->ItemRect(3).top + 10)),
            Resolved(gfx::clHighlight));
}

TEST_F(DialogFixture, ResizingTheWindowEnlargesThePagesAndTheListsAnchoredToThem) {
  constexpr TAnchors kAll = akLeft | akTop | akRight | akBottom;
  // The anchors are set at the built size, so the distances to be kept through the resize are
  // those of the fixture's layout.
  pages_->SetAnchors(kAll);
  commands_->SetAnchors(kAll);
  close_->SetAnchors(akRight | akBottom);
  pages_->SetActivePage(actions_);
  commands_->SetTopIndex(7);  // the last rows
  // 40 wider and 60 higher. The pages pass the growth on to the list, which becomes 240 wide and
  // 164 high; less 4 of border that holds eight rows of 20.
  form_->SetBounds(100, 100, 371 + 40, 334 + 60);
  EXPECT_EQ(actions_->BoundsRect(), pages_->DisplayRect());
  EXPECT_EQ(commands_->Width(), 240);
  EXPECT_EQ(commands_->VisibleRows(), 8);
  EXPECT_EQ(commands_->ScrollBar().BoundsRect().right, commands_->Width() - 2);
  EXPECT_EQ(close_->BoundsRect().right, form_->Width() - 4);
  // The last row stays at the bottom rather than leaving blank space under it.
  EXPECT_EQ(commands_->TopIndex(), 12 - 8);
}

TEST_F(DialogFixture, RowsAddedAndRemovedKeepTheSelectionOnTheSameRows) {
  pages_->SetActivePage(actions_);
  ClickRow(commands_, 2);
  ClickRow(commands_, 4, kCtrl);
  // A row in front of the others turns {2, 4} into {3, 5}, and the focus moves along from 4 to 5.
  // Deleting row 5 then removes the focused row itself, which leaves -1 and not a neighbour.
  commands_->Items().Insert(0, "First");
  EXPECT_EQ(SelectedRows(commands_), (std::set<int>{3, 5}));
  EXPECT_EQ(commands_->ItemIndex(), 5);
  commands_->Items().Delete(5);
  EXPECT_EQ(SelectedRows(commands_), (std::set<int>{3}));
  EXPECT_EQ(commands_->ItemIndex(), -1);
  commands_->Items().Clear();
  EXPECT_EQ(commands_->SelCount(), 0);
  EXPECT_FALSE(commands_->ScrollBar().Visible());
  // The list is empty by now, so even row 0 is out of range.
  EXPECT_THROW(commands_->Selected(0), EListError);
}

TEST_F(DialogFixture, SettingWhatIsAlreadyShownRepaintsNothing) {
  auto setAll = [this] {
    commands_->SetItemIndex(2);
    categories_->SetItemIndex(1);
    combo_->SetItemIndex(1);
    applyAll_->SetChecked(true);
    bars_->SetChecked(1, false);
    pages_->SetActivePage(actions_);
    close_->SetDefault(true);
  };
  // The first round makes real changes and Paint clears their damage. The second sets the same
  // values again, so damage after it would come from a setter that repaints without comparing.
  setAll();
  Paint();
  ASSERT_FALSE(form_->HasDamage());
  setAll();
  EXPECT_FALSE(form_->HasDamage());
}

// The check list.

TEST_F(DialogFixture, ACheckListTogglesEnabledRowsByTheirBoxOrSpace) {
  // With the grayed state allowed, row 1 goes from checked to unchecked, grayed and back to
  // checked: one click and two presses of Space, so three events.
  bars_->SetAllowGrayed(true);
  const gfx::Rect box1 = bars_->CheckRect(1);
  Click(Centre(bars_, box1));
  EXPECT_EQ(bars_->State(1), cbUnchecked);
  EXPECT_EQ(bars_->ItemIndex(), 1);
  EXPECT_EQ(clickChecks_, 1);
  Press(vk::kSpace);
  EXPECT_EQ(bars_->State(1), cbGrayed);
  Press(vk::kSpace);
  EXPECT_EQ(bars_->State(1), cbChecked);
  EXPECT_EQ(clickChecks_, 3);
  // A click on the text selects without toggling.
  ClickRow(bars_, 1);
  EXPECT_TRUE(bars_->Checked(1));
  // The menu bar's row is selectable, but its box stays as it is, shown greyed.
  Click(Centre(bars_, bars_->CheckRect(0)));
  EXPECT_EQ(bars_->ItemIndex(), 0);
  Press(vk::kSpace);
  EXPECT_TRUE(bars_->Checked(0));
  EXPECT_EQ(clickChecks_, 3);
  const gfx::Rect box0 = bars_->CheckRect(0);
  // The same point of the mark as in the check box test, 8 pixels below the top of the box, and
  // one RowHeight lower for row 1. The disabled row 0 shows it grey, row 1 in the window's text
  // colour.
  const int boxTop = box0.top + (box0.Height() - kCheckBoxSize) / 2;
  EXPECT_EQ(ScreenColor(At(bars_, box0.left + 2 + 2 + 1 + 2, boxTop + 2 + 1 + 5)),
            Resolved(gfx::clBtnShadow));
  EXPECT_EQ(ScreenColor(At(bars_, box1.left + 2 + 2 + 1 + 2, boxTop + bars_->RowHeight() + 8)),
            Resolved(gfx::clWindowText));
  // Only the box is greyed: unselected, the row's caption is drawn as the other rows'.
  bars_->SetItemIndex(1);
  Paint();
  const gfx::Bitmap shot = display_.Screenshot();
  const gfx::Rect text = bars_->ItemRect(0);
  int inText = 0;
  for (int y = text.top; y < text.bottom; ++y) {
    // Starts right of the box, so that the lines of the box and its mark are not counted as text.
    for (int x = box0.right; x < text.right; ++x) {
      const gfx::Point p = At(bars_, x, y);
      // Darker than grey text can be anywhere, its antialiased edges too.
      inText +=
          gfx::RedOf(gfx::FromPixel(shot.At(p.x, p.y))) < gfx::RedOf(Resolved(gfx::clGrayText)) / 2;
    }
  }
  EXPECT_GT(inText, 20);
  // The list has rows 0 and 1, so index 2 is refused.
  EXPECT_THROW(bars_->SetChecked(2, true), EListError);
}

// The drop-down list.

TEST_F(DialogFixture, TheDropDownListOpensUnderTheFieldAndAClickChoosesARow) {
  Click(Centre(combo_, combo_->ButtonRect()));
  ASSERT_TRUE(combo_->DroppedDown());
  EXPECT_EQ(FocusedControl(), combo_);
  TCustomListBox* list = combo_->DropDownList();
  ASSERT_NE(list, nullptr);
  // The list lives in a window of its own, so the two are compared on the screen: the window's top
  // has to meet the field's lower edge and its width has to match.
  const TCustomForm* window = list->ParentForm();
  EXPECT_EQ(display_.Params(window->Handle())->kind, backend::WindowKind::DropdownMenu);
  EXPECT_EQ(window->Top(), At(combo_, 0, combo_->Height()).y);
  EXPECT_EQ(window->Width(), combo_->Width());
  EXPECT_EQ(list->ItemIndex(), 2);
  // The pointer highlights; the selection changes only with the click.
  display_.MoveMouse(Centre(list, list->ItemRect(0)));
  app_.ProcessMessages();
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_EQ(combo_->ItemIndex(), 2);
  Click(Centre(list, list->ItemRect(0)));
  EXPECT_FALSE(combo_->DroppedDown());
  EXPECT_EQ(combo_->ItemIndex(), 0);
  EXPECT_EQ(combo_->Text(), "None");
  EXPECT_EQ(comboChanges_, 1);
}

TEST_F(DialogFixture, PressingTheFieldAndReleasingOnARowChoosesIt) {
  // The button stays down: the list has to open on the press, because the same press is then drawn
  // to row 1 and let go there.
  display_.MouseDown(backend::MouseButton::Left, Centre(combo_, combo_->ClientRect()));
  app_.ProcessMessages();
  TCustomListBox* list = combo_->DropDownList();
  ASSERT_NE(list, nullptr);
  display_.MoveMouse(Centre(list, list->ItemRect(1)));
  app_.ProcessMessages();
  EXPECT_EQ(list->ItemIndex(), 1);
  display_.MouseUp(backend::MouseButton::Left);
  app_.ProcessMessages();
  EXPECT_FALSE(combo_->DroppedDown());
  EXPECT_EQ(combo_->Text(), "Selective");
  EXPECT_EQ(comboChanges_, 1);
}

// Counts the releases it sees.
class ReleaseProbe : public TControl {
 public:
  using TControl::TControl;
  // Counts a release of any button at any position, so a count above 0 means that at least the end
  // of a click got through to this control.
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override { ++releases; }
  int releases = 0;
};

TEST_F(DialogFixture, AClickElsewhereOnlyClosesTheOpenList) {
  auto* probe = Add<ReleaseProbe>(form_, 200, 302, 40, 25);
  // The targets are the field itself, a button and a plain control. Row 0 is highlighted before
  // the click, so an ItemIndex still at 2 shows that the highlight was thrown away. Closing the
  // list uses up the whole click, release included.
  for (TControl* elsewhere : std::vector<TControl*>{combo_, reset_, probe}) {
    Click(Centre(combo_, combo_->ClientRect()));
    ASSERT_TRUE(combo_->DroppedDown());
    display_.MoveMouse(Centre(combo_->DropDownList(), combo_->DropDownList()->ItemRect(0)));
    Click(Centre(elsewhere, elsewhere->ClientRect()));
    EXPECT_FALSE(combo_->DroppedDown());
    EXPECT_EQ(combo_->ItemIndex(), 2);
  }
  EXPECT_EQ(resetClicks_, 0);
  EXPECT_EQ(probe->releases, 0);
  EXPECT_EQ(comboChanges_, 0);
  // With the list closed the same click does reach the probe, so the 0 above did not come from a
  // probe that gets no input at all.
  Click(Centre(probe, probe->ClientRect()));
  EXPECT_EQ(probe->releases, 1);
}

TEST_F(DialogFixture, TheDropDownListWorksFromTheKeyboard) {
  combo_->SetFocus();
  Press(vk::kUp);  // closed: the arrows change the selection at once
  EXPECT_EQ(combo_->Text(), "Selective");
  EXPECT_EQ(comboChanges_, 1);
  Press(vk::kDown, backend::kAlt);
  ASSERT_TRUE(combo_->DroppedDown());
  Press(vk::kUp);  // open: they move the highlight
  EXPECT_EQ(combo_->DropDownList()->ItemIndex(), 0);
  EXPECT_EQ(combo_->ItemIndex(), 1);
  Press(vk::kEscape);  // closes unchanged, and the cancel button hears nothing
  EXPECT_FALSE(combo_->DroppedDown());
  EXPECT_EQ(combo_->ItemIndex(), 1);
  EXPECT_EQ(closeClicks_, 0);
  // F4 opens the list with the highlight on the current row 1, Down moves it to 2 and Enter takes
  // that row.
  Press(vk::kF4);
  Press(vk::kDown);
  Press(vk::kReturn);  // chooses, and the default button hears nothing
  EXPECT_FALSE(combo_->DroppedDown());
  EXPECT_EQ(combo_->Text(), "All");
  EXPECT_EQ(closeClicks_, 0);
  EXPECT_EQ(comboChanges_, 2);
  Type("n");
  EXPECT_EQ(combo_->Text(), "None");
  Press(vk::kF4);
  Press(vk::kTab);  // the focus leaving closes it
  EXPECT_FALSE(combo_->DroppedDown());
  EXPECT_EQ(FocusedControl(), applyAll_);
  // The three changes are the arrow on the closed field, Enter in the open list and the typed
  // letter. Esc and Tab close the list without adding one.
  EXPECT_EQ(comboChanges_, 3);
}

TEST_F(DialogFixture, TheOpenListClosesWhenItsFieldGoesOrItsRowsChange) {
  combo_->SetFocus();
  Press(vk::kF4);
  // The new row goes in above the chosen one, so the index moves from 2 to 3 while the text stays
  // "All". The choice itself is the same, and OnChange is not called.
  combo_->Items().Insert(0, "Other");
  EXPECT_FALSE(combo_->DroppedDown());
  EXPECT_EQ(combo_->Text(), "All");
  EXPECT_EQ(combo_->ItemIndex(), 3);
  Press(vk::kF4);
  // Changing pages hides the field. Its list is a separate window and would stay on the screen if
  // it were not closed along with it.
  pages_->SetActivePage(options_);
  EXPECT_FALSE(combo_->DroppedDown());
  EXPECT_EQ(comboChanges_, 0);
}

// The page control.

TEST_F(DialogFixture, AClickOnATabShowsItsPageAndFocusesTheTabs) {
  EXPECT_EQ(pages_->ActivePage(), toolbars_);
  Click(Centre(pages_, pages_->TabRect(1)));
  EXPECT_EQ(pages_->ActivePage(), actions_);
  EXPECT_TRUE(actions_->Visible());
  EXPECT_FALSE(toolbars_->Visible());
  EXPECT_EQ(FocusedControl(), pages_);
  int changes = 0;
  // Attached after the first click, so the click on the third tab is the one change counted.
  pages_->OnChange = Counter(changes);
  Click(Centre(pages_, pages_->TabRect(2)));
  EXPECT_EQ(pages_->ActivePageIndex(), 2);
  pages_->SetActivePageIndex(0);  // the program's change is not announced
  EXPECT_EQ(changes, 1);
}

TEST_F(DialogFixture, CtrlTabAndTheArrowsSwitchPages) {
  int changes = 0;
  pages_->OnChange = Counter(changes);
  applyAll_->SetFocus();
  Press(vk::kTab, kCtrl);
  EXPECT_EQ(pages_->ActivePage(), actions_);
  // The focus was on the page that went away: it comes to the tabs.
  EXPECT_EQ(FocusedControl(), pages_);
  Press(vk::kTab, kCtrl);
  Press(vk::kTab, kCtrl);  // round to the first
  EXPECT_EQ(pages_->ActivePage(), toolbars_);
  Press(vk::kTab, kCtrl | kShift);
  EXPECT_EQ(pages_->ActivePage(), options_);
  Press(vk::kLeft);
  EXPECT_EQ(pages_->ActivePage(), actions_);
  Press(vk::kRight);
  Press(vk::kRight);  // no further than the last
  EXPECT_EQ(pages_->ActivePage(), options_);
  // Four switches by Ctrl+Tab, with or without Shift, and two by the arrows. The second Right, on
  // the last page, changes nothing and is not counted: Ctrl+Tab wraps round, while Right stops at
  // the end.
  EXPECT_EQ(changes, 6);
  // Ctrl+Tab belongs to the page control only while the focus is in it.
  close_->SetFocus();
  Press(vk::kTab, kCtrl);
  EXPECT_EQ(pages_->ActivePage(), options_);
}

TEST_F(DialogFixture, APageThatGoesAwayGivesWayToItsNeighbour) {
  pages_->SetActivePage(options_);
  // The page deleted is both the last and the shown one, so the page before it has to take over.
  // options_ must not be used after this.
  delete options_;
  EXPECT_EQ(pages_->PageCount(), 2);
  EXPECT_EQ(pages_->ActivePage(), actions_);
  EXPECT_TRUE(actions_->Visible());
  // A page also leaves when it is given another parent: the count goes down and the page reports
  // no page control any more.
  toolbars_->SetParent(form_);
  EXPECT_EQ(pages_->PageCount(), 1);
  EXPECT_EQ(toolbars_->PageControl(), nullptr);
}

TEST_F(DialogFixture, LooksLikeAClassicDialog) {
  // Nothing is compared here; the pictures are saved to be looked at, and the test passes when the
  // steps run through.
  const ScreenshotFolder screens;
  pages_->SetFocus();
  bars_->SetItemIndex(1);
  Paint();
  display_.SaveScreenshot(screens.File("dialog_controls_toolbars"));
  Click(Centre(combo_, combo_->ButtonRect()));
  Paint();
  display_.SaveScreenshot(screens.File("dialog_controls_dropdown"));
  Press(vk::kEscape);
  pages_->SetActivePage(actions_);
  commands_->OnDrawItem = [](TCustomListBox& list, gfx::Canvas& canvas, int index, gfx::Rect rect,
                             TOwnerDrawState state) {
    // The list has already filled the row's background, so the handler draws the text alone and
    // picks the colour that suits a selected or an unselected row.
    const gfx::Color color = (state & odSelected) ? gfx::clHighlightText : gfx::clWindowText;
    canvas.DrawText(list.Font().Value(), {rect.left + 24, rect.top + 3}, list.Items()[index],
                    color);
  };
  ClickRow(commands_, 1);
  ClickRow(commands_, 2, kCtrl);
  Paint();
  display_.SaveScreenshot(screens.File("dialog_controls_actions"));
  SUCCEED();
}

// Storing the controls.

TEST(DialogControlsStream, PropertiesDifferentFromTheDefaultsAreWrittenAndReadBack) {
  backend::HeadlessBackend display;
  TApplication app(display, "/usr/bin/comandos");
  // Both forms get the same name, since the text written from one is read into the other and the
  // two texts are compared at the end.
  auto build = [&app]() {
    auto* form = new TCustomForm(&app);
    form->SetName("Dialog");
    return form;
  };
  TCustomForm* source = build();
  auto* pages = new TPageControl(source);
  pages->SetName("Pages");
  pages->SetParent(source);
  auto* first = new TTabSheet(source);
  first->SetName("First");
  first->SetParent(pages);
  auto* second = new TTabSheet(source);
  second->SetName("Second");
  second->SetParent(pages);
  // Showing the second page makes ActivePage something that has to be stored, and the first page
  // has to come back hidden.
  pages->SetActivePage(second);
  auto* list = new TListBox(source);
  list->SetName("List");
  list->SetParent(second);
  list->Items().Add("One");
  list->Items().Add("Dois");
  list->SetItemIndex(1);
  list->SetMultiSelect(true);
  auto* check = new TCheckBox(source);
  check->SetName("Check");
  check->SetParent(first);
  check->SetChecked(true);
  auto* button = new TButton(source);
  button->SetName("Close");
  button->SetParent(source);
  button->SetDefault(true);
  button->SetModalResult(mrOk);
  auto* combo = new TComboBox(source);
  combo->SetName("Combo");
  combo->SetParent(first);
  combo->SetStyle(csDropDownList);
  combo->Items().Add("None");
  combo->Items().Add("All");
  combo->SetItemIndex(1);

  const std::string text = stream::WriteText(stream::WriteComponent(*source));
  // The source goes before the text is read, so the copy can take nothing from it.
  delete source;
  // Enumerations are written by name, but mrOk as the plain number 1. The active page is stored by
  // its component name, so it can be found again only when a page of that name exists.
  for (const char* expected : {"ActivePage = Second", "Checked = True", "State = cbChecked",
                               "Default = True", "ModalResult = 1", "Style = csDropDownList",
                               "ItemIndex = 1", "MultiSelect = True", "Items.Strings = (\n"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  // Defaults and values that follow from others are left out: ActivePage already tells which page
  // is hidden, and ItemIndex which text the combo box shows.
  for (const char* absent : {"TabStop", "Visible", "ExtendedSelect", "Caption = 'All'"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;

  TCustomForm* copy = build();
  stream::ReadComponent(stream::ReadText(text), *copy);
  auto* readPages = dynamic_cast<TPageControl*>(copy->FindComponent("Pages"));
  ASSERT_NE(readPages, nullptr);
  EXPECT_EQ(readPages->PageCount(), 2);
  EXPECT_EQ(readPages->ActivePage(), copy->FindComponent("Second"));
  EXPECT_FALSE(dynamic_cast<TTabSheet*>(copy->FindComponent("First"))->Visible());
  auto* readList = dynamic_cast<TListBox*>(copy->FindComponent("List"));
  ASSERT_NE(readList, nullptr);
  EXPECT_EQ(readList->Items().ToVector(), (std::vector<std::string>{"One", "Dois"}));
  EXPECT_EQ(readList->ItemIndex(), 1);
  EXPECT_TRUE(readList->MultiSelect());
  EXPECT_TRUE(dynamic_cast<TCheckBox*>(copy->FindComponent("Check"))->Checked());
  auto* readButton = dynamic_cast<TButton*>(copy->FindComponent("Close"));
  EXPECT_TRUE(readButton->Default());
  EXPECT_EQ(readButton->ModalResult(), mrOk);
  auto* readCombo = dynamic_cast<TComboBox*>(copy->FindComponent("Combo"));
  EXPECT_EQ(readCombo->Text(), "All");
  // Writing the copy has to give the same text once more, which also covers stored properties that
  // are not checked one by one above.
  EXPECT_EQ(stream::WriteText(stream::WriteComponent(*copy)), text);
}

TEST(DialogControlsStream, ABadListOfStringsLeavesTheRowsAsTheyWere) {
  backend::HeadlessBackend display;
  TApplication app(display, "/usr/bin/comandos");
  auto* form = new TCustomForm(&app);
  form->SetName("Dialog");
  auto* list = new TListBox(form);
  list->SetName("List");
  list->SetParent(form);
  list->Items().Add("Kept");
  // The first entry is a string and the second a number, so the reading fails halfway through the
  // list. A reader that added rows as it went would leave "One" behind; "Kept" alone shows that
  // the rows were not touched before the failure.
  const char* text =
      "object Dialog: TCustomForm\n"
      "  object List: TListBox\n"
      "    Items.Strings = (\n"
      "      'One'\n"
      "      2)\n"
      "  end\n"
      "end\n";
  EXPECT_THROW(stream::ReadComponent(stream::ReadText(text), *form), EReadError);
  EXPECT_EQ(list->Items().ToVector(), std::vector<std::string>{"Kept"});
}

TEST(Strings, SortedRowsKeepTheirOrderAndRefuseInsertionByPosition) {
  TStrings strings;
  std::vector<TStrings::Change::Kind> changes;
  strings.SetOnChange([&](const TStrings::Change& c) { changes.push_back(c.kind); });
  strings.Add("beta");
  strings.Add("Alpha");
  strings.SetSorted(true);
  EXPECT_EQ(strings.ToVector(), (std::vector<std::string>{"Alpha", "beta"}));
  // Case does not count for the order, so "BETA" equals "beta" and goes behind it, at 2. "a" then
  // sorts to the front and moves the others down by one.
  EXPECT_EQ(strings.Add("BETA"), 2);  // after the equal row
  EXPECT_EQ(strings.Add("a"), 0);
  // A sorted list chooses the place itself, so a position given by the caller is refused, even one
  // where the row might have fitted.
  EXPECT_THROW(strings.Insert(0, "x"), EListError);
  strings.SetString(0, "zeta");  // moves to where it sorts
  EXPECT_EQ(strings.ToVector(), (std::vector<std::string>{"Alpha", "beta", "BETA", "zeta"}));
  EXPECT_EQ(strings.IndexOf("ALPHA"), 0);
  EXPECT_EQ(strings.IndexOf("gamma"), -1);
  // The search begins after the given row and wraps round: from 1 it finds "BETA" at 2 and not
  // "beta" at 1 itself, and from 3, the last row, it goes on at 0. Without a match it gives -1.
  EXPECT_EQ(strings.NextStartingWith("b", 1), 2);
  EXPECT_EQ(strings.NextStartingWith("a", 3), 0);
  EXPECT_EQ(strings.NextStartingWith("q", 0), -1);
  // There are four rows, 0 to 3, so 4 is the first index past the end.
  EXPECT_THROW(strings.Strings(4), EListError);
  EXPECT_THROW(strings.Delete(-1), EListError);
  EXPECT_EQ(changes.front(), TStrings::Change::Inserted);
}

}  // namespace
