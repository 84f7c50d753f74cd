#pragma once

#include "platform/controls/Form.h"

class TActionManager;
class TControlBar;
class TActionMainMenuBar;
class TActionToolBar;
class TCustomizeDlg;
class TImageList;
class TEditCut;
class TEditCopy;
class TEditPaste;
class TEditSelectAll;
class TEditUndo;
class TEditDelete;
class TAction;
class TPopupMenu;
class TMenuItem;
class TLabeledEdit;
class TWindowClose;
class TWindowCascade;
class TWindowMinimizeAll;
class TWindowArrange;

// The main window. Everything it shows and does is in its window description; the class adds
// the members that name its components and its two handlers.
class TForm1 : public TForm {
  COMANDOS_CLASS(TForm1, TForm)
 public:
  // Reads the window description stored under the class's name into the new window. Throws
  // EResNotFound when the program holds no such description, and whatever reading it raises.
  explicit TForm1(TComponent* owner);
  // Clears Form1 when it is this window, so that nothing refers to a window that is gone.
  ~TForm1() override;

  // Set when the description is read; cleared when the component goes.
  TActionManager* ActionManager1 = nullptr;
  TControlBar* ControlBar = nullptr;
  TActionMainMenuBar* ActionMainMenuBar1 = nullptr;
  TCustomizeDlg* CustomizeDlg1 = nullptr;
  TImageList* ImageList1 = nullptr;
  TEditCut* EditCut1 = nullptr;
  TEditCopy* EditCopy1 = nullptr;
  TEditPaste* EditPaste1 = nullptr;
  TEditSelectAll* EditSelectAll1 = nullptr;
  TEditUndo* EditUndo1 = nullptr;
  TEditDelete* EditDelete1 = nullptr;
  TAction* Action1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* ConfigurarBarradeFerramentas1 = nullptr;
  TLabeledEdit* LabeledEdit1 = nullptr;
  TLabeledEdit* LabeledEdit2 = nullptr;
  TLabeledEdit* LabeledEdit3 = nullptr;
  TWindowClose* WindowClose1 = nullptr;
  TWindowCascade* WindowCascade1 = nullptr;
  TWindowMinimizeAll* WindowMinimizeAll1 = nullptr;
  TWindowArrange* WindowArrange1 = nullptr;
  TActionToolBar* ActionToolBar1 = nullptr;

  // "&Fechar" under "&Arquivo": ends the program.
  void Action1Execute(TComponent* sender);
  // "&Configurar Barra de Ferramentas" in the bar area's context menu: opens the customization
  // dialog.
  void ConfigurarBarradeFerramentas1Click(TComponent* sender);
};

// The main window, from the end of its creation to its destruction.
extern TForm1* Form1;

// Registers every class that the main window's description names, so that the linker keeps
// them and the reader finds them; TForm1 does it before reading. Tests and benchmarks that
// read the description into a window of their own call it first.
void RegisterProgramClasses();
