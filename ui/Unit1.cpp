/*
 * Builds the main window from a description stored as a resource instead of creating its controls
 * in code. The constructor registers the component classes, looks up the binary description under
 * the form's own class name and reads it into the form itself. The table of names below ties the
 * description's names to members, and the two handlers act on the finished window.
 */
#include "ui/Unit1.h"

#include "commands/Action.h"
#include "commands/EditActions.h"
#include "commands/ImageList.h"
#include "commands/WindowActions.h"
#include "customize/CustomizeDlg.h"
#include "layout/ActionMainMenuBar.h"
#include "layout/ActionManager.h"
#include "layout/ActionToolBar.h"
#include "platform/controls/ControlBar.h"
#include "platform/controls/LabeledEdit.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/PopupMenu.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/ComponentReader.h"
#include "resources/Resources.h"

TForm1* Form1 = nullptr;

// The strings are matched at run time, not by the compiler, so renaming a component or handler in
// the description means changing its string here too.
COMANDOS_REGISTER_COMPONENT(TForm1, TForm, [](PropertyTable<TForm1>& p) {
  p.Field("ActionManager1", &TForm1::ActionManager1);
  p.Field("ControlBar", &TForm1::ControlBar);
  p.Field("ActionMainMenuBar1", &TForm1::ActionMainMenuBar1);
  p.Field("CustomizeDlg1", &TForm1::CustomizeDlg1);
  p.Field("ImageList1", &TForm1::ImageList1);
  p.Field("EditCut1", &TForm1::EditCut1);
  p.Field("EditCopy1", &TForm1::EditCopy1);
  p.Field("EditPaste1", &TForm1::EditPaste1);
  p.Field("EditSelectAll1", &TForm1::EditSelectAll1);
  p.Field("EditUndo1", &TForm1::EditUndo1);
  p.Field("EditDelete1", &TForm1::EditDelete1);
  p.Field("Action1", &TForm1::Action1);
  p.Field("PopupMenu1", &TForm1::PopupMenu1);
  p.Field("ConfigurarBarradeFerramentas1", &TForm1::ConfigurarBarradeFerramentas1);
  p.Field("LabeledEdit1", &TForm1::LabeledEdit1);
  p.Field("LabeledEdit2", &TForm1::LabeledEdit2);
  p.Field("LabeledEdit3", &TForm1::LabeledEdit3);
  p.Field("WindowClose1", &TForm1::WindowClose1);
  p.Field("WindowCascade1", &TForm1::WindowCascade1);
  p.Field("WindowMinimizeAll1", &TForm1::WindowMinimizeAll1);
  p.Field("WindowArrange1", &TForm1::WindowArrange1);
  p.Field("ActionToolBar1", &TForm1::ActionToolBar1);
  p.Method("Action1Execute", &TForm1::Action1Execute);
  p.Method("ConfigurarBarradeFerramentas1Click", &TForm1::ConfigurarBarradeFerramentas1Click);
})

void RegisterProgramClasses() {
  // Only the description names these classes; without this the linker could leave them out.
  RegisterClasses<TControlBar, TActionMainMenuBar, TActionToolBar, TLabeledEdit, TActionManager,
                  TEditCut, TEditCopy, TEditPaste, TEditSelectAll, TEditUndo, TEditDelete, TAction,
                  TWindowClose, TWindowCascade, TWindowMinimizeAll, TWindowArrange, TCustomizeDlg,
                  TImageList, TPopupMenu, TMenuItem>();
}

TForm1::TForm1(TComponent* owner) : TForm(owner) {
  // Must come before the description is read, since the reader can create only classes it can find
  // by name.
  RegisterProgramClasses();
  const std::string& className = Class().Name();
  const auto description = resources::FindData(className);
  // An empty result counts as missing and stops construction before any parsing; the destructor
  // body then does not run.
  if (description.empty()) throw EResNotFound("Resource " + className + " not found");
  stream::ReadComponent(stream::ReadBinary(description), *this);
}

TForm1::~TForm1() {
  // Clears the global only when it points to this object, so destroying a second TForm1 leaves the
  // pointer to the first intact.
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::Action1Execute(TComponent*) {
  Close();
}

void TForm1::ConfigurarBarradeFerramentas1Click(TComponent*) {
  CustomizeDlg1->Show();
}
