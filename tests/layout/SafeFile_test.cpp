// What the layout file's save replaces: only a regular file the user may write, through any
// symbolic links to it, and never anything else a planted link or name points at.
#include "layout/SafeFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "ScratchDirectory.h"
#include "platform/core/Exception.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

const Bytes kOld = {'o', 'l', 'd'};
const Bytes kNew = {'n', 'e', 'w', ' ', 'l', 'a', 'y', 'o', 'u', 't'};

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary) << std::string(bytes.begin(), bytes.end());
}

// Every name below the current directory, with what it is: a kind letter, and a link's target
// or a file's content.
std::map<std::string, std::string> Tree() {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(".")) {
    const std::string name = entry.path().lexically_relative(".").string();
    const fs::file_status status = entry.symlink_status();
    if (fs::is_symlink(status)) {
      tree[name] = "link to " + fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(status)) {
      const Bytes content = ReadBytes(entry.path());
      tree[name] = "file " + std::string(content.begin(), content.end());
    } else {
      tree[name] = fs::is_directory(status)        ? "directory"
                   : fs::is_fifo(status)           ? "pipe"
                   : fs::is_character_file(status) ? "device"
                                                   : "other";
    }
  }
  return tree;
}

struct TargetCase {
  const char* name;
  std::function<bool()> arrange;  // false when the case cannot be made here
  const char* replaced;           // the file that gets the data; nullptr when nothing may
};

void PrintTo(const TargetCase& c, std::ostream* os) {
  *os << c.name;
}

bool Link(const char* target, const char* link) {
  fs::create_symlink(target, link);
  return true;
}

const std::vector<TargetCase> kTargetCases = {
    {"ARegularFile",
     [] {
       WriteBytes("Actions.conf", kOld);
       return true;
     },
     "Actions.conf"},
    {"AMissingFile", [] { return true; }, "Actions.conf"},
    {"ALinkToARegularFile",
     [] {
       WriteBytes("real.conf", kOld);
       return Link("real.conf", "Actions.conf");
     },
     "real.conf"},
    {"AChainOfLinksInOtherDirectories",
     [] {
       fs::create_directories("a/b");
       WriteBytes("a/real.conf", kOld);
       return Link("../real.conf", "a/b/next") && Link("a/b/next", "Actions.conf");
     },
     "a/real.conf"},
    {"ADanglingLinkIntoADirectory",
     [] {
       fs::create_directory("sub");
       return Link("sub/new.conf", "Actions.conf");
     },
     "sub/new.conf"},
    {"ADanglingLinkIntoNoDirectory", [] { return Link("missing/new.conf", "Actions.conf"); },
     nullptr},
    {"ALinkLoop", [] { return Link("other", "Actions.conf") && Link("Actions.conf", "other"); },
     nullptr},
    {"ALinkToItself", [] { return Link("Actions.conf", "Actions.conf"); }, nullptr},
    {"ADirectory",
     [] {
       fs::create_directory("Actions.conf");
       return true;
     },
     nullptr},
    {"ALinkToADirectory",
     [] {
       fs::create_directory("sub");
       return Link("sub", "Actions.conf");
     },
     nullptr},
    {"APipe", [] { return ::mkfifo("Actions.conf", 0600) == 0; }, nullptr},
    {"ALinkToAPipe", [] { return ::mkfifo("pipe", 0600) == 0 && Link("pipe", "Actions.conf"); },
     nullptr},
    // A device node of its own, as the real ones must never be put at risk by a test.
    {"ALinkToADevice",
     [] {
       return ::mknod("null", S_IFCHR | 0600, makedev(1, 3)) == 0 && Link("null", "Actions.conf");
     },
     nullptr},
    {"ALinkToAReadOnlyFile",
     [] {
       WriteBytes("real.conf", kOld);
       fs::permissions("real.conf", fs::perms::owner_read | fs::perms::group_read);
       return Link("real.conf", "Actions.conf");
     },
     nullptr},
    {"AFileNobodyMayWrite",
     [] {
       WriteBytes("Actions.conf", kOld);
       fs::permissions("Actions.conf", fs::perms::none);
       return true;
     },
     nullptr},
};

class SafeFileTest : public ::testing::Test {
 protected:
  ScratchDirectory dir;
};

