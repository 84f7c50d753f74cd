// The layout file at its edges: files of a later version, files naming components that are not
// there, a FileName that points elsewhere, a disk that fills up during the write, and files
// that must come back byte for byte. Every start must end with usable bars, and no failed
// write may cost the file that was read.
#include "layout/LayoutFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "LayoutFixture.h"
#include "ScratchDirectory.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/TextFormat.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::string TextOf(const Bytes& file) {
  return stream::WriteText(stream::ReadBinary(file));
}

Bytes BytesOf(const std::string& text) {
  return stream::WriteBinary(stream::ReadText(text));
}

// text with what put in place of the first from, which must be there.
std::string Replaced(std::string text, const std::string& from, const std::string& what) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" in\n" << text;
  if (at != std::string::npos) text.replace(at, from.size(), what);
  return text;
}

std::string InsertedBefore(const std::string& text, const std::string& before,
                           const std::string& what) {
  return Replaced(text, before, what + before);
}

std::string InsertedAfter(const std::string& text, const std::string& after,
                          const std::string& what) {
  return Replaced(text, after, after + what);
}

// The file with another session count.
Bytes WithSessions(const Bytes& file, int sessions) {
  stream::Object object = stream::ReadBinary(file);
  for (stream::Property& p : object.properties)
    if (p.name == "ActionBars.SessionCount") p.value = stream::Value::Integer(sessions);
  return stream::WriteBinary(object);
}

// Landmarks of the text form of the file a first run writes.
const std::string kFileName = "  FileName = 'Actions.conf'\n";
const std::string kEntries = "  ActionBars = <\n";
const std::string kToolBarEntry = "      ActionBar = Form1.ActionToolBar1\n";
const std::string kCutInAMenu = "              Action = Form1.EditCut1\n";
const std::string kLastEntry = kToolBarEntry + "    end>\n";
const std::string kEmptyEntry = "    item\n    end\n";

const std::vector<std::string> kMenuBar = {"&Arquivo", "&Editar", "&Janela"};
const std::vector<std::string> kToolBar = {"&Deletar", "&Voltar", "Selecionar &Tudo",
                                           "Co&lar",   "&Copiar", "Rec&ortar"};

// Answers every message box of the layout file with "&No", and keeps what they said.
struct Boxes {
  Boxes() {
    TLayoutFile::SetMessageBox(
        [this](const std::string& text, const std::string&, TMsgDlgType, TMsgDlgButtons) {
          texts.push_back(text);
          return mrNo;
        });
  }
  ~Boxes() { TLayoutFile::SetMessageBox({}); }
  std::vector<std::string> texts;
};

// One start of the program: the main window read from its description, whose command manager
// reads the layout file as it finishes loading.
struct Start : ProgramWindow<TLayoutTestForm> {
  TActionClientItem& Item(int entry, int index) const {
    return *Entry(entry).Items().ActionClients(index);
  }
};

void ExpectDesignedBars(const Start& run) {
  EXPECT_EQ(Start::Captions(*run.menuBar), kMenuBar);
  EXPECT_EQ(Start::Captions(*run.toolBar), kToolBar);
}

// The regular files below the current directory.
std::set<std::string> Files() {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator("."))
    if (entry.is_regular_file()) names.insert(entry.path().lexically_relative(".").string());
  return names;
}

class LayoutFileEdgeTest : public ::testing::Test {
 protected:
  // The file a first run writes: the designed layout and one session.
  static const Bytes& FirstRunFile() {
    static const Bytes file = [] {
      ScratchDirectory scratch;
      Start().ShutDown();
      return ReadBytes("Actions.conf");
    }();
    return file;
  }
  static std::string FirstRunText() { return TextOf(FirstRunFile()); }

  ScratchDirectory dir;
  Boxes boxes;
};

template <class Case>
requires requires(Case c) {
  c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

template <class Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return info.param.name;
}

