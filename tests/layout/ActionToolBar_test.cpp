/*
 * Drives the toolbar the way a user would, with a simulated pointer, focus, clipboard and virtual
 * clock, and checks the buttons, tooltips, menus and layout entry that result. Most tests follow
 * one pattern: change something, let the application settle so that pending messages and the idle
 * pass run, then look. The toolbar is attached to Entry(6), so changes to that entry or its items
 * reach the buttons, and hiding or docking the bar is written back to it. Buttons that don't fit
 * move to the "More Buttons" menu, which acts on the same items.
 */
#include <gtest/gtest.h>

#include "LayoutFixture.h"
#include "commands/ShortCuts.h"
#include "platform/controls/FloatingBarWindow.h"

namespace {

// Shows the window before any test body runs, since clicks, focus and screenshots need it on
// screen.
class ToolBarTest : public LayoutFixture {
 protected:
  ToolBarTest() {
    ShowWindow();
    field = Find<TLabeledEdit>("LabeledEdit1");
  }
  // The shortcut setting is reached through a free function and outlives the fixture, so a test
  // that turned it off would otherwise change the tooltips of the tests after it.
  ~ToolBarTest() override { SetHintShortCuts(true); }

  // Gives the editing commands a target with a selection, which is what makes Cut, Copy and Delete
  // available.
  void SelectField() {
    field->SetFocus();
    field->SelectAll();
    Settle();
  }
  void ClickOn(const TControl& c) {
    display.Click(Centre(c));
    Settle();
  }
  // Moves the pointer onto c and lets ms of the virtual clock pass.
  void RestOn(const TControl& c, int ms) {
    display.MoveMouse(Centre(c));
    app.ProcessMessages();
    RunFor(ms);
  }
  // Position 5 holds as long as tests append items and don't insert them. The control is fetched
  // at each call, so no pointer is kept while the bar changes.
  TCustomActionControl* Cut() const { return Button(*toolBar, 5); }
  std::vector<std::string> Hidden() const {
    std::vector<std::string> captions;
    for (const TActionClientItem* item : toolBar->HiddenItems())
      captions.push_back(item->Caption());
    return captions;
  }
  // The toolbar keeps its size, as after it was docked, at a width of its own.
  void Narrow(int width) {
    // Without this step the bar would grow back to fit its buttons, as
    // NoMoreButtonsWhileTheEntryHasAutoSize shows, and nothing would be hidden.
    toolBar->DockedChanged(false);
    toolBar->SetWidth(width);
    Settle();
  }

  TLabeledEdit* field = nullptr;
};

TEST_F(ToolBarTest, TheIdlePassMakesTheButtonsFollowTheFocusedField) {
  for (TCustomActionControl* c : toolBar->ItemControls()) EXPECT_FALSE(c->Enabled());
  SelectField();
  std::vector<bool> enabled;
  for (TCustomActionControl* c : toolBar->ItemControls()) enabled.push_back(c->Enabled());
  // Delete, Undo, Select All, Paste (empty clipboard), Copy, Cut.
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, false, true, true}));
}

TEST_F(ToolBarTest, TheIdlePassUpdatesACommandOnceHoweverManyButtonsShowIt) {
  // Cut now sits on three toolbar buttons. Two idle passes should therefore give two updates, not
  // six.
  TCustomAction* cut = Command("EditCut1");
  TActionClients& items = toolBar->ActionClient()->Items();
  items.Add()->SetAction(cut);
  items.Add()->SetAction(cut);
  int updates = 0;
  cut->OnUpdate.handler = [&](TComponent*) { ++updates; };
  Settle();
  // Starts counting after the new items have settled. Changing another command then gives the idle
  // pass a reason to update; without it the pass could leave the commands alone.
  updates = 0;
  const int waits = display.IdleWaits();
  Command("EditCopy1")->SetEnabled(true);
  Settle();
  // Guards the equality below, which would also hold for zero updates and zero waits.
  EXPECT_GE(updates, 1);
  EXPECT_EQ(updates, display.IdleWaits() - waits);
}

// Cut, counting how often it looks at a candidate for its target.
class TCountingCut : public TEditCut {
 public:
  explicit TCountingCut(TComponent* owner) : TEditCut(owner) {}
  // Passes the question on unchanged, so the command is enabled exactly when an ordinary Cut would
  // be.
  bool HandlesTarget(TComponent* target) const override {
    ++looks;
    return TEditCut::HandlesTarget(target);
  }
  // Mutable because HandlesTarget is const.
  mutable int looks = 0;
};

