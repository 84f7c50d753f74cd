// Texts through pipes between programs: ours written a piece at a time from the wait, another's
// read with limits, neither blocking the other on one thread.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/backend/MonotonicClock.h"
#include "platform/backend/wayland/OutgoingTransfers.h"
#include "platform/backend/wayland/PipeReader.h"

namespace backend {
namespace {

struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(ends, O_CLOEXEC), 0); }
  Pipe(const Pipe&) = delete;
  ~Pipe() {
    for (int fd : ends)
      if (fd >= 0) close(fd);
  }
  int TakeWriteEnd() { return std::exchange(ends[1], -1); }
  int ends[2] = {-1, -1};
};

std::shared_ptr<const std::string> Text(std::size_t size) {
  std::string text(size, 'x');
  for (std::size_t i = 0; i < size; i += 997) text[i] = static_cast<char>('a' + i % 26);
  return std::make_shared<const std::string>(std::move(text));
}

TEST(PipeTransfers, ATextFarLargerThanThePipeGoesThroughWhileTheWaitServesBothEnds) {
  Pipe pipe;
  OutgoingTransfers transfers;
  const auto text = Text(3 << 20);
  transfers.Start(pipe.TakeWriteEnd(), text);
  EXPECT_EQ(transfers.Count(), 1u);  // the pipe took only its fill
  const std::optional<std::string> read = ReadPipe(pipe.ends[0], {8 << 20, 1000, 5000}, &transfers);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, *text);
  EXPECT_EQ(transfers.Count(), 0u);
}

TEST(PipeTransfers, AReaderTakesNoMoreThanItsLimitAndTheWriterSurvivesTheClosedPipe) {
  OutgoingTransfers transfers;
  {
    Pipe pipe;
    transfers.Start(pipe.TakeWriteEnd(), Text(2 << 20));
    const std::optional<std::string> read =
        ReadPipe(pipe.ends[0], {1 << 20, 1000, 5000}, &transfers);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->size(), 1u << 20);
  }
  // The reader is gone: the rest fails to be written, without SIGPIPE ending the process.
  std::vector<pollfd> fds;
  transfers.AddWaits(fds);
  ASSERT_EQ(fds.size(), 1u);
  ASSERT_EQ(poll(fds.data(), fds.size(), 1000), 1);
  transfers.Handle(fds);
  EXPECT_EQ(transfers.Count(), 0u);
  sigset_t pending;
  sigpending(&pending);
  EXPECT_FALSE(sigismember(&pending, SIGPIPE));
}

TEST(PipeTransfers, AWriterThatSaysNothingFailsAfterTheIdleLimit) {
  Pipe pipe;
  const std::uint64_t start = MonotonicMs();
  EXPECT_FALSE(ReadPipe(pipe.ends[0], {1 << 20, 100, 5000}));
  EXPECT_GE(MonotonicMs() - start, 100u);
  EXPECT_LT(MonotonicMs() - start, 2000u);
}

TEST(PipeTransfers, AnEmptyTextAndAClosedPipeAreAnEmptyText) {
  Pipe pipe;
  close(pipe.TakeWriteEnd());
  EXPECT_EQ(ReadPipe(pipe.ends[0], {1 << 20, 100, 5000}), "");
}

TEST(PipeTransfers, ReadersBeyondTheLimitGetNothingAndEveryPipeIsClosed) {
  std::vector<Pipe> pipes(OutgoingTransfers::kMaxTransfers + 2);
  {
    OutgoingTransfers transfers;
    for (Pipe& p : pipes) transfers.Start(p.TakeWriteEnd(), Text(1 << 20));
    EXPECT_EQ(transfers.Count(), OutgoingTransfers::kMaxTransfers);
    // Those beyond the limit are closed with nothing written: a reader sees an empty text.
    EXPECT_EQ(ReadPipe(pipes.back().ends[0], {1 << 20, 100, 5000}), "");
  }
  // The rest were closed with the transfers: their readers reach the end.
  char buffer[65536];
  while (read(pipes.front().ends[0], buffer, sizeof buffer) > 0) {
  }
  EXPECT_EQ(read(pipes.front().ends[0], buffer, sizeof buffer), 0);
}

}  // namespace
}  // namespace backend
