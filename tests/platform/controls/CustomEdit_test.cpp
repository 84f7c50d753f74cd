/*
 * Drives two edit fields on one form with keys, clicks and clipboard contents fed in through
 * display_, then reads back their text, selection, caret and painted pixels. Events sent straight
 * to display_ are followed by app_.ProcessMessages(), which carries them to the fields, before a
 * test looks at the result. The fields begin with the texts "exemplo 1" and "exemplo 2", on which
 * the expected positions rest. Time is under the tests' control as well, so clicks that must not
 * join into a double click are set apart with AdvanceTime().
 */
#include "platform/controls/CustomEdit.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/platform/controls/EditFixture.h"

namespace {

using backend::kAlt;
using backend::kCtrl;
using backend::kShift;

class CustomEditTest : public EditFixture {
 public:
  // Focuses the field by the keyboard and sets its selection.
  void FocusWith(TCustomEdit* edit, int selStart, int selLength) {
    // Focus comes first, because gaining it by the keyboard selects the whole text and would
    // replace a selection set before. The start goes before the length, which counts from it.
    edit->SetFocus();
    edit->SetSelStart(selStart);
    edit->SetSelLength(selLength);
  }
};

TEST_F(CustomEditTest, AutoSelectWhenFocusComesByKeyboardOrContextMenuButNotByClick) {
  struct Case {
    const char* how;
    std::function<void(CustomEditTest&)> focus;
    // A pointer to member names the field, so the table does not depend on the objects themselves.
    TLabeledEdit* CustomEditTest::*expectFocused;
    std::string expectSelected;
  } const cases[] = {
      {"Tab", [](CustomEditTest& t) { t.Press(vk::kTab); }, &CustomEditTest::first_, "exemplo 1"},
      {"Shift+Tab", [](CustomEditTest& t) { t.Press(vk::kTab, kShift); }, &CustomEditTest::second_,
       "exemplo 2"},
      {"click", [](CustomEditTest& t) { t.ClickAt(t.second_, "exem"); }, &CustomEditTest::second_,
       ""},
      {"right click",
       [](CustomEditTest& t) {
         t.display_.Click(At(t.first_, 10, 10), backend::MouseButton::Right);
         t.display_.PressKey(vk::kEscape);  // closes the edit menu that opens
         t.app_.ProcessMessages();
       },
       &CustomEditTest::first_, "exemplo 1"},
      {"label accelerator", [](CustomEditTest& t) { t.Press('N', kAlt); }, &CustomEditTest::first_,
       "exemplo 1"},
  };
  for (const auto& c : cases) {
    // Each case starts with nothing focused. From there Tab enters at the first field and
    // Shift+Tab at the last one.
    form_->SetActiveControl(nullptr);
    c.focus(*this);
    TLabeledEdit* expected = this->*c.expectFocused;
    EXPECT_TRUE(expected->Focused()) << c.how;
    EXPECT_EQ(expected->SelText(), c.expectSelected) << c.how;
  }
  display_.AdvanceTime(1000);  // not a double click with the case's click
  ClickAt(second_, "exem");
  // A plain click puts the caret where it lands, after the four letters of "exem".
  EXPECT_EQ(second_->Caret(), 4);
}

TEST_F(CustomEditTest, TypesPortugueseTextFromTextEvents) {
  int changes = 0;
  // Counts the notifications: one for each character typed, so five for " ação" and one for "ê"
  // make the 6 expected below.
  first_->OnChange.handler = [&](TComponent*) { ++changes; };
  ClickAt(first_, "exemplo 1");
  Type(" a\xC3\xA7\xC3\xA3o");         // " ação", the accented letters arriving as text alone
  display_.KeyDown(0, 0, "\xC3\xAA");  // what a dead key and a letter compose to: "ê"
  app_.ProcessMessages();
  EXPECT_EQ(first_->Text(), "exemplo 1 a\xC3\xA7\xC3\xA3o\xC3\xAA");
  // The caret counts characters, not bytes: 9 + 5 + 1 is 15, while the UTF-8 text is 18 bytes
  // long.
  EXPECT_EQ(first_->Caret(), 15);
  EXPECT_TRUE(first_->Modified());
  EXPECT_EQ(changes, 6);
  // Control characters and Ctrl or Alt combinations type nothing, and leave no trace on the
  // text that follows.
  Press(vk::kReturn);
  // The "ê" typed after these keys must be the one thing added to the text.
  Press('Q', kCtrl);
  display_.KeyDown('Q', kAlt, "q");  // Alt+letter as X reports it, with the letter as text
  display_.KeyUp('Q', kAlt);
  Type("\xC3\xAA");
  EXPECT_EQ(first_->Text(), "exemplo 1 a\xC3\xA7\xC3\xA3o\xC3\xAA\xC3\xAA");
}

// Positions in "exemplo 1": the blank is at 7, the digit at 8 and the end at 9. A word step to the
// right also passes the blank, so Ctrl+Right goes from 0 to 8, and Ctrl+Delete at 0 removes
// "exemplo ". SelStart is the lower end whichever way the selection grew: Ctrl+Shift+Left from 9
// gives start 8, length 1. With a selection, a plain arrow goes to its near end: 2 or 5 for the
// three letters from 2.
TEST_F(CustomEditTest, KeysMoveSelectAndDelete) {
  struct Case {
    int selStart, selLength;
    std::uint16_t key;
    std::uint32_t shift;
    std::string expectText;
    int expectSelStart, expectSelLength;
  } const cases[] = {
      {9, 0, vk::kHome, 0, "exemplo 1", 0, 0},
      {0, 0, vk::kEnd, kShift, "exemplo 1", 0, 9},
      {9, 0, vk::kLeft, kCtrl, "exemplo 1", 8, 0},
      {9, 0, vk::kLeft, kCtrl | kShift, "exemplo 1", 8, 1},
      {0, 0, vk::kRight, kCtrl, "exemplo 1", 8, 0},
      {2, 3, vk::kLeft, 0, "exemplo 1", 2, 0},
      {2, 3, vk::kRight, 0, "exemplo 1", 5, 0},
      {4, 0, vk::kRight, kShift, "exemplo 1", 4, 1},
      {7, 0, vk::kBack, 0, "exempl 1", 6, 0},
      {7, 0, vk::kBack, kCtrl, " 1", 0, 0},
      {0, 0, vk::kBack, 0, "exemplo 1", 0, 0},
      {0, 0, vk::kDelete, 0, "xemplo 1", 0, 0},
      {0, 0, vk::kDelete, kCtrl, "1", 0, 0},
      {2, 3, vk::kDelete, 0, "exlo 1", 2, 0},
      {9, 0, vk::kDelete, 0, "exemplo 1", 9, 0},
      {3, 0, vk::kUp, 0, "exemplo 1", 3, 0},
  };
  for (const auto& c : cases) {
    // Restores the text that the case before may have edited.
    first_->SetText("exemplo 1");
    FocusWith(first_, c.selStart, c.selLength);
    Press(c.key, c.shift);
    EXPECT_EQ(first_->Text(), c.expectText) << c.key << " from " << c.selStart;
    EXPECT_EQ(first_->SelStart(), c.expectSelStart) << c.key << " from " << c.selStart;
    EXPECT_EQ(first_->SelLength(), c.expectSelLength) << c.key << " from " << c.selStart;
  }
}

TEST_F(CustomEditTest, ArrowsAndTypingKeepALetterWithItsCombiningMark) {
  first_->SetText("");
  first_->SetFocus();
  // The letter and its mark arrive as two separate inputs, yet have to act as one letter
  // afterwards.
  Type("a");
  Type("\xCC\x83");  // combining tilde
  Type("o");
  Press(vk::kEnd);
  // The first step passes "o", the second passes "a" together with its tilde; "X" then lands at
  // the very start, not between letter and mark.
  Press(vk::kLeft);
  Press(vk::kLeft);
  Type("X");
  EXPECT_EQ(first_->Text(), "Xa\xCC\x83o");
  Press(vk::kRight, kShift);
  // One Shift+Right takes both code points, three bytes in all, and the Delete below removes them
  // together.
  EXPECT_EQ(first_->SelText(), "a\xCC\x83");
  Press(vk::kDelete);
  EXPECT_EQ(first_->Text(), "Xo");
}

TEST_F(CustomEditTest, InRightToLeftTextTheArrowsMoveTheCaretTheWayTheyPoint) {
  // "shalom" in Hebrew: its first letter is at the right end.
  first_->SetText("\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D");
  FocusWith(first_, 0, 0);
  Paint();
  // Position 0 is at the right end here, so later positions have smaller x values.
  const int start = first_->CaretRect().left;
  Press(vk::kLeft);
  EXPECT_EQ(first_->SelStart(), 1);  // one letter further into the word
  EXPECT_LT(first_->CaretRect().left, start);
  Press(vk::kRight);
  EXPECT_EQ(first_->SelStart(), 0);
  Press(vk::kRight);
  EXPECT_EQ(first_->SelStart(), 0);  // already at the right end
  // A selection collapses to its end on the arrow's side.
  FocusWith(first_, 1, 2);
  // The selection covers positions 1 to 3. Its left end on the screen is the later position, 3,
  // where left-to-right text would give 1.
  Press(vk::kLeft);
  EXPECT_EQ(first_->SelStart(), 3);
  // A click at the left end puts the caret after the last letter.
  display_.Click(At(first_, first_->TextRect().left + 1, first_->Height() / 2));
  app_.ProcessMessages();
  // The word has four letters, so the position after the last one is 4.
  EXPECT_EQ(first_->SelStart(), 4);
}

TEST_F(CustomEditTest, MouseSelects) {
  // Pressing before the first letter fixes the anchor; the moves with the button held extend the
  // selection from there.
  display_.MouseDown(backend::MouseButton::Left, At(first_, XOf(first_, ""), 10));
  display_.MoveMouse(At(first_, XOf(first_, "exem"), 10));
  display_.MoveMouse(At(first_, XOf(first_, "exemplo"), 10));
  display_.MouseUp(backend::MouseButton::Left);
  app_.ProcessMessages();
  EXPECT_EQ(first_->SelText(), "exemplo");

  ClickAt(first_, "exem");
  // Shift keeps the caret of the click before as the anchor: from 4 to the end is "plo 1".
  ClickAt(first_, "exemplo 1", kShift);
  EXPECT_EQ(first_->SelText(), "plo 1");

  display_.AdvanceTime(1000);  // no double click with the clicks before
  display_.DoubleClick(At(first_, XOf(first_, "ex"), 10));
  app_.ProcessMessages();
  // The blank after the word is not part of a double click's selection.
  EXPECT_EQ(first_->SelText(), "exemplo");
  // Dragging on after a double click selects whole words.
  display_.AdvanceTime(1000);
  // The double click is made by hand from a click and a second press, because the button has to
  // stay down for the drag.
  display_.Click(At(first_, XOf(first_, "ex"), 10));
  display_.MouseDown(backend::MouseButton::Left, At(first_, XOf(first_, "ex"), 10));
  display_.MoveMouse(At(first_, XOf(first_, "exemplo") + 1, 10));  // over the blank
  app_.ProcessMessages();
  EXPECT_EQ(first_->SelText(), "exemplo ");
  // One pixel inside the "1" is enough to take all of it, as the drag selects by words.
  display_.MoveMouse(At(first_, XOf(first_, "exemplo 1") - 1, 10));
  display_.MouseUp(backend::MouseButton::Left);
  app_.ProcessMessages();
  EXPECT_EQ(first_->SelText(), "exemplo 1");
}

TEST_F(CustomEditTest, DragPastTheEdgeScrollsWhileTheButtonIsHeld) {
  // Far wider than the field, so there is text left to scroll to.
  first_->SetText(std::string(200, 'w'));
  display_.MouseDown(backend::MouseButton::Left, At(first_, XOf(first_, ""), 10));
  // The pointer stops 20 pixels past the right edge and does not move again, so any further
  // progress has to come from time passing.
  display_.MoveMouse(At(first_, first_->Width() + 20, 10));
  app_.ProcessMessages();
  const int reached = first_->Caret();
  EXPECT_GT(first_->ScrollOffset(), 0);
  for (int i = 0; i < 5; ++i) Paint();  // the pointer rests past the edge while time passes
  EXPECT_GT(first_->Caret(), reached);
  display_.MouseUp(backend::MouseButton::Left);
  app_.ProcessMessages();
  const int released = first_->Caret();
  // After the release, passing time must not move the caret any more, while the selection still
  // starts at the anchor, 0.
  Paint();
  Paint();
  EXPECT_EQ(first_->Caret(), released);
  EXPECT_EQ(first_->SelStart(), 0);
}

// Covers the Ctrl+letter keys and the older Insert and Delete combinations, with the field's text
// and the clipboard checked after each.
TEST_F(CustomEditTest, ClipboardKeys) {
  struct Case {
    int selStart, selLength;
    std::uint16_t key;
    std::uint32_t shift;
    std::string expectText;
    std::string expectClipboard;
  } const cases[] = {
      {0, 7, 'C', kCtrl, "exemplo 1", "exemplo"},
      {0, 7, vk::kInsert, kCtrl, "exemplo 1", "exemplo"},
      {0, 8, 'X', kCtrl, "1", "exemplo "},
      {0, 8, vk::kDelete, kShift, "1", "exemplo "},
      {9, 0, 'V', kCtrl, "exemplo 1antes", "antes"},
      {0, 7, vk::kInsert, kShift, "antes 1", "antes"},
      {0, 0, 'C', kCtrl, "exemplo 1", "antes"},  // nothing selected: the clipboard stays
      {0, 0, 'X', kCtrl, "exemplo 1", "antes"},
  };
  for (const auto& c : cases) {
    // A known content shows both whether a copy replaced it and whether an empty selection left it
    // alone.
    display_.SetClipboardText("antes");
    first_->SetText("exemplo 1");
    FocusWith(first_, c.selStart, c.selLength);
    Press(c.key, c.shift);
    EXPECT_EQ(first_->Text(), c.expectText) << c.key;
    EXPECT_EQ(display_.ClipboardText().value_or(""), c.expectClipboard) << c.key;
  }
}

TEST_F(CustomEditTest, HugeClipboardPastesItsFirstLineWithinTheLimit) {
  // The first line alone is three times the limit, so both cuts are needed: at the line break and
  // at the limit.
  std::string huge(3 * EditBuffer::kDefaultTextLimit, 'x');
  huge += "\nsecond line";
  display_.SetExternalClipboard(huge);
  // Selects all nine characters, so that the paste replaces them and has the full limit to fill.
  FocusWith(first_, 0, 9);
  first_->PasteFromClipboard();
  EXPECT_EQ(first_->Text(), std::string(EditBuffer::kDefaultTextLimit, 'x'));
  // The end of a long text scrolls into view like any other.
  EXPECT_LT(first_->CaretRect().left, first_->TextRect().right);

  display_.SetExternalClipboard("one\r\ntwo");
  // Nine characters are there and eleven allowed, so two letters of "one" fit; "two" is on the
  // second line and is dropped.
  second_->SetMaxLength(11);
  FocusWith(second_, 9, 0);
  second_->PasteFromClipboard();
  EXPECT_EQ(second_->Text(), "exemplo 2on");
}

TEST_F(CustomEditTest, UndoIsOneStepAndUndoingAgainRedoes) {
  ClickAt(first_, "exemplo 1");
  // Placing the caret is not an edit, so there is nothing to undo yet.
  EXPECT_FALSE(first_->CanUndo());
  Type("abc");
  ASSERT_TRUE(first_->CanUndo());
  // The three letters typed in a row go in one step, and the next undo brings them back.
  Press('Z', kCtrl);
  EXPECT_EQ(first_->Text(), "exemplo 1");
  Press(vk::kBack, kAlt);  // the older undo key
  EXPECT_EQ(first_->Text(), "exemplo 1abc");
  // Text set by the program starts afresh: no undo, not modified, caret at 0.
  first_->SetText("novo");
  EXPECT_FALSE(first_->CanUndo());
  EXPECT_FALSE(first_->Modified());
  EXPECT_EQ(first_->Caret(), 0);
}

TEST_F(CustomEditTest, TypingPastTheRightEdgeScrollsTheCaretIntoView) {
  ClickAt(first_, "exemplo 1");
  // Adds 66 characters, more than the field can show.
  for (int i = 0; i < 6; ++i) Type(" abcdefghij");
  const gfx::Rect text = first_->TextRect();
  EXPECT_GT(first_->ScrollOffset(), 0);
  EXPECT_GE(first_->CaretRect().left, text.left);
  EXPECT_LT(first_->CaretRect().left, text.right);
  // The mouse finds the positions of the scrolled text.
  EXPECT_EQ(first_->PositionAt(first_->CaretRect().left), first_->Caret());
  Paint();
  EXPECT_EQ(ScreenColor(first_, first_->CaretRect().left, text.top + 2),
            Resolved(gfx::clWindowText));
  Press(vk::kHome);
  EXPECT_EQ(first_->ScrollOffset(), 0);
  // Scrolls to the end again, so that the short text below has an offset to clear; otherwise it
  // could lie outside the visible part.
  Press(vk::kEnd);
  first_->SetText("curto");
  EXPECT_EQ(first_->ScrollOffset(), 0);
}

TEST_F(CustomEditTest, SelectionIsHiddenWithoutFocusUnlessHideSelectionIsOff) {
  // Looks at one pixel in the top left corner of the text area, which has the highlight colour
  // when the selection covers the first letter and is shown.
  const auto highlighted = [this](TCustomEdit* edit) {
    const gfx::Rect text = edit->TextRect();
    return ScreenColor(edit, text.left + 1, text.top) == Resolved(gfx::clHighlight);
  };
  // Tab selects all of the text, which gives the field something to highlight.
  Press(vk::kTab);
  Paint();
  EXPECT_TRUE(highlighted(first_));
  Press(vk::kTab);
  Paint();
  EXPECT_FALSE(highlighted(first_));
  EXPECT_TRUE(highlighted(second_));
  // The highlight comes back without a new selection, so the selection had been hidden, not lost.
  first_->SetHideSelection(false);
  Paint();
  EXPECT_TRUE(highlighted(first_));
}

TEST_F(CustomEditTest, CaretBlinksOnlyWhileFocused) {
  // Samples a pixel of the caret's place. That place is known without focus too, so the same look
  // can prove the caret absent.
  const auto caretShown = [this] {
    const gfx::Rect caret = first_->CaretRect();
    return ScreenColor(first_, caret.left, caret.top + 2) == Resolved(gfx::clWindowText);
  };
  // With no field focused nothing is armed: the idle pass waits for ever.
  int waits = display_.IdleWaits();
  // One pass with nothing to do. The count rises only when it waits without a time limit, so a
  // timer left running would show here.
  app_.HandleMessage();
  EXPECT_EQ(display_.IdleWaits(), waits + 1);

  ClickAt(first_, "");
  Paint();
  EXPECT_TRUE(caretShown());
  Paint();  // one blink period passes
  EXPECT_FALSE(caretShown());
  Paint();
  EXPECT_TRUE(caretShown());

  // Another window takes the focus: the caret goes, and so does its timer.
  auto* other = new TCustomForm(&app_);
  other->SetBoundsRect(gfx::Rect::FromXYWH(600, 600, 100, 100));
  other->Show();
  Paint();
  EXPECT_FALSE(first_->Focused());
  EXPECT_FALSE(caretShown());
  // The count is taken anew, since the painting above may have added waits of its own.
  waits = display_.IdleWaits();
  app_.HandleMessage();
  EXPECT_EQ(display_.IdleWaits(), waits + 1);
}

// Cut and Delete need a selection in a writable field, Copy just a selection, Paste text on the
// clipboard and a writable field. Select All is off when the text is empty or wholly selected.
TEST_F(CustomEditTest, EditMenuEnablesWhatCanAct) {
  struct Case {
    const char* name;
    std::function<void(CustomEditTest&)> setup;
    std::vector<bool> expectEnabled;  // Undo, Cut, Copy, Paste, Delete, Select All
  } const cases[] = {
      {"caret only, clipboard empty",
       [](CustomEditTest& t) {
         t.display_.ClearClipboard();
         t.FocusWith(t.first_, 3, 0);
       },
       {false, false, false, false, false, true}},
      {"all selected, text on the clipboard",
       [](CustomEditTest& t) {
         t.display_.SetExternalClipboard("x");
         t.FocusWith(t.first_, 0, 9);
       },
       {false, true, true, true, true, false}},
      {"read-only",
       [](CustomEditTest& t) {
         t.display_.SetExternalClipboard("x");
         t.first_->SetReadOnly(true);
         t.FocusWith(t.first_, 0, 2);
       },
       {false, false, true, false, false, true}},
      {"after typing",
       [](CustomEditTest& t) {
         t.display_.ClearClipboard();
         t.FocusWith(t.first_, 9, 0);
         t.Type("!");
       },
       {true, false, false, false, false, true}},
      {"empty field",
       [](CustomEditTest& t) {
         t.display_.ClearClipboard();
         t.first_->SetText("");
         t.FocusWith(t.first_, 0, 0);
       },
       {false, false, false, false, false, false}},
  };
  for (const auto& c : cases) {
    first_->SetReadOnly(false);
    // Setting the text also clears the undo step, so typing in one case cannot enable Undo in the
    // next.
    first_->SetText("exemplo 1");
    c.setup(*this);
    std::vector<std::string> captions;
    std::vector<bool> enabled;
    for (const TPopupMenu::Entry& e : first_->EditMenu()) {
      // Separators are left out, so the flags line up with the six captions.
      if (e.caption == "-") continue;
      captions.push_back(e.caption);
      enabled.push_back(e.enabled);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{"&Undo", "Cu&t", "&Copy", "&Paste", "&Delete",
                                                  "Select &All"}));
    EXPECT_EQ(enabled, c.expectEnabled) << c.name;
  }
  // A right click opens the menu on the field, which it focuses (so selecting everything),
  // and its entries act on the field.
  first_->SetText("exemplo 1");
  // Without focus beforehand, the right click focuses the field and selects all of it; the cut
  // therefore takes the whole text.
  form_->SetActiveControl(nullptr);
  display_.Click(At(first_, 10, 10), backend::MouseButton::Right);
  display_.PressKey('T');  // Cu&t
  app_.ProcessMessages();
  EXPECT_EQ(first_->Text(), "");
  EXPECT_EQ(display_.ClipboardText().value_or(""), "exemplo 1");
}

