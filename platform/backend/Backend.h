#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Exception.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Geometry.h"

// What the window system needs of a display: top-level windows to paint parts of, input,
// the clipboard, a clock and a wait. Two implementations: X11 and an in-memory headless one.
// Controls inside windows are not the back end's business.
namespace backend {

// The display is there, but the program cannot draw on its screen (8-bit colour, say).
COMANDOS_EXCEPTION(EUnsupportedDisplay, Exception);

using WindowId = std::uint32_t;  // 0 is no window
constexpr WindowId kNoWindow = 0;

enum class WindowKind {
  Normal,        // the main window: decorated, on the taskbar
  Dialog,        // decorated, transient for its owner, off the taskbar
  Utility,       // floating tool window: transient, off the taskbar, draws its own caption
  DropdownMenu,  // override-redirect menus dropped from a menu bar, and drop-down lists
  PopupMenu,     // override-redirect context menus and their submenus
  Tooltip,       // override-redirect hint window
};

// Menus and hints: no window manager places, decorates or activates them.
inline bool IsUnmanaged(WindowKind kind) {
  return kind == WindowKind::DropdownMenu || kind == WindowKind::PopupMenu ||
         kind == WindowKind::Tooltip;
}

enum class ShowState { Normal, Maximized, Minimized };

// Along one axis, where a popup goes from its anchor rectangle.
enum class PopupAlign {
  Start,   // from where the rectangle begins: left or top edges level
  After,   // from where it ends: right of it, below it
  Before,  // up to where it begins: left of it, above it
  Center,  // centred on it
};

// Where a popup (a menu, a submenu, a drop-down list, a tooltip) opens: by a rectangle of its
// parent window, in that window's client coordinates, on a side of it along each axis. A
// submenu's parent is the menu it opens from, anchored at its item. The back end keeps the popup
// on the screen: After and Before flip to the other side when there is no room and the other
// side has it; then the popup slides along each axis until it shows whole (from the screen's
// top-left corner when it is larger). A popup that grows keeps its place when it is placed again
// by its own rectangle with Start on both axes.
struct PopupPlacement {
  gfx::Rect anchor;
  PopupAlign horizontal = PopupAlign::Start;
  PopupAlign vertical = PopupAlign::After;
};

struct WindowParams {
  WindowKind kind = WindowKind::Normal;
  gfx::Rect bounds;  // client area in screen coordinates; the position is a request (see below)
  std::string title;
  WindowId owner = kNoWindow;  // off the taskbar; minimizes and restores with it
  // With an owner: transient for it, kept above it. Otherwise an ordinary window beside it that
  // it may cover.
  bool staysAboveOwner = true;
  bool resizable = true;
  bool decorated = true;  // false: the window draws its own caption, or has none
  bool topmost = false;
  gfx::Size minSize;  // client size the window manager should not go below
  // A caption the window draws itself: a strip captionHeight high (0: none) inside a border of
  // captionInset. Wherever the window is put, moved or resized, the caption stays on the work
  // area (its left end, when wider), so that the window can always be dragged back.
  int captionInset = 0;
  int captionHeight = 0;
};

// The caption strip of a window of width, in its client coordinates; empty when it has none.
inline gfx::Rect CaptionStrip(const WindowParams& params, int width) {
  if (params.captionHeight <= 0) return {};
  const int inset = params.captionInset;
  return {inset, inset, inset + std::max(0, width - 2 * inset), inset + params.captionHeight};
}

// Modifier and button state, as the platform's shift state counts them.
enum ShiftBits : std::uint32_t {
  kShift = 1,
  kAlt = 2,
  kCtrl = 4,
  kLeftButton = 8,
  kRightButton = 16,
  kMiddleButton = 32,
};

enum class MouseButton { None, Left, Right, Middle, WheelUp, WheelDown };

enum class EventType {
  Expose,        // rect: damaged part of the client area
  Configure,     // rect: new client bounds in screen coordinates (moved or resized)
  StateChanged,  // state: minimized, maximized or normal, by the user or the manager
  CloseRequest,  // the close box, Alt+F4 through the manager, or the taskbar's Close
  Activated,     // the window became the active (focused) top-level window
  Deactivated,
  KeyDown,  // key: virtual-key code; text: what the input method made of it (may be empty)
  KeyUp,
  MouseMove,  // pos: client coordinates; screenPos: screen coordinates
  MouseDown,
  MouseUp,
  MouseLeave,  // the pointer left the window
  // A drag (StartDrag) over our windows: window is the one under the pointer, pos in its client
  // coordinates.
  DragEnter,         // the pointer came over window
  DragMove,          // and moved over it
  DragLeave,         // it left window, for another of ours (DragEnter follows) or for none
  DragDrop,          // the button was released over window (kNoWindow: over none of ours); it ends
  DragCancel,        // the display ended it without a drop (the pointer was taken from us)
  ClipboardChanged,  // the owner of the clipboard changed (text may have come or gone)
  SettingsChanged,   // desktop colours or settings changed
  Quit,  // the display connection is gone, the session ends, or another client destroyed one of
         // our windows
};

// A window of ours that follows the pointer through a drag.
struct DragIcon {
  WindowId window = kNoWindow;  // none: the drag shows no icon
  gfx::Point hotspot;           // where the pointer holds it, in its client coordinates
};

// bounds moved so that the window's own caption (params) lies on area; a caption wider or
// higher than area shows its left or top end.
inline gfx::Rect CaptionKeptOn(gfx::Rect bounds, const WindowParams& params, gfx::Rect area) {
  const gfx::Rect part = CaptionStrip(params, bounds.Width());
  if (part.IsEmpty()) return bounds;
  const auto keep = [](int at, int start, int end, int areaStart, int areaEnd) {
    return std::max(areaStart - start, std::min(at, areaEnd - end));
  };
  return gfx::Rect::FromXYWH(keep(bounds.left, part.left, part.right, area.left, area.right),
                             keep(bounds.top, part.top, part.bottom, area.top, area.bottom),
                             bounds.Width(), bounds.Height());
}

// The edges of a window a resize moves, a set.
enum ResizeEdges : unsigned {
  kResizeTop = 1,
  kResizeBottom = 2,
  kResizeLeft = 4,
  kResizeRight = 8,
};

// start with its edges moved by delta, never below min.
inline gfx::Rect ResizedBy(gfx::Rect start, unsigned edges, gfx::Point delta, gfx::Size min) {
  gfx::Rect r = start;
  if (edges & kResizeLeft) r.left = std::min(r.left + delta.x, r.right - min.width);
  if (edges & kResizeRight) r.right = std::max(r.right + delta.x, r.left + min.width);
  if (edges & kResizeTop) r.top = std::min(r.top + delta.y, r.bottom - min.height);
  if (edges & kResizeBottom) r.bottom = std::max(r.bottom + delta.y, r.top + min.height);
  return r;
}

struct Event {
  EventType type = EventType::Expose;
  WindowId window = kNoWindow;
  gfx::Rect rect;
  gfx::Point pos;
  gfx::Point screenPos;
  MouseButton button = MouseButton::None;
  std::uint32_t shift = 0;  // ShiftBits
  std::uint16_t key = 0;    // virtual-key code (VK_*), 0 when the key has none
  bool repeat = false;
  std::string text;  // UTF-8
  ShowState state = ShowState::Normal;
  std::uint64_t timeMs = 0;
};

// Positions on the screen: a window's bounds are in screen coordinates, but where a managed
// window goes (CreateWindow's bounds, SetBounds, CenterWindow) is a request that a display may
// ignore, as a Wayland compositor places windows itself; Bounds and Configure say where it went.
// Popups are placed by an anchor, drags tell the window of ours under the pointer and where in
// it, and a window's own border resizes it through the display. The pointer's screen position
// (Event::screenPos) serves only where a display with no global coordinates can make it up
// from the window it is over.
class Backend {
 public:
  virtual ~Backend() = default;

