/*
 * Drives the in-memory back end from both sides: as the program that creates, shows and draws
 * windows, and as the user, window manager and desktop that click, type, minimize and resize. What
 * results is read from its event queue and from queries such as the stacking order or a
 * screenshot. Queue, pointer, held buttons and clock carry over from one step to the next, so the
 * order of statements matters. Tests drain the queue after setting up, so that the next comparison
 * sees just the step under test.
 */
#include "platform/backend/headless/HeadlessBackend.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "platform/backend/VirtualKeys.h"

namespace backend {
namespace {

using E = EventType;

// What a test usually needs of an event: its kind and its window.
struct Seen {
  EventType type;
  WindowId window;
  friend bool operator==(const Seen&, const Seen&) = default;
  // Lets googletest print a mismatch readably; the kind appears as its number.
  friend std::ostream& operator<<(std::ostream& os, const Seen& s) {
    return os << "{" << static_cast<int>(s.type) << ", " << s.window << "}";
  }
};

// Takes events until NextEvent returns false, leaving the queue empty. Calling it, or Drain, and
// ignoring the result discards what the set-up caused.
std::vector<Event> DrainEvents(HeadlessBackend& b) {
  std::vector<Event> events;
  for (Event e; b.NextEvent(e);) events.push_back(e);
  return events;
}

std::vector<Seen> Drain(HeadlessBackend& b) {
  std::vector<Seen> seen;
  for (const Event& e : DrainEvents(b)) seen.push_back({e.type, e.window});
  return seen;
}

WindowParams Params(WindowKind kind, gfx::Rect bounds, WindowId owner = kNoWindow) {
  WindowParams p;
  p.kind = kind;
  p.bounds = bounds;
  p.owner = owner;
  return p;
}

// A tool window that draws its own caption, 10 high inside a border of 3.
WindowParams Captioned(gfx::Rect bounds) {
  WindowParams p = Params(WindowKind::Utility, bounds);
  p.captionInset = 3;
  p.captionHeight = 10;
  return p;
}

// Lends the part, fills what was lent.
gfx::PixelView Fill(HeadlessBackend& b, WindowId w, gfx::Rect part, gfx::Pixel p) {
  // The view may be smaller than the part asked for, since Surface cuts it to the window, so the
  // loop goes by the view's own size.
  const gfx::PixelView v = b.Surface(w, part);
  for (int y = 0; y < v.height; ++y) std::fill_n(v.Row(y), v.width, p);
  return v;
}

class HeadlessBackendTest : public ::testing::Test {
 protected:
  // The pointer starts on the desktop, away from the windows the tests make.
  HeadlessBackendTest() { b_.MoveMouse({1000, 900}); }

  // Googletest builds a new fixture for each test, so windows, clock and counters start afresh.
  HeadlessBackend b_;
};

TEST_F(HeadlessBackendTest, ShowingActivatesAndHidingHandsActivationBack) {
  const WindowId main = b_.CreateWindow(Params(WindowKind::Normal, {0, 0, 400, 300}));
  const WindowId dialog = b_.CreateWindow(Params(WindowKind::Dialog, {50, 50, 250, 200}, main));
  const WindowId box = b_.CreateWindow(Params(WindowKind::Dialog, {60, 60, 160, 120}, main));
  const WindowId menu = b_.CreateWindow(Params(WindowKind::DropdownMenu, {0, 20, 100, 120}));

  b_.Show(main, ShowState::Normal, true);
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::Expose, main}, {E::Activated, main}}));
  b_.Show(dialog, ShowState::Normal, true);
  b_.Show(box, ShowState::Normal, true);
  // The window losing activation is told before the one gaining it, and a newly shown window hears
  // that it must paint before either.
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::Expose, dialog},
                                          {E::Deactivated, main},
                                          {E::Activated, dialog},
                                          {E::Expose, box},
                                          {E::Deactivated, dialog},
                                          {E::Activated, box}}));

  // Menus are override-redirect: shown on top, never active.
  b_.Show(menu, ShowState::Normal, true);
  EXPECT_EQ(b_.ActiveWindow(), box);
  EXPECT_EQ(b_.StackingOrder(), (std::vector<WindowId>{main, dialog, box, menu}));
  b_.Hide(menu);
  Drain(b_);

  // The most recently active window still on screen takes over, not simply the owner.
  b_.Hide(box);
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::Deactivated, box}, {E::Activated, dialog}}));
  b_.DestroyWindow(dialog);  // a window that is gone hears nothing
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::Activated, main}}));
}

