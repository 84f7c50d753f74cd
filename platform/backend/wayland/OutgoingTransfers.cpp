#include "platform/backend/wayland/OutgoingTransfers.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>

#include "platform/backend/MonotonicClock.h"

namespace backend {

namespace {

// A reader that went away makes write() raise SIGPIPE, which would end the program: it is held
// off for the write and taken back if it came.
ssize_t WriteWithoutSigpipe(int fd, const char* bytes, std::size_t size) {
  sigset_t pipeSignal;
  sigset_t before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  const ssize_t n = write(fd, bytes, size);
  const int error = errno;
  if (n < 0 && error == EPIPE && !wasPending) {
    const timespec none{};
    sigtimedwait(&pipeSignal, nullptr, &none);
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return n;
}

}  // namespace

OutgoingTransfers::~OutgoingTransfers() {
  for (const Transfer& t : transfers_) close(t.fd);
}

void OutgoingTransfers::Start(int fd, std::shared_ptr<const std::string> bytes) {
  if (fd < 0) return;
  Transfer t{fd, std::move(bytes), 0, MonotonicMs() + kMaxTransferMs};
  const int flags = fcntl(fd, F_GETFL);
  const bool nonBlocking = flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
  // Too many readers at once get nothing rather than part of the text. Most texts fit in the
  // pipe at once; the rest waits for the reader.
  if (!t.bytes || !nonBlocking || transfers_.size() >= kMaxTransfers || !Continue(t)) {
    close(fd);
    return;
  }
  transfers_.push_back(std::move(t));
}

bool OutgoingTransfers::Continue(Transfer& t) {
  while (t.written < t.bytes->size()) {
    const ssize_t n =
        WriteWithoutSigpipe(t.fd, t.bytes->data() + t.written, t.bytes->size() - t.written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN;
    t.written += static_cast<std::size_t>(n);
  }
  return false;
}

void OutgoingTransfers::AddWaits(std::vector<pollfd>& fds) {
  const std::uint64_t now = MonotonicMs();
  std::erase_if(transfers_, [&](const Transfer& t) {
    if (now < t.giveUpMs) return false;
    close(t.fd);
    return true;
  });
  for (const Transfer& t : transfers_) fds.push_back({t.fd, POLLOUT, 0});
}

void OutgoingTransfers::Handle(std::span<const pollfd> fds) {
  // The descriptors are those AddWaits gave, in the same order; nothing came in between.
  std::size_t i = 0;
  std::erase_if(transfers_, [&](Transfer& t) {
    const short found = i < fds.size() && fds[i].fd == t.fd ? fds[i].revents : 0;
    ++i;
    if (found == 0 || Continue(t)) return false;
    close(t.fd);
    return true;
  });
}

}  // namespace backend
