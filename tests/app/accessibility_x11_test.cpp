// The program on an accessibility bus of the test's own (a session bus, the accessibility bus
// launcher and its registry), read and driven from outside with pyatspi as a screen reader or a
// UI test would; and, without an accessibility bus, never touching D-Bus at all.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/app/ProgramProcess.h"

namespace {

using namespace apptest;

constexpr const char* kBusLauncher = "/usr/libexec/at-spi-bus-launcher";
constexpr const char* kPython = "/usr/bin/python3";
constexpr const char* kDialogName = "--name '^Customize$'";

bool Executable(const char* path) {
  return access(path, X_OK) == 0;
}

// Skips without the accessibility tools; starts a session bus and the accessibility bus on it,
// in a process group of their own that goes with the test.
class AccessibilityTest : public ProgramTest {
 protected:
  void SetUp() override {
    for (const char* tool : {"dbus-daemon", "dbus-send", "xclip"})
      if (!backend::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    if (!Executable(kBusLauncher)) GTEST_SKIP() << "at-spi2-core is not installed";
    if (!Executable(kPython) || Status(std::string(kPython) + " -c 'import pyatspi' 2>/dev/null"))
      GTEST_SKIP() << "python3-pyatspi is not installed";
    ProgramTest::SetUp();
    if (IsSkipped()) return;
    unsetenv("AT_SPI_BUS_ADDRESS");
    const std::string address = StartSessionBus();
    ASSERT_FALSE(address.empty()) << "the session bus did not start";
    setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    StartInGroup({kBusLauncher, "--launch-immediately"});
    // The program asks once, at start-up: the accessibility bus is there before it starts.
    ASSERT_TRUE(Eventually([] {
      return Output(
                 "dbus-send --session --print-reply --dest=org.freedesktop.DBus "
                 "/org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner "
                 "string:org.a11y.Bus 2>/dev/null")
                 .find("true") != std::string::npos;
    }));
  }
  void TearDown() override {
    ProgramTest::TearDown();
    if (group_ > 0) {
      kill(-group_, SIGTERM);
      usleep(100000);
      kill(-group_, SIGKILL);
      while (waitpid(-group_, nullptr, 0) > 0) {
      }
    }
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }

  // Runs argv in the test's process group; with out, its standard output goes to that pipe.
  pid_t StartInGroup(const std::vector<std::string>& argv, int* out = nullptr) {
    int fds[2] = {-1, -1};
    if (out && pipe(fds) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, group_ > 0 ? group_ : 0);
      // The buses go with the test even when it ends before tearing down.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (out) {
        dup2(fds[1], STDOUT_FILENO);
        close(fds[0]);
        close(fds[1]);
      }
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      execv(args[0], args.data());
      _exit(127);
    }
    if (group_ <= 0) group_ = pid;
    setpgid(pid, group_);
    if (out) {
      close(fds[1]);
      *out = fds[0];
    }
    return pid;
  }

  std::string StartSessionBus() {
    int out = -1;
    const std::string daemon = Output("command -v dbus-daemon");
    if (StartInGroup({daemon, "--session", "--nofork", "--print-address"}, &out) < 0) return {};
    std::string address;
    char c = 0;
    while (read(out, &c, 1) == 1 && c != '\n') address += c;
    close(out);
    return address;
  }

  // The driver's output for a command line.
  static std::string Driver(const std::string& arguments) {
    return Output(std::string(kPython) + " " + ATSPI_DRIVER + " " + arguments + " 2>&1");
  }
  static std::string Clipboard() { return Output("xclip -o -selection clipboard 2>/dev/null"); }

  pid_t group_ = -1;
};

TEST_F(AccessibilityTest, TheMainWindowIsReadAsItsBarsAndFields) {
  Start();
  ASSERT_NE(WaitForWindow(), 0u);
  EXPECT_EQ(Driver("tree"),
            "frame 'Trabalhando com ActionManager, ControlBar, ActionToolBar, ActionMainMenuBar e "
            "CustomizeDlg'\n"
            "  panel ''\n"
            "    menu bar 'Barra de Menus'\n"
            "      menu 'Arquivo'\n"
            "      menu 'Editar'\n"
            "      menu 'Janela'\n"
            "    tool bar 'ActionToolBar1'\n"
            "      push button 'Deletar'\n"
            "      push button 'Voltar'\n"
            "      push button 'Selecionar Tudo'\n"
            "      push button 'Colar'\n"
            "      push button 'Copiar'\n"
            "      push button 'Recortar'\n"
            "  text 'LabeledEdit1'\n"
            "  label 'LabeledEdit1'\n"
            "  text 'LabeledEdit2'\n"
            "  label 'LabeledEdit2'\n"
            "  text 'LabeledEdit3'\n"
            "  label 'LabeledEdit3'");
}

