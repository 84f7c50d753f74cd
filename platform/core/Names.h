#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Names of components, classes, properties and identifiers in the stream: ASCII, compared
// without regard to letter case.
bool SameName(std::string_view a, std::string_view b) noexcept;
// The form a name is looked up by: ASCII lower case.
std::string NameKey(std::string_view name);
// Hashing and comparing as SameName does, for maps searched by a name as it is spelt, without
// making its key first. The hash looks at the length and three letters only: fit for maps of the
// program's own names (a class's properties), where a name read from a file is only looked up.
// Names from outside as keys could share one hash by the thousand; such a map hashes whole names.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view name) const noexcept;
};
struct SameNameAs {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return SameName(a, b); }
};
// A letter or "_", then letters, digits and "_".
bool IsValidIdent(std::string_view name);
