// libFuzzer target: the text reader on arbitrary text. Whatever it accepts the binary form
// holds (the writer throws for anything it could not, which ends the run as a crash would), and
// the text written from it reads back to the same tree.
#include <cstdint>
#include <string_view>

#include "FuzzChecks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  stream::Object tree;
  try {
    tree = stream::ReadText({reinterpret_cast<const char*>(data), size});
  } catch (const EReadError&) {
    return 0;
  }
  const auto bytes = stream::WriteBinary(tree);
  fuzz::Check(stream::WriteBinary(stream::ReadBinary(bytes)) == bytes);
  // Nothing the text form reads is beyond what it writes.
  const std::string text = stream::WriteText(tree);
  fuzz::Check(stream::WriteBinary(stream::ReadText(text)) == bytes);
  fuzz::CheckTextTrip(tree);
  return 0;
}