TEST_F(HeadlessBackendTest, ClickingAManagedWindowRaisesAndActivatesIt) {
  const WindowId main = b_.CreateWindow(Params(WindowKind::Normal, {0, 0, 400, 300}));
  // The windows overlap on purpose: (350, 100) lies in main and dialog, (210, 260) in main and
  // bar, so the stacking order decides who is hit.
  const WindowId dialog = b_.CreateWindow(Params(WindowKind::Dialog, {300, 0, 500, 200}, main));
  const WindowId bar = b_.CreateWindow(Params(WindowKind::Utility, {200, 250, 450, 300}));
  b_.Show(main, ShowState::Normal, true);
  b_.Show(dialog, ShowState::Normal, false);
  b_.Show(bar, ShowState::Normal, false);
  Drain(b_);

  b_.Click({210, 260});
  EXPECT_EQ(b_.ActiveWindow(), bar);
  // Raising the main window keeps the window it owns above it.
  b_.Click({10, 10});
  EXPECT_EQ(b_.ActiveWindow(), main);
  // Main rises above bar and takes dialog along, although dialog itself was not clicked.
  EXPECT_EQ(b_.StackingOrder(), (std::vector<WindowId>{bar, main, dialog}));
  EXPECT_EQ(b_.WindowAt({350, 100}), dialog);
}

TEST_F(HeadlessBackendTest, MaximizedFillsTheScreenAndRestoresToItsNormalBounds) {
  b_.SetScreenSize({800, 600});
  const gfx::Rect normal{36, 60, 764, 540};
  const WindowId main = b_.CreateWindow(Params(WindowKind::Normal, normal));
  b_.Show(main, ShowState::Maximized, true);
  const std::vector<Event> events = DrainEvents(b_);
  // The order matters to a program: first the new state, then the new bounds, then what to paint.
  // The fourth event is counted but not examined.
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].type, E::StateChanged);
  EXPECT_EQ(events[0].state, ShowState::Maximized);
  EXPECT_EQ(events[1].type, E::Configure);
  EXPECT_EQ(events[1].rect, (gfx::Rect{0, 0, 800, 600}));
  EXPECT_EQ(events[2].type, E::Expose);
  EXPECT_EQ(events[2].rect, (gfx::Rect{0, 0, 800, 600}));
  EXPECT_EQ(b_.Surface(main, {700, 0, 900, 10}).width, 100);  // cut at the right edge

  // Bounds set while maximized are what restoring gives back.
  const gfx::Rect moved{10, 10, 738, 490};
  b_.SetBounds(main, moved);
  EXPECT_EQ(b_.Bounds(main), (gfx::Rect{0, 0, 800, 600}));
  b_.UserRestore(main);
  EXPECT_EQ(b_.State(main), ShowState::Normal);
  EXPECT_EQ(b_.Bounds(main), moved);
  // Surface takes window coordinates. The restored window is 738 - 10 = 728 wide, so a part
  // starting at 700 keeps 28 columns.
  EXPECT_EQ(b_.Surface(main, {700, 0, 900, 10}).width, 28);

  // A maximized window follows the screen.
  b_.UserMaximize(main);
  b_.SetScreenSize({1024, 768});
  EXPECT_EQ(b_.Bounds(main), (gfx::Rect{0, 0, 1024, 768}));
}

TEST_F(HeadlessBackendTest, OwnedWindowsMinimizeAndRestoreWithTheirOwner) {
  const WindowId main = b_.CreateWindow(Params(WindowKind::Normal, {0, 0, 400, 300}));
  const WindowId dialog = b_.CreateWindow(Params(WindowKind::Dialog, {50, 50, 250, 200}, main));
  // Owned by dialog, not by main, so minimizing and restoring must follow the chain of owners over
  // two steps.
  const WindowId bar = b_.CreateWindow(Params(WindowKind::Utility, {0, 320, 200, 350}, dialog));
  b_.Show(main, ShowState::Maximized, true);
  b_.Show(dialog, ShowState::Normal, true);
  b_.Show(bar, ShowState::Normal, false);
  Drain(b_);

  b_.UserMinimize(main);
  // Deactivated goes to dialog, which was shown last with activation. The leave goes to main
  // because, once maximized, it lay under the pointer waiting at (1000, 900).
  EXPECT_EQ(Drain(b_),
            (std::vector<Seen>{
                {E::StateChanged, main}, {E::Deactivated, dialog}, {E::MouseLeave, main}}));
  // Visible means shown by the program and stays true while minimized; the stacking order lists
  // what is really on the screen.
  EXPECT_TRUE(b_.IsVisible(main));
  EXPECT_TRUE(b_.IsVisible(dialog));
  EXPECT_TRUE(b_.StackingOrder().empty());
  EXPECT_EQ(b_.ActiveWindow(), kNoWindow);

  // Restoring from the taskbar gives back the state before, with everything it owns.
  EXPECT_EQ(b_.TaskbarWindow(), main);
  b_.TaskbarRestore();
  EXPECT_EQ(b_.State(main), ShowState::Maximized);
  EXPECT_EQ(b_.StackingOrder(), (std::vector<WindowId>{main, dialog, bar}));
  // Windows are exposed from the bottom up, and activation goes to main, the window restored, even
  // though dialog had it before.
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::StateChanged, main},
                                          {E::Expose, main},
                                          {E::Expose, dialog},
                                          {E::Expose, bar},
                                          {E::Activated, main}}));
}