  // The primary screen.
  virtual gfx::Size ScreenSize() const = 0;
  virtual int Dpi() const = 0;  // 96 unless the desktop says otherwise
  // The part of the screen that windows may take, without the desktop's panels.
  virtual gfx::Rect WorkArea() const {
    const gfx::Size size = ScreenSize();
    return {0, 0, size.width, size.height};
  }
  // Whether the desktop underlines access keys always (true) or only while Alt is held.
  virtual bool UnderlineAccessKeys() const { return false; }

  virtual WindowId CreateWindow(const WindowParams& params) = 0;
  virtual void DestroyWindow(WindowId w) = 0;
  virtual void SetTitle(WindowId w, const std::string& title) = 0;
  virtual void SetBounds(WindowId w, gfx::Rect clientBounds) = 0;
  virtual gfx::Rect Bounds(WindowId w) const = 0;  // client area, screen coordinates
  // Asks for w to be centred on window on (kNoWindow: on the screen), never above or left of
  // the screen's origin. A display that knows where windows are places it so.
  virtual void CenterWindow(WindowId w, WindowId on) {
    const gfx::Size screen = ScreenSize();
    const gfx::Rect area =
        on != kNoWindow ? Bounds(on) : gfx::Rect{0, 0, screen.width, screen.height};
    const gfx::Rect r = Bounds(w);
    SetBounds(w, gfx::Rect::FromXYWH(std::max(0, area.left + (area.Width() - r.Width()) / 2),
                                     std::max(0, area.top + (area.Height() - r.Height()) / 2),
                                     r.Width(), r.Height()));
  }
  virtual void Show(WindowId w, ShowState state, bool activate) = 0;
  virtual void Hide(WindowId w) = 0;
  virtual bool IsVisible(WindowId w) const = 0;
  virtual void Activate(WindowId w) = 0;  // raise and give it the keyboard focus
  virtual void SetTopmost(WindowId w, bool topmost) = 0;
  // The images of one icon at the sizes the desktop may show it, for the manager to choose from.
  virtual void SetIcon(WindowId w, const std::vector<gfx::Bitmap>& images) = 0;
  virtual void SetMinSize(WindowId w, gfx::Size minClientSize) = 0;
  // Gives popup w (one of the unmanaged kinds) size and a place by placement on parent; without
  // a parent (kNoWindow) the anchor is in screen coordinates. Bounds tells where it went. A back
  // end that knows where its windows are computes it (PlacePopupOnScreen); others hand it to the
  // display.
  virtual void PlacePopup(WindowId w, WindowId parent, gfx::Size size,
                          const PopupPlacement& placement);

