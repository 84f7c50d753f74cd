#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Whole-file reading and writing for the layout file, which must survive a crash or a full disk
// at any moment of a write, and must never be turned into a way of writing anywhere else.

// The content of the regular file at path. Throws EFOpenError when it cannot be opened, and
// EReadError when it is not a regular file, holds more than maxBytes or a read fails.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t maxBytes);

// Replaces the regular file at path by data in one step: the data goes to a new file in the
// same directory (an unnamed one where the file system has them), is flushed to the disk, and
// only then takes the old file's name. A symbolic link stays a link: the file it names (through
// any chain of links) is replaced, or created when it is missing from a directory that exists.
// The new file keeps the old one's permission bits (and, for the superuser, its owner), or gets
// 0666 less the umask.
//
// Nothing is written, and EFCreateError says why, when the name is not that of a regular file
// (a directory, a device, a pipe, a socket), when links loop or lead into a directory that does
// not exist, or when the file is protected: the user may not write it, nobody may (no write
// permission at all, which the superuser respects too), or it belongs to another user, whose
// file the rename would take over. On any failure the old file is left as it was.
//
// After a successful replace, the temporary files (".NAME.XXXXXX", hidden, and so never taken
// for a user's own "NAME.backup") that an earlier run killed in the middle of its write left
// beside the file are removed: this program's only, and only those older than
// this process, so that another run's write in progress is left alone.
void ReplaceFile(const std::string& path, std::span<const std::uint8_t> data);
