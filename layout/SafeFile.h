#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Whole-file reading and writing for the layout file, which must survive a crash or a full disk
// at any moment of a write.

// The content of the regular file at path. Throws EFOpenError when it cannot be opened, and
// EReadError when it is not a regular file, holds more than maxBytes or a read fails.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t maxBytes);

// Replaces the file at path (following a symbolic link to its target) by data in one step: the
// data goes to a new file beside it, is flushed to the disk, and only then takes the old file's
// name. The new file keeps the old one's permissions, or those the umask leaves for a new file.
// On any failure the temporary file is removed, the old file is left as it was and
// EFCreateError says what went wrong.
void ReplaceFile(const std::string& path, std::span<const std::uint8_t> data);
