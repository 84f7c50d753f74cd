#pragma once

// What both fuzz targets check of a tree one of the readers accepted.
#include <cstdlib>
#include <string>

#include "platform/core/Exception.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/TextFormat.h"

namespace fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

// Text written from a tree reads back, and gives the same text again through either form.
inline void CheckTextTrip(const stream::Object& tree) {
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

}  // namespace fuzz
