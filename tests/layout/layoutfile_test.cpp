/*
 * Runs a whole test program against a real layout file in a scratch directory and checks what is
 * read at start-up, what is written at shutdown and which message boxes appear. Expected files are
 * composed as text, turned into the binary stream form and compared byte for byte with what the
 * program left on disk. Loading happens while the window is constructed, so a test puts the file,
 * the box answer and the current directory in place before it creates a run. Saving happens in
 * ShutDown, and a run destroyed without that call leaves the disk alone. The session count ties
 * runs together: a run that reads the count n goes on as session n + 1.
 */
#include "layout/LayoutFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LayoutFixture.h"
#include "ScratchDirectory.h"
#include "layout/Personalization.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/TextFormat.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The items of the toolbar's entry, the first count of them, as the layout file stores them.
std::string ToolbarItems(int count, const std::string& indent) {
  // Listed in toolbar order, so the first five are the toolbar without its last button. The index
  // is not checked against the list, so count may be at most 6.
  static const std::vector<std::vector<std::string>> kItems = {
      {"Action = Form1.EditDelete1", "ImageIndex = 4", "ShortCut = 46"},
      {"Action = Form1.EditUndo1", "ImageIndex = 3", "ShortCut = 16474"},
      {"Action = Form1.EditSelectAll1", "ShortCut = 16449"},
      {"Action = Form1.EditPaste1", "ImageIndex = 2", "ShortCut = 16470"},
      {"Action = Form1.EditCopy1", "ImageIndex = 1", "ShortCut = 16451"},
      {"Action = Form1.EditCut1", "ImageIndex = 0", "ShortCut = 16472"}};
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += indent + "item\n";
    for (const std::string& line : kItems[i]) text += indent + "  " + line + "\n";
    text += indent + "end\n";
  }
  return text;
}

// The layout file at the end of a first run in which nothing was chosen or customized, in text
// form, with sessions as its session count.
std::string DesignedFileText(int sessions = 1) {
  const std::string items = "      Items = <\n";
  // The ">" goes in before the final newline, so a list ending in "end\n" comes back ending in
  // "end>\n". The list must not be empty, or size() - 1 would wrap round.
  auto close = [](std::string list) {  // the last "end" of a list closes it
    list.insert(list.size() - 1, ">");
    return list;
  };
  // The tests address these seven entries by position: 0 and 1 are empty, 2 has eight items (the
  // six, a separator and Action1), 3 belongs to the menu bar, 4 and 5 have six and five items and
  // no bar, and 6 belongs to the toolbar. Moving an entry here means changing those indexes too.
  return "object ActionManager1: TActionManager\n"
         "  FileName = 'Actions.conf'\n"
         "  ActionBars.SessionCount = " +
         std::to_string(sessions) +
         "\n"
         "  ActionBars = <\n"
         "    item\n"
         "    end\n"
         "    item\n"
         "    end\n"
         "    item\n" +
         items + ToolbarItems(6, "        ") +
         "        item\n"
         "          Caption = '-'\n"
         "        end\n"
         "        item\n"
         "          Action = Form1.Action1\n"
         "        end>\n"
         "    end\n"
         "    item\n" +
         items +
         "        item\n"
         "          Items = <\n"
         "            item\n"
         "              Action = Form1.Action1\n"
         "            end>\n"
         "          Caption = '&Arquivo'\n"
         "        end\n"
         "        item\n"
         "          Items = <\n"
         "            item\n"
         "              Action = Form1.EditCut1\n"
         "              ImageIndex = 0\n"
         "              ShortCut = 16472\n"
         "            end\n"
         "            item\n"
         "              Action = Form1.EditCopy1\n"
         "              ImageIndex = 1\n"
         "              ShortCut = 16451\n"
         "            end\n"
         "            item\n"
         "              Action = Form1.EditPaste1\n"
         "              ImageIndex = 2\n"
         "              ShortCut = 16470\n"
         "            end\n"
         "            item\n"
         "              Action = Form1.EditSelectAll1\n"
         "              ShortCut = 16449\n"
         "            end\n"
         "            item\n"
         "              Action = Form1.EditUndo1\n"
         "              ImageIndex = 3\n"
         "              ShortCut = 16474\n"
         "            end\n"
         "            item\n"
         "              Action = Form1.EditDelete1\n"
         "              ImageIndex = 4\n"
         "              ShortCut = 46\n"
         "            end>\n"
         "          Caption = '&Editar'\n"
         "        end\n"
         "        item\n"
         "          Items = <\n"
         "            item\n"
         "              Action = Form1.WindowClose1\n"
         "            end\n"
         "            item\n"
         "              Action = Form1.WindowCascade1\n"
         "              ImageIndex = 5\n"
         "            end\n"
         "            item\n"
         "              Action = Form1.WindowMinimizeAll1\n"
         "            end\n"
         "            item\n"
         "              Action = Form1.WindowArrange1\n"
         "            end>\n"
         "          Caption = '&Janela'\n"
         "        end>\n"
         "      ActionBar = Form1.ActionMainMenuBar1\n"
         "    end\n"
         "    item\n" +
         items + close(ToolbarItems(6, "        ")) +
         "    end\n"
         "    item\n" +
         items + close(ToolbarItems(5, "        ")) +
         "    end\n"
         "    item\n" +
         items + close(ToolbarItems(6, "        ")) +
         "      ActionBar = Form1.ActionToolBar1\n"
         "    end>\n"
         "  Images = Form1.ImageList1\n"
         "  Left = 400\n"
         "  Top = 168\n"
         "  StyleName = 'XP Style'\n"
         "end\n";
}

