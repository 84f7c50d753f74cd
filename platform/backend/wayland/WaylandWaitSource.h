#pragma once

#include <poll.h>

#include <span>
#include <vector>

namespace backend {

// A part of the Wayland back end with descriptors of its own that the wait also watches (the
// pipe of a clipboard transfer), so that one poll() serves them all.
class WaylandWaitSource {
 public:
  virtual ~WaylandWaitSource() = default;
  // Appends the descriptors to watch now (none is fine).
  virtual void AddWaits(std::vector<pollfd>& fds) = 0;
  // After each wait: the descriptors as AddWaits appended them, with what poll() found.
  virtual void Handle(std::span<const pollfd> fds) = 0;
};

}  // namespace backend
