/*
 * Checks the edit commands from the outside: when each is available, what executing it does to the
 * focused field and the clipboard, and that an unavailable one changes nothing. The target is
 * never passed in; it follows from the focus, so each test first focuses a field and sets its
 * selection. Availability is a stored state that has to be re-evaluated, either by an explicit
 * Update or by Execute itself. The backend's clipboard is shared by the steps of a test, so the
 * loops set it anew for each case.
 */
#include "commands/EditActions.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/commands/CommandFixture.h"

namespace {

class EditActionsTest : public CommandFixture {
 public:
  // Re-evaluates the six edit commands and gives their availability in set order, one letter
  // each for cut, copy, paste, select all, undo and delete: the letter when available, "-" not.
  std::string Availability() {
    std::string shown;
    const char* letters = "XCVAZD";
    for (const char* name :
         {"EditCut1", "EditCopy1", "EditPaste1", "EditSelectAll1", "EditUndo1", "EditDelete1"}) {
      TCustomAction* command = Command(name);
      // Without this, Enabled would still give the result of an earlier evaluation, from before
      // the focus, selection or clipboard changed.
      command->Update();
      shown += command->Enabled() ? *letters : '-';
      // Moves on for unavailable commands too, which keeps letter and command in step: with part
      // of the text selected and no clipboard text the result is "XC-A-D", the third and fifth
      // places being paste and undo.
      ++letters;
    }
    return shown;
  }
};

TEST_F(EditActionsTest, AvailabilityFollowsTheFocusedFieldAndTheClipboard) {
  struct Case {
    // Each situation runs twice, without and with text on the clipboard, and the two expected
    // strings differ only in the paste place. Select all needs text in the field but stays
    // available when all of it is selected already.
    const char* situation;
    std::function<void(EditActionsTest&)> arrange;
    const char* withoutClipboardText;
    const char* withClipboardText;
  } const cases[] = {
      {"no field focused", [](EditActionsTest&) {}, "------", "------"},
      {"text all selected", [](EditActionsTest& t) { t.Focus(t.first_, 0, 9); }, "XC-A-D",
       "XCVA-D"},
      {"part selected", [](EditActionsTest& t) { t.Focus(t.first_, 2, 3); }, "XC-A-D", "XCVA-D"},
      {"caret only", [](EditActionsTest& t) { t.Focus(t.first_, 3, 0); }, "---A--", "--VA--"},
      {"empty field", [](EditActionsTest& t) { t.Focus(t.second_, 0, 0); }, "------", "--V---"},
      {"empty field after typing",
       [](EditActionsTest& t) {
         t.Focus(t.second_, 0, 0);
         // Typed through the display rather than set with SetText, because only a change made by
         // typing leaves something to undo here; the messages must run before the field holds
         // "ab".
         t.display_.TypeText("ab");
         t.app_.ProcessMessages();
       },
       "---AZ-", "--VAZ-"},
  };
  for (const Case& c : cases) {
    for (const bool clipboardText : {false, true}) {
      SCOPED_TRACE(std::string(c.situation) + (clipboardText ? ", text on the clipboard" : ""));
      // The focus is dropped before the texts are reset, so that the first situation really has no
      // target and none inherits one from the round before.
      form_->SetActiveControl(nullptr);
      first_->SetText("exemplo 1");  // which also forgets what could be undone
      second_->SetText("");
      if (clipboardText)
        display_.SetExternalClipboard("colado");
      else
        display_.ClearClipboard();
      c.arrange(*this);
      EXPECT_EQ(Availability(), clipboardText ? c.withClipboardText : c.withoutClipboardText);
    }
  }
}

TEST_F(EditActionsTest, FocusInAnotherWindowLeavesNoTarget) {
  display_.SetExternalClipboard("colado");
  Focus(first_, 0, 9);
  ASSERT_EQ(Availability(), "XCVA-D");
  auto* other = new TCustomForm(&app_);
  other->SetBoundsRect(gfx::Rect::FromXYWH(600, 100, 200, 100));
  other->Show();
  app_.ProcessMessages();
  // first_ still has its nine selected characters at this point, so the six dashes that follow
  // come from the change of active window alone.
  ASSERT_EQ(app_.ActiveForm(), other);
  EXPECT_EQ(Availability(), "------");
  delete other;
  app_.ProcessMessages();
  // Deleting the other window gives the focus back to the field, and its selection has survived:
  // cut, copy and delete are available again without a new call of Focus.
  ASSERT_TRUE(first_->Focused());
  EXPECT_EQ(Availability(), "XCVA-D");
}

TEST_F(EditActionsTest, ExecutingActsOnTheFocusedField) {
  struct Case {
    // The selection is given as start and length over "exemplo 1". Cutting 0, 8 takes "exemplo "
    // with its blank and leaves "1"; deleting 7, 2 removes " 1" and must leave "colado" on the
    // clipboard.
    const char* command;
    int selStart, selLength;
    const char* text;
    const char* clipboard;
  } const cases[] = {
      {"EditCut1", 0, 8, "1", "exemplo "},
      {"EditCopy1", 0, 7, "exemplo 1", "exemplo"},
      {"EditPaste1", 0, 7, "colado 1", "colado"},
      {"EditPaste1", 9, 0, "exemplo 1colado", "colado"},
      {"EditSelectAll1", 3, 0, "exemplo 1", "colado"},
      {"EditDelete1", 7, 2, "exemplo", "colado"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Set in each round because a cut or copy in an earlier one has replaced it.
    display_.SetExternalClipboard("colado");
    first_->SetText("exemplo 1");
    Focus(first_, c.selStart, c.selLength);
    EXPECT_TRUE(Command(c.command)->Execute());
    EXPECT_EQ(first_->Text(), c.text);
    EXPECT_EQ(Clipboard(), c.clipboard);
    EXPECT_TRUE(first_->Focused());
  }
  // Selecting all changes neither text nor clipboard, so its row above cannot show that it worked;
  // the selection is checked here.
  first_->SetText("exemplo 1");
  Focus(first_, 3, 0);
  ASSERT_TRUE(Command("EditSelectAll1")->Execute());
  EXPECT_EQ(first_->SelText(), "exemplo 1");
}

TEST_F(EditActionsTest, UndoTakesBackTheFieldsLastChange) {
  Focus(first_, 9, 0);
  display_.TypeText("0");
  app_.ProcessMessages();
  ASSERT_EQ(first_->Text(), "exemplo 10");
  EXPECT_TRUE(Command("EditUndo1")->Execute());
  EXPECT_EQ(first_->Text(), "exemplo 1");
}

TEST_F(EditActionsTest, AnUnavailableCommandDoesNothing) {
  // The clipboard's text went away after the last re-evaluation: executing looks again.
  display_.SetExternalClipboard("colado");
  Focus(second_, 0, 0);
  TCustomAction* paste = Command("EditPaste1");
  paste->Update();
  ASSERT_TRUE(paste->Enabled());
  // Enabled still says true after this, since nothing has re-evaluated the command; Execute does
  // so, refuses, and leaves the new state behind.
  display_.ClearClipboard();
  EXPECT_FALSE(paste->Execute());
  EXPECT_FALSE(paste->Enabled());
  EXPECT_EQ(second_->Text(), "");

  // No field focused: nothing is cut anywhere.
  display_.SetExternalClipboard("colado");
  form_->SetActiveControl(nullptr);
  // The selection is set without Focus, which shows that selected text in an unfocused field does
  // not make it a target.
  first_->SetSelStart(0);
  first_->SetSelLength(9);
  EXPECT_FALSE(Command("EditCut1")->Execute());
  EXPECT_EQ(first_->Text(), "exemplo 1");
  EXPECT_EQ(Clipboard(), "colado");
}

}  // namespace
