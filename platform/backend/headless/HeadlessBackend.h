#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/gfx/Bitmap.h"
#include "platform/gfx/Geometry.h"

namespace backend {

// A display in memory, for tests: a virtual screen with a simple window manager, input that the
// test synthesizes, an in-process clipboard and a virtual clock. Nothing here sleeps or touches
// a real display, so whole-program scenarios run fast and deterministically.
//
// The emulated manager: showing a window puts it on top and, when asked, activates it (Deactivated
// to the previous active window, then Activated); clicking a managed window raises and activates
// it; a maximized window fills the whole screen (no decorations are modelled); a minimized one
// leaves the screen but stays visible and takes the windows it owns with it; when the active
// window leaves the screen, the most recently active window still on it becomes active. Menus
// and tooltips are override-redirect: they stack above everything and never become active.
// Alt+F4 reaches the program as a key, as it does on X with no manager running.
//
// Pointer events go to the window under the pointer, or to the window that holds the grab: an
// explicit GrabPointer, or the implicit one from a button press until every button is released.
// A drag ends at the left button's release; begun with the button up, it drops at once.
class HeadlessBackend : public Backend {
 public:
  static constexpr gfx::Size kDefaultScreenSize{1280, 1024};
  static constexpr gfx::Pixel kDesktopColor = gfx::ToPixel(gfx::Rgb(0, 128, 128));  // classic teal
  // Another program's clipboard text beyond this is refused rather than copied in.
  static constexpr std::size_t kMaxClipboardBytes = std::size_t{16} << 20;
  // Window extents are clamped to this, so a bad size cannot exhaust memory.
  static constexpr int kMaxWindowExtent = 8192;
  // The virtual clock starts well away from zero, like a machine that has been up a while.
  static constexpr std::uint64_t kStartTimeMs = 1'000'000;

  // Backend
  gfx::Size ScreenSize() const override { return screen_; }
  int Dpi() const override { return dpi_; }
  gfx::Rect WorkArea() const override;
  bool UnderlineAccessKeys() const override { return underlineAccessKeys_; }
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
  void StartDrag(WindowId from, const DragIcon& icon) override;
  void CancelDrag() override;
  void BeginResize(WindowId w, unsigned edges, gfx::Point grab) override;
  bool NextEvent(Event& e) override;
  // Never sleeps: returns at once when an event is queued or Wake was called; otherwise a
  // time-out moves the virtual clock on by that much, and waiting for ever counts an idle wait.
  void Wait(int timeoutMs) override;
  void Wake() override { woken_.store(true, std::memory_order_relaxed); }
  std::uint64_t NowMs() const override { return nowMs_; }
  void SetClipboardText(const std::string& utf8) override;
  std::optional<std::string> ClipboardText() override;
  bool ClipboardHasText() const override { return clipboard_.has_value(); }
  void SetTextCursor(WindowId w, std::optional<gfx::Rect> caret) override;
  void SetPrimaryText(const std::string& utf8) override;
  std::optional<std::string> PrimaryText() override { return primary_; }
  void PlaySound(const std::string& eventName) override { sounds_.push_back(eventName); }

  // The desktop. Screen size and DPI are best set before windows exist; a maximized window follows
  // a new screen size.
  void SetScreenSize(gfx::Size size);
  void SetDpi(int dpi) { dpi_ = dpi; }
  // A panel of the desktop takes the rest of the screen; the whole screen when never set.
  void SetWorkArea(gfx::Rect area) { workArea_ = area; }
  void SetUnderlineAccessKeys(bool always) { underlineAccessKeys_ = always; }
  void PostSettingsChanged();
  void PostQuit();  // the session ends
  // The display connection is gone: from now on every NextEvent answers Quit, as the X back end
  // does, so that nested loops end too.
  void LoseDisplay() { displayLost_ = true; }

  // The clock.
  void AdvanceTime(std::uint64_t ms) { nowMs_ += ms; }
  int IdleWaits() const { return idleWaits_; }  // times Wait would have blocked for ever

  // The user acting through the window manager.
  void UserMinimize(WindowId w);
  void UserMaximize(WindowId w);  // resizable windows only
  void UserRestore(WindowId w);   // from minimized to the state before, from maximized to normal
  void UserSetBounds(WindowId w, gfx::Rect clientBounds);  // kept to the minimum size
  void ClickCloseBox(WindowId w);
  WindowId TaskbarWindow() const;  // the visible main (Normal kind) window, if any
  void TaskbarRestore();           // restores it when minimized, and activates it
  void TaskbarClose();

  // What the manager knows of a window.
  WindowId ActiveWindow() const { return active_; }
  const WindowParams* Params(WindowId w) const;  // bounds are the normal (restored) bounds
  ShowState State(WindowId w) const;
  bool IsOnScreen(WindowId w) const;
  std::vector<WindowId> StackingOrder() const;  // windows on screen, bottom first
  WindowId WindowAt(gfx::Point screenPoint) const;
  gfx::Point PointerPosition() const { return pointer_; }  // on the screen
  WindowId GrabWindow() const { return grab_; }
  bool Dragging() const { return drag_.has_value(); }
  std::vector<gfx::Bitmap> Icon(WindowId w) const;

