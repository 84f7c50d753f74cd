/*
 * Checks how components form an ownership tree: naming, destruction order, notifications, moves
 * between owners, fields bound by name and global lookup. Probes write what happens to them into
 * one shared journal, which the fixture clears before each test. Tests build a small tree, switch
 * on listening for the probes of interest, act, and compare the whole journal, so an extra,
 * missing or reordered entry fails. Children are made with plain new because their owner frees
 * them.
 */
#include "platform/core/Component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Exception.h"
#include "platform/core/GlobalComponents.h"
#include "platform/core/PropertyTable.h"

namespace {

std::vector<std::string> journal;

// Writes down what happens to it: its destruction, whether its owner was already marked as
// being destroyed then, and the notifications it hears.
class TProbe : public TComponent {
  COMANDOS_CLASS(TProbe, TComponent)

 public:
  // The base constructor inserts the component into its owner before the name is set, so listeners
  // hear of a nameless component and the journal shows "Root +" with nothing after the sign.
  explicit TProbe(TComponent* owner, const std::string& name = "", Tree tree = Tree::Heard)
      : TComponent(owner, tree) {
    SetName(name);
  }
  // Runs before the base destructor, so name and owner can still be read, and the "free" entry
  // precedes the removal notifications.
  ~TProbe() override {
    journal.push_back("free " + Name() +
                      (Owner() && Owner()->IsDestroying() ? " (owner dying)" : ""));
  }
  bool listening = false;
  void IgnoreTree() { IgnoreTreeNotifications(); }

 protected:
  // Stays silent until a test sets the flag, which keeps the building of the tree out of the
  // expected journal.
  void Notification(TComponent* c, Operation op) override {
    if (listening) journal.push_back(Name() + (op == Operation::Insert ? " +" : " -") + c->Name());
  }
};

// A window-like root with members bound to the components of those names.
class TPanelForm : public TComponent {
  COMANDOS_CLASS(TPanelForm, TComponent)

 public:
  using TComponent::TComponent;
  TProbe* OkButton = nullptr;
  TPanelForm* Nested = nullptr;
};

}  // namespace

COMANDOS_REGISTER_COMPONENT(TProbe, TComponent)
COMANDOS_REGISTER_COMPONENT(TPanelForm, TComponent, [](PropertyTable<TPanelForm>& p) {
  // Ties the text name to the member; matching ignores case, so "okbutton" binds it too.
  p.Field("OkButton", &TPanelForm::OkButton);
  p.Field("Nested", &TPanelForm::Nested);
})

class ComponentTest : public ::testing::Test {
 protected:
  void SetUp() override { journal.clear(); }
};

TEST_F(ComponentTest, NamesAreIdentifiersUniqueWithinTheOwnerIgnoringCase) {
  TProbe root(nullptr, "Root");
  TProbe* first = new TProbe(&root, "Button1");
  // Left unnamed here; the cases below rename this one component in turn while the first keeps
  // "Button1".
  TProbe* second = new TProbe(&root);

  struct Case {
    std::string name;
    std::string error;  // empty: accepted
  } cases[] = {
      {"Edit_2", ""},
      {"_x", ""},
      {"", ""},
      {"2Edit", "\"2Edit\" is not a valid component name"},
      {"Edit 2", "\"Edit 2\" is not a valid component name"},
      {"Sele\xC3\xA7\xC3\xA3o", "\"Sele\xC3\xA7\xC3\xA3o\" is not a valid component name"},
      {"button1", "A component named button1 already exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.error.empty()) {
      second->SetName(c.name);
      EXPECT_EQ(second->Name(), c.name);
    } else {
      // Caught by hand because the message is compared too; it quotes the name asked for,
      // "button1", not the "Button1" already there.
      try {
        second->SetName(c.name);
        ADD_FAILURE() << "accepted";
      } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), c.error);
      }
    }
  }
  // The duplicate check must leave out the component being renamed, or changing only the case of a
  // name would be refused.
  first->SetName("BUTTON1");  // its own name in other letters
  EXPECT_EQ(root.FindComponent("button1"), first);
  EXPECT_EQ(root.FindComponent("nothing"), nullptr);
  TProbe other(nullptr, "Button1");  // another owner, another name space
  EXPECT_EQ(other.Name(), "Button1");
}

