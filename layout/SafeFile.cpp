#include "layout/SafeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/core/Exception.h"

namespace {

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// Closes the descriptor on every path out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  // Closes now, so that a failure to close is seen; false when it failed.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Where the data really goes: a symbolic link keeps pointing at the file it names.
std::string WriteTarget(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_symlink(path, error)) {
    std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (!error) return resolved.string();
  }
  return path;
}

::mode_t NewFileMode(const std::string& target) {
  struct ::stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
  // The umask can only be read by setting it; the program has one thread.
  const ::mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool WriteAll(int fd, std::span<const std::uint8_t> data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ::ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Makes the rename itself durable. The new content is already in place by then, so a failure
// here is not reported: there is nothing left to undo.
void SyncDirectory(const std::string& target) {
  std::string dir = std::filesystem::path(target).parent_path().string();
  if (dir.empty()) dir = ".";
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::vector<std::uint8_t> ReadWholeFile(const std::string& path, std::size_t maxBytes) {
  // Non-blocking, so that a pipe of that name cannot stall the program before it is rejected.
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) throw EFOpenError(SystemError("Cannot open file", path));
  struct ::stat info {};
  if (::fstat(fd.Get(), &info) != 0) throw EReadError(SystemError("Cannot read file", path));
  if (!S_ISREG(info.st_mode)) throw EReadError(path + " is not a regular file");
  const std::string tooLarge = path + " is larger than " + std::to_string(maxBytes) + " bytes";
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) throw EReadError(tooLarge);
  std::vector<std::uint8_t> data;
  data.reserve(static_cast<std::size_t>(info.st_size));
  // The file may change while it is read: read to its end, but never beyond maxBytes.
  std::uint8_t chunk[1 << 16];
  for (;;) {
    const ::ssize_t n = ::read(fd.Get(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw EReadError(SystemError("Cannot read file", path));
    }
    if (n == 0) return data;
    if (static_cast<std::size_t>(n) > maxBytes - data.size()) throw EReadError(tooLarge);
    data.insert(data.end(), chunk, chunk + n);
  }
}

void ReplaceFile(const std::string& path, std::span<const std::uint8_t> data) {
  const std::string target = WriteTarget(path);
  std::string temp = target + ".XXXXXX";
  FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.Get() < 0) throw EFCreateError(SystemError("Cannot create file", temp));
  const bool written = ::fchmod(fd.Get(), NewFileMode(target)) == 0 && WriteAll(fd.Get(), data) &&
                       ::fsync(fd.Get()) == 0 && fd.Close() &&
                       ::rename(temp.c_str(), target.c_str()) == 0;
  if (!written) {
    const std::string message = SystemError("Cannot write file", target);
    ::unlink(temp.c_str());
    throw EFCreateError(message);
  }
  SyncDirectory(target);
}
