#include "layout/Personalization.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LayoutFixture.h"

namespace {

TEST(PrioritySchedule, TheDefaultGivesMoreSessionsToItemsUsedMore) {
  const TPrioritySchedule schedule;
  const struct {
    int usage;
    int sessions;
  } cases[] = {{-5, 3}, {0, 3},  {1, 3},   {2, 6},   {3, 9},   {4, 12},  {5, 12},      {6, 17},
               {8, 17}, {9, 23}, {13, 23}, {14, 31}, {25, 31}, {30, 31}, {INT_MAX, 31}};
  for (const auto& c : cases) EXPECT_EQ(schedule.Threshold(c.usage), c.sessions) << c.usage;
}

TEST(PrioritySchedule, FirstLineWithEnoughUsageInListOrderElseTheLast) {
  const TPrioritySchedule schedule({"5=10", "2=4", "x=1", "7=", "=3", "9=20 ", "8=16"});
  EXPECT_EQ(schedule.Threshold(0), 10);  // "5=10" comes first and covers it
  EXPECT_EQ(schedule.Threshold(6), 16);
  EXPECT_EQ(schedule.Threshold(100), 16);  // the last usable line
  EXPECT_FALSE(TPrioritySchedule(std::vector<std::string>{}).Threshold(0).has_value());
  EXPECT_FALSE(TPrioritySchedule({"abc", "1=x"}).Threshold(0).has_value());
}

// The program's window read from its description; usage data is set on the designed layout
// directly.
class PersonalizationTest : public LayoutFixture {
 protected:
  void SetSession(int session) { manager->ActionBars().SetSessionCount(session); }
  static void SetUse(TActionClientItem& item, int usage, int lastSession) {
    item.SetUsageCount(usage);
    item.SetLastSession(lastSession);
  }
  TActionClientItem& Heading(int i) const { return *Entry(3).Items().ActionClients(i); }
  // The "&Editar" menu: Recortar, Copiar, Colar, Selecionar Tudo, Voltar, Deletar.
  TActionClientItem& Editar(int i) const { return *Heading(1).Items().ActionClients(i); }
  // An item of its own in the first entry, which no bar shows.
  TActionClientItem& Sandbox(const std::string& caption) const {
    TActionClientItem* item = Entry(0).Items().Add();
    item->SetCaption(caption);
    return *item;
  }
};

TEST_F(PersonalizationTest, RecentlyUsedFollowsTheScheduleInSessions) {
  const struct {
    int usage, lastSession, session;
    bool recent;
  } cases[] = {
      {1, 5, 6, true},
      {1, 5, 7, true},
      {1, 5, 8, false},  // chosen once in session 5
      {0, 0, 2, true},
      {0, 0, 3, false},  // never chosen
      {30, 0, 30, true},
      {30, 0, 31, false},            // beyond the last line
      {-1, 0, 1000, true},           // always counts as used
      {0, 9, 4, true},               // last used "later"
      {0, INT_MIN, INT_MAX, false},  // no overflow either way
      {0, INT_MAX, INT_MIN, true},
  };
  TActionClientItem& item = Sandbox("Item");
  for (const auto& c : cases) {
    SetUse(item, c.usage, c.lastSession);
    SetSession(c.session);
    EXPECT_EQ(IsRecentlyUsed(item), c.recent)
        << c.usage << " " << c.lastSession << " " << c.session;
  }
  manager->PrioritySchedule().Clear();
  SetUse(item, 0, 0);
  EXPECT_TRUE(IsRecentlyUsed(item));
}

TEST_F(PersonalizationTest, DormantSeparatorsAndHeadingsFollowTheirNeighboursAndDescendants) {
  SetSession(10);
  TActionClientItem& old1 = Sandbox("Old1");
  TActionClientItem& separator1 = Sandbox("-");
  TActionClientItem& old2 = Sandbox("Old2");
  TActionClientItem& separator2 = Sandbox("|");
  TActionClientItem& recent = Sandbox("Recent");
  TActionClientItem& separator3 = Sandbox("-");
  TActionClientItem& heading = Sandbox("Heading");
  TActionClientItem& separator4 = Sandbox("-");
  SetUse(recent, 1, 10);
  TActionClientItem& sub1 = *heading.Items().Add();
  TActionClientItem& sub2 = *heading.Items().Add();
  sub1.SetCaption("Sub1");
  sub2.SetCaption("Sub2");
  EXPECT_TRUE(IsDormant(old1));
  EXPECT_TRUE(IsDormant(separator1));   // between two dormant items
  EXPECT_FALSE(IsDormant(separator2));  // a recent item follows
  EXPECT_FALSE(IsDormant(separator3));  // a recent item comes before
  EXPECT_TRUE(IsDormant(heading));      // every sub-item dormant
  EXPECT_TRUE(IsDormant(separator4));   // last, after a dormant heading
  EXPECT_FALSE(IsDormant(recent));
  SetUse(*heading.Items().Add(), 2, 9);  // one recent sub-item keeps the heading
  EXPECT_FALSE(IsDormant(heading));
  heading.Items().ActionClients(2)->SetVisible(false);  // unless it does not show
  EXPECT_TRUE(IsDormant(heading));
  TActionClientItem& deep = *sub2.Items().Add();
  SetUse(deep, 0, 9);  // recent, two levels down
  EXPECT_FALSE(IsDormant(heading));
  Entry(0).Items().SetHideUnused(false);
  for (TActionClientItem* item : {&old1, &separator1, &old2, &heading, &sub1, &deep})
    EXPECT_FALSE(IsDormant(*item)) << item->Caption();
}

TEST_F(PersonalizationTest, UseIsRecordedOnTheItemAndEveryHeadingAbove) {
  SetSession(4);
  TActionClientItem& heading = Sandbox("Heading");
  TActionClientItem& middle = *heading.Items().Add();
  TActionClientItem& item = *middle.Items().Add();
  SetUse(middle, -1, 0);
  SetUse(item, 2, 1);
  RecordUse(item);
  EXPECT_EQ(item.UsageCount(), 3);
  EXPECT_EQ(item.LastSession(), 4);
  EXPECT_EQ(middle.UsageCount(), -1);  // always used, and stays so
  EXPECT_EQ(middle.LastSession(), 4);
  EXPECT_EQ(heading.UsageCount(), 1);
  EXPECT_EQ(heading.LastSession(), 4);
  SetUse(item, INT_MAX, 0);
  RecordUse(item);
  EXPECT_EQ(item.UsageCount(), INT_MAX);
}

TEST_F(PersonalizationTest, ClearingUsageReachesEveryEntryAndDepth) {
  SetSession(6);
  TActionClientItem& sub = *Sandbox("Heading").Items().Add();
  for (TActionClientItem* item : {&sub, &Editar(2), Entry(2).Items().ActionClients(7)})
    SetUse(*item, 7, 2);
  ClearUsage(manager->ActionBars());
  for (TActionClientItem* item :
       {&sub, &Editar(2), &Heading(1), Entry(2).Items().ActionClients(7)}) {
    EXPECT_EQ(item->UsageCount(), 0);
    EXPECT_EQ(item->LastSession(), 6);
  }
}

// The drop-down menus at work. Messages are handled, then one idle pass paints, and time goes
// on only when a test says so, so that the timers that expand menus fire exactly when their
// time has come.
class CollapsedMenuTest : public PersonalizationTest {
 protected:
  CollapsedMenuTest() {
    ShowWindow();
    // The third start without a layout file, "&Copiar" and "&Voltar" chosen in this session.
    SetSession(3);
    SetUse(Editar(1), 1, 3);
    SetUse(Editar(4), 1, 3);
  }

