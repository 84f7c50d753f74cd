#pragma once

#include <vector>

struct sd_bus;
struct sd_bus_slot;

namespace a11y {

class AccessibleTree;

inline constexpr const char* kTextInterface = "org.a11y.atspi.Text";
inline constexpr const char* kEditableTextInterface = "org.a11y.atspi.EditableText";

// The Text and EditableText interfaces of the text fields among tree's objects: their text, caret
// and selection read and set, and edits made as the user makes them (read-only fields refuse
// them). The slots go to slots; false when the bus refuses them.
bool AddTextInterfaces(sd_bus* bus, AccessibleTree& tree, std::vector<sd_bus_slot*>& slots);

}  // namespace a11y
