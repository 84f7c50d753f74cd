/*
 * Drives the application's drag and drop through the headless backend and checks which calls a
 * drag's client receives, in which order and in whose coordinates. Each test presses the mouse
 * over the main form, starts a drag with a recording client, feeds it input and compares the
 * recorded lines. Posted input is handled when the message loop runs, so Settle comes before the
 * checks that depend on it.
 */
#include "platform/wm/DragDrop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WmFixture.h"
#include "platform/backend/VirtualKeys.h"

namespace {

// A drag's client that writes down what it hears, naming the forms.
class Recorder : public TDragClient {
 public:
  std::vector<std::string> log;
  // Returned from DragKeyDown: true keeps the key from the form, false lets it go on.
  bool takesKeys = false;

  void DragEnter(TCustomForm& form, gfx::Point pos, TShiftState) override {
    log.push_back("enter " + form.Name() + " " + At(pos));
  }
  void DragMove(TCustomForm& form, gfx::Point pos, TShiftState) override {
    log.push_back("move " + form.Name() + " " + At(pos));
  }
  void DragLeave(TCustomForm& form) override { log.push_back("leave " + form.Name()); }
  void DragDrop(TCustomForm* form, gfx::Point pos) override {
    log.push_back(form ? "drop " + form->Name() + " " + At(pos) : "drop nowhere");
  }
  void DragCancel() override { log.push_back("cancel"); }
  bool DragKeyDown(std::uint16_t key, TShiftState) override {
    log.push_back("key " + std::to_string(key));
    return takesKeys;
  }

 private:
  static std::string At(gfx::Point p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
};

class DragDropTest : public WmTest {
 protected:
  void SetUp() override {
    main_ = ShowMain();  // at 100,100
    auto* other = new TestForm(app.get());
    other->SetBounds(600, 100, 200, 200);
    other->Show();
    other_ = other;
    probe_ = new Probe(main_, {10, 10, 60, 60}, "Probe");
    Settle();
  }

  TestForm* main_ = nullptr;
  TestForm* other_ = nullptr;
  Probe* probe_ = nullptr;
  // Destroyed before the base fixture's app, since derived members go first, so a test must end
  // its drag before it returns.
  Recorder client_;
};

TEST_F(DragDropTest, TheClientHearsWhereThePointerIsOverOurWindowsEachInItsOwnCoordinates) {
  backend.MouseDown(backend::MouseButton::Left, gfx::Point{120, 120});
  Settle();
  // Start itself calls nothing on the client. The enter line comes in the next Settle, without a
  // move, from where the pointer already is: 120,120 less the form's corner 100,100 gives 20,20.
  app->DragDrop().Start(*main_, nullptr, {}, client_);
  Settle();
  backend.MoveMouse({130, 140});
  Settle();
  backend.MoveMouse({650, 150});
  Settle();
  backend.MoveMouse({10, 10});  // the desktop
  Settle();
  backend.MouseUp(backend::MouseButton::Left);
  Settle();
  // Form names carry a running number that depends on the tests run earlier, so they are read from
  // the forms.
  const std::string a = main_->Name(), b = other_->Name();
  EXPECT_EQ(client_.log,
            (std::vector<std::string>{"enter " + a + " 20,20", "move " + a + " 30,40", "leave " + a,
                                      "enter " + b + " 50,50", "leave " + b, "drop nowhere"}));
  // The press that began it heard of no move or release, and holds the mouse no longer.
  EXPECT_EQ(probe_->log,
            (std::vector<std::string>{"move 10,10", "down L 10,10", "enter", "leave"}));
  EXPECT_EQ(app->CaptureControl(), nullptr);
  EXPECT_EQ(app->DragDrop().Client(), nullptr);
}

TEST_F(DragDropTest, KeysGoToTheClientFirstAndCancellingEndsTheDisplaysDragToo) {
  backend.MouseDown(backend::MouseButton::Left, gfx::Point{120, 120});
  app->DragDrop().Start(*main_, nullptr, {}, client_);
  Settle();
  client_.takesKeys = true;
  backend.PressKey('A');
  Settle();
  EXPECT_EQ(main_->log, (std::vector<std::string>{}));
  client_.takesKeys = false;
  backend.PressKey('B');
  Settle();
  EXPECT_EQ(main_->log, (std::vector<std::string>{"form key 66"}));

  client_.log.clear();
  app->DragDrop().Cancel();
  // No Settle first: Cancel tells the client before it returns.
  EXPECT_EQ(client_.log, (std::vector<std::string>{"cancel"}));
  EXPECT_FALSE(backend.Dragging());
  // A client that goes hears nothing of its drag ending.
  app->DragDrop().Start(*main_, nullptr, {}, client_);
  app->DragDrop().Forget(client_);
  EXPECT_FALSE(backend.Dragging());
  // The button is still down from the first press; letting go now must not turn into a drop.
  backend.MouseUp(backend::MouseButton::Left);
  Settle();
  EXPECT_EQ(client_.log, (std::vector<std::string>{"cancel"}));
}

TEST_F(DragDropTest, ItsIconFollowsThePointerHeldAtItsHotspot) {
  auto* icon = new TestForm(app.get());
  icon->SetBounds(0, 0, 50, 20);
  icon->HandleNeeded();
  backend.MouseDown(backend::MouseButton::Left, gfx::Point{120, 120});
  app->DragDrop().Start(*main_, icon, {-12, -18}, client_);
  icon->Show();
  backend.MoveMouse({300, 200});
  Settle();
  // The corner is the pointer less the hotspot: 300 - (-12) = 312 and 200 - (-18) = 218. The
  // negative hotspot keeps the icon right of and below the pointer, which is thus over the main
  // form and not over the icon.
  EXPECT_EQ(icon->BoundsRect(), gfx::Rect::FromXYWH(312, 218, 50, 20));
  backend.MouseUp(backend::MouseButton::Left);
  Settle();
  EXPECT_EQ(client_.log.back(), "drop " + main_->Name() + " 200,100");
}

}  // namespace