  void Pump() {
    app.ProcessMessages();
    Paint();
  }
  // One idle pass, which paints, with the clock standing still.
  void Paint() {
    display.Wake();
    app.HandleMessage();
  }
  void Press(std::uint16_t key, std::uint32_t shift = 0) {
    display.PressKey(key, shift);
    Pump();
  }
  void ClickAt(gfx::Point p) {
    display.Click(p);
    Pump();
  }
  void MoveTo(gfx::Point p) {
    display.MoveMouse(p);
    Pump();
  }
  void Wait(int ms) {
    display.AdvanceTime(static_cast<std::uint64_t>(ms));
    app.Timers().FireDue();
    Pump();
  }
  void OpenEditarByMouse() { ClickAt(Centre(*Button(*menuBar, 1))); }
  TActionPopupMenu& Menu(int level = 0) const { return *OpenMenus().at(level); }
  std::string SelectedCaption() const {
    const TMenuItemControl* c = Menu().ItemControl(Menu().Selected());
    return c ? c->ActionClient().Caption() : "";
  }
  std::vector<bool> UnusedColumns() const {
    std::vector<bool> unused;
    for (int i = 0; Menu().ItemControl(i); ++i) unused.push_back(Menu().ItemControl(i)->Unused());
    return unused;
  }