// A later version's file: what this program does not know makes it a damaged file.
struct FutureCase {
  const char* name;
  std::function<std::string(const std::string&)> edit;  // of the first run's text
  int sessions;  // after start-up: 3 when the session count was read before the failure
};

const std::vector<FutureCase> kFutureCases = {
    {"PropertyOfTheManager",
     [](const std::string& t) { return InsertedAfter(t, kFileName, "  AutoSave = True\n"); }, 1},
    {"PropertyOfTheLayout",
     [](const std::string& t) {
       return InsertedBefore(t, kEntries, "  ActionBars.Animated = True\n");
     },
     3},
    {"PropertyOfAnEntry",
     [](const std::string& t) {
       return InsertedBefore(t, kToolBarEntry, "      Floating = True\n");
     },
     3},
    {"PropertyOfAnItem",
     [](const std::string& t) {
       return InsertedAfter(t, kCutInAMenu, "              Checked = True\n");
     },
     3},
    {"PropertyOfAnItemList",
     [](const std::string& t) {
       return InsertedBefore(t, "      Items = <\n", "      Items.Wrap = True\n");
     },
     3},
    {"ValueOfAnEnumeration",
     [](const std::string& t) {
       return InsertedBefore(t, kToolBarEntry, "      GlyphLayout = blGlyphCenter\n");
     },
     3},
    {"ValueOfASet",
     [](const std::string& t) {
       return InsertedBefore(t, kToolBarEntry, "      ChangesAllowed = [caModify, caHide]\n");
     },
     3},
};

class FutureFileTest : public LayoutFileEdgeTest,
                       public ::testing::WithParamInterface<FutureCase> {};

TEST_P(FutureFileTest, IsReportedAsDamagedAndTheDesignedLayoutIsUsed) {
  // A file of this program, a second run's whose toolbar lost a button, with what a later
  // version adds to it.
  {
    WriteBytes("Actions.conf", FirstRunFile());
    Start second;
    second.Entry(6).Items().Delete(5);
    second.ShutDown();
  }
  const Bytes file = BytesOf(GetParam().edit(TextOf(ReadBytes("Actions.conf"))));
  WriteBytes("Actions.conf", file);
  Start run;
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Error loading previously saved settings file: "
                                                   "Actions.conf\rWould you like to delete it?"}));
  ExpectDesignedBars(run);
  EXPECT_EQ(run.Sessions(), GetParam().sessions);
  EXPECT_EQ(ReadBytes("Actions.conf"), file);
}

INSTANTIATE_TEST_SUITE_P(Cases, FutureFileTest, ::testing::ValuesIn(kFutureCases),
                         CaseName<FutureCase>);

// A file naming components the main window does not have (any longer). The file is read; an
// item of a missing command goes, like the items of a command that is destroyed; an entry of a
// missing bar stays but shows nowhere; the glyph list stays the window's.
struct MissingCase {
  const char* name;
  std::function<std::string(const std::string&)> edit;  // of the first run's text
  // The file the shutdown writes, from the first run's text; that text when not given.
  std::function<std::string(const std::string&)> written;
  std::function<void(const Start&)> check;
};

std::string ItemText(const std::string& indent, const std::vector<std::string>& lines) {
  std::string text = indent + "item\n";
  for (const std::string& line : lines) text += indent + "  " + line + "\n";
  return text + indent + "end\n";
}

// An item of the command named, as stored on the toolbar, before its last button.
std::string WithToolbarItemOf(const std::string& text, const std::string& command,
                              const std::string& caption = "") {
  std::vector<std::string> lines = {"Action = " + command, "ImageIndex = 6", "ShortCut = 16467"};
  if (!caption.empty()) lines.push_back("Caption = '" + caption + "'");
  const std::string lastButton =
      ItemText("        ", {"Action = Form1.EditCut1", "ImageIndex = 0", "ShortCut = 16472"});
  const std::string last = lastButton.substr(0, lastButton.size() - 1) + ">\n" + kToolBarEntry;
  return InsertedBefore(text, last, ItemText("        ", lines));
}

