/*
 * Drives forms through a simulated display and checks how they route mouse, keyboard, focus and
 * shortcuts, and how they paint, align, scale and place themselves. Input is queued on the backend
 * and takes effect when Settle runs the pending events and then an idle pass, so where a test
 * settles decides what it sees: enter and leave come from the idle pass, after the moves and
 * presses of the same burst. Probe controls log what reaches them, and the tests compare those
 * logs, the focus and capture state, or the backend's area counters. Counters are reset after a
 * Settle so that earlier painting does not count.
 */
#include "platform/wm/CustomForm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "WmFixture.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/wm/PopupMenuBase.h"

namespace {

class FormTest : public WmTest {
 protected:
  // The backend takes screen positions, while the tests think in a control's own coordinates.
  gfx::Point At(TControl* c, int x, int y) { return c->ClientToScreen({x, y}); }
};

TEST_F(FormTest, MouseEnterAndLeaveFollowThePointerAcrossControlsAndOutOfTheWindow) {
  TestForm* form = ShowMain();
  auto* a = new Probe(form, {10, 10, 60, 60}, "A");
  auto* b = new Probe(form, {100, 10, 150, 60}, "B");
  backend.MoveMouse(At(a, 5, 5));
  Settle();
  EXPECT_EQ(app->MouseControl(), a);
  backend.MoveMouse(At(b, 5, 5));
  Settle();
  backend.MoveMouse({5, 5});  // the desktop, outside the window
  Settle();
  // The move comes before the enter because the move is delivered as an event, and the enter waits
  // for the idle pass that follows.
  EXPECT_EQ(a->log, (std::vector<std::string>{"move 5,5", "enter", "leave"}));
  EXPECT_EQ(b->log, (std::vector<std::string>{"move 5,5", "enter", "leave"}));
  EXPECT_EQ(app->MouseControl(), nullptr);
}

TEST_F(FormTest, APressKeepsTheMouseUntilReleasedAndExplicitCaptureCrossesWindows) {
  TestForm* form = ShowMain();
  auto* a = new Probe(form, {10, 10, 60, 60}, "A");
  auto* b = new Probe(form, {100, 10, 150, 60}, "B");
  // Press, move and release are queued without settling in between, so no idle pass sees the
  // pointer over a and its log has neither enter nor leave.
  backend.MouseDown(backend::MouseButton::Left, At(a, 5, 5));
  backend.MoveMouse(At(b, 5, 5));
  backend.MouseUp(backend::MouseButton::Left);
  Settle();
  // The idle pass after the burst finds the pointer over b.
  EXPECT_EQ(a->log, (std::vector<std::string>{"move 5,5", "down L 5,5", "move 95,5", "up L 95,5"}));
  EXPECT_EQ(b->log, (std::vector<std::string>{"enter"}));

  // Explicit capture: moves far outside the window still come to the control.
  a->log.clear();
  a->SetMouseCapture(true);
  // An explicit capture also grabs the pointer for the whole window at the display; otherwise
  // moves outside the window would not be delivered to it.
  EXPECT_EQ(backend.GrabWindow(), form->Handle());
  backend.MoveMouse(At(a, -50, 500));
  Settle();
  EXPECT_EQ(a->log.front(), "move -50,500");
  a->SetMouseCapture(false);
  EXPECT_EQ(backend.GrabWindow(), backend::kNoWindow);
}

TEST_F(FormTest, APointIsMappedBetweenControlsOfTwoWindowsByWhereTheWindowsAre) {
  TestForm* form = ShowMain();  // at 100, 100
  auto* a = new Probe(form, {10, 20, 60, 60}, "A");
  TestForm* other = nullptr;
  app->CreateForm(other);
  other->SetBounds(300, 150, 200, 100);
  other->Show();
  auto* b = new Probe(other, {5, 5, 50, 50}, "B");
  // Worked through the screen: a's origin is at 110,120, so the point is at 111,122. b's origin is
  // at 305,155, and the difference is -194,-33.
  EXPECT_EQ(MapPoint(*a, *b, {1, 2}), (gfx::Point{-194, -33}));
  EXPECT_EQ(MapPoint(*b, *a, {-194, -33}), (gfx::Point{1, 2}));
  EXPECT_EQ(MapPoint(form, other, {0, 0}), (gfx::Point{-200, -50}));
  // A null control stands for the screen, so the form's own origin at 100,100 maps to 0,0.
  EXPECT_EQ(MapPoint(nullptr, form, {100, 100}), (gfx::Point{0, 0}));  // from the screen
}

TEST_F(FormTest, UnderAnExplicitCaptureControlsOfOtherWindowsDoNotLightUp) {
  TestForm* form = ShowMain();
  auto* under = new Probe(form, {10, 10, 60, 60}, "Under");
  TestForm* menu = nullptr;
  app->CreateForm(menu);
  menu->SetBounds(300, 300, 50, 50);
  menu->Show();
  auto* owner = new Probe(menu, {0, 0, 50, 50}, "Owner");
  Settle();
  owner->SetMouseCapture(true);
  backend.MoveMouse(At(under, 5, 5));
  Settle();
  // Not compared with null, since the test only requires that the control under the pointer is
  // left alone.
  EXPECT_NE(app->MouseControl(), under);
  EXPECT_EQ(std::count(under->log.begin(), under->log.end(), "enter"), 0);
  owner->SetMouseCapture(false);
  backend.MoveMouse(At(under, 6, 6));
  Settle();
  EXPECT_EQ(app->MouseControl(), under);
}

TEST_F(FormTest, WhileAPressHoldsTheMouseNoOtherControlOfTheWindowLightsUp) {
  TestForm* form = ShowMain();
  auto* holder = new Probe(form, {10, 10, 60, 60}, "Holder");
  auto* other = new Probe(form, {100, 10, 150, 60}, "Other");
  // As when a band dragged along the bar area passes over the bars' buttons.
  backend.MouseDown(backend::MouseButton::Left, At(holder, 5, 5));
  // Settled while the pointer is still over the holder, so that it is entered first and has
  // something to leave when the pointer moves off.
  Settle();
  backend.MoveMouse(At(other, 5, 5));
  Settle();
  // The pointer is over one control and the press belongs to another, so neither counts as the
  // control under the mouse.
  EXPECT_EQ(app->MouseControl(), nullptr);
  EXPECT_EQ(std::count(other->log.begin(), other->log.end(), "enter"), 0);
  EXPECT_EQ(holder->log.back(), "leave");
  backend.MouseUp(backend::MouseButton::Left);
  Settle();
  // No further move is needed: the idle pass after the release finds the pointer already resting
  // over the other control.
  EXPECT_EQ(app->MouseControl(), other);
}

TEST_F(FormTest, DoubleClickGivesDblClickThenADoublePress) {
  TestForm* form = ShowMain();
  auto* a = new Probe(form, {10, 10, 60, 60}, "A");
  backend.DoubleClick(At(a, 3, 4));
  Settle();
  // The second press produces the dblclick first and then a press marked double, in place of a
  // plain down. Its release is an ordinary one.
  EXPECT_EQ(a->log, (std::vector<std::string>{"move 3,4", "down L 3,4", "up L 3,4", "dblclick",
                                              "double L 3,4", "up L 3,4", "enter"}));
}

TEST_F(FormTest, TabMovesThroughTabStopsInTabOrderAndWraps) {
  TestForm* form = nullptr;
  app->CreateForm(form);
  auto* group = new Probe(form, {0, 0, 200, 100}, "Group");  // no tab stop; its child counts
  auto* first = new Probe(form, {0, 120, 50, 140}, "First");
  auto* inner = new Probe(group, {10, 10, 50, 30}, "Inner");
  auto* last = new Probe(form, {0, 160, 50, 180}, "Last");
  for (Probe* p : {first, inner, last}) p->SetTabStop(true);
  // The siblings start in creation order: group, first, last. This makes it first, group, last,
  // and the group's place is taken by the tab stop inside it.
  first->SetTabOrder(0);  // before the group
  form->Show();
  Settle();
  ASSERT_TRUE(first->Focused()) << "an ordinary window focuses its first control";
  std::vector<TWinControl*> order;
  for (int i = 0; i < 4; ++i) {
    backend.PressKey(vk::kTab);
    Settle();
    order.push_back(form->ActiveControl());
  }
  // Starting from first, Tab goes into the group, on to last, and then wraps round to first.
  EXPECT_EQ(order, (std::vector<TWinControl*>{inner, last, first, inner}));
  // Backwards from inner is first, and backwards from there wraps to last.
  backend.PressKey(vk::kTab, backend::kShift);
  Settle();
  EXPECT_EQ(form->ActiveControl(), first);
  backend.PressKey(vk::kTab, backend::kShift);
  Settle();
  EXPECT_EQ(form->ActiveControl(), last);
  last->Hide();  // the focus cannot stay on a hidden control
  EXPECT_EQ(form->ActiveControl(), nullptr);
  // The window itself takes the focus, so keys still have somewhere to go and Tab can start again.
  EXPECT_TRUE(form->Focused());
  group->SetEnabled(false);  // nor inside a disabled one
  backend.PressKey(vk::kTab);
  Settle();
  // Inner is still a tab stop, but its disabled parent rules it out, and last is hidden.
  EXPECT_EQ(form->ActiveControl(), first);
  backend.PressKey(vk::kTab);
  Settle();
  EXPECT_EQ(form->ActiveControl(), first) << "the only one left";
}

// Looks at the focused control, the control under the pointer and the one holding the capture
// whenever a component of its tree goes, as a command re-evaluated at that moment does.
class InputReader : public TComponent {
 public:
  // The log is held by reference and must outlive the reader, which goes on writing while its
  // owner's tree is being destroyed.
  InputReader(TComponent* owner, std::vector<std::string>& log) : TComponent(owner), log_(log) {}

