#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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
#include "tests/layout/ProgramWindow.h"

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

// The main window shown at its restored size on a 1024 by 768 screen, in a current directory of
// its own, with its bars built from the designed layout (no layout file was read); the dialog
// is not open.
class CustomizeFixture : public ::testing::Test, public ProgramWindow<TCustomizeTestForm> {
 public:
  CustomizeFixture() : ProgramWindow(SizeScreen, ProgramDescription(), Directory::Own) {
    ShowWindow();
  }

  // The window made again after this run's layout was written to the layout file, which it
  // reads: the manager then holds a designed copy.
  void ReloadWithLayoutFile() {
    manager->LayoutFile().WriteLayoutFile(manager->FileName());
    delete form;
    LoadWindow();
  }
  // Reads the window from the description again and shows it at its restored size.
  void LoadWindow() {
    Load();
    ShowWindow();
  }

  template <class T>
  T* Control(const std::string& name) const {
    return dynamic_cast<T*>(Dialog()->FindComponent(name));
  }
  TCustomizeFrm* Dialog() const { return dialog->CustomizeForm(); }

  // Runs fn once, at the next idle pass: to answer a message box that a click brings up.
  void AtIdle(std::function<void()> fn) {
    auto once = std::make_shared<Registration>();
    *once = app.AddIdleHandler([this, once, fn = std::move(fn)] {
      once->Reset();
      fn();
    });
  }
  void Click(gfx::Point screen) {
    display.AdvanceTime(1000);  // never a double click
    display.Click(screen);
    Settle();
  }
  // Presses at from, moves a few pixels to start a drag, then to each point on the way and to
  // to, settling at each; releases there unless release is false.
  void Drag(gfx::Point from, std::vector<gfx::Point> way, bool release = true) {
    display.AdvanceTime(1000);
    display.MouseDown(backend::MouseButton::Left, from);
    Settle();
    display.MoveMouse({from.x + 8, from.y + 8});
    Settle();
    for (gfx::Point p : way) {
      display.MoveMouse(p);
      Settle();
    }
    if (!release) return;
    display.MouseUp(backend::MouseButton::Left);
    Settle();
  }
  void Press(std::uint16_t key, std::uint32_t shift = 0) {
    display.PressKey(key, shift);
    Settle();
  }

  void Open() {
    dialog->Show();
    Settle();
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
  using ProgramWindow::Captions;
  std::vector<std::string> Captions(const TActionClients& list) const {
    std::vector<std::string> captions;
    for (int i = 0; i < list.Count(); ++i) captions.push_back(list.ActionClients(i)->Caption());
    return captions;
  }
  TActionClients& MenuBarItems() const { return Entry(3).Items(); }
  TActionClients& ToolBarItems() const { return Entry(6).Items(); }

  TCustomizeDlg* dialog = nullptr;

 private:
  static void SizeScreen(ProgramWindow& w) { w.display.SetScreenSize({1024, 768}); }
  void ShowWindow() {
    form->SetWindowState(wsNormal);
    form->Show();
    Settle();
    dialog = Find<TCustomizeDlg>("CustomizeDlg1");
  }
};

// The class registers itself; formatting leaves the macro as written.
// clang-format off
inline COMANDOS_REGISTER_COMPONENT(TCustomizeTestForm, TForm,
                                   [](PropertyTable<TCustomizeTestForm>& p) {
  p.Method("Action1Execute", &TCustomizeTestForm::Action1Execute);
  p.Method("ConfigurarBarradeFerramentas1Click",
           &TCustomizeTestForm::ConfigurarBarradeFerramentas1Click);
})
