/*
 * Drives the main menu bar as a user would, with keys, clicks and pointer moves sent to the
 * simulated display, and checks which heading is selected, which menus are open and what they
 * show. Input goes through Press and ClickAt, which let the message loop settle before a test
 * looks. The state of an open menu is read from the one current TMenuSession, so tests that open
 * menus repeatedly have to end it first. The tests cover opening and moving about, choosing items,
 * updating commands, submenus, scrolling, the opening animation and the return of the keyboard.
 */
#include <gtest/gtest.h>

#include "LayoutFixture.h"

namespace {

class MenuBarTest : public LayoutFixture {
 protected:
  MenuBarTest() {
    ShowWindow();
    field = Find<TLabeledEdit>("LabeledEdit1");
  }

  // Settling lets the opening animation finish, so checks see the final menu. A test that needs an
  // earlier moment calls the display itself.
  void Press(std::uint16_t key, std::uint32_t shift = 0) {
    display.PressKey(key, shift);
    Settle();
  }
  void ClickAt(gfx::Point p) {
    display.Click(p);
    Settle();
  }
  TCustomActionControl* Heading(int i) const { return Button(*menuBar, i); }
  // The heading whose menu is open or which is selected; -1 for none.
  int OpenHeading() const {
    // Asked first, so that Current() is used only while a session is active.
    if (!TMenuSession::Active()) return -1;
    const auto& controls = menuBar->ItemControls();
    // The position among the bar's controls is the number the tests use for a heading.
    const auto at = std::ranges::find(controls, TMenuSession::Current().Heading());
    return at == controls.end() ? -1 : static_cast<int>(at - controls.begin());
  }
  // Level 0 is the first menu opened and 1 its submenu; that menu must be open, as at() is used.
  // With nothing selected, ItemControl gives null and the result is an empty string.
  std::string SelectedCaption(int level = 0) const {
    const TActionPopupMenu* menu = OpenMenus().at(level);
    const TMenuItemControl* c = menu->ItemControl(menu->Selected());
    return c ? c->ActionClient().Caption() : "";
  }

  TLabeledEdit* field = nullptr;
};

TEST_F(MenuBarTest, AltWithAnAcceleratorOpensThatHeading) {
  const struct {
    std::uint16_t key;
    int heading;
    std::vector<std::string> items;
  } cases[] = {
      {'A', 0, {"&Fechar"}},
      {'E', 1, {"Rec&ortar", "&Copiar", "Co&lar", "Selecionar &Tudo", "&Voltar", "&Deletar"}},
      {'J', 2, {"&Fechar", "&Cascata", "&Minimizar Todas", "&Organizar"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    Press(c.key, backend::kAlt);
    ASSERT_EQ(OpenMenus().size(), 1u);
    EXPECT_EQ(OpenHeading(), c.heading);
    EXPECT_EQ(MenuCaptions(), c.items);
    EXPECT_EQ(SelectedCaption(), c.items.front());  // opened by the keys: the first selected
    EXPECT_TRUE(menuBar->ShowAccelerators());
    // The first Escape closes the menu and goes back to the bar, the second ends the session. With
    // one alone, the next case would start inside a running session.
    Press(vk::kEscape);
    Press(vk::kEscape);
    EXPECT_FALSE(TMenuSession::Active());
  }
}

TEST_F(MenuBarTest, F10OrAltAloneSelectsTheFirstHeading) {
  for (bool f10 : {true, false}) {
    SCOPED_TRACE(f10 ? "F10" : "Alt");
    if (f10)
      Press(vk::kF10);
    else
      Press(vk::kMenu);
    EXPECT_EQ(OpenHeading(), 0);
    EXPECT_TRUE(OpenMenus().empty());
    EXPECT_TRUE(menuBar->ShowAccelerators());
    // Across headings 0 to 2, Right goes from 0 to 1, then Left twice goes to 0 and on to 2.
    Press(vk::kRight);
    EXPECT_EQ(OpenHeading(), 1);
    Press(vk::kLeft);
    Press(vk::kLeft);
    EXPECT_EQ(OpenHeading(), 2);  // round to the last
    Press(vk::kDown);
    EXPECT_EQ(MenuCaptions().size(), 4u);
    EXPECT_EQ(SelectedCaption(), "&Fechar");
    Press(vk::kRight);  // no submenu: the next heading, opened
    EXPECT_EQ(OpenHeading(), 0);
    EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"&Fechar"}));
    Press(vk::kEscape);
    EXPECT_TRUE(OpenMenus().empty());
    EXPECT_EQ(OpenHeading(), 0);  // back on the bar
    Press(vk::kEscape);
    EXPECT_FALSE(TMenuSession::Active());
    EXPECT_FALSE(menuBar->ShowAccelerators());
  }
}