// An eighth entry, of one item, attached to bar (none when empty).
std::string WithEntryOfBar(const std::string& text, const std::string& bar) {
  std::string entry =
      "    item\n      Items = <\n" +
      ItemText("        ", {"Action = Form1.EditCut1", "ImageIndex = 0", "ShortCut = 16472"}) +
      "        >\n";
  if (!bar.empty()) entry += "      ActionBar = " + bar + "\n";
  return Replaced(text, kLastEntry, kToolBarEntry + "    end\n" + entry + "    end>\n");
}

void ExpectToolbarEntryOfSix(const Start& run) {
  EXPECT_EQ(run.Entry(6).Items().Count(), 6);
}

void ExpectEntryOfNoBar(const Start& run) {
  ASSERT_EQ(run.manager->ActionBars().Count(), 8);
  EXPECT_EQ(run.Entry(7).ActionBar(), nullptr);
  EXPECT_EQ(run.Entry(7).Items().Count(), 1);
}

const std::vector<MissingCase> kMissingCases = {
    {"CommandOnTheToolbar",
     [](const std::string& t) { return WithToolbarItemOf(t, "Form1.NoSuchCommand"); },
     {},
     ExpectToolbarEntryOfSix},
    {"CommandWithACaptionOfItsOwn",
     [](const std::string& t) { return WithToolbarItemOf(t, "Form1.NoSuchCommand", "&Salvar"); },
     {},
     ExpectToolbarEntryOfSix},
    {"ComponentThatIsNoCommand",
     [](const std::string& t) { return WithToolbarItemOf(t, "Form1.ImageList1"); },
     {},
     ExpectToolbarEntryOfSix},
    {"CommandOfAnotherWindow",
     [](const std::string& t) { return WithToolbarItemOf(t, "Form2.EditCut1"); },
     {},
     ExpectToolbarEntryOfSix},
    {"CommandInAMenu",
     [](const std::string& t) {
       return InsertedBefore(t, "            item\n" + kCutInAMenu,
                             ItemText("            ", {"Action = Form1.NoSuchCommand"}));
     },
     {},
     [](const Start& run) { EXPECT_EQ(run.Item(3, 1).Items().Count(), 6); }},
    {"CommandInAnEntryOfNoBar",
     [](const std::string& t) {
       return Replaced(t, kEmptyEntry,
                       "    item\n      Items = <\n" +
                           ItemText("        ", {"Action = Form1.NoSuchCommand"}) +
                           "        >\n    end\n");
     },
     {},
     [](const Start& run) { EXPECT_EQ(run.Entry(0).Items().Count(), 0); }},
    {"Bar", [](const std::string& t) { return WithEntryOfBar(t, "Form1.NoSuchBar"); },
     [](const std::string& t) { return WithEntryOfBar(t, ""); }, ExpectEntryOfNoBar},
    {"ComponentThatIsNoBar",
     [](const std::string& t) { return WithEntryOfBar(t, "Form1.LabeledEdit1"); },
     [](const std::string& t) { return WithEntryOfBar(t, ""); }, ExpectEntryOfNoBar},
    {"GlyphListOfAnotherWindow",
     [](const std::string& t) {
       return Replaced(t, "Images = Form1.ImageList1", "Images = Form2.ImageList1");
     },
     {},
     [](const Start& run) {
       ASSERT_NE(run.manager->Images(), nullptr);
       EXPECT_EQ(run.manager->Images()->Name(), "ImageList1");
     }},
};

class MissingComponentTest : public LayoutFileEdgeTest,
                             public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingComponentTest, IsLeftOutAndTheBarsAreUsable) {
  const MissingCase& c = GetParam();
  WriteBytes("Actions.conf", BytesOf(c.edit(FirstRunText())));
  {
    Start run;
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(run.Sessions(), 2);
    ExpectDesignedBars(run);
    c.check(run);
    run.ShutDown();
  }
  const std::string written = c.written ? c.written(FirstRunText()) : FirstRunText();
  EXPECT_EQ(TextOf(ReadBytes("Actions.conf")), TextOf(WithSessions(BytesOf(written), 2)));
}

