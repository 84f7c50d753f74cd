#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/stream/Value.h"

namespace stream {

// Reads "TPF0" and one object. Throws EReadError "offset N: what is wrong" for any malformed
// input; never reads past the data, never allocates more than the remaining bytes justify.
Object ReadBinary(std::span<const std::uint8_t> data);
std::vector<std::uint8_t> WriteBinary(const Object& root);

}  // namespace stream
