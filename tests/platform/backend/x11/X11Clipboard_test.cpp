#include "platform/backend/x11/X11Clipboard.h"

#include <gtest/gtest.h>

#include "platform/backend/x11/X11Backend.h"
#include "tests/platform/backend/x11/XvfbServer.h"

// Last: its macros (None, Bool) would break the headers above.
#include <X11/Xlib.h>

// The clipboard is reached through the back end, as the program reaches it; xclip is the other
// program.
namespace backend {
namespace {

class X11ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.Running()) GTEST_SKIP() << "Xvfb is not installed";
    if (!HaveProgram("xclip")) GTEST_SKIP() << "xclip is not installed";
    backend_ = std::make_unique<X11Backend>();
  }
  void TearDown() override { Stop(xclip_); }

  std::string Paste(const char* target = "UTF8_STRING") {
    return RunPumping(*backend_, {"xclip", "-selection", "clipboard", "-o", "-t", target});
  }

  // xclip takes the clipboard with text and keeps it until it is stopped.
  void CopyElsewhere(const std::string& text) {
    Stop(xclip_);
    // Notices of earlier changes are not the one awaited.
    backend_->PointerPosition();
    Event e;
    while (backend_->NextEvent(e)) {
    }
    xclip_ = StartInBackground({"xclip", "-selection", "clipboard", "-i", "-quiet"}, text);
    ASSERT_TRUE(
        PumpUntil(*backend_, [](const Event& e) { return e.type == EventType::ClipboardChanged; }));
  }

  // Numbered lines, so that chunks out of order or lost show.
  static std::string LargeText(std::size_t size) {
    std::string text;
    text.reserve(size + 1024);
    const std::string filler(1000, '.');
    for (std::size_t i = 0; text.size() < size; ++i) {
      text += "linha " + std::to_string(i) + filler + " ç\n";
    }
    text.resize(size);
    return text;
  }

  XvfbServer server_;
  std::unique_ptr<X11Backend> backend_;
  pid_t xclip_ = -1;
};

TEST_F(X11ClipboardTest, CopiedTextPastesInEveryFormat) {
  backend_->SetClipboardText("Seleção €");
  struct Case {
    const char* target;
    std::string expected;
  };
  const Case cases[] = {
      {"UTF8_STRING", "Seleção €"},
      {"TEXT", "Seleção €"},
      {"STRING", "Sele\xE7\xE3o ?"},  // Latin-1 has no euro
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Paste(c.target), c.expected) << c.target;
  }
  std::string targets = Paste("TARGETS");
  for (const char* name : {"TARGETS", "UTF8_STRING", "STRING", "TEXT"}) {
    EXPECT_NE(targets.find(name), std::string::npos) << targets;
  }
}

TEST_F(X11ClipboardTest, LargeTextTravelsIncrementallyBothWays) {
  const std::string text = LargeText(1 << 20);
  backend_->SetClipboardText(text);
  EXPECT_TRUE(Paste() == text);

  CopyElsewhere(text + "!");
  const std::optional<std::string> pasted = backend_->ClipboardText();
  ASSERT_TRUE(pasted.has_value());
  EXPECT_EQ(pasted->size(), text.size() + 1);
  EXPECT_TRUE(*pasted == text + "!");
}

TEST_F(X11ClipboardTest, TextCopiedElsewhereIsRead) {
  CopyElsewhere("olá, mundo");
  EXPECT_TRUE(backend_->ClipboardHasText());
  EXPECT_EQ(backend_->ClipboardText(), "olá, mundo");
}

TEST_F(X11ClipboardTest, HasTextFollowsTheOwner) {
  EXPECT_FALSE(backend_->ClipboardHasText());
  EXPECT_EQ(backend_->ClipboardText(), std::nullopt);

  backend_->SetClipboardText("nosso");
  EXPECT_TRUE(backend_->ClipboardHasText());

  CopyElsewhere("deles");
  EXPECT_TRUE(backend_->ClipboardHasText());
  EXPECT_EQ(backend_->ClipboardText(), "deles");  // ours is gone

  Stop(xclip_);  // the owner ends: nothing is left
  xclip_ = -1;
  ASSERT_TRUE(
      PumpUntil(*backend_, [](const Event& e) { return e.type == EventType::ClipboardChanged; }));
  EXPECT_FALSE(backend_->ClipboardHasText());
}

TEST_F(X11ClipboardTest, HugeTextIsCut) {
  CopyElsewhere(LargeText(X11Clipboard::kMaxText + (1 << 20)));
  const std::optional<std::string> text = backend_->ClipboardText();
  ASSERT_TRUE(text.has_value());
  EXPECT_LE(text->size(), X11Clipboard::kMaxText);
  EXPECT_GT(text->size(), X11Clipboard::kMaxText - 8);
  EXPECT_TRUE(*text == LargeText(text->size()));
}

TEST_F(X11ClipboardTest, AnOwnerThatNeverAnswersIsNotWaitedFor) {
  // A program that takes the clipboard and then ignores every request.
  Display* silent = XOpenDisplay(server_.Display().c_str());
  ASSERT_NE(silent, nullptr);
  const Window window = XCreateSimpleWindow(silent, DefaultRootWindow(silent), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(silent, XInternAtom(silent, "CLIPBOARD", False), window, CurrentTime);
  XSync(silent, False);
  EXPECT_TRUE(
      PumpUntil(*backend_, [](const Event& e) { return e.type == EventType::ClipboardChanged; }));
  EXPECT_EQ(backend_->ClipboardText(), std::nullopt);
  XCloseDisplay(silent);
}

}  // namespace
}  // namespace backend
