/*
 * Puts together a small running program for the command tests on a headless backend, so that keys,
 * focus, windows and the clipboard are simulated and can be read back. The constructor makes the
 * form, adds two fields and then reads the command set into that same form, after which the action
 * list is looked up by name. Tests drive the result through the focus, key and command helpers and
 * check the fields, the clipboard text and the counter. The classes have to be registered before
 * the description is read, because it refers to them by name.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/Action.h"
#include "commands/ActionList.h"
#include "commands/EditActions.h"
#include "commands/WindowActions.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/controls/CustomEdit.h"
#include "platform/core/PropertyTable.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/TextFormat.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

// The main window of the tests: an MDI frame whose one handler counts its calls.
class TCommandTestForm : public TCustomForm {
  COMANDOS_CLASS(TCommandTestForm, TCustomForm)
 public:
  explicit TCommandTestForm(TComponent* owner) : TCustomForm(owner) {}
  // Executing Action1 only raises the counter; the form stays open, so a test can go on checking
  // afterwards.
  void Action1Execute(TComponent*) { ++closes; }
  int closes = 0;
};

inline COMANDOS_REGISTER_COMPONENT(TCommandTestForm, TCustomForm,
                                   [](PropertyTable<TCommandTestForm>& p) {
                                     // The string has to match the OnExecute value in kCommandSet,
                                     // since the description can refer to the handler only by
                                     // name.
                                     p.Method("Action1Execute", &TCommandTestForm::Action1Execute);
                                   })

    // A text field that records the keys that reach it.
    class RecordingEdit : public TCustomEdit {
 public:
  explicit RecordingEdit(TComponent* owner) : TCustomEdit(owner) {}
  std::vector<std::uint16_t> keys;
  void KeyDown(std::uint16_t& key, TShiftState shift) override {
    // The key is noted before the base class sees it, because key is a reference that the base may
    // change.
    keys.push_back(key);
    TCustomEdit::KeyDown(key, shift);
  }
};

// The command set of the program's window, stored as the window description stores it.
inline constexpr const char* kCommandSet = R"(object Form1: TCommandTestForm
  FormStyle = fsMDIForm
  object ActionList1: TActionList
    object EditCut1: TEditCut
      Category = '&Editar'
      Caption = 'Rec&ortar'
      Hint = 'Recortar|Recorta a sele'#231#227'o e envia para a '#193'rea de Transfer'#234'ncia'
      ImageIndex = 0
      ShortCut = 16472
    end
    object EditCopy1: TEditCopy
      Caption = '&Copiar'
      ImageIndex = 1
      ShortCut = 16451
    end
    object EditPaste1: TEditPaste
      Caption = 'Co&lar'
      ImageIndex = 2
      ShortCut = 16470
    end
    object EditSelectAll1: TEditSelectAll
      Caption = 'Selecionar &Tudo'
      ShortCut = 16449
    end
    object EditUndo1: TEditUndo
      Caption = '&Voltar'
      ImageIndex = 3
      ShortCut = 16474
    end
    object EditDelete1: TEditDelete
      Caption = '&Deletar'
      ImageIndex = 4
      ShortCut = 46
    end
    object Action1: TAction
      Category = '&Arquivo'
      Caption = '&Fechar'
      Hint = 'Fechar|Fecha o programa'
      OnExecute = Action1Execute
    end
    object WindowClose1: TWindowClose
      Caption = '&Fechar'
      Enabled = False
      Hint = 'Fechar a Janela Atual'
    end
    object WindowCascade1: TWindowCascade
      Caption = '&Cascata'
      Enabled = False
      ImageIndex = 5
    end
    object WindowMinimizeAll1: TWindowMinimizeAll
      Caption = '&Minimizar Todas'
      Enabled = False
    end
    object WindowArrange1: TWindowArrange
      Caption = '&Organizar'
      Enabled = False
    end
  end
end
)";

// A shown main window with two text fields ("exemplo 1" and an empty one), neither focused, and
// the command set read from its description; the clipboard is empty.
class CommandFixture : public ::testing::Test {
 public:
  CommandFixture() {
    RegisterClasses<TActionList, TEditCut, TEditCopy, TEditPaste, TEditSelectAll, TEditUndo,
                    TEditDelete, TAction, TWindowClose, TWindowCascade, TWindowMinimizeAll,
                    TWindowArrange>();
    app_.CreateForm(form_);
    form_->SetBoundsRect(gfx::Rect::FromXYWH(100, 100, 400, 200));
    first_ = AddField("Field1", 40, "exemplo 1");
    second_ = AddField("Field2", 100, "");
    // The description's root is read into the form that already exists, so its commands join the
    // two fields added above instead of arriving in a second form.
    stream::ReadComponent(stream::ReadText(kCommandSet), *form_);
    list_ = dynamic_cast<TActionList*>(form_->FindComponent("ActionList1"));
    form_->Show();
    app_.ProcessMessages();
    // Cleared last, after the messages of showing have run, so that a focus given while the window
    // appears does not carry over into the tests.
    form_->SetActiveControl(nullptr);
  }

  RecordingEdit* AddField(const std::string& name, int top, const std::string& text) {
    auto* edit = new RecordingEdit(form_);
    edit->SetName(name);
    edit->SetParent(form_);
    edit->SetBounds(24, top, 250, 21);
    edit->SetTabStop(true);
    edit->SetText(text);
    return edit;
  }

  TCustomAction* Command(const std::string& name) const {
    // The cast gives null for an action that is not a TCustomAction. Tests use the result
    // unchecked, so the name has to be one from kCommandSet.
    return dynamic_cast<TCustomAction*>(list_->FindAction(name));
  }

  // Focuses edit with the selection from selStart, selLength long.
  void Focus(TCustomEdit* edit, int selStart, int selLength) {
    // Focus comes first so that a selection made on gaining it is replaced, and the start precedes
    // the length, which counts from it: 2 and 3 on "exemplo 1" select "emp".
    edit->SetFocus();
    edit->SetSelStart(selStart);
    edit->SetSelLength(selLength);
  }

  void Press(std::uint16_t key, std::uint32_t shift = 0) {
    // The messages are processed before returning, so a caller can check the effect of the key at
    // once.
    display_.PressKey(key, shift);
    app_.ProcessMessages();
  }

  // The marker keeps a clipboard without text apart from one that holds an empty string.
  std::string Clipboard() { return display_.ClipboardText().value_or("<none>"); }

  // Has to stay above app_, which is constructed from it: members are built in the order of
  // declaration and destroyed in reverse, so the backend outlives the application.
  backend::HeadlessBackend display_;
  TApplication app_{display_, "/usr/bin/comandos"};
  TCommandTestForm* form_ = nullptr;
  RecordingEdit* first_ = nullptr;
  RecordingEdit* second_ = nullptr;
  TActionList* list_ = nullptr;
};
