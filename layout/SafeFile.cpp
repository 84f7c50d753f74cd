#include "layout/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>

#include "platform/core/Exception.h"

namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one path before it gives up.
constexpr int kMaxLinks = 40;
// The longest name most file systems hold.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::string_view kTemporaryChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t kTemporarySuffix = 6;
// The leading point and the one before the suffix.
constexpr std::size_t kTemporaryExtra = 2 + kTemporarySuffix;

std::string SystemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// When this process began, near enough: before anything it could have written. In the coarse
// clock file times are taken from, so that a file made since never seems older.
const ::timespec kProcessStart = [] {
  ::timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now;
}();

// Closes the descriptor on every path out.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  // Closes now, so that a failure to close is seen; false when it failed.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Where the data goes: a directory and a name in it.
struct Target {
  std::string directory;
  std::string name;
  std::string Shown() const { return (fs::path(directory) / name).string(); }
};

// Follows the links at path to the name they end in, which may not exist yet.
Target ResolveLinks(const std::string& path) {
  fs::path current = path;
  for (int links = 0;; ++links) {
    struct ::stat info {};
    if (::lstat(current.c_str(), &info) != 0) {
      // A missing name is created, if its directory exists: opening that says.
      if (errno != ENOENT) throw EFCreateError(SystemError("Cannot create file", current));
      break;
    }
    if (!S_ISLNK(info.st_mode)) break;
    if (links == kMaxLinks) throw EFCreateError(current.string() + ": the links loop");
    std::error_code error;
    const fs::path next = fs::read_symlink(current, error);
    if (error) throw EFCreateError("Cannot follow " + current.string() + ": " + error.message());
    current = next.is_absolute() ? next : current.parent_path() / next;
  }
  Target target{current.parent_path().string(), current.filename().string()};
  if (target.directory.empty()) target.directory = ".";
  if (target.name.empty() || target.name == "." || target.name == "..")
    throw EFCreateError(path + " is not a regular file");
  return target;
}

// Whether the user may replace the existing file info describes. The rename itself asks only
// for the directory, so the file's own protection is checked here.
bool MayReplace(int dir, const std::string& name, const struct ::stat& info) {
  const ::uid_t user = ::geteuid();
  return ::faccessat(dir, name.c_str(), W_OK, AT_EACCESS) == 0 && (info.st_mode & 0222) != 0 &&
         (info.st_uid == user || user == 0);
}