TEST_F(ToolBarTest, TheIdlePassLeavesTheCommandsAloneUntilSomethingTheyReadChanges) {
  auto* counting = new TCountingCut(form);
  counting->SetActionList(manager);
  toolBar->ActionClient()->Items().Add()->SetAction(counting);
  manager->ActionBars().SetShowHints(false);  // a tooltip is a window that comes and goes
  Settle();
  EXPECT_FALSE(counting->Enabled());
  // The looks made while settling in are discarded, so the zero expected below covers the
  // pointer's motion alone.
  counting->looks = 0;
  for (const TCustomActionControl* c : toolBar->ItemControls()) {
    display.MoveMouse(Centre(*c));
    Settle();
  }
  display.MoveMouse({600, 400});
  Settle();
  EXPECT_EQ(counting->looks, 0) << "the pointer's motion changes nothing a command reads";
  SelectField();
  counting->looks = 0;
  // Three seconds of virtual time, with the field focused so that its caret is there to blink.
  RunFor(3000);
  EXPECT_EQ(counting->looks, 0) << "nor does the caret's blinking";

  // What each step changes, and whether Cut is available after the idle pass.
  const std::vector<std::pair<std::function<void()>, bool>> steps = {
      {[&] { SelectField(); }, true},
      {[&] { field->SetSelLength(0); }, false},
      {[&] { field->SelectAll(); }, true},
      {[&] { Find<TLabeledEdit>("LabeledEdit3")->SetFocus(); }, false},
      {[&] { SelectField(); }, true},
      {[&] { field->SetVisible(false); }, false},
  };
  // The steps run in order and build on each other: the third selects again what the second
  // deselected, and the last hides the field the fifth focused. The ordinary Cut is checked beside
  // the counting one, so the shortcut of not looking never leaves either stale.
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    steps[i].first();
    Settle();
    EXPECT_EQ(counting->Enabled(), steps[i].second);
    EXPECT_EQ(Command("EditCut1")->Enabled(), steps[i].second);
  }
}

TEST_F(ToolBarTest, AClickRecordsTheUseThenRunsTheCommand) {
  SelectField();
  std::vector<std::string> log;
  // The field's text goes into the log to prove the order: "exemplo 1" is still there when the use
  // is recorded, and is gone once the command has run.
  manager->OnRecordUse = [&](TActionClientItem& item) {
    log.push_back("use " + item.Caption() + " " + field->Text());
  };
  ClickOn(*Cut());
  EXPECT_EQ(log, (std::vector<std::string>{"use Rec&ortar exemplo 1"}));
  EXPECT_EQ(field->Text(), "");
  EXPECT_EQ(display.ClipboardText().value_or(""), "exemplo 1");
  // Clicking a button must not take the focus, or Cut would lose its target.
  EXPECT_TRUE(field->Focused());
  EXPECT_TRUE(display.Sounds().empty());
  // Now unavailable: a click records nothing and runs nothing.
  ClickOn(*Cut());
  EXPECT_EQ(log.size(), 1u);
}

// Pressing alone doesn't run the command. The release has to land on the button, so moving off it
// is a way to back out.
TEST_F(ToolBarTest, AReleaseAwayFromTheButtonRunsNothing) {
  SelectField();
  display.MouseDown(backend::MouseButton::Left, Centre(*Cut()));
  display.MoveMouse({600, 600});
  display.MouseUp(backend::MouseButton::Left);
  Settle();
  EXPECT_EQ(field->Text(), "exemplo 1");
}

TEST_F(ToolBarTest, TheTooltipShowsAfterHalfASecond) {
  // 450 ms is just short of the delay, and another 100 ms brings the total to 550, just past it.
  // The tooltip shows the short text with the shortcut, while the longer description goes to the
  // application's Hint.
  RestOn(*Cut(), 450);
  EXPECT_FALSE(app.HintShowing());
  RunFor(100);
  ASSERT_TRUE(app.HintShowing());
  EXPECT_EQ(app.HintText(), "Recortar (Ctrl+X)");
  EXPECT_EQ(app.Hint(), "Recorta a seleção e envia para a Área de Transferência");
}