TEST_F(AccessibilityTest, TheBusAnnouncedOnTheDisplayIsFoundWithoutTheSessionBus) {
  const std::string reply = Output(
      "dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus "
      "org.a11y.Bus.GetAddress");
  const std::string address = reply.substr(reply.find_first_not_of(' '));
  ASSERT_NE(address.find("unix:"), std::string::npos) << reply;
  server_->SetRootText("AT_SPI_BUS", address);
  // The program gets no session bus: only the display tells it where the bus is.
  const std::string session = getenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  Start();
  setenv("DBUS_SESSION_BUS_ADDRESS", session.c_str(), 1);
  ASSERT_NE(WaitForWindow(), 0u);
  EXPECT_EQ(Driver("info Janela").substr(0, 11), "role: menu\n");
}

TEST_F(AccessibilityTest, HeadingsItemsAndButtonsSayTheirStatesKeysAndTooltips) {
  Start();
  ASSERT_NE(WaitForWindow(), 0u);
  EXPECT_EQ(Driver("info Editar"),
            "role: menu\n"
            "name: Editar\n"
            "description: \n"
            "states: enabled expandable has popup selectable sensitive showing visible\n"
            "action: click\n"
            "keybinding: e;<Alt>e;\n"
            "relations: ");
  EXPECT_EQ(Driver("info 'ActionToolBar1/Copiar'"),
            "role: push button\n"
            "name: Copiar\n"
            "description: Copiar (Ctrl+C)\n"
            "states: has tooltip showing visible\n"
            "action: click\n"
            "keybinding: c;;<Control>c\n"
            "relations: ");
  // Opened, the menu's items are the heading's children.
  EXPECT_EQ(Driver("do Editar"), "True");
  EXPECT_EQ(Driver("info 'Editar/Recortar'"),
            "role: menu item\n"
            "name: Recortar\n"
            "description: Recorta a seleção e envia para a Área de Transferência\n"
            "states: selectable showing visible\n"
            "action: click\n"
            "keybinding: o;<Alt>e:o;<Control>x\n"
            "relations: ");
  EXPECT_NE(Driver("info Editar").find("expanded"), std::string::npos);
}

TEST_F(AccessibilityTest, ClickingRecortarInTheEditarMenuCutsTheSelectionAndCountsTheUse) {
  Start();
  ASSERT_NE(WaitForWindow(), 0u);
  // Tab selects all of the first field: the typed text replaces it, Tab away and back selects it.
  Keys("Tab");
  Status("xdotool type --delay 20 'texto cortado'");
  Keys("Tab shift+Tab");
  EXPECT_EQ(Driver("do Editar"), "True");
  EXPECT_EQ(Driver("do 'Editar/Recortar'"), "True");
  EXPECT_TRUE(Eventually([] { return Clipboard() == "texto cortado"; })) << Clipboard();
  // The menus closed: the heading has no children any more.
  EXPECT_TRUE(Eventually([] { return Driver("tree").find("menu item") == std::string::npos; }));

  kill(pid_, SIGTERM);
  EXPECT_EQ(WaitForExit(), 0);
  const std::string layout =
      Output(std::string(COMANDOS_STREAM_TOOL) + " totext " + LayoutFile().string());
  // The menu's item counts the use, not the toolbar's button of the same command.
  bool counted = false;
  for (std::size_t cut = layout.find("Action = Form1.EditCut1"); cut != std::string::npos;
       cut = layout.find("Action = Form1.EditCut1", cut + 1))
    counted |= layout.substr(cut, layout.find("end", cut) - cut).find("UsageCount = 1") !=
               std::string::npos;
  EXPECT_TRUE(counted) << layout;
}

TEST_F(AccessibilityTest, AToolbarButtonsActionRunsItsCommand) {
  Start();
  ASSERT_NE(WaitForWindow(), 0u);
  Keys("Tab");
  Status("xdotool type --delay 20 'copiado'");
  Keys("Tab shift+Tab");
  EXPECT_EQ(Driver("do 'ActionToolBar1/Copiar'"), "True");
  EXPECT_TRUE(Eventually([] { return Clipboard() == "copiado"; })) << Clipboard();
}

