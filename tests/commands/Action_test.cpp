#include "commands/Action.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/commands/CommandFixture.h"

namespace {

class ActionTest : public CommandFixture {
 public:
  // The availability of all eleven commands in set order, "1" or "0" each, without
  // re-evaluating them.
  std::string Shown() const {
    std::string shown;
    for (TContainedAction* a : list_->Actions())
      shown += static_cast<TCustomAction*>(a)->Enabled() ? '1' : '0';
    return shown;
  }
  void UpdateAll() {
    for (TContainedAction* a : list_->Actions()) a->Update();
  }
};

TEST_F(ActionTest, TheProgramCommandStaysAvailableWithoutTargetAndRunsItsHandler) {
  TCustomAction* close = Command("Action1");
  close->Update();
  EXPECT_TRUE(close->Enabled());
  EXPECT_TRUE(close->Execute());
  EXPECT_EQ(form_->closes, 1);

  // A plain command without a handler has nothing to do, so it becomes unavailable; one made
  // unavailable stays so even with a handler.
  auto* bare = new TAction(form_);
  bare->Update();
  EXPECT_FALSE(bare->Enabled());
  EXPECT_FALSE(bare->Execute());
  close->SetEnabled(false);
  close->Update();
  EXPECT_FALSE(close->Enabled());
  EXPECT_FALSE(close->Execute());
  EXPECT_EQ(form_->closes, 1);
}

TEST_F(ActionTest, WindowCommandsAreUnavailableWithAFrameThatHasNoChildWindows) {
  auto* created = new TWindowCascade(form_);
  EXPECT_FALSE(created->Enabled());
  EXPECT_FALSE(created->DisableIfNoHandler());
  for (const char* name :
       {"WindowClose1", "WindowCascade1", "WindowMinimizeAll1", "WindowArrange1"}) {
    SCOPED_TRACE(name);
    TCustomAction* command = Command(name);
    command->SetEnabled(true);
    EXPECT_EQ(command->FindTarget(), form_);
    EXPECT_FALSE(command->Execute());
    EXPECT_FALSE(command->Enabled());
  }
  // Without an MDI frame there is no target, and finding none leaves them as they are.
  form_->SetFormStyle(fsNormal);
  TCustomAction* cascade = Command("WindowCascade1");
  cascade->SetEnabled(true);
  EXPECT_EQ(cascade->FindTarget(), nullptr);
  cascade->Update();
  EXPECT_TRUE(cascade->Enabled());
  EXPECT_FALSE(cascade->Execute());
  EXPECT_TRUE(cascade->Enabled());
}

TEST_F(ActionTest, SuspendedEnabledShowsEveryCommandAvailableAndRunsNone) {
  // Without an MDI frame the window commands keep whatever state they are given, so what they
  // show afterwards is what was saved.
  form_->SetFormStyle(fsNormal);
  Focus(first_, 0, 9);
  UpdateAll();
  ASSERT_EQ(Shown(), "11010110000");

  list_->SetState(asSuspendedEnabled);
  EXPECT_EQ(Shown(), "11111111111");
  // Nothing makes a command unavailable meanwhile, and nothing runs.
  Command("EditCut1")->SetEnabled(false);
  form_->SetActiveControl(nullptr);
  UpdateAll();
  EXPECT_EQ(Shown(), "11111111111");
  for (TContainedAction* a : list_->Actions()) EXPECT_FALSE(a->Execute()) << a->Name();
  EXPECT_EQ(form_->closes, 0);
  EXPECT_EQ(first_->Text(), "exemplo 1");

  // Back to normal: the saved states come back, then every command is re-evaluated (no field
  // has the focus now).
  list_->SetState(asNormal);
  EXPECT_EQ(Shown(), "00000010000");
  Focus(first_, 0, 9);
  UpdateAll();
  EXPECT_EQ(Shown(), "11010110000");
}

TEST_F(ActionTest, SuspendedCommandsKeepTheirStateAndDoNothing) {
  Focus(first_, 0, 9);
  UpdateAll();
  const std::string before = Shown();
  list_->SetState(asSuspended);
  form_->SetActiveControl(nullptr);
  UpdateAll();
  EXPECT_EQ(Shown(), before);
  EXPECT_FALSE(Command("Action1")->Execute());
  EXPECT_EQ(form_->closes, 0);
}

TEST_F(ActionTest, ACommandJoiningOrLeavingASuspendedEnabledSetFollowsIt) {
  list_->SetState(asSuspendedEnabled);
  auto* joining = new TWindowArrange(form_);
  joining->SetActionList(list_);
  EXPECT_TRUE(joining->Enabled());
  joining->SetActionList(nullptr);
  EXPECT_FALSE(joining->Enabled());
}

TEST_F(ActionTest, OnUpdateDecidesInsteadOfTheTarget) {
  TCustomAction* cut = Command("EditCut1");
  int updates = 0;
  cut->OnUpdate.handler = [&](TComponent* sender) {
    ++updates;
    static_cast<TCustomAction*>(sender)->SetEnabled(true);
  };
  EXPECT_TRUE(cut->Update());
  EXPECT_EQ(updates, 1);
  EXPECT_TRUE(cut->Enabled());
  // Executing re-evaluates through the handler too; with no field focused no target takes it.
  EXPECT_FALSE(cut->Execute());
  EXPECT_EQ(updates, 2);
}

TEST_F(ActionTest, CheckedCommandsOfAGroupExcludeEachOther) {
  std::vector<TAction*> group;
  for (int i = 0; i < 3; ++i) {
    auto* a = new TAction(form_);
    a->SetGroupIndex(1);
    a->SetAutoCheck(true);
    a->OnExecute.handler = [](TComponent*) {};
    a->SetActionList(list_);
    group.push_back(a);
  }
  group[0]->SetChecked(true);
  ASSERT_TRUE(group[1]->Execute());
  EXPECT_FALSE(group[0]->Checked());
  EXPECT_TRUE(group[1]->Checked());
  // Executing the checked one of a group leaves it checked.
  ASSERT_TRUE(group[1]->Execute());
  EXPECT_TRUE(group[1]->Checked());
  EXPECT_FALSE(group[2]->Checked());
}

}  // namespace