TEST_F(ToolBarTest, TooltipsFollowTheLayoutsSettings) {
  const struct {
    bool showHints;
    bool shortCuts;
    const char* text;
  } cases[] = {{true, false, "Recortar"}, {false, true, ""}, {true, true, "Recortar (Ctrl+X)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    manager->ActionBars().SetShowHints(c.showHints);
    manager->ActionBars().SetHintShortCuts(c.shortCuts);
    // Leaves the button first, so each case starts a new hover with the settings just made.
    display.MoveMouse({600, 600});
    Settle();
    RestOn(*Cut(), 600);
    EXPECT_EQ(app.HintShowing() ? app.HintText() : "", c.text);
  }
  // The last case turned shortcuts on through the layout, and the global setting has followed.
  EXPECT_TRUE(HintShortCuts());
}

TEST_F(ToolBarTest, CaptionOptionsDecideWhichButtonsShowTheirCaption) {
  TActionClients& items = Entry(6).Items();
  // Cut's item does not ask for its caption; Copy's does.
  items.ActionClients(5)->SetShowCaption(false);
  const struct {
    TCaptionOptions options;
    bool cut, copy;
  } cases[] = {{coNone, false, false}, {coAll, true, true}, {coSelective, false, true}};
  // coNone and coAll override the item's own wish: Cut shows its caption under coAll although it
  // doesn't ask for it, and Copy hides its under coNone although it does. coSelective follows the
  // item.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    items.SetCaptionOptions(c.options);
    EXPECT_EQ(static_cast<TToolButtonControl*>(Cut())->ShowsCaption(), c.cut);
    EXPECT_EQ(static_cast<TToolButtonControl*>(Button(*toolBar, 4))->ShowsCaption(), c.copy);
    // No glyph: always its caption.
    EXPECT_TRUE(static_cast<TToolButtonControl*>(Button(*toolBar, 2))->ShowsCaption());
  }
}

TEST_F(ToolBarTest, GlyphLayoutAndLargeIconsSizeTheButtons) {
  const gfx::Size left = Cut()->CalcSize();
  // With the glyph above the caption, the heights add up and the widths overlap, so the button
  // becomes taller and narrower.
  Entry(6).SetGlyphLayout(blGlyphTop);
  const gfx::Size top = Cut()->CalcSize();
  EXPECT_GT(top.height, left.height);
  EXPECT_LT(top.width, left.width);
  Entry(6).Items().SetSmallIcons(false);
  EXPECT_EQ(toolBar->GlyphSize(), (gfx::Size{32, 32}));
  EXPECT_GE(toolBar->Height(), 32);  // the bar grows to show them
}

TEST_F(ToolBarTest, NoMoreButtonsWhileTheEntryHasAutoSize) {
  toolBar->SetWidth(150);
  Settle();
  EXPECT_EQ(toolBar->MoreButtons(), nullptr);
  EXPECT_TRUE(Hidden().empty());
  // The requested 150 doesn't last: the bar widens again until its last button fits.
  EXPECT_GE(toolBar->Width(), toolBar->ItemControls().back()->BoundsRect().right);
}

TEST_F(ToolBarTest, ANarrowBarHidesTheButtonsUsedLongestAgo) {
  TActionClients& items = Entry(6).Items();
  const int sessions[] = {1, 6, 2, 5, 3, 4};  // Deletar, Voltar, Selecionar Tudo, ...
  // A lower session number means a longer time unused. Deletar has the lowest, 1, and would go
  // first if the first button weren't exempt. The rest go in the order 2, 3, 4, 5, 6, which is
  // byAge below.
  for (int i = 0; i < 6; ++i) items.ActionClients(i)->SetLastSession(sessions[i]);
  Narrow(230);
  ASSERT_NE(toolBar->MoreButtons(), nullptr);
  EXPECT_EQ(toolBar->MoreButtons()->TooltipText({}), "More Buttons");
  const std::vector<std::string> hidden = Hidden();
  ASSERT_FALSE(hidden.empty());
  // Never the first button; the others in the order they were last used.
  EXPECT_TRUE(Button(*toolBar, 0)->Visible());
  const std::vector<std::string> byAge = {"Selecionar &Tudo", "&Copiar", "Rec&ortar", "Co&lar",
                                          "&Voltar"};
  // How many buttons are hidden depends on their widths, so the test checks which ones: sorted by
  // age they must form the start of byAge. If two are hidden, they have to be "Selecionar &Tudo"
  // and "&Copiar".
  std::vector<std::string> sorted = hidden;
  std::ranges::sort(sorted, [&](const std::string& a, const std::string& b) {
    return std::ranges::find(byAge, a) < std::ranges::find(byAge, b);
  });
  EXPECT_EQ(sorted, std::vector<std::string>(byAge.begin(), byAge.begin() + sorted.size()));
  for (const TCustomActionControl* c : toolBar->ItemControls()) {
    if (!c->Visible()) continue;
    EXPECT_LE(c->BoundsRect().right, toolBar->MoreButtons()->Left());
  }
  // Without HideUnused it is the last buttons that go; as room returns, so do they.
  items.SetHideUnused(false);
  const std::vector<std::string> last = Hidden();
  EXPECT_EQ(last.back(), "Rec&ortar");
  toolBar->SetWidth(900);
  Settle();
  EXPECT_TRUE(Hidden().empty());
}