INSTANTIATE_TEST_SUITE_P(Cases, MissingComponentTest, ::testing::ValuesIn(kMissingCases),
                         CaseName<MissingCase>);

// A file that moves a bar to another entry or names it from two: a bar would be left empty or
// show another's items. Such a file is damaged; the designed layout is used, and written.
struct BrokenBarsCase {
  const char* name;
  std::function<std::string(const std::string&)> edit;  // of the first run's text
};

const std::string kMenuBarEntry = "      ActionBar = Form1.ActionMainMenuBar1\n";

const std::vector<BrokenBarsCase> kBrokenBarsCases = {
    {"TwoEntriesNameTheMenuBar",
     [](const std::string& t) {
       return Replaced(t, kEmptyEntry, "    item\n" + kMenuBarEntry + "    end\n");
     }},
    {"TheToolbarsEntryNamesTheMenuBar",
     [](const std::string& t) { return Replaced(t, kToolBarEntry, kMenuBarEntry); }},
    {"TheBarsSwapEntries",
     [](const std::string& t) {
       return Replaced(Replaced(Replaced(t, kMenuBarEntry, "@"), kToolBarEntry, kMenuBarEntry), "@",
                       kToolBarEntry);
     }},
    {"TheMenuBarsEntryNamesNoBar",
     [](const std::string& t) { return Replaced(t, kMenuBarEntry, ""); }},
    {"AnotherEntryNamesTheToolbarSpelledOtherwise",
     [](const std::string& t) {
       return Replaced(t, kLastEntry,
                       kLastEntry.substr(0, kLastEntry.size() - 2) +
                           "\n    item\n      ActionBar = form1.actiontoolbar1\n    end>\n");
     }},
};

class BrokenBarsTest : public LayoutFileEdgeTest,
                       public ::testing::WithParamInterface<BrokenBarsCase> {};

TEST_P(BrokenBarsTest, IsDamagedAndTheDesignedLayoutIsUsedAndWritten) {
  const Bytes file = BytesOf(GetParam().edit(FirstRunText()));
  WriteBytes("Actions.conf", file);
  {
    Start run;
    EXPECT_EQ(boxes.texts,
              (std::vector<std::string>{"Error loading previously saved settings file: "
                                        "Actions.conf\rWould you like to delete it?"}));
    ExpectDesignedBars(run);
    EXPECT_EQ(run.Sessions(), 2);
    EXPECT_EQ(ReadBytes("Actions.conf"), file);
    run.ShutDown();
  }
  EXPECT_EQ(ReadBytes("Actions.conf"), WithSessions(FirstRunFile(), 2));
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenBarsTest, ::testing::ValuesIn(kBrokenBarsCases),
                         CaseName<BrokenBarsCase>);

// Where the shutdown writes when the file read names another FileName. A plain file name is
// taken, beside the file read, wherever the run ends; anything else (a path, which a planted
// file could send anywhere, a name no directory can hold) is ignored: the layout goes back to
// the file read. A name that is no regular file is not written at all, and said so once.
enum class Outcome { Taken, Ignored, Refused };

struct FileNameCase {
  const char* name;
  std::string fileName;     // in the file read, which is "start/Actions.conf"
  const char* shutdownDir;  // the current directory at shutdown, below "start"
  Outcome outcome;
};

