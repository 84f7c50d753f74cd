// The accessible tree over plain controls on the headless display: which children it reads
// again when controls come, go, show or hide, and what it tells of them.
#include "platform/a11y/AccessibleTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

namespace {

using a11y::AccessibleTree;
using a11y::TreeEvent;

// A container that counts how often its children are asked for.
class Box : public TWinControl {
 public:
  explicit Box(TWinControl* parent) : TWinControl(parent) {
    SetBounds(0, 0, 100, 100);
    SetParent(parent);
  }
  void GetAccessibleChildren(std::vector<TControl*>& children) const override {
    ++reads;
    TWinControl::GetAccessibleChildren(children);
  }
  mutable int reads = 0;
};

class ChildrenChangeTest : public ::testing::Test {
 protected:
  ChildrenChangeTest() {
    app_->CreateForm(form_);
    form_->SetBounds(0, 0, 300, 200);
    for (int i = 0; i < 3; ++i) boxes_.push_back(new Box(form_));
    item_ = new TControl(boxes_[1]);
    item_->SetParent(boxes_[1]);
    form_->Show();
    Walk(AccessibleTree::kApplication);
    Events();
    for (Box* box : boxes_) box->reads = 0;
  }

  void Walk(std::uint32_t id) {
    for (std::uint32_t child : tree_->Children(id)) Walk(child);
  }
  std::vector<TreeEvent> Events() {
    std::vector<TreeEvent> events;
    tree_->CollectEvents(events);
    return events;
  }
  // Of children that came or went.
  std::vector<TreeEvent> ChildEvents() {
    std::vector<TreeEvent> events = Events();
    std::erase_if(events, [](const TreeEvent& e) {
      return e.kind != TreeEvent::Kind::ChildAdded && e.kind != TreeEvent::Kind::ChildRemoved;
    });
    return events;
  }

  backend::HeadlessBackend backend_;
  std::unique_ptr<TApplication> app_ = std::make_unique<TApplication>(backend_, "comandos");
  std::unique_ptr<AccessibleTree> tree_ = std::make_unique<AccessibleTree>(*app_);
  TCustomForm* form_ = nullptr;
  std::vector<Box*> boxes_;
  TControl* item_ = nullptr;  // in the middle box
};

struct Change {
  const char* name;
  TreeEvent::Kind told;  // to the middle box
  std::function<void(TControl*& item, Box& middle)> make;
};

class AChangeInOneBox : public ChildrenChangeTest, public ::testing::WithParamInterface<Change> {};

TEST_P(AChangeInOneBox, IsToldOfItAndReadsNoOtherBoxsChildrenAgain) {
  const std::uint32_t middle = tree_->IdOf(boxes_[1]);
  GetParam().make(item_, *boxes_[1]);
  const std::vector<TreeEvent> events = ChildEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, GetParam().told);
  EXPECT_EQ(events[0].node, middle);
  EXPECT_EQ(boxes_[0]->reads, 0);
  EXPECT_EQ(boxes_[2]->reads, 0);
  EXPECT_EQ(boxes_[1]->reads, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, AChangeInOneBox,
    ::testing::Values(Change{"ControlCame", TreeEvent::Kind::ChildAdded,
                             [](TControl*&, Box& middle) {
                               (new TControl(&middle))->SetParent(&middle);
                             }},
                      Change{"ControlWent", TreeEvent::Kind::ChildRemoved,
                             [](TControl*& item, Box&) { item->SetParent(nullptr); }},
                      Change{"ControlHidden", TreeEvent::Kind::ChildRemoved,
                             [](TControl*& item, Box&) { item->SetVisible(false); }},
                      Change{"ControlFreed", TreeEvent::Kind::ChildRemoved,
                             [](TControl*& item, Box&) {
                               delete item;
                               item = nullptr;
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChildrenChangeTest, AControlMovedIsToldGoneFromOneBoxAndComeToTheOther) {
  item_->SetParent(boxes_[2]);
  const std::vector<TreeEvent> events = ChildEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, TreeEvent::Kind::ChildRemoved);
  EXPECT_EQ(events[0].node, tree_->IdOf(boxes_[1]));
  EXPECT_EQ(events[1].kind, TreeEvent::Kind::ChildAdded);
  EXPECT_EQ(events[1].node, tree_->IdOf(boxes_[2]));
  EXPECT_EQ(boxes_[0]->reads, 0);
}

// A box whose controls are read as another's children while that one has it open, as a menu's
// items are read under what dropped the menu down.
class Opener : public Box {
 public:
  using Box::Box;
  void GetAccessibleChildren(std::vector<TControl*>& children) const override {
    if (opened) opened->GetAccessibleChildren(children);
  }
  Box* opened = nullptr;
};

class OpenedItem : public TControl {
 public:
  OpenedItem(Box& box, const Opener& opener) : TControl(&box), opener_(opener) { SetParent(&box); }
  TControl* AccessibleParent() const override {
    return opener_.opened == Parent() ? const_cast<Opener*>(&opener_) : Parent();
  }

 private:
  const Opener& opener_;
};

TEST_F(ChildrenChangeTest, ControlsAreToldUnderWhereTheyAreReadOnceItIsKnown) {
  auto* opener = new Opener(form_);
  Walk(tree_->IdOf(opener));
  Events();
  // The box is filled first and only then opened, as a menu is made before it is shown.
  auto* popup = new Box(form_);
  popup->SetVisible(false);
  new OpenedItem(*popup, *opener);
  opener->opened = popup;
  const std::vector<TreeEvent> events = ChildEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, TreeEvent::Kind::ChildAdded);
  EXPECT_EQ(events[0].node, tree_->IdOf(opener));
}

}  // namespace
