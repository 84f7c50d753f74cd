/*
 * Checks the two-way tie between a command and the controls bound to it. A test control owns a
 * link that writes what it is told into the control's public fields, and the tests change a
 * command and read those fields back. Changes reach the links synchronously, inside the setter,
 * while a command's own availability is re-evaluated when the message loop goes idle. The later
 * tests delete controls or commands while they are still bound, even in the middle of a
 * notification.
 */
#include "commands/ActionLink.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/commands/CommandFixture.h"

namespace {

// A control bound to a command, as a toolbar button is.
class BoundControl : public TControl {
 public:
  explicit BoundControl(TWinControl* parent) : TControl(parent), link_(*this) {
    SetParent(parent);
    SetBounds(300, 10, 20, 20);
  }
  // The count goes up before the link is asked to update the command, so a test can tell a control
  // that the idle pass skipped from one whose update changed nothing.
  void InitiateAction() override {
    ++updates;
    link_.Update();
  }
  void Bind(TCustomAction* action) { link_.SetAction(action); }
  TCustomAction* Bound() const { return link_.Action(); }

  std::vector<TActionChange> changes;
  bool freed = false;
  int updates = 0;
  std::function<void()> onChange;

 private:
  // Stands in for a real control's link: rather than copying the command's properties, it logs
  // each change and then runs the test's hook, which may delete other controls.
  class Link : public TActionLink {
   public:
    explicit Link(BoundControl& control) : control_(control) {}

   protected:
    void Changed(TActionChange what) override {
      control_.changes.push_back(what);
      if (control_.onChange) control_.onChange();
    }
    void ActionFreed() override { control_.freed = true; }

   private:
    BoundControl& control_;
  };
  // Declared last, so it is destroyed first, while the fields its overrides write to still exist.
  Link link_;
};

class ActionLinkTest : public CommandFixture {
 public:
  // Runs the loop until it would wait.
  void Idle() {
    const int waits = display_.IdleWaits();
    // The count of idle waits rises once the loop has nothing left to do. The limit of 1000
    // messages ends the test even if the loop never gets that far.
    for (int i = 0; i < 1000 && display_.IdleWaits() == waits; ++i) app_.HandleMessage();
  }
};

TEST_F(ActionLinkTest, BoundControlsAreToldOfEveryChangeAtOnce) {
  auto* control = new BoundControl(form_);
  TCustomAction* cut = Command("EditCut1");
  control->Bind(cut);
  struct Case {
    std::function<void(TCustomAction&)> change;
    TActionChange told;
  } const cases[] = {
      {[](TCustomAction& a) { a.SetCaption("Cor&tar"); }, TActionChange::Caption},
      {[](TCustomAction& a) { a.SetHint("Cortar|Corta"); }, TActionChange::Hint},
      {[](TCustomAction& a) { a.SetImageIndex(7); }, TActionChange::ImageIndex},
      {[](TCustomAction& a) { a.SetShortCut(scCtrl | 'T'); }, TActionChange::ShortCut},
      {[](TCustomAction& a) { a.SetEnabled(false); }, TActionChange::Enabled},
      {[](TCustomAction& a) { a.SetVisible(false); }, TActionChange::Visible},
      {[](TCustomAction& a) { a.SetChecked(true); }, TActionChange::Checked},
      {[](TCustomAction& a) { a.SetHelpContext(12); }, TActionChange::HelpContext},
  };
  for (const Case& c : cases) {
    control->changes.clear();
    c.change(*cut);
    // Comparing the whole list also fails on a change told twice or an extra one of another kind.
    EXPECT_EQ(control->changes, std::vector<TActionChange>{c.told});
    // The same value again changes nothing, and nothing is told.
    control->changes.clear();
    c.change(*cut);
    EXPECT_TRUE(control->changes.empty());
  }
}

TEST_F(ActionLinkTest, TheIdlePassUpdatesTheCommandsOfShownBoundControls) {
  auto* shown = new BoundControl(form_);
  shown->Bind(Command("EditCut1"));
  auto* hidden = new BoundControl(form_);
  hidden->Bind(Command("EditCopy1"));
  hidden->Hide();
  Idle();
  // No field has the focus yet, so the pass finds nothing to cut and turns the command off.
  EXPECT_FALSE(Command("EditCut1")->Enabled());
  EXPECT_TRUE(Command("EditCopy1")->Enabled());  // nobody re-evaluated it
  EXPECT_EQ(hidden->updates, 0);

  Focus(first_, 0, 9);
  Idle();
  EXPECT_TRUE(Command("EditCut1")->Enabled());
  // Only the last entry is compared, since the first pass already logged changes of its own.
  EXPECT_EQ(shown->changes.back(), TActionChange::Enabled);
}

TEST_F(ActionLinkTest, NeitherSideOutlivesTheOtherWithADanglingReference) {
  auto* control = new BoundControl(form_);
  TCustomAction* undo = Command("EditUndo1");
  control->Bind(undo);
  // Deleting the control has to take its link off the command's list; otherwise the next caption
  // change would call into freed memory.
  delete control;
  undo->SetCaption("Desfazer");  // tells no one

  auto* survivor = new BoundControl(form_);
  survivor->Bind(undo);
  delete undo;
  EXPECT_TRUE(survivor->freed);
  EXPECT_EQ(survivor->Bound(), nullptr);
  EXPECT_EQ(list_->FindAction("EditUndo1"), nullptr);
}

TEST_F(ActionLinkTest, AHolderMayUnbindOthersWhileBeingTold) {
  TCustomAction* paste = Command("EditPaste1");
  auto* first = new BoundControl(form_);
  auto* second = new BoundControl(form_);
  first->Bind(paste);
  second->Bind(paste);
  // The second control is bound later, so it goes away while its turn is still to come. The list
  // must survive losing an entry during the walk.
  first->onChange = [&] {
    delete second;
    second = nullptr;
  };
  paste->SetCaption("Colar aqui");
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(first->changes.size(), 1u);
}

TEST_F(ActionLinkTest, HoldersUnboundInAnyOrderLeaveTheOthersToldInTheOrderTheyCame) {
  TCustomAction* paste = Command("EditPaste1");
  std::vector<BoundControl*> controls;
  std::vector<int> told;
  for (int i = 0; i < 6; ++i) {
    controls.push_back(new BoundControl(form_));
    controls.back()->Bind(paste);
    controls.back()->onChange = [&told, i] { told.push_back(i); };
  }
  // Controls 1, 2, 4 and 5 remain, with a gap at the front and one in the middle.
  delete controls[0];
  delete controls[3];
  // While told, the second unbinds the third and a newcomer binds: neither hears of it.
  BoundControl* newcomer = nullptr;
  controls[1]->onChange = [&] {
    told.push_back(1);
    delete controls[2];
    newcomer = new BoundControl(form_);
    newcomer->Bind(paste);
    newcomer->onChange = [&told] { told.push_back(6); };
  };
  paste->SetCaption("Colar aqui");
  // Control 1 deletes 2 before its turn, and the newcomer, 6, waits for the next change, which
  // leaves 1, 4, 5.
  EXPECT_EQ(told, (std::vector<int>{1, 4, 5}));

  // The hook is replaced because running it again would delete controls[2] a second time.
  controls[1]->onChange = [&told] { told.push_back(1); };
  told.clear();
  paste->SetCaption("Colar");
  EXPECT_EQ(told, (std::vector<int>{1, 4, 5, 6}));
}

}  // namespace