const std::vector<FileNameCase> kFileNameCases = {
    {"APlainName", "Outro.conf", ".", Outcome::Taken},
    {"APlainNameWhereverTheRunEnds", "Outro.conf", "elsewhere", Outcome::Taken},
    {"TheLongestName", std::string(255, 'n'), ".", Outcome::Taken},
    {"ANameTooLong", std::string(256, 'n'), ".", Outcome::Ignored},
    {"InAnotherDirectory", "sub/Outro.conf", ".", Outcome::Ignored},
    {"InADirectoryAbove", "../Outro.conf", ".", Outcome::Ignored},
    {"AnAbsolutePath", "/tmp/Outro.conf", ".", Outcome::Ignored},
    {"InADirectoryThatDoesNotExist", "missing/Outro.conf", ".", Outcome::Ignored},
    {"BelowARegularFile", "Actions.conf/Outro.conf", ".", Outcome::Ignored},
    {"TheDirectoryItself", ".", ".", Outcome::Ignored},
    {"TheDirectoryAbove", "..", ".", Outcome::Ignored},
    {"WithALineBreak", "Outro\n.conf", ".", Outcome::Ignored},
    {"WithAnEscape", "\x1B]0;Outro", ".", Outcome::Ignored},
    {"Empty", "", ".", Outcome::Ignored},
    {"OfADirectory", "sub", ".", Outcome::Refused},
    {"OfAPipe", "pipe", ".", Outcome::Refused},
};

class FileNameTest : public LayoutFileEdgeTest,
                     public ::testing::WithParamInterface<FileNameCase> {};

