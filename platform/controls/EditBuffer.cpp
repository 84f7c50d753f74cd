#include "platform/controls/EditBuffer.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

#include "platform/core/Graphemes.h"
#include "platform/core/Utf8.h"

namespace {

// Decodes UTF-8 (each bad byte becoming U+FFFD), stopping after maxCount code points, and with
// stopAtLineBreak before the first line break or NUL, so that only what is kept is decoded.
std::u32string Decode(std::string_view s, std::size_t maxCount, bool stopAtLineBreak) {
  std::u32string out;
  for (std::size_t pos = 0; pos < s.size() && out.size() < maxCount;) {
    const char32_t cp = core::DecodeUtf8(s, pos);
    if (stopAtLineBreak && (cp == '\r' || cp == '\n' || cp == 0)) break;
    out.push_back(cp);
  }
  return out;
}

// Word motion stops at the start of each run of word characters and of each run of
// punctuation, passing over blanks, as desktop text fields do ("foo.bar" is three stops).
enum class CharClass { Blank, Punctuation, Word };

CharClass ClassOf(char32_t c) {
  if (c <= 0x20 || c == 0x7F || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
      c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000)
    return CharClass::Blank;
  if (c < 0x80) {
    const bool word =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    return word ? CharClass::Word : CharClass::Punctuation;
  }
  // Latin-1 signs (but not the ordinal and micro letters), the multiplication and division
  // signs, general punctuation (dashes, quotes, ellipsis) and the ideographic comma and stops.
  if ((c >= 0xA1 && c <= 0xBF && c != 0xAA && c != 0xB5 && c != 0xBA) || c == 0xD7 || c == 0xF7 ||
      (c >= 0x2010 && c <= 0x205E) || (c >= 0x3001 && c <= 0x3003))
    return CharClass::Punctuation;
  return CharClass::Word;
}

}  // namespace

std::string EditBuffer::Text() const {
  return TextRange(0, Length());
}

std::string EditBuffer::TextRange(int from, int to) const {
  from = Clamp(from);
  to = Clamp(to);
  std::string out;
  for (int i = from; i < to; ++i) core::AppendUtf8(out, text_[i]);
  return out;
}

void EditBuffer::SetText(std::string_view utf8) {
  text_ = Decode(utf8, utf8.size(), false);
  boundariesValid_ = false;
  anchor_ = caret_ = 0;
  undo_.reset();
  group_ = Group::None;
  modified_ = false;
}

int EditBuffer::SelStart() const {
  return std::min(anchor_, caret_);
}

int EditBuffer::SelLength() const {
  return std::abs(caret_ - anchor_);
}

std::string EditBuffer::SelText() const {
  return TextRange(SelStart(), SelEnd());
}

void EditBuffer::Select(int anchor, int caret) {
  SetSelection(anchor, caret);
}

void EditBuffer::SetSelLength(int length) {
  const int start = SelStart();
  SetSelection(start, start + std::max(length, 0));
}

std::pair<int, int> EditBuffer::WordAt(int index) const {
  if (text_.empty()) return {0, 0};
  index = std::clamp(index, 0, Length() - 1);
  const CharClass c = ClassOf(text_[index]);
  int from = index, to = index + 1;
  while (from > 0 && ClassOf(text_[from - 1]) == c) --from;
  while (to < Length() && ClassOf(text_[to]) == c) ++to;
  return {from, to};
}

void EditBuffer::SelectWordAt(int index) {
  const auto [from, to] = WordAt(index);
  SetSelection(from, to);
}

void EditBuffer::Move(Motion motion, bool extend) {
  int target = caret_;
  switch (motion) {
    case Motion::CharLeft:
      // Without Shift a selection collapses to the end the arrow points at.
      target = !extend && HasSelection() ? SelStart() : ClusterLeftOf(caret_);
      break;
    case Motion::CharRight:
      target = !extend && HasSelection() ? SelEnd() : ClusterRightOf(caret_);
      break;
    case Motion::WordLeft:
      target = WordLeftOf(caret_);
      break;
    case Motion::WordRight:
      target = WordRightOf(caret_);
      break;
    case Motion::Home:
      target = 0;
      break;
    case Motion::End:
      target = Length();
      break;
  }
  MoveTo(target, extend);
}

void EditBuffer::MoveTo(int pos, bool extend) {
  SetSelection(extend ? anchor_ : pos, pos);
}