  const std::vector<std::string> collapsed = {"&Copiar", "&Voltar"};
  const std::vector<std::string> all = {"Rec&ortar",        "&Copiar", "Co&lar",
                                        "Selecionar &Tudo", "&Voltar", "&Deletar"};
};

TEST_F(CollapsedMenuTest, ItemsNotUsedRecentlyWaitForTheExpandButton) {
  OpenEditarByMouse();
  EXPECT_EQ(MenuCaptions(), collapsed);
  ASSERT_NE(Menu().ExpandButton(), nullptr);
  EXPECT_EQ(Menu().ExpandButton()->TooltipText({0, 0}), "Expand");
  ClickAt(Centre(*Menu().ExpandButton()));
  EXPECT_EQ(MenuCaptions(), all);
  EXPECT_EQ(Menu().ExpandButton(), nullptr);
  // What shows only because of expanding has its glyph column in the unused colour.
  EXPECT_EQ(UnusedColumns(), (std::vector<bool>{true, false, true, true, false, true}));
}

TEST_F(CollapsedMenuTest, AMenuWhoseItemsAreAllRecentHasNoExpandButton) {
  SetSession(2);
  OpenEditarByMouse();
  EXPECT_EQ(MenuCaptions(), all);
  EXPECT_EQ(Menu().ExpandButton(), nullptr);
  EXPECT_EQ(UnusedColumns(), std::vector<bool>(6, false));
}

TEST_F(CollapsedMenuTest, ExpandingOneMenuExpandsTheNextUntilTheMenusClose) {
  OpenEditarByMouse();
  ClickAt(Centre(*Menu().ExpandButton()));
  MoveTo(Centre(*Button(*menuBar, 2)));  // "&Janela", none of its items ever chosen
  EXPECT_EQ(MenuCaptions().size(), 4u);
  EXPECT_EQ(Menu().ExpandButton(), nullptr);
  ClickAt({600, 600});
  EXPECT_FALSE(TMenuSession::Active());
  Press('J', backend::kAlt);
  EXPECT_TRUE(MenuCaptions().empty());
  EXPECT_NE(Menu().ExpandButton(), nullptr);
}

TEST_F(CollapsedMenuTest, ListsThatKeepUnusedItemsAndCustomizeModeShowEverything) {
  Entry(3).Items().SetHideUnused(false);
  OpenEditarByMouse();
  EXPECT_EQ(MenuCaptions(), all);
  EXPECT_EQ(Menu().ExpandButton(), nullptr);
  ClickAt({600, 600});
  Entry(3).Items().SetHideUnused(true);
  menuBar->SetCustomizeMode(true);
  TMenuSession::Start(*menuBar, Button(*menuBar, 1), true, false);
  EXPECT_EQ(MenuCaptions(), all);
  EXPECT_EQ(Menu().ExpandButton(), nullptr);
}

TEST_F(CollapsedMenuTest, ThePointerRestingOnTheExpandButtonExpands) {
  OpenEditarByMouse();
  const gfx::Point button = Centre(*Menu().ExpandButton());
  MoveTo(button);
  Wait(TMenuExpander::kExpandButtonRestMs - 1);
  MoveTo(Centre(*Menu().ItemControl(0)));  // left in time: nothing happens
  MoveTo(button);
  Wait(TMenuExpander::kExpandButtonRestMs - 1);
  EXPECT_EQ(MenuCaptions(), collapsed);
  Wait(1);
  EXPECT_EQ(MenuCaptions(), all);
}

TEST_F(CollapsedMenuTest, TheMenuBarsExpandDelayExpandsAnUntouchedMenu) {
  ASSERT_EQ(menuBar->ExpandDelay(), 4000);
  OpenEditarByMouse();
  Wait(3999);
  EXPECT_EQ(MenuCaptions(), collapsed);
  Wait(1);
  EXPECT_EQ(MenuCaptions(), all);
}

// However long the menu takes to show after the press or the key (here an idle pass busy for
// 100 ms before the first frame), the delay counts from the moment it is on the screen.
TEST_F(CollapsedMenuTest, TheExpandDelayCountsFromTheMenusFirstFrame) {
  for (const bool byKeys : {false, true}) {
    SCOPED_TRACE(byKeys ? "Alt+E" : "mouse");
    if (byKeys)
      display.PressKey('E', backend::kAlt);
    else
      display.Click(Centre(*Button(*menuBar, 1)));
    app.ProcessMessages();
    ASSERT_EQ(OpenMenus().size(), 1u);
    auto once = std::make_shared<Registration>();
    *once = app.AddIdleHandler([this, once] {
      once->Reset();
      display.AdvanceTime(100);
    });
    Paint();
    Wait(3999);
    EXPECT_EQ(MenuCaptions(), collapsed);
    Wait(1);
    EXPECT_EQ(MenuCaptions(), all);
    ClickAt({600, 600});
    ASSERT_FALSE(TMenuSession::Active());
  }
}

TEST_F(CollapsedMenuTest, TheDelayCountsFromTheLastMoveToTheFirstItem) {
  Press('E', backend::kAlt);  // opened by the keys: "&Copiar", the first shown, is selected
  EXPECT_EQ(SelectedCaption(), "&Copiar");
  Wait(3000);
  MoveTo({600, 600});  // off the menus the selection goes, and comes back on the first item
  MoveTo(Centre(*Menu().ItemControl(0)));
  EXPECT_EQ(SelectedCaption(), "&Copiar");
  Wait(3999);
  EXPECT_EQ(MenuCaptions(), collapsed);
  Wait(1);
  EXPECT_EQ(MenuCaptions(), all);
}

TEST_F(CollapsedMenuTest, SelectingAnotherItemThanTheFirstStopsTheDelay) {
  Press('E', backend::kAlt);
  Press(vk::kDown);
  EXPECT_EQ(SelectedCaption(), "&Voltar");
  Press(vk::kUp);  // back on the first: the menus were touched all the same
  Wait(10000);
  EXPECT_EQ(MenuCaptions(), collapsed);
  // Only until the menus close.
  Press(vk::kEscape);
  Press(vk::kEscape);
  OpenEditarByMouse();
  Wait(4000);
  EXPECT_EQ(MenuCaptions(), all);
}

TEST_F(CollapsedMenuTest, DownOnTheLastItemShownExpandsAndMovesOn) {
  Press('E', backend::kAlt);
  Press(vk::kDown);
  EXPECT_EQ(SelectedCaption(), "&Voltar");
  Press(vk::kDown);
  EXPECT_EQ(MenuCaptions(), all);
  EXPECT_EQ(SelectedCaption(), "&Deletar");
  Press(vk::kDown);  // expanded: round to the top as usual
  EXPECT_EQ(SelectedCaption(), "Rec&ortar");
}

TEST_F(CollapsedMenuTest, CtrlDownExpandsWhereverTheSelectionIs) {
  Press('E', backend::kAlt);
  Press(vk::kDown, backend::kCtrl);
  EXPECT_EQ(MenuCaptions(), all);
  EXPECT_EQ(SelectedCaption(), "&Copiar");
}

TEST_F(PersonalizationTest, ChoosingFromAMenuRecordsTheItemAndItsHeadingShortcutsDoNot) {
  ShowWindow();
  auto* field = Find<TLabeledEdit>("LabeledEdit1");
  field->SetFocus();
  field->SelectAll();
  display.PressKey('E', backend::kAlt);
  Settle();
  display.PressKey('D');  // "&Deletar"
  Settle();
  EXPECT_EQ(field->Text(), "");
  EXPECT_EQ(Editar(5).UsageCount(), 1);
  EXPECT_EQ(Editar(5).LastSession(), 1);
  EXPECT_EQ(Heading(1).UsageCount(), 1);
  EXPECT_EQ(Heading(1).LastSession(), 1);
  EXPECT_EQ(Editar(0).UsageCount(), 0);
  field->SetText("exemplo");
  field->SelectAll();
  display.PressKey(vk::kDelete);
  Settle();
  EXPECT_EQ(field->Text(), "");
  EXPECT_EQ(Editar(5).UsageCount(), 1);
  EXPECT_EQ(Heading(1).UsageCount(), 1);
}

}  // namespace