// Since the results are compared as bytes, the order of the properties in the text counts as much
// as their values.
Bytes StreamOf(const std::string& text) {
  return stream::WriteBinary(stream::ReadText(text));
}

// A file that is missing or cannot be opened gives an empty vector, not an error, so a comparison
// with real content still fails as it should.
Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is closed on return, so the content is complete on disk before a program run opens
// the file.
void WriteBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// What a message box would have shown, and the answer given in its place.
struct Box {
  std::string text;
  std::string caption;
  TMsgDlgType type;
  TMsgDlgButtons buttons;
};

// Takes the place of the layout file's message box for as long as it lives. The installed function
// holds a pointer to this object, so it must not be copied or moved while installed and must
// outlive the runs that may call it.
class BoxAnswerer {
 public:
  explicit BoxAnswerer(TModalResult answer) : answer_(answer) {
    TLayoutFile::SetMessageBox([this](const std::string& text, const std::string& caption,
                                      TMsgDlgType type, TMsgDlgButtons buttons) {
      shown.push_back({text, caption, type, buttons});
      // Read at the time of the call, so SetAnswer also works after the function has been
      // installed.
      return answer_;
    });
  }
  // With an empty function the program shows its own box again, which
  // TheMessageBoxAsksWithYesAndNo makes use of.
  ~BoxAnswerer() { TLayoutFile::SetMessageBox({}); }
  void SetAnswer(TModalResult answer) { answer_ = answer; }

  std::vector<Box> shown;

 private:
  TModalResult answer_;
};

// One start of the program: the main window read from its description, which reads the layout
// file as the command manager finishes loading.
using ProgramRun = ProgramWindow<TLayoutTestForm>;

const std::vector<std::string> kMenuBar = {"&Arquivo", "&Editar", "&Janela"};
// The same order as the commands in ToolbarItems; a run that falls back to the design must show
// exactly these six.
const std::vector<std::string> kToolBar = {"&Deletar", "&Voltar", "Selecionar &Tudo",
                                           "Co&lar",   "&Copiar", "Rec&ortar"};

class LayoutFileTest : public ::testing::Test {
 protected:
  // Runs the program once from start to shutdown.
  void RunOnce() { ProgramRun().ShutDown(); }

  // The current directory of a test when it starts, which is why the tests can use bare names such
  // as "Actions.conf". Tests that change directory find their way back through dir.Path().
  ScratchDirectory dir;
  // Answers "No" unless a test says otherwise, so a damaged file is kept by default.
  BoxAnswerer boxes{mrNo};
};

TEST_F(LayoutFileTest, FirstRunWritesTheDesignedLayoutAtShutdown) {
  {
    ProgramRun run;
    EXPECT_EQ(run.Sessions(), 1);
    // The designed layout is set aside only when there is a file to read; a first run is still
    // using the design itself.
    EXPECT_EQ(run.manager->LayoutFile().DesignedCopy(), nullptr);
    EXPECT_EQ(run.Captions(*run.toolBar), kToolBar);
    EXPECT_FALSE(fs::exists("Actions.conf"));
    run.ShutDown();
  }
  EXPECT_EQ(ReadBytes("Actions.conf"), StreamOf(DesignedFileText(1)));
  EXPECT_TRUE(boxes.shown.empty());
}

