#pragma once

#include <memory>
#include <string>

#include "platform/backend/Backend.h"
#include "platform/backend/wayland/WaylandGlobals.h"

struct wl_surface;

namespace backend {

class WaylandWaitSource;

struct WaylandOptions {
  // Title bars drawn by libdecor even where the compositor offers to draw them (for tests: that
  // way is otherwise taken only where it does not).
  bool clientSideDecorations = false;
  // Windows drawn in whole-window images even where the compositor could show them as tiles
  // (for tests: that way is otherwise taken only where it cannot).
  bool wholeWindowPictures = false;
};

// The back end on a Wayland compositor. Windows are xdg-shell toplevels (maximized by asking
// the compositor) and menus and hints are xdg popups placed next to the window they belong to.
// A window's picture is its plain colour stretched over it with tiles of what is drawn
// otherwise above (TiledPicture), where the compositor can stretch images and take subsurfaces;
// elsewhere, and at fractional scales, it is two window-sized images in shared memory used in
// turn, painting drawing into the one the compositor does not hold. What was drawn is committed,
// with its damage, once the program goes idle, at most once per frame the compositor shows
// (frame callbacks are asked for only while something is being painted). Title bars are the
// compositor's where it offers them (xdg-decoration), else libdecor's; windows that draw their own
// caption ask for none.
//
// A Wayland client is never told where its windows are. A window's position is the one the
// program last asked for (or its owner's plus the offset the compositor placed a popup at), so
// that screen coordinates stay consistent among our own windows: pointer events, popups and
// drags are all worked out from them, while the compositor places the windows where it likes.
//
// Sizes are in pixels: at a desktop scale of 2 (or 1.5, where the compositor offers fractional
// scaling) windows have twice (1.5 times) as many pixels as the compositor's units, and Dpi
// says so, as Xft.dpi does on X.
// A lost connection does not end the process: from then on NextEvent answers Quit and every
// other call is a harmless no-op, so that the program can run its ordinary shutdown.
class WaylandBackend : public Backend {
 public:
  // Connects to the compositor the session names ($WAYLAND_DISPLAY); throws Exception when
  // there is none or it lacks what the program needs (xdg-shell, shared memory).
  explicit WaylandBackend(const WaylandOptions& options = {});
  ~WaylandBackend() override;
  WaylandBackend(const WaylandBackend&) = delete;
  WaylandBackend& operator=(const WaylandBackend&) = delete;

  gfx::Size ScreenSize() const override;
  int Dpi() const override;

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
  // Kept for the compositor's positioner, which flips and slides the popup as the placement
  // says; Bounds tells where it went once the compositor has placed it.
  void PlacePopup(WindowId w, WindowId parent, gfx::Size size,
                  const PopupPlacement& placement) override;

  gfx::PixelView Surface(WindowId w, gfx::Rect area) override;
  void Present(WindowId w) override;
  void Fill(WindowId w, gfx::Rect area, gfx::Pixel colour) override;

  void GrabPointer(WindowId w) override;
  void UngrabPointer() override;
  void StartDrag(WindowId from, const DragIcon& icon) override;
  void CancelDrag() override;
  void BeginResize(WindowId w, unsigned edges, gfx::Point grab) override;

  bool NextEvent(Event& e) override;
  void Wait(int timeoutMs) override;
  void Wake() override;
  std::uint64_t NowMs() const override;
  void Flush() override;
  void SetWaitDescriptor(int fd, short events) override;

  void SetClipboardText(const std::string& utf8) override;
  std::optional<std::string> ClipboardText() override;
  bool ClipboardHasText() const override;
  void SetTextCursor(WindowId w, std::optional<gfx::Rect> caret) override;
  void SetPrimaryText(const std::string& utf8) override;
  std::optional<std::string> PrimaryText() override;

  void PlaySound(const std::string& eventName) override;

  // For the parts that work on the seat beside the windows (clipboards, drags): the globals,
  // the serial of the user's latest key or button press (what the compositor wants to see
  // before it lets a client take a selection or grab), the window of a surface and the surface
  // of a shown window, a window's pixels as last drawn (empty before it is drawn), how many
  // pixels make one of the compositor's units, the modifier keys held (ShiftBits), a wait source
  // of their own, and events to report.
  const WaylandGlobals& Globals() const;
  std::uint32_t LastInputSerial() const;
  WindowId WindowOfSurface(const wl_surface* surface) const;
  wl_surface* SurfaceOfWindow(WindowId w) const;
  gfx::Bitmap Picture(WindowId w) const;
  double PixelsPerUnit() const;
  std::uint32_t Modifiers() const;
  void AddWaitSource(WaylandWaitSource* source);
  void RemoveWaitSource(WaylandWaitSource* source);
  void Post(Event e);

  struct Impl;  // the source's alone; named here so that its listeners may reach it

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace backend
