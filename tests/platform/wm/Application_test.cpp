/*
 * Runs the application object and its message loop on a headless display, where the tests play the
 * user: they queue keys, clicks and close requests, let the loop take them, and look at what the
 * forms and handlers recorded. Steps that must happen while a call blocks, such as Run or a
 * message box, are handed to AtIdle beforehand and run from inside that call. Handlers, hooks,
 * grabs and timers live as long as the Registration returned for them, so each test keeps it in a
 * local variable. The tests go from titles and error texts through the loop, input and errors to
 * shutdown and start-up.
 */
#include "platform/wm/Application.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <utility>

#include "WmFixture.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/core/Exception.h"
#include "platform/wm/MessageBox.h"

namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own and is the base of
// the two parameterized suites below.
class ApplicationTest : public WmTest {};

// The directory goes, then only the last extension, so my.tool.bin keeps its inner dot. The first
// letter becomes a capital and the others small, as EDITOR shows.
TEST(ApplicationTitle, IsTheProgramNameCapitalized) {
  backend::HeadlessBackend backend;
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/local/bin/comandos", "Comandos"},
      {"EDITOR.EXE", "Editor"},
      {"./my.tool.bin", "My.tool"},
  };
  for (const auto& [path, title] : cases) {
    TApplication app(backend, path);
    EXPECT_EQ(app.Title(), title) << path;
  }
}

// The last character decides, by its code: letters and digits lie above '.', so a period is added,
// while '!' and ')' lie below it and the text stays as it is. An empty message stays empty.
TEST(ApplicationErrorText, AppendsAPeriodAfterCharactersAboveIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"Arquivo inexistente", "Arquivo inexistente."},
      {"Pronto!", "Pronto!"},
      {"(entre parenteses)", "(entre parenteses)"},
      {"Fim.", "Fim."},
      {"C\xC3\xB3"
       "digo 42",
       "C\xC3\xB3"
       "digo 42."},
      {"", ""},
  };
  for (const auto& [message, shown] : cases)
    EXPECT_EQ(TApplication::ErrorBoxText(message), shown) << message;
}

// The rule differs from the one for the ordinary error box: here only a period at the end prevents
// another, so "Oops!" becomes "Oops!.". An empty message still gets none, just its line break.
TEST(ApplicationLastResort, FormatsKindModuleAddressAndMessage) {
  const std::pair<const char*, const char*> cases[] = {
      {"Stream read error", "Stream read error."},
      {"Done.", "Done."},
      {"Oops!", "Oops!."},
      {"", ""},
  };
  for (const auto& [message, shown] : cases) {
    EXPECT_EQ(
        LastResortText(EReadError(message), "comandos"),
        std::string("Exception EReadError in module comandos at 00000000.\r\n") + shown + "\r\n");
  }
}

// The quit request keeps its place in the queue: A and B, queued earlier, are delivered, and C is
// not. No idle pass happens because the queue never runs empty before the quit is taken.
TEST_F(ApplicationTest, QuitIsTakenAfterTheMessagesQueuedBeforeIt) {
  TestForm* form = ShowMain();
  int idlePasses = 0;
  const Registration idle = app->AddIdleHandler([&] { ++idlePasses; });
  backend.KeyDown('A');
  backend.KeyDown('B');
  app->Terminate();
  backend.KeyDown('C');  // after the quit request: never delivered
  while (!app->Terminated()) app->HandleMessage();
  EXPECT_EQ(form->log, (std::vector<std::string>{"form key 65", "form key 66"}));
  EXPECT_EQ(idlePasses, 0);
}