class TargetTest : public SafeFileTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetTest, OnlyARegularFileIsReplacedAndLinksStayLinks) {
  const TargetCase& c = GetParam();
  if (!c.arrange()) GTEST_SKIP() << "cannot be arranged here";
  std::map<std::string, std::string> expected = Tree();
  if (c.replaced) {
    EXPECT_NO_THROW(ReplaceFile("Actions.conf", kNew));
    expected[c.replaced] = "file new layout";
  } else {
    EXPECT_THROW(ReplaceFile("Actions.conf", kNew), EFCreateError);
  }
  EXPECT_EQ(Tree(), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetTest, ::testing::ValuesIn(kTargetCases),
                         [](const auto& info) { return std::string(info.param.name); });

fs::perms Permissions(const char* path) {
  return fs::status(path).permissions() & fs::perms::all;
}

TEST_F(SafeFileTest, TheReplacedFileKeepsItsPermissionsAndANewOneFollowsTheUmask) {
  WriteBytes("Actions.conf", kOld);
  fs::permissions("Actions.conf", fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::others_write);
  ReplaceFile("Actions.conf", kNew);
  EXPECT_EQ(Permissions("Actions.conf"), fs::perms::owner_read | fs::perms::owner_write |
                                             fs::perms::group_read | fs::perms::others_write);
  const ::mode_t previous = ::umask(027);
  ReplaceFile("New.conf", kNew);
  ::umask(previous);
  EXPECT_EQ(Permissions("New.conf"),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// The rename that replaces a file asks only for the directory's permission: the file's own
// protection is what the save must respect.
TEST_F(SafeFileTest, AProtectedFileIsLeftAsItIs) {
  WriteBytes("Actions.conf", kOld);
  fs::permissions("Actions.conf", fs::perms::owner_read | fs::perms::group_read);
  EXPECT_THROW(ReplaceFile("Actions.conf", kNew), EFCreateError);
  EXPECT_EQ(ReadBytes("Actions.conf"), kOld);
  EXPECT_EQ(Permissions("Actions.conf"), fs::perms::owner_read | fs::perms::group_read);
}

// The superuser may write another user's file; the file then stays that user's.
TEST_F(SafeFileTest, AnotherUsersFileIsProtectedOrKeepsItsOwner) {
  constexpr ::uid_t kNobody = 65534;
  WriteBytes("Actions.conf", kOld);
  fs::permissions("Actions.conf", fs::perms::owner_read | fs::perms::owner_write |
                                      fs::perms::group_read | fs::perms::group_write);
  if (::geteuid() != 0) {
    // Only the superuser can give a file away; a file of another user, writable by the group,
    // is what a user meets in a shared directory.
    GTEST_SKIP() << "another user's file cannot be made without the superuser";
  }
  ASSERT_EQ(::chown("Actions.conf", kNobody, kNobody), 0);
  ReplaceFile("Actions.conf", kNew);
  struct ::stat info {};
  ASSERT_EQ(::stat("Actions.conf", &info), 0);
  EXPECT_EQ(info.st_uid, kNobody);
  EXPECT_EQ(info.st_gid, kNobody);
  EXPECT_EQ(ReadBytes("Actions.conf"), kNew);
}

// Temporary files the way an earlier run left them when it was killed during its write: the
// next successful replace removes them, and only them.
TEST_F(SafeFileTest, StaleTemporaryFilesOfEarlierRunsGo) {
  const std::vector<std::string> stale = {".Actions.conf.AbC123", ".Actions.conf.zzzzzz"};
  const std::vector<std::string> kept = {
      ".Actions.conf.NeW123",  // newer than this process: another run's, in its write
      "Actions.conf.backup",   // the user's own
      ".Actions.conf.AbC12",  ".Actions.conf.AbC1234", ".Other.conf.AbC123", ".Actions.conf.Ab-123",
  };
  for (const std::string& name : stale) WriteBytes(name, kOld);
  for (const std::string& name : kept) WriteBytes(name, kOld);
  fs::create_directory(".Actions.conf.DiR123");
  fs::create_symlink("Actions.conf.backup", ".Actions.conf.LnK123");
  const ::timespec anHourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
  for (const fs::path& p : fs::directory_iterator("."))
    if (p.filename() != ".Actions.conf.NeW123")
      ::utimensat(AT_FDCWD, p.c_str(), anHourAgo, AT_SYMLINK_NOFOLLOW);
  std::map<std::string, std::string> expected = Tree();
  for (const std::string& name : stale) expected.erase(name);
  expected["Actions.conf"] = "file new layout";
  ReplaceFile("Actions.conf", kNew);
  EXPECT_EQ(Tree(), expected);
}

// A run killed in the middle of its write (here by the file size limit, whose signal ends the
// process) leaves the old file and nothing beside it: the data goes to a file without a name.
TEST_F(SafeFileTest, AKillDuringTheWriteLeavesOnlyTheOldFile) {
  WriteBytes("Actions.conf", kOld);
  const Bytes large(1 << 20, 'x');
  const ::pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    const rlimit limit{1 << 16, 1 << 16};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::signal(SIGXFSZ, SIG_DFL);
    try {
      ReplaceFile("Actions.conf", large);
    } catch (...) {
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
  EXPECT_EQ(Tree(), (std::map<std::string, std::string>{{"Actions.conf", "file old"}}));
}

}  // namespace
