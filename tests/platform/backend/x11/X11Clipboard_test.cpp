#include "platform/backend/x11/X11Clipboard.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <thread>

#include "platform/backend/x11/X11Backend.h"
#include "tests/platform/backend/x11/XvfbServer.h"

// Last: its macros (None, Bool) would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The clipboard is reached through the back end, as the program reaches it; xclip is the other
// program.
namespace backend {
namespace {

// Long enough for a loaded machine running the sanitizers; a healthy run takes a fraction.
constexpr auto kPatience = std::chrono::seconds(20);

class X11ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!server_.Running()) GTEST_SKIP() << "Xvfb is not installed";
    if (!HaveProgram("xclip")) GTEST_SKIP() << "xclip is not installed";
    // The server member is already built at this point, so DISPLAY names the private server before
    // the back end exists.
    backend_ = std::make_unique<X11Backend>();
  }
  // Runs after a skip too; Stop ignores the initial -1.
  void TearDown() override { Stop(xclip_); }

  std::string Paste(const char* target = "UTF8_STRING") {
    // When the back end owns the clipboard, xclip gets its text only if the back end handles the
    // request, so waiting for xclip without pumping would stall both.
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
    // A failed assertion here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(
        PumpUntil(*backend_, [](const Event& e) { return e.type == EventType::ClipboardChanged; }));
  }

  // Numbered lines, so that chunks out of order or lost show.
  static std::string LargeText(std::size_t size) {
    std::string text;
    // A line is a little over 1010 bytes, so the last one overshoots size by less than the spare
    // 1024 and the string never grows again.
    text.reserve(size + 1024);
    const std::string filler(1000, '.');
    for (std::size_t i = 0; text.size() < size; ++i) {
      text += "linha " + std::to_string(i) + filler + " ç\n";
    }
    // The cut is by bytes and may split a "ç". A shorter text is always a prefix of a longer one,
    // which HugeTextIsCut relies on.
    text.resize(size);
    return text;
  }

  // Declared before backend_, so the back end is destroyed first, while its server still runs.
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
      {"text/plain;charset=utf-8", "Seleção €"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Paste(c.target), c.expected) << c.target;
  }
  std::string targets = Paste("TARGETS");
  for (const char* name :
       {"TARGETS", "MULTIPLE", "UTF8_STRING", "STRING", "TEXT", "text/plain;charset=utf-8"}) {
    EXPECT_NE(targets.find(name), std::string::npos) << targets;
  }
}

TEST_F(X11ClipboardTest, LargeTextTravelsIncrementallyBothWays) {
  const std::string text = LargeText(1 << 20);
  backend_->SetClipboardText(text);
  // Comparing inside EXPECT_TRUE keeps a failure from printing a mebibyte of text twice.
  EXPECT_TRUE(Paste() == text);

  // The added "!" tells the foreign text from the one the back end itself set just before.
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
  // Nobody has owned the clipboard yet on this fresh server.
  EXPECT_FALSE(backend_->ClipboardHasText());
  EXPECT_EQ(backend_->ClipboardText(), std::nullopt);

  backend_->SetClipboardText("nosso");
  EXPECT_TRUE(backend_->ClipboardHasText());

  CopyElsewhere("deles");
  EXPECT_TRUE(backend_->ClipboardHasText());
  EXPECT_EQ(backend_->ClipboardText(), "deles");  // ours is gone

  Stop(xclip_);  // the owner ends: nothing is left
  // The process is already reaped; forgetting its number keeps TearDown from signalling it again.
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
  // Together with the line above this allows kMaxText - 7 to kMaxText bytes, which leaves room to
  // drop a character split by the limit.
  EXPECT_GT(text->size(), X11Clipboard::kMaxText - 8);
  EXPECT_TRUE(*text == LargeText(text->size()));
}