TEST_F(HeadlessBackendTest, AMinimizedStartRestoresToTheNormalBounds) {
  const gfx::Rect normal{276, 272, 1004, 752};
  const WindowId main = b_.CreateWindow(Params(WindowKind::Normal, normal));
  b_.Show(main, ShowState::Minimized, false);
  EXPECT_FALSE(b_.IsOnScreen(main));
  EXPECT_EQ(b_.TaskbarWindow(), main);
  b_.TaskbarRestore();
  // No maximized state came before the minimized one, so restoring gives Normal. It also activates
  // the window, although Show was told not to.
  EXPECT_EQ(b_.State(main), ShowState::Normal);
  EXPECT_EQ(b_.Bounds(main), normal);
  EXPECT_EQ(b_.ActiveWindow(), main);
}

TEST_F(HeadlessBackendTest, CloseBoxAndTaskbarCloseAskTheWindowToClose) {
  const WindowId main = b_.CreateWindow(Params(WindowKind::Normal, {0, 0, 400, 300}));
  const WindowId menu = b_.CreateWindow(Params(WindowKind::DropdownMenu, {0, 0, 100, 100}));
  b_.Show(main, ShowState::Normal, true);
  b_.Show(menu, ShowState::Normal, false);
  Drain(b_);
  b_.ClickCloseBox(main);
  b_.ClickCloseBox(menu);  // nothing a manager decorates
  b_.TaskbarClose();
  // One request comes from the close box and one from the taskbar. Closing is left to the program:
  // after the first request main is still there to get the second.
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::CloseRequest, main}, {E::CloseRequest, main}}));
}

TEST_F(HeadlessBackendTest, PointerEventsGoToTheWindowOnTopOrToTheGrab) {
  const WindowId a = b_.CreateWindow(Params(WindowKind::Normal, {0, 0, 200, 200}));
  const WindowId b = b_.CreateWindow(Params(WindowKind::Utility, {100, 100, 300, 300}));
  b_.Show(a, ShowState::Normal, true);
  b_.Show(b, ShowState::Normal, false);
  Drain(b_);

  // The point lies in both windows and b, shown later, is on top. Its corner is at (100, 100),
  // hence the position (50, 50) in the window.
  b_.MoveMouse({150, 150});
  const std::vector<Event> moved = DrainEvents(b_);
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0].window, b);
  EXPECT_EQ(moved[0].pos, (gfx::Point{50, 50}));
  EXPECT_EQ(moved[0].screenPos, (gfx::Point{150, 150}));

  b_.MoveMouse({50, 50});
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::MouseLeave, b}, {E::MouseMove, a}}));
  b_.MoveMouse({500, 500});  // the desktop
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::MouseLeave, a}}));

  // Now a is above b, so the point that went to b before goes to a. No leave comes first, as the
  // pointer was on the desktop.
  b_.SetTopmost(a, true);
  b_.MoveMouse({150, 150});
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::MouseMove, a}}));

  // An explicit grab takes every pointer event, wherever the pointer is.
  b_.GrabPointer(b);
  // The pointer was over a when b took the grab, so a is told that it lost it, without any motion.
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::MouseLeave, a}}));
  b_.Click({10, 10});
  const std::vector<Event> grabbed = DrainEvents(b_);
  // A click is a move, a press and a release. Positions stay relative to b even outside it: 10 -
  // 100 = -90.
  ASSERT_EQ(grabbed.size(), 3u);
  for (const Event& e : grabbed) EXPECT_EQ(e.window, b);
  EXPECT_EQ(grabbed[0].pos, (gfx::Point{-90, -90}));
  EXPECT_EQ(b_.ActiveWindow(), a);  // the manager sees no click under a grab
  b_.UngrabPointer();
  b_.MoveMouse({20, 20});
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::MouseMove, a}}));

  // Hiding the grabbing window ends the grab.
  b_.GrabPointer(b);
  b_.Hide(b);
  EXPECT_EQ(b_.GrabWindow(), kNoWindow);
}

