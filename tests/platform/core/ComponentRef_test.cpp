/*
 * Checks that a reference held by one component never outlives its target, and that the holder is
 * told of the target's removal just as long as it still refers to it. A recording holder notes the
 * removals it hears of, while the tests delete, replace or re-own targets in different orders.
 * What matters throughout is the order: the reference is cleared first, then the holder is
 * notified.
 */
#include "platform/core/ComponentRef.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Holds two references and writes down, for every removal it hears of, whether its references
// were already cleared.
class THolder : public TComponent {
 public:
  using TComponent::TComponent;
  TComponentRef<TComponent> first{*this};
  TComponentRef<TComponent> second{*this};
  std::vector<std::string> heard;

 protected:
  void Notification(TComponent* c, Operation op) override {
    if (op != Operation::Remove) return;
    // A bare "Target" in the list proves both references were empty at that moment; otherwise the
    // entry would read "Target while referred to".
    heard.push_back(c->Name() + (first || second ? " while referred to" : ""));
  }
};

class TTarget : public TComponent {
 public:
  TTarget(TComponent* owner, const std::string& name) : TComponent(owner) { SetName(name); }
};

TEST(ComponentRef, ATargetThatGoesIsClearedBeforeTheHolderHearsOfIt) {
  THolder holder(nullptr);
  auto* target = new TTarget(nullptr, "Target");
  holder.first = target;
  EXPECT_EQ(holder.first.Get(), target);
  delete target;
  EXPECT_EQ(holder.first.Get(), nullptr);
  EXPECT_EQ(holder.heard, (std::vector<std::string>{"Target"}));
}

TEST(ComponentRef, SetToAnotherTargetItNoLongerHearsOfTheFirst) {
  THolder holder(nullptr);
  auto first = std::make_unique<TTarget>(nullptr, "First");
  auto second = std::make_unique<TTarget>(nullptr, "Second");
  holder.first = first.get();
  holder.first = second.get();
  first.reset();
  EXPECT_TRUE(holder.heard.empty());
  EXPECT_EQ(holder.first.Get(), second.get());
  // Letting go before the target is destroyed ends the interest, so the list stays empty
  // afterwards.
  holder.first = nullptr;
  second.reset();
  EXPECT_TRUE(holder.heard.empty());
}

TEST(ComponentRef, AHolderThatGoesFirstIsNotToldOfTheTargetLater) {
  auto target = std::make_unique<TTarget>(nullptr, "Target");
  auto holder = std::make_unique<THolder>(nullptr);
  holder->first = target.get();
  holder.reset();
  target.reset();  // reaches no freed holder (the sanitizers would say so)
}

TEST(ComponentRef, TwoReferencesToOneTargetKeepTheInterestUntilBothLetGo) {
  THolder holder(nullptr);
  auto* target = new TTarget(nullptr, "Target");
  holder.first = target;
  holder.second = target;
  // Dropping one of the two references must not end the notification the other still needs. The
  // single entry below also shows that the removal is told once, not once per reference.
  holder.first = nullptr;
  delete target;
  EXPECT_EQ(holder.second.Get(), nullptr);
  EXPECT_EQ(holder.heard, (std::vector<std::string>{"Target"}));
}

TEST(ComponentRef, AnOwnedTargetTakenFromItsOwnerIsCleared) {
  THolder holder(nullptr);
  TComponent other(nullptr);
  auto* target = new TTarget(&holder, "Target");
  holder.first = target;
  // The target stays alive here and merely changes owner, yet the holder's reference is cleared as
  // if it had been deleted.
  other.InsertComponent(target);
  EXPECT_EQ(holder.first.Get(), nullptr);
}

}  // namespace