// The first run leaves a count of 1, the second shows 2 and writes 2; nothing else in the file may
// differ.
TEST_F(LayoutFileTest, SecondRunReadsTheFileAndCountsOnFromIt) {
  RunOnce();
  {
    ProgramRun run;
    EXPECT_EQ(run.Sessions(), 2);
    ASSERT_NE(run.manager->LayoutFile().DesignedCopy(), nullptr);
    EXPECT_EQ(run.manager->LayoutFile().DesignedCopy()->Count(), 7);
    EXPECT_EQ(run.Captions(*run.menuBar), kMenuBar);
    EXPECT_EQ(run.Captions(*run.toolBar), kToolBar);
    EXPECT_EQ(run.Entry(6).ActionBar()->Name(), "ActionToolBar1");
    EXPECT_EQ(run.Entry(3).ActionBar()->Name(), "ActionMainMenuBar1");
    run.ShutDown();
  }
  // Read back and written again, every entry, those no bar shows too, comes back unchanged.
  EXPECT_EQ(ReadBytes("Actions.conf"), StreamOf(DesignedFileText(2)));
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LayoutFileTest, ChosenItemsAndTheirHeadingsCarryTheirUseToTheNextRun) {
  RunOnce();
  {
    ProgramRun run;
    // The first item of the menu bar's second heading, the Cut command under "&Editar".
    TActionClientItem& cut = *run.Entry(3).Items().ActionClients(1)->Items().ActionClients(0);
    run.manager->ExecuteMenuItem(cut);
    run.ShutDown();
  }
  // The use was recorded in session 2, so session 3 must read back a last session of 2, on the
  // item and on the heading above it, while the neighbouring item stays at 0.
  ProgramRun third;
  const TActionClientItem& editar = *third.Entry(3).Items().ActionClients(1);
  const TActionClientItem& cut = *editar.ExistingItems()->ActionClients(0);
  EXPECT_EQ(third.Sessions(), 3);
  EXPECT_EQ(cut.UsageCount(), 1);
  EXPECT_EQ(cut.LastSession(), 2);
  EXPECT_EQ(editar.UsageCount(), 1);
  EXPECT_EQ(editar.LastSession(), 2);
  EXPECT_EQ(editar.ExistingItems()->ActionClients(1)->UsageCount(), 0);
}

TEST_F(LayoutFileTest, TheFileNameReadIsTheOneWrittenAtShutdown) {
  std::string text = DesignedFileText(4);
  // 14 is the length of 'Actions.conf' with its two quotes.
  text.replace(text.find("'Actions.conf'"), 14, "'Outro.conf'");
  WriteBytes("Actions.conf", StreamOf(text));
  {
    ProgramRun run;
    EXPECT_EQ(run.Sessions(), 5);
    run.ShutDown();
  }
  // The file read keeps its count of 4, and only the newly named file gets the count of 5: the old
  // one is neither updated nor removed.
  EXPECT_EQ(ReadBytes("Actions.conf"), StreamOf(text));
  std::string next = DesignedFileText(5);
  next.replace(next.find("'Actions.conf'"), 14, "'Outro.conf'");
  EXPECT_EQ(ReadBytes("Outro.conf"), StreamOf(next));
}

// A damaged layout file, made from one that holds 7 sessions and a toolbar of one button.
struct DamagedCase {
  const char* name;
  // A function, so the bytes are built when the test runs and not while the table is initialized.
  std::function<Bytes()> content;
  int sessions;  // the count after start-up: 8 when it was read before the failure
};

// Lets a failing test print the case's name in place of the raw bytes of the struct.
void PrintTo(const DamagedCase& c, std::ostream* os) {
  *os << c.name;
}

// A toolbar of one button differs visibly from the design's six, so a damaged file that was
// applied in part cannot pass for the designed layout.
std::string SmallerToolbarText() {
  std::string text = DesignedFileText(7);
  const std::string toolbar = ToolbarItems(6, "        ");
  // Entries 2, 4 and 6 contain the six items, and the search from the end finds entry 6, the
  // toolbar's. The final newline is left out of the search because in the closed list a ">" stands
  // before it.
  const std::size_t last = text.rfind(toolbar.substr(0, toolbar.size() - 1));
  std::string one = ToolbarItems(1, "        ");
  // Both texts are cut before their last newline, so the ">\n" already in place closes the shorter
  // list.
  text.replace(last, toolbar.size() - 1, one.substr(0, one.size() - 1));
  return text;
}

