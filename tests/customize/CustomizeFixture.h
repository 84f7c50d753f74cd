#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/Action.h"
#include "commands/EditActions.h"
#include "commands/ImageList.h"
#include "commands/WindowActions.h"
#include "customize/CustomizeDlg.h"
#include "customize/CustomizeFrm.h"
#include "layout/ActionMainMenuBar.h"
#include "layout/ActionManager.h"
#include "layout/ActionToolBar.h"
#include "layout/LayoutFile.h"
#include "layout/MenuSession.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/controls/ControlBar.h"
#include "platform/controls/Form.h"
#include "platform/controls/LabeledEdit.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/PopupMenu.h"
#include "platform/core/PropertyTable.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/ComponentReader.h"
#include "platform/wm/Application.h"
#include "resources/Resources.h"

// The main window of the tests, read from the program's own window description: its handler
// of the context-menu item opens the dialog, and "&Fechar" only counts.
class TCustomizeTestForm : public TForm {
  COMANDOS_CLASS(TCustomizeTestForm, TForm)
 public:
  explicit TCustomizeTestForm(TComponent* owner) : TForm(owner) {}
  void Action1Execute(TComponent*) { ++closes; }
  void ConfigurarBarradeFerramentas1Click(TComponent*) {
    dynamic_cast<TCustomizeDlg*>(FindComponent("CustomizeDlg1"))->Show();
  }
  int closes = 0;
};

inline COMANDOS_REGISTER_COMPONENT(TCustomizeTestForm, TForm,
                                   [](PropertyTable<TCustomizeTestForm>& p) {
                                     p.Method("Action1Execute",
                                              &TCustomizeTestForm::Action1Execute);
                                     p.Method(
                                         "ConfigurarBarradeFerramentas1Click",
                                         &TCustomizeTestForm::ConfigurarBarradeFerramentas1Click);
                                   })

    // A current directory of the test's own, so that no layout file of another run is read.
    class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "comandos-customize-XXXXXX");
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch directory");
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// The main window shown at its restored size on a 1024 by 768 screen, with its bars built from
// the designed layout (no layout file was read); the dialog is not open.
class CustomizeFixture : public ::testing::Test {
 public:
  CustomizeFixture() {
    RegisterClasses<TControlBar, TActionMainMenuBar, TActionToolBar, TLabeledEdit, TActionManager,
                    TEditCut, TEditCopy, TEditPaste, TEditSelectAll, TEditUndo, TEditDelete,
                    TAction, TWindowClose, TWindowCascade, TWindowMinimizeAll, TWindowArrange,
                    TCustomizeDlg, TImageList, TPopupMenu, TMenuItem>();
    display_.SetScreenSize({1024, 768});
    LoadWindow();
  }

  // The window made again after this run's layout was written to the layout file, which it
  // reads: the manager then holds a designed copy.
  void ReloadWithLayoutFile() {
    manager_->LayoutFile().WriteLayoutFile(manager_->FileName());
    delete form_;
    LoadWindow();
  }

  void LoadWindow() {
    app_.CreateForm(form_);
    stream::ReadComponent(stream::ReadBinary(resources::FindData("TFORM1")), *form_);
    form_->SetWindowState(wsNormal);
    form_->Show();
    Settle();
    manager_ = Find<TActionManager>("ActionManager1");
    dialog_ = Find<TCustomizeDlg>("CustomizeDlg1");
    menuBar_ = Find<TActionMainMenuBar>("ActionMainMenuBar1");
    toolBar_ = Find<TActionToolBar>("ActionToolBar1");
  }

  template <class T>
  T* Find(const std::string& name) const {
    return dynamic_cast<T*>(form_->FindComponent(name));
  }
  template <class T>
  T* Control(const std::string& name) const {
    return dynamic_cast<T*>(Dialog()->FindComponent(name));
  }
  TCustomizeFrm* Dialog() const { return dialog_->CustomizeForm(); }
  TCustomAction* Command(const std::string& name) const {
    return dynamic_cast<TCustomAction*>(manager_->FindAction(name));
  }
  TActionBarItem& Entry(int i) const { return *manager_->ActionBars().ActionBars(i); }

