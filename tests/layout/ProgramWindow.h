#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ScratchDirectory.h"
#include "commands/Action.h"
#include "layout/ActionBars.h"
#include "layout/ActionMainMenuBar.h"
#include "layout/ActionManager.h"
#include "layout/ActionToolBar.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/ComponentReader.h"
#include "platform/wm/Application.h"
#include "resources/Resources.h"
#include "ui/Unit1.h"

// The main window's description as the program stores it, every class it names registered.
inline stream::Object ProgramDescription() {
  RegisterProgramClasses();
  return stream::ReadBinary(resources::FindData("TFORM1"));
}

// The program's main window on the headless back end, read from a window description (the
// program's own unless told otherwise) into a window of class Form, which supplies the handlers
// the description names. The command manager reads the layout file of the current directory as
// it finishes loading; without one the bars are built from the designed layout. The window is
// not shown and nothing is focused.
template <class Form>
class ProgramWindow {
 public:
  // Where the layout file is: in the current directory, or in a scratch directory of the
  // window's own, made the current one while the window lives.
  enum class Directory { Current, Own };

  // beforeLoading, when set, runs once the application object exists: to size the screen, say.
  explicit ProgramWindow(const std::function<void(ProgramWindow&)>& beforeLoading = {},
                         const stream::Object& description = ProgramDescription(),
                         Directory directory = Directory::Current) {
    if (directory == Directory::Own) directory_.emplace();
    if (beforeLoading) beforeLoading(*this);
    Load(description);
  }

  // Makes the window and reads the description into it; once more after the last is deleted.
  void Load(const stream::Object& description = ProgramDescription()) {
    app.CreateForm(form);
    stream::ReadComponent(description, *form);
    manager = Find<TActionManager>("ActionManager1");
    menuBar = Find<TActionMainMenuBar>("ActionMainMenuBar1");
    toolBar = Find<TActionToolBar>("ActionToolBar1");
  }

  // Closes the main window and runs the loop to its end and through the shutdown.
  void ShutDown() {
    app.Post([this] { form->Close(); });
    app.Run();
  }

  template <class T>
  T* Find(const std::string& name) const {
    T* c = dynamic_cast<T*>(form->FindComponent(name));
    EXPECT_TRUE(c) << name;
    return c;
  }
  TCustomAction* Command(const std::string& name) const { return Find<TCustomAction>(name); }
  TActionBarItem& Entry(int index) const { return *manager->ActionBars().ActionBars(index); }
  int Sessions() const { return manager->ActionBars().SessionCount(); }

  // The captions of a bar's shown items, in order.
  static std::vector<std::string> Captions(const TCustomActionBar& bar) {
    std::vector<std::string> captions;
    for (const TCustomActionControl* c : bar.ItemControls())
      if (c->Visible()) captions.push_back(c->ActionClient().Caption());
    return captions;
  }
  static gfx::Point Centre(const TControl& c) {
    return c.ClientToScreen({c.Width() / 2, c.Height() / 2});
  }

  // Runs the loop until it would wait for ever, or until only timers keep it going (a focused
  // field's caret blinks for ever) for a second of the virtual clock.
  void Settle() {
    const int waits = display.IdleWaits();
    const std::uint64_t start = display.NowMs();
    for (int i = 0; i < 100000; ++i) {
      if (display.IdleWaits() != waits) return;
      if (display.NowMs() - start > 1000 && display.PendingEvents() == 0) return;
      app.HandleMessage();
    }
    FAIL() << "the loop never came to rest";
  }
  // Runs the loop for ms of the virtual clock, or until it would wait for ever.
  void RunFor(int ms) {
    const std::uint64_t until = display.NowMs() + ms;
    const int waits = display.IdleWaits();
    while (display.NowMs() < until && display.IdleWaits() == waits) app.HandleMessage();
  }

 private:
  std::optional<ScratchDirectory> directory_;  // removed after everything else has gone

 public:
  backend::HeadlessBackend display;
  TApplication app{display, "/usr/bin/comandos"};
  Form* form = nullptr;
  TActionManager* manager = nullptr;
  TActionMainMenuBar* menuBar = nullptr;
  TActionToolBar* toolBar = nullptr;
};