TEST_F(AccessibilityTest, AFieldsTextIsReadAndEditedThroughTheBus) {
  Start();
  ASSERT_NE(WaitForWindow(), 0u);
  Keys("Tab");
  Status("xdotool type --delay 20 'abc def'");
  EXPECT_EQ(Driver("text LabeledEdit1"), "text: abc def\ncaret: 7\nselections: ");
  EXPECT_EQ(Driver("edit LabeledEdit1 insertText 3 ' xy' 3"), "True");
  EXPECT_EQ(Driver("edit LabeledEdit1 deleteText 0 4"), "True");
  EXPECT_EQ(Driver("text LabeledEdit1"), "text: xy def\ncaret: 0\nselections: ");
  EXPECT_EQ(Driver("edit LabeledEdit1 cutText 0 2"), "True");
  EXPECT_TRUE(Eventually([] { return Clipboard() == "xy"; })) << Clipboard();
  EXPECT_EQ(Driver("text LabeledEdit1"), "text:  def\ncaret: 0\nselections: ");
  EXPECT_EQ(Driver("edit LabeledEdit1 pasteText 4 "), "True");
  EXPECT_EQ(Driver("text LabeledEdit1"), "text:  defxy\ncaret: 6\nselections: ");
  // Offsets and points far outside the field are answered as nothing there.
  EXPECT_EQ(Driver("call LabeledEdit1 getCharacterAtOffset 2147483647"), "0");
  EXPECT_EQ(Driver("call LabeledEdit1 getOffsetAtPoint -2147483648 -2147483648 0"), "-1");
  EXPECT_EQ(Driver("call LabeledEdit1 getOffsetAtPoint -2147483648 -2147483648 1"), "-1");
  // The label beside it names it and is its label.
  EXPECT_NE(Driver("info LabeledEdit1").find("relations: labelled by LabeledEdit1"),
            std::string::npos);
}

TEST_F(AccessibilityTest, TheBarAreasMenuOpensTheCustomizationDialogWhoseControlsAreRead) {
  Start();
  ASSERT_NE(WaitForWindow(), 0u);
  // The bar area, the main window's unnamed panel, offers its context menu as its action.
  EXPECT_EQ(Driver("do ''"), "True");
  EXPECT_EQ(Driver("do 'popup menu:Configurar Barra de Ferramentas'"), "True");
  ASSERT_NE(WaitForWindow(kDialogName), 0u);
  EXPECT_EQ(Driver("tree Customize"),
            "frame 'Customize'\n"
            "  page tab list ''\n"
            "    page tab 'Toolbars'\n"
            "      label 'Toolbars:'\n"
            "      label '(Checkmark toggles visibility)'\n"
            "      list box 'Toolbars:'\n"
            "        list item 'Barra de Menus'\n"
            "        list item 'ActionToolBar1'\n"
            "      push button 'Reset...'\n"
            "      panel 'Toolbar Options'\n"
            "        label 'Caption Options'\n"
            "        combo box 'Caption Options'\n"
            "          list item 'None'\n"
            "          list item 'Selective'\n"
            "          list item 'All'\n"
            "        check box 'Apply caption options to all toolbars'\n"
            "    page tab 'Actions'\n"
            "      label 'Categories:'\n"
            "      list box 'Categories:'\n"
            "        list item '&Editar'\n"
            "        list item '&Arquivo'\n"
            "        list item '&Janela'\n"
            "        list item '(All Actions)'\n"
            "      label 'Actions:'\n"
            "      list box 'Actions:'\n"
            "        list item 'Fechar'\n"
            "        list item 'Cascata'\n"
            "        list item 'Minimizar Todas'\n"
            "        list item 'Organizar'\n"
            "      panel 'Description'\n"
            "        label 'Fechar a Janela Atual'\n"
            "      label 'To add actions to your application simply drag and drop from either "
            "Categories or Actions onto an existing ActionBar.'\n"
            "    page tab 'Options'\n"
            "      label 'Personalized Menus and Toolbars'\n"
            "      check box 'Menu show recently used items first'\n"
            "      push button 'Reset Usage Data'\n"
            "      label 'Other'\n"
            "      check box 'Large icons'\n"
            "      check box 'Show tips on toolbars'\n"
            "      check box 'Show shortcut keys in tips'\n"
            "      label 'Menu animations:'\n"
            "      combo box 'Menu animations:'\n"
            "        list item '(None)'\n"
            "        list item 'Default'\n"
            "        list item 'UnFold'\n"
            "        list item 'Slide'\n"
            "        list item 'Fade'\n"
            "  push button 'Drag to create Separators'\n"
            "  push button 'Close'");
  // A tab is selected and a check box toggled as a click does it.
  EXPECT_EQ(Driver("do Customize:Options"), "True");
  EXPECT_TRUE(Eventually(
      [] { return Driver("info Customize:Options").find(" selected ") != std::string::npos; }));
  EXPECT_EQ(Driver("do 'Customize:Large icons'"), "True");
  EXPECT_TRUE(Eventually([] {
    return Driver("info 'Customize:Large icons'").find(" checked ") != std::string::npos;
  }));
  // A message box is an alert that says its text; its buttons answer it.
  EXPECT_EQ(Driver("do 'Customize:Reset Usage Data'"), "True");
  EXPECT_EQ(Driver("tree Confirm"),
            "alert 'Confirm'\n"
            "  push button 'OK'\n"
            "  push button 'Cancel'\n"
            "  label 'Reset all usage data?'");
  EXPECT_EQ(Driver("do Confirm:Cancel"), "True");
  EXPECT_TRUE(Eventually([] { return Driver("windows").find("alert") == std::string::npos; }));
  // In customize mode a heading's action opens its menu for editing, an item's selects it, and
  // the editing keys work on it.
  EXPECT_EQ(Driver("do Editar"), "True");
  EXPECT_EQ(Driver("do Editar/Copiar"), "True");
  EXPECT_TRUE(Eventually(
      [] { return Driver("info Editar/Copiar").find(" selected ") != std::string::npos; }));
  Keys("ctrl+Down");
  EXPECT_TRUE(Eventually([] {
    return Driver("tree").find(
               "      menu 'Editar'\n"
               "        menu item 'Recortar'\n"
               "        menu item 'Colar'\n"
               "        menu item 'Copiar'\n") != std::string::npos;
  })) << Driver("tree");
}

