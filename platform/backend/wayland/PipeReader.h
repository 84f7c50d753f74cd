#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace backend {

class WaylandWaitSource;

// How long another program may take to write what it was asked for.
struct PipeLimits {
  std::size_t maxBytes;  // what comes beyond is left unread
  int idleMs;            // a writer that writes nothing for this long has failed
  int totalMs;           // nor may it trickle for longer than this in all
};

// What another program writes into fd until it closes its end; none when it fails the limits
// (or the pipe fails). A text that reaches maxBytes is cut there, and the writer is left to
// find the pipe closed. While it waits, serve (when given) goes on with our own transfers to
// others. fd stays open; the caller closes it.
std::optional<std::string> ReadPipe(int fd, const PipeLimits& limits,
                                    WaylandWaitSource* serve = nullptr);

}  // namespace backend