TEST_F(HeadlessBackendTest, APressedButtonKeepsThePointerWithItsWindowUntilReleased) {
  const WindowId a = b_.CreateWindow(Params(WindowKind::Normal, {0, 0, 200, 200}));
  const WindowId b = b_.CreateWindow(Params(WindowKind::Normal, {300, 0, 500, 200}));
  b_.Show(a, ShowState::Normal, true);
  b_.Show(b, ShowState::Normal, false);
  b_.MouseDown(MouseButton::Left, gfx::Point{50, 50});
  Drain(b_);

  b_.MoveMouse({400, 50});
  std::vector<Event> events = DrainEvents(b_);
  ASSERT_EQ(events.size(), 2u);
  // The pointer is over b now, yet a, where the button went down, hears both that the pointer left
  // it and the motion that follows.
  EXPECT_EQ((Seen{events[0].type, events[0].window}), (Seen{E::MouseLeave, a}));
  EXPECT_EQ((Seen{events[1].type, events[1].window}), (Seen{E::MouseMove, a}));
  EXPECT_EQ(events[1].shift, std::uint32_t{kLeftButton});

  b_.MouseUp(MouseButton::Left);
  events = DrainEvents(b_);
  // The release ends the hold but does not tell b that the pointer is over it; b hears of that
  // with the next motion. The shift state is that after the release, so the button is gone from
  // it.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].window, a);
  EXPECT_EQ(events[0].shift, 0u);
  b_.MoveMouse({410, 50});
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::MouseMove, b}}));
}

TEST_F(HeadlessBackendTest, AWindowAppearingUnderThePointerTakesItFromTheOneBelow) {
  const WindowId main = b_.CreateWindow(Params(WindowKind::Normal, {0, 0, 400, 300}));
  const WindowId tip = b_.CreateWindow(Params(WindowKind::Tooltip, {40, 40, 120, 60}));
  b_.Show(main, ShowState::Normal, true);
  b_.MoveMouse({50, 50});
  Drain(b_);
  b_.Show(tip, ShowState::Normal, false);
  // Main hears the leave without the pointer having moved. The tooltip gets no mouse event until
  // it does move.
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::Expose, tip}, {E::MouseLeave, main}}));
}

// What a drag tells: the kind, the window and where in it.
struct SeenAt {
  EventType type;
  WindowId window;
  gfx::Point pos;
  friend bool operator==(const SeenAt&, const SeenAt&) = default;
  friend std::ostream& operator<<(std::ostream& os, const SeenAt& s) {
    return os << "{" << static_cast<int>(s.type) << ", " << s.window << ", " << s.pos.x << ","
              << s.pos.y << "}";
  }
};

// Drops the Configure and Expose events that moving the icon and uncovering windows may cause.
// Other kinds are kept, so an ordinary mouse event during a drag makes a comparison fail.
std::vector<SeenAt> DrainDrag(HeadlessBackend& b) {
  std::vector<SeenAt> seen;
  for (const Event& e : DrainEvents(b))
    if (e.type != E::Configure && e.type != E::Expose) seen.push_back({e.type, e.window, e.pos});
  return seen;
}

TEST_F(HeadlessBackendTest, ADragTellsTheWindowUnderThePointerInItsCoordinatesAndDropsThere) {
  const WindowId a = b_.CreateWindow(Params(WindowKind::Normal, {0, 0, 200, 200}));
  const WindowId b = b_.CreateWindow(Params(WindowKind::Normal, {300, 0, 500, 200}));
  const WindowId icon = b_.CreateWindow(Params(WindowKind::Utility, {0, 0, 60, 30}));
  for (const WindowId w : {a, b, icon}) b_.Show(w, ShowState::Normal, false);
  // The icon covers only y 0 to 30 here, so the press lands on a.
  b_.MouseDown(MouseButton::Left, gfx::Point{50, 50});
  Drain(b_);

  // The icon, held at its hotspot, comes under the pointer; it is never the window under it.
  b_.StartDrag(a, {icon, {10, 5}});
  // The hotspot (10, 5) is kept under the pointer at (50, 50), which puts the icon's corner at
  // (40, 45).
  EXPECT_EQ(b_.Bounds(icon), (gfx::Rect{40, 45, 100, 75}));
  EXPECT_EQ(DrainDrag(b_), (std::vector<SeenAt>{{E::DragEnter, a, {50, 50}}}));
  b_.MoveMouse({60, 70});
  EXPECT_EQ(DrainDrag(b_), (std::vector<SeenAt>{{E::DragMove, a, {60, 70}}}));
  b_.MoveMouse({350, 20});
  // Both events carry the new pointer position, each in its own window's coordinates: 350 is still
  // 350 in a, but 350 - 300 = 50 in b.
  EXPECT_EQ(DrainDrag(b_),
            (std::vector<SeenAt>{{E::DragLeave, a, {350, 20}}, {E::DragEnter, b, {50, 20}}}));
  b_.MoveMouse({250, 20});  // the desktop
  EXPECT_EQ(DrainDrag(b_), (std::vector<SeenAt>{{E::DragLeave, b, {-50, 20}}}));
  // Other buttons are not told while it lasts; the left one's release drops.
  b_.Click({320, 30}, MouseButton::Right);
  EXPECT_EQ(DrainDrag(b_), (std::vector<SeenAt>{{E::DragEnter, b, {20, 30}}}));
  b_.MouseUp(MouseButton::Left, gfx::Point{330, 40});
  // Releasing at a new point moves there first, so b gets a DragMove before the drop.
  EXPECT_EQ(DrainDrag(b_),
            (std::vector<SeenAt>{{E::DragMove, b, {30, 40}}, {E::DragDrop, b, {30, 40}}}));
  EXPECT_FALSE(b_.Dragging());
  b_.MoveMouse({440, 140});  // off the icon, which stays where it was dropped
  // The drop left the icon at (320, 35), under the pointer. With the drag over it takes part in
  // ordinary pointer events again, so it hears the leave.
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::MouseLeave, icon}, {E::MouseMove, b}}));

  // Released over none of our windows, it drops there too; begun with the button up, at once.
  b_.Hide(icon);
  b_.MoveMouse({340, 40});
  Drain(b_);
  b_.StartDrag(b, {});
  EXPECT_EQ(DrainDrag(b_),
            (std::vector<SeenAt>{{E::DragEnter, b, {40, 40}}, {E::DragDrop, b, {40, 40}}}));
  b_.MouseDown(MouseButton::Left, gfx::Point{250, 250});
  Drain(b_);
  b_.StartDrag(b, {});
  b_.MouseUp(MouseButton::Left);
  // The pointer is on the desktop, so there was no window to enter: just the drop comes, with
  // kNoWindow and a zero position.
  EXPECT_EQ(DrainDrag(b_), (std::vector<SeenAt>{{E::DragDrop, kNoWindow, {}}}));
}

