/*
 * Exercises the item lists behind the action bars: how items follow their commands, what of them
 * goes into the written stream, and how accelerators are shared out in a list. Tests start from
 * the bars the fixture builds, reach a list through Entry(n).Items(), change a command or an item,
 * and then read back the items, the captions a bar shows or the written record. Accelerator rules
 * are given as a table of captions before and after, with separate tests for nested, hidden and
 * switched-off lists.
 */
#include <gtest/gtest.h>

#include "LayoutFixture.h"
#include "platform/stream/ComponentWriter.h"

namespace {

using ClientsTest = LayoutFixture;

// Goes from ActionBars to the entry's Items, numbered as in
// Entry(entry).Items().ActionClients(item). The result points into `manager`, so the written
// object must outlive it; it is null if either property is absent.
const stream::CollectionItem* ItemRecord(const stream::Object& manager, int entry, int item) {
  for (const stream::Property& p : manager.properties) {
    if (p.name != "ActionBars") continue;
    for (const stream::Property& q : p.value.items.at(entry).properties)
      if (q.name == "Items") return &q.value.items.at(item);
  }
  return nullptr;
}

bool Has(const stream::CollectionItem& record, const std::string& name) {
  return std::ranges::any_of(record.properties,
                             [&](const stream::Property& p) { return p.name == name; });
}

TEST_F(ClientsTest, ItemsFollowTheirCommand) {
  TCustomAction* cut = Command("EditCut1");
  TActionClientItem* item = Entry(6).Items().ActionClients(5);
  cut->SetCaption("&Tesoura");
  cut->SetImageIndex(6);
  cut->SetShortCut(16468);
  cut->SetHelpContext(12);
  EXPECT_EQ(item->Caption(), "&Tesoura");
  EXPECT_EQ(item->ImageIndex(), 6);
  EXPECT_EQ(item->ShortCut(), 16468);
  EXPECT_EQ(item->HelpContext(), 12);
  EXPECT_EQ(Captions(*toolBar).back(), "&Tesoura");
  // Hiding the command hides the item too, so the bar drops from six captions to five and regains
  // the sixth below.
  cut->SetVisible(false);
  EXPECT_FALSE(item->Visible());
  EXPECT_EQ(Captions(*toolBar).size(), 5u);
  cut->SetVisible(true);
  EXPECT_EQ(Captions(*toolBar).size(), 6u);
}

TEST_F(ClientsTest, TheCaptionIsStoredOnlyWhereItDiffersFromTheCommands) {
  TActionClients& toolbar = Entry(6).Items();
  toolbar.ActionClients(0)->SetCaption("&DELETAR");  // the same, letter case aside
  toolbar.ActionClients(1)->SetCaption("Des&fazer");
  toolbar.ActionClients(2)->SetCaption("SELECIONAR &TUDO");
  const stream::Object written = stream::WriteComponent(*manager);
  EXPECT_FALSE(Has(*ItemRecord(written, 6, 0), "Caption"));
  EXPECT_TRUE(Has(*ItemRecord(written, 6, 1), "Caption"));
  EXPECT_FALSE(Has(*ItemRecord(written, 6, 2), "Caption"));
  EXPECT_TRUE(Has(*ItemRecord(written, 2, 6), "Caption"));   // the separator
  EXPECT_TRUE(Has(*ItemRecord(written, 3, 0), "Caption"));   // a heading
  EXPECT_FALSE(Has(*ItemRecord(written, 2, 7), "Caption"));  // Action1
  // Nothing in this test touches this item, yet these two are written; the comparison with the
  // command shown above is for captions.
  EXPECT_TRUE(Has(*ItemRecord(written, 2, 0), "ImageIndex"));
  EXPECT_TRUE(Has(*ItemRecord(written, 2, 0), "ShortCut"));
}

TEST_F(ClientsTest, AnEmptyItemListWithDefaultSettingsIsNotWritten) {
  TActionClientItem* copy = Entry(6).Items().ActionClients(0);
  // Must be asked before Items(), which would make the list.
  EXPECT_EQ(copy->ExistingItems(), nullptr);
  EXPECT_EQ(copy->Items().Count(), 0);  // made on first access
  stream::Object written = stream::WriteComponent(*manager);
  EXPECT_FALSE(Has(*ItemRecord(written, 6, 0), "Items"));
  // The list still has no items; a setting off its default is enough to have it written.
  copy->Items().SetCaptionOptions(coAll);
  written = stream::WriteComponent(*manager);
  EXPECT_TRUE(Has(*ItemRecord(written, 6, 0), "Items.CaptionOptions"));
  EXPECT_TRUE(Has(*ItemRecord(written, 6, 0), "Items"));
}

TEST_F(ClientsTest, WritingMakesNoItemListOfItsOwn) {
  // Else every item of a layout written would hold two lists made only to be found empty.
  TActionClientItem* item = Entry(6).Items().ActionClients(0);
  stream::WriteComponent(*manager);
  // Items() here would make the very list the test wants to find missing.
  EXPECT_EQ(item->ExistingItems(), nullptr);
  EXPECT_EQ(item->ExistingContextItems(), nullptr);
}

TEST_F(ClientsTest, ASeparatorHasNoShortCut) {
  TActionClientItem* item = Entry(0).Items().Add();
  // Set before the caption, to show that becoming a separator hides a shortcut the item was
  // already given.
  item->SetShortCut(16472);
  item->SetCaption("|");
  EXPECT_TRUE(item->Separator());
  EXPECT_EQ(item->ShortCut(), 0);
  item->SetCaption("Texto");
  EXPECT_FALSE(item->Separator());
}

TEST_F(ClientsTest, HideUnusedReachesTheSubItemListsBelow) {
  TActionClients& menus = Entry(3).Items();
  TActionClientItem* deep = menus.ActionClients(1)->Items().ActionClients(0);
  // Gives the list below `deep` an item, since the setting passes over empty lists.
  deep->Items().Add()->SetCaption("Mais");
  menus.SetHideUnused(false);
  EXPECT_FALSE(menus.ActionClients(0)->Items().HideUnused());
  EXPECT_FALSE(menus.ActionClients(1)->Items().HideUnused());
  EXPECT_FALSE(deep->Items().HideUnused());
  // A list without items is not one of them.
  EXPECT_TRUE(menus.ActionClients(1)->Items().ActionClients(1)->Items().HideUnused());
}

struct HotKeyCase {
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;
};

class HotKeysTest : public LayoutFixture, public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(HotKeysTest, MakesTheAcceleratorsOfAListUnique) {
  TActionClients& list = Entry(0).Items();
  // The comparison below takes in the whole list, so entry 0 has to start without items.
  for (const std::string& caption : GetParam().before) list.Add()->SetCaption(caption);
  list.AssignHotKeys();
  std::vector<std::string> after;
  for (int i = 0; i < list.Count(); ++i) after.push_back(list.ActionClients(i)->Caption());
  EXPECT_EQ(after, GetParam().after);
}

// Each clash is settled by the first character no earlier item holds, letter case aside: with F
// taken, the second "&Fechar" becomes "F&echar". Spaces and accented letters are passed over, so
// "1 Dois" gets D and "Ação" gets o. In "S&&air" the doubled ampersand is text and stays, and the
// mark goes before the a. When A and B are both taken, "&AB" loses its mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, HotKeysTest,
    ::testing::Values(
        HotKeyCase{"KeptWhenUnclaimed",
                   {"&Arquivo", "&Editar", "&Janela"},
                   {"&Arquivo", "&Editar", "&Janela"}},
        HotKeyCase{"ClashTakesFirstFreeCharacter", {"&Fechar", "&Fechar"}, {"&Fechar", "F&echar"}},
        HotKeyCase{"NoneGetsOne", {"Abrir", "abrir"}, {"&Abrir", "a&brir"}},
        HotKeyCase{"NothingLeftStaysWithout", {"&AB", "A&B", "&AB"}, {"&AB", "A&B", "AB"}},
        HotKeyCase{"DigitsCount", {"&1 Um", "1 Dois"}, {"&1 Um", "1 &Dois"}},
        HotKeyCase{"LiteralAmpersandKept", {"&Salvar", "S&&air"}, {"&Salvar", "S&&&air"}},
        HotKeyCase{"SeparatorsSkipped", {"&Copiar", "-", "Colar"}, {"&Copiar", "-", "C&olar"}},
        HotKeyCase{"OnlyPlainLettersAreGiven", {"&Ação", "Ação"}, {"&Ação", "Açã&o"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClientsTest, HotKeysOfTheArquivoMenuWithASecondFechar) {
  // WindowClose1 dropped into "&Arquivo" below Action1: both are "&Fechar".
  TActionClients& arquivo = Entry(3).Items().ActionClients(0)->Items();
  arquivo.Add()->SetAction(Command("WindowClose1"));
  // Called on the headings, it also reaches the list below "&Arquivo". Only the item's caption
  // changes, not the command's, and the moved mark alone makes the caption differ enough to be
  // stored.
  Entry(3).Items().AssignHotKeys();
  EXPECT_EQ(arquivo.ActionClients(0)->Caption(), "&Fechar");
  EXPECT_EQ(arquivo.ActionClients(1)->Caption(), "F&echar");
  EXPECT_TRUE(arquivo.ActionClients(1)->CaptionStored());
  EXPECT_EQ(Command("WindowClose1")->Caption(), "&Fechar");
}

TEST_F(ClientsTest, HotKeysLeaveHiddenItemsAndListsWithoutAutoHotKeysAlone) {
  TActionClients& list = Entry(0).Items();
  list.Add()->SetCaption("&Fechar");
  TActionClientItem* hidden = list.Add();
  hidden->SetCaption("&Fechar");
  // Were it counted, this second "&Fechar" would become "F&echar".
  hidden->SetVisible(false);
  TActionClientItem* heading = list.Add();
  heading->SetCaption("&Mais");
  // Switched off before the two equal captions are added, so the clash between them stays until it
  // is switched on again.
  heading->Items().SetAutoHotKeys(false);
  heading->Items().Add()->SetCaption("&Um");
  heading->Items().Add()->SetCaption("&Um");
  list.AssignHotKeys();
  EXPECT_EQ(hidden->Caption(), "&Fechar");
  EXPECT_EQ(heading->Items().ActionClients(1)->Caption(), "&Um");
  heading->Items().SetAutoHotKeys(true);  // switching it on assigns at once
  EXPECT_EQ(heading->Items().ActionClients(1)->Caption(), "U&m");
}

TEST_F(ClientsTest, DeepNestingAndManyItemsStayWorkable) {
  TActionClientItem* heading = Entry(3).Items().Add();
  heading->SetCaption("&Fundo");
  TActionClientItem* level = heading;
  for (int depth = 0; depth < 50; ++depth) {
    level = level->Items().Add();
    level->SetCaption("Nível");
  }
  // Added to the six items already there, these make 106 controls, and the bar must grow wide
  // enough for the last one.
  for (int i = 0; i < 100; ++i) Entry(6).Items().Add()->SetAction(Command("EditCopy1"));
  EXPECT_EQ(toolBar->ItemControls().size(), 106u);
  EXPECT_GE(toolBar->Width(), toolBar->ItemControls().back()->BoundsRect().right);
  EXPECT_EQ(Captions(*menuBar).back(), "&Fundo");
  Entry(3).Items().AssignHotKeys();
  // Fifty levels down, the item is alone in its list, so it gets its first letter.
  EXPECT_EQ(level->Caption(), "&Nível");
  // The whole tree goes at once, as it goes at shutdown.
  Entry(3).Items().Delete(heading->Index());
  EXPECT_EQ(Captions(*menuBar).size(), 3u);
}

}  // namespace
