/*
 * Drives the bars of a shown window by simulated clicks and keys, then reads back their controls,
 * open menus and screen pixels. The fixture's constructor shows the window with nothing focused,
 * which is why the edit commands start out disabled. Input goes in through the headless display,
 * and the message loop is settled before results that depend on it are read. Presses made in
 * customize mode reach the tests through a callback that appends to a shared vector.
 */
#include <gtest/gtest.h>

#include "LayoutFixture.h"
#include "platform/gfx/ColorScheme.h"

namespace {

// What the layers above the bars plug in: customize mode and the personalized menus' hooks.
class BarHooksTest : public LayoutFixture {
 protected:
  BarHooksTest() { ShowWindow(); }

  // Takes screen coordinates, as Centre returns them, and handles the queued events before
  // returning, so a test can check the effects at once.
  void ClickAt(gfx::Point p) {
    display.Click(p);
    Settle();
  }

  struct Press {
    TCustomActionBar* bar;
    TActionClientItem* item;
    // In the coordinates of the bar that was pressed, as ItemAt takes them.
    gfx::Point at;
  };
  std::vector<Press> presses;
  void RecordPresses(TCustomActionBar& bar) {
    // Menus opened from the bar report here too, with themselves as the bar, so setting the
    // handler on the menu bar is enough to record presses inside its menus.
    bar.OnCustomizeMouseDown = [this](TCustomActionBar& b, TActionClientItem* item, TMouseButton,
                                      gfx::Point p) {
      presses.push_back({&b, item, p});
    };
  }
};

// A bar whose controls count how often they are measured.
class TMeasuredBar : public TCustomActionBar {
 public:
  using TCustomActionBar::TCustomActionBar;
  int measured = 0;

 protected:
  TCustomActionControl* CreateControl(TActionClientItem& item) override {
    return new Control(*this, item);
  }

 private:
  class Control : public TCustomActionControl {
   public:
    Control(TMeasuredBar& bar, TActionClientItem& item) : TCustomActionControl(bar, item) {}
    gfx::Size CalcSize() const override {
      // The cast holds because CreateControl is the one place that makes these controls, and it
      // passes its own bar.
      ++static_cast<TMeasuredBar&>(ActionBar()).measured;
      return {20, 20};
    }
  };
};

TEST_F(BarHooksTest, ALayoutMeasuresEachControlOnceAndACommandsStateNone) {
  auto* bar = new TMeasuredBar(form);
  bar->SetParent(form);
  bar->SetActionManager(manager);
  TActionBarItem& entry = *manager->ActionBars().Add();
  // One command appears twice, at 0 and 2, so that a change to it has to reach more than one
  // control.
  for (const char* name : {"EditCut1", "EditCopy1", "EditCut1"})
    entry.Items().Add()->SetAction(Command(name));
  // The items are in place before the bar is attached, so three items must cost exactly three
  // measurements.
  entry.SetActionBar(bar);
  EXPECT_EQ(bar->measured, 3);
  bar->measured = 0;
  // Flipping the state guarantees a real change whatever the command started with.
  Command("EditCut1")->SetEnabled(!Command("EditCut1")->Enabled());
  Command("EditCopy1")->SetHint("Copia");
  EXPECT_EQ(bar->measured, 0);
  EXPECT_EQ(bar->ItemControls().at(2)->Enabled(), Command("EditCut1")->Enabled());
  EXPECT_EQ(bar->ItemControls().at(1)->Hint(), "Copia");
}

TEST_F(BarHooksTest, CustomizeModeShowsEveryItemAvailableAndRunsNothing) {
  TActionClientItem* copy = Entry(6).Items().ActionClients(4);
  copy->SetVisible(false);
  // Captions counts visible controls alone: six items less the hidden one.
  ASSERT_EQ(Captions(*toolBar).size(), 5u);
  toolBar->SetCustomizeMode(true);
  RecordPresses(*toolBar);
  EXPECT_EQ(Captions(*toolBar).size(), 6u);
  for (TCustomActionControl* c : toolBar->ItemControls()) EXPECT_TRUE(c->Enabled());
  // With the hidden item shown again, control 5 stands for item 5.
  ClickAt(Centre(*Button(*toolBar, 5)));
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_EQ(presses[0].item, Entry(6).Items().ActionClients(5));
  EXPECT_EQ(toolBar->ItemAt(presses[0].at), presses[0].item);
  EXPECT_EQ(display.ClipboardText(), std::nullopt);
  // Gives leaving customize mode a selection to clear.
  toolBar->SetSelectedItem(presses[0].item);
  toolBar->SetCustomizeMode(false);
  EXPECT_EQ(toolBar->SelectedItem(), nullptr);
  EXPECT_EQ(Captions(*toolBar).size(), 5u);
  for (TCustomActionControl* c : toolBar->ItemControls()) EXPECT_FALSE(c->Enabled());
}

TEST_F(BarHooksTest, DropPlacesAndTheInsertionMark) {
  toolBar->SetCustomizeMode(true);
  const TCustomActionControl* second = Button(*toolBar, 1);
  const gfx::Rect r = second->BoundsRect();
  // The nearer edge decides: on button 1, two pixels inside the left edge gives 1 and two inside
  // the right edge gives 2.
  EXPECT_EQ(toolBar->DropIndexAt({r.left + 2, r.top + 3}), 1);
  EXPECT_EQ(toolBar->DropIndexAt({r.right - 2, r.top + 3}), 2);
  EXPECT_EQ(toolBar->DropIndexAt({toolBar->Width() - 2, 3}), 6);  // the empty part
  toolBar->SetInsertionMark(2);
  Settle();
  // A mark at index 2 is drawn where button 1 ends, hence the sample at its right edge.
  const gfx::Color mark = gfx::FromPixel(display.Screenshot().At(
      toolBar->ClientToScreen({r.right, 1}).x, toolBar->ClientToScreen({r.right, 1}).y));
  EXPECT_EQ(mark, gfx::ColorScheme::Current().Resolve(toolBar->ColorMap().FontColor()));
  toolBar->SetInsertionMark(-1);
  EXPECT_EQ(toolBar->InsertionMark(), -1);
}

TEST_F(BarHooksTest, MenusOpenInCustomizeModeShowEverythingAndSelectInsteadOfRunning) {
  TActionClients& arquivo = Entry(3).Items().ActionClients(0)->Items();
  arquivo.Add()->SetCaption("&Oculto");
  arquivo.ActionClients(1)->SetVisible(false);
  menuBar->SetCustomizeMode(true);
  RecordPresses(*menuBar);
  ClickAt(Centre(*Button(*menuBar, 0)));  // the press goes to customizing...
  ASSERT_EQ(presses.size(), 1u);
  TMenuSession::Start(*menuBar, Button(*menuBar, 0), true, false);  // ...which opens the menu
  Settle();
  ASSERT_EQ(OpenMenus().size(), 1u);
  EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"&Fechar", "&Oculto"}));
  TActionPopupMenu* menu = OpenMenus().at(0);
  ClickAt(Centre(*menu->ItemControl(0)));
  // The press on "&Fechar" is recorded and selects the item, but its handler, which counts in
  // closes, does not run.
  EXPECT_EQ(form->closes, 0);
  ASSERT_EQ(presses.size(), 2u);
  EXPECT_EQ(presses[1].bar, menu);
  EXPECT_EQ(menu->SelectedItem(), arquivo.ActionClients(0));
  EXPECT_TRUE(TMenuSession::Active());
}