TEST_F(ApplicationTest, IdlePassRunsOncePerEmptyingThenWaits) {
  TestForm* form = ShowMain();
  int idlePasses = 0;
  const Registration idle = app->AddIdleHandler([&] { ++idlePasses; });
  for (int burst = 1; burst <= 2; ++burst) {
    // Noted before the keys are queued, so that the loop below ends at the first wait after this
    // burst and not because of an earlier one.
    const int waits = backend.IdleWaits();
    backend.KeyDown('A');
    backend.KeyDown('B');
    backend.KeyDown('C');
    while (backend.IdleWaits() == waits) app->HandleMessage();
    EXPECT_EQ(idlePasses, burst);
    // The log is not cleared between bursts, hence 3 entries after the first and 6 after the
    // second.
    EXPECT_EQ(form->log.size(), 3u * burst);
  }
}

// A display that counts the program's questions about the clipboard.
class ClipboardCountingBackend : public backend::HeadlessBackend {
 public:
  // Only counts, then answers as the headless display does, so the program behaves as it would
  // without the counter.
  bool ClipboardHasText() const override {
    ++asked;
    return HeadlessBackend::ClipboardHasText();
  }
  // Mutable because the question it counts is a const method.
  mutable int asked = 0;
};

// Builds its own application instead of using the fixture's, since the counting display has to be
// given to the constructor.
TEST(ApplicationIdlePass, AsksAboutTheClipboardOnlyWhileAFieldIsFocused) {
  ClipboardCountingBackend display;
  TApplication app(display, "comandos");
  const auto settle = [&] {
    const int waits = display.IdleWaits();
    // The bound makes a loop that never comes to rest end the test instead of hanging it.
    for (int i = 0; i < 100000 && display.IdleWaits() == waits; ++i) app.HandleMessage();
  };
  TestForm* form = nullptr;
  app.CreateForm(form);
  auto* field = new Probe(form, {10, 10, 110, 30}, "Field");
  form->Show();
  settle();
  // The field was not made a tab stop, so showing the form leaves it without focus. Without this
  // check, a count of zero would prove nothing about the unfocused case.
  ASSERT_EQ(form->ActiveControl(), nullptr);
  EXPECT_EQ(display.asked, 0);

  form->SetActiveControl(field);
  settle();
  EXPECT_GT(display.asked, 0);
}

TEST_F(ApplicationTest, HooksHandlersAndTimersLastAsLongAsTheirRegistrations) {
  TestForm* form = ShowMain();
  int hooked = 0, idle = 0, ticks = 0;
  // Returning false lets the event go on to the window, which is why the form still logs both keys
  // at the end.
  Registration hook = app->AddMessageHook([&](const backend::Event&) {
    ++hooked;
    return false;
  });
  Registration handler = app->AddIdleHandler([&] { ++idle; });
  Registration timer = app->Timers().Start(10, [&] { ++ticks; });
  backend.KeyDown('A');
  // Pumps until the first tick, with a bound in case the timer never fires.
  for (int i = 0; i < 1000 && ticks == 0; ++i) app->HandleMessage();
  ASSERT_EQ(ticks, 1);
  EXPECT_GT(hooked, 0);
  EXPECT_GT(idle, 0);
  hook.Reset();
  handler.Reset();
  timer.Reset();
  // The counts are taken after the resets, so any later call of a released hook or handler would
  // show as a difference.
  const int hookedBefore = hooked, idleBefore = idle;
  backend.KeyDown('B');
  Settle();  // nothing armed: the loop comes to rest
  EXPECT_EQ(hooked, hookedBefore);
  EXPECT_EQ(idle, idleBefore);
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(form->log.size(), 2u);

  // Those that outlive the application object have nothing left to undo.
  hook = app->AddMessageHook([](const backend::Event&) { return false; });
  handler = app->AddIdleHandler([] {});
  timer = app->Timers().Start(10, [] {});
  // Destroys the application while the three registrations are still held. Their later Reset must
  // not reach into the object that is gone.
  app.reset();
  hook.Reset();
  handler.Reset();
  timer.Reset();
}