TEST_P(FileNameTest, TheShutdownWritesWhereItSays) {
  const FileNameCase& c = GetParam();
  for (const char* folder : {"start/sub", "start/elsewhere"}) fs::create_directories(folder);
  ASSERT_EQ(::mkfifo("start/pipe", 0600), 0);
  fs::current_path("start");
  stream::Object object = stream::ReadBinary(FirstRunFile());
  for (stream::Property& p : object.properties)
    if (p.name == "FileName") p.value = stream::Value::Str(c.fileName);
  const Bytes read = stream::WriteBinary(object);
  WriteBytes("Actions.conf", read);
  {
    Start run;
    EXPECT_EQ(run.manager->FileName(), c.outcome == Outcome::Ignored ? "Actions.conf" : c.fileName);
    ExpectDesignedBars(run);
    fs::current_path(c.shutdownDir);
    run.ShutDown();
  }
  fs::current_path(dir.Path());
  std::set<std::string> files = {"start/Actions.conf"};
  switch (c.outcome) {
    case Outcome::Taken:
      files.insert("start/" + c.fileName);
      EXPECT_EQ(ReadBytes("start/" + c.fileName), WithSessions(read, 2));
      EXPECT_EQ(ReadBytes("start/Actions.conf"), read);
      EXPECT_TRUE(boxes.texts.empty());
      break;
    case Outcome::Ignored:
      EXPECT_EQ(ReadBytes("start/Actions.conf"), WithSessions(FirstRunFile(), 2));
      EXPECT_TRUE(boxes.texts.empty());
      break;
    case Outcome::Refused:
      EXPECT_EQ(ReadBytes("start/Actions.conf"), read);
      EXPECT_EQ(boxes.texts, std::vector<std::string>{"Unable to save settings"});
      EXPECT_TRUE(fs::is_fifo("start/pipe"));
      EXPECT_TRUE(fs::is_directory("start/sub"));
      break;
  }
  EXPECT_EQ(Files(), files);
  EXPECT_FALSE(fs::exists("/tmp/Outro.conf"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FileNameTest, ::testing::ValuesIn(kFileNameCases),
                         CaseName<FileNameCase>);

// Lets no file of the process grow beyond bytes while it lives, as a disk that fills up would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    const rlimit none{RLIM_INFINITY, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &none);
    ::signal(SIGXFSZ, SIG_DFL);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};

// Room on the disk for share of the new file, and extra bytes.
struct DiskCase {
  const char* name;
  double share;
  int extra;
};

const std::vector<DiskCase> kDiskCases = {
    {"NothingFits", 0, 0}, {"OneByteFits", 0, 1},
    {"HalfFits", 0.5, 0},  {"AllButTheLastByteFits", 1, -1},
    {"ItAllFits", 1, 0},
};

class DiskFullTest : public LayoutFileEdgeTest, public ::testing::WithParamInterface<DiskCase> {};

TEST_P(DiskFullTest, LeavesTheOldFileAsItWasUnlessTheNewOneFits) {
  const DiskCase& c = GetParam();
  WriteBytes("Actions.conf", FirstRunFile());
  Start run;
  const Bytes next = stream::WriteBinary(stream::WriteComponent(*run.manager));
  const auto room = static_cast<rlim_t>(c.share * static_cast<double>(next.size()) + c.extra);
  const bool fits = room >= next.size();
  {
    FileSizeLimit limit(room);
    run.ShutDown();
  }
  EXPECT_EQ(ReadBytes("Actions.conf"), fits ? next : FirstRunFile());
  EXPECT_EQ(boxes.texts, fits ? std::vector<std::string>{}
                              : std::vector<std::string>{"Unable to save settings"});
  EXPECT_EQ(Files(), std::set<std::string>{"Actions.conf"});
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskFullTest, ::testing::ValuesIn(kDiskCases), CaseName<DiskCase>);

// A file the reader takes is written and read again however large, also when its layout takes
// more room written back: command items that leave their glyph and shortcut to the command get
// both written, which doubles their count of values.
TEST_F(LayoutFileEdgeTest, ALayoutReadIsWrittenAndReadAgainHoweverLarge) {
  constexpr int kItems = 20000;
  std::string items;
  for (int i = 0; i < kItems; ++i) items += ItemText("        ", {"Action = Form1.EditCut1"});
  WriteBytes("Actions.conf",
             BytesOf(Replaced(FirstRunText(), kEmptyEntry,
                              "    item\n      Items = <\n" + items + "        >\n    end\n")));
  for (int run = 0; run < 2; ++run) {
    Start start;
    EXPECT_EQ(start.Entry(0).Items().Count(), kItems);
    EXPECT_EQ(start.Item(0, kItems - 1).ImageIndex(), 0);
    start.ShutDown();
  }
  EXPECT_TRUE(boxes.texts.empty());
}

// The other way round, a file whose layout could not be written back is refused as it is read,
// not at the end of the run: entries that store their default Tag in eight bytes each are
// written back in two bytes and one value, beyond the values so few bytes may hold.
TEST_F(LayoutFileEdgeTest, ALayoutThatCouldNotBeWrittenBackIsDamaged) {
  const std::size_t entries = 2 * stream::kNodeAllowance + FirstRunFile().size();
  stream::Object object = stream::ReadBinary(FirstRunFile());
  for (stream::Property& p : object.properties) {
    if (p.name != "ActionBars") continue;
    stream::CollectionItem entry;
    stream::Value tag;
    tag.kind = stream::ValueKind::Int64;
    entry.properties.push_back({"Tag", tag});
    p.value.items.insert(p.value.items.end(), entries, entry);
  }
  const Bytes file = stream::WriteBinary(object);
  WriteBytes("Actions.conf", file);
  Start run;
  EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Error loading previously saved settings file: "
                                                   "Actions.conf\rWould you like to delete it?"}));
  ExpectDesignedBars(run);
  EXPECT_EQ(run.Sessions(), 2);
  EXPECT_EQ(ReadBytes("Actions.conf"), file);
}

