#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/core/Value.h"
#include "platform/stream/Limits.h"
#include "platform/stream/ObjectSink.h"

namespace stream {

// Reads "TPF0" and one object. Throws EReadError "offset N: what is wrong" for any malformed
// input; never reads past the data, never allocates more than the remaining bytes justify.
// Reading stops after the root object, as the platform's own reader does: bytes after it are
// ignored; end, when given, receives the offset just past the root.
Object ReadBinary(std::span<const std::uint8_t> data, std::size_t* end = nullptr);
// The same into root (an empty object), which after a failure holds what was read before it:
// the root's class and name, when they were read, and each of its properties read whole.
void ReadBinaryInto(std::span<const std::uint8_t> data, Object& root);

// Writes each value in the kind it holds, so that a stream read and written again is
// byte-identical. Throws EWriteError for what the binary form cannot hold (a name longer than
// 255 bytes, an empty property name, an empty set element) and for what the reader would
// refuse (more values than MaxNodes allows for the stream's size, deeper nesting), so that
// whatever is written can be read again.
std::vector<std::uint8_t> WriteBinary(const Object& root);
// The same for the object produce gives the sink, encoded as it comes, without its tree.
std::vector<std::uint8_t> WriteBinary(const std::function<void(ObjectSink&)>& produce);
// The size of the stream WriteBinary(produce) writes, counted without keeping its bytes; throws
// as WriteBinary does.
std::size_t BinarySize(const std::function<void(ObjectSink&)>& produce);

}  // namespace stream