TEST_F(ApplicationTest, AnInputGrabSeesKeysAndThePointerFirstInThePlatformsTerms) {
  TestForm* form = ShowMain();
  using K = TInputEvent::Kind;
  std::vector<TInputEvent> seen;
  // Returning true takes the event, so it goes no further. Pointer moves are left out of the
  // record, which is compared entry by entry below.
  Registration grab = app->GrabInput([&](const TInputEvent& e) {
    if (e.kind != K::MouseMove) seen.push_back(e);
    return e.kind == K::KeyDown;  // takes the keys
  });
  // The grab taken last hears first; what it takes the earlier one does not see.
  std::vector<K> first;
  // Taken second, so it hears first. It keeps the key release for itself: four kinds are recorded
  // here, but only three reach the earlier grab.
  Registration later = app->GrabInput([&](const TInputEvent& e) {
    if (e.kind != K::MouseMove) first.push_back(e.kind);
    return e.kind == K::KeyUp;
  });
  // A point in screen coordinates, 20 pixels right of and below the window's corner; the grab is
  // expected to report it as (20, 20).
  const gfx::Point middle = form->BoundsRect().TopLeft() + gfx::Point{20, 20};
  backend.KeyDown('A', backend::kShift, "A");
  backend.KeyUp('A');
  backend.MouseDown(backend::MouseButton::WheelUp, middle);
  backend.MouseUp(backend::MouseButton::WheelUp, middle);  // a notch is its press alone
  backend.MouseDown(backend::MouseButton::Right, middle);
  Settle();
  EXPECT_EQ(first, (std::vector<K>{K::KeyDown, K::KeyUp, K::Wheel, K::MouseDown}));
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].kind, K::KeyDown);
  EXPECT_EQ(seen[0].form, form);
  EXPECT_EQ(seen[0].key, 'A');
  EXPECT_EQ(seen[0].text, "A");
  EXPECT_TRUE(seen[0].shift & ssShift);
  EXPECT_EQ(seen[1].kind, K::Wheel);
  // The display reports the wheel as a button, and the grab sees it as a wheel event with 120, the
  // platform's value for one notch.
  EXPECT_EQ(seen[1].wheelDelta, 120);
  EXPECT_EQ(seen[2].button, TMouseButton::mbRight);
  EXPECT_EQ(seen[2].pos, (gfx::Point{20, 20}));  // in the window's own coordinates
  EXPECT_TRUE(form->log.empty());                // the key taken never reached the window
  backend.MouseUp(backend::MouseButton::Right, middle);
  // With both grabs released, keys reach the window again. The log then holds only B, as A was
  // taken before it got there.
  grab.Reset();
  later.Reset();
  backend.PressKey('B');
  Settle();
  EXPECT_EQ(form->log, std::vector<std::string>{"form key 66"});
}

TEST_F(ApplicationTest, ErrorInAHandlerIsShownAndTheFocusComesBack) {
  TestForm* form = nullptr;
  app->CreateForm(form);
  auto* edit = new Probe(form, {10, 10, 110, 30}, "Edit");
  // Makes the field take the focus when the form is shown. The test needs it focused both to
  // receive the key and to have a focus that can come back.
  edit->SetTabStop(true);
  form->Show();
  Settle();
  ASSERT_TRUE(edit->Focused());
  edit->onKeyDown = [] { throw EInvalidOperation("Falhou"); };

  std::string caption;
  // Starts as the opposite of what is expected, so the check fails if the idle step never runs.
  bool mainEnabledDuringBox = true;
  // Has to be set up before the key is sent: the box runs a loop of its own inside the handling of
  // that key, and Settle returns only once the box has been answered. The step looks at the box
  // while it is open, then closes it with Return.
  AtIdle([&] {
    TCustomForm* box = app->TopModalForm();
    ASSERT_NE(box, nullptr);
    caption = box->Caption();
    mainEnabledDuringBox = form->Enabled();
    backend.PressKey(vk::kReturn);
  });
  backend.PressKey('X');
  Settle();

  // The box carries the application's title. Afterwards the main window must be enabled and active
  // again and the same field focused, or the user could not go on typing.
  EXPECT_EQ(caption, "Comandos");
  EXPECT_FALSE(mainEnabledDuringBox);
  EXPECT_EQ(app->TopModalForm(), nullptr);
  EXPECT_TRUE(form->Enabled());
  EXPECT_EQ(backend.ActiveWindow(), form->Handle());
  EXPECT_TRUE(edit->Focused());
}