TEST_F(CustomEditTest, TextFromTheProgram) {
  int changes = 0;
  first_->OnChange.handler = [&](TComponent*) { ++changes; };
  // The byte 0xFF cannot occur in UTF-8. It is replaced by U+FFFD, three bytes long, and the text
  // around it stays.
  first_->SetText("bad \xFF byte");
  EXPECT_EQ(first_->Text(), "bad \xEF\xBF\xBD byte");
  // A change made by the program is announced like a typed one, but does not mark the field as
  // modified.
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(first_->Modified());
  EXPECT_EQ(first_->SelLength(), 0);
  // The program may set more than MaxLength lets the user type.
  first_->SetMaxLength(3);
  first_->SetText("longer");
  EXPECT_EQ(first_->Text(), "longer");
}

TEST_F(CustomEditTest, SelectedTextIsOfferedForMiddleClickPasteWhileItIsSelected) {
  EXPECT_FALSE(display_.OwnsPrimary());
  display_.MouseDown(backend::MouseButton::Left, At(first_, XOf(first_, ""), 10));
  display_.MoveMouse(At(first_, XOf(first_, "exem"), 10));
  app_.ProcessMessages();
  // The text is on offer during the drag already, before the button is released, and grows with
  // the selection.
  EXPECT_EQ(display_.PrimaryText(), "exem");
  display_.MoveMouse(At(first_, XOf(first_, "exemplo"), 10));
  display_.MouseUp(backend::MouseButton::Left);
  app_.ProcessMessages();
  EXPECT_TRUE(display_.OwnsPrimary());
  EXPECT_EQ(display_.PrimaryText(), "exemplo");
  EXPECT_EQ(display_.ClipboardText(), std::nullopt);  // selecting is not copying

  // Another field losing a selection it never offered leaves this one's alone.
  second_->SetText("outro");
  // The second field got a new text without having owned the offer, so it must not withdraw the
  // first field's.
  EXPECT_EQ(display_.PrimaryText(), "exemplo");
  // Tabbing into the other field selects its text, which is offered instead.
  Press(vk::kTab);
  EXPECT_EQ(display_.PrimaryText(), "outro");
  // Typing over it leaves nothing selected: nothing is offered.
  Type("x");
  EXPECT_FALSE(display_.OwnsPrimary());
  EXPECT_EQ(display_.PrimaryText(), std::nullopt);

  // Another program's selection replaces ours; selecting here again takes it back.
  FocusWith(first_, 0, 2);
  // Another program now owns the selection, although the field still shows its own; the next
  // change of selection must claim it again.
  display_.SetExternalPrimary("deles");
  FocusWith(first_, 0, 3);
  EXPECT_TRUE(display_.OwnsPrimary());
  EXPECT_EQ(display_.PrimaryText(), "exe");
  delete first_;  // the selection goes with its field
  EXPECT_FALSE(display_.OwnsPrimary());
}

