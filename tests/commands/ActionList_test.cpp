/*
 * Checks the command set as a whole: who owns its commands, how they are written to a stream, how
 * they are found by name, and which keystrokes they take from the focused field. The keyboard
 * tests focus a RecordingEdit, press a key and then look at the text, the clipboard and the keys
 * the field recorded. A key missing from that record was taken by a command; one present went on
 * to the field, which may handle it itself.
 */
#include "commands/ActionList.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/ImageList.h"
#include "platform/stream/ComponentWriter.h"
#include "tests/commands/CommandFixture.h"

namespace {

using backend::kCtrl;
using backend::kShift;

class ActionListTest : public CommandFixture {
 public:
  bool FieldSaw(const RecordingEdit* edit, std::uint16_t key) const {
    return std::ranges::find(edit->keys, key) != edit->keys.end();
  }
};

// Looks among the direct children only. A missing name is reported without ending the test, and
// the object itself is returned because a reference needs something to refer to. The result points
// into the argument, so a temporary passed here must be used within the same full expression.
const stream::Object& Child(const stream::Object& object, const std::string& name) {
  for (const stream::Object& child : object.children)
    if (child.name == name) return child;
  ADD_FAILURE() << "no " << name << " in " << object.name;
  return object;
}

TEST_F(ActionListTest, CommandsAreNestedInTheSetButOwnedByTheWindow) {
  std::vector<std::string> names;
  for (TContainedAction* a : list_->Actions()) {
    names.push_back(a->Name());
    EXPECT_EQ(a->Owner(), form_);
    EXPECT_EQ(a->GetParentComponent(), list_);
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"EditCut1", "EditCopy1", "EditPaste1", "EditSelectAll1",
                                      "EditUndo1", "EditDelete1", "Action1", "WindowClose1",
                                      "WindowCascade1", "WindowMinimizeAll1", "WindowArrange1"}));

  // Written back, the set holds its commands with exactly the settings they were read with.
  const stream::Object written = stream::WriteComponent(*form_);
  EXPECT_EQ(stream::WriteText(Child(written, "ActionList1")),
            stream::WriteText(Child(stream::ReadText(kCommandSet), "ActionList1")));
  // The window owns the commands, yet none may also appear directly under it, outside the set.
  for (const stream::Object& child : written.children)
    EXPECT_FALSE(dynamic_cast<TContainedAction*>(form_->FindComponent(child.name))) << child.name;

  // Written on its own (as a layout file is), the set names none of the window's commands.
  EXPECT_TRUE(stream::WriteComponent(*list_).children.empty());
}

TEST_F(ActionListTest, FindsCommandsByNameInAnyCase) {
  // Indexes follow set order from 0, so the eleventh and last command is number 10.
  EXPECT_EQ(list_->FindAction("editcut1"), list_->Action(0));
  EXPECT_EQ(list_->FindAction("WINDOWARRANGE1"), list_->Action(10));
  EXPECT_EQ(list_->FindAction("EditCut2"), nullptr);
  EXPECT_EQ(list_->FindAction(""), nullptr);
}