::mode_t NewFileMode() {
  // The umask can only be read by setting it; the program has one thread.
  const ::mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The temporary files of fileName: ".NAME.XXXXXX", the name cut short to leave room.
std::string TemporaryPrefix(std::string_view fileName) {
  return "." + std::string(fileName.substr(0, kMaxNameBytes - kTemporaryExtra)) + ".";
}

std::string TemporaryName(const std::string& fileName) {
  static std::mt19937 random{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, kTemporaryChars.size() - 1);
  std::string name = TemporaryPrefix(fileName);
  for (std::size_t i = 0; i < kTemporarySuffix; ++i) name += kTemporaryChars[pick(random)];
  return name;
}

bool IsTemporaryName(std::string_view name, std::string_view fileName) {
  const std::string prefix = TemporaryPrefix(fileName);
  if (name.size() != prefix.size() + kTemporarySuffix || !name.starts_with(prefix)) return false;
  return name.substr(prefix.size()).find_first_not_of(kTemporaryChars) == std::string_view::npos;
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

// Gives a name in dir to fd, a file without one; false when there is no way to.
bool LinkUnnamed(int fd, int dir, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  return ::linkat(AT_FDCWD, self.c_str(), dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
         ::linkat(fd, "", dir, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Removes the temporary file name from dir, keeping errno for the report.
void Discard(int dir, const std::string& name) {
  const int error = errno;
  ::unlinkat(dir, name.c_str(), 0);
  errno = error;
}

// name once file, which it names, is closed; "" and the file gone when closing fails.
std::string Closed(FileDescriptor& file, int dir, const std::string& name) {
  if (file.Close()) return name;
  Discard(dir, name);
  return {};
}

// Writes data to a new file in dir and gives it a temporary name, which it returns; "" when
// that fails, with errno saying why.
std::string WriteTemporary(int dir, const Target& target, ::mode_t mode, const struct ::stat* old,
                           std::span<const std::uint8_t> data) {
  auto fill = [&](int fd) {
    // Only the superuser can give the file back to its owner; anyone else owns what they wrote.
    return ::fchmod(fd, mode) == 0 &&
           (!old || ::geteuid() != 0 || ::fchown(fd, old->st_uid, old->st_gid) == 0) &&
           WriteAll(fd, data) && ::fsync(fd) == 0;
  };
  // Unnamed until it is complete, so that a kill during the write leaves nothing behind.
  FileDescriptor file(::openat(dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (file.Get() >= 0) {
    if (!fill(file.Get())) return {};
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string name = TemporaryName(target.name);
      if (LinkUnnamed(file.Get(), dir, name)) return Closed(file, dir, name);
      if (errno != EEXIST) break;
    }
    // No way to name it here (no /proc): write the file again under a name.
  }
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TemporaryName(target.name);
    file.Reset(::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.Get() < 0) {
      if (errno == EEXIST) continue;
      return {};
    }
    if (fill(file.Get())) return Closed(file, dir, name);
    Discard(dir, name);
    return {};
  }
  errno = EEXIST;
  return {};
}

bool OlderThanThisProcess(const struct ::stat& info) {
  return info.st_mtim.tv_sec < kProcessStart.tv_sec ||
         (info.st_mtim.tv_sec == kProcessStart.tv_sec &&
          info.st_mtim.tv_nsec < kProcessStart.tv_nsec);
}

// Removes what runs killed during their write left of fileName's temporary files in dir.
void RemoveStaleTemporaries(int dir, const std::string& fileName) {
  const int copy = ::dup(dir);
  if (copy < 0) return;
  DIR* entries = ::fdopendir(copy);
  if (!entries) {
    ::close(copy);
    return;
  }
  const ::uid_t user = ::geteuid();
  while (const ::dirent* entry = ::readdir(entries)) {
    if (!IsTemporaryName(entry->d_name, fileName)) continue;
    struct ::stat info {};
    if (::fstatat(dir, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode) &&
        info.st_uid == user && OlderThanThisProcess(info))
      ::unlinkat(dir, entry->d_name, 0);
  }
  ::closedir(entries);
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
  const Target target = ResolveLinks(path);
  const std::string shown = target.Shown();
  FileDescriptor dir(::open(target.directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.Get() < 0) throw EFCreateError(SystemError("Cannot create file", shown));
  struct ::stat old {};
  const bool exists = ::fstatat(dir.Get(), target.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (!exists && errno != ENOENT) throw EFCreateError(SystemError("Cannot create file", shown));
  if (exists && !S_ISREG(old.st_mode)) throw EFCreateError(shown + " is not a regular file");
  if (exists && !MayReplace(dir.Get(), target.name, old))
    throw EFCreateError(shown + " is protected against writing");
  const ::mode_t mode = exists ? old.st_mode & 0777 : NewFileMode();
  const std::string temporary =
      WriteTemporary(dir.Get(), target, mode, exists ? &old : nullptr, data);
  if (temporary.empty()) throw EFCreateError(SystemError("Cannot write file", shown));
  if (::renameat(dir.Get(), temporary.c_str(), dir.Get(), target.name.c_str()) != 0) {
    Discard(dir.Get(), temporary);
    throw EFCreateError(SystemError("Cannot write file", shown));
  }
  // Makes the rename itself durable. The new content is in place by then, so a failure here is
  // not reported: there is nothing left to undo.
  ::fsync(dir.Get());
  RemoveStaleTemporaries(dir.Get(), target.name);
}