// The ways a user ends the program; each ends it once, through the same path.
enum class CloseWay { Call, CloseBox, AltF4, Taskbar };

// GoogleTest calls this to print the parameter, and PrintToStringParamName below builds the test
// names from it. The strings must therefore stay plain letters and digits and follow the order of
// the enumeration.
void PrintTo(CloseWay way, std::ostream* os) {
  constexpr const char* kNames[] = {"Call", "CloseBox", "AltF4", "Taskbar"};  // in the order above
  *os << kNames[static_cast<int>(way)];
}

class CloseTest : public ApplicationTest, public ::testing::WithParamInterface<CloseWay> {};

// The expected list fixes both order and number: one hook call with both windows hidden but still
// alive, then one destruction. A second run of the hook would add an entry and fail.
TEST_P(CloseTest, RunsTheShutdownHookOnceAfterHidingBeforeDestroying) {
  std::vector<std::string> events;
  struct Tracked : TestForm {
    using TestForm::TestForm;
    std::vector<std::string>* events = nullptr;
    // Follows the pointer without a check, so events must be set right after the form is created.
    ~Tracked() override { events->push_back("destroyed"); }
  };
  Tracked* form = nullptr;
  app->CreateForm(form);
  form->events = &events;
  auto* dialog = new TestForm(app.get());
  const Registration hook = app->AddShutdownHook([&] {
    // Reads the handles of both forms, which is only possible because the hook runs before they
    // are destroyed.
    const bool hidden = !backend.IsVisible(form->Handle()) && !backend.IsVisible(dialog->Handle());
    events.push_back(hidden ? "hook, all hidden" : "hook, windows still shown");
  });
  // The step runs inside Run, once the main window is up. The dialog is shown first so that the
  // shutdown has a second window to hide.
  AtIdle([&] {
    dialog->Show();
    switch (GetParam()) {
      case CloseWay::Call:
        form->Close();
        break;
      case CloseWay::CloseBox:
        backend.ClickCloseBox(form->Handle());
        break;
      case CloseWay::AltF4:
        // The key goes to the active window, and the dialog has just been shown, so the main
        // window is activated first.
        backend.Activate(form->Handle());
        backend.PressKey(vk::kF4, backend::kAlt);
        break;
      case CloseWay::Taskbar:
        backend.TaskbarClose();
        break;
    }
  });
  EXPECT_EQ(app->Run(), 0);
  // The form goes with the application, which writes the last entry before the list is compared.
  app.reset();
  EXPECT_EQ(events, (std::vector<std::string>{"hook, all hidden", "destroyed"}));
}

INSTANTIATE_TEST_SUITE_P(EveryWay, CloseTest,
                         ::testing::Values(CloseWay::Call, CloseWay::CloseBox, CloseWay::AltF4,
                                           CloseWay::Taskbar),
                         ::testing::PrintToStringParamName());

TEST_F(ApplicationTest, SessionEndRunsTheOrdinaryShutdown) {
  for (bool bySignal : {true, false}) {
    TestForm* form = nullptr;
    // The old application must go first: the assignment alone would build the new one while the
    // old still existed.
    app.reset();
    app = std::make_unique<TApplication>(backend, "comandos");
    app->CreateForm(form);
    int hooks = 0;
    // Declared after the counter it refers to, so it is released first at the end of each round.
    const Registration hook = app->AddShutdownHook([&] { ++hooks; });
    // Raised from inside the loop, while the application is running. Without a handler, SIGTERM
    // would by default end the whole test program.
    AtIdle([&] {
      if (bySignal)
        std::raise(SIGTERM);
      else
        backend.PostQuit();
    });
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(hooks, 1) << (bySignal ? "SIGTERM" : "lost display");
  }
}