// Nor is one that would be a byte too large written back, although the reader takes it: a
// caption in the single-byte code page takes one byte a character in the file and goes back in
// UTF-16. The largest caption whose layout fits is read; one character more, and the file is not.
TEST_F(LayoutFileEdgeTest, ALayoutTooLargeWrittenBackByAByteIsDamaged) {
  const auto file = [](std::size_t captionSize) {
    stream::Object object = stream::ReadBinary(FirstRunFile());
    for (stream::Property& p : object.properties) {
      if (p.name != "ActionBars") continue;
      // Each character U+00E9, one byte in the file's code page.
      stream::Value caption;
      caption.kind = stream::ValueKind::LString;
      for (std::size_t i = 0; i < captionSize; ++i) caption.text += "\xC3\xA9";
      stream::CollectionItem item;
      item.properties.push_back({"Caption", caption});
      stream::CollectionItem entry;
      entry.properties.push_back({"Items", stream::Value::CollectionOf({item})});
      p.value.items.push_back(entry);
    }
    return stream::WriteBinary(object);
  };
  const auto writtenBack = [&file](std::size_t captionSize) {
    WriteBytes("Actions.conf", file(captionSize));
    Start run;
    return stream::WriteBinary(stream::WriteComponent(*run.manager)).size();
  };
  constexpr std::size_t kSmall = 1000;
  const std::size_t small = writtenBack(kSmall), perCharacter = writtenBack(kSmall + 1) - small;
  ASSERT_EQ(perCharacter, 2u);
  const std::size_t largest = kSmall + (TLayoutFile::kMaxFileSize - small) / perCharacter;
  ASSERT_LE(file(largest + 1).size(), TLayoutFile::kMaxFileSize);
  for (const std::size_t captionSize : {largest, largest + 1}) {
    boxes.texts.clear();
    WriteBytes("Actions.conf", file(captionSize));
    Start run;
    EXPECT_EQ(boxes.texts,
              captionSize == largest
                  ? std::vector<std::string>{}
                  : std::vector<std::string>{"Error loading previously saved settings file: "
                                             "Actions.conf\rWould you like to delete it?"})
        << captionSize;
  }
}

// A file written by the program and read back unchanged is written again byte for byte, but for
// the session count: the layout a run ended with is the one the next run starts with.
struct RoundTripCase {
  const char* name;
  std::function<void(Start&)> change;       // in the first run
  std::function<void(const Start&)> check;  // in the second
};