 protected:
  void Notification(TComponent* c, Operation op) override {
    // The reader's own removal is left out of the log.
    if (op != Operation::Remove || c == this) return;
    std::string line = c->Name() + " goes:";
    TCustomForm* form = Application->ActiveForm();
    // The cast gives the list a single element type; ActiveControl yields a TWinControl pointer,
    // and the form may be null.
    for (TControl* held : {form ? static_cast<TControl*>(form->ActiveControl()) : nullptr,
                           Application->MouseControl(), Application->CaptureControl()})
      line += " " + (held ? held->Name() : "-");
    log_.push_back(line);
  }

 private:
  std::vector<std::string>& log_;
};

TEST_F(FormTest, AWindowFreedByItsOwnerPointsAtNoneOfTheControlsFreedBeforeTheRest) {
  ShowMain();
  std::vector<std::string> log;
  {
    // Leaving this block destroys the owner and with it the form and its children, which is the
    // moment under test.
    TComponent owner(nullptr);
    auto* form = new TestForm(&owner);
    // Created first, so it is still there to hear the others go: the log shows Field, created
    // last, being freed before Other.
    new InputReader(form, log);
    new Probe(form, {10, 10, 60, 30}, "Other");
    auto* field = new Probe(form, {10, 40, 60, 60}, "Field");
    field->SetTabStop(true);
    form->Show();
    Settle();
    backend.Click(At(field, 5, 5));
    Settle();
    // With the click and this capture, the field is focused, under the pointer and holding the
    // mouse, so each of the three pointers has to be cleared when it goes.
    field->SetMouseCapture(true);
    ASSERT_EQ(app->ActiveForm(), form);
    ASSERT_EQ(form->ActiveControl(), field);
    ASSERT_EQ(app->MouseControl(), field);
  }
  // The field goes first and hears of it whole; then nothing points at it any more.
  EXPECT_EQ(log, (std::vector<std::string>{"Field goes: Field Field Field", "Other goes: - - -"}));
}

TEST_F(FormTest, AnMdiFrameKeepsTheFocusUntilTabOrShiftTab) {
  for (bool shift : {false, true}) {
    // The old application is destroyed before the new one is built. Assigning directly would
    // construct the second while the first still exists on the same backend.
    app.reset();
    app = std::make_unique<TApplication>(backend, "comandos");
    TestForm* form = nullptr;
    app->CreateForm(form);
    form->SetFormStyle(fsMDIForm);
    auto* a = new Probe(form, {0, 0, 50, 20}, "A");
    auto* b = new Probe(form, {0, 40, 50, 60}, "B");
    a->SetTabStop(true);
    b->SetTabStop(true);
    form->Show();
    Settle();
    EXPECT_EQ(form->ActiveControl(), nullptr);
    EXPECT_TRUE(form->Focused());
    backend.PressKey(vk::kTab, shift ? std::uint32_t{backend::kShift} : 0u);
    Settle();
    // With nothing focused, Tab enters at the first tab stop and Shift+Tab at the last.
    EXPECT_EQ(form->ActiveControl(), shift ? b : a);
  }
}

TEST_F(FormTest, KeysGoToTheFocusedControlUnlessTheyAreDialogKeys) {
  TestForm* form = nullptr;
  app->CreateForm(form);
  auto* edit = new Probe(form, {0, 0, 50, 20}, "Edit");
  auto* other = new Probe(form, {0, 40, 50, 60}, "Other");
  edit->SetTabStop(true);
  other->SetTabStop(true);
  // These flags let the control claim arrows and characters that the window would otherwise use
  // for moving the focus.
  edit->wants = wkArrows | wkChars;
  form->Show();
  Settle();
  backend.PressKey(vk::kLeft);
  backend.PressKey('Q');
  backend.PressKey(vk::kDown, backend::kShift);
  Settle();
  // 37 is Left, 81 is Q, 16 is Shift and 40 is Down. The Shift press arrives as a key of its own,
  // before the arrow it modifies.
  EXPECT_EQ(edit->log,
            (std::vector<std::string>{"key 37", "key 81", "char q", "key 16", "key 40"}));
  edit->wants = 0;  // now the arrows move the focus
  backend.PressKey(vk::kDown);
  Settle();
  EXPECT_EQ(form->ActiveControl(), other);
}

// Claims one exact shortcut and records whatever it is asked about, so a test can tell an offered
// key from one that was not offered.
class ShortCuts : public TShortCutHandler {
 public:
  explicit ShortCuts(TShortCut taken) : taken_(taken) {}
  bool IsShortCut(TShortCut s) override {
    seen.push_back(s);
    return s == taken_;
  }
  std::vector<TShortCut> seen;

