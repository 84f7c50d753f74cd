/*
 * Checks that a form description loads into an action manager with the right entries, and that the
 * manager builds its menu bar and toolbar from them. The fixture supplies a loaded manager, the
 * two bars and lookups by name. Each test either inspects that state or changes it through the
 * manager, its entries or its commands, then looks at both the stored entries and the visible
 * bars. Entries are reached by zero-based index: 3 holds the menu bar, 6 the toolbar. Some tests
 * also send the manager through the component stream and compare what comes out.
 */
#include <gtest/gtest.h>

#include "LayoutFixture.h"
#include "layout/XPStyle.h"
#include "platform/core/Exception.h"
#include "platform/gfx/ColorMath.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/stream/ComponentWriter.h"

namespace {

using ManagerTest = LayoutFixture;

// The expected content of one entry: the name of the bar attached to it and its items in order.
struct EntryShape {
  const char* bar;                 // "" for none
  std::vector<std::string> items;  // command names, or captions of items without one
};

// Flattens one level of items for comparison; submenus need a call of their own. A null list gives
// the same empty result as a list without items, so the entries expected to be empty pass either
// way.
std::vector<std::string> ItemNames(const TActionClients* list) {
  std::vector<std::string> names;
  if (!list) return names;
  for (int i = 0; i < list->Count(); ++i) {
    const TActionClientItem* item = list->ActionClients(i);
    names.push_back(item->Action() ? item->Action()->Name() : item->Caption());
  }
  return names;
}

TEST_F(ManagerTest, ReadsTheSevenDesignedEntries) {
  const std::vector<std::string> toolbar = {"EditDelete1", "EditUndo1", "EditSelectAll1",
                                            "EditPaste1",  "EditCopy1", "EditCut1"};
  // Drops the last name, EditCut1, so this entry never refers to the Cut command.
  // ADestroyedCommandLeavesEveryEntry relies on that.
  const std::vector<std::string> five(toolbar.begin(), toolbar.end() - 1);
  std::vector<std::string> third = toolbar;
  third.push_back("-");
  third.push_back("Action1");
  const std::vector<EntryShape> expected = {
      {"", {}},
      {"", {}},
      {"", third},
      {"ActionMainMenuBar1", {"&Arquivo", "&Editar", "&Janela"}},
      {"", toolbar},
      {"", five},
      {"ActionToolBar1", toolbar},
  };
  ASSERT_EQ(manager->ActionBars().Count(), 7);
  for (int i = 0; i < 7; ++i) {
    // Failures are reported with a one-based number, so "4" in a trace means Entry(3).
    SCOPED_TRACE(i + 1);
    TActionBarItem* entry = &Entry(i);
    EXPECT_EQ(entry->ActionBar() ? entry->ActionBar()->Name() : "", expected[i].bar);
    EXPECT_EQ(ItemNames(entry->ExistingItems()), expected[i].items);
  }
  const TActionClients& menus = Entry(3).Items();
  EXPECT_EQ(ItemNames(menus.ActionClients(0)->ExistingItems()),
            (std::vector<std::string>{"Action1"}));
  EXPECT_EQ(ItemNames(menus.ActionClients(1)->ExistingItems()),
            (std::vector<std::string>{"EditCut1", "EditCopy1", "EditPaste1", "EditSelectAll1",
                                      "EditUndo1", "EditDelete1"}));
  EXPECT_EQ(ItemNames(menus.ActionClients(2)->ExistingItems()),
            (std::vector<std::string>{"WindowClose1", "WindowCascade1", "WindowMinimizeAll1",
                                      "WindowArrange1"}));
  EXPECT_EQ(manager->FileName(), "Actions.conf");
  EXPECT_EQ(manager->StyleName(), "XP Style");
  EXPECT_EQ(manager->Images(), Find<TImageList>("ImageList1"));
}

TEST_F(ManagerTest, FinishingLoadingBuildsBothBarsAndCountsASession) {
  EXPECT_EQ(manager->ActionBars().SessionCount(), 1);
  EXPECT_EQ(Captions(*menuBar), (std::vector<std::string>{"&Arquivo", "&Editar", "&Janela"}));
  EXPECT_EQ(Captions(*toolBar), (std::vector<std::string>{"&Deletar", "&Voltar", "Selecionar &Tudo",
                                                          "Co&lar", "&Copiar", "Rec&ortar"}));
  // The single false is Select All, the one toolbar button without a glyph.
  std::vector<bool> glyphs;
  for (const TCustomActionControl* c : toolBar->ItemControls()) glyphs.push_back(c->HasGlyph());
  EXPECT_EQ(glyphs, (std::vector<bool>{true, true, false, true, true, true}));
  EXPECT_EQ(Entry(3).ActionBar(), menuBar);
  EXPECT_EQ(menuBar->ActionClient(), &Entry(3));
  EXPECT_FALSE(menuBar->AllowHiding());
  EXPECT_TRUE(toolBar->AllowHiding());
  EXPECT_EQ(menuBar->Font().Name(), "Tahoma");
  EXPECT_FALSE(menuBar->UseSystemFont());
}

TEST_F(ManagerTest, BarsTakeAFreshColourMapWhateverTheDescriptionStored) {
  const gfx::Color lighter = gfx::ColorAdjustLuma(gfx::clBtnFace, 15, false);
  // If the computed shade equalled this number, the comparisons below could not tell a fresh
  // colour from it.
  ASSERT_NE(lighter, 15921906u);
  // The casts give both pointers one type; a braced list in a range-for cannot be deduced from two
  // different pointer types.
  for (TCustomActionBar* bar :
       {static_cast<TCustomActionBar*>(menuBar), static_cast<TCustomActionBar*>(toolBar)}) {
    EXPECT_EQ(bar->ColorMap().UnusedColor(), lighter);
    EXPECT_EQ(bar->ColorMap().HighlightColor(), lighter);
    EXPECT_EQ(bar->ColorMap().BtnSelectedColor(), gfx::clBtnFace);
    EXPECT_EQ(bar->ColorMap().Color(), gfx::clBtnFace);
    EXPECT_EQ(bar->ColorMap().MenuColor(), gfx::clWindow);
  }
}

TEST_F(ManagerTest, ColourMapsFollowTheDesktopWhenItAnnouncesAChange) {
  gfx::ColorScheme& scheme = gfx::ColorScheme::Current();
  scheme.SetValue(gfx::kBtnFace, gfx::Rgb(160, 170, 180));
  // The change is only posted here, so the maps are checked after ProcessMessages has delivered
  // it.
  display.PostSettingsChanged();
  app.ProcessMessages();
  const gfx::Color lighter = gfx::ColorAdjustLuma(gfx::Rgb(160, 170, 180), 15, false);
  EXPECT_EQ(toolBar->ColorMap().UnusedColor(), lighter);
  EXPECT_EQ(menuBar->ColorMap().HighlightColor(), lighter);
  // The scheme is reached through a static accessor, so the classic colours are put back before
  // the test ends. NotifyChanged takes effect without pumping messages: the last check follows it
  // directly.
  scheme.ResetToClassic();
  scheme.NotifyChanged();
  EXPECT_EQ(menuBar->ColorMap().HighlightColor(), gfx::ColorAdjustLuma(gfx::clBtnFace, 15, false));
}

// The order of the names is part of the expectation, not just their presence. PrioritySchedule is
// absent because the loaded manager still has its default schedule.
TEST_F(ManagerTest, WritesItsLayoutInTheOrderTheLayoutFileKeeps) {
  const stream::Object written = stream::WriteComponent(*manager);
  std::vector<std::string> names;
  for (const stream::Property& p : written.properties) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"FileName", "ActionBars.SessionCount", "ActionBars",
                                             "Images", "Left", "Top", "StyleName"}));
  EXPECT_TRUE(written.children.empty());
  // Index 3 is Images in the order just checked. The reference is written as text that includes
  // the form's name.
  const stream::Value& images = written.properties[3].value;
  EXPECT_EQ(images.text, "Form1.ImageList1");
}

