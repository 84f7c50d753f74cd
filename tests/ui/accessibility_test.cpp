// The main window as assistive technology reads it, without a bus: the accessible tree over the
// real window on the headless display, its objects, their actions, and the changes it tells.
#include <string>
#include <vector>

#include "layout/ActionMainMenuBar.h"
#include "layout/ActionPopupMenu.h"
#include "layout/ActionToolBar.h"
#include "layout/MenuSession.h"
#include "platform/a11y/AccessibleTree.h"
#include "tests/ui/HeadlessProgram.h"

namespace {

using a11y::AccessibleTree;
using a11y::TreeEvent;

// Holds the tree and the helpers for searching it. The tree is built from the Application object,
// which exists only during RunProgram, so a step has to call StartTree before anything else here
// is used.
class AccessibleTreeTest : public ProgramTest {
 protected:
  // The first object named name below id, depth first.
  std::uint32_t Find(std::uint32_t id, const std::string& name) {
    // A child is compared before its descendants are searched, so of several objects with the same
    // name the first in tree order wins. The name of the starting object is not looked at, and
    // kNone means not found.
    for (std::uint32_t child : tree_->Children(id)) {
      if (tree_->Info(child).name == name) return child;
      if (const std::uint32_t below = Find(child, name); below != AccessibleTree::kNone)
        return below;
    }
    return AccessibleTree::kNone;
  }
  std::vector<std::string> ChildNames(std::uint32_t id) {
    std::vector<std::string> names;
    for (std::uint32_t child : tree_->Children(id)) names.push_back(tree_->Info(child).name);
    return names;
  }
  // Takes the changes told since the last call. A test therefore collects once per step and keeps
  // the result; a second call would no longer contain the same events.
  std::vector<TreeEvent> Events() {
    std::vector<TreeEvent> events;
    tree_->CollectEvents(events);
    return events;
  }
  // An empty detail matches any detail. The value, length and text of an event are not compared.
  static bool Has(const std::vector<TreeEvent>& events, TreeEvent::Kind kind, std::uint32_t node,
                  const std::string& detail = {}) {
    for (const TreeEvent& e : events)
      if (e.kind == kind && e.node == node && (detail.empty() || e.detail == detail)) return true;
    return false;
  }
  void StartTree() {
    tree_ = std::make_unique<AccessibleTree>(*Application);
    // Throws away what building the tree reported, so that later calls return changes made after
    // this point.
    Events();
  }