TEST_F(HeadlessBackendTest, ADragKeepsItsIconsCaptionOnTheWorkAreaAndCancelsWithoutAWord) {
  const WindowId a = b_.CreateWindow(Params(WindowKind::Normal, {0, 0, 200, 200}));
  // Its caption 3 in: the window's top goes no higher than 21.
  const WindowId icon = b_.CreateWindow(Captioned({0, 0, 60, 30}));
  b_.Show(a, ShowState::Normal, true);
  b_.SetWorkArea({0, 24, 1280, 1024});
  b_.MouseDown(MouseButton::Left, gfx::Point{50, 50});
  b_.StartDrag(a, {icon, {20, 8}});
  b_.MoveMouse({30, 2});
  // The hotspot alone would put the top at 2 - 8 = -6. The caption begins 3 below the window's top
  // and must not go above the work area's 24, so the top stops at 24 - 3 = 21. The left edge is
  // free: 30 - 20 = 10.
  EXPECT_EQ(b_.Bounds(icon), (gfx::Rect{10, 21, 70, 51}));
  // A grab asked for meanwhile holds once the drag is over.
  b_.GrabPointer(a);
  Drain(b_);
  b_.CancelDrag();
  // Neither the window under the pointer nor the one that began the drag is told of the
  // cancellation.
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{}));
  b_.MouseUp(MouseButton::Left, gfx::Point{900, 900});
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::MouseLeave, a}, {E::MouseMove, a}, {E::MouseUp, a}}));
}

TEST_F(HeadlessBackendTest, AResizeFollowsThePointerFromTheEdgesPressedUntilTheRelease) {
  WindowParams params = Captioned({100, 100, 300, 200});
  params.minSize = {50, 40};
  const WindowId w = b_.CreateWindow(params);
  b_.Show(w, ShowState::Normal, true);
  b_.SetWorkArea({0, 24, 1280, 1024});
  b_.MouseDown(MouseButton::Left, gfx::Point{101, 101});
  Drain(b_);
  // The last argument is where in the window the press was, (101, 101) less its corner (100, 100).
  // Keeping that offset stops the edges from jumping to the pointer.
  b_.BeginResize(w, kResizeLeft | kResizeTop, {1, 1});
  b_.MoveMouse({81, 91});
  // The pressed edges go to 81 - 1 = 80 and 91 - 1 = 90; the right and bottom edges stay.
  EXPECT_EQ(b_.Bounds(w), (gfx::Rect{80, 90, 300, 200}));
  b_.MoveMouse({281, 191});  // never below its minimum size
  // The pointer alone would give a left edge of 280 and a top of 190, leaving 20 by 10. The moving
  // edges stop instead at 300 - 50 = 250 and 200 - 40 = 160.
  EXPECT_EQ(b_.Bounds(w), (gfx::Rect{250, 160, 300, 200}));
  b_.MoveMouse({81, 5});  // its caption stays on the work area: it moves down instead
  // The pointer asks for a top of 4, which makes the window 196 high. The caption allows no top
  // above 21, so the window keeps that height and shifts down by 17, which takes the bottom from
  // 200 to 217.
  EXPECT_EQ(b_.Bounds(w), (gfx::Rect{80, 21, 300, 217}));
  // No motion is told meanwhile (the window may move off the pointer); the release comes as ever.
  std::vector<Seen> seen;
  // Drains all events but keeps just the pointer ones, as the resize brings others of its own.
  for (const Seen& e : Drain(b_))
    if (e.type == E::MouseMove || e.type == E::MouseUp || e.type == E::MouseDown) seen.push_back(e);
  EXPECT_EQ(seen, (std::vector<Seen>{}));
  b_.MouseUp(MouseButton::Left);
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::MouseUp, w}}));
  b_.MoveMouse({120, 120});
  EXPECT_EQ(b_.Bounds(w), (gfx::Rect{80, 21, 300, 217}));
}