// The click at "exemplo " points to position 8. Pasting the five characters of "novo " there
// leaves the caret after them, at 13.
TEST_F(CustomEditTest, MiddleClickPastesTheSelectionAtThePointer) {
  struct Case {
    const char* name;
    std::optional<std::string> primary;
    bool readOnly;
    std::string expectText;
    int expectCaret;
  } const cases[] = {
      {"nothing selected anywhere", std::nullopt, false, "exemplo 1", 8},
      {"another program's selection", "novo ", false, "exemplo novo 1", 13},
      {"a read-only field", "novo ", true, "exemplo 1", 0},
  };
  for (const Case& c : cases) {
    first_->SetText("exemplo 1");
    first_->SetReadOnly(c.readOnly);
    // The clipboard holds a different text, so a paste from the wrong source would show; it must
    // also come through unchanged.
    display_.SetClipboardText("área");
    // Nothing clears an earlier selection between cases, so the case without one has to come
    // first.
    if (c.primary) display_.SetExternalPrimary(*c.primary);
    // The middle click itself has to give the focus, which it does for a writable field and not
    // for a read-only one.
    form_->SetActiveControl(nullptr);
    display_.Click(At(first_, XOf(first_, "exemplo "), 10), backend::MouseButton::Middle);
    app_.ProcessMessages();
    EXPECT_EQ(first_->Text(), c.expectText) << c.name;
    EXPECT_EQ(first_->Caret(), c.expectCaret) << c.name;
    EXPECT_EQ(first_->Focused(), !c.readOnly) << c.name;
    EXPECT_EQ(first_->SelLength(), 0) << c.name;  // a click, not a focus by the keyboard
    EXPECT_EQ(display_.ClipboardText(), "área") << c.name;
  }
  // The field's own selection pastes too, as a copy at the pointer.
  first_->SetReadOnly(false);
  FocusWith(first_, 0, 3);
  // The click is at the end, away from the selected "exe". The selection has to be read before the
  // click collapses it, and the letters at the start stay where they are.
  display_.Click(At(first_, XOf(first_, "exemplo 1"), 10), backend::MouseButton::Middle);
  app_.ProcessMessages();
  EXPECT_EQ(first_->Text(), "exemplo 1exe");
}