TEST_F(MenuBarTest, AltPressedWithAnotherKeyIsNotAltAlone) {
  // Tab goes down and up while Alt is held, so when Alt comes up it was not pressed alone and the
  // bar must not take the keys.
  display.KeyDown(vk::kMenu, backend::kAlt);
  display.KeyDown(vk::kTab, backend::kAlt);
  display.KeyUp(vk::kTab, backend::kAlt);
  display.KeyUp(vk::kMenu);
  Settle();
  EXPECT_FALSE(TMenuSession::Active());
}

TEST_F(MenuBarTest, AClickOpensAndPointingAtAnotherHeadingSwitches) {
  ClickAt(Centre(*Heading(1)));
  ASSERT_EQ(OpenMenus().size(), 1u);
  EXPECT_EQ(OpenHeading(), 1);
  EXPECT_EQ(SelectedCaption(), "");  // opened by the mouse: nothing selected
  EXPECT_FALSE(menuBar->ShowAccelerators());
  // No click here: with one menu open, moving onto another heading is enough to open its menu in
  // place of the first.
  display.MoveMouse(Centre(*Heading(2)));
  Settle();
  EXPECT_EQ(OpenHeading(), 2);
  EXPECT_EQ(MenuCaptions().front(), "&Fechar");
  ClickAt(Centre(*Heading(2)));  // the open heading again closes it
  EXPECT_FALSE(TMenuSession::Active());
  ClickAt(Centre(*Heading(0)));
  ClickAt({600, 600});  // anywhere else
  EXPECT_FALSE(TMenuSession::Active());
  EXPECT_FALSE(field->Focused());
}

TEST_F(MenuBarTest, ChoosingAnItemClosesTheMenusThenRecordsPlaysAndExecutes) {
  field->SetFocus();
  std::vector<std::string> log;
  // Both callbacks note whether a session is still active, so a menu closed too late would show up
  // in the log.
  manager->OnRecordUse = [&](TActionClientItem& item) {
    log.push_back("use " + item.Caption() + (TMenuSession::Active() ? " (menu open)" : ""));
  };
  // The number of sounds fixes the order: 2 means that MenuCommand had already been played after
  // MenuPopup when the command ran.
  form->onClose = [&] {
    log.push_back("execute, sounds " + std::to_string(display.Sounds().size()) +
                  (TMenuSession::Active() ? " (menu open)" : ""));
  };
  Press('A', backend::kAlt);
  EXPECT_EQ(display.Sounds(), (std::vector<std::string>{"MenuPopup"}));
  Press(vk::kReturn);
  EXPECT_EQ(log, (std::vector<std::string>{"use &Fechar", "execute, sounds 2"}));
  EXPECT_EQ(display.Sounds(), (std::vector<std::string>{"MenuPopup", "MenuCommand"}));
  EXPECT_EQ(form->closes, 1);
  EXPECT_FALSE(TMenuSession::Active());
  EXPECT_TRUE(field->Focused());  // the bars never took the focus
}

TEST_F(MenuBarTest, AClickOnAnItemChoosesIt) {
  ClickAt(Centre(*Heading(0)));
  ClickAt(Centre(*OpenMenus().at(0)->ItemControl(0)));
  EXPECT_EQ(form->closes, 1);
  EXPECT_FALSE(TMenuSession::Active());
  // Pressing on the heading, dragging to the item and letting go chooses it too.
  display.MouseDown(backend::MouseButton::Left, Centre(*Heading(0)));
  // The menu has to be open before its first item can be looked up for the move below.
  Settle();
  display.MoveMouse(Centre(*OpenMenus().at(0)->ItemControl(0)));
  // Takes no position: the button is let go where the last move left the pointer, over the item.
  display.MouseUp(backend::MouseButton::Left);
  Settle();
  EXPECT_EQ(form->closes, 2);
}

