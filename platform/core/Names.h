#pragma once

#include <string>
#include <string_view>

// Names of components, classes, properties and identifiers in the stream: ASCII, compared
// without regard to letter case.
bool SameName(std::string_view a, std::string_view b);
// The form a name is looked up by: ASCII lower case.
std::string NameKey(std::string_view name);
// A letter or "_", then letters, digits and "_".
bool IsValidIdent(std::string_view name);
