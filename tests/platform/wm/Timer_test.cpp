/*
 * Checks timers and tooltips against the backend's virtual clock, so that delays can be compared
 * exactly. Each test sets up a timer or a hint, steps the application loop until a condition
 * holds, and compares the returned times. Settle is used only where nothing should remain armed.
 */
#include "platform/wm/Timer.h"

#include <gtest/gtest.h>

#include "WmFixture.h"
#include "platform/gfx/ColorScheme.h"

namespace {

class TimerTest : public WmTest {
 protected:
  // Steps the loop until pred holds; returns the virtual time then.
  template <class Pred>
  std::uint64_t StepUntil(Pred pred) {
    // The condition is tested before each step, so one that already holds costs no step and no
    // time. It is evaluated again below and must give the same answer when repeated; 1000 steps
    // bound a condition that never comes true.
    for (int i = 0; i < 1000 && !pred(); ++i) app->HandleMessage();
    EXPECT_TRUE(pred());
    return backend.NowMs();
  }
};

TEST_F(TimerTest, FiresEveryIntervalOnVirtualTimeAndSleepsWhenStopped) {
  ShowMain();
  TTimer timer(nullptr);
  std::vector<std::uint64_t> ticks;
  timer.SetInterval(250);
  timer.SetOnTimer({"", [&](TComponent*) { ticks.push_back(backend.NowMs()); }});
  const std::uint64_t start = backend.NowMs();
  StepUntil([&] { return ticks.size() == 3; });
  EXPECT_EQ(ticks, (std::vector<std::uint64_t>{start + 250, start + 500, start + 750}));

  timer.SetEnabled(false);
  const std::uint64_t stopped = backend.NowMs();
  Settle();  // nothing armed: the loop waits for ever instead of spinning
  EXPECT_EQ(backend.NowMs(), stopped);
  EXPECT_EQ(ticks.size(), 3u);
}

TEST_F(TimerTest, TooltipShowsAfterTheHintPauseAndHidesAfterTheHidePause) {
  TestForm* form = ShowMain();
  auto* button = new Probe(form, {10, 10, 40, 40}, "Button");
  // The text before the bar is the tooltip, the text after it the long hint that app->Hint()
  // returns.
  button->SetHint("Recortar|Recorta a sele\xC3\xA7\xC3\xA3o");
  button->SetShowHint(true);
  backend.MoveMouse(button->ClientToScreen({5, 5}));
  const std::uint64_t rested = backend.NowMs();
  const std::uint64_t shown = StepUntil([&] { return app->HintShowing(); });
  EXPECT_EQ(shown - rested, 500u);
  EXPECT_EQ(app->HintText(), "Recortar");
  EXPECT_EQ(app->Hint(), "Recorta a sele\xC3\xA7\xC3\xA3o");
  // HintShowing turns true before the tooltip is on the screen, so wait for one more present
  // before reading a pixel.
  const int presents = backend.PresentCount();
  StepUntil([&] { return backend.PresentCount() > presents; });
  const gfx::Point tip = button->ClientToScreen({5, 5 + 20});  // just below the pointer
  EXPECT_EQ(backend.Screenshot().At(tip.x + 1, tip.y + 1),
            gfx::ToPixel(gfx::ColorScheme::Current().Resolve(gfx::clInfoBk)));
  const std::uint64_t hidden = StepUntil([&] { return !app->HintShowing(); });
  EXPECT_EQ(hidden - shown, 2500u);
  Settle();  // resting on, it does not come back
  EXPECT_FALSE(app->HintShowing());
}

TEST_F(TimerTest, AClickHidesTheTooltipAndControlsWithoutShowHintHaveNone) {
  TestForm* form = ShowMain();
  auto* tipped = new Probe(form, {10, 10, 40, 40}, "Tipped");
  auto* plain = new Probe(form, {100, 10, 140, 40}, "Plain");
  tipped->SetHint("Copiar");
  tipped->SetShowHint(true);
  plain->SetHint("Colar");
  backend.MoveMouse(tipped->ClientToScreen({5, 5}));
  StepUntil([&] { return app->HintShowing(); });
  backend.Click(tipped->ClientToScreen({5, 5}));
  Settle();
  EXPECT_FALSE(app->HintShowing());

  backend.MoveMouse(plain->ClientToScreen({5, 5}));
  Settle();
  EXPECT_FALSE(app->HintShowing());
  // The long hint is still set without ShowHint, and text with no bar is used whole.
  EXPECT_EQ(app->Hint(), "Colar");
}

}  // namespace
