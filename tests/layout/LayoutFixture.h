#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ProgramWindow.h"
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
#include "platform/core/PropertyTable.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/ComponentReader.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"
#include "resources/Resources.h"

// The main window of these tests: its handler of "&Fechar" counts the calls and that of the
// context-menu item does nothing.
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

// The program's main window read from its description on the headless back end, in a current
// directory of its own: both bars built from the designed layout, nothing focused.
class LayoutFixture : public ::testing::Test, public ProgramWindow<TLayoutTestForm> {
 protected:
  LayoutFixture() : ProgramWindow({}, ProgramDescription(), Directory::Own) {}

  // Shows the window and runs the loop until it would wait for ever.
  void ShowWindow() {
    form->Show();
    Settle();
  }

  TCustomActionControl* Button(const TCustomActionBar& bar, int i) const {
    return bar.ItemControls().at(i);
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
};

// The class registers itself; formatting leaves the macro as written.
// clang-format off
inline COMANDOS_REGISTER_COMPONENT(TLayoutTestForm, TCustomForm,
                                   [](PropertyTable<TLayoutTestForm>& p) {
  p.Method("Action1Execute", &TLayoutTestForm::Action1Execute);
  p.Method("ConfigurarBarradeFerramentas1Click",
           &TLayoutTestForm::ConfigurarBarradeFerramentas1Click);
})