TEST_F(X11ClipboardTest, AnOwnerThatNeverAnswersIsNotWaitedFor) {
  // A program that takes the clipboard and then ignores every request.
  Display* silent = XOpenDisplay(server_.Display().c_str());
  ASSERT_NE(silent, nullptr);
  const Window window = XCreateSimpleWindow(silent, DefaultRootWindow(silent), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(silent, XInternAtom(silent, "CLIPBOARD", False), window, CurrentTime);
  // The server has handled the change of owner once this returns, so its notice is on the way
  // before pumping starts.
  XSync(silent, False);
  EXPECT_TRUE(
      PumpUntil(*backend_, [](const Event& e) { return e.type == EventType::ClipboardChanged; }));
  EXPECT_EQ(backend_->ClipboardText(), std::nullopt);
  XCloseDisplay(silent);
}

// Only the server tells an owner that another client took the selection: a notice of that which
// a client sends loses neither the clipboard nor the text copied to it.
TEST_F(X11ClipboardTest, ALossOfTheClipboardAnotherClientTellsOfLosesNothing) {
  backend_->SetClipboardText("nosso");
  Display* d = XOpenDisplay(server_.Display().c_str());
  ASSERT_NE(d, nullptr);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  XEvent e{};
  e.xselectionclear.type = SelectionClear;
  e.xselectionclear.window = XGetSelectionOwner(d, clipboard);
  e.xselectionclear.selection = clipboard;
  XSendEvent(d, e.xselectionclear.window, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  EXPECT_EQ(Paste(), "nosso");
  EXPECT_TRUE(backend_->ClipboardHasText());
  EXPECT_EQ(backend_->ClipboardText(), "nosso");
}

// Several targets in one request: each pair of the list is answered on its own, and the
// pairs that cannot be converted get None in place of their property.
TEST_F(X11ClipboardTest, MultipleConvertsEachPairOnItsOwn) {
  backend_->SetClipboardText("vários €");
  Display* d = XOpenDisplay(server_.Display().c_str());
  ASSERT_NE(d, nullptr);
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const auto atom = [&](const char* name) { return XInternAtom(d, name, False); };
  const Atom list = atom("LIST"), first = atom("FIRST"), second = atom("SECOND"),
             third = atom("THIRD");
  const Atom pairs[] = {atom("UTF8_STRING"), first, atom("image/png"), second,
                        XA_STRING,           third, atom("MULTIPLE"),  list};
  XChangeProperty(d, window, list, atom("ATOM_PAIR"), 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(pairs), std::size(pairs));
  XConvertSelection(d, atom("CLIPBOARD"), atom("MULTIPLE"), list, window, CurrentTime);
  XFlush(d);

  XEvent reply{};
  bool answered = false;
  for (const auto deadline = std::chrono::steady_clock::now() + kPatience;
       !answered && std::chrono::steady_clock::now() < deadline;) {
    Event e;
    while (backend_->NextEvent(e)) {
    }
    backend_->Wait(20);
    answered = XCheckTypedWindowEvent(d, window, SelectionNotify, &reply);
  }
  ASSERT_TRUE(answered);
  EXPECT_EQ(reply.xselection.property, list);
  const auto read = [&](Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(d, window, property, 0, 1024, False, AnyPropertyType, &type, &format, &items,
                       &after, &data);
    std::string bytes;
    if (data) {
      bytes.assign(reinterpret_cast<const char*>(data), items * (format == 32 ? sizeof(long) : 1));
      XFree(data);
    }
    return bytes;
  };
  EXPECT_EQ(read(first), "vários €");
  EXPECT_EQ(read(third), "v\xE1rios ?");
  EXPECT_EQ(read(second), "");
  const std::string answer = read(list);
  ASSERT_EQ(answer.size(), sizeof pairs);
  const auto* answeredPairs = reinterpret_cast<const Atom*>(answer.data());
  const Atom expected[] = {pairs[0], first, pairs[2], None, XA_STRING, third, pairs[6], None};
  EXPECT_TRUE(std::equal(std::begin(expected), std::end(expected), answeredPairs));
  XCloseDisplay(d);
}

// The text selected in a field is what other programs paste with a middle click, and what they
// have selected is what a middle click pastes here.
TEST_F(X11ClipboardTest, PrimarySelectionTravelsBothWays) {
  const auto middlePaste = [&] {
    return RunPumping(*backend_, {"xclip", "-selection", "primary", "-o"});
  };
  backend_->SetPrimaryText("selecionado");
  EXPECT_EQ(middlePaste(), "selecionado");
  backend_->SetPrimaryText("selecionado à mão");  // the selection grew
  EXPECT_EQ(middlePaste(), "selecionado à mão");
  EXPECT_EQ(Paste(), "") << "the clipboard is another selection";
  backend_->SetPrimaryText({});
  EXPECT_EQ(middlePaste(), "");

  Stop(xclip_);
  xclip_ = StartInBackground({"xclip", "-selection", "primary", "-i", "-quiet"}, "lá fora");
  std::optional<std::string> text;
  for (const auto deadline = std::chrono::steady_clock::now() + kPatience;
       text != "lá fora" && std::chrono::steady_clock::now() < deadline;) {
    text = backend_->PrimaryText();
    if (text != "lá fora") usleep(20000);
  }
  EXPECT_EQ(text, "lá fora");
  EXPECT_FALSE(backend_->ClipboardHasText());
}

// The least of a clipboard manager: asked to save, it reads the text from its owner.
TEST_F(X11ClipboardTest, TextIsLeftWithAClipboardManagerAtExit) {
  Display* d = XOpenDisplay(server_.Display().c_str());
  ASSERT_NE(d, nullptr);
  const Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  const Atom manager = XInternAtom(d, "CLIPBOARD_MANAGER", False);
  const Atom saveTargets = XInternAtom(d, "SAVE_TARGETS", False);
  const Atom clipboard = XInternAtom(d, "CLIPBOARD", False);
  const Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
  const Atom saved = XInternAtom(d, "SAVED", False);
  XSetSelectionOwner(d, manager, window, CurrentTime);
  XSync(d, False);
  // The manager selection is owned and synced before this, so the back end can find a manager when
  // it is destroyed.
  backend_->SetClipboardText("guardado");

  std::string text;
  // Until the join, only this thread uses d and only the main thread uses the back end. Any early
  // return leaves text empty, which fails the final comparison.
  std::thread managerThread([&] {
    // Drops events of other types and gives up after 100 quiet polls of 50 ms, about five seconds.
    // XPending also flushes, which is what sends the XConvertSelection below.
    const auto next = [&](int type, XEvent& e) {
      for (int i = 0; i < 100; ++i) {
        while (XPending(d) > 0) {
          XNextEvent(d, &e);
          if (e.type == type) return true;
        }
        pollfd fd{ConnectionNumber(d), POLLIN, 0};
        poll(&fd, 1, 50);
      }
      return false;
    };
    XEvent request;
    if (!next(SelectionRequest, request) || request.xselectionrequest.target != saveTargets) return;
    XConvertSelection(d, clipboard, utf8, saved, window, CurrentTime);
    XEvent notify;
    if (!next(SelectionNotify, notify) || notify.xselection.property != saved) return;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // The length counts units of four bytes, so up to 4096 bytes are read, ample for the 8 of
    // "guardado".
    XGetWindowProperty(d, window, saved, 0, 1024, True, AnyPropertyType, &type, &format, &items,
                       &after, &data);
    if (data) {
      text.assign(reinterpret_cast<const char*>(data), items);
      XFree(data);
    }
    // Tells the requestor that the saving is finished; property and target repeat those of its
    // request.
    XEvent done{};
    done.xselection.type = SelectionNotify;
    done.xselection.requestor = request.xselectionrequest.requestor;
    done.xselection.selection = manager;
    done.xselection.target = saveTargets;
    done.xselection.property = request.xselectionrequest.property;
    XSendEvent(d, done.xselection.requestor, False, NoEventMask, &done);
    XFlush(d);
  });
  backend_.reset();  // the program ends
  managerThread.join();
  EXPECT_EQ(text, "guardado");
  XCloseDisplay(d);
}

}  // namespace
}  // namespace backend
