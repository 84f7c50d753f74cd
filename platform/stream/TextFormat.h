#pragma once

#include <string>
#include <string_view>

#include "platform/core/Value.h"
#include "platform/stream/Limits.h"

namespace stream {

// The text form people read and write ("object Form1: TForm1 ... end"). Throws EReadError
// "line L: what is wrong" for malformed text. Strings may be written in UTF-8 inside the quotes
// or as #code points; each takes the kind the binary writer prescribes for its content, and
// integers the smallest kind, so text converts to exactly the bytes our own writer produces.
Object ReadText(std::string_view text);

// Two-space indentation, non-ASCII characters as #code points, long strings split over lines.
// Binary streams written by this program convert to text and back to the same bytes. What the
// text does not show comes back as our writer has it: an integer stored wider than it needs, a
// string in another kind than its content calls for, a Double (as extended), the bits of an
// extended float beyond a double and NaN payloads, the inherited flag beside inline, an
// identifier spelled True, False or nil. Throws EWriteError for names the text form cannot
// hold (not an identifier, or a word of its syntax such as "end").
std::string WriteText(const Object& root);

}  // namespace stream