TEST_F(ToolBarTest, MoreButtonsListsTheHiddenButtonsAndRunsThem) {
  SelectField();
  // Makes the last buttons go first, so Recortar is sure to be hidden and to end the menu.
  Entry(6).Items().SetHideUnused(false);
  Narrow(200);
  const std::vector<std::string> hidden = Hidden();
  ASSERT_FALSE(hidden.empty());
  ClickOn(*toolBar->MoreButtons());
  ASSERT_EQ(OpenMenus().size(), 1u);
  EXPECT_EQ(MenuCaptions(), hidden);  // no designed copy: nothing else
  int uses = 0;
  manager->OnRecordUse = [&](TActionClientItem& item) {
    ++uses;
    // The menu must record the use on the toolbar's item and not on one of its own, or the use
    // would be lost to the layout.
    EXPECT_EQ(&item, Entry(6).Items().ActionClients(5));  // the toolbar's own item
  };
  ClickOn(*OpenMenus().at(0)->ItemControls().back());  // Recortar
  EXPECT_EQ(uses, 1);
  EXPECT_EQ(field->Text(), "");
}

TEST_F(ToolBarTest, MoreButtonsOffersTheDesignedCopy) {
  // A stand-in for the layout file's designed copy: a copy of the layout as designed, which
  // leaves the bars with their entries.
  TActionBars designed(nullptr);
  designed.Assign(manager->ActionBars());
  EXPECT_EQ(toolBar->ActionClient(), &Entry(6));
  std::vector<int> restored;
  manager->OnDesignedEntry = [&](int index) { return designed.ActionBars(index); };
  manager->OnRestoreEntry = [&](int index) { restored.push_back(index); };
  // Added after the copy was taken, so it is on the bar but not in the designed entry. That is why
  // "&Fechar" comes last in the submenu.
  Entry(6).Items().Add()->SetAction(Command("Action1"));
  Narrow(700);
  ClickOn(*toolBar->MoreButtons());
  std::vector<std::string> captions = MenuCaptions();
  ASSERT_GE(captions.size(), 2u);
  EXPECT_EQ(captions[captions.size() - 2], "&Add or Remove Buttons");
  EXPECT_EQ(captions.back(), "Reset Toolbar");
  // The submenu: the designed commands, then the one added since, each checked while shown.
  TActionPopupMenu* menu = OpenMenus().at(0);
  // Moving onto the second last item is enough to open its submenu; no click is needed.
  display.MoveMouse(Centre(*menu->ItemControl(static_cast<int>(captions.size()) - 2)));
  Settle();
  ASSERT_EQ(OpenMenus().size(), 2u);
  EXPECT_EQ(MenuCaptions(1),
            (std::vector<std::string>{"&Deletar", "&Voltar", "Selecionar &Tudo", "Co&lar",
                                      "&Copiar", "Rec&ortar", "&Fechar"}));
  EXPECT_TRUE(TMenuSession::Current().Checked(OpenMenus().at(1)->ItemControl(0)->ActionClient()));
  ClickOn(*OpenMenus().at(1)->ItemControl(0));  // hides "&Deletar"
  // Unchecking a button hides its item but doesn't delete it, so it can be checked again later.
  EXPECT_FALSE(Entry(6).Items().ActionClients(0)->Visible());
  EXPECT_EQ(Captions(*toolBar).front(), "&Voltar");
  ClickOn(*toolBar->MoreButtons());
  ClickOn(*OpenMenus().at(0)->ItemControls().back());
  // Reset hands over the zero-based index of the entry, once, and leaves the restoring to the
  // handler.
  EXPECT_EQ(restored, (std::vector<int>{6}));
}