Bytes Truncated(std::size_t keep) {
  Bytes bytes = StreamOf(SmallerToolbarText());
  // The minimum keeps resize from lengthening the content with zero bytes.
  bytes.resize(std::min(keep, bytes.size()));
  return bytes;
}

Bytes WithProperty(const std::string& name, const std::string& value, bool atEnd) {
  std::string text = SmallerToolbarText();
  const std::string line = "  " + name + " = " + value + "\n";
  // At the end the line goes before the object's closing "end", after the session count has been
  // read; otherwise it goes before FileName, ahead of the count. That is why the same unknown
  // property leaves 8 sessions in one case and 1 in the other.
  if (atEnd)
    text.insert(text.rfind("end"), line);
  else
    text.insert(text.find("  FileName"), line);
  return StreamOf(text);
}

// Each file stores 7 sessions. A failure after the count was read leaves 7 + 1 = 8, one before it
// leaves the 1 of a fresh start.
const std::vector<DamagedCase> kDamaged = {
    {"NoSignature",
     [] {
       Bytes b = StreamOf(SmallerToolbarText());
       b[0] = 'X';
       return b;
     },
     1},
    {"Empty", [] { return Bytes(); }, 1},
    {"SignatureOnly", [] { return Truncated(4); }, 1},
    {"CutInTheClassName", [] { return Truncated(10); }, 1},
    {"CutRightAfterTheSessionCount",
     [] {
       const Bytes whole = StreamOf(SmallerToolbarText());
       const std::string count = "ActionBars.SessionCount";
       const auto at = std::search(whole.begin(), whole.end(), count.begin(), count.end());
       // Keeps the name and the two bytes of its value. The value is therefore complete and the
       // count is taken, although nothing follows it.
       return Truncated(static_cast<std::size_t>(at - whole.begin()) + count.size() + 2);
     },
     8},
    {"CutInTheEntries", [] { return Truncated(400); }, 8},
    {"CutBeforeTheLastByte", [] { return Truncated(StreamOf(SmallerToolbarText()).size() - 1); },
     8},
    {"UnknownPropertyFirst", [] { return WithProperty("Colour", "1", false); }, 1},
    {"UnknownPropertyLast", [] { return WithProperty("Colour", "1", true); }, 8},
    {"AnotherStyle",
     [] {
       std::string text = SmallerToolbarText();
       // The style is the last property, so by the time it is refused the entries have been read
       // and must be undone again.
       text.replace(text.find("'XP Style'"), 10, "'Standard'");
       return StreamOf(text);
     },
     8},
    {"NoStyle",
     [] {
       std::string text = SmallerToolbarText();
       text.replace(text.find("'XP Style'"), 10, "''");
       return StreamOf(text);
     },
     8},
    {"WithAComponent",
     [] {
       // The nested object comes after the session count in the text, yet the expected count is 1:
       // such a file is refused before its properties take effect.
       std::string text = SmallerToolbarText();
       text.insert(text.rfind("end"), "  object Extra1: TAction\n  end\n");
       return StreamOf(text);
     },
     1},
    {"ATextFile",
     [] {
       // The text form as it stands, without the conversion to binary that the other cases go
       // through.
       const std::string text = SmallerToolbarText();
       return Bytes(text.begin(), text.end());
     },
     1},
};

class DamagedFileTest : public LayoutFileTest,
                        public ::testing::WithParamInterface<std::tuple<DamagedCase, bool>> {};