TEST_F(HeadlessBackendTest, KeysGoToTheActiveWindowWithTheModifiersHeld) {
  const WindowId main = b_.CreateWindow(Params(WindowKind::Normal, {0, 0, 400, 300}));
  b_.PressKey('X');  // no active window: nobody hears it
  EXPECT_EQ(b_.PendingEvents(), 0u);
  b_.Show(main, ShowState::Normal, true);
  Drain(b_);

  // The modifier is pressed and released as a key of its own around the X, which makes four
  // events.
  b_.PressKey('X', kCtrl);
  const std::vector<Event> events = DrainEvents(b_);
  ASSERT_EQ(events.size(), 4u);
  const std::pair<EventType, std::uint16_t> order[] = {{E::KeyDown, vk::kControl},
                                                       {E::KeyDown, std::uint16_t{'X'}},
                                                       {E::KeyUp, std::uint16_t{'X'}},
                                                       {E::KeyUp, vk::kControl}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(events[i].window, main);
    EXPECT_EQ(events[i].type, order[i].first);
    EXPECT_EQ(events[i].key, order[i].second);
    // The modifiers are those after the event: Control's own press already carries kCtrl, its
    // release no longer does.
    EXPECT_EQ(events[i].shift, i < 3 ? std::uint32_t{kCtrl} : 0u);
    EXPECT_EQ(events[i].text, "");
  }

  b_.KeyDown(vk::kRight);
  // A second press with no release between counts as the key repeating.
  b_.KeyDown(vk::kRight);
  const std::vector<Event> held = DrainEvents(b_);
  ASSERT_EQ(held.size(), 2u);
  EXPECT_FALSE(held[0].repeat);
  EXPECT_TRUE(held[1].repeat);
}

TEST_F(HeadlessBackendTest, KeysAndTextCarryWhatTheInputMethodWouldMake) {
  const WindowId main = b_.CreateWindow(Params(WindowKind::Normal, {0, 0, 400, 300}));
  b_.Show(main, ShowState::Normal, true);
  Drain(b_);

  struct PressCase {
    std::uint16_t key;
    std::uint32_t shift;
    const char* text;
  };
  const PressCase presses[] = {{'A', 0, "a"},        {'A', kShift, "A"}, {'5', 0, "5"},
                               {vk::kSpace, 0, " "}, {'A', kCtrl, ""},   {'A', kAlt, ""},
                               {vk::kDelete, 0, ""}};
  for (const PressCase& c : presses) {
    b_.PressKey(c.key, c.shift);
    std::string text;
    // A shifted press also brings Shift's own key event, so the text is taken from the event of
    // the key under test.
    for (const Event& e : DrainEvents(b_))
      if (e.type == E::KeyDown && e.key == c.key) text = e.text;
    EXPECT_EQ(text, c.text) << c.key << " " << c.shift;
  }

  b_.TypeText("Ç\xFFã\tz");
  std::vector<std::tuple<std::uint16_t, std::uint32_t, std::string>> typed;
  for (const Event& e : DrainEvents(b_))
    if (e.type == E::KeyDown) typed.emplace_back(e.key, e.shift, e.text);
  // Characters outside ASCII come with key 0 and just their text. The byte 0xFF cannot occur in
  // UTF-8 and becomes one U+FFFD without harming its neighbours. Tab is the other way round, a key
  // without text.
  EXPECT_EQ(typed,
            (std::vector<std::tuple<std::uint16_t, std::uint32_t, std::string>>{
                {0, 0, "Ç"}, {0, 0, "\uFFFD"}, {0, 0, "ã"}, {vk::kTab, 0, ""}, {'Z', 0, "z"}}));
  b_.TypeText("A");
  const std::vector<Event> upper = DrainEvents(b_);
  // Typed text puts Shift in the event's state but sends no key event for Shift itself, unlike
  // PressKey, so there are just a press and a release.
  ASSERT_EQ(upper.size(), 2u);
  EXPECT_EQ(upper[0].key, 'A');
  EXPECT_EQ(upper[0].shift, std::uint32_t{kShift});
}

