// The layout file's cost against its size, on the real main window (headless): the designed
// layout (argument 0) and the designed layout with 100 to 100 000 items more, spread over
// entries of no bar and headings nested up to three deep. Each is written as at shutdown, read as
// at start-up (the bars built from it included), and made into a stream and back without the
// file. Growth is linear when the time per item stays the same:
//   - "per_item_vs_designed": the time per item divided by the designed layout's, about 1;
//   - the fitted complexity (the "_BigO" and "_RMS" lines, with a small RMS for oN);
//   - "ratio_to_budget" for the designed layout: its time against one millisecond.
// Writing flushes the file to the disk before it replaces the old one, a cost of its own that
// does not grow with the items: the stream alone shows the part that does, made from the manager
// (what a save writes) and made and read back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "commands/Action.h"
#include "commands/EditActions.h"
#include "commands/ImageList.h"
#include "commands/WindowActions.h"
#include "layout/ActionMainMenuBar.h"
#include "layout/ActionManager.h"
#include "layout/ActionToolBar.h"
#include "layout/LayoutFile.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/controls/ControlBar.h"
#include "platform/controls/LabeledEdit.h"
#include "platform/controls/MenuItem.h"
#include "platform/controls/PopupMenu.h"
#include "platform/core/PropertyTable.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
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

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr double kBudgetMs = 1;

// The main window's description, every class it names registered.
stream::Object Description() {
  RegisterProgramClasses();
  return stream::ReadBinary(resources::FindData("TFORM1"));
}

// The main window in a directory of its own, with its designed layout kept as a stream.
struct Scene {
  fs::path dir = fs::temp_directory_path() / ("comandos-layout-size-" + std::to_string(getpid()));
  backend::HeadlessBackend display;
  std::unique_ptr<TApplication> app;
  TBenchForm* form = nullptr;
  TActionManager* manager = nullptr;
  Bytes designed;
  std::string failure;  // what a message box of the layout file would have said

  Scene() {
    // A box would wait for an answer that never comes.
    TLayoutFile::SetMessageBox(
        [this](const std::string& text, const std::string&, TMsgDlgType, TMsgDlgButtons) {
          failure = text;
          return mrNo;
        });
    fs::create_directories(dir);
    fs::current_path(dir);
    app = std::make_unique<TApplication>(display, "comandos");
    app->CreateForm(form);
    stream::ReadComponent(Description(), *form);
    manager = dynamic_cast<TActionManager*>(form->FindComponent("ActionManager1"));
    designed = stream::WriteBinary(stream::WriteComponent(*manager));
  }
  ~Scene() {
    app.reset();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

// Makes items one after another: every fifth a heading over the next few (nested up to three
// deep), every seventh a separator, the others items of the window's commands with some use.
class ItemMaker {
 public:
  explicit ItemMaker(const TActionManager& manager) {
    for (TContainedAction* action : manager.Actions())
      if (auto* command = dynamic_cast<TCustomAction*>(action)) commands_.push_back(command);
  }

  // Adds count items to list, those below its headings included.
  void Fill(TActionClients& list, int count, int depth = 0) {
    while (count > 0) {
      TActionClientItem& item = *list.Add();
      const int n = made_++;
      --count;
      if (depth < 3 && count >= 4 && n % 5 == 0) {
        item.SetCaption("Grupo &" + std::to_string(n));
        const int inner = std::min(count, 8);
        Fill(item.Items(), inner, depth + 1);
        count -= inner;
      } else if (n % 7 == 6) {
        item.SetCaption("-");
      } else {
        item.SetAction(commands_[n % commands_.size()]);
        item.SetUsageCount(n % 4);
        item.SetLastSession(n % 3);
      }
    }
  }

 private:
  std::vector<TCustomAction*> commands_;
  int made_ = 0;
};

int CountItems(const TActionClients* list) {
  if (!list) return 0;
  int count = list->Count();
  for (int i = 0; i < list->Count(); ++i)
    count += CountItems(list->ActionClients(i)->ExistingItems());
  return count;
}

// The designed layout with extra items more, in entries of no bar of up to 100 items each;
// returns the number of items in the whole layout.
int MakeLayout(int extra) {
  Scene& scene = TheScene();
  TActionManager& manager = *scene.manager;
  stream::ReadComponent(stream::ReadBinary(scene.designed), manager);
  TActionBars& bars = manager.ActionBars();
  ItemMaker maker(manager);
  for (int made = 0; made < extra; made += 100)
    maker.Fill(bars.Add()->Items(), std::min(100, extra - made));
  manager.BuildBars();
  int items = 0;
  for (int i = 0; i < bars.Count(); ++i) items += CountItems(bars.ActionBars(i)->ExistingItems());
  return items;
}

// Runs op once per iteration and reports its time per item, against the designed layout's
// (measured first, as argument 0) and, for the designed layout, against the budget.
template <class Op>
void Measure(benchmark::State& state, const char* kind, Op op) {
  const int items = MakeLayout(static_cast<int>(state.range(0)));
  // The file to read, and once the operation, which makes the designed copy the first time.
  TheScene().manager->LayoutFile().WriteLayoutFile("Actions.conf");
  op();
  double ms = 0;
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    op();
    ms += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
  if (!TheScene().failure.empty()) state.SkipWithError(TheScene().failure.c_str());
  const double meanMs = ms / static_cast<double>(state.iterations());
  const double perItem = meanMs / items;
  static std::map<std::string, double> designedPerItem;
  if (state.range(0) == 0) {
    designedPerItem[kind] = perItem;
    state.counters["ratio_to_budget"] = meanMs / kBudgetMs;
  }
  if (designedPerItem.contains(kind))
    state.counters["per_item_vs_designed"] = perItem / designedPerItem[kind];
  state.counters["items"] = items;
  state.SetComplexityN(items);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Complexity(benchmark::oN);
  b->Unit(benchmark::kMicrosecond);
}

void BM_WriteLayoutFile(benchmark::State& state) {
  TActionManager& manager = *TheScene().manager;
  Measure(state, "write", [&] { manager.LayoutFile().WriteLayoutFile("Actions.conf"); });
  state.counters["bytes"] = static_cast<double>(fs::file_size("Actions.conf"));
}
BENCHMARK(BM_WriteLayoutFile)->Apply(Sizes);

void BM_ReadLayoutFile(benchmark::State& state) {
  TActionManager& manager = *TheScene().manager;
  Measure(state, "read", [&] { manager.LayoutFile().ReadLayoutFile("Actions.conf"); });
}
BENCHMARK(BM_ReadLayoutFile)->Apply(Sizes);

void BM_SaveStream(benchmark::State& state) {
  TActionManager& manager = *TheScene().manager;
  Measure(state, "save", [&] {
    benchmark::DoNotOptimize(stream::WriteBinary(
        [&manager](stream::ObjectSink& sink) { stream::WriteComponent(manager, sink); }));
  });
}
BENCHMARK(BM_SaveStream)->Apply(Sizes);

void BM_LayoutStream(benchmark::State& state) {
  TActionManager& manager = *TheScene().manager;
  Measure(state, "stream", [&] {
    const Bytes bytes = stream::WriteBinary(stream::WriteComponent(manager));
    stream::ReadComponent(stream::ReadBinary(bytes), manager);
  });
}
BENCHMARK(BM_LayoutStream)->Apply(Sizes);

}  // namespace