TEST_F(ToolBarTest, DockingAndFloatingSetTheEntrysAutoSize) {
  auto* area = Find<TControlBar>("ControlBar");
  auto* window = new TFloatingBarWindow(&app);
  window->Float(toolBar, area, {300, 400});
  Settle();
  EXPECT_TRUE(TControlBar::IsFloating(toolBar));
  EXPECT_TRUE(Entry(6).AutoSize());
  // Floating, the bar is as wide as its buttons.
  EXPECT_EQ(toolBar->Width(),
            toolBar->ItemControls().back()->BoundsRect().right + toolBar->HorzMargin());
  area->DockBand(toolBar, area->ClientToScreen({20, 40}), {5, 5});
  display.MouseUp(backend::MouseButton::Left);
  Settle();
  EXPECT_FALSE(TControlBar::IsFloating(toolBar));
  // Docking switches AutoSize off, the state that Narrow sets up for the other tests.
  EXPECT_FALSE(Entry(6).AutoSize());
  ASSERT_NE(toolBar->MoreButtons(), nullptr);
  // Docked, it makes room for "More Buttons" rather than hide a button behind it.
  EXPECT_TRUE(Hidden().empty());
  EXPECT_LE(toolBar->ItemControls().back()->BoundsRect().right, toolBar->MoreButtons()->Left());
}

TEST_F(ToolBarTest, DraggedOutAndBackTheDisabledButtonsLookAsTheyDidDocked) {
  // What the screen shows of each button, nothing focused: every command unavailable.
  auto looks = [this] {
    const gfx::Bitmap shot = display.Screenshot();
    std::vector<gfx::Bitmap> buttons;
    for (const TCustomActionControl* c : toolBar->ItemControls()) {
      const gfx::Point at = c->ClientToScreen({0, 0});
      buttons.push_back(shot.Crop(at.x, at.y, c->Width(), c->Height()));
    }
    return buttons;
  };
  // Settles after each point, so the bar handles every position on the way and not just the last.
  auto drag = [this](gfx::Point from, std::vector<gfx::Point> path) {
    display.MouseDown(backend::MouseButton::Left, from);
    Settle();
    for (gfx::Point p : path) {
      display.MoveMouse(p);
      Settle();
    }
    display.MouseUp(backend::MouseButton::Left);
    Settle();
  };
  const std::vector<gfx::Bitmap> docked = looks();

  // By its grab handle, well below the bar area.
  const gfx::Point handle = toolBar->ClientToScreen({-6, toolBar->Height() / 2});
  drag(handle, {{100, 60}, {100, 100}, {100, 200}, {100, 400}});
  TFloatingBarWindow* window = TControlBar::FloatingWindowOf(toolBar);
  ASSERT_NE(window, nullptr);
  // Compared with == inside EXPECT_TRUE because EXPECT_EQ would print both sets of bitmaps on
  // failure.
  EXPECT_TRUE(looks() == docked) << "floating";

  // By the window's caption, back over the bar area.
  const gfx::Point caption = window->ClientToScreen({100, 8});
  drag(caption, {{caption.x, 200}, {caption.x, 40}, {caption.x, 15}});
  ASSERT_FALSE(TControlBar::IsFloating(toolBar));
  EXPECT_TRUE(looks() == docked) << "docked again";
}

TEST_F(ToolBarTest, ClosingItsFloatingWindowHidesItInTheLayoutUntilShownAgain) {
  auto* window = new TFloatingBarWindow(&app);
  window->Float(toolBar, Find<TControlBar>("ControlBar"), {300, 400});
  Settle();
  // Closing only hides: the window object survives and is used again below. The bar's entry
  // becomes invisible as well, so the layout remembers it.
  window->Close();
  Settle();
  EXPECT_FALSE(toolBar->Visible());
  EXPECT_FALSE(Entry(6).Visible());
  // Shown again through its entry, as the customization dialog does: back in its window.
  Entry(6).SetVisible(true);
  Settle();
  EXPECT_TRUE(toolBar->Visible());
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(TControlBar::FloatingWindowOf(toolBar), window);
}

TEST_F(ToolBarTest, AHeadingOnTheToolbarDropsItsItemsDown) {
  // An item with children and no command acts as a heading. Its button stays enabled with nothing
  // focused, because there is no command to disable it.
  TActionClientItem* heading = Entry(6).Items().Add();
  heading->SetCaption("&Editar");
  heading->Items().Add()->SetAction(Command("EditCopy1"));
  heading->Items().Add()->SetAction(Command("EditPaste1"));
  TCustomActionControl* button = toolBar->ItemControls().back();
  EXPECT_TRUE(button->Enabled());
  ClickOn(*button);
  ASSERT_EQ(OpenMenus().size(), 1u);
  EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"&Copiar", "Co&lar"}));
  const gfx::Rect menu = TMenuSession::Current().Menu(0)->MenuRect();
  // The menu opens directly below the button, its top at the button's lower edge.
  EXPECT_EQ(menu.top, button->ClientToScreen({0, button->Height()}).y);
  EXPECT_EQ(button->TooltipText({}), "");
}

}  // namespace