  // Drawing. No window keeps pixels of its own size: the back end lends one buffer at a time for
  // a part of a window, reused from one paint to the next. Surface lends it for area (client
  // coordinates): the view's first pixel is area's top-left corner, and the view is cut at the
  // client area's right and bottom (empty when that corner is outside it). Present shows that
  // part as drawn. The display may still be copying after Present returns: the next Surface
  // waits where it must.
  virtual gfx::PixelView Surface(WindowId w, gfx::Rect area) = 0;
  virtual void Present(WindowId w) = 0;
  // Shows area (client coordinates, cut to the client area) in one colour that the display
  // draws itself: a plain part of a window needs no pixels painted.
  virtual void Fill(WindowId w, gfx::Rect area, gfx::Pixel colour) = 0;

  // All pointer events go to w until released (menus). A grab asked for during a drag takes
  // effect when the drag ends.
  virtual void GrabPointer(WindowId w) = 0;
  virtual void UngrabPointer() = 0;

  // Drag and drop among our own windows, begun while the left button is held on window from.
  // The icon's window (shown or not) follows the pointer, held at its hotspot; a display that
  // does not let windows be moved shows its picture instead. Until the drag ends the pointer
  // comes as drag events, not mouse events, and other buttons are not told; keys come as keys.
  // The window under the pointer is never the icon. CancelDrag ends it at once, with no event.
  virtual void StartDrag(WindowId from, const DragIcon& icon) = 0;
  virtual void CancelDrag() = 0;
  // Resizes w by its edges (ResizeEdges) as the pointer moves, from a press of the left button
  // at grab (w's client coordinates) until its release, which w hears as usual; never below
  // its minimum size. The pointer's motion is not told meanwhile. A display that resizes
  // windows itself does it its own way.
  virtual void BeginResize(WindowId w, unsigned edges, gfx::Point grab) = 0;

  // Events: NextEvent never blocks. Wait blocks until an event may be ready, the time-out (ms;
  // negative waits for ever) passes, or Wake is called. Wake is async-signal-safe.
  virtual bool NextEvent(Event& e) = 0;
  virtual void Wait(int timeoutMs) = 0;
  virtual void Wake() = 0;
  virtual std::uint64_t NowMs() const = 0;  // monotonic clock for timers and double clicks
  // Sends what has been asked of the display so far and waits until it has done it, so that the
  // desktop sees (say) the windows gone before the program goes on.
  virtual void Flush() {}
  // A descriptor of the program's own that Wait also returns for, with poll() events (the
  // accessibility bus); -1 for none.
  virtual void SetWaitDescriptor(int fd, short events) {}

  // The address of the accessibility bus the desktop announces on this display; empty when it
  // announces none.
  virtual std::string AccessibilityBusAddress() { return {}; }

  // Plain-text clipboard. HasText is answered from state kept by ownership notices, never by
  // asking the owner. ClipboardText waits a bounded time for another owner's answer.
  // Texts beyond this are cut to it, whoever offers them: a paste must not exhaust memory.
  static constexpr std::size_t kMaxClipboardText = 16u << 20;
  virtual void SetClipboardText(const std::string& utf8) = 0;
  virtual std::optional<std::string> ClipboardText() = 0;
  virtual bool ClipboardHasText() const = 0;
  // Where the caret of the focused field is, in w's client coordinates (none: no field has the
  // focus), so that the input method shows what is being composed there.
  virtual void SetTextCursor(WindowId w, std::optional<gfx::Rect> caret) = 0;
  // The primary selection, which other programs paste with a middle click: the text selected in
  // a field, offered while it is selected; an empty text gives it up when it is ours. PrimaryText
  // waits like ClipboardText.
  virtual void SetPrimaryText(const std::string& utf8) = 0;
  virtual std::optional<std::string> PrimaryText() = 0;

  // The desktop's sound for an event ("MenuPopup", "MenuCommand"), asynchronously; silence when
  // the desktop has none.
  virtual void PlaySound(const std::string& eventName) {}
};

}  // namespace backend
