/*
 * Drives the keys that edit an open menu in customize mode and checks what they do to its item
 * list, its selection and the open menus. The fixture opens the dialog first and then the menu at
 * index 1 of the menu bar, and a test selects an item with a click before it presses a key. Keys
 * go through the simulated display, except in Error, which calls CustomizeMenuKey itself to read
 * the message of a refusal. Editar gives the item list behind the open menu, so the tests can
 * compare layout and menu.
 */
#include "customize/MenuKeys.h"

#include <string>
#include <vector>

#include "layout/ActionPopupMenu.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/controls/TabControl.h"
#include "platform/core/Exception.h"
#include "tests/customize/CustomizeFixture.h"

namespace {

// The dialog open, and "&Editar" of the menu bar open in customize mode.
class MenuKeysTest : public CustomizeFixture {
 protected:
  MenuKeysTest() {
    Open();
    OpenMenu(1);
  }

  // The assertion sits in a void helper because a fatal googletest assertion returns from its
  // function and cannot be written in a constructor. A fatal failure here still keeps the test
  // body from running.
  void OpenMenu(int heading) {
    Click(ItemPoint(*menuBar, heading));
    ASSERT_NE(Menu(), nullptr);
  }
  // Level 0 is the menu opened from the menu bar, level 1 its submenu. Active is asked before
  // Current, and a level that is not open gives nullptr, so tests can also check that a menu has
  // closed.
  TActionPopupMenu* Menu(int level = 0) const {
    return TMenuSession::Active() && TMenuSession::Current().MenuCount() > level
               ? &TMenuSession::Current().Menu(level)->Menu()
               : nullptr;
  }
  // Selects the item at i of the open menu with a click.
  void Select(int i) {
    Click(ItemPoint(*Menu(), i));
    ASSERT_EQ(Menu()->Selected(), i);
  }
  TActionClients& Editar() const { return MenuBarItems().ActionClients(1)->Items(); }
  // Calling the handler directly lets the exception reach the test instead of ending in a box. An
  // empty string means that no EActionError was thrown; other exceptions pass through. A menu must
  // be open, since Menu() is dereferenced.
  std::string Error(std::uint16_t key, TShiftState shift = 0) {
    try {
      CustomizeMenuKey(*Menu(), key, shift);
    } catch (const EActionError& e) {
      return e.Message();
    }
    return "";
  }
};

const std::vector<std::string> kEditar = {"Rec&ortar",        "&Copiar", "Co&lar",
                                          "Selecionar &Tudo", "&Voltar", "&Deletar"};

TEST_F(MenuKeysTest, DelDeletesTheSelectedItem) {
  Select(2);
  Press(vk::kDelete);
  EXPECT_EQ(Captions(Editar()),
            (std::vector<std::string>{"Rec&ortar", "&Copiar", "Selecionar &Tudo", "&Voltar",
                                      "&Deletar"}));
  ASSERT_NE(Menu(), nullptr);
  EXPECT_EQ(Menu()->ItemControls().size(), 5u);
  // The index stays while the items move up: place 2 held "Co&lar" and now holds "Selecionar
  // &Tudo".
  EXPECT_EQ(Menu()->Selected(), 2);
}

TEST_F(MenuKeysTest, AnItemThatMayNotBeDeletedOrMovedStays) {
  // The first item lacks only caDelete and the last only caMove, so each refusal below has a
  // single cause.
  Editar().ActionClients(0)->SetChangesAllowed(caModify | caMove);
  Editar().ActionClients(5)->SetChangesAllowed(caModify | caDelete);
  Select(0);
  EXPECT_EQ(Error(vk::kDelete), "You are not allowed to delete this item");
  // Ctrl+Up from the first place goes to the last, whose item may not move.
  EXPECT_EQ(Error(vk::kUp, ssCtrl), "Item &Deletar is not allowed to be moved");
  EXPECT_EQ(Captions(Editar()), kEditar);
  // By the keys, the error shows in a box and the menus close.
  bool boxed = false;
  // Registered before the key is pressed, because the box has to be answered while Press is still
  // running.
  AtIdle([&] {
    boxed = app.TopModalForm() != nullptr;
    display.PressKey(vk::kReturn);
  });
  Press(vk::kDelete);
  EXPECT_TRUE(boxed);
  EXPECT_EQ(Menu(), nullptr);
  EXPECT_EQ(Captions(Editar()), kEditar);
}

TEST_F(MenuKeysTest, CtrlUpAndCtrlDownMoveTheItemRoundTheMenu) {
  // The item moves and the others close up; it does not swap with the last one. From place 0 of 6,
  // up leads to place 5, and Ctrl+Down from there leads back to place 0.
  Select(0);
  Press(vk::kUp, backend::kCtrl);
  EXPECT_EQ(Captions(Editar()), (std::vector<std::string>{"&Copiar", "Co&lar", "Selecionar &Tudo",
                                                          "&Voltar", "&Deletar", "Rec&ortar"}));
  EXPECT_EQ(Menu()->Selected(), 5);
  Press(vk::kDown, backend::kCtrl);
  EXPECT_EQ(Captions(Editar()), kEditar);
  Press(vk::kDown, backend::kCtrl);
  EXPECT_EQ(Editar().ActionClients(1)->Caption(), "Rec&ortar");
  EXPECT_EQ(Menu()->Selected(), 1);
}

TEST_F(MenuKeysTest, TheKeypadMinusPutsASeparatorInFront) {
  Select(3);
  // The separator takes place 3 and pushes the selected item to place 4, so the count goes from 6
  // to 7.
  Press(vk::kSubtract);
  ASSERT_EQ(Editar().Count(), 7);
  EXPECT_TRUE(Editar().ActionClients(3)->Separator());
  EXPECT_EQ(Editar().ActionClients(4)->Caption(), "Selecionar &Tudo");
}

TEST_F(MenuKeysTest, CtrlRightGivesAnEmptyItemASubmenu) {
  // The new item has neither command nor sub-items and lands at index 6, behind the six designed
  // ones.
  Editar().Add()->SetCaption("&Mais");
  Settle();
  Select(6);
  Press(vk::kRight, backend::kCtrl);
  TActionClientItem* more = Editar().ActionClients(6);
  ASSERT_TRUE(more->HasItems());
  EXPECT_EQ(more->Items().Count(), 1);
  ASSERT_NE(Menu(1), nullptr);
  EXPECT_EQ(Menu(1)->Items(), &more->Items());
  // A command's item gets none.
  Press(vk::kEscape);
  // Esc has closed the submenu alone; Select needs the first menu still open.
  Select(0);
  Press(vk::kRight, backend::kCtrl);
  EXPECT_FALSE(Editar().ActionClients(0)->HasItems());
}

// The parameter is the answer to the box: true presses Return, false presses Escape.
class SubmenuDeleteTest : public MenuKeysTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SubmenuDeleteTest, DeletingAnItemWithSubItemsAsksFirst) {
  const bool ok = GetParam();
  TActionClientItem* heading = Editar().Add();
  heading->SetCaption("&Mais");
  heading->Items().Add()->SetAction(Command("Action1"));
  Settle();
  Select(6);
  // Stays empty when no box comes up, so the comparison with "Confirm" also proves that the
  // question was asked.
  std::string caption;
  AtIdle([&] {
    if (TCustomForm* box = app.TopModalForm()) caption = box->Caption();
    display.PressKey(ok ? vk::kReturn : vk::kEscape);
  });
  Press(vk::kDelete);
  EXPECT_EQ(caption, "Confirm");
  // The added heading makes seven items; Return removes it together with its sub-item, Escape
  // keeps all seven.
  EXPECT_EQ(Editar().Count(), ok ? 6 : 7);
}

INSTANTIATE_TEST_SUITE_P(Answers, SubmenuDeleteTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "Return" : "Escape");
});

TEST_F(MenuKeysTest, EscClosesTheMenuAndGivesTheKeysAndThePointerBack) {
  Press(vk::kEscape);
  EXPECT_EQ(Menu(), nullptr);
  EXPECT_FALSE(TMenuSession::Active()) << "the menu bar keeps no keys";
  ASSERT_NE(Dialog(), nullptr);
  // The click on the menu bar brought the main window over the dialog; the user brings the
  // dialog back, and the first click on it is the dialog's.
  Dialog()->Show();
  auto* tabs = Control<TPageControl>("Tabs");
  const gfx::Rect options = tabs->TabRect(2);
  Click(tabs->ClientToScreen(
      {(options.left + options.right) / 2, (options.top + options.bottom) / 2}));
  EXPECT_EQ(tabs->ActivePage()->Caption(), "Options");
  Press(vk::kEscape);
  EXPECT_EQ(Dialog(), nullptr) << "the next Esc closes the dialog";
}

}  // namespace
