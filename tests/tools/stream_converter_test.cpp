// The converter as users run it: a separate process, files in, files or text out, exit codes.
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/stream/BinaryFormat.h"
#include "platform/stream/TextFormat.h"
#include "resources/Resources.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  // Stays -1 when the pipe could not be opened and is -1 again when a signal ended the command, so
  // it matches no expected code.
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

// Runs the tool through the shell and waits for it. The arguments go in unquoted, so the shell
// splits them at blanks and a path must not hold any.
Outcome RunTool(const std::string& arguments) {
  Outcome o;
  const std::string command = std::string(COMANDOS_STREAM_TOOL) + " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return o;
  char buffer[4096];
  // Appends by count, so zero bytes survive, and reads to the end of the output before pclose
  // waits for the process.
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) o.output.append(buffer, n);
  const int status = pclose(pipe);
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return o;
}

// Gives an empty string for a file that cannot be opened, so a missing output shows up as a
// difference in the comparison.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary) << bytes;
}

// Gives each test a directory of its own. The process id and the test's name keep runs side by
// side apart, and the destructor removes the directory after a failed test too.
class StreamConverterTest : public ::testing::Test {
 protected:
  StreamConverterTest() : dir_(fs::temp_directory_path() / ("comandos-stream-" + Unique())) {
    fs::create_directories(dir_);
  }
  ~StreamConverterTest() override { fs::remove_all(dir_); }
  static std::string Unique() {
    return std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(StreamConverterTest, WindowDescriptionGoesToTextAndBackByteForByte) {
  const auto description = resources::FindData("TFORM1");
  const std::string binary(description.begin(), description.end());
  WriteFile(Path("form.bin"), binary);

  // The text is compared with what the library gives in this process, and the way back with the
  // original bytes, so a loss in either direction shows.
  const Outcome toText = RunTool("totext " + Path("form.bin") + " " + Path("form.txt"));
  ASSERT_EQ(toText.exitCode, 0) << toText.output;
  EXPECT_EQ(ReadFile(Path("form.txt")), stream::WriteText(stream::ReadBinary(description)));

  const Outcome toBinary = RunTool("tobinary " + Path("form.txt") + " " + Path("back.bin"));
  ASSERT_EQ(toBinary.exitCode, 0) << toBinary.output;
  EXPECT_EQ(ReadFile(Path("back.bin")), binary);

  for (const std::string& sound : {Path("form.bin"), Path("form.txt")}) {
    const Outcome check = RunTool("check " + sound);
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.output, "") << "a sound stream is checked silently";
  }
}

TEST_F(StreamConverterTest, BadInputFailsWithAClearMessage) {
  const auto description = resources::FindData("TFORM1");
  // Only the first 100 bytes, so the stream breaks off; the message has to name the file and an
  // offset.
  WriteFile(Path("cut.bin"), std::string(description.begin(), description.begin() + 100));
  WriteFile(Path("bad.txt"), "object Form1: TForm1\n  Left = \nend\n");
  struct Case {
    std::string arguments;
    int exitCode;
    std::string says;
  };
  // Exit code 1 stands for input that cannot be used, 2 for a wrong command line. The fourth case
  // passes a directory where a file is due.
  const std::vector<Case> cases = {
      {"check " + Path("cut.bin"), 1, Path("cut.bin") + ": offset "},
      {"check " + Path("bad.txt"), 1, "line 3"},  // where the missing value was due
      {"totext " + Path("missing.bin"), 1, "missing.bin"},
      {"totext " + dir_.string(), 1, dir_.filename().string()},
      {"frobnicate " + Path("cut.bin"), 2, "Usage"},
      {"", 2, "Usage"},
  };
  for (const Case& c : cases) {
    const Outcome o = RunTool(c.arguments);
    EXPECT_EQ(o.exitCode, c.exitCode) << c.arguments << "\n" << o.output;
    EXPECT_NE(o.output.find(c.says), std::string::npos) << c.arguments << "\n" << o.output;
  }
  EXPECT_EQ(RunTool("--help").exitCode, 0);
}

// What a damaged or hostile file holds reaches the terminal only escaped: a class name that
// would set the terminal's title, a line break, a byte that is no UTF-8.
TEST_F(StreamConverterTest, MessagesShowControlCharactersAndBadBytesEscaped) {
  stream::Object object;
  // C2 9B is well-formed UTF-8 for the control character U+009B and is escaped all the same. The
  // backslash comes out doubled, so a real one cannot be taken for the start of an escape.
  object.className = "\x1B]0;owned\x07\n\x7F\xC2\x9B\xFF\\";
  WriteFile(Path("hostile.bin"), [&] {
    const auto bytes = stream::WriteBinary(object);
    return std::string(bytes.begin(), bytes.end());
  }());
  for (const char* command : {"totext", "check"}) {
    const Outcome o = RunTool(std::string(command) + " " + Path("hostile.bin"));
    EXPECT_EQ(o.exitCode, 1) << command;
    EXPECT_NE(o.output.find("\\x1B]0;owned\\x07\\x0A\\x7F\\xC2\\x9B\\xFF\\\\"), std::string::npos)
        << o.output;
    // Leaves out the closing line break; everything before it has to be printable ASCII.
    for (char c : o.output.substr(0, o.output.size() - 1)) {
      const auto byte = static_cast<unsigned char>(c);
      EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << command << " wrote byte " << int{byte};
    }
  }
}

// check is silent exactly when totext would succeed and tobinary of its output would too.
TEST_F(StreamConverterTest, CheckPassesExactlyWhatConvertsBothWays) {
  stream::Object notAName;
  notAName.className = "TX";
  // A name with a blank fits the binary form but not the text form, so totext is the command to
  // refuse it.
  notAName.properties.push_back({"a b", stream::Value::Integer(1)});
  const auto bytes = stream::WriteBinary(notAName);
  WriteFile(Path("name.bin"), std::string(bytes.begin(), bytes.end()));
  // Values spaced out in the text, which the binary form packs beyond what its size may hold.
  std::string spaced = "object A: TX\n  P = (\n";
  for (std::size_t i = 0; i < 3 * stream::kNodeAllowance; ++i) spaced += "1      ";
  WriteFile(Path("dense.txt"), spaced + ")\nend\n");
  WriteFile(Path("class.txt"), "object A: " + std::string(240, 'T') + "\nend\n");
  struct Case {
    std::string file;
    const char* refusedBy;
    std::string says;
  };
  const std::vector<Case> cases = {
      {Path("name.bin"), "totext", "the property name \"a b\""},
      {Path("dense.txt"), "tobinary", "more than can be read"},
      {Path("class.txt"), "tobinary", "line 1: class name of 240 characters"},
  };
  for (const Case& c : cases) {
    // The conversion itself has to fail first, which ties check to a real refusal; the wording is
    // tested on check alone.
    const Outcome refused = RunTool(std::string(c.refusedBy) + " " + c.file + " " + Path("out"));
    EXPECT_EQ(refused.exitCode, 1) << c.file;
    const Outcome check = RunTool("check " + c.file);
    EXPECT_EQ(check.exitCode, 1) << c.file;
    EXPECT_NE(check.output.find(c.says), std::string::npos) << check.output;
  }
}

TEST(StreamConverterVersion, IsPrintedWithExitCodeZero) {
  // The output holds both streams, so the exact comparison also rules out anything extra on
  // standard error.
  const Outcome o = RunTool("--version");
  EXPECT_EQ(o.exitCode, 0);
  EXPECT_EQ(o.output, std::string("comandos-stream ") + COMANDOS_VERSION + "\n");
}

}  // namespace
