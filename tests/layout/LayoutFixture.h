#pragma once

#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "commands/Action.h"
#include "commands/EditActions.h"
#include "commands/ImageList.h"
#include "commands/WindowActions.h"
#include "layout/ActionControl.h"
#include "layout/ActionMainMenuBar.h"
#include "layout/ActionManager.h"
#include "layout/ActionPopupMenu.h"
#include "layout/ActionToolBar.h"
#include "layout/MenuSession.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/controls/ControlBar.h"
#include "platform/controls/LabeledEdit.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/PopupMenu.h"
#include "platform/core/GlobalComponents.h"
#include "platform/core/PropertyTable.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/ComponentReader.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"
#include "resources/Resources.h"

// The main window of these tests: it reads the program's real window description, leaving out
// only the entries whose classes belong to later layers (the customization dialog), and counts
// the calls of its two handlers.
class TLayoutTestForm : public TCustomForm {
  COMANDOS_CLASS(TLayoutTestForm, TCustomForm)
 public:
  explicit TLayoutTestForm(TComponent* owner) : TCustomForm(owner) {}
  void Action1Execute(TComponent*) {
    ++closes;
    if (onClose) onClose();
  }
  void ConfigurarBarradeFerramentas1Click(TComponent*) {}
  int closes = 0;
  std::function<void()> onClose;
};

// The window description as the program stores it, less the entries of unknown classes.
inline stream::Object LayoutDescription() {
  RegisterClasses<TControlBar, TActionMainMenuBar, TActionToolBar, TLabeledEdit, TActionManager,
                  TEditCut, TEditCopy, TEditPaste, TEditSelectAll, TEditUndo, TEditDelete, TAction,
                  TWindowClose, TWindowCascade, TWindowMinimizeAll, TWindowArrange, TImageList,
                  TPopupMenu, TMenuItem>();
  stream::Object form = stream::ReadBinary(resources::FindData("TFORM1"));
  std::erase_if(form.children,
                [](const stream::Object& child) { return !FindClass(child.className); });
  return form;
}

// The program's main window read from its description on the headless back end: both bars
// built from the designed layout, nothing focused.
class LayoutFixture : public ::testing::Test {
 protected:
  LayoutFixture() {
    // The manager looks for its layout file in the current directory: an empty one of its own.
    char folder[] = "/tmp/comandos-layout-XXXXXX";
    if (mkdtemp(folder)) {
      folder_ = folder;
      previousFolder_ = std::filesystem::current_path();
      std::filesystem::current_path(folder_);
    }
    app.CreateForm(form);
    stream::ReadComponent(LayoutDescription(), *form);
    // Streams of the manager alone name the window's components as "Form1.Name".
    RegisterGlobalComponent(form);
    manager = Find<TActionManager>("ActionManager1");
    menuBar = Find<TActionMainMenuBar>("ActionMainMenuBar1");
    toolBar = Find<TActionToolBar>("ActionToolBar1");
  }

  ~LayoutFixture() override {
    if (folder_.empty()) return;
    std::filesystem::current_path(previousFolder_);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  template <class T>
  T* Find(const std::string& name) const {
    T* c = dynamic_cast<T*>(form->FindComponent(name));
    EXPECT_TRUE(c) << name;
    return c;
  }
  TCustomAction* Command(const std::string& name) const { return Find<TCustomAction>(name); }
  TActionBarItem* Entry(int index) const { return manager->ActionBars().ActionBars(index); }

  // Shows the window and runs the loop until it would wait for ever.
  void ShowWindow() {
    form->Show();
    Settle();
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

  gfx::Point Center(const TControl& c) const {
    return c.ClientToScreen({c.Width() / 2, c.Height() / 2});
  }
  TCustomActionControl* Button(const TCustomActionBar& bar, int i) const {
    return bar.ItemControls().at(i);
  }
  std::vector<std::string> Captions(const TCustomActionBar& bar) const {
    std::vector<std::string> captions;
    for (const TCustomActionControl* c : bar.ItemControls())
      if (c->Visible()) captions.push_back(c->ActionClient().Caption());
    return captions;
  }
  // The open menus, the first dropped from the bar first.
  std::vector<TActionPopupMenu*> OpenMenus() const {
    std::vector<TActionPopupMenu*> menus;
    if (!TMenuSession::Active()) return menus;
    for (int i = 0; i < TMenuSession::Current().MenuCount(); ++i)
      menus.push_back(&TMenuSession::Current().Menu(i)->Menu());
    return menus;
  }
  std::vector<std::string> MenuCaptions(int level = 0) const {
    return Captions(*OpenMenus().at(level));
  }

  std::filesystem::path folder_, previousFolder_;
  backend::HeadlessBackend display;
  TApplication app{display, "/usr/bin/comandos"};
  TLayoutTestForm* form = nullptr;
  TActionManager* manager = nullptr;
  TActionMainMenuBar* menuBar = nullptr;
  TActionToolBar* toolBar = nullptr;
};

// The class registers itself; formatting leaves the macro as written.
// clang-format off
inline COMANDOS_REGISTER_COMPONENT(TLayoutTestForm, TCustomForm,
                                   [](PropertyTable<TLayoutTestForm>& p) {
  p.Method("Action1Execute", &TLayoutTestForm::Action1Execute);
  p.Method("ConfigurarBarradeFerramentas1Click",
           &TLayoutTestForm::ConfigurarBarradeFerramentas1Click);
})