 private:
  TShortCut taken_;
};

// Stands in for a context menu: it notes where it was asked to open instead of showing anything.
class Menu : public TPopupMenuBase {
 public:
  using TPopupMenuBase::TPopupMenuBase;
  void Popup(int x, int y) override { popups.push_back({x, y}); }
  bool IsShortCut(TShortCut s) override { return s == taken; }
  TShortCut taken = 0;
  std::vector<gfx::Point> popups;
};

TEST_F(FormTest, ShortcutsReachContextMenusThenTheWindowThenTheMainWindowFirst) {
  TestForm* main = nullptr;
  app->CreateForm(main);
  auto* panel = new Probe(main, {0, 0, 200, 100}, "Panel");
  auto* edit = new Probe(panel, {10, 10, 60, 30}, "Edit");
  edit->SetTabStop(true);
  auto* menu = new Menu(main);
  menu->taken = scCtrl | 'M';
  panel->SetPopupMenu(menu);
  // Lives on the stack while the form outlives the test body, so it has to be unregistered before
  // the test ends.
  ShortCuts commands(scCtrl | 'X');
  main->AddShortCutHandler(&commands);
  main->Show();
  Settle();
  ASSERT_TRUE(edit->Focused());
  backend.PressKey('X', backend::kCtrl);                    // the command takes it
  backend.PressKey('M', backend::kCtrl);                    // the panel's menu takes it
  // Modifiers are part of the comparison: with Shift added, the value no longer equals either
  // Ctrl+X or Ctrl+M.
  backend.PressKey('X', backend::kCtrl | backend::kShift);  // nobody: the field gets it
  Settle();
  std::vector<std::string> keys;
  // Modifier presses reach the field in their own right and are dropped here, leaving the keys
  // that could have been shortcuts.
  for (const std::string& entry : edit->log)
    if (entry.rfind("key ", 0) == 0 && entry != "key 16" && entry != "key 17")
      keys.push_back(entry);
  // One 88, which is X, although X was pressed twice: the first was consumed by the command, as
  // the M was by the menu.
  EXPECT_EQ(keys, (std::vector<std::string>{"key 88"}));

  // A key typed in another window is offered to the main window's commands as well.
  auto* dialog = new TestForm(app.get());
  dialog->Show();
  Settle();
  backend.PressKey('X', backend::kCtrl);
  Settle();
  EXPECT_EQ(commands.seen.back(), scCtrl | 'X');
  EXPECT_EQ(dialog->log, (std::vector<std::string>{"form key 17"}));  // Ctrl alone, not the X
  main->RemoveShortCutHandler(&commands);
}

TEST_F(FormTest, ContextMenuRequestsPassUpToTheNearestMenu) {
  TestForm* form = ShowMain();
  auto* bar = new Probe(form, {0, 0, 300, 50}, "Bar");
  auto* button = new Probe(bar, {10, 10, 40, 40}, "Button");
  auto* field = new Probe(form, {0, 100, 100, 120}, "Field");
  field->SetTabStop(true);
  auto* menu = new Menu(form);
  bar->SetPopupMenu(menu);
  backend.Click(At(button, 5, 5), backend::MouseButton::Right);
  backend.Click(At(field, 5, 5), backend::MouseButton::Right);  // no menu on the way up
  Settle();
  // The button has no menu and passes the request to the bar, which does. The field's request goes
  // up through the form and finds none.
  ASSERT_EQ(menu->popups.size(), 1u);
  EXPECT_EQ(menu->popups[0], At(button, 5, 5));
  // The control that owns the menu is reported, not the button that was clicked.
  EXPECT_EQ(menu->PopupComponent(), bar);

  field->SetPopupMenu(menu);
  field->SetFocus();
  backend.PressKey(vk::kF10, backend::kShift);
  backend.PressKey(vk::kApps);
  Settle();
  // One from the mouse earlier and two from the keyboard: Shift+F10 and the Apps key both ask for
  // the menu.
  EXPECT_EQ(menu->popups.size(), 3u);
  // A request from the keyboard has no pointer position, so the menu opens at the focused
  // control's top left corner.
  EXPECT_EQ(menu->popups.back(), At(field, 0, 0));
  // Controls drop their reference when the menu is destroyed; otherwise the bar would be left with
  // a dangling pointer.
  delete menu;
  EXPECT_EQ(bar->PopupMenu(), nullptr);
}

TEST_F(FormTest, PaintsAndPresentsOnlyWhatWasDamaged) {
  TestForm* form = ShowMain();
  auto* a = new Probe(form, {10, 10, 60, 40}, "A");
  auto* b = new Probe(form, {200, 10, 260, 40}, "B");
  Settle();
  // The first painting is over by now and must not be counted.
  a->paints = b->paints = 0;
  backend.ResetPresentCounters();
  a->Invalidate();
  a->Invalidate({0, 0, 10, 10});  // inside the first: painted once
  Settle();
  EXPECT_EQ(a->paints, 1);
  EXPECT_EQ(b->paints, 0);
  EXPECT_EQ(backend.PresentCount(), 1);
  EXPECT_EQ(backend.PresentedArea(), 50 * 30);

  b->SetColor(gfx::clRed);
  Settle();
  const gfx::Bitmap shot = backend.WindowImage(form->Handle());
  EXPECT_EQ(shot.At(205, 15), gfx::ToPixel(gfx::clRed));
  // The counters were not reset after the first part, so b's 1800 is added to a's 1500. The colour
  // change damages b's rectangle and nothing else.
  EXPECT_EQ(backend.PresentedArea(), 50 * 30 + 60 * 30);
}

TEST_F(FormTest, TheEmptyMdiAreaIsFilledByTheDisplayWithoutBeingPainted) {
  TestForm* form = ShowMain();
  form->SetFormStyle(fsMDIForm);
  form->SetColor(gfx::clGrayText);
  auto* top = new Probe(form, {0, 0, 10, 56}, "Top");
  top->SetAlign(alTop);
  // Pending damage is worked off before the counters are cleared, so the figures describe one full
  // repaint.
  const auto repaintAll = [&] {
    Settle();
    backend.ResetPresentCounters();
    form->Invalidate();
    Settle();
  };
  repaintAll();
  const std::int64_t window = std::int64_t{form->ClientWidth()} * form->ClientHeight();
  const gfx::Rect inside = form->MDIClientRect().Inflate(-2, -2);  // within the sunken edge
  EXPECT_EQ(backend.PresentedArea(), window);
  // The whole window is presented but the inside of the area is not painted. In a 400 by 300
  // window with a 56 high bar, the inside is 396 by 240, so 24960 of 120000 pixels are painted.
  EXPECT_EQ(backend.PaintedArea(), window - std::int64_t{inside.Width()} * inside.Height());
  const gfx::Bitmap shot = backend.WindowImage(form->Handle());
  const auto pixel = [](gfx::Color c) {
    return gfx::ToPixel(gfx::ColorScheme::Current().Resolve(c));
  };
  EXPECT_EQ(shot.At(inside.left, inside.top), pixel(gfx::clGrayText));
  EXPECT_EQ(shot.At(inside.right - 1, inside.bottom - 1), pixel(gfx::clGrayText));
  // One pixel outside the inset rectangle lies the inner line of the sunken edge, which the window
  // still paints itself.
  EXPECT_EQ(shot.At(inside.left - 1, inside.top + 10), pixel(gfx::cl3DDkShadow));

  // A control in the area is painted; what lies around it is still filled.
  new Probe(form, {100, 100, 120, 120}, "Inside");
  repaintAll();
  // The painted area grows by the control's own 400 pixels and no more, so the fill is split
  // around the control rather than given up.
  EXPECT_EQ(backend.PaintedArea(),
            window - std::int64_t{inside.Width()} * inside.Height() + 20 * 20);
  EXPECT_EQ(backend.WindowImage(form->Handle()).At(99, 110), pixel(gfx::clGrayText));
}

TEST_F(FormTest, AWindowGainingOrLosingTheFocusPaintsNothingOfItsOwn) {
  TestForm* form = ShowMain();
  form->SetFormStyle(fsMDIForm);
  TestForm* other = nullptr;
  app->CreateForm(other);
  other->Show();
  Settle();
  backend.ResetPresentCounters();
  backend.Activate(form->Handle());
  Settle();
  // Makes sure the activation really took place; without it a presented area of 0 would prove
  // nothing.
  ASSERT_TRUE(form->Active());
  backend.Activate(other->Handle());
  Settle();
  EXPECT_EQ(backend.PresentedArea(), 0);
}

TEST_F(FormTest, AlignedControlsShareTheClientAreaAndTheMdiAreaIsTheRest) {
  TestForm* form = ShowMain();
  form->SetFormStyle(fsMDIForm);
  auto* top = new Probe(form, {0, 0, 10, 56}, "Top");
  auto* bottom = new Probe(form, {0, 0, 10, 20}, "Bottom");
  auto* left = new Probe(form, {0, 0, 30, 10}, "Left");
  top->SetAlign(alTop);
  bottom->SetAlign(alBottom);
  left->SetAlign(alLeft);
  EXPECT_EQ(top->BoundsRect(), (gfx::Rect{0, 0, 400, 56}));
  // Top and bottom take the full width before left is placed, whatever the creation order: bottom
  // starts at 300 - 20 = 280, and left fills the height from 56 to 280.
  EXPECT_EQ(bottom->BoundsRect(), (gfx::Rect{0, 280, 400, 300}));
  EXPECT_EQ(left->BoundsRect(), (gfx::Rect{0, 56, 30, 280}));
  EXPECT_EQ(form->MDIClientRect(), (gfx::Rect{30, 56, 400, 280}));
  top->SetHeight(80);  // an aligned control that grows pushes the rest
  EXPECT_EQ(left->BoundsRect(), (gfx::Rect{0, 80, 30, 280}));
  auto* corner = new Probe(form, {350, 250, 390, 270}, "Corner");
  // Without the left and top anchors the control moves instead of stretching. It sits 10 from the
  // right and 30 from the bottom, so at 500 by 350 its far corner is at 490,320 and its size stays
  // 40 by 20.
  corner->SetAnchors(akRight | akBottom);
  form->SetBounds(form->Left(), form->Top(), 500, 350);
  EXPECT_EQ(top->BoundsRect(), (gfx::Rect{0, 0, 500, 80}));
  EXPECT_EQ(corner->BoundsRect(), (gfx::Rect{450, 300, 490, 320})) << "keeps its distances";
}

TEST_F(FormTest, ScalesControlsByTheCharacterHeightWhenTheScreenIsNot96Dpi) {
  for (int dpi : {96, 120}) {
    // The application is torn down before the resolution changes and rebuilt afterwards, so
    // nothing measured at the old resolution carries over.
    app.reset();
    backend.SetDpi(dpi);
    app = std::make_unique<TApplication>(backend, "comandos");
    TestForm* form = nullptr;
    app->CreateForm(form);
    // Between BeginLoading and Loaded the values are taken as design values. Loaded then compares
    // the design's text height with the real one and scales the children, so the field must exist
    // before that call.
    form->BeginLoading();
    form->SetBounds(0, 0, 728, 480);
    form->SetPixelsPerInch(96);
    form->SetTextHeight(13);
    auto* field = new Probe(form, {24, 168, 274, 189}, "Field");
    form->Loaded();
    // The window's own bounds are left as designed at both resolutions; the scaling applies to its
    // controls.
    EXPECT_EQ(form->BoundsRect(), (gfx::Rect{0, 0, 728, 480})) << dpi;
    if (dpi == 96) {
      EXPECT_EQ(field->BoundsRect(), (gfx::Rect{24, 168, 274, 189}));
      EXPECT_EQ(form->Font().Height(), -11);
    } else {
      // -11 * 120 / 96 is -13.75, rounded to -14.
      EXPECT_EQ(form->Font().Height(), -14);
      const int th = form->TextHeight();
      EXPECT_NE(th, 13);
      EXPECT_EQ(field->Left(), MulDiv(24, th, 13));
      // The edges are scaled and the width is their difference, which can differ from scaling the
      // width itself. With a text height of 16 the edges are 30 and 337, giving 307, whereas 250
      // scaled directly gives 308. Adjoining controls therefore still meet after rounding.
      EXPECT_EQ(field->Width(), MulDiv(274, th, 13) - MulDiv(24, th, 13));
      EXPECT_EQ(field->Font().Height(), -14) << "the field follows its window's font";
    }
  }
}

// A display that places windows itself, as a Wayland compositor does: it hears where the
// program would like a window centred and leaves it where it is.
class PlacingBackend : public backend::HeadlessBackend {
 public:
  std::vector<std::pair<backend::WindowId, backend::WindowId>> centred;
  // Records the request without passing it to the base class, so the window does not move.
  void CenterWindow(backend::WindowId w, backend::WindowId on) override {
    centred.emplace_back(w, on);
  }
};

TEST(FormPositionTest, ACentredWindowIsARequestTheDisplayMayLeaveUnfollowed) {
  // Declared before the application that uses it, so it is destroyed after it. The shared fixture
  // is not used because the application has to run on this display.
  PlacingBackend display;
  TApplication app(display, "comandos");
  TestForm* main = nullptr;
  app.CreateForm(main);
  main->Show();
  auto* dialog = new TestForm(&app);
  dialog->SetBounds(30, 40, 200, 100);
  dialog->SetPosition(poMainFormCenter);
  dialog->Show();
  // One request, naming the dialog and the window to centre it on. The main form asks for nothing,
  // as no centred position was set on it.
  EXPECT_EQ(display.centred, (std::vector<std::pair<backend::WindowId, backend::WindowId>>{
                                 {dialog->Handle(), main->Handle()}}));
  // The form must not assume the request was followed: its own bounds and the display's agree on
  // the position that was set, not on a computed centre.
  EXPECT_EQ(dialog->BoundsRect(), gfx::Rect::FromXYWH(30, 40, 200, 100));
  EXPECT_EQ(display.Bounds(dialog->Handle()), gfx::Rect::FromXYWH(30, 40, 200, 100));
}

}  // namespace
