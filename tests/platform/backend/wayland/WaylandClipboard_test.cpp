// The clipboard and the primary selection between the back end and other programs, on a private
// sway: wl-copy and wl-paste are the other programs.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/backend/wayland/WaylandBackend.h"
#include "tests/platform/backend/wayland/SwayServer.h"

namespace backend {
namespace {

// Gives a focused window one key press, then passes text both ways between the back end and the
// programs that SwayServer runs. The back end is served by the test's own loop, so each call that
// waits for another program is handed Pump(), which goes on taking events meanwhile; without it a
// paste of our text would wait for an answer that nobody gives. Those events and the ones Await()
// takes gather in events_.
class WaylandClipboardTest : public ::testing::Test {
 protected:
  // A skip or a failed assertion here returns at once, and the test's body is then not run.
  void SetUp() override {
    for (const char* tool : {"wl-copy", "wl-paste", "wtype"})
      if (!HaveProgram(tool)) GTEST_SKIP() << tool << " is not installed";
    sway_ = std::make_unique<SwayServer>();
    if (!sway_->Running()) GTEST_SKIP() << sway_->Failure();
    backend_ = std::make_unique<WaylandBackend>();
    WindowParams params;
    params.bounds = gfx::Rect::FromXYWH(0, 0, 200, 100);
    params.title = "clipboard";
    window_ = backend_->CreateWindow(params);
    backend_->Show(window_, ShowState::Normal, true);
    // A window is shown once it has been painted.
    ASSERT_TRUE(Await(EventType::Expose));
    backend_->Fill(window_, params.bounds, 0xFFFFFFFF);
    ASSERT_TRUE(Await(EventType::Activated));
    // The compositor lets a client take a selection only in answer to the user's input.
    sway_->Keys("Shift_L", Pump());
    // The release is the last of the key's events, so the setup's input is over before the list is
    // emptied for the test.
    ASSERT_TRUE(PumpUntil(
        *backend_, [](const Event& e) { return e.type == EventType::KeyUp; }, &events_));
    events_.clear();
  }

  // As another program pastes, once the program's loop has sent what it asked.
  std::string PasteElsewhere(bool primary = false) {
    backend_->Flush();
    return sway_->Paste(primary, Pump());
  }
  std::function<void()> Pump() {
    return [this] {
      Event e;
      while (backend_->NextEvent(e)) events_.push_back(e);
    };
  }
  bool Await(EventType type) {
    return PumpUntil(
        *backend_, [type](const Event& e) { return e.type == type; }, &events_);
  }
  // Each line carries its own offset, so a piece lost, repeated or out of order changes the text:
  // "ação 0" and its line end take 9 bytes in UTF-8, so the next lines are "ação 9" and "ação 18".
  // The last line is cut to give the exact size.
  static std::string Large(std::size_t size) {
    std::string text;
    while (text.size() < size) text += "ação " + std::to_string(text.size()) + "\n";
    text.resize(size);
    return text;
  }

  // Declared before the back end, so destroyed after it: the back end still has its compositor
  // while it closes.
  std::unique_ptr<SwayServer> sway_;
  std::unique_ptr<WaylandBackend> backend_;
  WindowId window_ = kNoWindow;
  std::vector<Event> events_;
};

TEST_F(WaylandClipboardTest, OurTextIsWhatAnotherProgramPastesAndTheirsIsWhatWePaste) {
  backend_->SetClipboardText("exemplo 1");
  EXPECT_EQ(PasteElsewhere(), "exemplo 1");
  EXPECT_EQ(backend_->ClipboardText(), "exemplo 1");

  events_.clear();
  sway_->Offer("ação", false, Pump());
  EXPECT_TRUE(Await(EventType::ClipboardChanged));
  EXPECT_TRUE(backend_->ClipboardHasText());
  EXPECT_EQ(backend_->ClipboardText(), "ação");
}

TEST_F(WaylandClipboardTest, ALargeTextGoesBothWaysWithoutHoldingUpTheLoop) {
  // 5 MiB is far more than a pipe holds by default, so the text can only go in many pieces while
  // the other program reads.
  const std::string ours = Large(5 << 20);
  backend_->SetClipboardText(ours);
  const std::string pasted = PasteElsewhere();
  EXPECT_EQ(pasted.size(), ours.size());
  // Compared as a truth value, so a failure does not print megabytes; the sizes above tell how
  // much is missing.
  EXPECT_TRUE(pasted == ours);

  const std::string theirs = Large(3 << 20) + "fim";
  sway_->Offer(theirs, false, Pump());
  EXPECT_TRUE(Await(EventType::ClipboardChanged));
  const std::optional<std::string> received = backend_->ClipboardText();
  ASSERT_TRUE(received);
  EXPECT_EQ(received->size(), theirs.size());
  EXPECT_TRUE(*received == theirs);
}

TEST_F(WaylandClipboardTest, AHugeTextFromAnotherProgramIsCutToTheLimit) {
  sway_->Offer(Large(Backend::kMaxClipboardText + (1 << 20)), false, Pump());
  ASSERT_TRUE(Await(EventType::ClipboardChanged));
  const std::optional<std::string> text = backend_->ClipboardText();
  ASSERT_TRUE(text);
  EXPECT_LE(text->size(), Backend::kMaxClipboardText);
  // Up to 7 bytes below the limit will do, as a cut at the limit may fall inside a character of
  // several bytes.
  EXPECT_GT(text->size(), Backend::kMaxClipboardText - 8);
}

TEST_F(WaylandClipboardTest, TheClipboardIsNoLongerOursOnceAnotherProgramTakesIt) {
  backend_->SetClipboardText("nosso");
  sway_->Offer("deles", false, Pump());
  EXPECT_TRUE(Await(EventType::ClipboardChanged));
  EXPECT_EQ(backend_->ClipboardText(), "deles");
  EXPECT_EQ(PasteElsewhere(), "deles");
}

TEST_F(WaylandClipboardTest, ThePrimarySelectionGoesBothWaysAndAnEmptyTextGivesItUp) {
  backend_->SetPrimaryText("seleção");
  EXPECT_EQ(PasteElsewhere(true), "seleção");
  // Nothing has been put on the clipboard in this test, so text here would mean the two selections
  // were mixed up.
  EXPECT_EQ(PasteElsewhere(), "");
  backend_->SetPrimaryText("");
  EXPECT_EQ(PasteElsewhere(true), "");

  sway_->Offer("outra", true, Pump());
  EXPECT_EQ(backend_->PrimaryText(), "outra");
}

}  // namespace
}  // namespace backend