TEST_F(ApplicationTest, WithTheDisplayGoneTheShutdownEndsWhateverItShowsOrPosts) {
  TestForm* form = nullptr;
  app->CreateForm(form);
  std::vector<std::string> events;
  const Registration hook = app->AddShutdownHook([&] {
    // A form released while the windows are hidden posts its freeing; a box waits for an
    // answer that no display will give.
    (new TestForm(app.get()))->Release();
    // Blocks until answered, and nothing here presses a key. The entry after it is reached only if
    // the box gives up by itself once the display is lost.
    MessageBox("Unable to save settings", "Comandos", mtCustom, mbOK);
    events.push_back("box closed");
  });
  // Shows that the shutdown goes on to the remaining hooks after the first one had trouble.
  const Registration nextHook = app->AddShutdownHook([&] { events.push_back("next hook"); });
  AtIdle([&] { backend.LoseDisplay(); });
  EXPECT_EQ(app->Run(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"box closed", "next hook"}));
}

TEST_F(ApplicationTest, ABoxShownAtShutdownAfterTheSessionEndedStillWaitsForItsAnswer) {
  TestForm* form = nullptr;
  app->CreateForm(form);
  // Starts as no answer, so mrOk can only come from the box.
  TModalResult answer = mrNone;
  const Registration hook = app->AddShutdownHook([&] {
    // Must be set up before the box, which blocks the hook. In contrast to the test above, the
    // display is still there after the quit request, so the box has to wait for the key and not
    // close unanswered.
    AtIdle([&] { backend.PressKey(vk::kReturn); });
    answer = MessageBox("Unable to save settings", "Comandos", mtCustom, mbOK);
  });
  AtIdle([&] { backend.PostQuit(); });
  EXPECT_EQ(app->Run(), 0);
  EXPECT_EQ(answer, mrOk);
}

// A back end whose next wait or event fails, as one does that could not take in what the
// display told.
class FailingBackend : public backend::HeadlessBackend {
 public:
  bool failWait = false;
  bool failEvent = false;
  void Wait(int timeoutMs) override {
    // The exchange clears the flag before throwing, so only one call fails. The box that reports
    // the failure needs this same back end to run its loop.
    if (std::exchange(failWait, false)) throw Exception("cannot create window memory");
    HeadlessBackend::Wait(timeoutMs);
  }
  bool NextEvent(backend::Event& e) override {
    if (std::exchange(failEvent, false)) throw Exception("cannot create window memory");
    return HeadlessBackend::NextEvent(e);
  }
};

TEST(ApplicationBackendFailure, IsReportedInABoxAndTheLoopGoesOn) {
  for (const bool inWait : {true, false}) {
    FailingBackend backend;
    TApplication app(backend, "comandos");
    TestForm* form = nullptr;
    app.CreateForm(form);
    form->Show();
    bool boxed = false;
    // Does nothing until a box is open, then notes it and answers it with Return. Being a lasting
    // handler, it works however many idle passes come before the box.
    const Registration answer = app.AddIdleHandler([&] {
      if (!app.TopModalForm()) return;
      boxed = true;
      backend.PressKey(vk::kReturn);
    });
    (inWait ? backend.failWait : backend.failEvent) = true;
    // Bounded, so that a failure which is never reported ends in a failed check and not in an
    // endless loop.
    for (int i = 0; i < 1000 && !boxed; ++i) app.HandleMessage();
    EXPECT_TRUE(boxed) << (inWait ? "waiting" : "taking an event");
    app.ProcessMessages();
    EXPECT_EQ(app.TopModalForm(), nullptr);
  }
}

// The corner is the one expected after restoring the 728 by 480 window: half the space left over
// on each axis, but not below zero. On 1280 by 1024 that is 552 / 2 = 276 and 544 / 2 = 272; on
// 800 by 400 it is 72 / 2 = 36 and, since 480 exceeds 400, 0.
struct StartCase {
  gfx::Size screen;
  gfx::Point normalTopLeft;
};

