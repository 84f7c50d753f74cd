/*
 * Keeps the rows in one vector and reports changes to a single listener, after the vector has been
 * updated, so the listener can read the new state. While sorted, Add picks the place by binary
 * search, which relies on SetString, Assign and SetSorted keeping the order too. Streaming goes
 * through ReadStrings and WriteStrings, which carry the texts but not the attached objects.
 */
#include "platform/controls/Strings.h"

#include <algorithm>

#include "platform/core/Names.h"
#include "platform/core/PropertyTable.h"
#include "platform/core/Utf8.h"

namespace {

void ReadStrings(TStrings& strings, const stream::Value& v) {
  if (v.kind != stream::ValueKind::List) throw EReadError("Invalid property value");
  // Read whole before anything changes, so that a bad entry leaves the rows as they were.
  std::vector<std::string> texts;
  texts.reserve(v.list.size());
  for (const stream::Value& item : v.list) texts.push_back(property_value::ReadString(item));
  strings.Clear();
  for (std::string& text : texts) strings.Add(std::move(text));
}

// An empty list yields no value at all rather than an empty one.
std::optional<stream::Value> WriteStrings(const TStrings& strings) {
  if (strings.Empty()) return std::nullopt;
  std::vector<stream::Value> list;
  for (const std::string& text : strings.ToVector()) list.push_back(stream::Value::Str(text));
  return stream::Value::ListOf(std::move(list));
}

bool LessIgnoringCase(std::string_view a, std::string_view b) {
  return NameKey(a) < NameKey(b);
}

}  // namespace

COMANDOS_REGISTER_PERSISTENT(TStrings, TPersistent, [](PropertyTable<TStrings>& p) {
  p.Defined("Strings", &ReadStrings, &WriteStrings);
})

void TStrings::Check(int i) const {
  if (i < 0 || i >= Count())
    throw EListError("List index out of bounds (" + std::to_string(i) + ")");
}

// For Deleted the index is where the row was; for Reset it is -1 and names no row.
void TStrings::Changed(Change::Kind kind, int index) const {
  if (onChange_) onChange_(Change{kind, index});
}

// The reference points into the row storage, so adding, deleting or sorting rows can invalidate
// it.
const std::string& TStrings::Strings(int i) const {
  Check(i);
  return rows_[i].text;
}

void TStrings::SetString(int i, std::string text) {
  Check(i);
  if (sorted_) {
    // The row keeps its object and moves to where its new text sorts.
    TPersistent* object = rows_[i].object;
    // The listener hears Deleted and then Inserted, not Updated, even when the row lands at the
    // same index. The object is read beforehand because Delete drops the row; the object itself
    // isn't destroyed.
    Delete(i);
    Add(std::move(text), object);
    return;
  }
  rows_[i].text = std::move(text);
  Changed(Change::Updated, i);
}

TPersistent* TStrings::Objects(int i) const {
  Check(i);
  return rows_[i].object;
}

void TStrings::SetObject(int i, TPersistent* object) {
  Check(i);
  rows_[i].object = object;
  Changed(Change::Updated, i);
}

// With rows "Ant", "bee", "Cat", adding "BEE" gives 2: behind its equal, before "Cat".
int TStrings::SortedPlace(std::string_view text) const {
  // After equal rows, so that rows added in order keep it.
  auto it = std::upper_bound(
      rows_.begin(), rows_.end(), text,
      [](std::string_view t, const Row& r) { return LessIgnoringCase(t, r.text); });
  return static_cast<int>(it - rows_.begin());
}

int TStrings::Add(std::string text, TPersistent* object) {
  const int at = sorted_ ? SortedPlace(text) : Count();
  rows_.insert(rows_.begin() + at, Row{std::move(text), object});
  Changed(Change::Inserted, at);
  return at;
}

void TStrings::Insert(int i, std::string text, TPersistent* object) {
  if (sorted_) throw EListError("Operation not allowed on sorted list");
  // An index equal to Count appends, which Check alone would reject.
  if (i != Count()) Check(i);
  rows_.insert(rows_.begin() + i, Row{std::move(text), object});
  Changed(Change::Inserted, i);
}

void TStrings::Delete(int i) {
  Check(i);
  rows_.erase(rows_.begin() + i);
  Changed(Change::Deleted, i);
}

void TStrings::Clear() {
  if (rows_.empty()) return;
  rows_.clear();
  Changed(Change::Reset, -1);
}

int TStrings::IndexOf(std::string_view text) const {
  for (int i = 0; i < Count(); ++i)
    if (SameName(rows_[i].text, text)) return i;
  return -1;
}

int TStrings::IndexOfObject(const TPersistent* object) const {
  for (int i = 0; i < Count(); ++i)
    if (rows_[i].object == object) return i;
  return -1;
}

// The search starts below the given row and tries that row last, so repeated typing cycles through
// the matches. With 3 rows and after = 2, the order is 0, 1, 2; with -1 it is the same.
int TStrings::NextStartingWith(std::string_view typed, int after) const {
  std::size_t pos = 0;
  const char32_t ch = core::DecodeUtf8(typed, pos);
  // Decoding must consume the whole input, otherwise more than one character was typed.
  if (ch <= ' ' || pos != typed.size() || rows_.empty()) return -1;
  // Folds ASCII letters alone; other characters must match exactly.
  auto fold = [](char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; };
  const int n = Count();
  for (int step = 1; step <= n; ++step) {
    const int i = ((std::max(after, -1) + step) % n + n) % n;
    const std::string& text = rows_[i].text;
    std::size_t at = 0;
    if (!text.empty() && fold(core::DecodeUtf8(text, at)) == fold(ch)) return i;
  }
  return -1;
}

std::vector<std::string> TStrings::ToVector() const {
  std::vector<std::string> texts;
  texts.reserve(rows_.size());
  for (const Row& r : rows_) texts.push_back(r.text);
  return texts;
}

// Turning sorting off leaves the rows in their present order and notifies nobody, since no row
// moves.
void TStrings::SetSorted(bool v) {
  if (v == sorted_) return;
  sorted_ = v;
  if (!v) return;
  SortRows();
  Changed(Change::Reset, -1);
}

// Stable, so rows differing only in case keep their relative order, matching what SortedPlace does
// for single additions.
void TStrings::SortRows() {
  std::stable_sort(rows_.begin(), rows_.end(),
                   [](const Row& a, const Row& b) { return LessIgnoringCase(a.text, b.text); });
}

void TStrings::Assign(const TPersistent& source) {
  const auto* other = dynamic_cast<const TStrings*>(&source);
  if (!other) {
    TPersistent::Assign(source);
    return;
  }
  if (other == this) return;
  // Texts and object pointers are copied, but this list keeps its own sorted setting and listener,
  // hence the sort when the source may be in another order.
  rows_ = other->rows_;
  if (sorted_) SortRows();
  Changed(Change::Reset, -1);
}