  // Input. A point moves the pointer there first. Key events go to the active window; shift is
  // added to the modifiers held by earlier KeyDowns of Shift, Ctrl and Alt and the buttons held.
  void MoveMouse(gfx::Point screenPoint);
  void MouseDown(MouseButton button, std::optional<gfx::Point> screenPoint = {});
  void MouseUp(MouseButton button, std::optional<gfx::Point> screenPoint = {});
  void Click(gfx::Point screenPoint, MouseButton button = MouseButton::Left);
  void DoubleClick(gfx::Point screenPoint, MouseButton button = MouseButton::Left);
  void KeyDown(std::uint16_t key, std::uint32_t shift = 0, const std::string& text = {});
  void KeyUp(std::uint16_t key, std::uint32_t shift = 0);
  // Presses and releases the modifiers in shift around the key, as a user would; letters, digits
  // and space carry their text when neither Ctrl nor Alt is held.
  void PressKey(std::uint16_t key, std::uint32_t shift = 0);
  // One key press per character, with the character as its text; Return and Tab as keys. Bytes
  // that are not UTF-8 type U+FFFD.
  void TypeText(std::string_view utf8);
  std::uint32_t ShiftState() const { return modifiers_ | buttons_; }

  // Another program takes the clipboard, with text or without.
  void SetExternalClipboard(const std::string& text);
  void ClearClipboard();
  bool OwnsClipboard() const { return clipboardOwned_; }
  // Another program's text selection, and whether the primary selection is ours.
  void SetExternalPrimary(const std::string& text);
  bool OwnsPrimary() const { return primaryOwned_; }
  // Where the program last said its caret is in w, as the input method would hear it.
  std::optional<gfx::Rect> TextCursor(WindowId w) const;

  // What is on screen: presented pixels only, opaque.
  gfx::Bitmap Screenshot() const;
  gfx::Bitmap WindowImage(WindowId w) const;
  void SaveScreenshot(const std::string& path) const;  // PNG; throws when it cannot be written
  int PresentCount() const { return presentCount_; }
  std::int64_t PresentedArea() const { return presentedArea_; }  // pixels, clipped to windows
  // Of those, the pixels painted by the program, not filled by the display.
  std::int64_t PaintedArea() const { return paintedArea_; }
  void ResetPresentCounters();

  const std::vector<std::string>& Sounds() const { return sounds_; }
  std::size_t PendingEvents() const { return events_.size(); }

 private:
  struct Window {
    WindowParams params;  // params.bounds: the normal bounds
    ShowState state = ShowState::Normal;
    ShowState restoreState = ShowState::Normal;  // what un-minimizing returns to
    bool visible = false;
    bool resized = false;  // on screen with a new size: needs a full expose
    gfx::Rect bounds;      // what the window has now
    gfx::Bitmap front;     // presented: the screen's pixels of the window
    std::vector<gfx::Bitmap> icon;
    std::optional<gfx::Rect> textCursor;
  };

  Window* Find(WindowId w);
  const Window* Find(WindowId w) const;
  Window* FindUserWindow(WindowId w);  // visible and managed: the user can act on it
  static bool IsManaged(const Window& win);
  static int Layer(const Window& win);
  bool OwnerMinimized(const Window& win) const;
  std::set<WindowId> OnScreenSet() const;
  Event MakeEvent(EventType type, WindowId w) const;
  void Post(Event e) { events_.push_back(std::move(e)); }
  void SetState(WindowId w, Window& win, ShowState state);
  void ChangeState(WindowId w, Window& win, ShowState state);  // shows it in that state
  void UpdateGeometry(WindowId w, Window& win);
  void Raise(WindowId w);
  void SetActive(WindowId w);
  void ActivateFallback();
  // After any change to the windows: exposes what came on screen, moves activation and the grab
  // off windows that left it, and tells the window the pointer left.
  void Settle(const std::set<WindowId>& before);
  void UpdatePointerWindow();
  WindowId PointerTarget() const;
  void PostPointerEvent(EventType type, MouseButton button);
  // A drag: the icon follows the pointer, and the window under it hears of it.
  WindowId DropWindowAt(gfx::Point screenPoint) const;
  void MoveDragIcon();
  void DragOver();
  void Drop();
  void ResizeToPointer();

  gfx::Size screen_ = kDefaultScreenSize;
  int dpi_ = 96;
  std::optional<gfx::Rect> workArea_;
  bool underlineAccessKeys_ = false;
  WindowId nextId_ = 1;
  std::map<WindowId, Window> windows_;
  std::vector<WindowId> stack_;          // every window, bottom first
  std::vector<WindowId> activeHistory_;  // most recently active last
  WindowId active_ = kNoWindow;
  WindowId grab_ = kNoWindow;
  bool grabExplicit_ = false;
  WindowId pointerWindow_ = kNoWindow;  // the window the pointer is in, as its events go
  struct Drag {
    DragIcon icon;
    WindowId over = kNoWindow;  // the window the drag is over
  };
  std::optional<Drag> drag_;
  struct Resize {
    WindowId window;
    unsigned edges;
    gfx::Rect start;
    gfx::Point startPointer;
  };
  std::optional<Resize> resize_;
  gfx::Point pointer_;
  std::uint32_t modifiers_ = 0;
  std::uint32_t buttons_ = 0;
  std::set<std::uint16_t> keysDown_;
  std::deque<Event> events_;
  std::uint64_t nowMs_ = kStartTimeMs;
  std::atomic<bool> woken_{false};
  bool displayLost_ = false;
  int idleWaits_ = 0;
  std::optional<std::string> clipboard_;
  bool clipboardOwned_ = false;
  std::optional<std::string> primary_;
  bool primaryOwned_ = false;
  // The buffer Surface lends, for one part of one window at a time.
  struct Lent {
    WindowId window = kNoWindow;
    gfx::Rect area;
  };
  Lent lent_;
  std::vector<gfx::Pixel> lentPixels_;
  int presentCount_ = 0;
  std::int64_t presentedArea_ = 0;
  std::int64_t paintedArea_ = 0;
  std::vector<std::string> sounds_;
};

}  // namespace backend