TEST_F(ComponentTest, FreesMostRecentFirstAfterMarkingTheWholeBranchAsDying) {
  {
    // The inner scope destroys the root before the journal is compared. A2 and A1 are freed before
    // A, yet already see A marked as dying, so the marking covers the branch before the first
    // child is freed.
    TProbe root(nullptr, "Root");
    TProbe* a = new TProbe(&root, "A");
    new TProbe(a, "A1");
    new TProbe(a, "A2");
    new TProbe(&root, "B");
    new TProbe(&root, "C");
    EXPECT_EQ(root.Component(0), a);
    // Counts direct components only: A, B and C, not A1 and A2.
    EXPECT_EQ(root.ComponentCount(), 3);
  }
  // The root's own destructor runs first: it was deleted directly, not freed by an owner.
  EXPECT_EQ(journal, (std::vector<std::string>{"free Root", "free C (owner dying)",
                                               "free B (owner dying)", "free A2 (owner dying)",
                                               "free A1 (owner dying)", "free A (owner dying)"}));
}

TEST_F(ComponentTest, InsertionAndRemovalAreToldToTheWholeTreeOfTheTopmostOwner) {
  TProbe root(nullptr, "Root");
  TProbe* branch = new TProbe(&root, "Branch");
  TProbe* deep = new TProbe(branch, "Deep");
  TProbe* other = new TProbe(&root, "Other");
  deep->listening = true;
  root.listening = true;

  // Root and Deep both hear of it, the topmost first, although Deep sits in a different branch
  // from the new component.
  TProbe* leaf = new TProbe(other);  // told while still unnamed
  leaf->SetName("Leaf");
  delete leaf;

  EXPECT_EQ(journal, (std::vector<std::string>{"Root +", "Deep +", "free Leaf", "Root -Leaf",
                                               "Deep -Leaf"}));
  EXPECT_EQ(other->ComponentCount(), 0);
}

TEST_F(ComponentTest, DirectDeletionStillTellsTheTreeAndLeavesTheOwner) {
  TProbe root(nullptr, "Root");
  TProbe* a = new TProbe(&root, "A");
  TProbe* b = new TProbe(&root, "B");
  b->listening = true;
  // The journal shows the sibling told after the probe's destructor, with the name still readable.
  delete a;
  EXPECT_EQ(journal, (std::vector<std::string>{"free A", "B -A"}));
  EXPECT_EQ(root.FindComponent("A"), nullptr);
  EXPECT_EQ(root.ComponentCount(), 1);
}

TEST_F(ComponentTest, FreeNotificationIsMutualAndCrossesTrees) {
  TProbe* watcher = new TProbe(nullptr, "Watcher");
  TProbe* target = new TProbe(nullptr, "Target");
  watcher->listening = true;
  target->listening = true;
  // The two have no common owner, so only this request links them.
  watcher->FreeNotification(target);
  watcher->FreeNotification(target);  // once is enough

  delete target;
  EXPECT_EQ(journal, (std::vector<std::string>{"free Target", "Watcher -Target"}));

  // The other way round: the target does not call a freed watcher.
  journal.clear();
  target = new TProbe(nullptr, "Target");
  target->listening = true;
  // The link works both ways: the target hears the watcher go, and its own later deletion leaves
  // just "free Target".
  watcher->FreeNotification(target);
  delete watcher;
  delete target;
  EXPECT_EQ(journal, (std::vector<std::string>{"free Watcher", "Target -Watcher", "free Target"}));
}

TEST_F(ComponentTest, AComponentIgnoringTheTreeHearsOfItsOwnComponentsAndOfThoseItAskedAbout) {
  TProbe root(nullptr, "Root");
  TProbe* quiet = new TProbe(&root, "Quiet");
  TProbe* other = new TProbe(&root, "Other");
  TProbe* watched = new TProbe(other, "Watched");
  quiet->IgnoreTree();
  quiet->FreeNotification(watched);
  quiet->listening = true;
  root.listening = true;

  new TProbe(other, "Elsewhere");
  // The direct owner hears first, then the tree, giving "Quiet +" before "Root +"; "Elsewhere"
  // above gave only "Root +".
  new TProbe(quiet, "Own");
  delete watched;
  // Told while still unnamed.
  EXPECT_EQ(journal, (std::vector<std::string>{"Root +", "Quiet +", "Root +", "free Watched",
                                               "Quiet -Watched", "Root -Watched"}));
}