// Runs each damaged file twice, once answering "Yes" and once "No". The answer decides only what
// happens to the file; the layout in use must be the designed one both times.
TEST_P(DamagedFileTest, IsReportedAndTheDesignedLayoutIsUsed) {
  const auto& [damaged, deleteIt] = GetParam();
  const Bytes content = damaged.content();
  WriteBytes("Actions.conf", content);
  // Must be set before the run is created, because the box is asked while the window loads.
  boxes.SetAnswer(deleteIt ? mrYes : mrNo);
  ProgramRun run;
  ASSERT_EQ(boxes.shown.size(), 1u);
  const Box& box = boxes.shown[0];
  EXPECT_EQ(box.text,
            "Error loading previously saved settings file: Actions.conf\rWould you like to "
            "delete it?");
  EXPECT_EQ(box.caption, "Error");
  EXPECT_EQ(box.type, mtError);
  EXPECT_EQ(box.buttons, mbYesNo);
  EXPECT_EQ(fs::exists("Actions.conf"), !deleteIt);
  if (!deleteIt) {
    EXPECT_EQ(ReadBytes("Actions.conf"), content);
  }
  EXPECT_EQ(run.Sessions(), damaged.sessions);
  EXPECT_EQ(run.manager->StyleName(), "XP Style");
  EXPECT_EQ(run.manager->ActionBars().Count(), 7);
  EXPECT_EQ(run.Captions(*run.menuBar), kMenuBar);
  EXPECT_EQ(run.Captions(*run.toolBar), kToolBar);
  // This entry has no bar, so the captions above would not reveal it if it had been left half
  // read.
  EXPECT_EQ(run.Entry(2).Items().Count(), 8);
  EXPECT_NE(run.manager->LayoutFile().DesignedCopy(), nullptr);
  // The next shutdown writes the layout of this run.
  run.ShutDown();
  // A damaged file kept with "No" is replaced here as well. The count written is that of this run,
  // 8 or 1, not one higher.
  EXPECT_EQ(ReadBytes("Actions.conf"), StreamOf(DesignedFileText(damaged.sessions)));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedFileTest,
                         ::testing::Combine(::testing::ValuesIn(kDamaged), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<DamagedCase, bool>>& info) {
                           // The suffix keeps the two tests of a case apart, as in "Empty_Deleted"
                           // and "Empty_Kept", with only characters that test names allow.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_Deleted" : "_Kept");
                         });

TEST_F(LayoutFileTest, AFileTooLargeForALayoutIsDamaged) {
  { std::ofstream out("Actions.conf", std::ios::binary); }
  // One byte above the limit, the smallest size that is too large.
  fs::resize_file("Actions.conf", TLayoutFile::kMaxFileSize + 1);  // sparse: no real bytes
  ProgramRun run;
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(run.Captions(*run.toolBar), kToolBar);
}

TEST_F(LayoutFileTest, AnUnreadableFileIsReportedAndStartUpGoesOn) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not keep the superuser from reading";
  RunOnce();
  fs::permissions("Actions.conf", fs::perms::none);
  ProgramRun run;
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].caption, "Error");
  // The stored count of 1 could not be read; had it been, this would be 2.
  EXPECT_EQ(run.Sessions(), 1);
  EXPECT_EQ(run.Captions(*run.toolBar), kToolBar);
}

// Kept with "&No", a file that could not be read is not written over at exit either: it is
// protected, and the user hears why the layout was not saved.
TEST_F(LayoutFileTest, AnUnreadableFileKeptIsLeftAsItIsAndTheExitSaysSo) {
  RunOnce();
  const Bytes before = ReadBytes("Actions.conf");
  fs::permissions("Actions.conf", fs::perms::none);
  ProgramRun().ShutDown();
  std::vector<std::string> texts;
  for (const Box& box : boxes.shown) texts.push_back(box.text);
  std::vector<std::string> expected;
  // The superuser reads the file all the same.
  if (::geteuid() != 0)
    expected.push_back(
        "Error loading previously saved settings file: Actions.conf\rWould you like to delete "
        "it?");
  // The superuser gets past the read but not past this: the save is refused because of the file's
  // own permissions, so this text is expected for either user, and last.
  expected.push_back("Unable to save settings");
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(fs::status("Actions.conf").permissions() & fs::perms::all, fs::perms::none);
  // Without the right to read, ReadBytes would return nothing and the comparison would fail. This
  // has to come after the check that the run left the permissions alone.
  fs::permissions("Actions.conf", fs::perms::owner_read);
  EXPECT_EQ(ReadBytes("Actions.conf"), before);
}