TEST_F(ManagerTest, PriorityScheduleIsWrittenOnlyOnceChanged) {
  EXPECT_EQ(manager->PrioritySchedule().Count(), 26);
  EXPECT_EQ(manager->PrioritySchedule()[0], "0=3");
  EXPECT_EQ(manager->PrioritySchedule()[25], "25=31");
  // There is no line for 30, so the last line, 25=31, answers for everything past the end.
  // Deleting that line leaves the result at 31, because 24 has the same value.
  EXPECT_EQ(manager->Schedule().Threshold(30), 31);
  manager->PrioritySchedule().Delete(25);
  EXPECT_EQ(manager->Schedule().Threshold(30), 31);  // 24=31 is the last line now
  // With no lines at all there is no last line to fall back on, so the threshold is empty rather
  // than zero. Edits to the string list show in Schedule() at once.
  manager->PrioritySchedule().Clear();
  EXPECT_FALSE(manager->Schedule().Threshold(0).has_value());
  manager->PrioritySchedule().Add("0=1");
  const stream::Object written = stream::WriteComponent(*manager);
  const auto found = std::ranges::find_if(written.properties, [](const stream::Property& p) {
    return p.name == "PrioritySchedule.Strings";
  });
  ASSERT_NE(found, written.properties.end());
  EXPECT_EQ(found->value.list.size(), 1u);
}

