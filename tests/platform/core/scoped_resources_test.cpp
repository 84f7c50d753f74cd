/*
 * Checks three guards that act when their scope ends: a registration that undoes itself, a cleanup
 * that runs on leaving, and a variable that gets its old value back. Counters show that each undo
 * happens exactly once, on normal exit and on a throw. The registration tests also cover moves, a
 * service that dies first and a handler that drops itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/core/Registration.h"
#include "platform/core/ScopeExit.h"
#include "platform/core/TemporaryChange.h"

namespace {

// A service that counts what is registered with it.
struct Counter {
  // The undo function holds a bare pointer to the counter, so the registration is given this token
  // to tell whether the counter still exists.
  std::shared_ptr<char> lifetime = std::make_shared<char>();
  int registered = 0;

  Registration Add() {
    ++registered;
    return Registration(lifetime, [this] { --registered; });
  }
};

TEST(RegistrationTest, IsUndoneOnceWhenItGoesWhereverItWasMoved) {
  Counter service;
  {
    Registration first = service.Add();
    Registration second = std::move(first);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    Registration third;
    third = std::move(second);
    EXPECT_EQ(service.registered, 1);
  }
  EXPECT_EQ(service.registered, 0);
}

TEST(RegistrationTest, TakingAnotherUndoesTheOneHeld) {
  Counter service;
  Registration r = service.Add();
  // The new registration is made first, raising the count to 2; the assignment then undoes the old
  // one, leaving 1.
  r = service.Add();
  EXPECT_EQ(service.registered, 1);
  r.Reset();
  r.Reset();
  EXPECT_EQ(service.registered, 0);
  EXPECT_FALSE(r);
}

TEST(RegistrationTest, OneThatOutlivesItsServiceUndoesNothing) {
  auto service = std::make_unique<Counter>();
  Registration r = service->Add();
  service.reset();
  r.Reset();  // would write into the freed service
  EXPECT_FALSE(r);
}

TEST(RegistrationTest, TheRegisteredFunctionMayDropItsOwnRegistration) {
  // The registration lives in the function it registers, as a one-shot handler keeps it.
  std::shared_ptr<char> lifetime = std::make_shared<char>();
  std::function<void()> handler;
  auto once = std::make_shared<Registration>();
  *once = Registration(lifetime, [&handler] { handler = nullptr; });
  int calls = 0;
  handler = [once, &calls] {
    once->Reset();
    ++calls;
  };
  // The reset clears the handler while it runs. This copy keeps the captured values alive, so the
  // increment after the reset is still valid.
  std::function<void()> running = handler;  // as a service calls a copy
  once.reset();
  running();
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(handler);
}

TEST(ScopeExitTest, RunsOnReturnAndOnThrowUnlessCancelled) {
  int runs = 0;
  {
    const ScopeExit cleanup([&] { ++runs; });
  }
  EXPECT_EQ(runs, 1);
  EXPECT_THROW(
      {
        const ScopeExit cleanup([&] { ++runs; });
        throw std::runtime_error("failed");
      },
      std::runtime_error);
  EXPECT_EQ(runs, 2);
  {
    ScopeExit cleanup([&] { ++runs; });
    // Cancelling changes the guard, so this one is not const like the others.
    cleanup.Cancel();
  }
  EXPECT_EQ(runs, 2);
}

TEST(TemporaryChangeTest, PutsBackWhatWasThereOnReturnAndOnThrowInOrder) {
  int depth = 0;
  {
    // The value goes 0, 1, 2, back to 1, then 3, back to 1 by unwinding, and finally 0.
    const TemporaryChange outer(depth, 1);
    {
      const TemporaryChange inner(depth, 2);
      EXPECT_EQ(depth, 2);
    }
    EXPECT_EQ(depth, 1);
    EXPECT_THROW(
        {
          const TemporaryChange failing(depth, 3);
          throw std::runtime_error("failed");
        },
        std::runtime_error);
    EXPECT_EQ(depth, 1);
  }
  EXPECT_EQ(depth, 0);
}

}  // namespace
