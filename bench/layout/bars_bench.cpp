// The bars on the program's real window (1280×1024, maximized, headless), at the designed layout
// (argument 0) and with that many items more on the toolbar (or in the "&Editar" menu):
//   - a hover over a toolbar button and a menu opening repaint only what changed: each reports
//     "presented_vs_window", the pixels presented per step divided by the window's area, and a
//     menu opening also "presented_vs_menu", divided by the menu window's area (its opening
//     animation reveals the menu strip by strip, so a little over 1 is what it should be);
//   - a hover costs the same at any size: "ratio_to_budget" is its time against twice the
//     designed layout's plus a microsecond per shown control, at most 1;
//   - start-up (the window read, its bars built, shown and painted): "vs_designed", at most 4
//     with 10 000 items;
//   - a menu opening: "ms", within 50 with 5 000 items;
//   - BuildBars: "vs_read", its time divided by that of reading the whole window description;
//   - building, updating (one idle pass after a command changed) and freeing the toolbar's
//     items: "per_item_vs_designed", the time per item divided by the designed layout's, about 1.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>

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
#include "ui/Unit1.h"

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

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The main window's description, every class it names registered.
const stream::Object& Description() {
  static const stream::Object form = [] {
    RegisterProgramClasses();
    return stream::ReadBinary(resources::FindData("TFORM1"));
  }();
  return form;
}

// Appends count items to list, bound in turn to the six edit commands, each counting as used
// so that a menu shows them all.
void AddItems(TActionManager& manager, TActionClients& list, int count) {
  static const char* const kCommands[] = {"EditCut1",       "EditCopy1", "EditPaste1",
                                          "EditSelectAll1", "EditUndo1", "EditDelete1"};
  std::vector<TCustomAction*> commands;
  for (const char* name : kCommands)
    commands.push_back(dynamic_cast<TCustomAction*>(manager.FindAction(name)));
  list.BeginUpdate();
  for (int i = 0; i < count; ++i) {
    TActionClientItem& item = *list.Add();
    item.SetAction(commands[static_cast<std::size_t>(i) % commands.size()]);
    item.SetUsageCount(-1);
  }
  list.EndUpdate();
}

TActionClients& MenuOf(TActionMainMenuBar& menuBar, const std::string& caption) {
  TActionClients& headings = menuBar.ActionClient()->Items();
  for (int i = 0; i < headings.Count(); ++i)
    if (headings.ActionClients(i)->Caption() == caption) return headings.ActionClients(i)->Items();
  return headings;
}

int CountShown(const TControl& c) {
  if (!c.Visible()) return 0;
  int count = 1;
  if (auto* container = dynamic_cast<const TWinControl*>(&c))
    for (const TControl* inner : container->ControlList()) count += CountShown(*inner);
  return count;
}

struct Scene {
  backend::HeadlessBackend display;
  std::unique_ptr<TApplication> app = std::make_unique<TApplication>(display, "comandos");
  TBenchForm* form = nullptr;
  TActionManager* manager = nullptr;
  TActionMainMenuBar* menuBar = nullptr;
  TActionToolBar* toolBar = nullptr;

