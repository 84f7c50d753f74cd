/*
 * Keeps a command's extra shortcuts and converts them to and from a list of texts. Reading goes
 * through TextToShortCut and Add, and writing through ShortCutToText, so both directions share one
 * set of key names.
 */
#include "commands/ShortCutList.h"

#include <algorithm>

#include "commands/ShortCuts.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"

namespace {

void ReadStrings(TShortCutList& list, const stream::Value& v) {
  if (v.kind != stream::ValueKind::List) throw EReadError("Invalid property value");
  list.Clear();
  for (const stream::Value& item : v.list) {
    const TShortCut shortCut = TextToShortCut(property_value::ReadString(item));
    if (shortCut == 0) throw EReadError("Invalid property value");
    list.Add(shortCut);
  }
}

std::optional<stream::Value> WriteStrings(const TShortCutList& list) {
  if (list.Count() == 0) return std::nullopt;
  std::vector<stream::Value> texts;
  for (TShortCut shortCut : list.ShortCuts())
    texts.push_back(stream::Value::Str(ShortCutToText(shortCut)));
  return stream::Value::ListOf(std::move(texts));
}

}  // namespace

COMANDOS_REGISTER_PERSISTENT(TShortCutList, TPersistent, [](PropertyTable<TShortCutList>& p) {
  p.Defined("Strings", &ReadStrings, &WriteStrings);
})

void TShortCutList::Add(TShortCut shortCut) {
  // Add skips a shortcut without a text because WriteStrings would store an empty string, which
  // ReadStrings could not turn back into a key.
  if (!ShortCutToText(shortCut).empty() && !Contains(shortCut)) shortCuts_.push_back(shortCut);
}

bool TShortCutList::Contains(TShortCut shortCut) const {
  // 0 means no shortcut, so it never matches.
  return shortCut != 0 && std::ranges::find(shortCuts_, shortCut) != shortCuts_.end();
}