TEST_F(LayoutFileTest, TheMessageBoxAsksWithYesAndNo) {
  // Three bytes are too few to be a layout, so the box is sure to come up.
  WriteBytes("Actions.conf", Bytes{'T', 'P', 'F'});
  TLayoutFile::SetMessageBox({});
  std::string caption;
  std::vector<std::string> buttons;
  // The box opens inside the constructor, so the handler that answers it has to be registered by
  // this callback, which runs before the window is read.
  ProgramRun run([&](ProgramRun& r) {
    // Shared so that the handler can hold its own registration and end it from within.
    auto once = std::make_shared<Registration>();
    *once = r.app.AddIdleHandler([&r, &caption, &buttons, once] {
      TCustomForm* box = r.app.TopModalForm();
      // The handler is called whenever the program is idle, also before the box is there; it stays
      // registered until it finds one.
      if (!box) return;
      once->Reset();
      caption = box->Caption();
      for (int i = 0; i < box->ControlCount(); ++i) buttons.push_back(box->Controls(i)->Caption());
      // Y is the access key of "&Yes", so the box closes and the damaged file is deleted, as
      // checked below.
      r.display.PressKey('Y');
    });
  });
  EXPECT_EQ(caption, "Error");
  EXPECT_EQ(buttons, (std::vector<std::string>{"&Yes", "&No"}));
  EXPECT_FALSE(fs::exists("Actions.conf"));
  EXPECT_EQ(run.Captions(*run.toolBar), kToolBar);
}

// What makes the write at shutdown fail.
struct WriteFailure {
  const char* name;
  std::function<void()> arrange;  // before the shutdown
  std::function<void()> undo;     // after it
  // False only where directory permissions are the obstacle, since the superuser passes over
  // those.
  bool asSuperuser;               // whether the failure happens for the superuser too
};

void PrintTo(const WriteFailure& f, std::ostream* os) {
  *os << f.name;
}

const std::vector<WriteFailure> kWriteFailures = {
    // The disk fills up in the middle of the write.
    {"DiskFull",
     [] {
       ::signal(SIGXFSZ, SIG_IGN);
       // Only the soft limit is lowered. The hard limit stays open, so undo can raise the soft one
       // again without special rights. With the signal ignored, a write beyond 100 bytes fails
       // with an error and does not end the process.
       const rlimit limit{100, RLIM_INFINITY};
       ::setrlimit(RLIMIT_FSIZE, &limit);
     },
     [] {
       // The limit and the signal apply to the whole process, so leaving them in place would make
       // later tests fail.
       const rlimit limit{RLIM_INFINITY, RLIM_INFINITY};
       ::setrlimit(RLIMIT_FSIZE, &limit);
       ::signal(SIGXFSZ, SIG_DFL);
     },
     true},
    {"DirectoryNotWritable",
     [] { fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec); },
     [] { fs::permissions(".", fs::perms::owner_all); }, false},
    // The rename would ignore the file's own protection.
    {"FileReadOnly",
     [] { fs::permissions("Actions.conf", fs::perms::owner_read | fs::perms::group_read); },
     [] { fs::permissions("Actions.conf", fs::perms::owner_read | fs::perms::owner_write); }, true},
};

class WriteFailureTest : public LayoutFileTest,
                         public ::testing::WithParamInterface<WriteFailure> {};

// This run would write a count of 2 over the stored 1, so unchanged bytes prove that nothing
// reached the old file.
TEST_P(WriteFailureTest, LeavesTheOldFileAsItWasAndSaysSo) {
  if (!GetParam().asSuperuser && ::geteuid() == 0)
    GTEST_SKIP() << "permissions do not keep the superuser from writing";
  RunOnce();
  const Bytes before = ReadBytes("Actions.conf");
  {
    ProgramRun run;
    // Arranged after start-up, so the file is still read normally and only the save meets the
    // obstacle.
    GetParam().arrange();
    run.ShutDown();
    // Undone before the checks, which need to read the file and list the directory.
    GetParam().undo();
  }
  EXPECT_EQ(ReadBytes("Actions.conf"), before);
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Unable to save settings");
  EXPECT_EQ(boxes.shown[0].caption, "Comandos");
  EXPECT_EQ(boxes.shown[0].type, mtCustom);
  EXPECT_EQ(boxes.shown[0].buttons, mbOK);
  // Nothing half-written is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
  EXPECT_EQ(names, (std::vector<std::string>{"Actions.conf"}));
}