TEST_F(HeadlessBackendTest, ClipboardFollowsItsOwner) {
  EXPECT_FALSE(b_.ClipboardHasText());
  EXPECT_EQ(b_.ClipboardText(), std::nullopt);

  b_.SetClipboardText("recortado");
  EXPECT_TRUE(b_.OwnsClipboard());
  EXPECT_EQ(b_.ClipboardText(), "recortado");

  b_.SetExternalClipboard("de fora");
  EXPECT_FALSE(b_.OwnsClipboard());
  EXPECT_EQ(b_.ClipboardText(), "de fora");

  b_.ClearClipboard();
  EXPECT_FALSE(b_.ClipboardHasText());
  EXPECT_EQ(b_.ClipboardText(), std::nullopt);
  // Setting, losing to another program and clearing each tell one change, and none belongs to a
  // window.
  EXPECT_EQ(Drain(b_), (std::vector<Seen>{{E::ClipboardChanged, kNoWindow},
                                          {E::ClipboardChanged, kNoWindow},
                                          {E::ClipboardChanged, kNoWindow}}));

  // Another program offering more than we take in: text is there, but none is copied.
  b_.SetExternalClipboard(std::string(HeadlessBackend::kMaxClipboardBytes + 1, 'a'));
  EXPECT_TRUE(b_.ClipboardHasText());
  EXPECT_EQ(b_.ClipboardText(), std::nullopt);
}

TEST_F(HeadlessBackendTest, WaitMovesTheVirtualClockOnlyWhenNothingIsPending) {
  const std::uint64_t start = b_.NowMs();
  b_.Wait(500);
  EXPECT_EQ(b_.NowMs(), start + 500);
  b_.Wait(-1);  // would block for ever: returns, and counts it
  EXPECT_EQ(b_.IdleWaits(), 1);
  EXPECT_EQ(b_.NowMs(), start + 500);

  b_.Wake();
  // The wake is still pending, so this wait returns at once and the clock stays.
  b_.Wait(2500);
  b_.Wait(-1);
  EXPECT_EQ(b_.NowMs(), start + 500);
  EXPECT_EQ(b_.IdleWaits(), 2);  // the wake was used up by the first wait

  b_.AdvanceTime(150);
  b_.PostQuit();
  b_.Wait(750);
  // Unlike a wake, a queued event is not used up by waiting: both waits return for the same Quit,
  // and neither moves the clock or counts as idle.
  b_.Wait(-1);
  EXPECT_EQ(b_.NowMs(), start + 650);
  EXPECT_EQ(b_.IdleWaits(), 2);
  Event quit;
  ASSERT_TRUE(b_.NextEvent(quit));
  EXPECT_EQ(quit.type, E::Quit);
  // Events are stamped with the virtual clock: 500 waited and 150 advanced.
  EXPECT_EQ(quit.timeMs, start + 650);
}

TEST_F(HeadlessBackendTest, ScreenshotShowsPresentedPixelsInStackingOrder) {
  b_.SetScreenSize({300, 200});
  const WindowId a = b_.CreateWindow(Params(WindowKind::Normal, {0, 0, 200, 150}));
  const WindowId b = b_.CreateWindow(Params(WindowKind::Dialog, {100, 50, 250, 250}, a));
  b_.Show(a, ShowState::Normal, true);
  b_.Show(b, ShowState::Normal, true);
  Fill(b_, a, {0, 0, 200, 150}, 0x00FF0000);  // the alpha byte is not the screen's business
  b_.Present(a);
  Fill(b_, b, {0, 0, 150, 200}, 0xFF0000FF);

  // Drawn but not presented yet: b shows what it had.
  gfx::Bitmap shot = b_.Screenshot();
  EXPECT_EQ(shot.At(10, 10), 0xFFFF0000);
  // Opaque black, which b has before its first Present, hides a here.
  EXPECT_EQ(shot.At(150, 100), 0xFF000000);
  EXPECT_EQ(shot.At(280, 10), HeadlessBackend::kDesktopColor);

  // Forgets a's Present, so that the counts below concern b.
  b_.ResetPresentCounters();
  b_.Present(b);
  const gfx::PixelView corner = Fill(b_, b, {140, 190, 400, 400}, 0xFF0000FF);
  EXPECT_EQ(corner.width, 10);  // cut to the window
  EXPECT_EQ(corner.height, 10);
  b_.Present(b);
  EXPECT_EQ(b_.PresentCount(), 2);
  // Present counts the area lent since the one before: first the whole window of 150 by 200, then
  // the 10 by 10 corner.
  EXPECT_EQ(b_.PresentedArea(), 150 * 200 + 100);
  shot = b_.Screenshot();
  EXPECT_EQ(shot.At(150, 100), 0xFF0000FF);
  // The column just left of b's edge at x = 100, where a still shows.
  EXPECT_EQ(shot.At(99, 100), 0xFFFF0000);
  // A window's image holds its own pixels, even where another window covers them.
  EXPECT_EQ(b_.WindowImage(a).At(150, 100), 0xFFFF0000);

  b_.UserMinimize(a);  // takes b along
  EXPECT_EQ(b_.Screenshot().At(150, 100), HeadlessBackend::kDesktopColor);

  const std::string path = ::testing::TempDir() + "headless_screenshot.png";
  b_.SaveScreenshot(path);
  std::ifstream file(path, std::ios::binary);
  std::string signature(8, '\0');
  file.read(signature.data(), 8);
  EXPECT_EQ(signature, "\x89PNG\r\n\x1A\n");
  std::remove(path.c_str());
}