  // The window with toolbarItems more buttons on its toolbar and menuItems more items in its
  // "&Editar" menu, shown and painted.
  explicit Scene(int toolbarItems = 0, int menuItems = 0) {
    app->CreateForm(form);
    stream::ReadComponent(Description(), *form);
    manager = dynamic_cast<TActionManager*>(form->FindComponent("ActionManager1"));
    menuBar = dynamic_cast<TActionMainMenuBar*>(form->FindComponent("ActionMainMenuBar1"));
    toolBar = dynamic_cast<TActionToolBar*>(form->FindComponent("ActionToolBar1"));
    // Tooltips would add their own window to what a hover presents.
    manager->ActionBars().SetShowHints(false);
    if (toolbarItems > 0) AddItems(*manager, toolBar->ActionClient()->Items(), toolbarItems);
    if (menuItems > 0) AddItems(*manager, MenuOf(*menuBar, "&Editar"), menuItems);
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
  int ShownControls() const { return CountShown(*form); }
};

// The designed layout's figure of a kind, measured first (argument 0); 0 until then.
double& Designed(const std::string& kind) {
  static std::map<std::string, double> figures;
  return figures[kind];
}

void SetVsDesigned(benchmark::State& state, const std::string& kind, double figure,
                   const char* counter = "vs_designed") {
  if (state.range(0) == 0) Designed(kind) = figure;
  if (Designed(kind) > 0) state.counters[counter] = figure / Designed(kind);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
}

void BM_HoverToolbarButton(benchmark::State& state) {
  Scene scene(static_cast<int>(state.range(0)));
  const TCustomActionControl* cut = scene.toolBar->ItemControls().front();
  const gfx::Point on = Scene::Center(*cut), off{900, 600};
  std::int64_t presented = 0, steps = 0;
  double seconds = 0;
  for (auto _ : state) {
    scene.display.ResetPresentCounters();
    const Clock::time_point start = Clock::now();
    scene.display.MoveMouse(on);
    scene.Settle();
    scene.display.MoveMouse(off);
    scene.Settle();
    seconds += SecondsSince(start);
    presented += scene.display.PresentedArea();
    steps += 2;
  }
  const double perMove = seconds / steps;
  const int shown = scene.ShownControls();
  state.counters["presented_vs_window"] = presented / scene.WindowArea() / steps;
  state.counters["move_us"] = perMove * 1e6;
  state.counters["shown"] = shown;
  SetVsDesigned(state, "hover", perMove);
  if (Designed("hover") > 0)
    state.counters["ratio_to_budget"] = perMove / (2 * Designed("hover") + 1e-6 * shown);
}
BENCHMARK(BM_HoverToolbarButton)->Apply(Sizes)->Arg(4000);

void BM_StartToPainted(benchmark::State& state) {
  double seconds = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    auto scene = std::make_unique<Scene>(static_cast<int>(state.range(0)));
    seconds += SecondsSince(start);
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
  const double perStart = seconds / static_cast<double>(state.iterations());
  state.counters["ms"] = perStart * 1e3;
  SetVsDesigned(state, "start", perStart);
}
BENCHMARK(BM_StartToPainted)->Apply(Sizes);

void BM_OpenMenu(benchmark::State& state) {
  Scene scene(0, static_cast<int>(state.range(0)));
  std::int64_t presented = 0, menuArea = 0, opened = 0;
  double seconds = 0;
  for (auto _ : state) {
    scene.display.ResetPresentCounters();
    const Clock::time_point start = Clock::now();
    scene.display.PressKey('E', backend::kAlt);
    scene.Settle();  // the animation runs to its end
    seconds += SecondsSince(start);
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
  state.counters["ms"] = seconds / opened * 1e3;
}
BENCHMARK(BM_OpenMenu)
    ->Arg(0)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// Runs op once per iteration on a shown window with the toolbar's extra items and reports its
// time per toolbar item against the designed layout's.
template <class Op>
void PerItem(benchmark::State& state, const std::string& kind, Op op) {
  const int extra = static_cast<int>(state.range(0));
  Scene scene(extra);
  const int items = scene.toolBar->ActionClient()->Items().Count();
  double seconds = 0;
  for (auto _ : state) seconds += op(scene, state);
  const double perItem = seconds / static_cast<double>(state.iterations()) / items;
  state.counters["items"] = items;
  state.counters["item_us"] = perItem * 1e6;
  SetVsDesigned(state, kind, perItem, "per_item_vs_designed");
}

void BM_BuildBars(benchmark::State& state) {
  double readSeconds = 0;
  {
    // Reading the window once more, with fonts and glyphs already loaded, gives the yardstick.
    Scene scene;
    constexpr int kReads = 5;
    const Clock::time_point start = Clock::now();
    for (int i = 0; i < kReads; ++i) {
      TBenchForm* other = nullptr;
      scene.app->CreateForm(other);
      stream::Object again = Description();
      again.name = "Again";
      stream::ReadComponent(again, *other);
      delete other;
    }
    readSeconds = SecondsSince(start) / kReads;
  }
  double buildSeconds = 0;
  std::int64_t builds = 0;
  PerItem(state, "build", [&](Scene& scene, benchmark::State&) {
    const Clock::time_point start = Clock::now();
    scene.manager->BuildBars();
    const double seconds = SecondsSince(start);
    buildSeconds += seconds;
    ++builds;
    return seconds;
  });
  if (state.range(0) == 0) state.counters["vs_read"] = buildSeconds / builds / readSeconds;
}
BENCHMARK(BM_BuildBars)->Apply(Sizes);

void BM_UpdateActions(benchmark::State& state) {
  PerItem(state, "update", [](Scene& scene, benchmark::State&) {
    // Cut made available by hand: the next idle pass makes it unavailable again.
    auto* cut = dynamic_cast<TCustomAction*>(scene.manager->FindAction("EditCut1"));
    cut->SetEnabled(true);
    const Clock::time_point start = Clock::now();
    scene.Settle();
    return SecondsSince(start);
  });
}
BENCHMARK(BM_UpdateActions)->Apply(Sizes);

void BM_FreeItems(benchmark::State& state) {
  PerItem(state, "free", [](Scene& scene, benchmark::State& s) {
    TActionClients& items = scene.toolBar->ActionClient()->Items();
    const int count = items.Count();
    const Clock::time_point start = Clock::now();
    items.Clear();
    scene.Settle();
    const double seconds = SecondsSince(start);
    s.PauseTiming();
    AddItems(*scene.manager, items, count);
    scene.Settle();
    s.ResumeTiming();
    return seconds;
  });
}
BENCHMARK(BM_FreeItems)->Apply(Sizes);

}  // namespace
