/*
 * Works the pages of the customizing dialog as a user does, with clicks and keys, and checks that
 * the controls show the layout's settings and write changes back to the manager, the bar entries
 * and the bars. A page is brought up with ShowPage() before its controls are clicked, except
 * "Actions", on which the dialog opens. A bar changed from elsewhere shows in its row after the
 * next idle pass, which Settle() runs. Tests that must prepare the layout before the dialog reads
 * it use CustomizeFixture itself and call Open() on their own; the others find the dialog open.
 */
#include "customize/CustomizeFrm.h"

#include <string>
#include <vector>

#include "layout/MenuSession.h"
#include "layout/Personalization.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/controls/Button.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/CheckListBox.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Label.h"
#include "platform/controls/TabControl.h"
#include "platform/gfx/ColorScheme.h"
#include "tests/customize/CustomizeFixture.h"
#include "tests/platform/backend/headless/ScreenshotFolder.h"

namespace {

class CustomizeFrmTest : public CustomizeFixture {
 protected:
  CustomizeFrmTest() { Open(); }

  void ShowPage(const std::string& caption) {
    auto* tabs = Control<TPageControl>("Tabs");
    // A caption that no page has clicks nothing, and the check after the loop catches it. That
    // ASSERT leaves only this helper, not the test that called it.
    for (int i = 0; i < tabs->PageCount(); ++i)
      if (tabs->Pages(i)->Caption() == caption)
        Click(tabs->ClientToScreen(Middle(tabs->TabRect(i))));
    ASSERT_EQ(tabs->ActivePage()->Caption(), caption);
  }
  static gfx::Point Middle(gfx::Rect r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // Chooses row index of a drop-down list as the user does, with the keys.
  void Choose(const std::string& combo, int index) {
    auto* c = Control<TComboBox>(combo);
    c->SetFocus();
    // Home goes to row 0 and Down then steps to the wanted row, so Choose(name, 2) passes rows 0
    // and 1 and the dialog can meet those choices before the last one.
    Press(vk::kHome);
    for (int i = 0; i < index; ++i) Press(vk::kDown);
    ASSERT_EQ(c->ItemIndex(), index);
  }
  void ClickCheck(const std::string& name) { Click(Centre(*Control<TCheckBox>(name))); }
  void ClickRowBox(int row) {
    auto* list = Control<TCheckListBox>("ToolbarsList");
    Click(list->ClientToScreen(Middle(list->CheckRect(row))));
  }
  std::vector<std::string> Rows(const std::string& list) const {
    return Control<TCustomListBox>(list)->Items().ToVector();
  }
  std::string Description() const { return Control<TLabel>("DescriptionLbl")->Caption(); }
};

TEST_F(CustomizeFrmTest, TheToolbarsPageListsTheBarsAndWhetherTheyShow) {
  auto* list = Control<TCheckListBox>("ToolbarsList");
  EXPECT_EQ(Rows("ToolbarsList"), (std::vector<std::string>{"Barra de Menus", "ActionToolBar1"}));
  EXPECT_TRUE(list->Checked(0));
  EXPECT_TRUE(list->Checked(1));
  EXPECT_FALSE(list->ItemEnabled(0));  // the menu bar may not be hidden
  EXPECT_TRUE(list->ItemEnabled(1));
  EXPECT_EQ(list->ItemIndex(), 0);
  EXPECT_EQ(Control<TComboBox>("CaptionOptionsCombo")->Text(), "Selective");
  EXPECT_FALSE(Control<TCheckBox>("ApplyToAllCheck")->Checked());
}

TEST_F(CustomizeFrmTest, TheCheckBoxOfABarHidesAndShowsIt) {
  ShowPage("Toolbars");
  auto* list = Control<TCheckListBox>("ToolbarsList");
  ClickRowBox(1);
  EXPECT_FALSE(toolBar->Visible());
  EXPECT_FALSE(Entry(6).Visible());
  EXPECT_FALSE(list->Checked(1));
  ClickRowBox(1);
  EXPECT_TRUE(toolBar->Visible());
  EXPECT_TRUE(Entry(6).Visible());
  // The menu bar's box is greyed and does nothing.
  ClickRowBox(0);
  EXPECT_TRUE(menuBar->Visible());
  EXPECT_TRUE(list->Checked(0));
  // Hidden some other way, the bar's row follows at the next idle pass.
  Entry(6).SetVisible(false);
  Settle();
  EXPECT_FALSE(list->Checked(1));
}

// The bar row to select, whether ApplyToAllCheck gets ticked, the combo row to choose, and the
// options then expected on both bars; name becomes the name of the test.
struct CaptionCase {
  const char* name;
  int row;
  bool toAll;
  int choice;
  TCaptionOptions menuBar;
  TCaptionOptions toolBar;
};

class CaptionOptionsTest : public CustomizeFrmTest,
                           public ::testing::WithParamInterface<CaptionCase> {};

TEST_P(CaptionOptionsTest, GoToTheSelectedBarOrToEveryToolbar) {
  ShowPage("Toolbars");
  const CaptionCase& c = GetParam();
  Click(RowPoint(*Control<TCheckListBox>("ToolbarsList"), c.row));
  if (c.toAll) ClickCheck("ApplyToAllCheck");
  Choose("CaptionOptionsCombo", c.choice);
  // Both bars start at coSelective, so a bar that still has it was not reached by the choice.
  EXPECT_EQ(MenuBarItems().CaptionOptions(), c.menuBar);
  EXPECT_EQ(ToolBarItems().CaptionOptions(), c.toolBar);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionOptionsTest,
    ::testing::Values(CaptionCase{"ToolbarNone", 1, false, 0, coSelective, coNone},
                      CaptionCase{"ToolbarAll", 1, false, 2, coSelective, coAll},
                      CaptionCase{"MenuBarAll", 0, false, 2, coAll, coSelective},
                      // To all toolbars, whichever row is selected; the menu bar stays.
                      CaptionCase{"EveryToolbarNone", 0, true, 0, coSelective, coNone}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CustomizeFrmTest, ResetIsUnusableWithoutADesignedCopy) {
  ShowPage("Toolbars");
  Click(RowPoint(*Control<TCheckListBox>("ToolbarsList"), 1));
  // Even a changed bar has nothing to go back to: no layout file was read, so the manager holds no
  // designed copy. The group of options around it stays usable.
  ToolBarItems().Delete(0);
  Settle();
  EXPECT_FALSE(Control<TButton>("ResetBtn")->Enabled());
  EXPECT_TRUE(Control<TControl>("ToolbarOptionsGroup")->Enabled());
}

TEST_F(CustomizeFixture, ResetGivesABarBackItsDesignedItemsWithoutAsking) {
  // This comes first because it deletes the main window and makes it again; a bar or an item
  // fetched earlier would be gone.
  ReloadWithLayoutFile();
  // The three changes leave select all, paste, copy, undo, cut and the item "-". That is six
  // items, as many as designed, so it takes the captions compared below to tell a reset from none.
  ToolBarItems().Delete(0);
  ToolBarItems().ActionClients(0)->SetIndex(3);
  ToolBarItems().Add()->SetCaption("-");
  Open();
  auto* list = Control<TCheckListBox>("ToolbarsList");
  auto* reset = Control<TButton>("ResetBtn");
  Control<TPageControl>("Tabs")->SetActivePageIndex(0);
  Settle();
  EXPECT_TRUE(reset->Enabled());  // the menu bar's row: it has its designed entry too
  Click(RowPoint(*list, 1));
  bool asked = false;
  // Registered before the click, because it must run while a message box would be open.
  // TopModalForm() is null when the reset asks nothing.
  AtIdle([&] { asked = app.TopModalForm() != nullptr; });
  Click(Centre(*reset));
  EXPECT_FALSE(asked);
  EXPECT_EQ(Captions(ToolBarItems()),
            (std::vector<std::string>{"&Deletar", "&Voltar", "Selecionar &Tudo", "Co&lar",
                                      "&Copiar", "Rec&ortar"}));
  EXPECT_EQ(toolBar->ItemControls().size(), 6u);
  EXPECT_TRUE(toolBar->CustomizeMode());
  EXPECT_EQ(list->Items().ToVector(),
            (std::vector<std::string>{"Barra de Menus", "ActionToolBar1"}));
  EXPECT_EQ(list->ItemIndex(), 1);
}

TEST_F(CustomizeFrmTest, TheActionsPageStartsOnTheCategoryOfTheLastCommand) {
  EXPECT_EQ(Rows("CategoriesList"),
            (std::vector<std::string>{"&Editar", "&Arquivo", "&Janela", "(All Actions)"}));
  // Row 2 is "&Janela", the category of WindowArrange1, which comes last among the commands.
  EXPECT_EQ(Control<TListBox>("CategoriesList")->ItemIndex(), 2);
  EXPECT_EQ(Rows("ActionsList"),
            (std::vector<std::string>{"WindowClose1", "WindowCascade1", "WindowMinimizeAll1",
                                      "WindowArrange1"}));
  EXPECT_EQ(Control<TListBox>("ActionsList")->ItemIndex(), 0);
  EXPECT_EQ(Description(), "Fechar a Janela Atual");
}

TEST_F(CustomizeFrmTest, ACategoryListsItsCommandsAndACommandShowsItsLongHint) {
  auto* categories = Control<TListBox>("CategoriesList");
  auto* commands = Control<TListBox>("ActionsList");
  Click(RowPoint(*categories, 0));
  EXPECT_EQ(Rows("ActionsList"),
            (std::vector<std::string>{"EditCut1", "EditCopy1", "EditPaste1", "EditSelectAll1",
                                      "EditUndo1", "EditDelete1"}));
  // Choosing a category also selects its first command, here EditCut1, so the description changes
  // without a click in the command list.
  EXPECT_EQ(Description(), "Recorta a seleção e envia para a Área de Transferência");
  Click(RowPoint(*commands, 4));
  EXPECT_EQ(Description(), "Desfaz a última ação");
  Click(RowPoint(*categories, 3));
  EXPECT_EQ(commands->Count(), 11);
  EXPECT_EQ(Description(), "Recorta a seleção e envia para a Área de Transferência");
}

TEST_F(CustomizeFixture, CommandsWithoutACategoryShowUnderNoCategory) {
  // Done before Open(), which reads the categories. They are listed in the order in which their
  // first command comes: EditCopy1 is the second command, so "(No Category)" stands right after
  // "&Editar".
  Command("EditCopy1")->SetCategory("");
  Command("WindowArrange1")->SetCategory("");
  Open();
  EXPECT_EQ(Control<TListBox>("CategoriesList")->Items().ToVector(),
            (std::vector<std::string>{"&Editar", "(No Category)", "&Arquivo", "&Janela",
                                      "(All Actions)"}));
  // The last command's category comes first into view.
  EXPECT_EQ(Control<TListBox>("CategoriesList")->ItemIndex(), 1);
  EXPECT_EQ(Control<TListBox>("ActionsList")->Items().ToVector(),
            (std::vector<std::string>{"EditCopy1", "WindowArrange1"}));
}

TEST_F(CustomizeFrmTest, TheOptionsShowTheLayoutsSettings) {
  ShowPage("Options");
  EXPECT_TRUE(Control<TCheckBox>("RecentlyUsedCheck")->Checked());
  EXPECT_FALSE(Control<TCheckBox>("LargeIconsCheck")->Checked());
  EXPECT_TRUE(Control<TCheckBox>("ShowTipsCheck")->Checked());
  EXPECT_TRUE(Control<TCheckBox>("ShortCutTipsCheck")->Checked());
  EXPECT_TRUE(Control<TCheckBox>("ShortCutTipsCheck")->Enabled());
  EXPECT_EQ(Control<TComboBox>("AnimationsCombo")->Text(), "Default");
}

TEST_F(CustomizeFrmTest, TheOptionsChangeTheLayoutAndTheMenuBar) {
  ShowPage("Options");
  ClickCheck("ShowTipsCheck");
  EXPECT_FALSE(manager->ActionBars().ShowHints());
  EXPECT_FALSE(Control<TCheckBox>("ShortCutTipsCheck")->Enabled());
  ClickCheck("ShowTipsCheck");
  EXPECT_TRUE(manager->ActionBars().ShowHints());
  ClickCheck("ShortCutTipsCheck");
  EXPECT_FALSE(manager->ActionBars().HintShortCuts());
  // The two options below differ in reach: large icons change the toolbar and leave the menu bar,
  // while recently used changes the menu bar with its menus and leaves the toolbar.
  ClickCheck("LargeIconsCheck");
  EXPECT_FALSE(ToolBarItems().SmallIcons());
  EXPECT_TRUE(MenuBarItems().SmallIcons());
  ClickCheck("RecentlyUsedCheck");
  EXPECT_FALSE(MenuBarItems().HideUnused());
  EXPECT_FALSE(MenuBarItems().ActionClients(1)->Items().HideUnused());
  EXPECT_TRUE(ToolBarItems().HideUnused());
  Choose("AnimationsCombo", 4);
  EXPECT_EQ(menuBar->AnimationStyle(), asFade);
  Choose("AnimationsCombo", 0);
  EXPECT_EQ(menuBar->AnimationStyle(), asNone);
  // Put back by hand, as another test in the same process would otherwise start with it off.
  manager->ActionBars().SetHintShortCuts(true);  // the setting is the whole program's
}

TEST_F(CustomizeFrmTest, AltWithALetterGoesToTheDialogsAcceleratorsAndNeverToTheMenuBar) {
  ASSERT_EQ(display.ActiveWindow(), Dialog()->Handle());
  const std::vector<std::string> arquivo = Captions(MenuBarItems().ActionClients(0)->Items());
  // A, E and J are the letters of the headings "&Arquivo", "&Editar" and "&Janela" in the menu
  // bar. On a page that moves no focus for them, the key must still not reach the main window. On
  // "Toolbars" the A belongs to the dialog's own list.
  const struct {
    const char* page;
    std::uint16_t key;
    const char* focused;  // the control focused after the key; nullptr: the focus stays
  } cases[] = {
      {"Actions", 'G', "CategoriesList"},
      {"Actions", 'C', "ActionsList"},
      {"Actions", 'A', nullptr},
      {"Actions", 'E', nullptr},
      {"Actions", 'J', nullptr},
      {"Toolbars", 'A', "ToolbarsList"},
      {"Toolbars", 'C', "CaptionOptionsCombo"},
      {"Options", 'E', nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " Alt+" + static_cast<char>(c.key));
    ShowPage(c.page);
    TWinControl* before = Dialog()->ActiveControl();
    Press(c.key, backend::kAlt);
    EXPECT_FALSE(TMenuSession::Active()) << "no menu of the main window opens";
    EXPECT_EQ(Dialog()->ActiveControl(), c.focused ? Control<TWinControl>(c.focused) : before);
    // If the key had reached an item of the menu bar, Delete could take that item away; the
    // captions compared after the loop would show it.
    Press(vk::kDelete);
  }
  EXPECT_EQ(Captions(MenuBarItems().ActionClients(0)->Items()), arquivo);
  ASSERT_NE(Dialog(), nullptr);
}

// The controls with an accelerator, page by page, drawn before and after Alt is pressed in the
// dialog: from then on each underlines its letter.
TEST_F(CustomizeFrmTest, TheAcceleratorsAreUnderlinedOnceAltIsPressedInTheDialog) {
  const std::vector<std::pair<const char*, std::vector<const char*>>> pages = {
      {"Toolbars",
       {"ToolbarsLbl", "ResetBtn", "ToolbarOptionsGroup", "CaptionOptionsLbl", "ApplyToAllCheck"}},
      {"Actions", {"CategoriesLbl", "ActionsLbl"}},
      {"Options", {"RecentlyUsedCheck", "LargeIconsCheck", "ShowTipsCheck", "AnimationsLbl"}},
  };
  // The pixels of each control, as the dialog shows it.
  const auto look = [&] {
    // One entry per control, in the order of pages and with no gap between pages. The loop at the
    // end counts i through the same order to match them up.
    std::vector<std::vector<gfx::Pixel>> looks;
    for (const auto& [page, names] : pages) {
      ShowPage(page);
      const gfx::Bitmap shot = display.Screenshot();
      for (const char* name : names) {
        const TControl& c = *Control<TControl>(name);
        const gfx::Point origin = c.ClientToScreen({0, 0});
        std::vector<gfx::Pixel> pixels;
        for (int y = 0; y < c.Height(); ++y)
          for (int x = 0; x < c.Width(); ++x) pixels.push_back(shot.At(origin.x + x, origin.y + y));
        looks.push_back(std::move(pixels));
      }
    }
    return looks;
  };
  const std::vector<std::vector<gfx::Pixel>> before = look();
  // Two looks in a row must be equal, or a difference found later could come from changing pages
  // and not from Alt.
  EXPECT_EQ(look(), before) << "no change without Alt";
  display.KeyDown(vk::kMenu, backend::kAlt);
  Settle();
  const std::vector<std::vector<gfx::Pixel>> held = look();
  display.KeyUp(vk::kMenu);
  Settle();
  EXPECT_EQ(look(), held) << "they stay underlined";
  std::size_t i = 0;
  for (const auto& [page, names] : pages)
    for (const char* name : names) {
      // Compared one by one, because a single control without its underline would go unnoticed in
      // a comparison of the whole lists.
      EXPECT_NE(held[i], before[i]) << name;
      ++i;
    }
  EXPECT_FALSE(TMenuSession::Active()) << "Alt in the dialog is no menu bar's";
}

TEST_F(CustomizeFrmTest, LargeIconsGrowAndShrinkTheToolbarAndTheBarAreaAtOnce) {
  auto* barArea = Find<TControlBar>("ControlBar");
  const gfx::Size designed{toolBar->Width(), toolBar->Height()};
  ASSERT_EQ(barArea->Height(), 56);
  ShowPage("Options");
  ClickCheck("LargeIconsCheck");
  EXPECT_GT(toolBar->Height(), designed.height);
  EXPECT_GT(barArea->Height(), 56);
  // The area for child windows begins where the bar area ends, so it has to move down with it.
  EXPECT_EQ(form->MDIClientRect().top, barArea->Height());
  ClickCheck("LargeIconsCheck");
  EXPECT_EQ((gfx::Size{toolBar->Width(), toolBar->Height()}), designed);
  EXPECT_EQ(barArea->Height(), 56);
  EXPECT_EQ(form->MDIClientRect().top, 56);
}

class ResetUsageTest : public CustomizeFrmTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ResetUsageTest, AsksFirstAndClearsOnlyOnOK) {
  const bool ok = GetParam();
  ShowPage("Options");
  manager->ActionBars().SetSessionCount(7);
  TActionClientItem* cut = MenuBarItems().ActionClients(1)->Items().ActionClients(0);
  cut->SetUsageCount(5);
  cut->SetLastSession(3);
  std::string caption;
  std::vector<std::string> buttons;
  // Set up before the click, because Click() does not come back until the message box is answered,
  // and this handler is what answers it. An ASSERT in it leaves the lambda only.
  AtIdle([&] {
    TCustomForm* box = app.TopModalForm();
    ASSERT_NE(box, nullptr);
    caption = box->Caption();
    for (int i = 0; i < box->ControlCount(); ++i) buttons.push_back(box->Controls(i)->Caption());
    // PressKey() without Settle(), as this already runs inside an idle pass.
    display.PressKey(ok ? vk::kReturn : vk::kEscape);
  });
  Click(Centre(*Control<TButton>("ResetUsageBtn")));
  EXPECT_EQ(caption, "Confirm");
  EXPECT_EQ(buttons, (std::vector<std::string>{"OK", "Cancel"}));
  EXPECT_EQ(cut->UsageCount(), ok ? 0 : 5);
  // OK sets the count to 0 and the last session to 7, the current one, so the item counts as used
  // in it. Escape leaves the 5 and the 3 set above.
  EXPECT_EQ(cut->LastSession(), ok ? 7 : 3);
}

INSTANTIATE_TEST_SUITE_P(Answers, ResetUsageTest, ::testing::Bool(), [](const auto& info) {
  return std::string(info.param ? "Return" : "Escape");
});

TEST_F(CustomizeFrmTest, EachPageLooksLikeAClassicDialog) {
  const ScreenshotFolder screens;
  for (const char* page : {"Toolbars", "Actions", "Options"}) {
    ShowPage(page);
    display.SaveScreenshot(screens.File(std::string("customize-") + page));
    // The dialog is painted: its face colour, its default button's dark frame.
    const gfx::Bitmap shot = display.WindowImage(Dialog()->Handle());
    // The point (2, 2) lies in the corner, clear of the controls, where the plain face colour of
    // the scheme shows.
    EXPECT_EQ(shot.At(2, 2), gfx::ToPixel(gfx::ColorScheme::Current().Resolve(gfx::clBtnFace)));
  }
}

}  // namespace
