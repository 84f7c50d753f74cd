#pragma once

#include <string>
#include <string_view>

#include "platform/stream/Value.h"

namespace stream {

// The text form people read and write ("object Form1: TForm1 ... end"). Throws EReadError
// "line L: what is wrong" for malformed text.
Object ReadText(std::string_view text);
std::string WriteText(const Object& root);

}  // namespace stream
