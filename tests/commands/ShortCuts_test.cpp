/*
 * Checks the three forms a shortcut takes: a number combining modifier flags with a key code, the
 * text shown to the user, and the entries of an action's list of secondary shortcuts. The first
 * test converts both ways over one table, the second adds the text to tooltips, and the third
 * sends it through the component reader and writer. Parsing is lenient about case and modifier
 * order, while the text produced has one fixed spelling.
 */
#include "commands/ShortCuts.h"

#include <string>

#include <gtest/gtest.h>

#include "commands/Action.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/TextFormat.h"

namespace {

TEST(ShortCuts, TextNamesModifiersInOrderThenTheKey) {
  struct Case {
    // The modifier is added to the key code: 16472 is 16384 for Ctrl plus 88, the code of X, and
    // 46 has no modifier and is the Del key alone.
    TShortCut shortCut;
    const char* text;
  } const cases[] = {
      {16472, "Ctrl+X"},
      {16451, "Ctrl+C"},
      {16470, "Ctrl+V"},
      {16449, "Ctrl+A"},
      {16474, "Ctrl+Z"},
      {46, "Del"},
      {scShift | scCtrl | scAlt | '7', "Shift+Ctrl+Alt+7"},
      {scAlt | vk::kF4, "Alt+F4"},
      {scShift | vk::kInsert, "Shift+Ins"},
      {vk::kHome, "Home"},
      {scCtrl | vk::kAdd, "Ctrl+Num +"},
      {0, ""},
      {scCtrl, ""},  // no key
      {scCtrl | vk::kControl, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortCutToText(c.shortCut), c.text) << c.shortCut;
    // Rows without a key are not parsed back, as their empty text has lost the modifier: scCtrl
    // gives "", and "" gives 0.
    if (*c.text) {
      EXPECT_EQ(TextToShortCut(c.text), c.shortCut) << c.text;
    }
  }
  // Lower case and the order alt, shift are accepted, though the text made from this value would
  // start with Shift.
  EXPECT_EQ(TextToShortCut("alt+shift+del"), scShift | scAlt | vk::kDelete);
  // One unknown part spoils the whole text: "Ctrl+Meta+X" gives 0 and not Ctrl+X.
  for (const char* notAShortCut : {"", "Ctrl+", "Ctrl+Meta+X", "Hyper", "Ctrl+XY"})
    EXPECT_EQ(TextToShortCut(notAShortCut), 0) << notAShortCut;
}

TEST(ShortCuts, TooltipsNameTheShortcutWhenTheSettingIsOn) {
  const std::string hint = "Recortar|Recorta a sele\u00e7\u00e3o";
  EXPECT_EQ(GetShortHint(hint), "Recortar");
  EXPECT_EQ(GetLongHint(hint), "Recorta a sele\u00e7\u00e3o");
  // Without a bar the whole hint serves as the long part.
  EXPECT_EQ(GetLongHint("Organiza as janelas"), "Organiza as janelas");

  ASSERT_TRUE(HintShortCuts());
  EXPECT_EQ(TooltipText(hint, 16472), "Recortar (Ctrl+X)");
  EXPECT_EQ(TooltipText("Deletar|Apaga o conte\u00fado selecionado", 46), "Deletar (Del)");
  EXPECT_EQ(TooltipText("Fechar|Fecha o programa", 0), "Fechar");
  // An empty short part means no tooltip at all, even with a shortcut that could be named.
  EXPECT_EQ(TooltipText("|s\u00f3 a parte longa", 16472), "");
  SetHintShortCuts(false);
  EXPECT_EQ(TooltipText(hint, 16472), "Recortar");
  // The setting belongs to no action or window, so it is put back for the tests that run after
  // this one in the same process.
  SetHintShortCuts(true);
}

TEST(ShortCuts, SecondaryShortcutsAreStoredAsTheirTexts) {
  RegisterClasses<TAction>();
  TComponent root(nullptr);
  stream::ReadComponent(stream::ReadText("object Root: TComponent\n"
                                         "  object Action1: TAction\n"
                                         "    SecondaryShortCuts.Strings = (\n"
                                         "      'Ctrl+Q'\n"
                                         "      'shift+del'\n"
                                         "      'Ctrl+Q')\n"
                                         "  end\n"
                                         "end\n"),
                        root);
  auto* action = dynamic_cast<TAction*>(root.FindComponent("Action1"));
  ASSERT_TRUE(action);
  // Asked by number, although the entries were given as texts: each was converted while it was
  // read.
  EXPECT_TRUE(action->HasShortCut(scCtrl | 'Q'));
  EXPECT_TRUE(action->HasShortCut(scShift | vk::kDelete));
  // Zero stands for no shortcut, so it must not match an action just because that action has
  // secondary ones.
  EXPECT_FALSE(action->HasShortCut(0));
  // Three texts were read, but the second 'Ctrl+Q' is dropped as a duplicate.
  EXPECT_EQ(action->SecondaryShortCuts().Count(), 2);
  // What is written is the fixed spelling, not the text that was read: 'shift+del' comes back as
  // 'Shift+Del'.
  EXPECT_EQ(stream::WriteText(stream::WriteComponent(*action)),
            "object Action1: TAction\n"
            "  SecondaryShortCuts.Strings = (\n"
            "    'Ctrl+Q'\n"
            "    'Shift+Del')\n"
            "end\n");

  TComponent other(nullptr);
  try {
    stream::ReadComponent(stream::ReadText("object Root: TComponent\n"
                                           "  object Action1: TAction\n"
                                           "    SecondaryShortCuts.Strings = ('Ctrl+Meta+Q')\n"
                                           "  end\n"
                                           "end\n"),
                          other);
    // An entry that cannot be parsed has to stop the read with an error that names the component
    // and property, not be skipped silently.
    FAIL() << "a text that names no shortcut was read";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(),
              "Error reading Action1.SecondaryShortCuts.Strings: Invalid property value");
  }
}

}  // namespace
