#pragma once

// What a layout file left by the program holds, as the tests of the program look at it.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/stream/BinaryFormat.h"

namespace apptest {

// The value of the property name among properties; nullptr when there is none.
inline const stream::Value* Find(const std::vector<stream::Property>& properties,
                                 const std::string& name) {
  for (const stream::Property& p : properties)
    if (p.name == name) return &p.value;
  return nullptr;
}

// The commands of the toolbar's entry in a layout file, in order.
inline std::vector<std::string> ToolbarCommands(const std::string& file) {
  const stream::Object manager =
      stream::ReadBinary(std::vector<std::uint8_t>(file.begin(), file.end()));
  std::vector<std::string> commands;
  const stream::Value* entries = Find(manager.properties, "ActionBars");
  if (!entries) return commands;
  for (const stream::CollectionItem& entry : entries->items) {
    const stream::Value* bar = Find(entry.properties, "ActionBar");
    if (!bar || bar->text != "Form1.ActionToolBar1") continue;
    if (const stream::Value* items = Find(entry.properties, "Items"))
      for (const stream::CollectionItem& item : items->items) {
        const stream::Value* action = Find(item.properties, "Action");
        commands.push_back(action ? action->text : "");
      }
  }
  return commands;
}

}  // namespace apptest
