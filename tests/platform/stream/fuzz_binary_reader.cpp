// libFuzzer target: the binary reader on arbitrary bytes. What reads must write back to the same
// bytes, and survive the trip through the text form.
#include <algorithm>
#include <cstdint>
#include <span>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  stream::Object tree;
  std::size_t end = 0;
  try {
    tree = stream::ReadBinary(bytes, &end);
  } catch (const EReadError&) {
    return 0;
  }
  fuzz::Check(end <= size);
  const auto written = stream::WriteBinary(tree);
  fuzz::Check(written.size() == end && std::equal(written.begin(), written.end(), bytes.begin()));
  fuzz::CheckTextTrip(tree);
  return 0;
}