TEST_F(MenuBarTest, UnavailableItemsAreNotChosen) {
  Press('J', backend::kAlt);
  Press(vk::kReturn);  // "&Fechar" of the window commands: never available
  EXPECT_TRUE(TMenuSession::Active());
  ClickAt(Centre(*OpenMenus().at(0)->ItemControl(1)));
  EXPECT_TRUE(TMenuSession::Active());
  // No MenuCommand sound after the opening one: neither the key nor the click chose anything.
  EXPECT_EQ(display.Sounds(), (std::vector<std::string>{"MenuPopup"}));
}

TEST_F(MenuBarTest, OpeningAMenuReevaluatesItsCommandsInItemOrder) {
  std::vector<std::string> order;
  for (const char* name :
       {"EditCut1", "EditCopy1", "EditPaste1", "EditSelectAll1", "EditUndo1", "EditDelete1"}) {
    // Repeats in a row are noted once, so a command updated several times running keeps a single
    // place in the order.
    Command(name)->OnUpdate = TNotifyEvent{"", [&order, name](TComponent*) {
                                             if (order.empty() || order.back() != name)
                                               order.push_back(name);
                                           }};
  }
  Press('E', backend::kAlt);
  // Guards the range below, which needs six entries. Later updates may add more, and only the
  // first six are compared.
  ASSERT_GE(order.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 6),
            (std::vector<std::string>{"EditCut1", "EditCopy1", "EditPaste1", "EditSelectAll1",
                                      "EditUndo1", "EditDelete1"}));
}

TEST_F(MenuBarTest, OpeningAMenuReevaluatesEachCommandOnceHoweverManyItemsShowIt) {
  int updates = 0;
  Command("EditCut1")->OnUpdate = TNotifyEvent{"", [&updates](TComponent*) { ++updates; }};
  Press('E', backend::kAlt);
  // How many updates one opening takes is not fixed here; it is measured with the menu as
  // designed, then compared with the same menu holding three more items for the command.
  const int designed = updates;
  Press(vk::kEscape);
  Press(vk::kEscape);
  TActionClients& items = Heading(1)->ActionClient().Items();
  for (int i = 0; i < 3; ++i) items.Add()->SetAction(Command("EditCut1"));
  Settle();
  // Drops the updates caused by adding the items and settling, so that only the second opening is
  // counted.
  updates = 0;
  Press('E', backend::kAlt);
  EXPECT_EQ(updates, designed);
}

TEST_F(MenuBarTest, ItemsShowTheirCommandsAvailability) {
  field->SetFocus();
  // With text selected, Cut, Copy and Delete have something to work on.
  field->SelectAll();
  Press('E', backend::kAlt);
  std::vector<bool> enabled;
  // ItemControl gives null past the last item, which ends the loop.
  for (int i = 0; OpenMenus().at(0)->ItemControl(i); ++i)
    enabled.push_back(OpenMenus().at(0)->ItemControl(i)->Enabled());
  // Cut, Copy, Paste (empty clipboard), Select All, Undo (nothing changed), Delete.
  EXPECT_EQ(enabled, (std::vector<bool>{true, true, false, true, false, true}));
  Press(vk::kDown);  // Copiar
  Press(vk::kDown);  // an unavailable item is selected like any other, only not chosen
  EXPECT_EQ(SelectedCaption(), "Co&lar");
}

TEST_F(MenuBarTest, AcceleratorsWithinAMenu) {
  field->SetFocus();
  field->SelectAll();
  Press('E', backend::kAlt);
  Press('C');  // "&Copiar"
  EXPECT_FALSE(TMenuSession::Active());
  // The command worked on the edit field, which kept the focus while the menu was open.
  EXPECT_EQ(display.ClipboardText().value_or(""), "exemplo 1");
  // Two items sharing a letter take turns instead.
  TActionClients& janela = Entry(3).Items().ActionClients(2)->Items();
  // Items 0 and 1 now share F. Opening by the keys selects item 0, so the first F moves on to item
  // 1 and the second comes round to item 0, and neither is chosen.
  janela.ActionClients(1)->SetCaption("&Fechar tudo");
  Press('J', backend::kAlt);
  Press('F');
  EXPECT_EQ(SelectedCaption(), "&Fechar tudo");
  Press('F');
  EXPECT_EQ(SelectedCaption(), "&Fechar");
  EXPECT_TRUE(TMenuSession::Active());
}