class StartUpTest : public ApplicationTest, public ::testing::WithParamInterface<StartCase> {};

// Shows the main window as Run does, then runs steps at successive idle passes.
TEST_P(StartUpTest, MaximizedByDefaultRestoringToTheCentredDesignedSize) {
  backend.SetScreenSize(GetParam().screen);
  TestForm* form = nullptr;
  app->CreateForm(form);
  // Only the size should survive: the corner (252, 245) gives way to the centred position. No
  // window state is set, so the maximized start comes from the application.
  form->SetBounds(252, 245, 728, 480);
  form->SetPosition(poScreenCenter);
  TWindowState shownState = wsNormal;
  gfx::Rect shownBounds, restoredBounds;
  // The second step is queued from within the first, so the restore has been handled before the
  // bounds are read again. Terminate then lets Run return.
  AtIdle([&] {
    shownState = form->WindowState();
    shownBounds = form->BoundsRect();
    backend.UserRestore(form->Handle());
    AtIdle([&] {
      restoredBounds = form->BoundsRect();
      app->Terminate();
    });
  });
  app->Run();
  EXPECT_EQ(shownState, wsMaximized);
  EXPECT_EQ(shownBounds, (gfx::Rect{0, 0, GetParam().screen.width, GetParam().screen.height}));
  const gfx::Point p = GetParam().normalTopLeft;
  EXPECT_EQ(restoredBounds, gfx::Rect::FromXYWH(p.x, p.y, 728, 480));
}

INSTANTIATE_TEST_SUITE_P(Screens, StartUpTest,
                         ::testing::Values(StartCase{{1280, 1024}, {276, 272}},
                                           StartCase{{640, 400}, {0, 0}},
                                           StartCase{{800, 400}, {36, 0}}),
                         [](const auto& info) {
                           // Names each case by its screen, for example 1280x1024.
                           const gfx::Size screen = info.param.screen;
                           return std::to_string(screen.width) + "x" +
                                  std::to_string(screen.height);
                         });

TEST_F(ApplicationTest, MinimizedStartRestoresToANormalCentredWindow) {
  // Set before the form is created and shown. The minimized start wins over the maximized state
  // asked for below, and restoring from the taskbar then gives the normal size, not the maximized
  // one.
  app->SetStartupShowCommand(SW_SHOWMINNOACTIVE);
  TestForm* form = nullptr;
  app->CreateForm(form);
  form->SetBounds(252, 245, 728, 480);
  form->SetPosition(poScreenCenter);
  form->SetWindowState(wsMaximized);
  // Both start as the opposite of what is expected, so the checks fail if the idle step is
  // skipped.
  backend::ShowState shown = backend::ShowState::Normal;
  bool onScreen = true;
  AtIdle([&] {
    shown = backend.State(form->Handle());
    onScreen = backend.IsOnScreen(form->Handle());
    backend.TaskbarRestore();
    AtIdle([&] { app->Terminate(); });
  });
  app->Run();
  EXPECT_EQ(shown, backend::ShowState::Minimized);
  EXPECT_FALSE(onScreen);
  EXPECT_EQ(form->WindowState(), wsNormal);
  EXPECT_EQ(form->BoundsRect(), gfx::Rect::FromXYWH(276, 272, 728, 480));
}

TEST_F(ApplicationTest, LastResortErrorShowsItsBoxAndGivesExitCodeOne) {
  std::string caption;
  // Prepared first because ShowLastResortError blocks until its box is answered.
  AtIdle([&] {
    caption = app->TopModalForm()->Caption();
    backend.PressKey(vk::kReturn);
  });
  // Capturing has to begin before the call. The error output ends its lines with a bare line feed,
  // unlike the carriage return and line feed in the text tested earlier.
  testing::internal::CaptureStderr();
  EXPECT_EQ(ShowLastResortError(EReadError("Bad")), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Exception EReadError in module comandos at 00000000.\nBad.\n");
  EXPECT_EQ(caption, "Application Error");
}

}  // namespace