TEST_F(HeadlessBackendTest, APopupIsPlacedByARectangleOfItsParentWindow) {
  const WindowId main = b_.CreateWindow(Params(WindowKind::Normal, {100, 100, 600, 500}));
  const WindowId menu = b_.CreateWindow(Params(WindowKind::PopupMenu, {}, main));
  const WindowId submenu = b_.CreateWindow(Params(WindowKind::PopupMenu, {}, main));
  b_.PlacePopup(menu, main, {80, 60}, {{10, 20, 30, 40}, PopupAlign::Start, PopupAlign::After});
  // The anchor is at (110, 120) to (130, 140) on the screen. Start lines up the left edges at 110,
  // and After puts the menu's top at the anchor's bottom, 140.
  EXPECT_EQ(b_.Bounds(menu), (gfx::Rect{110, 140, 190, 200}));
  // A submenu's parent is the menu, its anchor the item there.
  b_.PlacePopup(submenu, menu, {50, 30}, {{0, 5, 77, 15}, PopupAlign::After, PopupAlign::Start});
  // The menu stands at (110, 140), so After gives 110 + 77 = 187 across and Start gives 140 + 5 =
  // 145 down.
  EXPECT_EQ(b_.Bounds(submenu), (gfx::Rect{187, 145, 237, 175}));
  // Without a parent the anchor is on the screen.
  b_.PlacePopup(submenu, kNoWindow, {50, 30},
                {{1270, 0, 1270, 0}, PopupAlign::After, PopupAlign::After});
  // Placed after the anchor the popup would reach x = 1320, past the 1280 wide screen, so it goes
  // to the anchor's other side and ends at 1270.
  EXPECT_EQ(b_.Bounds(submenu), (gfx::Rect{1220, 0, 1270, 30}));
}

TEST_F(HeadlessBackendTest, UnknownWindowsAndBadSizesAreHarmless) {
  // No window has been created, so this id belongs to none. The calls must do nothing, queue no
  // event and count no Present.
  const WindowId ghost = 42;
  b_.Show(ghost, ShowState::Maximized, true);
  b_.Surface(ghost, {0, 0, 10, 10});
  b_.Present(ghost);
  b_.GrabPointer(ghost);
  b_.DestroyWindow(ghost);
  EXPECT_EQ(b_.Surface(ghost, {0, 0, 10, 10}).pixels, nullptr);
  EXPECT_EQ(b_.Bounds(ghost), gfx::Rect{});
  EXPECT_EQ(b_.PendingEvents(), 0u);
  EXPECT_EQ(b_.PresentCount(), 0);

  const WindowId w = b_.CreateWindow(Params(WindowKind::Normal, {10, 10, 0, 0}, ghost));
  // An owner that does not exist is dropped when the window is created, so no later step has to
  // follow a dead id.
  EXPECT_EQ(b_.Params(w)->owner, kNoWindow);
  EXPECT_EQ(b_.Surface(w, {0, 0, 10, 10}).width, 0);
  // The width, INT_MAX - INT_MIN, does not fit in an int. It must come out as the largest extent
  // allowed and not wrap round to a negative one.
  b_.SetBounds(w, {INT_MIN, 0, INT_MAX, 3});
  const gfx::PixelView all = b_.Surface(w, {0, 0, INT_MAX, INT_MAX});
  EXPECT_EQ(all.width, HeadlessBackend::kMaxWindowExtent);
  EXPECT_EQ(all.height, 3);
  b_.MoveMouse({INT_MAX, INT_MIN});
  // The pointer is held on the screen; the right edge is exclusive, so the last column is 1279.
  EXPECT_EQ(b_.PointerPosition(), (gfx::Point{1279, 0}));
}

}  // namespace
}  // namespace backend
