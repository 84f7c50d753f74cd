#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/gfx/Bitmap.h"
#include "tests/platform/backend/Tools.h"
#include "tests/platform/backend/wayland/Json.h"

namespace backend {

// A window as the compositor shows it.
struct SwayView {
  std::string appId;
  std::string title;
  gfx::Rect bounds;  // of its surface, in the compositor's layout coordinates
  bool focused = false;
  bool floating = false;
  int pid = 0;
};

// A private Wayland compositor for one test: a headless sway of its own, with its own runtime
// directory (so tests run side by side), a virtual keyboard and pointer in its seat as a desktop
// has, and the desktop's tools to look at it and drive it (its IPC, grim, wtype, wl-clipboard).
// Starting it sets XDG_RUNTIME_DIR, WAYLAND_DISPLAY and SWAYSOCK for the test and the programs it
// starts; stopping it puts them back. Running() is false, and Failure() says why, when sway is
// not installed or does not start. As root, sway (which refuses to run as root) runs as nobody.
class SwayServer {
 public:
  struct Options {
    double scale = 1;  // of the one output, 1280 x 1024 pixels
  };
  explicit SwayServer(Options options);
  SwayServer() : SwayServer(Options{}) {}
  ~SwayServer();
  SwayServer(const SwayServer&) = delete;
  SwayServer& operator=(const SwayServer&) = delete;

  bool Running() const { return pid_ > 0; }
  const std::string& Failure() const { return failure_; }
  const std::string& RuntimeDir() const { return dir_; }
  const std::string& Display() const { return display_; }  // the socket's name in RuntimeDir
  // Ends the compositor at once, as when the session goes away.
  void Kill();

  // The compositor's IPC: a command ("seat - cursor set 10 10"), true when all of it succeeded;
  // its window tree; the windows (views) in it, in the tree's order.
  bool Command(const std::string& command);
  Json Tree();
  std::vector<SwayView> Views();

  // The compositor's window events from now on ("new" when a window is first shown with its
  // pixels, "close", "focus", ...), each as it sends it: {"change": ..., "container": {...}}.
  class WindowEvents {
   public:
    explicit WindowEvents(const std::string& ipcSocket);
    ~WindowEvents();
    WindowEvents(const WindowEvents&) = delete;
    WindowEvents& operator=(const WindowEvents&) = delete;
    // The next event, waiting at most timeoutMs; null when none came.
    Json Next(int timeoutMs);

   private:
    int fd_ = -1;
  };
  std::unique_ptr<WindowEvents> WatchWindows() const;

  // What the screen shows of an area (layout coordinates), opaque; empty when grim fails.
  gfx::Bitmap Capture(gfx::Rect area);

  // Keys typed on a keyboard of their own, in xdotool's notation: "ctrl+c Down Return".
  void Keys(const std::string& keys, const std::function<void()>& pump = {});
  void Type(const std::string& text, const std::function<void()>& pump = {});
  // Keys typed on the seat's own keyboard, in the same notation, delayMs after each chord. Its
  // keymap is the one every program has had since it started, as with a real keyboard, where
  // wtype brings a keymap of its own that each program then compiles. False when a key is not
  // on that keymap (nothing is typed then).
  bool SeatKeys(const std::string& keys, int delayMs);
  // The seat's pointer, in layout coordinates.
  void MovePointer(gfx::Point to);
  void Press(MouseButton button);
  void Release(MouseButton button);

  // The clipboard (or the primary selection) as another program reads it: its text, empty
  // when there is none. pump runs meanwhile, so that a back end in the test's own process can
  // answer.
  std::string Paste(bool primary = false, const std::function<void()>& pump = {});
  // Another program offers the text, until it is stopped or someone else takes the selection;
  // pump as for Paste.
  void Offer(const std::string& text, bool primary = false, const std::function<void()>& pump = {});

  // The virtual keyboard and pointer of the seat, on a connection of their own.
  struct InputDevices;

 private:
  bool AwaitStart();
  bool AddInputDevices();
  std::string Message(std::uint32_t type, const std::string& payload);
  void Button(MouseButton button, std::uint32_t state);
  void SeatKey(std::uint32_t xkbCode, bool press);
  void RestoreEnvironment();
  // A tool's command line, run on this compositor whichever the test's environment names.
  std::vector<std::string> Tool(std::vector<std::string> argv) const;

  pid_t pid_ = -1;
  std::string failure_;
  std::string dir_;
  std::string display_;
  std::string ipcSocket_;
  gfx::Size layout_;  // the output's size in layout coordinates
  std::unique_ptr<InputDevices> devices_;
  std::vector<pid_t> offers_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

}  // namespace backend