TEST_F(CustomEditTest, TheInputMethodHearsWhereTheCaretIs) {
  // The caret's rectangle is relative to the field, while the input method is told a place in the
  // form's window, so the field's origin is added.
  const auto caretInWindow = [](const TCustomEdit* edit) {
    return edit->CaretRect().Offset(edit->FormOrigin());
  };
  ClickAt(first_, "exem");
  const std::optional<gfx::Rect> clicked = display_.TextCursor(form_->Handle());
  // Stops the test here when no place was reported, as the lines below read the value without
  // asking again.
  ASSERT_TRUE(clicked);
  EXPECT_EQ(*clicked, caretInWindow(first_));
  Type("ã");
  const std::optional<gfx::Rect> typed = display_.TextCursor(form_->Handle());
  ASSERT_TRUE(typed);
  // Typing moves the reported place to the right on the same line, without another click or change
  // of focus.
  EXPECT_GT(typed->left, clicked->left);
  EXPECT_EQ(typed->top, clicked->top);
  Press(vk::kTab);  // the other field, below
  EXPECT_EQ(display_.TextCursor(form_->Handle()), caretInWindow(second_));
  EXPECT_GT(display_.TextCursor(form_->Handle())->top, typed->top);
  form_->SetActiveControl(nullptr);
  // With no field focused the place is withdrawn, not left at the last caret.
  EXPECT_EQ(display_.TextCursor(form_->Handle()), std::nullopt);
}

}  // namespace
