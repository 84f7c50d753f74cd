/*
 * Reads what another program writes into a pipe, under a size limit and two deadlines, without
 * blocking on the pipe. Each round waits in one poll call for the pipe and for the descriptors
 * serve adds, lets serve handle its own, then reads what the pipe has.
 */
#include "platform/backend/wayland/PipeReader.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <span>
#include <vector>

#include "platform/backend/MonotonicClock.h"
#include "platform/backend/wayland/WaylandWaitSource.h"

namespace backend {

std::optional<std::string> ReadPipe(int fd, const PipeLimits& limits, WaylandWaitSource* serve) {
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return std::nullopt;
  std::string bytes;
  const std::uint64_t giveUp = MonotonicMs() + static_cast<std::uint64_t>(limits.totalMs);
  std::uint64_t idleUntil = MonotonicMs() + static_cast<std::uint64_t>(limits.idleMs);
  std::vector<pollfd> fds;
  for (;;) {
    const std::uint64_t now = MonotonicMs();
    // Tested before the unsigned subtraction below, which would wrap once a deadline had passed.
    if (now >= std::min(giveUp, idleUntil)) return std::nullopt;
    fds.assign(1, {fd, POLLIN, 0});
    if (serve) serve->AddWaits(fds);
    poll(fds.data(), fds.size(), static_cast<int>(std::min(giveUp, idleUntil) - now));
    // The pipe is entry 0; serve gets the entries after it.
    if (serve) serve->Handle(std::span<const pollfd>(fds).subspan(1));
    if (fds[0].revents == 0) continue;
    // Never more than the limit leaves room for.
    char buffer[65536];
    const std::size_t room = std::min(sizeof buffer, limits.maxBytes - bytes.size());
    const ssize_t n = read(fd, buffer, room);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (bytes.size() >= limits.maxBytes) return bytes;
    // Only bytes that arrived move the idle deadline; giveUp stays fixed.
    idleUntil = MonotonicMs() + static_cast<std::uint64_t>(limits.idleMs);
  }
}

}  // namespace backend
