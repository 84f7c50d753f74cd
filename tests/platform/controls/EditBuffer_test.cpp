/*
 * Table-driven checks of the text model behind an edit control: decoding, caret motion, selection,
 * edits, the length limit, read-only mode and undo. Most rows get a fresh buffer, loaded with
 * SetText and given a selection, then one operation runs and its result, text and caret are
 * compared. Positions and lengths count code points, not bytes, so an accented letter moves an
 * index by one. Text set by the program and text entered by the user follow different rules:
 * SetText keeps line breaks, ignores the length limit and drops the undo step, while Type and
 * Paste obey the limit and can be undone.
 */
#include "platform/controls/EditBuffer.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

using Motion = EditBuffer::Motion;

// The text has to go in before the selection: SetText puts the caret at 0 and Select clamps to the
// text present, so the other order would lose the positions. The anchor may lie after the caret,
// which makes a backward selection.
EditBuffer Make(const std::string& text, int anchor, int caret) {
  EditBuffer b;
  b.SetText(text);
  b.Select(anchor, caret);
  return b;
}

struct DecodeCase {
  std::string input;
  std::u32string codePoints;
};

// A sequence that cannot be completed gives one U+FFFD for each of its bytes, and decoding resumes
// at the next byte. So E2 82 followed by z gives two replacements and still keeps the z, and the
// three bytes of an encoded surrogate give three.
TEST(EditBufferTest, DecodesUtf8AndReplacesBadBytes) {
  const DecodeCase cases[] = {
      {"", U""},
      {"a\xC3\xA7\xC3\xA3o", U"a\u00E7\u00E3o"},          // ação
      {"\xF0\x9F\x98\x80!", U"\U0001F600!"},              // four-byte sequence
      {"\xFF", U"\uFFFD"},                                // never a lead byte
      {"a\xC3", U"a\uFFFD"},                              // truncated at the end
      {"\xE2\x82z", U"\uFFFD\uFFFDz"},                    // cut short before a plain byte
      {"\xC0\xAF", U"\uFFFD\uFFFD"},                      // overlong
      {"\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\x80x", U"\uFFFDx"},                              // stray continuation byte
      {"a\r\nb", U"a\r\nb"},                              // the program's text keeps its breaks
  };
  for (const auto& c : cases) {
    EditBuffer b;
    b.SetText(c.input);
    EXPECT_EQ(b.CodePoints(), c.codePoints) << c.input;
  }
  EditBuffer b;
  // Text() encodes the stored code points again, so a replaced byte does not come back as it was:
  // FF returns as EF BF BD and four bytes of input become six, while the valid pair C3 A7 is
  // unchanged.
  b.SetText("x\xFF\xC3\xA7");
  EXPECT_EQ(b.Text(), "x\xEF\xBF\xBD\xC3\xA7");
}

// Equal anchor and caret mean no selection. The extend flag stands for Shift: the anchor then
// stays put and the caret alone moves.
struct MotionCase {
  std::string text;
  int anchor, caret;
  Motion motion;
  bool extend;
  int expectAnchor, expectCaret;
};

