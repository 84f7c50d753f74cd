#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Exception.h"
#include "platform/core/Persistent.h"

COMANDOS_EXCEPTION(EListError, Exception);

// The rows of a list box or drop-down list: texts, each with an object the program may attach
// (a command, a bar entry). Stored as the nested object "Items" whose "Strings" are a list of
// strings. The control showing the rows hears every change so that it can keep its per-row
// state (selection, check marks) in step.
class TStrings : public TPersistent {
  COMANDOS_CLASS(TStrings, TPersistent)
 public:
  struct Change {
    enum Kind {
      Inserted,  // a row came at index
      Deleted,   // the row at index went
      Updated,   // the text or object of the row at index changed
      Reset,     // every row may have changed (cleared, sorted, assigned)
    };
    Kind kind;
    int index;
  };

  TStrings() = default;
  TStrings(const TStrings&) = delete;
  TStrings& operator=(const TStrings&) = delete;

  int Count() const { return static_cast<int>(rows_.size()); }
  bool Empty() const { return rows_.empty(); }
  // Index errors throw EListError "List index out of bounds (i)".
  const std::string& Strings(int i) const;
  const std::string& operator[](int i) const { return Strings(i); }
  void SetString(int i, std::string text);
  TPersistent* Objects(int i) const;
  void SetObject(int i, TPersistent* object);

  // Returns where the row went: the end, or its sorted place while Sorted.
  int Add(std::string text, TPersistent* object = nullptr);
  // Inserting by position into a sorted list throws EListError.
  void Insert(int i, std::string text, TPersistent* object = nullptr);
  void Delete(int i);
  void Clear();
  // Case-insensitive for ASCII letters, as the platform compares names; -1 when absent.
  int IndexOf(std::string_view text) const;
  int IndexOfObject(const TPersistent* object) const;
  // Type-ahead: the first row after row `after` (round from the top) whose text starts with the
  // character typed, letters compared without case; -1 when none does or typed is not one
  // printable character.
  int NextStartingWith(std::string_view typed, int after) const;
  std::vector<std::string> ToVector() const;

  // Kept in ascending order (case-insensitive) while set.
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);

  // Copies the rows of another TStrings.
  void Assign(const TPersistent& source) override;

  // Set by the control that shows the rows.
  void SetOnChange(std::function<void(const Change&)> onChange) { onChange_ = std::move(onChange); }

 private:
  struct Row {
    std::string text;
    TPersistent* object = nullptr;
  };

  void Check(int i) const;
  int SortedPlace(std::string_view text) const;
  void SortRows();
  void Changed(Change::Kind kind, int index) const;

  std::vector<Row> rows_;
  bool sorted_ = false;
  std::function<void(const Change&)> onChange_;
};