TEST_F(BarHooksTest, MenusFollowTheirListAsItChanges) {
  display.PressKey('E', backend::kAlt);
  Settle();
  TActionClients& editar = Entry(3).Items().ActionClients(1)->Items();
  const int height = TMenuSession::Current().Menu(0)->Height();
  // No Settle follows: the open menu must take up the change at once, going from six items to
  // seven.
  editar.Add()->SetAction(Command("Action1"));
  EXPECT_EQ(MenuCaptions().size(), 7u);
  EXPECT_GT(TMenuSession::Current().Menu(0)->Height(), height);
  // Deleting a command also takes away the item that shows it.
  delete Command("EditCopy1");
  EXPECT_EQ(MenuCaptions().size(), 6u);
  // The heading goes: its menu goes with it.
  Entry(3).Items().Delete(1);
  EXPECT_TRUE(OpenMenus().empty());
  EXPECT_EQ(Captions(*menuBar), (std::vector<std::string>{"&Arquivo", "&Janela"}));
}

TEST_F(BarHooksTest, ACollapsedMenuLeavesDormantItemsOutBehindAnExpandButton) {
  manager->OnIsDormant = [](const TActionClientItem& item) {
    return item.Caption() == "&Copiar" || item.Caption() == "Co&lar";
  };
  display.PressKey('E', backend::kAlt);
  Settle();
  TActionPopupMenu* menu = OpenMenus().at(0);
  // Six items less the two dormant ones.
  EXPECT_EQ(MenuCaptions(),
            (std::vector<std::string>{"Rec&ortar", "Selecionar &Tudo", "&Voltar", "&Deletar"}));
  ASSERT_NE(menu->ExpandButton(), nullptr);
  EXPECT_EQ(menu->ExpandButton()->TooltipText({}), "Expand");
  ClickAt(Centre(*menu->ExpandButton()));
  EXPECT_TRUE(menu->Expanded());
  EXPECT_EQ(menu->ExpandButton(), nullptr);
  ASSERT_EQ(MenuCaptions().size(), 6u);
  // Expanding keeps the dormant items marked, so they can still be told from the rest.
  EXPECT_TRUE(menu->ItemControl(1)->Unused());
  EXPECT_FALSE(menu->ItemControl(0)->Unused());
  EXPECT_EQ(menu->SelectedItem(), nullptr);
  // Further menus of this session open expanded.
  display.PressKey(vk::kRight);
  // Moving to the next heading and back opens this menu anew; all six items show because the
  // session, not just the menu, remembers the expansion.
  display.PressKey(vk::kLeft);
  Settle();
  EXPECT_EQ(MenuCaptions().size(), 6u);
  EXPECT_TRUE(TMenuSession::Current().Expanded());
}

TEST_F(BarHooksTest, HidingAnEntryHidesItsBar) {
  Entry(6).SetVisible(false);
  EXPECT_FALSE(toolBar->Visible());
  Entry(6).SetVisible(true);
  EXPECT_TRUE(toolBar->Visible());
}

}  // namespace