// WordRight leaves the run under the caret and then skips blanks, so it lands on the start of the
// next run or on the end of the text. In "foo.bar, baz" it goes 0, 3, 4, 7, 9, the last step
// taking the comma and the space together. WordLeft skips blanks first and then a run, which
// brings 9 back to 7. The accented row expects 5 where a count of bytes would give 7.
TEST(EditBufferTest, MovesTheCaretAndExtendsTheSelection) {
  const MotionCase cases[] = {
      {"hello world", 0, 0, Motion::WordRight, false, 6, 6},
      {"hello world", 6, 6, Motion::WordRight, false, 11, 11},
      {"hello world", 8, 8, Motion::WordRight, false, 11, 11},
      {"hello world", 11, 11, Motion::WordLeft, false, 6, 6},
      {"hello world", 6, 6, Motion::WordLeft, false, 0, 0},
      {"hello world", 3, 3, Motion::WordLeft, false, 0, 0},
      {"  ab", 0, 0, Motion::WordRight, false, 2, 2},
      // Punctuation runs are stops of their own.
      {"foo.bar, baz", 0, 0, Motion::WordRight, false, 3, 3},
      {"foo.bar, baz", 3, 3, Motion::WordRight, false, 4, 4},
      {"foo.bar, baz", 4, 4, Motion::WordRight, false, 7, 7},
      {"foo.bar, baz", 7, 7, Motion::WordRight, false, 9, 9},
      {"foo.bar, baz", 12, 12, Motion::WordLeft, false, 9, 9},
      {"foo.bar, baz", 9, 9, Motion::WordLeft, false, 7, 7},
      {"a\xC3\xA7\xC3\xA3o r\xC3\xA1pida", 0, 0, Motion::WordRight, false, 5, 5},
      {"x \xE2\x80\x94 y", 0, 0, Motion::WordRight, false, 2, 2},  // an em dash is a stop
      // Arrows collapse a selection to the side they point at; Shift moves the caret only.
      {"abcdef", 1, 4, Motion::CharLeft, false, 1, 1},
      {"abcdef", 4, 1, Motion::CharRight, false, 4, 4},
      {"abcdef", 4, 4, Motion::CharLeft, true, 4, 3},
      {"abcdef", 4, 3, Motion::CharRight, true, 4, 4},
      {"abcdef", 2, 2, Motion::End, true, 2, 6},
      {"abcdef", 2, 5, Motion::Home, false, 0, 0},
      {"abcdef", 0, 6, Motion::WordLeft, true, 0, 0},
      {"abcdef", 0, 0, Motion::CharLeft, false, 0, 0},
      {"abcdef", 6, 6, Motion::CharRight, false, 6, 6},
      {"", 0, 0, Motion::WordRight, true, 0, 0},
      // A letter with its combining mark, an emoji with its skin tone and a flag are each one
      // character to the arrows.
      {"a\xCC\x83o", 2, 2, Motion::CharLeft, false, 0, 0},
      {"a\xCC\x83o", 0, 0, Motion::CharRight, false, 2, 2},
      {"a\xCC\x83o", 0, 0, Motion::CharRight, true, 0, 2},
      {"x\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1, 1, Motion::CharRight, false, 3, 3},
      {"\xF0\x9F\x87\xA7\xF0\x9F\x87\xB7!", 2, 2, Motion::CharLeft, false, 0, 0},
      // A caret the program put inside a cluster goes to the cluster's ends.
      {"a\xCC\x83o", 1, 1, Motion::CharLeft, false, 0, 0},
      {"a\xCC\x83o", 1, 1, Motion::CharRight, false, 2, 2},
  };
  for (const auto& c : cases) {
    EditBuffer b = Make(c.text, c.anchor, c.caret);
    b.Move(c.motion, c.extend);
    // The anchor is checked as well as the caret, since a caret in the right place could still
    // leave a selection behind it.
    EXPECT_EQ(b.Anchor(), c.expectAnchor) << c.text << " from " << c.caret;
    EXPECT_EQ(b.Caret(), c.expectCaret) << c.text << " from " << c.caret;
  }
}

// Blanks and punctuation form runs just as letters do, so index 5 of "hello world" selects the
// space. An index past the end, such as 99, takes the last run, and empty text gives an empty
// selection.
TEST(EditBufferTest, SelectWordAtTakesTheRunUnderTheIndex) {
  struct Case {
    std::string text;
    int index;
    std::string selected;
  } const cases[] = {
      {"hello world", 2, "hello"}, {"hello world", 5, " "},      {"foo.bar", 3, "."},
      {"foo.bar", 4, "bar"},       {"hello world", 99, "world"}, {"", 0, ""},
  };
  for (const auto& c : cases) {
    EditBuffer b;
    b.SetText(c.text);
    b.SelectWordAt(c.index);
    EXPECT_EQ(b.SelText(), c.selected) << c.text << " at " << c.index;
  }
}

TEST(EditBufferTest, SelectionQueriesAndClamping) {
  // The caret is before the anchor here, yet SelStart is the lower end, 2, and the length is 9 - 2
  // = 7.
  EditBuffer b = Make("exemplo 1", 9, 2);
  EXPECT_EQ(b.SelStart(), 2);
  EXPECT_EQ(b.SelLength(), 7);
  EXPECT_EQ(b.SelText(), "emplo 1");
  b.Select(-5, 100);
  EXPECT_EQ(b.SelStart(), 0);
  EXPECT_EQ(b.SelLength(), 9);
  b.SetSelStart(3);
  // The length is counted from the start just set and cut at the end of the text: 50 becomes 9 - 3
  // = 6.
  b.SetSelLength(50);
  EXPECT_EQ(b.SelText(), "mplo 1");
}

// The edit callback may set a limit or read-only mode before it acts, and returns the result of
// the operation itself. The changed field is compared both with that result and with Modified().
struct EditCase {
  const char* name;
  std::string text;
  int anchor, caret;
  std::function<bool(EditBuffer&)> edit;
  bool changed;
  std::string expectText;
  int expectCaret;
};

TEST(EditBufferTest, EditsReplaceTheSelectionOrActAtTheCaret) {
  const auto typeX = [](EditBuffer& b) { return b.Type("x"); };
  // False removes one whole cluster, however many code points it has; true removes up to the word
  // stop. In "foo bar" with the caret at 6, the word form deletes from 4 to 6 and leaves "foo r".
  const auto backspace = [](EditBuffer& b) { return b.DeleteBackward(false); };
  const auto del = [](EditBuffer& b) { return b.DeleteForward(false); };
  const EditCase cases[] = {
      {"type at caret", "abc", 1, 1, typeX, true, "axbc", 2},
      {"type over selection", "abcd", 1, 3, typeX, true, "axd", 2},
      {"backspace", "abc", 2, 2, backspace, true, "ac", 1},
      {"backspace at start", "abc", 0, 0, backspace, false, "abc", 0},
      {"backspace selection", "abcd", 3, 1, backspace, true, "ad", 1},
      {"backspace whole code point", "a\xF0\x9F\x98\x80", 2, 2, backspace, true, "a", 1},
      {"backspace whole cluster", "xa\xCC\x83", 3, 3, backspace, true, "x", 1},
      {"delete whole cluster", "a\xCC\x83o", 0, 0, del, true, "o", 0},
      {"delete a family emoji", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7.", 0, 0, del, true,
       ".", 0},
      {"delete", "abc", 1, 1, del, true, "ac", 1},
      {"delete at end", "abc", 3, 3, del, false, "abc", 3},
      {"delete selection", "abcd", 1, 3, del, true, "ad", 1},
      {"ctrl+backspace", "foo bar", 6, 6, [](EditBuffer& b) { return b.DeleteBackward(true); },
       true, "foo r", 4},
      {"ctrl+delete", "foo bar", 1, 1, [](EditBuffer& b) { return b.DeleteForward(true); }, true,
       "fbar", 1},
      {"clear selection", "abcd", 0, 2, [](EditBuffer& b) { return b.ClearSelection(); }, true,
       "cd", 0},
      {"clear without selection", "abcd", 2, 2, [](EditBuffer& b) { return b.ClearSelection(); },
       false, "abcd", 2},
      {"paste keeps the first line", "ab", 1, 1, [](EditBuffer& b) { return b.Paste("xy\r\nzz"); },
       true, "axyb", 3},
      {"paste of an empty first line keeps the selection", "abcd", 1, 3,
       [](EditBuffer& b) { return b.Paste("\nline two"); }, false, "abcd", 3},
      {"paste stops at NUL", "", 0, 0,
       [](EditBuffer& b) { return b.Paste(std::string("p\0q", 3)); }, true, "p", 1},
      {"max length cuts a paste to the room left", "abcd", 1, 2,
       [](EditBuffer& b) {
         // Room is the limit less what remains once the selection is gone: "abcd" without its
         // selected b leaves 3, so 6 - 3 = 3 characters of the paste fit.
         b.SetMaxLength(6);
         return b.Paste("123456");
       },
       true, "a123cd", 4},
      {"max length refuses typing when full", "abc", 3, 3,
       [](EditBuffer& b) {
         b.SetMaxLength(3);
         return b.Type("d");
       },
       false, "abc", 3},
      {"max length allows typing over a selection", "abc", 0, 1,
       [](EditBuffer& b) {
         // The text is already at the limit, but the replaced character frees one place, so the
         // key is accepted.
         b.SetMaxLength(3);
         return b.Type("z");
       },
       true, "zbc", 1},
      {"max length below the text keeps it", "abcdef", 6, 6,
       [](EditBuffer& b) {
         // Lowering the limit does not cut text that is already longer, and deleting still works
         // while the result, 5, is above the limit of 2.
         b.SetMaxLength(2);
         return b.DeleteBackward(false);
       },
       true, "abcde", 5},
      {"read-only refuses typing", "abc", 0, 3,
       [](EditBuffer& b) {
         b.SetReadOnly(true);
         return b.Type("x");
       },
       false, "abc", 3},
      {"read-only refuses deleting", "abc", 0, 3,
       [](EditBuffer& b) {
         b.SetReadOnly(true);
         // Each call runs only if the one before it returned false, so a single false result shows
         // that all three refused. The whole text is selected, which gives each of them something
         // to act on.
         return b.DeleteForward(false) || b.ClearSelection() || b.Paste("q");
       },
       false, "abc", 3},
  };
  for (const auto& c : cases) {
    EditBuffer b = Make(c.text, c.anchor, c.caret);
    EXPECT_EQ(c.edit(b), c.changed) << c.name;
    EXPECT_EQ(b.Text(), c.expectText) << c.name;
    EXPECT_EQ(b.Caret(), c.expectCaret) << c.name;
    // Make's SetText leaves the flag clear, so a refused edit has to leave it clear too.
    EXPECT_EQ(b.Modified(), c.changed) << c.name;
  }
}

TEST(EditBufferTest, HugePasteIsClampedToTheDefaultLimit) {
  EditBuffer b;
  // The string must be longer than the default limit, or the length check below would not show any
  // cutting.
  const std::string huge(8 * 1024 * 1024, 'a');
  EXPECT_TRUE(b.Paste(huge));
  EXPECT_EQ(b.Length(), EditBuffer::kDefaultTextLimit);
  EXPECT_FALSE(b.Type("b"));
  b.SetMaxLength(EditBuffer::kDefaultTextLimit + 10);
  // The buffer was full and the limit grew by 10, so just 10 more characters go in, and a paste
  // that is cut still returns true.
  EXPECT_TRUE(b.Paste(huge));
  EXPECT_EQ(b.Length(), EditBuffer::kDefaultTextLimit + 10);
}

TEST(EditBufferTest, UndoRestoresTextAndSelectionAndUndoAgainRedoes) {
  EditBuffer b = Make("exemplo 1", 0, 7);
  EXPECT_FALSE(b.CanUndo());
  // The first key replaces the selected "exemplo" and the next two join its step, so one Undo
  // brings back both the word and its selection.
  b.Type("n");
  b.Type("o");
  b.Type("v");
  EXPECT_EQ(b.Text(), "nov 1");
  ASSERT_TRUE(b.CanUndo());
  EXPECT_TRUE(b.Undo());  // the typed run is one step
  EXPECT_EQ(b.Text(), "exemplo 1");
  EXPECT_EQ(b.SelText(), "exemplo");
  // There is one step of history, and a second Undo goes forward again, to the caret after "nov".
  EXPECT_TRUE(b.Undo());
  EXPECT_EQ(b.Text(), "nov 1");
  EXPECT_EQ(b.Caret(), 3);
  EXPECT_FALSE(b.HasSelection());
}

// Each row makes its edits and calls Undo once, so afterUndo is the text as it stood before the
// last step began.
TEST(EditBufferTest, UndoStepBoundaries) {
  struct Case {
    const char* name;
    std::function<void(EditBuffer&)> edits;
    std::string afterUndo;
  } const cases[] = {
      {"moving the caret ends a typed run",
       [](EditBuffer& b) {
         b.Type("a");
         b.Type("b");
         // Left and Right bring the caret back to 2, so c lands where it would have anyway; the
         // motion alone splits the run.
         b.Move(Motion::CharLeft, false);
         b.Move(Motion::CharRight, false);
         b.Type("c");
       },
       "ab"},
      {"a paste is a step of its own",
       [](EditBuffer& b) {
         b.Type("a");
         b.Paste("bc");
       },
       "a"},
      {"backspaces form one step",
       [](EditBuffer& b) {
         b.Paste("abcd");
         b.DeleteBackward(false);
         b.DeleteBackward(false);
       },
       "abcd"},
      {"typing after backspacing is a new step",
       [](EditBuffer& b) {
         b.Paste("abcd");
         b.DeleteBackward(false);
         b.Type("x");
       },
       "abc"},
      {"a refused edit keeps the step",
       [](EditBuffer& b) {
         b.Paste("ab");
         // The caret is at the end after the paste, so nothing is deleted, and the saved step must
         // still be the paste.
         b.DeleteForward(false);
       },
       ""},
  };
  for (const auto& c : cases) {
    EditBuffer b;
    c.edits(b);
    EXPECT_TRUE(b.Undo()) << c.name;
    EXPECT_EQ(b.Text(), c.afterUndo) << c.name;
  }
}

TEST(EditBufferTest, SetTextDropsUndoAndModifiedAndReadOnlyCannotUndo) {
  EditBuffer b;
  b.Type("abc");
  EXPECT_TRUE(b.Modified());
  // Read-only mode blocks the undo step without discarding it: CanUndo is true again once the mode
  // is switched off.
  b.SetReadOnly(true);
  EXPECT_FALSE(b.CanUndo());
  EXPECT_FALSE(b.Undo());
  EXPECT_EQ(b.Text(), "abc");
  b.SetReadOnly(false);
  EXPECT_TRUE(b.CanUndo());
  b.SetText("new");
  EXPECT_FALSE(b.CanUndo());
  EXPECT_FALSE(b.Modified());
  EXPECT_EQ(b.Caret(), 0);
  // The limit does not bind text set by the program, so all 15 characters stay.
  b.SetMaxLength(1);
  b.SetText("longer than one");
  EXPECT_EQ(b.Text(), "longer than one");
}

}  // namespace
