// libFuzzer target: the binary reader on arbitrary bytes, and the text reader on the same bytes.
// What reads must write back to the same bytes, and survive the trip through the text form.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Exception.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/TextFormat.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// Text written from a tree reads back, and gives the same text again through either form.
void CheckTextTrip(const stream::Object& tree) {
  std::string text;
  try {
    text = stream::WriteText(tree);
  } catch (const EWriteError&) {
    return;  // a name the text form cannot hold
  }
  stream::Object fromText = stream::ReadText(text);
  Check(stream::WriteText(fromText) == text);
  auto bytes = stream::WriteBinary(fromText);
  Check(stream::WriteText(stream::ReadBinary(bytes)) == text);
}

void FuzzBinary(std::span<const std::uint8_t> data) {
  stream::Object tree;
  std::size_t end = 0;
  try {
    tree = stream::ReadBinary(data, &end);
  } catch (const EReadError&) {
    return;
  }
  Check(end <= data.size());
  auto written = stream::WriteBinary(tree);
  Check(std::span<const std::uint8_t>(written).size() == end &&
        std::equal(written.begin(), written.end(), data.begin()));
  CheckTextTrip(tree);
}

void FuzzText(std::string_view text) {
  stream::Object tree;
  try {
    tree = stream::ReadText(text);
  } catch (const EReadError&) {
    return;
  }
  auto bytes = stream::WriteBinary(tree);
  Check(stream::WriteBinary(stream::ReadBinary(bytes)) == bytes);
  CheckTextTrip(tree);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBinary({data, size});
  FuzzText({reinterpret_cast<const char*>(data), size});
  return 0;
}
