/*
 * Checks what dropping commands, items and separators onto menus and toolbars does to the lists,
 * and when a drop or drag is refused. Each test builds a payload and a drop place, made of a list,
 * an index, the item there or null, and a flag, then looks at the resulting order, counts and
 * usage records. The drop functions act directly on the lists, so no mouse input is involved.
 */
#include "customize/BarDrop.h"

#include <string>
#include <vector>

#include "tests/customize/CustomizeFixture.h"

namespace {

// Drops straight onto the designed layout, session 5.
class BarDropTest : public CustomizeFixture {
 protected:
  // With the session count at 5, an item marked as used by a drop shows 5 as its last session, and
  // an untouched one still shows 0.
  BarDropTest() { manager->ActionBars().SetSessionCount(5); }

  TActionClientItem& Heading(int i) const { return *MenuBarItems().ActionClients(i); }
  TDragPayload Category(std::vector<std::string> names) const {
    TDragPayload payload;
    payload.kind = TDragPayload::Category;
    payload.caption = "&Novo";
    for (const std::string& name : names) payload.actions.push_back(Command(name));
    return payload;
  }
  static TDragPayload Moving(TActionClientItem& item) {
    TDragPayload payload;
    payload.kind = TDragPayload::Item;
    payload.item = &item;
    return payload;
  }
};

TEST_F(BarDropTest, ACategoryOnAnItemOfAMenuIsASubmenuUsedOnce) {
  TActionClients& janela = Heading(2).Items();
  // The place names the item now at index 1, so the submenu goes in front of it and the list grows
  // from four to five.
  DropOnBar(Category({"EditCut1", "EditCopy1"}), {&janela, 1, janela.ActionClients(1), false});
  ASSERT_EQ(janela.Count(), 5);
  TActionClientItem* submenu = janela.ActionClients(1);
  EXPECT_EQ(submenu->Caption(), "&Novo");
  EXPECT_EQ(submenu->UsageCount(), 1);
  EXPECT_EQ(submenu->LastSession(), 5);
  EXPECT_EQ(Captions(submenu->Items()), (std::vector<std::string>{"Rec&ortar", "&Copiar"}));
  EXPECT_EQ(submenu->Items().ActionClients(1)->LastSession(), 5);
  // On the menu's empty part the submenu counts as unused; its commands as used all the same.
  DropOnBar(Category({"Action1"}), {&janela, janela.Count(), nullptr, false});
  TActionClientItem* last = janela.ActionClients(janela.Count() - 1);
  EXPECT_EQ(last->UsageCount(), 0);
  EXPECT_EQ(last->LastSession(), 0);
  EXPECT_EQ(last->Items().ActionClients(0)->LastSession(), 5);
}

// The pasted item goes from index 2 to 0 in its own list and its last session stays 0. Moved on to
// another list it becomes 5, even though that place names no item.
TEST_F(BarDropTest, AnItemMovedFromAnotherListCountsAsUsedAndOneMovedWithinItsListDoesNot) {
  TActionClients& editar = Heading(1).Items();
  TActionClientItem& paste = *editar.ActionClients(2);
  DropOnBar(Moving(paste), {&editar, 0, editar.ActionClients(0), false});
  EXPECT_EQ(editar.ActionClients(0), &paste);
  EXPECT_EQ(paste.LastSession(), 0);
  // In front of the item after it is where it already is.
  DropOnBar(Moving(paste), {&editar, 1, editar.ActionClients(1), false});
  EXPECT_EQ(paste.Index(), 0);
  TActionClients& arquivo = Heading(0).Items();
  DropOnBar(Moving(paste), {&arquivo, 1, nullptr, false});
  EXPECT_EQ(arquivo.ActionClients(1), &paste);
  EXPECT_EQ(paste.LastSession(), 5);
  // Six items less the one moved away: the item itself changed lists and no copy stayed behind.
  EXPECT_EQ(editar.Count(), 5);
}

// Taking a heading into its own submenu would make it its own ancestor. The refusal covers both
// the query and the drop itself, which leaves the order and the six items alone, while another bar
// still accepts the same payload.
TEST_F(BarDropTest, AHeadingIsNotTakenInsideItself) {
  TActionClientItem& editar = Heading(1);
  TDragPayload payload = Moving(editar);
  const TDropPlace inside{&editar.Items(), 0, editar.Items().ActionClients(0), false};
  EXPECT_FALSE(AcceptsDrop(payload, inside));
  DropOnBar(payload, inside);
  EXPECT_EQ(editar.Index(), 1);
  EXPECT_EQ(editar.Items().Count(), 6);
  EXPECT_TRUE(AcceptsDrop(payload, {&ToolBarItems(), 0, nullptr, true}));
}

TEST_F(BarDropTest, ChangesAllowedAndCustomizableLimitWhatMoves) {
  TActionClientItem& cut = *ToolBarItems().ActionClients(5);
  EXPECT_TRUE(CanDragItem(cut));
  // Modify and delete without move is not enough to start a drag.
  cut.SetChangesAllowed(caModify | caDelete);
  EXPECT_FALSE(CanDragItem(cut));
  cut.SetChangesAllowed(caAllChanges);
  // The item allows everything again, yet the limit set on this entry alone is enough to hold it.
  Entry(6).SetChangesAllowed(caModify);
  EXPECT_FALSE(CanDragItem(cut));
  Entry(6).SetChangesAllowed(caAllChanges);
  // Dropped off the bars, an item that may not be deleted stays.
  cut.SetChangesAllowed(caMove);
  // Move without delete: the drop leaves all six items, and only with every change allowed does
  // the same drop bring them to five.
  DropOffBars(Moving(cut));
  EXPECT_EQ(ToolBarItems().Count(), 6);
  cut.SetChangesAllowed(caAllChanges);
  DropOffBars(Moving(cut));
  EXPECT_EQ(ToolBarItems().Count(), 5);
  // A list that is not customizable takes nothing.
  TDragPayload separator;
  separator.kind = TDragPayload::NewSeparator;
  // The list's own setting works both ways: nothing may be dropped in, and its items may not be
  // dragged out, whatever they allow themselves.
  ToolBarItems().SetCustomizable(false);
  EXPECT_FALSE(AcceptsDrop(separator, {&ToolBarItems(), 0, nullptr, true}));
  EXPECT_FALSE(CanDragItem(*ToolBarItems().ActionClients(0)));
}

}  // namespace
