// The bars on the program's real window (1280×1024, maximized, headless):
//   - a hover over a toolbar button and a menu opening repaint only what changed: each reports
//     "presented_vs_window", the pixels presented per step divided by the window's area, and a
//     menu opening also "presented_vs_menu", divided by the menu window's area (its opening
//     animation reveals the menu strip by strip, so a little over 1 is what it should be);
//   - BuildBars: "vs_read", its time divided by that of reading the whole window description.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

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

class TBenchForm : public TCustomForm {
  COMANDOS_CLASS(TBenchForm, TCustomForm)
 public:
  explicit TBenchForm(TComponent* owner) : TCustomForm(owner) {}
  void Handler(TComponent*) {}
};

COMANDOS_REGISTER_COMPONENT(TBenchForm, TCustomForm, [](PropertyTable<TBenchForm>& p) {
  p.Method("Action1Execute", &TBenchForm::Handler);
  p.Method("ConfigurarBarradeFerramentas1Click", &TBenchForm::Handler);
})

namespace {

using Clock = std::chrono::steady_clock;

// The window description less the entries of classes of later layers.
stream::Object Description() {
  RegisterClasses<TControlBar, TActionMainMenuBar, TActionToolBar, TLabeledEdit, TActionManager,
                  TEditCut, TEditCopy, TEditPaste, TEditSelectAll, TEditUndo, TEditDelete, TAction,
                  TWindowClose, TWindowCascade, TWindowMinimizeAll, TWindowArrange, TImageList,
                  TPopupMenu, TMenuItem>();
  stream::Object form = stream::ReadBinary(resources::FindData("TFORM1"));
  std::erase_if(form.children,
                [](const stream::Object& child) { return !FindClass(child.className); });
  return form;
}

struct Scene {
  backend::HeadlessBackend display;
  std::unique_ptr<TApplication> app = std::make_unique<TApplication>(display, "comandos");
  TBenchForm* form = nullptr;
  TActionManager* manager = nullptr;
  TActionMainMenuBar* menuBar = nullptr;
  TActionToolBar* toolBar = nullptr;
  double readSeconds = 0;

  Scene() {
    const stream::Object description = Description();
    app->CreateForm(form);
    stream::ReadComponent(description, *form);
    // Reading once more, with fonts and glyphs already loaded, gives the yardstick.
    constexpr int kReads = 5;
    const auto start = Clock::now();
    stream::Object again = description;
    again.name = "Again";
    for (int i = 0; i < kReads; ++i) {
      TBenchForm* other = nullptr;
      app->CreateForm(other);
      stream::ReadComponent(again, *other);
      delete other;
    }
    readSeconds = std::chrono::duration<double>(Clock::now() - start).count() / kReads;
    manager = dynamic_cast<TActionManager*>(form->FindComponent("ActionManager1"));
    menuBar = dynamic_cast<TActionMainMenuBar*>(form->FindComponent("ActionMainMenuBar1"));
    toolBar = dynamic_cast<TActionToolBar*>(form->FindComponent("ActionToolBar1"));
    // Tooltips would add their own window to what a hover presents.
    manager->ActionBars().SetShowHints(false);
    form->Show();
    Settle();
  }
  ~Scene() { app.reset(); }

  void Settle() {
    const int waits = display.IdleWaits();
    while (display.IdleWaits() == waits) app->HandleMessage();
  }
  static gfx::Point Center(const TControl& c) {
    return c.ClientToScreen({c.Width() / 2, c.Height() / 2});
  }
  double WindowArea() const { return static_cast<double>(form->Width()) * form->Height(); }
};

void BM_HoverToolbarButton(benchmark::State& state) {
  Scene scene;
  const TCustomActionControl* cut = scene.toolBar->ItemControls().back();
  const gfx::Point on = Scene::Center(*cut), off{900, 600};
  std::int64_t presented = 0, steps = 0;
  for (auto _ : state) {
    scene.display.ResetPresentCounters();
    scene.display.MoveMouse(on);
    scene.Settle();
    scene.display.MoveMouse(off);
    scene.Settle();
    presented += scene.display.PresentedArea();
    steps += 2;
  }
  state.counters["presented_vs_window"] = presented / scene.WindowArea() / steps;
}
BENCHMARK(BM_HoverToolbarButton);

void BM_OpenMenu(benchmark::State& state) {
  Scene scene;
  std::int64_t presented = 0, menuArea = 0, opened = 0;
  for (auto _ : state) {
    scene.display.ResetPresentCounters();
    scene.display.PressKey('E', backend::kAlt);
    scene.Settle();  // the animation runs to its end
    presented += scene.display.PresentedArea();
    const TActionMenuWindow* window = TMenuSession::Current().Menu(0);
    menuArea += static_cast<std::int64_t>(window->Width()) * window->Height();
    ++opened;
    state.PauseTiming();
    scene.display.PressKey(vk::kEscape);
    scene.display.PressKey(vk::kEscape);
    scene.Settle();
    state.ResumeTiming();
  }
  state.counters["presented_vs_window"] = presented / scene.WindowArea() / opened;
  state.counters["presented_vs_menu"] = static_cast<double>(presented) / menuArea;
}
BENCHMARK(BM_OpenMenu);

void BM_BuildBars(benchmark::State& state) {
  Scene scene;
  std::int64_t builds = 0;
  const auto start = Clock::now();
  for (auto _ : state) {
    scene.manager->BuildBars();
    ++builds;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  state.counters["vs_read"] = seconds / builds / scene.readSeconds;
}
BENCHMARK(BM_BuildBars);

}  // namespace