int EditBuffer::WordLeftOf(int pos) const {
  pos = Clamp(pos);
  while (pos > 0 && ClassOf(text_[pos - 1]) == CharClass::Blank) --pos;
  if (pos == 0) return 0;
  const CharClass c = ClassOf(text_[pos - 1]);
  while (pos > 0 && ClassOf(text_[pos - 1]) == c) --pos;
  return pos;
}

int EditBuffer::WordRightOf(int pos) const {
  pos = Clamp(pos);
  if (pos == Length()) return pos;
  const CharClass c = ClassOf(text_[pos]);
  if (c != CharClass::Blank)
    while (pos < Length() && ClassOf(text_[pos]) == c) ++pos;
  while (pos < Length() && ClassOf(text_[pos]) == CharClass::Blank) ++pos;
  return pos;
}

const std::vector<std::size_t>& EditBuffer::Boundaries() const {
  if (!boundariesValid_) {
    boundaries_ = core::GraphemeBoundaries(text_);
    boundariesValid_ = true;
  }
  return boundaries_;
}

int EditBuffer::ClusterLeftOf(int pos) const {
  const std::vector<std::size_t>& b = Boundaries();
  const auto it = std::lower_bound(b.begin(), b.end(), static_cast<std::size_t>(Clamp(pos)));
  return it == b.begin() ? 0 : static_cast<int>(*(it - 1));
}

int EditBuffer::ClusterRightOf(int pos) const {
  const std::vector<std::size_t>& b = Boundaries();
  const auto it = std::upper_bound(b.begin(), b.end(), static_cast<std::size_t>(Clamp(pos)));
  return it == b.end() ? Length() : static_cast<int>(*it);
}

bool EditBuffer::Type(std::string_view utf8) {
  return Insert(utf8, Group::Typing);
}

bool EditBuffer::Paste(std::string_view utf8) {
  return Insert(utf8, Group::None);
}

bool EditBuffer::DeleteBackward(bool byWord) {
  if (HasSelection()) return ClearSelection();
  if (caret_ == 0) return false;
  return DeleteRange(byWord ? WordLeftOf(caret_) : ClusterLeftOf(caret_), caret_, Group::Backward);
}

bool EditBuffer::DeleteForward(bool byWord) {
  if (HasSelection()) return ClearSelection();
  if (caret_ == Length()) return false;
  return DeleteRange(caret_, byWord ? WordRightOf(caret_) : ClusterRightOf(caret_), Group::Forward);
}

bool EditBuffer::ClearSelection() {
  return HasSelection() && DeleteRange(SelStart(), SelEnd(), Group::None);
}

bool EditBuffer::Undo() {
  if (!CanUndo()) return false;
  Snapshot current{text_, anchor_, caret_};
  text_ = std::move(undo_->text);
  boundariesValid_ = false;
  anchor_ = undo_->anchor;
  caret_ = undo_->caret;
  undo_ = std::move(current);
  group_ = Group::None;
  modified_ = true;
  return true;
}

void EditBuffer::ClearUndo() {
  undo_.reset();
  group_ = Group::None;
}

// A single-line field keeps what comes before the first line break of inserted text, as the
// desktop's single-line edit does with a pasted paragraph; the rest would be invisible on its
// one line. Text is cut to the room MaxLength leaves. When nothing remains to insert, the
// selection stays: an empty clipboard line must not silently delete selected text.
bool EditBuffer::Insert(std::string_view utf8, Group group) {
  if (readOnly_) return false;
  const int limit = maxLength_ > 0 ? maxLength_ : kDefaultTextLimit;
  const int room = limit - (Length() - SelLength());
  if (room <= 0) return false;
  const std::u32string with = Decode(utf8, static_cast<std::size_t>(room), true);
  if (with.empty()) return false;
  return Replace(SelStart(), SelEnd(), with, group);
}

bool EditBuffer::DeleteRange(int from, int to, Group group) {
  if (readOnly_ || from >= to) return false;
  return Replace(from, to, {}, group);
}

bool EditBuffer::Replace(int from, int to, std::u32string_view with, Group group) {
  if (group == Group::None || group != group_ || !undo_) undo_ = Snapshot{text_, anchor_, caret_};
  text_.replace(from, to - from, with);
  boundariesValid_ = false;
  anchor_ = caret_ = from + static_cast<int>(with.size());
  group_ = group;
  modified_ = true;
  return true;
}

void EditBuffer::SetSelection(int anchor, int caret) {
  anchor_ = Clamp(anchor);
  caret_ = Clamp(caret);
  group_ = Group::None;
}

int EditBuffer::Clamp(int pos) const {
  return std::clamp(pos, 0, Length());
}