TEST_F(AccessibilityTest, FocusEventsFollowTheTabKey) {
  Start();
  ASSERT_NE(WaitForWindow(), 0u);
  FILE* events = popen(
      (std::string(kPython) + " " + ATSPI_DRIVER + " events 3 object:state-changed:focused 2>&1")
          .c_str(),
      "r");
  ASSERT_NE(events, nullptr);
  char line[512];
  ASSERT_NE(fgets(line, sizeof line, events), nullptr);
  EXPECT_STREQ(line, "ready\n");
  // One key at a time, each once the last one's event is heard: with no window manager the
  // first Tab makes the window active, and a Tab taken before it is moves the focus within a
  // window that is not active, which is no focus to tell.
  std::string heard;
  for (int tab = 0; tab < 3; ++tab) {
    Keys("Tab");
    if (!fgets(line, sizeof line, events)) break;
    heard += line;
  }
  pclose(events);
  EXPECT_EQ(heard,
            "object:state-changed:focused text 'LabeledEdit1'\n"
            "object:state-changed:focused text 'LabeledEdit2'\n"
            "object:state-changed:focused text 'LabeledEdit3'\n");
}

// Without an accessibility bus, the program leaves D-Bus alone: no session bus is looked for,
// not even where one would be by default.
TEST(AccessibilityWithoutBusTest, NoAccessibilityBusMeansNoDBusConnection) {
  for (const char* tool : {"Xvfb", "xdotool"})
    if (!backend::HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
  backend::XvfbServer server;
  if (!server.Running()) GTEST_SKIP() << "Xvfb did not start";
  const fs::path dir = fs::temp_directory_path() / ("comandos-nobus-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path socketPath = dir / "bus";
  const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 4), 0);

  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
    unsetenv("AT_SPI_BUS_ADDRESS");
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    if (!freopen("/dev/null", "w", stderr)) _exit(127);
    execl(COMANDOS_PROGRAM, COMANDOS_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string window =
      Output("timeout 20 xdotool search --sync --onlyvisible --class comandos | head -n 1");
  EXPECT_FALSE(window.empty());
  // Long enough for the first frames and the idle passes after them.
  Keys("Tab");
  usleep(500000);
  EXPECT_LT(accept(listener, nullptr, nullptr), 0) << "the program connected to the bus";
  // Nor is the D-Bus library loaded: it would cost every start-up.
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  const std::string mapped{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  EXPECT_FALSE(mapped.empty());
  EXPECT_EQ(mapped.find("libsystemd"), std::string::npos);
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  close(listener);
  fs::remove_all(dir);
}

}  // namespace
