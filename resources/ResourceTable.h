#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "resources/Resources.h"

// The tables that the resource compiler generates and Resources.cpp searches.
namespace resources {

struct NamedData {
  std::string_view name;
  std::span<const std::uint8_t> bytes;
};

struct NamedIcon {
  std::string_view name;
  std::span<const IconImage> images;
};

std::span<const NamedData> DataTable();
std::span<const NamedIcon> IconTable();

}  // namespace resources