TEST_F(MenuBarTest, SeparatorsAtTheEdgesOfWhatShowsAreHidden) {
  TActionClients& arquivo = Entry(3).Items().ActionClients(0)->Items();
  // The list becomes "-", "&Fechar", "-", "&Copiar", "|". The outer two separators are at the
  // edges and go; the middle one still divides two items and stays.
  arquivo.Insert(0)->SetCaption("-");
  arquivo.Add()->SetCaption("-");
  TActionClientItem* last = arquivo.Add();
  last->SetAction(Command("EditCopy1"));
  arquivo.Add()->SetCaption("|");
  Press('A', backend::kAlt);
  EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"&Fechar", "-", "&Copiar"}));
  Press(vk::kEscape);
  Press(vk::kEscape);
  // With "&Copiar" hidden, the middle separator has nothing visible after it but another
  // separator, so it now counts as an edge as well. What shows is worked out anew at each opening.
  last->SetVisible(false);
  Press('A', backend::kAlt);
  EXPECT_EQ(MenuCaptions(), (std::vector<std::string>{"&Fechar"}));
}

TEST_F(MenuBarTest, SubmenusOpenFromTheKeysAndThePointer) {
  TActionClients& arquivo = Entry(3).Items().ActionClients(0)->Items();
  TActionClientItem* sub = arquivo.Add();
  sub->SetCaption("&Recentes");
  sub->Items().Add()->SetAction(Command("EditCopy1"));
  sub->Items().Add()->SetAction(Command("EditPaste1"));
  Press('A', backend::kAlt);
  Press(vk::kDown);
  EXPECT_EQ(SelectedCaption(), "&Recentes");
  Press(vk::kRight);
  ASSERT_EQ(OpenMenus().size(), 2u);
  EXPECT_EQ(MenuCaptions(1), (std::vector<std::string>{"&Copiar", "Co&lar"}));
  EXPECT_EQ(SelectedCaption(1), "&Copiar");
  const gfx::Rect parent = TMenuSession::Current().Menu(0)->MenuRect();
  // The submenu opens to the right of its parent and may overlap it by one pixel at most.
  EXPECT_GE(TMenuSession::Current().Menu(1)->MenuRect().left, parent.right - 1);
  Press(vk::kLeft);
  EXPECT_EQ(OpenMenus().size(), 1u);
  // The pointer resting on the heading opens its submenu; on another item closes it.
  display.MoveMouse(Centre(*OpenMenus().at(0)->ItemControl(1)));
  Settle();
  EXPECT_EQ(OpenMenus().size(), 2u);
  // Moves to "&Fechar", which has no submenu, so only the first menu is left open.
  display.MoveMouse(Centre(*OpenMenus().at(0)->ItemControl(0)));
  Settle();
  EXPECT_EQ(OpenMenus().size(), 1u);
}

TEST_F(MenuBarTest, WhatAMenuShowsCountsAsShowingItsCaption) {
  TActionClients& editar = Entry(3).Items().ActionClients(1)->Items();
  editar.ActionClients(0)->SetShowCaption(false);
  editar.ActionClients(3)->SetShowCaption(false);
  Press('E', backend::kAlt);
  EXPECT_EQ(MenuCaptions().size(), 6u);
  // The items were told to hide their captions, yet once the menu has shown them they themselves
  // report the caption as showing.
  EXPECT_TRUE(editar.ActionClients(0)->ShowCaption());
  EXPECT_TRUE(editar.ActionClients(3)->ShowCaption());
}

