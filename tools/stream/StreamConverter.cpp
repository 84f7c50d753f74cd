// comandos-stream: converts a component stream between its binary form ("TPF0") and its text
// form, or checks one.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/Utf8.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/TextFormat.h"

namespace {

// Far above any window description or layout file; the tree read from a stream takes a few
// hundred bytes a value, so the cap also bounds the memory a damaged file can claim.
constexpr std::size_t kMaxInput = 16u << 20;

const char kUsage[] =
    "Usage:\n"
    "  comandos-stream totext IN [OUT]    write IN in text form, to OUT or standard output\n"
    "  comandos-stream tobinary IN [OUT]  write IN as a binary stream, to OUT or standard output\n"
    "  comandos-stream check IN           silent when IN converts to text and that text back to\n"
    "                                     a binary stream, else one line saying what is wrong\n"
    "                                     and where\n"
    "  comandos-stream --help             show this\n"
    "  comandos-stream --version          show the version\n"
    "\n"
    "IN may be in either form: a binary stream begins with \"TPF0\", anything else is read as\n"
    "text. Binary streams written by comandos convert to text and back to the same bytes; one\n"
    "written by another program may store a value in a kind the text form does not show (an\n"
    "integer wider than it needs, say), which comes back in the kind comandos writes.\n"
    "\n"
    "Exit status: 0 on success, 1 when IN cannot be read, is damaged or cannot be converted,\n"
    "2 on wrong usage.\n";

// A failure already worded for the user.
struct Failure {
  std::string message;
};

// What a message quotes from a file (or a file's name) as a terminal may show it: control
// characters, DEL and bytes that are no UTF-8 would be taken as commands (a class name that
// begins "ESC ] 0 ;" sets the terminal's title), so they appear as \xHH, and a backslash as
// two.
std::string Printable(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const char32_t c = core::DecodeUtf8(text, pos);
    const std::string_view bytes = text.substr(start, pos - start);
    const bool invalid = c == core::kReplacementCharacter && bytes != "\xEF\xBF\xBD";
    if (c == '\\') {
      out += "\\\\";
    } else if (invalid || c < 0x20 || (c >= 0x7F && c < 0xA0)) {
      for (unsigned char b : bytes) {
        out += "\\x";
        out += kHex[b >> 4];
        out += kHex[b & 15];
      }
    } else {
      out += bytes;
    }
  }
  return out;
}

// Reads the file in 64 KiB chunks instead of asking for its size first, so pipes work as input
// too.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw Failure{"cannot open " + path + ": " + std::strerror(errno)};
  std::vector<std::uint8_t> data;
  std::uint8_t chunk[65536];
  std::size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // Tested before the chunk is added, so data never holds more than kMaxInput bytes; a file of
    // exactly 16 MiB still passes.
    if (data.size() + n > kMaxInput) {
      std::fclose(f);
      throw Failure{path + " is larger than " + std::to_string(kMaxInput >> 20) + " MiB"};
    }
    data.insert(data.end(), chunk, chunk + n);
  }
  // fread returns 0 both at the end and on an error, and only ferror tells them apart. On Linux a
  // directory, for instance, opens without complaint and fails at the first read. The flag and
  // errno are taken before fclose, which ends the use of f and may change errno.
  bool failed = std::ferror(f);
  int error = errno;
  std::fclose(f);
  if (failed) throw Failure{"cannot read " + path + ": " + std::strerror(error)};
  return data;
}

// An empty path stands for standard output. The binary flag matters only there, to keep raw bytes
// off a terminal; a redirect or a pipe is accepted.
void WriteOutput(const std::string& path, std::string_view bytes, bool binary) {
  if (path.empty()) {
    if (binary && isatty(STDOUT_FILENO)) {
      throw Failure{"not writing binary data to a terminal; give an output file"};
    }
    // stdio buffers the bytes, so fwrite can succeed on a full disk; the flush brings such an
    // error out while it can still be reported.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
      throw Failure{std::string("cannot write to standard output: ") + std::strerror(errno)};
    }
    return;
  }
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw Failure{"cannot create " + path + ": " + std::strerror(errno)};
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  int error = errno;
  // fclose stands first in the condition so that the file is closed even when the write fell
  // short, and a failure of either one counts.
  ok = std::fclose(f) == 0 && ok;
  if (!ok) throw Failure{"cannot write " + path + ": " + std::strerror(error)};
}

// The size is tested first so that memcmp stays inside the data; input shorter than four bytes is
// therefore read as text.
bool IsBinary(const std::vector<std::uint8_t>& data) {
  return data.size() >= 4 && std::memcmp(data.data(), "TPF0", 4) == 0;
}

struct Input {
  stream::Object tree;
  bool binary = false;
};

// The content picks the parser, not the command or the file name. The raw bytes stay with the
// caller in data, and a parse error is reworded as a Failure that starts with the path.
Input Read(const std::string& path, std::vector<std::uint8_t>& data) {
  data = ReadFile(path);
  Input in;
  in.binary = IsBinary(data);
  try {
    if (in.binary) {
      in.tree = stream::ReadBinary(data);
    } else {
      in.tree = stream::ReadText(
          std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
    }
  } catch (const EReadError& e) {
    throw Failure{path + ": " + e.Message()};
  }
  return in;
}

// Silent when the stream is sound, like any checker meant for scripts; what is wrong goes to
// standard error through the caller's Failure. Sound means what totext would write, tobinary
// would turn back into a binary stream: a stream that reads but cannot be converted is not.
int Check(const std::string& path) {
  std::vector<std::uint8_t> data;
  const Input in = Read(path, data);
  try {
    stream::WriteBinary(stream::ReadText(stream::WriteText(in.tree)));
  } catch (const EFilerError& e) {
    throw Failure{path + ": " + e.Message()};
  }
  return 0;
}

// The input is read and closed, and the result is complete in memory, before WriteOutput opens
// anything. A damaged input thus leaves an existing output file untouched, and IN and OUT may be
// the same path. Since Read accepts both forms, totext on a text file writes it out anew as text.
int Convert(bool toText, const std::string& inPath, const std::string& outPath) {
  std::vector<std::uint8_t> data;
  Input in = Read(inPath, data);
  try {
    if (toText) {
      WriteOutput(outPath, stream::WriteText(in.tree), false);
    } else {
      auto bytes = stream::WriteBinary(in.tree);
      WriteOutput(outPath,
                  std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                  true);
    }
  } catch (const EWriteError& e) {
    throw Failure{inPath + ": " + e.Message()};
  }
  return 0;
}

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::puts("comandos-stream " COMANDOS_VERSION);
    return 0;
  }
  try {
    if (args.size() == 2 && args[0] == "check") return Check(args[1]);
    if ((args.size() == 2 || args.size() == 3) && (args[0] == "totext" || args[0] == "tobinary")) {
      return Convert(args[0] == "totext", args[1], args.size() == 3 ? args[2] : "");
    }
  } catch (const Failure& f) {
    std::fprintf(stderr, "%s\n", Printable(f.message).c_str());
    return 1;
  }
  return Usage();
}
