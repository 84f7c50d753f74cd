#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/gfx/Bitmap.h"
#include "tests/platform/backend/Tools.h"

struct _XDisplay;

namespace backend {

// A private X server for one test: Xvfb on a display number it picks itself, plus a connection
// of the test's own for looking at what the back end did. Running() is false when Xvfb is not
// installed.
class XvfbServer {
 public:
  struct Options {
    bool listenTcp = false;  // lets a client connect as if from another machine
    int depth = 24;          // of the screen's colours: 8, 16, 24
    // Shared memory of its own (in an IPC namespace apart), as a sandboxed server has: it
    // cannot attach a client's. Needs the right to make one; without, no server runs.
    bool ownSharedMemory = false;
  };
  explicit XvfbServer(Options options);
  XvfbServer() : XvfbServer(Options{}) {}
  ~XvfbServer();
  XvfbServer(const XvfbServer&) = delete;
  XvfbServer& operator=(const XvfbServer&) = delete;

  bool Running() const { return pid_ > 0; }
  // ":N"; also set as $DISPLAY, with $COMANDOS_BACKEND naming X11
  const std::string& Display() const { return display_; }
  std::string TcpDisplay() const;  // "127.0.0.1:N"
  // Ends the server at once, as when the desktop session goes away.
  void Kill();
  // Runs a window manager (openbox, icewm) on the server until it is killed; false when the
  // program is not installed or does not come to manage the screen.
  bool StartWindowManager(const std::string& program);

  // The looking side, on a connection of the test's own.
  unsigned long Root();
  gfx::Pixel PixelAt(unsigned long window, int x, int y);
  // What the server shows of an area of the window (in its coordinates), opaque.
  gfx::Bitmap Capture(unsigned long window, gfx::Rect area);
  gfx::Rect Geometry(unsigned long window);  // in screen coordinates
  bool IsMapped(unsigned long window);
  bool IsOverrideRedirect(unsigned long window);
  // The mapped top-level windows, the bottom one first.
  std::vector<unsigned long> StackingOrder();
  std::vector<unsigned long> Property32(unsigned long window, const char* name);
  std::string PropertyText(unsigned long window, const char* name);
  std::vector<std::string> AtomNames(const std::vector<unsigned long>& atoms);
  unsigned long Intern(const char* name);
  void SetRootText(const char* name, const std::string& text);
  void SendCloseRequest(unsigned long window);
  // A WM_PROTOCOLS message as managers send them, with its third and fourth values.
  void SendProtocol(unsigned long window, const char* protocol, long arg2 = 0, long arg3 = 0);
  // As a manager resizes a window it has framed.
  void Resize(unsigned long window, int width, int height);
  // A SYNC counter's value; none when there is no such counter.
  std::optional<std::int64_t> CounterValue(unsigned long counter);
  // As a desktop tool may do to any window.
  void DestroyWindow(unsigned long window);
  // Another client at work on the window: a ConfigureNotify of its own making, a real resize,
  // and count events of every core type with random contents (seeded), sent to the window.
  void SendConfigureNotice(unsigned long window, gfx::Rect bounds);
  void ResizeFromOutside(unsigned long window, int width, int height);
  void SendRandomEvents(unsigned long window, int count, unsigned seed);
  // A move of the pointer with the left button held and the button's release, at a screen
  // point, of another client's making, sent to the window.
  void SendPointerMoveAndRelease(unsigned long window, gfx::Point rootPoint);
  // A notice of another client's making that the window gained (in) or lost the keyboard focus.
  void SendFocusChange(unsigned long window, bool in);
  // Input of another client's making, sent to the window with a time of its choosing: a press of
  // a key (a key symbol's name) or of the left button in the window, a move, the pointer coming
  // in, a property's change.
  enum class SentInput { Key, Button, Motion, Crossing, Property };
  void SendInput(unsigned long window, SentInput kind, unsigned long time, const char* key = "a");
  // A window of another client's, mapped below every other; a ReparentNotify of another
  // client's making, saying window went into parent.
  unsigned long CreateLowestWindow();
  // Another client takes the selection ("CLIPBOARD") and answers nobody's requests for it.
  void TakeSelection(const char* name);
  void SendReparentNotice(unsigned long window, unsigned long parent);
  // Whether the window's client answers a ping in time. Events reach a client in order, so an
  // answer also says it has taken every event sent to the window before.
  bool AnswersPing(unsigned long window);
  // Binds a spare key code to the key symbol, so that tools can type it.
  void BindSpareKey(const char* keysymName);
  // Structure notices of a window from now on: what happened to it ("mapped", "unmapped",
  // "destroyed") of every request the server took before this call, each told once.
  void WatchStructure(unsigned long window);
  std::vector<std::string> StructureNotices(unsigned long window);
  // How often the window has been given the keyboard focus since it was watched or last
  // counted.
  void WatchFocus(unsigned long window);
  int FocusCount(unsigned long window);

 private:
  _XDisplay* Connection();

  pid_t pid_ = -1;
  pid_t windowManager_ = -1;
  std::string display_;
  std::string number_;
  _XDisplay* connection_ = nullptr;
  int spareKeys_ = 0;
};

}  // namespace backend