  // Runs the loop until it would wait for ever, or until only timers keep it going (a blinking
  // caret) for a second of the virtual clock.
  void Settle() {
    const int waits = display_.IdleWaits();
    const std::uint64_t start = display_.NowMs();
    for (int i = 0; i < 100000; ++i) {
      if (display_.IdleWaits() != waits) return;
      if (display_.NowMs() - start > 1000 && display_.PendingEvents() == 0) return;
      app_.HandleMessage();
    }
    FAIL() << "the loop never came to rest";
  }
  // Runs fn once, at the next idle pass: to answer a message box that a click brings up.
  void AtIdle(std::function<void()> fn) {
    auto token = std::make_shared<int>(0);
    *token = app_.AddIdleHandler([this, token, fn = std::move(fn)] {
      app_.RemoveIdleHandler(*token);
      fn();
    });
  }
  void Click(gfx::Point screen) {
    display_.AdvanceTime(1000);  // never a double click
    display_.Click(screen);
    Settle();
  }
  // Presses at from, moves a few pixels to start a drag, then to each point on the way and to
  // to, settling at each; releases there unless release is false.
  void Drag(gfx::Point from, std::vector<gfx::Point> way, bool release = true) {
    display_.AdvanceTime(1000);
    display_.MouseDown(backend::MouseButton::Left, from);
    Settle();
    display_.MoveMouse({from.x + 8, from.y + 8});
    Settle();
    for (gfx::Point p : way) {
      display_.MoveMouse(p);
      Settle();
    }
    if (!release) return;
    display_.MouseUp(backend::MouseButton::Left);
    Settle();
  }
  void Press(std::uint16_t key, std::uint32_t shift = 0) {
    display_.PressKey(key, shift);
    Settle();
  }

  void Open() {
    dialog_->Show();
    Settle();
  }

  static gfx::Point Centre(const TControl& c) {
    return c.ClientToScreen({c.Width() / 2, c.Height() / 2});
  }
  // A point of row i of a list, in screen coordinates.
  static gfx::Point RowPoint(const TCustomListBox& list, int i) {
    const gfx::Rect r = list.ItemRect(i);
    return list.ClientToScreen({r.left + 30, (r.top + r.bottom) / 2});
  }
  // A point of an item's control on a bar, fraction of the way along it.
  static gfx::Point ItemPoint(const TCustomActionBar& bar, int i, double fraction = 0.5) {
    const TControl& c = *bar.ItemControls().at(i);
    return c.ClientToScreen({static_cast<int>(c.Width() * fraction), c.Height() / 2});
  }
  // A point of a bar's empty part, past its last item.
  static gfx::Point EmptyPoint(const TCustomActionBar& bar) {
    const TControl& last = *bar.ItemControls().back();
    return bar.ClientToScreen({last.Left() + last.Width() + 20, bar.Height() / 2});
  }
  std::vector<std::string> Captions(const TActionClients& list) const {
    std::vector<std::string> captions;
    for (int i = 0; i < list.Count(); ++i) captions.push_back(list.ActionClients(i)->Caption());
    return captions;
  }
  TActionClients& MenuBarItems() const { return Entry(3).Items(); }
  TActionClients& ToolBarItems() const { return Entry(6).Items(); }

  ScratchDirectory directory_;
  backend::HeadlessBackend display_;
  TApplication app_{display_, "/usr/bin/comandos"};
  TCustomizeTestForm* form_ = nullptr;
  TActionManager* manager_ = nullptr;
  TCustomizeDlg* dialog_ = nullptr;
  TActionMainMenuBar* menuBar_ = nullptr;
  TActionToolBar* toolBar_ = nullptr;
};