TEST_F(MenuBarTest, AnEmptyHeadingDoesNotOpen) {
  TActionClientItem* empty = Entry(3).Items().Add();
  empty->SetCaption("&Vazio");
  ASSERT_EQ(menuBar->ItemControls().size(), 4u);
  // A heading without items is disabled, so neither the click nor its accelerator opens a menu.
  EXPECT_FALSE(Heading(3)->Enabled());
  ClickAt(Centre(*Heading(3)));
  EXPECT_TRUE(OpenMenus().empty());
  Press('V', backend::kAlt);
  EXPECT_TRUE(OpenMenus().empty());
}

TEST_F(MenuBarTest, AMenuTallerThanTheScreenScrolls) {
  TActionClients& arquivo = Entry(3).Items().ActionClients(0)->Items();
  // With "&Fechar" in front this makes 81 items, numbered 0 to 80. Opening by the keys selects 0,
  // so Up goes round to 80.
  for (int i = 0; i < 80; ++i) arquivo.Add()->SetAction(Command("EditCopy1"));
  Press('A', backend::kAlt);
  TActionMenuWindow* window = TMenuSession::Current().Menu(0);
  const gfx::Size screen = display.ScreenSize();
  EXPECT_LE(window->BoundsRect().bottom, screen.height);
  EXPECT_GE(window->Top(), 0);
  TActionPopupMenu& menu = window->Menu();
  ASSERT_TRUE(menu.Scrolls());
  Press(vk::kUp);  // round to the last item, scrolled into view
  const TMenuItemControl* last = menu.ItemControl(menu.Selected());
  EXPECT_EQ(menu.Selected(), 80);
  // Both edges of the last item must lie within the viewport, so that it is wholly visible and not
  // just partly scrolled in.
  EXPECT_LE(last->BoundsRect().bottom, menu.Viewport().bottom);
  EXPECT_GE(last->Top(), menu.Viewport().top);
}

TEST_F(MenuBarTest, CaptionsOfAnyLengthStayOnTheScreen) {
  TActionClients& arquivo = Entry(3).Items().ActionClients(0)->Items();
  arquivo.Add()->SetCaption(std::string(5000, 'x'));
  Press('A', backend::kAlt);
  const gfx::Rect menu = TMenuSession::Current().Menu(0)->BoundsRect();
  // Both sides are checked, since a menu kept from running off the right could still be pushed
  // past the left edge.
  EXPECT_GE(menu.left, 0);
  EXPECT_LE(menu.right, display.ScreenSize().width);
}

TEST_F(MenuBarTest, TheMenuOpensWithAnAnimationAndAShadow) {
  Press('E', backend::kAlt);
  TActionMenuWindow* window = TMenuSession::Current().Menu(0);
  // The window is 4 larger than the menu each way, which leaves room for the shadow. A finished
  // reveal therefore goes beyond the menu's own height.
  EXPECT_EQ(window->Width(), window->Menu().Width() + 4);
  EXPECT_EQ(window->Height(), window->Menu().Height() + 4);
  EXPECT_GT(window->RevealedHeight(), window->Menu().Height());  // done once the loop rests
  Press(vk::kEscape);
  Press(vk::kEscape);
  // Press would settle and run the animation to its end, so the key is sent directly and the
  // messages are processed just once, which catches the window with nothing revealed yet.
  display.PressKey('E', backend::kAlt);
  app.ProcessMessages();
  window = TMenuSession::Current().Menu(0);
  EXPECT_EQ(window->RevealedHeight(), 0);
  // After 75 the menu is partly revealed; the 100 that follow bring it to 175, by which time the
  // animation is over.
  RunFor(75);
  EXPECT_GT(window->RevealedHeight(), 0);
  EXPECT_LT(window->RevealedHeight(), window->Menu().Height());
  RunFor(100);
  EXPECT_GT(window->RevealedHeight(), window->Menu().Height());
}

TEST_F(MenuBarTest, ClosingTheMenusHandsTheKeysBack) {
  field->SetFocus();
  Press('E', backend::kAlt);
  display.TypeText("z");  // no item has it: the menu keeps it
  Settle();
  EXPECT_EQ(field->Text(), "exemplo 1");
  Press(vk::kEscape);
  Press(vk::kEscape);
  display.TypeText("z");
  Settle();
  // Checks only that the key reached the field, not where in the text it landed.
  EXPECT_NE(field->Text(), "exemplo 1");
}

}  // namespace
