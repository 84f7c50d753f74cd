#include "resources/Resources.h"

#include <algorithm>
#include <cctype>

#include "resources/ResourceTable.h"

namespace resources {

namespace {

// Resource names are found whatever the case of their letters, as the platform finds them.
bool SameName(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

std::span<const std::uint8_t> FindData(std::string_view name) {
  for (const NamedData& entry : DataTable()) {
    if (SameName(entry.name, name)) return entry.bytes;
  }
  return {};
}

std::span<const IconImage> FindIcon(std::string_view name) {
  for (const NamedIcon& entry : IconTable()) {
    if (SameName(entry.name, name)) return entry.images;
  }
  return {};
}

}  // namespace resources