INSTANTIATE_TEST_SUITE_P(Failures, WriteFailureTest, ::testing::ValuesIn(kWriteFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LayoutFileTest, AFileThatCannotBeCreatedIsReportedOnce) {
  {
    ProgramRun run;
    // The directory does not exist, and the save must report that once and not create it.
    run.manager->SetFileName("missing/Actions.conf");
    run.ShutDown();
  }
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_EQ(boxes.shown[0].text, "Unable to save settings");
  EXPECT_FALSE(fs::exists("missing"));
}

TEST_F(LayoutFileTest, TheFileIsWrittenOnceWhenTheRunEndsAfterTheWindowsAreHidden) {
  bool hiddenBefore = false;
  // Both flags start with the opposite of what is expected, so the test also fails if the hook
  // never runs.
  bool writtenBefore = true;
  {
    Registration hook;
    ProgramRun run([&](ProgramRun& r) {
      // Registered before the manager's, so it runs just before the write.
      hook = r.app.AddShutdownHook([&] {
        hiddenBefore = !r.form->Visible();
        writtenBefore = fs::exists("Actions.conf");
      });
    });
    run.ShutDown();
    EXPECT_TRUE(fs::exists("Actions.conf"));
    // Removed while the run still exists, so a second write during its destruction would show up
    // as a new file.
    fs::remove("Actions.conf");
  }
  EXPECT_TRUE(hiddenBefore);
  EXPECT_FALSE(writtenBefore);
  // Nothing is written when the program is torn down, nor by a run that never ended.
  EXPECT_FALSE(fs::exists("Actions.conf"));
  { ProgramRun unfinished; }
  // A run destroyed without ShutDown must not save either.
  EXPECT_FALSE(fs::exists("Actions.conf"));
}

TEST_F(LayoutFileTest, AnEmptyFileNameReadsAndWritesNothing) {
  RunOnce();
  const Bytes before = ReadBytes("Actions.conf");
  // The program's own description with the manager's FileName property taken out, so the manager
  // starts without a name.
  stream::Object description = ProgramDescription();
  for (stream::Object& child : description.children)
    if (child.name == "ActionManager1")
      std::erase_if(child.properties,
                    [](const stream::Property& p) { return p.name == "FileName"; });
  {
    ProgramRun run({}, description);
    // A file with one session lies in the directory; a count of 1, not 2, shows that it was not
    // read.
    EXPECT_EQ(run.Sessions(), 1);
    run.ShutDown();
  }
  EXPECT_EQ(ReadBytes("Actions.conf"), before);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(LayoutFileTest, TheNameIsTakenRelativeToTheDirectoryOfTheMoment) {
  fs::create_directory("other");
  {
    ProgramRun run;
    // No file was read at start-up, so the name has no place tied to it yet and is resolved where
    // the run ends.
    fs::current_path("other");
    run.ShutDown();
  }
  EXPECT_FALSE(fs::exists(dir.Path() / "Actions.conf"));
  EXPECT_EQ(ReadBytes(dir.Path() / "other/Actions.conf"), StreamOf(DesignedFileText(1)));
  // Started from there, a run finds that directory's file; from elsewhere, none.
  {
    ProgramRun run;
    // The current directory is still "other". This run is not shut down, so the file there keeps
    // its count of 1.
    EXPECT_EQ(run.Sessions(), 2);
  }
  fs::current_path(dir.Path());
  {
    ProgramRun run;
    EXPECT_EQ(run.Sessions(), 1);
  }
}

// The counterpart of the test above: once a layout has been read, it is saved to the file it came
// from, and a change of directory no longer matters.
TEST_F(LayoutFileTest, ALayoutReadGoesBackToItsFileWhereverTheRunEnds) {
  RunOnce();
  fs::create_directory("other");
  {
    ProgramRun run;
    fs::current_path("other");
    run.ShutDown();
  }
  EXPECT_EQ(ReadBytes(dir.Path() / "Actions.conf"), StreamOf(DesignedFileText(2)));
  EXPECT_FALSE(fs::exists(dir.Path() / "other/Actions.conf"));
}

TEST_F(LayoutFileTest, CustomizingAtExitIsWrittenWithTheCommandsNormal) {
  {
    ProgramRun run;
    // Shutdown has to leave the customizing state before it writes; the bytes must equal those of
    // a run that was never customized.
    run.manager->SetState(asSuspendedEnabled);
    run.ShutDown();
    EXPECT_EQ(run.manager->State(), asNormal);
  }
  EXPECT_EQ(ReadBytes("Actions.conf"), StreamOf(DesignedFileText(1)));
}

TEST_F(LayoutFileTest, ThePermissionsOfTheFileAreKept) {
  RunOnce();
  fs::permissions("Actions.conf", fs::perms::owner_read | fs::perms::owner_write);
  // The second run writes the file anew. If that took default permissions, the owner-only setting
  // made above could be lost.
  RunOnce();
  EXPECT_EQ(fs::status("Actions.conf").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(LayoutFileTest, RestoringAnEntryTakesTheDesignedOneAndKeepsItsBar) {
  // Needed because a run has a designed copy to restore from only when it has read a file.
  RunOnce();
  ProgramRun run;
  TActionBarItem& toolbar = run.Entry(6);
  toolbar.Items().Delete(0);
  // After the deletion this is "&Voltar", which stood at position 1. Once restored it is back at
  // 1, so the count is checked there: 0, not 5.
  toolbar.Items().ActionClients(0)->SetUsageCount(5);
  toolbar.Items().SetCaptionOptions(coAll);
  toolbar.SetAutoSize(false);
  ASSERT_EQ(run.Captions(*run.toolBar).size(), 5u);
  run.manager->OnRestoreEntry(6);
  EXPECT_EQ(toolbar.ActionBar()->Name(), "ActionToolBar1");
  EXPECT_EQ(run.Captions(*run.toolBar), kToolBar);
  EXPECT_EQ(toolbar.Items().ActionClients(1)->UsageCount(), 0);
  EXPECT_EQ(toolbar.Items().CaptionOptions(), coSelective);
  EXPECT_TRUE(toolbar.AutoSize());
  // The menu bar and the designed copy stay as they were.
  EXPECT_EQ(run.Captions(*run.menuBar), kMenuBar);
  // Still six items, so restoring copies from the designed entry and does not empty it, and it can
  // be repeated. The copy has no bar, so the entry's own one has to be kept.
  EXPECT_EQ(run.manager->OnDesignedEntry(6)->ExistingItems()->Count(), 6);
  EXPECT_EQ(run.manager->OnDesignedEntry(6)->ActionBar(), nullptr);
  // Positions the design does not have restore nothing.
  EXPECT_EQ(run.manager->OnDesignedEntry(7), nullptr);
  // 7 is one past the last entry and -1 lies before the first; both must be ignored without adding
  // an entry.
  run.manager->OnRestoreEntry(7);
  run.manager->OnRestoreEntry(-1);
  EXPECT_EQ(run.manager->ActionBars().Count(), 7);
}

// Goes through the user's path, from the toolbar's drop-down menu to its reset item, where the
// test above calls the manager directly.
TEST_F(LayoutFileTest, TheToolbarsResetComesFromTheDesignedCopy) {
  RunOnce();
  ProgramRun run;
  run.form->Show();
  // Lets the window handle its pending messages before the toolbar is narrowed and its menu
  // dropped.
  run.app.ProcessMessages();
  auto* toolBar = dynamic_cast<TActionToolBar*>(run.form->FindComponent("ActionToolBar1"));
  run.Entry(6).Items().Delete(5);
  run.Entry(6).SetAutoSize(false);
  toolBar->SetWidth(150);
  toolBar->DropMoreButtons();
  ASSERT_TRUE(TMenuSession::Active());
  TActionPopupMenu& menu = TMenuSession::Current().Menu(0)->Menu();
  // The reset item is expected to be the last control of the menu; the caption check that follows
  // guards that position.
  TMenuItemControl* reset = static_cast<TMenuItemControl*>(menu.ItemControls().back());
  ASSERT_EQ(reset->ActionClient().Caption(), "Reset Toolbar");
  TMenuSession::Current().Choose(menu, reset->ActionClient());
  EXPECT_EQ(run.Captions(*run.toolBar), kToolBar);
  EXPECT_TRUE(run.Entry(6).AutoSize());
}

TEST_F(LayoutFileTest, WithoutADesignedCopyNothingIsRestored) {
  ProgramRun run;
  run.Entry(6).Items().Delete(0);
  EXPECT_EQ(run.manager->OnDesignedEntry(6), nullptr);
  run.manager->OnRestoreEntry(6);
  // Five buttons, not six: with no earlier file there is no designed copy, so the deletion stands
  // and the call does nothing.
  EXPECT_EQ(run.Captions(*run.toolBar).size(), 5u);
}

}  // namespace