TEST_F(ActionListTest, ShortcutsReachTheCommandsBeforeTheField) {
  struct Case {
    const char* keys;
    std::uint16_t key;
    std::uint32_t shift;
    RecordingEdit* ActionListTest::*field;
    int selStart, selLength;
    const char* text;       // afterwards
    const char* clipboard;  // afterwards
    // True when no command took the key: either none has that key with exactly those modifiers, as
    // with Shift+Delete, or the one that has it is unavailable, as Delete is with nothing
    // selected. The field then acts by itself, so Delete at position 0 turns "exemplo 1" into
    // "xemplo 1".
    bool fieldSawKey;
  } const cases[] = {
      {"Ctrl+X with a selection", 'X', kCtrl, &ActionListTest::first_, 0, 8, "1", "exemplo ",
       false},
      {"Ctrl+C with a selection", 'C', kCtrl, &ActionListTest::first_, 0, 7, "exemplo 1", "exemplo",
       false},
      {"Ctrl+V", 'V', kCtrl, &ActionListTest::second_, 0, 0, "colado", "colado", false},
      {"Ctrl+A", 'A', kCtrl, &ActionListTest::first_, 3, 0, "exemplo 1", "colado", false},
      {"Ctrl+A in an empty field", 'A', kCtrl, &ActionListTest::second_, 0, 0, "", "colado", true},
      {"Delete with a selection", vk::kDelete, 0, &ActionListTest::first_, 0, 8, "1", "colado",
       false},
      {"Delete with nothing selected", vk::kDelete, 0, &ActionListTest::first_, 0, 0, "xemplo 1",
       "colado", true},
      {"Shift+Delete", vk::kDelete, kShift, &ActionListTest::first_, 0, 8, "1", "exemplo ", true},
      {"Ctrl+Shift+C", 'C', kCtrl | kShift, &ActionListTest::first_, 0, 7, "exemplo 1", "colado",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Every case starts from the same clipboard and texts, whatever the one before did. Ctrl+X
    // over the first 8 of the 9 characters thus leaves "1" and replaces "colado" with "exemplo ".
    display_.SetExternalClipboard("colado");
    first_->SetText("exemplo 1");
    second_->SetText("");
    RecordingEdit* field = this->*c.field;
    Focus(field, c.selStart, c.selLength);
    field->keys.clear();
    Press(c.key, c.shift);
    EXPECT_EQ(field->Text(), c.text);
    EXPECT_EQ(Clipboard(), c.clipboard);
    EXPECT_EQ(FieldSaw(field, c.key), c.fieldSawKey);
  }
}

TEST_F(ActionListTest, TheFirstCommandWithTheShortcutDecidesAlone) {
  int runs = 0;
  auto* later = new TAction(form_);
  later->SetShortCut(ShortCutOf('X', ssCtrl));
  later->SecondaryShortCuts().Add(ShortCutOf('Q', ssCtrl));
  // The handler also keeps this command available, since a plain TAction without one disables
  // itself when updated. The later command could therefore run on Ctrl+X, and zero runs shows that
  // the search stopped at Cut.
  later->OnExecute.handler = [&](TComponent*) { ++runs; };
  later->SetActionList(list_);

  // Cut comes first and has nothing to cut: the keystroke goes to the field, not to the later
  // command.
  Focus(first_, 3, 0);
  Press('X', kCtrl);
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(FieldSaw(first_, 'X'));

  // A secondary shortcut runs its command like the main one.
  first_->keys.clear();
  Press('Q', kCtrl);
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(FieldSaw(first_, 'Q'));
}

TEST_F(ActionListTest, NoShortcutRunsWhileTheSetIsSuspended) {
  for (const TActionListState state : {asSuspended, asSuspendedEnabled}) {
    SCOPED_TRACE(state);
    list_->SetState(state);
    // Reset in each round; otherwise the "exemplo" copied in the first round would satisfy the
    // check in the second.
    display_.SetExternalClipboard("colado");
    Focus(first_, 0, 7);
    first_->keys.clear();
    // The field handles Ctrl+C itself, as if no command existed.
    Press('C', kCtrl);
    EXPECT_TRUE(FieldSaw(first_, 'C'));
    EXPECT_EQ(Clipboard(), "exemplo");
    list_->SetState(asNormal);
  }
}

TEST_F(ActionListTest, LifetimesOfTheSetItsCommandsAndItsGlyphList) {
  auto* images = new TImageList(form_);
  list_->SetImages(images);
  delete images;
  EXPECT_EQ(list_->Images(), nullptr);

  TContainedAction* copy = list_->FindAction("EditCopy1");
  delete copy;
  EXPECT_EQ(list_->ActionCount(), 10);
  EXPECT_EQ(list_->FindAction("EditCopy1"), nullptr);

  // The commands belong to the window: they outlive their set, in none.
  TContainedAction* cut = list_->FindAction("EditCut1");
  // list_ dangles from here on, so the rest of the test goes through form_ and cut.
  delete list_;
  // Asserted, not just expected: had the command been freed with its set, the calls on cut below
  // would touch freed memory.
  ASSERT_EQ(form_->FindComponent("EditCut1"), cut);
  EXPECT_EQ(cut->ActionList(), nullptr);
  EXPECT_EQ(cut->GetParentComponent(), nullptr);
  // And no keystroke reaches a set that is gone.
  Focus(first_, 0, 9);
  Press('X', kCtrl);
  EXPECT_EQ(first_->Text(), "");  // the field's own cut
}

}  // namespace