const std::vector<RoundTripCase> kRoundTripCases = {
    {"Unchanged", [](Start&) {},
     [](const Start& run) {
       ExpectDesignedBars(run);
       EXPECT_EQ(run.manager->ActionBars().Count(), 7);
     }},
    {"ItemsMoved",
     [](Start& run) {
       run.Item(6, 0).SetIndex(5);
       run.Item(3, 1).Items().ActionClients(0)->SetCollection(&run.Item(3, 0).Items());
       run.Item(2, 7).SetIndex(0);
     },
     [](const Start& run) {
       EXPECT_EQ(Start::Captions(*run.toolBar),
                 (std::vector<std::string>{"&Voltar", "Selecionar &Tudo", "Co&lar", "&Copiar",
                                           "Rec&ortar", "&Deletar"}));
       ASSERT_EQ(run.Item(3, 0).Items().Count(), 2);
       EXPECT_EQ(run.Item(3, 0).Items().ActionClients(1)->Action(), run.Command("EditCut1"));
       EXPECT_EQ(run.Item(3, 1).Items().Count(), 5);
       EXPECT_EQ(run.Item(2, 0).Action(), run.Command("Action1"));
     }},
    {"CaptionsChanged",
     [](Start& run) {
       run.Item(6, 0).SetCaption("&Apagar");
       run.Item(3, 2).SetCaption("Jane&las");
       run.Item(2, 2).SetCaption("Sele\u00e7\u00e3o &completa");
       run.Item(4, 0).SetCaption(std::string(300, 'x'));
     },
     [](const Start& run) {
       EXPECT_EQ(run.Item(6, 0).Caption(), "&Apagar");
       EXPECT_EQ(run.Item(3, 2).Caption(), "Jane&las");
       EXPECT_EQ(run.Item(2, 2).Caption(), "Sele\u00e7\u00e3o &completa");
       EXPECT_EQ(run.Item(4, 0).Caption(), std::string(300, 'x'));
     }},
    {"HintsOff", [](Start& run) { run.manager->ActionBars().SetShowHints(false); },
     [](const Start& run) { EXPECT_FALSE(run.manager->ActionBars().ShowHints()); }},
    {"AllCaptionsOnTheToolbar", [](Start& run) { run.Entry(6).Items().SetCaptionOptions(coAll); },
     [](const Start& run) { EXPECT_EQ(run.Entry(6).Items().CaptionOptions(), coAll); }},
    {"SettingsChanged",
     [](Start& run) {
       run.Item(6, 1).SetVisible(false);
       run.Item(6, 2).SetShowGlyph(false);
       run.Item(2, 0).SetUsageCount(-1);
       run.Entry(6).SetAutoSize(false);
       run.Entry(6).SetGlyphLayout(blGlyphTop);
       run.Entry(3).Items().SetHideUnused(false);
     },
     [](const Start& run) {
       EXPECT_FALSE(run.Item(6, 1).Visible());
       EXPECT_FALSE(run.Item(6, 2).ShowGlyph());
       EXPECT_EQ(run.Item(2, 0).UsageCount(), -1);
       EXPECT_FALSE(run.Entry(6).AutoSize());
       EXPECT_EQ(run.Entry(6).GlyphLayout(), blGlyphTop);
       EXPECT_FALSE(run.Entry(3).Items().HideUnused());
     }},
    {"UseRecorded",
     [](Start& run) { run.manager->ExecuteMenuItem(*run.Item(3, 1).Items().ActionClients(0)); },
     [](const Start& run) {
       const TActionClientItem& cut = *run.Item(3, 1).Items().ActionClients(0);
       EXPECT_EQ(cut.UsageCount(), 1);
       EXPECT_EQ(cut.LastSession(), 1);
       EXPECT_EQ(run.Item(3, 1).UsageCount(), 1);
     }},
    {"HeadingsNested",
     [](Start& run) {
       TActionClientItem& more = *run.Item(3, 2).Items().Add();
       more.SetCaption("&Mais");
       TActionClientItem& still = *more.Items().Add();
       still.SetCaption("&Ainda");
       still.Items().Add()->SetAction(run.Command("WindowArrange1"));
       still.Items().Add()->SetCaption("-");
     },
     [](const Start& run) {
       const TActionClients& janela = run.Item(3, 2).Items();
       ASSERT_EQ(janela.Count(), 5);
       const TActionClientItem& still = *janela.ActionClients(4)->Items().ActionClients(0);
       EXPECT_EQ(still.Caption(), "&Ainda");
       ASSERT_EQ(still.ExistingItems()->Count(), 2);
       EXPECT_EQ(still.ExistingItems()->ActionClients(0)->Action(), run.Command("WindowArrange1"));
       EXPECT_TRUE(still.ExistingItems()->ActionClients(1)->Separator());
     }},
    {"EntriesOfNoBarChanged",
     [](Start& run) {
       run.Entry(0).Items().Add()->SetAction(run.Command("EditCopy1"));
       run.Entry(1).Items().Add()->SetCaption("-");
       run.Entry(4).Items().Delete(0);
     },
     [](const Start& run) {
       EXPECT_EQ(run.Item(0, 0).Action(), run.Command("EditCopy1"));
       EXPECT_TRUE(run.Item(1, 0).Separator());
       EXPECT_EQ(run.Entry(4).Items().Count(), 5);
     }},
};

class RoundTripTest : public LayoutFileEdgeTest,
                      public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTripTest, WritesTheSameBytesAgain) {
  const RoundTripCase& c = GetParam();
  std::vector<std::string> menuBar, toolBar;
  {
    Start first;
    c.change(first);
    menuBar = Start::Captions(*first.menuBar);
    toolBar = Start::Captions(*first.toolBar);
    first.ShutDown();
  }
  const Bytes written = ReadBytes("Actions.conf");
  {
    Start second;
    EXPECT_TRUE(boxes.texts.empty());
    c.check(second);
    EXPECT_EQ(Start::Captions(*second.menuBar), menuBar);
    EXPECT_EQ(Start::Captions(*second.toolBar), toolBar);
    second.ShutDown();
  }
  EXPECT_EQ(ReadBytes("Actions.conf"), WithSessions(written, 2));
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundTripTest, ::testing::ValuesIn(kRoundTripCases),
                         CaseName<RoundTripCase>);

}  // namespace
