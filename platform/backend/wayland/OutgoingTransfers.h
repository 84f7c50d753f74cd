#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/wayland/WaylandWaitSource.h"

namespace backend {

// Our texts on their way to other programs through the pipes they handed us, a piece whenever
// a pipe takes one, from the back end's wait: a reader that is slow, or never reads, holds up
// nothing. One that has not finished within kMaxTransferMs is dropped, and so is a transfer
// beyond kMaxTransfers at once.
class OutgoingTransfers : public WaylandWaitSource {
 public:
  static constexpr int kMaxTransferMs = 10000;
  static constexpr std::size_t kMaxTransfers = 16;

  OutgoingTransfers() = default;
  ~OutgoingTransfers() override;  // closes the pipes of the transfers under way
  OutgoingTransfers(const OutgoingTransfers&) = delete;
  OutgoingTransfers& operator=(const OutgoingTransfers&) = delete;

  // Writes bytes to fd and closes it, now or over the following waits. fd is ours from here on.
  void Start(int fd, std::shared_ptr<const std::string> bytes);
  std::size_t Count() const { return transfers_.size(); }

  void AddWaits(std::vector<pollfd>& fds) override;
  void Handle(std::span<const pollfd> fds) override;

 private:
  struct Transfer {
    int fd;
    std::shared_ptr<const std::string> bytes;
    std::size_t written;
    std::uint64_t giveUpMs;
  };
  // Writes what the pipe takes; false when the transfer is over (done or failed).
  static bool Continue(Transfer& t);

  std::vector<Transfer> transfers_;
};

}  // namespace backend
