#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The editing model of a single-line text field: the text as code points, the caret and the
// selection anchor, and one step of undo. It knows nothing of keys, pixels or the clipboard; the
// field maps its input onto these operations. Positions are code-point offsets, 0 to Length();
// the caret moves and deletes by grapheme cluster, what the user sees as one character (a letter
// with its combining marks stays whole).
class EditBuffer {
 public:
  // How many code points the user can put into a field without a MaxLength, so that pasting a
  // huge clipboard stays bounded in time and memory.
  static constexpr int kDefaultTextLimit = 65536;

  enum class Motion { CharLeft, CharRight, WordLeft, WordRight, Home, End };

  const std::u32string& CodePoints() const { return text_; }
  int Length() const { return static_cast<int>(text_.size()); }
  std::string Text() const;
  std::string TextRange(int from, int to) const;  // [from, to), clamped
  // The program sets the text: no length limit applies (the program may set more than the user
  // may type), the caret goes to the start, the undo step is dropped and the text is unmodified.
  // Line breaks are kept as they are; the field shows them on its one line.
  void SetText(std::string_view utf8);

  int Caret() const { return caret_; }
  int Anchor() const { return anchor_; }
  int SelStart() const;
  int SelLength() const;
  int SelEnd() const { return SelStart() + SelLength(); }
  bool HasSelection() const { return caret_ != anchor_; }
  std::string SelText() const;

  // Selection changes; positions are clamped to the text.
  void Select(int anchor, int caret);
  void SetSelStart(int pos) { Select(pos, pos); }
  void SetSelLength(int length);  // from SelStart
  void SelectAll() { Select(0, Length()); }
  // The run of word characters, punctuation or blanks that holds the character at index, as
  // [first, second); empty at 0 in an empty text.
  std::pair<int, int> WordAt(int index) const;
  void SelectWordAt(int index);
  // Moves the caret; extend keeps the anchor (Shift), otherwise the selection collapses.
  void Move(Motion motion, bool extend);
  void MoveTo(int pos, bool extend);
  // Where Ctrl+Left and Ctrl+Right go from pos.
  int WordLeftOf(int pos) const;
  int WordRightOf(int pos) const;
  // The grapheme cluster boundary before and after pos (pos itself at either end).
  int ClusterLeftOf(int pos) const;
  int ClusterRightOf(int pos) const;

  // Edits return whether the text changed; every one is refused while read-only.
  // Typing: consecutive characters typed at the caret form one undo step.
  bool Type(std::string_view utf8);
  // Pasting: one undo step of its own.
  bool Paste(std::string_view utf8);
  // Backspace and Delete remove the selection if there is one, else the cluster (or with
  // byWord, the word as Ctrl+Left/Right would pass it) before or after the caret.
  bool DeleteBackward(bool byWord);
  bool DeleteForward(bool byWord);
  bool ClearSelection();

  // One step: undo restores the text and selection before the last change; undoing again
  // restores the change.
  bool CanUndo() const { return undo_.has_value() && !readOnly_; }
  bool Undo();
  void ClearUndo();

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  // 0 is no limit (kDefaultTextLimit then applies to what the user inserts). Lowering it keeps
  // text already there.
  int MaxLength() const { return maxLength_; }
  void SetMaxLength(int maxLength) { maxLength_ = maxLength < 0 ? 0 : maxLength; }
  // Set by every change the user makes, cleared by SetText.
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }

 private:
  enum class Group { None, Typing, Backward, Forward };
  struct Snapshot {
    std::u32string text;
    int anchor = 0;
    int caret = 0;
  };

  bool Insert(std::string_view utf8, Group group);
  bool Replace(int from, int to, std::u32string_view with, Group group);
  bool DeleteRange(int from, int to, Group group);
  void SetSelection(int anchor, int caret);
  int Clamp(int pos) const;

  const std::vector<std::size_t>& Boundaries() const;

  std::u32string text_;
  mutable std::vector<std::size_t> boundaries_;  // of the clusters, made when needed
  mutable bool boundariesValid_ = false;
  int anchor_ = 0;
  int caret_ = 0;
  std::optional<Snapshot> undo_;
  // The kind of the last edit, while further edits of that kind at the caret join its undo step.
  Group group_ = Group::None;
  bool readOnly_ = false;
  int maxLength_ = 0;
  bool modified_ = false;
};