TEST_F(ComponentTest, AComponentMadeToIgnoreTheTreeNeverHearsIt) {
  TProbe root(nullptr, "Root");
  root.listening = true;
  // Root listens from the start, so the first two "Root +" entries are for Quiet and Other
  // themselves.
  TProbe* quiet = new TProbe(&root, "Quiet", TComponent::Tree::Ignored);
  TProbe* other = new TProbe(&root, "Other");
  quiet->listening = true;
  new TProbe(other, "Elsewhere");
  new TProbe(quiet, "Own");
  EXPECT_EQ(journal, (std::vector<std::string>{"Root +", "Root +", "Root +", "Quiet +", "Root +"}));
}

TEST_F(ComponentTest, EachSideOfAFreeNotificationTakesBackOnlyItsOwnInterest) {
  TProbe* menu = new TProbe(nullptr, "Menu");
  TProbe* bar = new TProbe(nullptr, "Bar");
  bar->listening = true;
  bar->FreeNotification(menu);  // the bar shows the menu
  menu->FreeNotification(bar);  // the menu was last opened from the bar
  // Withdraws the menu's interest in the bar only. Were the whole link cut, "Bar -Menu" would be
  // missing below.
  menu->RemoveFreeNotification(bar);
  delete menu;
  EXPECT_EQ(journal, (std::vector<std::string>{"free Menu", "Bar -Menu"}));
  delete bar;
}

TEST_F(ComponentTest, InsertComponentMovesOwnershipAndRefusesCycles) {
  TProbe first(nullptr, "First");
  TProbe second(nullptr, "Second");
  TProbe* c = new TProbe(&first, "C");
  second.InsertComponent(c);
  EXPECT_EQ(c->Owner(), &second);
  EXPECT_EQ(first.ComponentCount(), 0);
  EXPECT_EQ(second.FindComponent("C"), c);

  // Takes the name "C" in the first owner, so the move back is refused and the component stays
  // where it was.
  new TProbe(&first, "C");
  EXPECT_THROW(first.InsertComponent(c), EComponentError);  // the name is taken there
  EXPECT_EQ(c->Owner(), &second);

  // Second owns C and C owns Inner, so putting Second under Inner would close a loop; a component
  // inside itself is the shortest such loop.
  TProbe* inner = new TProbe(c, "Inner");
  EXPECT_THROW(inner->InsertComponent(&second), EComponentError);
  EXPECT_THROW(c->InsertComponent(c), EComponentError);
}

TEST_F(ComponentTest, FieldsFollowTheOwnedComponentOfTheirName) {
  TPanelForm form(nullptr);
  TProbe* ok = new TProbe(&form, "OkButton");
  EXPECT_EQ(form.OkButton, ok);
  // Renaming alone unbinds the member, though the component is still owned by the form.
  ok->SetName("Other");
  EXPECT_EQ(form.OkButton, nullptr);
  ok->SetName("okbutton");
  EXPECT_EQ(form.OkButton, ok);
  delete ok;
  EXPECT_EQ(form.OkButton, nullptr);

  // A component of another class than the member's does not bind.
  new TProbe(&form, "Nested");
  EXPECT_EQ(form.Nested, nullptr);
}

TEST_F(ComponentTest, GlobalLookupSkipsARootThatIsLoadingAndForgetsFreedOnes) {
  TProbe* form = new TProbe(nullptr, "MainForm");
  RegisterGlobalComponent(form);
  EXPECT_EQ(FindGlobalComponent("mainform"), form);

  // Hidden from lookup until Loaded is called, while staying registered.
  form->BeginLoading();
  EXPECT_EQ(FindGlobalComponent("MainForm"), nullptr);
  form->Loaded();
  EXPECT_EQ(FindGlobalComponent("MainForm"), form);

  // Deletion alone ends the registration; no separate call is needed.
  delete form;
  EXPECT_EQ(FindGlobalComponent("MainForm"), nullptr);
}

TEST_F(ComponentTest, DestroyComponentsEmptiesTheOwnerAndKeepsItUsable) {
  TProbe root(nullptr, "Root");
  new TProbe(&root, "A");
  new TProbe(&root, "B");
  // Newest goes first, and the entries lack "(owner dying)" because the owner itself is not being
  // destroyed. The name "A" is free again afterwards.
  root.DestroyComponents();
  EXPECT_EQ(journal, (std::vector<std::string>{"free B", "free A"}));
  EXPECT_FALSE(root.IsDestroying());
  new TProbe(&root, "A");
  EXPECT_EQ(root.ComponentCount(), 1);
}