TEST_F(ManagerTest, ReadingItsOwnStreamBackGivesTheSameBarsAndStartsNothingAgain) {
  TActionClients& arquivo = Entry(3).Items().ActionClients(0)->Items();
  arquivo.Add()->SetAction(Command("WindowClose1"));
  // Both items under "&Arquivo" would like the letter F. The first keeps "&Fechar", so the added
  // one moves on to "F&echar", and the stream has to preserve that.
  Entry(3).Items().AssignHotKeys();
  const stream::Object written = stream::WriteComponent(*manager);
  // Reads into the same manager that was written, so leftovers would show up as duplicates. The
  // session count must stay at 1: reading a layout again is not a new session.
  stream::ReadComponent(written, *manager);
  EXPECT_EQ(manager->ActionBars().SessionCount(), 1);
  // Building a second time must replace the controls and not add to them: six buttons, not twelve.
  manager->BuildBars();
  EXPECT_EQ(Captions(*toolBar).size(), 6u);
  EXPECT_EQ(Captions(*menuBar), (std::vector<std::string>{"&Arquivo", "&Editar", "&Janela"}));
  // Looked up again instead of reusing arquivo, so the checks see whatever items the read left in
  // place.
  TActionClients& read = Entry(3).Items().ActionClients(0)->Items();
  ASSERT_EQ(read.Count(), 2);
  EXPECT_EQ(read.ActionClients(1)->Action(), Command("WindowClose1"));
  EXPECT_EQ(read.ActionClients(1)->Caption(), "F&echar");
  EXPECT_EQ(read.ActionClients(0)->Caption(), "&Fechar");
  EXPECT_EQ(stream::WriteComponent(*manager).properties.size(), written.properties.size());
}

// The name is matched without regard to case but kept in its registered spelling. An unknown name
// throws and leaves the previous style in force, while an empty name is accepted and clears it.
TEST_F(ManagerTest, KnowsOnlyTheXPStyle) {
  manager->SetStyleName("xp style");
  EXPECT_EQ(manager->StyleName(), "XP Style");
  EXPECT_THROW(manager->SetStyleName("Standard"), EInvalidOperation);
  EXPECT_EQ(manager->StyleName(), "XP Style");
  manager->SetStyleName("");
  EXPECT_EQ(manager->StyleName(), "");
}

TEST_F(ManagerTest, ADestroyedCommandLeavesEveryEntry) {
  delete Command("EditCut1");
  // Eight items less Cut leaves seven. Entry(4) goes from six to five, and Entry(5) stays at five
  // because it never had Cut.
  EXPECT_EQ(ItemNames(Entry(2).ExistingItems()).size(), 7u);
  EXPECT_EQ(ItemNames(Entry(3).Items().ActionClients(1)->ExistingItems()),
            (std::vector<std::string>{"EditCopy1", "EditPaste1", "EditSelectAll1", "EditUndo1",
                                      "EditDelete1"}));
  EXPECT_EQ(ItemNames(Entry(4).ExistingItems()).size(), 5u);
  EXPECT_EQ(ItemNames(Entry(5).ExistingItems()).size(), 5u);
  EXPECT_EQ(Captions(*toolBar), (std::vector<std::string>{"&Deletar", "&Voltar", "Selecionar &Tudo",
                                                          "Co&lar", "&Copiar"}));
}

TEST_F(ManagerTest, BuildBarsTakesTheEntrysColourUnlessDefault) {
  ShowWindow();
  Entry(6).SetColor(gfx::clAqua);
  manager->BuildBars();
  Settle();
  const gfx::Bitmap shot = display.Screenshot();
  // Three pixels in from the right edge and three down, a spot meant to show the bar's own
  // background. It is converted to screen coordinates because the screenshot covers the whole
  // display.
  const gfx::Point end = toolBar->ClientToScreen({toolBar->Width() - 3, 3});
  EXPECT_EQ(gfx::FromPixel(shot.At(end.x, end.y)), gfx::clAqua);
}

}  // namespace
