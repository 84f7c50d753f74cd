// Reading and writing a layout-sized stream and one a hundred times larger: the cost per byte
// (bytes_per_second) should be about the same for both.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/stream/BinaryFormat.h"
#include "platform/stream/TextFormat.h"

namespace {

using stream::CollectionItem;
using stream::Object;
using stream::Value;

// The numbers vary with i so that neighbouring items differ: i = 30 gives ImageIndex 6, ShortCut
// 16384 + 65 + 4 = 16453, UsageCount 90 and LastSession 70. The action name and caption gain a
// digit as i grows, so items of a larger layout are slightly longer.
CollectionItem CommandItem(int i) {
  CollectionItem item;
  item.properties = {{"Action", Value::Identifier("Form1.EditCommand" + std::to_string(i))},
                     {"Caption", Value::Str("&Comando " + std::to_string(i))},
                     {"ImageIndex", Value::Integer(i % 8)},
                     {"ShortCut", Value::Integer(16384 + 65 + i % 26)},
                     {"UsageCount", Value::Integer(i * 3)},
                     {"LastSession", Value::Integer(40 + i)}};
  return item;
}

// The designed layout has seven entries; scale multiplies them.
Object Layout(int scale) {
  std::vector<CollectionItem> entries;
  for (int e = 0; e < 7 * scale; ++e) {
    std::vector<CollectionItem> items;
    // Numbering runs on across entries: entry 2 holds commands 8 to 11, so no two items of a
    // layout are alike.
    for (int i = 0; i < 4; ++i) items.push_back(CommandItem(e * 4 + i));
    CollectionItem entry;
    entry.properties = {{"Items.HideUnused", Value::Boolean(false)},
                        {"Items", Value::CollectionOf(std::move(items))},
                        {"ActionBar", Value::Identifier("Form1.ActionToolBar1")}};
    entries.push_back(std::move(entry));
  }
  Object o;
  o.className = "TActionManager";
  o.name = "ActionManager1";
  o.properties = {{"FileName", Value::Str("Actions.conf")},
                  {"ActionBars.SessionCount", Value::Integer(42)},
                  {"ActionBars", Value::CollectionOf(std::move(entries))},
                  {"Images", Value::Identifier("Form1.ImageList1")},
                  {"Left", Value::Integer(400)},
                  {"Top", Value::Integer(168)},
                  {"StyleName", Value::Str("XP Style")}};
  return o;
}

// The stream is made before the loop, so only parsing, and freeing the parsed object, is timed.
// The stream:: prefix picks the function under test, which shares this benchmark's name.
void ReadBinary(benchmark::State& state) {
  auto bytes = stream::WriteBinary(Layout(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(stream::ReadBinary(bytes));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes.size()));
  state.counters["stream_bytes"] = static_cast<double>(bytes.size());
}

void WriteBinary(benchmark::State& state) {
  Object layout = Layout(static_cast<int>(state.range(0)));
  // Kept outside the loop because the bytes die with each pass; the layout never changes, so the
  // last size holds for every pass.
  std::size_t size = 0;
  for (auto _ : state) {
    auto bytes = stream::WriteBinary(layout);
    size = bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

void ReadText(benchmark::State& state) {
  std::string text = stream::WriteText(Layout(static_cast<int>(state.range(0))));
  for (auto _ : state) benchmark::DoNotOptimize(stream::ReadText(text));
  // Counts bytes of text, so this rate compares with the other scale's, not with the binary
  // benchmarks'.
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void WriteText(benchmark::State& state) {
  Object layout = Layout(static_cast<int>(state.range(0)));
  std::size_t size = 0;
  for (auto _ : state) {
    std::string text = stream::WriteText(layout);
    size = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

}  // namespace

// The argument is the scale given to Layout.
BENCHMARK(ReadBinary)->Arg(1)->Arg(100);
BENCHMARK(WriteBinary)->Arg(1)->Arg(100);
BENCHMARK(ReadText)->Arg(1)->Arg(100);
BENCHMARK(WriteText)->Arg(1)->Arg(100);
