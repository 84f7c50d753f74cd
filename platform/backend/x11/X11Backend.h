#pragma once

#include <memory>
#include <string>

#include "platform/backend/Backend.h"

namespace backend {

// The back end on a real X server (Xlib). Windows are painted part by part through two buffers
// used in turn, in shared memory when the server is on this machine, else in ordinary memory
// copied over the connection. Present only sends the request; the buffer's next lending waits
// until the server has copied from it. Window sizes are kept to the screen's, and notices of
// another client's making never size a window.
// A lost connection does not end the process: from then on NextEvent answers Quit (so nested
// loops end too), Wait does not wait, and every other call is a harmless no-op, so that the
// program can run its ordinary shutdown.
//
// Key events carry as text only what is typed: a key pressed with Ctrl or Alt, and control
// characters (Return, Tab, Backspace), come as their key alone. A character composed by the
// input method (a dead key, then a letter) comes as a key-down with key 0 and the text.
// Maximizing or restoring without a window manager resizes the window here, and a Configure
// event tells the program so.
class X11Backend : public Backend {
 public:
  // Opens displayName, or $DISPLAY when it is empty; throws Exception when it cannot, and
  // EUnsupportedDisplay when the server offers no true-colour visual of 15, 16 or 24 bits.
  // Pixels go to a screen of 15 or 16 bits converted as they are presented.
  explicit X11Backend(const std::string& displayName = "");
  ~X11Backend() override;
  X11Backend(const X11Backend&) = delete;
  X11Backend& operator=(const X11Backend&) = delete;

  gfx::Size ScreenSize() const override;
  int Dpi() const override;
  gfx::Rect WorkArea() const override;

  WindowId CreateWindow(const WindowParams& params) override;
  void DestroyWindow(WindowId w) override;
  void SetTitle(WindowId w, const std::string& title) override;
  void SetBounds(WindowId w, gfx::Rect clientBounds) override;
  gfx::Rect Bounds(WindowId w) const override;
  void Show(WindowId w, ShowState state, bool activate) override;
  void Hide(WindowId w) override;
  bool IsVisible(WindowId w) const override;
  void Activate(WindowId w) override;
  void SetTopmost(WindowId w, bool topmost) override;
  void SetIcon(WindowId w, const std::vector<gfx::Bitmap>& images) override;
  void SetMinSize(WindowId w, gfx::Size minClientSize) override;

  gfx::PixelView Surface(WindowId w, gfx::Rect area) override;
  void Present(WindowId w) override;
  void Fill(WindowId w, gfx::Rect area, gfx::Pixel colour) override;

  void GrabPointer(WindowId w) override;
  void UngrabPointer() override;
  // The pointer on the screen, asked of the server: a round trip.
  gfx::Point PointerPosition() const;
  void StartDrag(WindowId from, const DragIcon& icon) override;
  void CancelDrag() override;
  void BeginResize(WindowId w, unsigned edges, gfx::Point grab) override;

  bool NextEvent(Event& e) override;
  void Wait(int timeoutMs) override;
  void Wake() override;
  std::uint64_t NowMs() const override;
  void Flush() override;
  void SetWaitDescriptor(int fd, short events) override;
  // The root window's AT_SPI_BUS, as the accessibility bus's launcher leaves it.
  std::string AccessibilityBusAddress() override;

  void SetClipboardText(const std::string& utf8) override;
  std::optional<std::string> ClipboardText() override;
  bool ClipboardHasText() const override;
  void SetTextCursor(WindowId w, std::optional<gfx::Rect> caret) override;
  void SetPrimaryText(const std::string& utf8) override;
  std::optional<std::string> PrimaryText() override;

  void PlaySound(const std::string& eventName) override;

  // The X window behind w (0 when there is none), for tools and tests that look at it from
  // outside.
  unsigned long NativeWindow(WindowId w) const;
  // Whether paint buffers live in shared memory with the server.
  bool UsesSharedMemory() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace backend