  std::unique_ptr<AccessibleTree> tree_;
};

TEST_F(AccessibleTreeTest, KeyBindingsGiveTheMnemonicItsPathAndTheShortcut) {
  RunProgram({
      Then([&] {
        StartTree();
        const std::uint32_t editar = Find(AccessibleTree::kApplication, "Editar");
        // Three parts separated by semicolons: the mnemonic, the full path to it and the shortcut.
        // The heading has e, reached with Alt+E, and no shortcut, so the last part is empty.
        EXPECT_EQ(tree_->Info(editar).keyBinding, "e;<Alt>e;");
        EXPECT_EQ(tree_->Info(editar).role, TAccessibleRole::Menu);
        TCustomActionControl* deletar = Form1->ActionToolBar1->ItemControls()[0];
        TAccessibleInfo info;
        // Asks the button itself, without going through the tree. Its path part is empty, leaving
        // two semicolons in a row between the mnemonic and the Delete key.
        deletar->GetAccessibleInfo(info);
        EXPECT_EQ(info.name, "Deletar");
        EXPECT_EQ(info.keyBinding, "d;;Delete");
        EXPECT_EQ(info.description, "Deletar (Del)");
        // Starts the opening of the menu; the next step waits until the session really has its one
        // menu.
        EXPECT_TRUE(tree_->ControlOf(editar)->DoAccessibleAction());
      }),
      When([&] { return TMenuSession::Active() && TMenuSession::Current().MenuCount() == 1; },
           [&] {
             const std::uint32_t recortar = Find(AccessibleTree::kApplication, "Recortar");
             ASSERT_NE(recortar, AccessibleTree::kNone);
             // A colon separates the keys of a path: Alt+E opens the heading's menu, then O
             // chooses the item. The role checked next confirms that the object found is the menu
             // item.
             EXPECT_EQ(tree_->Info(recortar).keyBinding, "o;<Alt>e:o;<Control>x");
             EXPECT_EQ(tree_->Info(recortar).role, TAccessibleRole::MenuItem);
           }),
  });
}

TEST_F(AccessibleTreeTest, AnOpenMenusItemsAreItsHeadingsChildrenUntilOneIsChosen) {
  // The heading's id is kept across the steps, since the heading stays while the items of its menu
  // come and go.
  std::uint32_t editar = AccessibleTree::kNone;
  RunProgram({
      Then([&] { Press(vk::kTab); }),  // the first field, all selected
      Then([&] {
        StartTree();
        editar = Find(AccessibleTree::kApplication, "Editar");
        // A closed menu contributes no children; the same call is made again after the menu has
        // opened and after it has closed.
        EXPECT_TRUE(tree_->Children(editar).empty());
        EXPECT_FALSE(tree_->Info(editar).states & accessible_state::kExpanded);
        EXPECT_TRUE(tree_->ControlOf(editar)->DoAccessibleAction());
      }),
      When([&] { return TMenuSession::Active() && TMenuSession::Current().MenuCount() == 1; },
           [&] {
             // Collected once for both checks, as the call empties the list.
             const std::vector<TreeEvent> events = Events();
             EXPECT_TRUE(Has(events, TreeEvent::Kind::ChildAdded, editar));
             EXPECT_TRUE(Has(events, TreeEvent::Kind::StateChanged, editar, "expanded"));
             const std::vector<std::string> names = ChildNames(editar);
             ASSERT_FALSE(names.empty());
             EXPECT_EQ(names[0], "Recortar");
             const std::uint32_t recortar = tree_->Children(editar)[0];
             // Parent and index have to agree with the child list the id was just taken from.
             EXPECT_EQ(tree_->Parent(recortar), editar);
             EXPECT_EQ(tree_->IndexInParent(recortar), 0);
             // Chooses Recortar, which cuts the text that the Tab of the first step selected.
             EXPECT_TRUE(tree_->ControlOf(recortar)->DoAccessibleAction());
           }),
      When([&] { return !TMenuSession::Active(); },
           [&] {
             // The items went with their menu; the command ran as a click runs it.
             const std::vector<TreeEvent> events = Events();
             EXPECT_TRUE(Has(events, TreeEvent::Kind::ChildRemoved, editar));
             EXPECT_TRUE(tree_->Children(editar).empty());
             EXPECT_EQ(display_.ClipboardText(), "exemplo 1");
             EXPECT_EQ(Form1->LabeledEdit1->Text(), "");
           }),
  });
  // The usage is written when the program ends, so the file is read after RunProgram has returned.
  EXPECT_NE(LayoutText().find("UsageCount = 1"), std::string::npos);
}

TEST_F(AccessibleTreeTest, TheFocusMovingWithTabIsTold) {
  RunProgram({
      Then([&] {
        // The tree is built while nothing has the focus, so the move to the first field counts as
        // a change.
        StartTree();
        Press(vk::kTab);
      }),
      Then([&] {
        const std::vector<TreeEvent> events = Events();
        const std::uint32_t field = tree_->IdOf(Form1->LabeledEdit1);
        EXPECT_TRUE(Has(events, TreeEvent::Kind::Focus, field));
        EXPECT_TRUE(Has(events, TreeEvent::Kind::StateChanged, field, "focused"));
        EXPECT_EQ(tree_->Info(field).name, "LabeledEdit1");
        // Compared with a control pointer, not with an object id as elsewhere.
        EXPECT_EQ(tree_->Info(field).labelledBy, Form1->LabeledEdit1->EditLabel());
        Press(vk::kTab);
      }),
      Then([&] {
        const std::vector<TreeEvent> events = Events();
        EXPECT_TRUE(Has(events, TreeEvent::Kind::Focus, tree_->IdOf(Form1->LabeledEdit2)));
        // The field that loses the focus reports the same "focused" detail as the one that gains
        // it; Has checks that the state changed, not in which direction.
        EXPECT_TRUE(Has(events, TreeEvent::Kind::StateChanged, tree_->IdOf(Form1->LabeledEdit1),
                        "focused"));
      }),
  });
}

TEST_F(AccessibleTreeTest, TypingInAFieldTellsWhatWentWhatCameAndWhereTheCaretIs) {
  std::uint32_t field = AccessibleTree::kNone;
  // Turns the field's text and caret events into short strings, such as "delete 2 1 'ã'" for one
  // character removed at offset 2. It reads field by reference, because the id is not known until
  // the first step has run, and it uses up the events of other objects as well.
  const auto textEvents = [&] {
    std::vector<std::string> told;
    for (const TreeEvent& e : Events())
      if (e.node == field && e.kind == TreeEvent::Kind::TextChanged)
        told.push_back(e.detail + " " + std::to_string(e.value) + " " + std::to_string(e.length) +
                       " '" + e.text + "'");
      else if (e.node == field && e.kind == TreeEvent::Kind::TextCaretMoved)
        told.push_back("caret " + std::to_string(e.value));
    return told;
  };
  RunProgram({
      Then([&] {
        StartTree();
        field = tree_->IdOf(Form1->LabeledEdit1);
        Press(vk::kTab);  // the field's text, all selected
      }),
      Then([&] {
        // Drops what the Tab caused, so that the next step sees the typing alone.
        Events();
        display_.TypeText("ação");
      }),
      Then([&] {
        // The selected text of 9 characters goes first, then the new one arrives as a single
        // insert. Its length is 4 although it takes 6 bytes in UTF-8, so offsets and lengths count
        // characters.
        EXPECT_EQ(textEvents(), (std::vector<std::string>{"delete 0 9 'exemplo 1'",
                                                          "insert 0 4 'ação'", "caret 4"}));
        // Left moves the caret from 4 to 3 and Backspace removes the character at offset 2. Both
        // keys fall between two collections, so the expected events give the final caret, 2, and
        // not the stop at 3.
        Press(vk::kLeft);
        Press(vk::kBack);
      }),
      Then([&] {
        EXPECT_EQ(textEvents(), (std::vector<std::string>{"delete 2 1 'ã'", "caret 2"}));
      }),
  });
}

TEST_F(AccessibleTreeTest, ACollapsedMenuShowsItsExpandButtonAndThenEveryItem) {
  // Two sessions, Recortar used in the second: at the third start the other items of Editar
  // are left out until the menu is expanded.
  RunProgram({Then([] {})});
  // The second run finds the layout file of the first, since the directory belongs to the test and
  // not to the run.
  RunProgram({
      Then([&] { Press(vk::kTab); }),
      Then([&] { Press('E', backend::kAlt); }),
      When([] { return TMenuSession::Active(); }, [&] { Press('O'); }),
  });
  std::uint32_t editar = AccessibleTree::kNone;
  RunProgram({
      Then([&] {
        StartTree();
        editar = Find(AccessibleTree::kApplication, "Editar");
        tree_->Children(editar);  // read, so that changes to them are told
        EXPECT_TRUE(tree_->DoAction(editar));
      }),
      When([&] { return TMenuSession::Active() && TMenuSession::Current().MenuCount() == 1; },
           [&] {
             EXPECT_EQ(ChildNames(editar), (std::vector<std::string>{"Recortar", "Expand"}));
             const std::uint32_t expand = Find(editar, "Expand");
             EXPECT_EQ(tree_->Info(expand).role, TAccessibleRole::PushButton);
             // Empties the list before the button is used, so the additions and removals seen next
             // come from the expansion.
             Events();
             EXPECT_TRUE(tree_->DoAction(expand));
           }),
      When(
          [&] {
            // The button disappears when the menu has been expanded. Active is tested first, so
            // that Current is asked only while a session exists.
            return TMenuSession::Active() &&
                   !TMenuSession::Current().Menu(0)->Menu().ExpandButton();
          },
          [&] {
            const std::vector<TreeEvent> events = Events();
            EXPECT_TRUE(Has(events, TreeEvent::Kind::ChildAdded, editar));
            // The removed child accounts for the Expand button, missing from the names below; the
            // added ones are the items that had been left out.
            EXPECT_TRUE(Has(events, TreeEvent::Kind::ChildRemoved, editar));
            EXPECT_EQ(ChildNames(editar),
                      (std::vector<std::string>{"Recortar", "Copiar", "Colar", "Selecionar Tudo",
                                                "Voltar", "Deletar"}));
            Press(vk::kEscape);
          }),
  });
}

}  // namespace
