#include "platform/backend/wayland/WaylandBackend.h"

#include <errno.h>
#include <fcntl.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <unordered_map>

#include "platform/backend/MonotonicClock.h"
#include "platform/backend/SoundPlayer.h"
#include "platform/backend/TextEncoding.h"
#include "platform/backend/wayland/CursorTheme.h"
#include "platform/backend/wayland/Guarded.h"
#include "platform/backend/wayland/LibdecorLibrary.h"
#include "platform/backend/wayland/ScratchPixels.h"
#include "platform/backend/wayland/ShmBuffer.h"
#include "platform/backend/wayland/TiledPicture.h"
#include "platform/backend/wayland/WaylandDataDevice.h"
#include "platform/backend/wayland/WaylandWaitSource.h"
#include "platform/backend/wayland/XdgPlacement.h"
#include "platform/backend/wayland/XkbKeyboard.h"
#include "platform/backend/wayland/protocols/fractional-scale-v1.h"
#include "platform/backend/wayland/protocols/primary-selection-unstable-v1.h"
#include "platform/backend/wayland/protocols/text-input-unstable-v3.h"
#include "platform/backend/wayland/protocols/viewporter.h"
#include "platform/backend/wayland/protocols/xdg-decoration-unstable-v1.h"
#include "platform/backend/wayland/protocols/xdg-output-unstable-v1.h"
#include "platform/backend/wayland/protocols/xdg-shell.h"
#include "platform/core/Exception.h"

namespace backend {

namespace {

// For the events of a listener the back end has no use for.
template <typename... Args>
void Ignore(void*, Args...) {}

// No extent the compositor tells is taken beyond this, nor beyond the screen.
constexpr int kMaxExtent = 8192;
// A keymap is a few tens of kilobytes; one larger than this is not read.
constexpr std::uint32_t kMaxKeymapBytes = 8u << 20;
// Painting waits this long for the compositor to give a buffer back before it takes another.
constexpr int kReleaseWaitMs = 100;
constexpr std::size_t kMaxBuffers = 4;
constexpr std::size_t kMaxDamageParts = 16;
// A wheel notch, in the compositor's scroll units.
constexpr double kWheelStep = 10.0;
constexpr double kMaxNotches = 10;
// Scales are in 120ths, as the fractional scale protocol counts them.
constexpr int kUnitScale = 120;
constexpr int kMaxScale = 4 * kUnitScale;
// Where the compositor's dismissal of a menu is said to have been clicked: beyond any window.
constexpr gfx::Point kNowhere{-1 << 20, -1 << 20};

bool IsMenu(WindowKind kind) {
  return kind == WindowKind::DropdownMenu || kind == WindowKind::PopupMenu;
}

}  // namespace

struct WaylandBackend::Impl {
  struct Output {
    wl_output* output = nullptr;
    std::uint32_t name = 0;
    int scale = 1;
    gfx::Size mode;     // the device's pixels
    gfx::Size logical;  // the compositor's units, where it says (xdg-output)
    zxdg_output_v1* described = nullptr;
  };
  // The screen in our pixels: its units at our scale, else the device's pixels.
  gfx::Size PixelsOf(const Output& o) const {
    if (o.logical.width == 0) return o.mode;
    return {std::min(ToPixels(o.logical.width), kMaxExtent),
            std::min(ToPixels(o.logical.height), kMaxExtent)};
  }
  void Describe(Output& o);

  struct Win {
    Impl* impl = nullptr;
    WindowId id = kNoWindow;
    WindowParams params;
    gfx::Rect bounds;  // pixels; the position is ours (see the class comment)
    ShowState state = ShowState::Normal;
    bool visible = false;

    // While shown: the surface and its roles on the compositor.
    wl_surface* surface = nullptr;
    wp_viewport* viewport = nullptr;
    wp_fractional_scale_v1* fractional = nullptr;
    xdg_surface* xdgSurface = nullptr;
    xdg_toplevel* toplevel = nullptr;
    // Where the compositor draws no title bars: libdecor's frame, which owns the toplevel.
    libdecor_frame* decorFrame = nullptr;
    xdg_popup* popup = nullptr;
    zxdg_toplevel_decoration_v1* decoration = nullptr;
    wl_callback* frameDone = nullptr;  // a commit the compositor has not shown yet
    bool configured = false;           // the first configure is answered: buffers may be attached
    // A configure answered since the latest commit: the compositor may be holding its layout
    // until our next commit, so that one does not wait for a frame.
    bool awaited = false;
    WindowId parent = kNoWindow;  // a popup's: the window it is placed next to
    // How the program asked a popup to be placed: anchored in placedOn, or on the screen.
    std::optional<PopupPlacement> placement;
    WindowId placedOn = kNoWindow;
    gfx::Size committedSize;  // pixels, as the compositor was last told
    // What the compositor proposed, until its configure sequence ends.
    gfx::Size proposedSize;  // its units; 0 for ours to choose
    bool proposedMaximized = false;
    std::optional<gfx::Point> proposedOffset;  // a popup's, from its parent, its units

    std::optional<gfx::Rect> textCursor;  // the caret of its focused field, pixels
    bool grabbing = false;                // a popup holding the seat, the grabOrder-th
    std::uint64_t grabOrder = 0;
    std::unique_ptr<TiledPicture> tiles;              // where it is drawn in tiles, else null
    std::vector<std::unique_ptr<ShmBuffer>> buffers;  // where it is drawn in whole images
    ShmBuffer* front = nullptr;                       // the latest committed
    ShmBuffer* back = nullptr;                        // drawn into since the latest commit
    std::vector<gfx::Rect> damage;
  };

  explicit Impl(const WaylandOptions& options);
  ~Impl();

  // The connection.
  void Bind(wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version);
  void Unbind(std::uint32_t name);
  // Reads what has come, waiting at most timeoutMs (0: not at all), and handles it.
  void Read(int timeoutMs);
  void Dispatch();
  bool CheckConnection();
  void Roundtrip();

  // Scale.
  int ToPixels(int units) const { return static_cast<int>(std::lround(units * scale / 120.0)); }
  int ToUnits(int pixels) const {
    return std::max(1, static_cast<int>(std::lround(pixels * 120.0 / scale)));
  }
  gfx::Size Clamped(gfx::Size size) const;
  void UpdateScale();

  // Windows.
  Win* Find(WindowId w) const;
  Win* FindSurface(const wl_surface* surface) const;
  Win* RootOf(Win* win) const;  // the toplevel a popup belongs to
  void Map(Win& win);
  void MapToplevel(Win& win);
  void MapPopup(Win& win);
  Win* PopupParent(const Win& win) const;
  xdg_positioner* Positioner(const Win& win, const Win& parent) const;
  void Unmap(Win& win);
  void ApplyToplevelState(Win& win, ShowState state);
  void SetSizeLimits(Win& win);
  void Configured(Win& win, std::uint32_t serial);
  void FrameConfigured(Win& win, libdecor_configuration* configuration);
  void Answered(Win& win);  // takes what a configure sequence proposed
  void Resized(Win& win, gfx::Size size);

  // Painting.
  // Whether the window is drawn in tiles: where the compositor stretches images (a viewport)
  // and takes subsurfaces, at a whole scale that the window's size is a multiple of.
  bool Tiled(const Win& win) const;
  // The window's tiles for its size, made when it has none, once the compositor can take
  // area's drawing or after a while; null where it is not drawn in tiles.
  TiledPicture* DrawableTiles(Win& win, gfx::Rect area);
  ShmBuffer* TakeBuffer(Win& win);
  // Frees the images the compositor is done with that the window no longer shows (its whole
  // images of another size, or all of them where it is drawn in tiles); tells whether any are
  // left.
  bool DropOldBuffers(Win& win);
  void DropReleasedOldBuffers();
  void Commit(Win& win);
  void CommitAll();

  // Input.
  Win* PointerTarget() const;
  void PointerEvent(EventType type, MouseButton button);
  void DragPointerEvent(EventType type, MouseButton button);
  void SetCursor(std::uint32_t serial);
  void KeyEvent(std::uint32_t code, bool press, bool repeat);
  void RepeatKeys();
  void Settle();  // what a batch of events leaves: focus moves, dismissals
  // Tells the input method where the focused field's caret is, or that none has the focus.
  void UpdateTextInput();

  void Push(Event e) {
    e.timeMs = MonotonicMs();
    pending.push_back(std::move(e));
  }
  void PushFor(const Win& win, EventType type) {
    Event e;
    e.type = type;
    e.window = win.id;
    Push(std::move(e));
  }

  WaylandGlobals globals;
  WaylandOptions options;
  wl_registry* registry = nullptr;
  const LibdecorLibrary* decorLibrary = nullptr;  // loaded for the first title bar it draws
  libdecor* decor = nullptr;                      // made with it
  zxdg_output_manager_v1* outputManager = nullptr;
  std::uint32_t seatName = 0;
  wl_pointer* pointer = nullptr;
  wl_keyboard* keyboard = nullptr;
  std::vector<Output> outputs;
  bool lost = false;
  int wakeRead = -1;
  int wakeWrite = -1;
  pollfd extraWait{-1, 0, 0};
  std::vector<WaylandWaitSource*> waitSources;
  std::deque<Event> pending;

  int scale = kUnitScale;   // pixels per 120 of the compositor's units
  int fractionalScale = 0;  // what the compositor prefers, where it says
  std::map<WindowId, std::unique_ptr<Win>> windows;
  std::unordered_map<const wl_surface*, Win*> bySurface;
  // Windows whose images of an old size or of old tiles the compositor still holds: freed as
  // soon as it lets them go, not at the next painting (the first picture's, made before the
  // window is maximized, would otherwise stay while the rest of the start-up is drawn).
  std::vector<WindowId> holdingOldBuffers;
  ScratchPixels scratch;  // lent for drawing in tiles
  WindowId nextId = 1;
  // The program's latest lending, until Present.
  struct Lent {
    WindowId window = kNoWindow;
    gfx::Rect area;
  } lent;

  // The pointer.
  WindowId pointerWindow = kNoWindow;
  gfx::Point pointerPos;  // in pointerWindow
  gfx::Point pointerScreen;
  std::uint32_t buttons = 0;  // ShiftBits of the buttons held
  double wheel = 0;           // scrolled short of a notch
  WindowId grab = kNoWindow;
  std::uint64_t grabCount = 0;    // popups that took the seat so far
  std::uint32_t inputSerial = 0;  // of the latest press
  // The pointer's picture, read from the cursor theme for the scale it was read at (0: none
  // yet), when the pointer first comes.
  int cursorFactor = 0;
  std::unique_ptr<ShmBuffer> cursorImage;
  wl_surface* cursorSurface = nullptr;
  gfx::Point cursorHotspot;
  bool dismissed = false;  // the compositor ended a menu's grab in this batch
  // A drag, told from what the compositor gives the pressed window while the button is held:
  // the pointer over that window only, and no icon.
  bool dragging = false;
  WindowId dragOver = kNoWindow;

  // The keyboard.
  std::unique_ptr<XkbKeyboard> xkb;
  WindowId active = kNoWindow;
  WindowId leaving = kNoWindow;  // lost the keyboard: told unless it comes back in the batch
  std::uint32_t repeatCode = 0;
  std::uint64_t repeatAtMs = 0;  // 0: no key repeats
  int repeatIntervalMs = 40;
  int repeatDelayMs = 400;

  std::unique_ptr<WaylandDataDevice> data;  // the clipboards and drags
  SoundPlayer sound;

  // The input method, where the compositor has one.
  zwp_text_input_v3* textInput = nullptr;
  WindowId textInputWindow = kNoWindow;  // where the compositor sends what it composes
  bool textInputEnabled = false;
  std::optional<gfx::Rect> textInputCaret;  // as last told
  std::string textInputCommit;              // to be typed at its next done
};

// ---------------------------------------------------------------------------------------------
// Listeners

namespace {

using Impl = WaylandBackend::Impl;
using Win = WaylandBackend::Impl::Win;

const wl_registry_listener kRegistryListener = {
    Guarded([](void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t version) {
      static_cast<Impl*>(data)->Bind(registry, name, interface, version);
    }),
    Guarded([](void* data, wl_registry*, std::uint32_t name) {
      static_cast<Impl*>(data)->Unbind(name);
    }),
};

const xdg_wm_base_listener kWmBaseListener = {
    Guarded([](void*, xdg_wm_base* base, std::uint32_t serial) { xdg_wm_base_pong(base, serial); }),
};

const wl_output_listener kOutputListener = {
    Ignore,  // geometry
    Guarded([](void* data, wl_output* output, std::uint32_t flags, std::int32_t width,
               std::int32_t height, std::int32_t) {
      Impl& x = *static_cast<Impl*>(data);
      if (!(flags & WL_OUTPUT_MODE_CURRENT)) return;
      for (Impl::Output& o : x.outputs)
        if (o.output == output)
          o.mode = {std::clamp(width, 1, kMaxExtent), std::clamp(height, 1, kMaxExtent)};
    }),
    Guarded([](void* data, wl_output*) { static_cast<Impl*>(data)->UpdateScale(); }),  // done
    Guarded([](void* data, wl_output* output, std::int32_t factor) {
      for (Impl::Output& o : static_cast<Impl*>(data)->outputs)
        if (o.output == output) o.scale = std::clamp(factor, 1, kMaxScale / kUnitScale);
    }),
    Ignore,  // name
    Ignore,  // description
};

const zxdg_output_v1_listener kXdgOutputListener = {
    Ignore,  // logical_position: where it is among the others is the compositor's
    Guarded([](void* data, zxdg_output_v1* described, std::int32_t width, std::int32_t height) {
      for (Impl::Output& o : static_cast<Impl*>(data)->outputs)
        if (o.described == described)
          o.logical = {std::clamp(width, 1, kMaxExtent), std::clamp(height, 1, kMaxExtent)};
    }),
    Ignore,  // done: wl_output's done follows
    Ignore,  // name
    Ignore,  // description
};

const wp_fractional_scale_v1_listener kFractionalListener = {
    Guarded([](void* data, wp_fractional_scale_v1*, std::uint32_t preferred) {
      Win& win = *static_cast<Win*>(data);
      // The main window's scale is the program's: its text is drawn at one size.
      if (win.params.kind != WindowKind::Normal) return;
      win.impl->fractionalScale =
          std::clamp(static_cast<int>(std::min(preferred, 1u << 16)), kUnitScale / 2, kMaxScale);
      win.impl->UpdateScale();
    }),
};

const xdg_surface_listener kXdgSurfaceListener = {
    Guarded([](void* data, xdg_surface*, std::uint32_t serial) {
      Win& win = *static_cast<Win*>(data);
      win.impl->Configured(win, serial);
    }),
};

const xdg_toplevel_listener kToplevelListener = {
    Guarded(
        [](void* data, xdg_toplevel*, std::int32_t width, std::int32_t height, wl_array* states) {
          Win& win = *static_cast<Win*>(data);
          win.proposedSize = {std::clamp(width, 0, kMaxExtent), std::clamp(height, 0, kMaxExtent)};
          // A window tiled on all four sides fills its place as a maximized one does: tiling
          // compositors have no other maximizing.
          const std::size_t count = states->size / sizeof(std::uint32_t);
          const auto* state = static_cast<const std::uint32_t*>(states->data);
          unsigned tiled = 0;
          bool maximized = false;
          for (std::size_t i = 0; i < count; ++i) {
            if (state[i] == XDG_TOPLEVEL_STATE_MAXIMIZED) maximized = true;
            if (state[i] >= XDG_TOPLEVEL_STATE_TILED_LEFT &&
                state[i] <= XDG_TOPLEVEL_STATE_TILED_BOTTOM)
              tiled |= 1u << (state[i] - XDG_TOPLEVEL_STATE_TILED_LEFT);
          }
          win.proposedMaximized = maximized || tiled == 0xF;
        }),
    Guarded([](void* data, xdg_toplevel*) {
      Win& win = *static_cast<Win*>(data);
      win.impl->PushFor(win, EventType::CloseRequest);
    }),
    Ignore,  // configure_bounds
    Ignore,  // wm_capabilities
};

const xdg_popup_listener kPopupListener = {
    Guarded([](void* data, xdg_popup*, std::int32_t x, std::int32_t y, std::int32_t width,
               std::int32_t height) {
      Win& win = *static_cast<Win*>(data);
      win.proposedOffset = gfx::Point{std::clamp(x, -kMaxExtent, kMaxExtent),
                                      std::clamp(y, -kMaxExtent, kMaxExtent)};
      win.proposedSize = {std::clamp(width, 0, kMaxExtent), std::clamp(height, 0, kMaxExtent)};
    }),
    Guarded([](void* data, xdg_popup*) {
      Win& win = *static_cast<Win*>(data);
      if (IsMenu(win.params.kind)) win.impl->dismissed = true;
    }),
    Ignore,  // repositioned
};

const wl_callback_listener kFrameListener = {
    Guarded([](void* data, wl_callback* callback, std::uint32_t) {
      Win& win = *static_cast<Win*>(data);
      wl_callback_destroy(callback);
      win.frameDone = nullptr;
      // What was drawn while the compositor showed the last frame goes now.
      win.impl->Commit(win);
    }),
};

const wl_pointer_listener kPointerListener = {
    Guarded([](void* data, wl_pointer*, std::uint32_t serial, wl_surface* surface, wl_fixed_t x,
               wl_fixed_t y) {
      Impl& impl = *static_cast<Impl*>(data);
      Win* win = impl.FindSurface(surface);
      impl.pointerWindow = win ? win->id : kNoWindow;
      impl.SetCursor(serial);
      if (!win) return;
      impl.pointerPos = {impl.ToPixels(wl_fixed_to_int(x)), impl.ToPixels(wl_fixed_to_int(y))};
      impl.PointerEvent(EventType::MouseMove, MouseButton::None);
    }),
    Guarded([](void* data, wl_pointer*, std::uint32_t, wl_surface*) {
      Impl& impl = *static_cast<Impl*>(data);
      impl.PointerEvent(EventType::MouseLeave, MouseButton::None);
      impl.pointerWindow = kNoWindow;
      // Buttons let go elsewhere (a drag the compositor carried) are not told to us.
      impl.buttons = 0;
    }),
    Guarded([](void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
      Impl& impl = *static_cast<Impl*>(data);
      if (impl.pointerWindow == kNoWindow) return;
      impl.pointerPos = {impl.ToPixels(wl_fixed_to_int(x)), impl.ToPixels(wl_fixed_to_int(y))};
      impl.PointerEvent(EventType::MouseMove, MouseButton::None);
    }),
    Guarded([](void* data, wl_pointer*, std::uint32_t serial, std::uint32_t, std::uint32_t code,
               std::uint32_t state) {
      Impl& impl = *static_cast<Impl*>(data);
      MouseButton button = MouseButton::None;
      std::uint32_t bit = 0;
      switch (code) {
        case BTN_LEFT:
          button = MouseButton::Left;
          bit = kLeftButton;
          break;
        case BTN_RIGHT:
          button = MouseButton::Right;
          bit = kRightButton;
          break;
        case BTN_MIDDLE:
          button = MouseButton::Middle;
          bit = kMiddleButton;
          break;
        default:
          return;
      }
      const bool press = state == WL_POINTER_BUTTON_STATE_PRESSED;
      if (press) impl.inputSerial = serial;
      impl.buttons = press ? impl.buttons | bit : impl.buttons & ~bit;
      impl.PointerEvent(press ? EventType::MouseDown : EventType::MouseUp, button);
    }),
    Guarded([](void* data, wl_pointer*, std::uint32_t, std::uint32_t axis, wl_fixed_t value) {
      Impl& impl = *static_cast<Impl*>(data);
      if (axis != WL_POINTER_AXIS_VERTICAL_SCROLL) return;
      // A notch is one press of a wheel button, as on X; a scroll of more notches than a wheel
      // turns at once is taken as that many.
      impl.wheel = std::clamp(impl.wheel + wl_fixed_to_double(value), -kMaxNotches * kWheelStep,
                              kMaxNotches * kWheelStep);
      while (std::abs(impl.wheel) >= kWheelStep) {
        const bool down = impl.wheel > 0;
        impl.wheel += down ? -kWheelStep : kWheelStep;
        impl.PointerEvent(EventType::MouseDown,
                          down ? MouseButton::WheelDown : MouseButton::WheelUp);
      }
    }),
    Ignore,  // frame
    Ignore,  // axis_source
    Guarded([](void* data, wl_pointer*, std::uint32_t, std::uint32_t) {
      static_cast<Impl*>(data)->wheel = 0;  // axis_stop
    }),
    Ignore,  // axis_discrete
    Ignore,  // axis_value120
};

const wl_keyboard_listener kKeyboardListener = {
    Guarded(
        [](void* data, wl_keyboard*, std::uint32_t format, std::int32_t fd, std::uint32_t size) {
          Impl& impl = *static_cast<Impl*>(data);
          // Mapped only as far as the file goes: reading past its end would end the process.
          struct stat file {};
          if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && fd >= 0 && size > 0 &&
              size <= kMaxKeymapBytes && fstat(fd, &file) == 0 && S_ISREG(file.st_mode) &&
              file.st_size >= static_cast<off_t>(size)) {
            void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
            if (map != MAP_FAILED) {
              const char* text = static_cast<const char*>(map);
              impl.xkb->SetKeymap({text, strnlen(text, size)});
              munmap(map, size);
            }
          }
          if (fd >= 0) close(fd);
        }),
    Guarded([](void* data, wl_keyboard*, std::uint32_t, wl_surface* surface, wl_array*) {
      Impl& impl = *static_cast<Impl*>(data);
      Win* win = impl.RootOf(impl.FindSurface(surface));
      if (!win) return;
      if (impl.leaving == win->id) {
        impl.leaving = kNoWindow;  // from a window to its own menu and back: no change
        return;
      }
      impl.Settle();
      if (impl.active != kNoWindow && impl.active != win->id) {
        if (Win* old = impl.Find(impl.active)) impl.PushFor(*old, EventType::Deactivated);
      }
      if (impl.active != win->id) impl.PushFor(*win, EventType::Activated);
      impl.active = win->id;
      // The compositor never says a window was restored from minimized: one that has the
      // keyboard again is.
      if (win->state == ShowState::Minimized) {
        win->state = win->proposedMaximized ? ShowState::Maximized : ShowState::Normal;
        Event e;
        e.type = EventType::StateChanged;
        e.window = win->id;
        e.state = win->state;
        impl.Push(std::move(e));
      }
    }),
    Guarded([](void* data, wl_keyboard*, std::uint32_t, wl_surface*) {
      Impl& impl = *static_cast<Impl*>(data);
      impl.repeatAtMs = 0;
      if (impl.active != kNoWindow) impl.leaving = impl.active;
    }),
    Guarded([](void* data, wl_keyboard*, std::uint32_t serial, std::uint32_t, std::uint32_t code,
               std::uint32_t state) {
      Impl& impl = *static_cast<Impl*>(data);
      const bool press = state == WL_KEYBOARD_KEY_STATE_PRESSED;
      if (press) impl.inputSerial = serial;
      impl.KeyEvent(code, press, false);
    }),
    Guarded([](void* data, wl_keyboard*, std::uint32_t, std::uint32_t depressed,
               std::uint32_t latched, std::uint32_t locked, std::uint32_t group) {
      static_cast<Impl*>(data)->xkb->SetModifiers(depressed, latched, locked, group);
    }),
    Guarded([](void* data, wl_keyboard*, std::int32_t rate, std::int32_t delay) {
      Impl& impl = *static_cast<Impl*>(data);
      // Rate 0 turns repeating off.
      impl.repeatIntervalMs = rate > 0 ? std::max(1, 1000 / std::min(rate, 1000)) : 0;
      impl.repeatDelayMs = std::clamp(delay, 0, 10000);
      if (impl.repeatIntervalMs == 0) impl.repeatAtMs = 0;
    }),
};

// What an input method composes comes as typed text, as the X input method's does.
constexpr std::size_t kMaxComposedBytes = 4096;

const zwp_text_input_v3_listener kTextInputListener = {
    Guarded([](void* data, zwp_text_input_v3*, wl_surface* surface) {
      Impl& impl = *static_cast<Impl*>(data);
      const Win* win = impl.RootOf(impl.FindSurface(surface));
      impl.textInputWindow = win ? win->id : kNoWindow;
      impl.UpdateTextInput();
    }),
    Guarded([](void* data, zwp_text_input_v3*, wl_surface*) {
      Impl& impl = *static_cast<Impl*>(data);
      impl.textInputWindow = kNoWindow;
      impl.UpdateTextInput();
    }),
    Ignore,  // preedit_string: the input method shows it at the caret
    Guarded([](void* data, zwp_text_input_v3*, const char* text) {
      Impl& impl = *static_cast<Impl*>(data);
      impl.textInputCommit =
          CleanUtf8(TruncateUtf8(text ? std::string_view(text) : "", kMaxComposedBytes));
    }),
    Ignore,  // delete_surrounding_text: we tell it no surrounding text
    Guarded([](void* data, zwp_text_input_v3*, std::uint32_t) {
      Impl& impl = *static_cast<Impl*>(data);
      Win* win = impl.Find(impl.textInputWindow);
      std::string text = TypedText(std::move(impl.textInputCommit));
      impl.textInputCommit.clear();
      if (!win || text.empty()) return;
      Event e;
      e.type = EventType::KeyDown;
      e.window = win->id;
      e.text = std::move(text);
      impl.Push(std::move(e));
    }),
};

const wl_seat_listener kSeatListener = {
    Guarded([](void* data, wl_seat* seat, std::uint32_t caps) {
      Impl& impl = *static_cast<Impl*>(data);
      const bool hasPointer = caps & WL_SEAT_CAPABILITY_POINTER;
      const bool hasKeyboard = caps & WL_SEAT_CAPABILITY_KEYBOARD;
      if (hasPointer && !impl.pointer) {
        impl.pointer = wl_seat_get_pointer(seat);
        wl_pointer_add_listener(impl.pointer, &kPointerListener, &impl);
      } else if (!hasPointer && impl.pointer) {
        wl_pointer_destroy(impl.pointer);
        impl.pointer = nullptr;
        impl.pointerWindow = kNoWindow;
      }
      if (hasKeyboard && !impl.keyboard) {
        impl.keyboard = wl_seat_get_keyboard(seat);
        wl_keyboard_add_listener(impl.keyboard, &kKeyboardListener, &impl);
      } else if (!hasKeyboard && impl.keyboard) {
        wl_keyboard_destroy(impl.keyboard);
        impl.keyboard = nullptr;
        impl.repeatAtMs = 0;
      }
    }),
    Ignore,  // name
};

// libdecor's interfaces have room for later events: what is not set here stays null.
libdecor_interface DecorInterface() {
  libdecor_interface i{};
  i.error = Guarded([](libdecor*, libdecor_error, const char*) {
    // The frames go without title bars; the windows stay usable.
  });
  return i;
}

libdecor_frame_interface FrameInterface() {
  libdecor_frame_interface i{};
  i.configure = Guarded([](libdecor_frame*, libdecor_configuration* configuration, void* data) {
    Win& win = *static_cast<Win*>(data);
    win.impl->FrameConfigured(win, configuration);
  });
  i.close = Guarded([](libdecor_frame*, void* data) {
    Win& win = *static_cast<Win*>(data);
    win.impl->PushFor(win, EventType::CloseRequest);
  });
  i.commit = Guarded([](libdecor_frame*, void* data) {
    // Its title bar changed: the window's surface carries the change.
    Win& win = *static_cast<Win*>(data);
    if (win.surface) wl_surface_commit(win.surface);
  });
  i.dismiss_popup = Guarded([](libdecor_frame*, const char*, void* data) {
    Win& win = *static_cast<Win*>(data);
    win.impl->dismissed = true;  // the title bar's own menu opened over ours
  });
  return i;
}

// Not const: libdecor takes them so.
libdecor_interface kDecorInterface = DecorInterface();
libdecor_frame_interface kFrameInterface = FrameInterface();

const zxdg_toplevel_decoration_v1_listener kDecorationListener = {
    Ignore,  // configure: the mode the compositor chose
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// The connection

WaylandBackend::Impl::Impl(const WaylandOptions& options) : options(options) {
  // Without a runtime directory no session socket can be found, and libwayland would say so on
  // standard error before failing: the program's own one line is enough.
  const char* named = std::getenv("WAYLAND_DISPLAY");
  if (!std::getenv("WAYLAND_SOCKET") && !(named && named[0] == '/') &&
      !std::getenv("XDG_RUNTIME_DIR")) {
    throw Exception("no Wayland session: XDG_RUNTIME_DIR is not set");
  }
  globals.display = wl_display_connect(nullptr);
  if (!globals.display) {
    throw Exception(std::string("cannot connect to the Wayland compositor \"") +
                    (named ? named : "wayland-0") + "\"");
  }
  xkb = std::make_unique<XkbKeyboard>();
  registry = wl_display_get_registry(globals.display);
  wl_registry_add_listener(registry, &kRegistryListener, this);
  // The globals, then what binding them told (the outputs' modes and scales).
  wl_display_roundtrip(globals.display);
  wl_display_roundtrip(globals.display);
  try {
    ListenerFailure::ThrowKept();
  } catch (...) {
    wl_display_disconnect(globals.display);
    throw;
  }
  if (!globals.compositor || !globals.shm || !globals.wmBase) {
    const bool failed = wl_display_get_error(globals.display) != 0;
    wl_display_disconnect(globals.display);
    throw Exception(failed ? "the Wayland compositor closed the connection"
                           : "the Wayland compositor offers no xdg-shell windows");
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    wl_display_disconnect(globals.display);
    throw Exception(std::string("cannot create the wake-up pipe: ") + std::strerror(errno));
  }
  wakeRead = pipeFds[0];
  wakeWrite = pipeFds[1];
  UpdateScale();
  if (globals.textInputManager && globals.seat) {
    textInput = zwp_text_input_manager_v3_get_text_input(globals.textInputManager, globals.seat);
    zwp_text_input_v3_add_listener(textInput, &kTextInputListener, this);
  }
}

WaylandBackend::Impl::~Impl() {
  for (auto& [id, win] : windows) Unmap(*win);
  windows.clear();
  if (cursorSurface) wl_surface_destroy(cursorSurface);
  cursorImage.reset();
  if (pointer) wl_pointer_destroy(pointer);
  if (keyboard) wl_keyboard_destroy(keyboard);
  if (textInput) zwp_text_input_v3_destroy(textInput);
  if (decor) decorLibrary->libdecor_unref(decor);
  for (Output& o : outputs) {
    if (o.described) zxdg_output_v1_destroy(o.described);
    wl_output_destroy(o.output);
  }
  if (outputManager) zxdg_output_manager_v1_destroy(outputManager);
  if (globals.seat) wl_seat_destroy(globals.seat);
  if (globals.dataDeviceManager) wl_data_device_manager_destroy(globals.dataDeviceManager);
  if (globals.primarySelectionManager)
    zwp_primary_selection_device_manager_v1_destroy(globals.primarySelectionManager);
  if (globals.decorationManager) zxdg_decoration_manager_v1_destroy(globals.decorationManager);
  if (globals.viewporter) wp_viewporter_destroy(globals.viewporter);
  if (globals.fractionalScaleManager)
    wp_fractional_scale_manager_v1_destroy(globals.fractionalScaleManager);
  if (globals.textInputManager) zwp_text_input_manager_v3_destroy(globals.textInputManager);
  xdg_wm_base_destroy(globals.wmBase);
  wl_shm_destroy(globals.shm);
  if (globals.subcompositor) wl_subcompositor_destroy(globals.subcompositor);
  wl_compositor_destroy(globals.compositor);
  wl_registry_destroy(registry);
  if (!lost) wl_display_flush(globals.display);
  wl_display_disconnect(globals.display);
  close(wakeRead);
  close(wakeWrite);
}

void WaylandBackend::Impl::Bind(wl_registry* reg, std::uint32_t name, const char* interface,
                                std::uint32_t version) {
  const auto bind = [&](const wl_interface* type, std::uint32_t ours) {
    return wl_registry_bind(reg, name, type, std::min(version, ours));
  };
  const std::string_view i = interface;
  if (i == wl_compositor_interface.name && !globals.compositor) {
    globals.compositor = static_cast<wl_compositor*>(bind(&wl_compositor_interface, 4));
  } else if (i == wl_subcompositor_interface.name && !globals.subcompositor) {
    globals.subcompositor = static_cast<wl_subcompositor*>(bind(&wl_subcompositor_interface, 1));
  } else if (i == wl_shm_interface.name && !globals.shm) {
    globals.shm = static_cast<wl_shm*>(bind(&wl_shm_interface, 1));
  } else if (i == xdg_wm_base_interface.name && !globals.wmBase) {
    globals.wmBase = static_cast<xdg_wm_base*>(bind(&xdg_wm_base_interface, 3));
    xdg_wm_base_add_listener(globals.wmBase, &kWmBaseListener, this);
  } else if (i == wl_seat_interface.name && !globals.seat) {
    globals.seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 5));
    seatName = name;
    wl_seat_add_listener(globals.seat, &kSeatListener, this);
  } else if (i == wl_output_interface.name) {
    auto* output = static_cast<wl_output*>(bind(&wl_output_interface, 2));
    outputs.push_back({output, name, 1, {}, {}, nullptr});
    wl_output_add_listener(output, &kOutputListener, this);
    Describe(outputs.back());
  } else if (i == zxdg_output_manager_v1_interface.name && !outputManager) {
    outputManager =
        static_cast<zxdg_output_manager_v1*>(bind(&zxdg_output_manager_v1_interface, 2));
    for (Output& o : outputs) Describe(o);
  } else if (i == wl_data_device_manager_interface.name && !globals.dataDeviceManager) {
    globals.dataDeviceManager =
        static_cast<wl_data_device_manager*>(bind(&wl_data_device_manager_interface, 3));
  } else if (i == zwp_primary_selection_device_manager_v1_interface.name &&
             !globals.primarySelectionManager) {
    globals.primarySelectionManager = static_cast<zwp_primary_selection_device_manager_v1*>(
        bind(&zwp_primary_selection_device_manager_v1_interface, 1));
  } else if (i == zxdg_decoration_manager_v1_interface.name && !globals.decorationManager) {
    globals.decorationManager =
        static_cast<zxdg_decoration_manager_v1*>(bind(&zxdg_decoration_manager_v1_interface, 1));
  } else if (i == wp_viewporter_interface.name && !globals.viewporter) {
    globals.viewporter = static_cast<wp_viewporter*>(bind(&wp_viewporter_interface, 1));
  } else if (i == wp_fractional_scale_manager_v1_interface.name &&
             !globals.fractionalScaleManager) {
    globals.fractionalScaleManager = static_cast<wp_fractional_scale_manager_v1*>(
        bind(&wp_fractional_scale_manager_v1_interface, 1));
  } else if (i == zwp_text_input_manager_v3_interface.name && !globals.textInputManager) {
    globals.textInputManager =
        static_cast<zwp_text_input_manager_v3*>(bind(&zwp_text_input_manager_v3_interface, 1));
  }
}

void WaylandBackend::Impl::Describe(Output& o) {
  if (!outputManager || o.described) return;
  o.described = zxdg_output_manager_v1_get_xdg_output(outputManager, o.output);
  zxdg_output_v1_add_listener(o.described, &kXdgOutputListener, this);
}

void WaylandBackend::Impl::Unbind(std::uint32_t name) {
  const auto gone =
      std::find_if(outputs.begin(), outputs.end(), [&](const Output& o) { return o.name == name; });
  if (gone != outputs.end()) {
    if (gone->described) zxdg_output_v1_destroy(gone->described);
    wl_output_destroy(gone->output);
    outputs.erase(gone);
    UpdateScale();
  }
}

bool WaylandBackend::Impl::CheckConnection() {
  if (!lost && wl_display_get_error(globals.display) != 0) lost = true;
  return !lost;
}

void WaylandBackend::Impl::Dispatch() {
  if (lost) return;
  if (wl_display_dispatch_pending(globals.display) < 0) lost = true;
  CheckConnection();
  DropReleasedOldBuffers();
  Settle();
  ListenerFailure::ThrowKept();
}

void WaylandBackend::Impl::Read(int timeoutMs) {
  if (lost) return;
  wl_display* d = globals.display;
  while (wl_display_prepare_read(d) != 0) {
    if (wl_display_dispatch_pending(d) < 0) {
      lost = true;
      ListenerFailure::ThrowKept();
      return;
    }
  }
  // What we asked must reach the compositor before we wait for its answer; a full socket
  // takes the rest when it can.
  short displayEvents = POLLIN;
  if (wl_display_flush(d) < 0) {
    if (errno == EAGAIN) {
      displayEvents |= POLLOUT;
    } else {
      wl_display_cancel_read(d);
      lost = true;
      return;
    }
  }
  std::vector<pollfd> fds = {{wakeRead, POLLIN, 0}, {wl_display_get_fd(d), displayEvents, 0}};
  if (extraWait.fd >= 0) fds.push_back(extraWait);
  const std::size_t sourcesFrom = fds.size();
  std::vector<std::size_t> sourceEnds;
  for (WaylandWaitSource* source : waitSources) {
    source->AddWaits(fds);
    sourceEnds.push_back(fds.size());
  }
  poll(fds.data(), fds.size(), timeoutMs);
  if (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) {
    if (wl_display_read_events(d) < 0) lost = true;
  } else {
    wl_display_cancel_read(d);
  }
  char drain[64];
  while (read(wakeRead, drain, sizeof drain) > 0) {
  }
  std::size_t from = sourcesFrom;
  for (std::size_t i = 0; i < waitSources.size(); ++i) {
    waitSources[i]->Handle(std::span<const pollfd>(fds.data() + from, sourceEnds[i] - from));
    from = sourceEnds[i];
  }
  Dispatch();
}

void WaylandBackend::Impl::Roundtrip() {
  if (lost) return;
  if (wl_display_roundtrip(globals.display) < 0) lost = true;
  Settle();
  ListenerFailure::ThrowKept();
}

// ---------------------------------------------------------------------------------------------
// Scale

gfx::Size WaylandBackend::Impl::Clamped(gfx::Size size) const {
  gfx::Size screen;
  for (const Output& o : outputs) {
    const gfx::Size pixels = PixelsOf(o);
    screen = {std::max(screen.width, pixels.width), std::max(screen.height, pixels.height)};
  }
  if (screen.width == 0) screen = {kMaxExtent, kMaxExtent};
  // Without a viewport the compositor takes only whole multiples of an integer scale.
  const int step = globals.viewporter ? 1 : scale / kUnitScale;
  const auto clamp = [&](int v, int limit) {
    v = std::clamp(v, step, std::max(step, limit));
    return v - v % step;
  };
  return {clamp(size.width, screen.width), clamp(size.height, screen.height)};
}

void WaylandBackend::Impl::UpdateScale() {
  int outputScale = 1;
  for (const Output& o : outputs) outputScale = std::max(outputScale, o.scale);
  // A fractional scale needs a viewport to show the buffer at the compositor's size.
  int wanted =
      fractionalScale > 0 && globals.viewporter ? fractionalScale : outputScale * kUnitScale;
  wanted = std::clamp(wanted, kUnitScale / 2, kMaxScale);
  if (wanted == scale) return;
  const int old = scale;
  // Each window keeps its size in the compositor's units and takes the new number of pixels.
  std::vector<std::pair<Win*, gfx::Size>> sizes;
  for (auto& [id, win] : windows) {
    const gfx::Size units{static_cast<int>(std::lround(win->bounds.Width() * 120.0 / old)),
                          static_cast<int>(std::lround(win->bounds.Height() * 120.0 / old))};
    sizes.emplace_back(win.get(), units);
  }
  scale = wanted;
  for (auto& [win, units] : sizes)
    Resized(*win, Clamped({ToPixels(units.width), ToPixels(units.height)}));
  Event e;
  e.type = EventType::SettingsChanged;
  Push(std::move(e));
}

// ---------------------------------------------------------------------------------------------
// Windows

WaylandBackend::Impl::Win* WaylandBackend::Impl::Find(WindowId w) const {
  const auto it = windows.find(w);
  return it == windows.end() ? nullptr : it->second.get();
}

WaylandBackend::Impl::Win* WaylandBackend::Impl::FindSurface(const wl_surface* surface) const {
  if (!surface) return nullptr;
  const auto it = bySurface.find(surface);
  return it == bySurface.end() ? nullptr : it->second;
}

WaylandBackend::Impl::Win* WaylandBackend::Impl::RootOf(Win* win) const {
  for (int depth = 0; win && win->popup && depth < 64; ++depth) win = Find(win->parent);
  return win;
}

void WaylandBackend::Impl::Map(Win& win) {
  win.surface = wl_compositor_create_surface(globals.compositor);
  bySurface[win.surface] = &win;
  if (globals.viewporter)
    win.viewport = wp_viewporter_get_viewport(globals.viewporter, win.surface);
  if (globals.fractionalScaleManager && globals.viewporter) {
    win.fractional = wp_fractional_scale_manager_v1_get_fractional_scale(
        globals.fractionalScaleManager, win.surface);
    wp_fractional_scale_v1_add_listener(win.fractional, &kFractionalListener, &win);
  }
  win.configured = false;
  win.committedSize = {};
  win.proposedSize = {};
  win.proposedOffset.reset();
  if (IsUnmanaged(win.params.kind)) {
    MapPopup(win);
  } else {
    MapToplevel(win);
  }
  if (!win.xdgSurface) return;  // no window to place the popup next to, or no frame
  // The first commit carries no buffer: the compositor answers with the size and state it
  // gives the window, which the first painting then has.
  wl_surface_commit(win.surface);
  Roundtrip();
}

void WaylandBackend::Impl::MapToplevel(Win& win) {
  const Win* owner = Find(win.params.owner);
  xdg_toplevel* parent = owner && win.params.staysAboveOwner ? owner->toplevel : nullptr;
  // Title bars: the compositor's where it draws them; libdecor's where it does not. A window
  // that draws its own caption (a floating bar) asks for none.
  const bool serverSide = globals.decorationManager && !options.clientSideDecorations;
  if (win.params.decorated && !serverSide) {
    if (!decor && (decorLibrary = LibdecorLibrary::Load())) {
      decor = decorLibrary->libdecor_new(globals.display, &kDecorInterface);
      // Its plugin is ready once the compositor has answered it: frames made then have their
      // shell surfaces at once.
      Roundtrip();
    }
  }
  if (win.params.decorated && !serverSide && decor) {
    win.decorFrame = decorLibrary->libdecor_decorate(decor, win.surface, &kFrameInterface, &win);
  }
  if (win.decorFrame) {
    decorLibrary->libdecor_frame_set_app_id(win.decorFrame, "comandos");
    decorLibrary->libdecor_frame_set_title(win.decorFrame, win.params.title.c_str());
    if (owner && owner->decorFrame && win.params.staysAboveOwner)
      decorLibrary->libdecor_frame_set_parent(win.decorFrame, owner->decorFrame);
    if (win.params.kind == WindowKind::Dialog)
      decorLibrary->libdecor_frame_unset_capabilities(win.decorFrame, LIBDECOR_ACTION_MINIMIZE);
    decorLibrary->libdecor_frame_map(win.decorFrame);
    win.xdgSurface = decorLibrary->libdecor_frame_get_xdg_surface(win.decorFrame);
    win.toplevel = decorLibrary->libdecor_frame_get_xdg_toplevel(win.decorFrame);
    if (!win.decorFrame || !win.toplevel) return;
    if (parent && !owner->decorFrame) xdg_toplevel_set_parent(win.toplevel, parent);
    SetSizeLimits(win);
    if (win.state == ShowState::Maximized)
      decorLibrary->libdecor_frame_set_maximized(win.decorFrame);
    return;
  }
  win.xdgSurface = xdg_wm_base_get_xdg_surface(globals.wmBase, win.surface);
  xdg_surface_add_listener(win.xdgSurface, &kXdgSurfaceListener, &win);
  win.toplevel = xdg_surface_get_toplevel(win.xdgSurface);
  xdg_toplevel_add_listener(win.toplevel, &kToplevelListener, &win);
  xdg_toplevel_set_app_id(win.toplevel, "comandos");
  xdg_toplevel_set_title(win.toplevel, win.params.title.c_str());
  if (parent) xdg_toplevel_set_parent(win.toplevel, parent);
  SetSizeLimits(win);
  if (win.state == ShowState::Maximized) xdg_toplevel_set_maximized(win.toplevel);
  if (globals.decorationManager) {
    win.decoration =
        zxdg_decoration_manager_v1_get_toplevel_decoration(globals.decorationManager, win.toplevel);
    zxdg_toplevel_decoration_v1_add_listener(win.decoration, &kDecorationListener, &win);
    zxdg_toplevel_decoration_v1_set_mode(win.decoration,
                                         win.params.decorated && serverSide
                                             ? ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE
                                             : ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE);
  }
}

// Menus open from the menu that is open, hints from whatever they belong to: a popup's parent
// is the latest menu still shown, else its owner (or the active window).
WaylandBackend::Impl::Win* WaylandBackend::Impl::PopupParent(const Win& win) const {
  const auto shown = [&](Win* w) { return w && w != &win && w->xdgSurface; };
  Win* parent = Find(grab);
  if (!shown(parent)) {
    parent = nullptr;
    // The latest made: menus open in order.
    for (auto& [id, other] : windows)
      if (shown(other.get()) && other->popup && IsMenu(other->params.kind)) parent = other.get();
  }
  if (!parent) parent = Find(win.params.owner);
  if (!shown(parent)) parent = Find(active);
  if (!shown(parent)) {
    parent = nullptr;
    for (auto& [id, other] : windows)
      if (shown(other.get()) && other->toplevel) return other.get();
  }
  return parent;
}

// The compositor's positioner for a popup placed as the program asked, next to parent.
xdg_positioner* WaylandBackend::Impl::Positioner(const Win& win, const Win& parent) const {
  PopupPlacement placement{gfx::Rect::FromXYWH(win.bounds.left, win.bounds.top, 0, 0),
                           PopupAlign::Start, PopupAlign::Start};
  gfx::Point origin;
  if (win.placement) {
    placement = *win.placement;
    if (const Win* on = Find(win.placedOn)) origin = on->bounds.TopLeft();
  }
  const XdgPlacement xdg =
      XdgPlacementOf(placement, origin, parent.bounds.TopLeft(),
                     {ToUnits(parent.bounds.Width()), ToUnits(parent.bounds.Height())}, scale);
  xdg_positioner* positioner = xdg_wm_base_create_positioner(globals.wmBase);
  xdg_positioner_set_size(positioner, ToUnits(win.bounds.Width()), ToUnits(win.bounds.Height()));
  xdg_positioner_set_anchor_rect(positioner, xdg.anchor.left, xdg.anchor.top, xdg.anchor.Width(),
                                 xdg.anchor.Height());
  xdg_positioner_set_anchor(positioner, xdg.anchorEdge);
  xdg_positioner_set_gravity(positioner, xdg.gravity);
  xdg_positioner_set_offset(positioner, xdg.offset.x, xdg.offset.y);
  xdg_positioner_set_constraint_adjustment(positioner, xdg.adjustment);
  return positioner;
}

void WaylandBackend::Impl::MapPopup(Win& win) {
  Win* parent = Find(win.placedOn);
  if (!parent || parent == &win || !parent->xdgSurface) parent = PopupParent(win);
  if (!parent) return;  // nothing of ours is on screen to place it next to
  win.parent = parent->id;
  win.xdgSurface = xdg_wm_base_get_xdg_surface(globals.wmBase, win.surface);
  xdg_surface_add_listener(win.xdgSurface, &kXdgSurfaceListener, &win);
  xdg_positioner* positioner = Positioner(win, *parent);
  win.popup = xdg_surface_get_popup(win.xdgSurface, parent->xdgSurface, positioner);
  xdg_positioner_destroy(positioner);
  xdg_popup_add_listener(win.popup, &kPopupListener, &win);
  // Menus take the keyboard and pointer as the user's press or key that opened them allows;
  // hints take nothing. A grab may only be taken on top of the latest one (a submenu on its
  // menu): a menu opened beside another still shown goes without, since the compositor would
  // end the connection.
  const Win* latest = nullptr;
  for (const auto& [id, other] : windows)
    if (other->grabbing && other->popup && (!latest || other->grabOrder > latest->grabOrder))
      latest = other.get();
  if (IsMenu(win.params.kind) && globals.seat && inputSerial != 0 &&
      (!latest || latest == parent)) {
    xdg_popup_grab(win.popup, globals.seat, inputSerial);
    win.grabbing = true;
    win.grabOrder = ++grabCount;
  }
}

void WaylandBackend::Impl::Unmap(Win& win) {
  // Popups go before what they were placed next to, as the compositor requires.
  for (auto& [id, other] : windows)
    if (other->popup && other->parent == win.id && other.get() != &win) Unmap(*other);
  if (pointerWindow == win.id && win.surface) {
    PointerEvent(EventType::MouseLeave, MouseButton::None);
    pointerWindow = kNoWindow;
  }
  if (win.frameDone) wl_callback_destroy(win.frameDone);
  win.tiles.reset();
  if (win.decoration) zxdg_toplevel_decoration_v1_destroy(win.decoration);
  if (win.decorFrame) {
    decorLibrary->libdecor_frame_unref(win.decorFrame);  // with its shell surface
  } else {
    if (win.toplevel) xdg_toplevel_destroy(win.toplevel);
    if (win.popup) xdg_popup_destroy(win.popup);
    if (win.xdgSurface) xdg_surface_destroy(win.xdgSurface);
  }
  win.decorFrame = nullptr;
  if (win.fractional) wp_fractional_scale_v1_destroy(win.fractional);
  if (win.viewport) wp_viewport_destroy(win.viewport);
  if (win.surface) {
    bySurface.erase(win.surface);
    wl_surface_destroy(win.surface);
  }
  win.frameDone = nullptr;
  win.grabbing = false;
  win.decoration = nullptr;
  win.toplevel = nullptr;
  win.popup = nullptr;
  win.xdgSurface = nullptr;
  win.fractional = nullptr;
  win.viewport = nullptr;
  win.surface = nullptr;
  win.configured = false;
  win.parent = kNoWindow;
  // The next showing starts from a new surface, drawn again whole after its first configure.
  win.damage.clear();
}

void WaylandBackend::Impl::SetSizeLimits(Win& win) {
  if (!win.toplevel) return;
  const gfx::Size min = win.params.resizable ? win.params.minSize : win.bounds.GetSize();
  const int minWidth = min.width > 0 ? ToUnits(min.width) : 0;
  const int minHeight = min.height > 0 ? ToUnits(min.height) : 0;
  const int maxWidth = win.params.resizable ? 0 : ToUnits(win.bounds.Width());
  const int maxHeight = win.params.resizable ? 0 : ToUnits(win.bounds.Height());
  if (win.decorFrame) {
    decorLibrary->libdecor_frame_set_min_content_size(win.decorFrame, minWidth, minHeight);
    decorLibrary->libdecor_frame_set_max_content_size(win.decorFrame, maxWidth, maxHeight);
  } else {
    xdg_toplevel_set_min_size(win.toplevel, minWidth, minHeight);
    xdg_toplevel_set_max_size(win.toplevel, maxWidth, maxHeight);
  }
}

void WaylandBackend::Impl::ApplyToplevelState(Win& win, ShowState state) {
  if (!win.toplevel) return;
  switch (state) {
    case ShowState::Maximized:
      win.decorFrame ? decorLibrary->libdecor_frame_set_maximized(win.decorFrame)
                     : xdg_toplevel_set_maximized(win.toplevel);
      break;
    case ShowState::Minimized:
      // The compositor may not minimize and never says whether it did.
      win.decorFrame ? decorLibrary->libdecor_frame_set_minimized(win.decorFrame)
                     : xdg_toplevel_set_minimized(win.toplevel);
      break;
    case ShowState::Normal:
      if (win.state != ShowState::Maximized) break;
      win.decorFrame ? decorLibrary->libdecor_frame_unset_maximized(win.decorFrame)
                     : xdg_toplevel_unset_maximized(win.toplevel);
      break;
  }
}

void WaylandBackend::Impl::Configured(Win& win, std::uint32_t serial) {
  xdg_surface_ack_configure(win.xdgSurface, serial);
  Answered(win);
}

void WaylandBackend::Impl::FrameConfigured(Win& win, libdecor_configuration* configuration) {
  int width = 0;
  int height = 0;
  if (decorLibrary->libdecor_configuration_get_content_size(configuration, win.decorFrame, &width,
                                                            &height)) {
    win.proposedSize = {std::clamp(width, 0, kMaxExtent), std::clamp(height, 0, kMaxExtent)};
  } else {
    win.proposedSize = {};
  }
  libdecor_window_state state = LIBDECOR_WINDOW_STATE_NONE;
  if (decorLibrary->libdecor_configuration_get_window_state(configuration, &state)) {
    constexpr unsigned kTiled =
        LIBDECOR_WINDOW_STATE_TILED_LEFT | LIBDECOR_WINDOW_STATE_TILED_RIGHT |
        LIBDECOR_WINDOW_STATE_TILED_TOP | LIBDECOR_WINDOW_STATE_TILED_BOTTOM;
    win.proposedMaximized = (state & LIBDECOR_WINDOW_STATE_MAXIMIZED) || (state & kTiled) == kTiled;
  }
  Answered(win);
  // The frame is drawn around the size the window has now, and the configure answered.
  libdecor_state* size =
      decorLibrary->libdecor_state_new(ToUnits(win.bounds.Width()), ToUnits(win.bounds.Height()));
  decorLibrary->libdecor_frame_commit(win.decorFrame, size, configuration);
  decorLibrary->libdecor_state_free(size);
}

void WaylandBackend::Impl::Answered(Win& win) {
  win.awaited = true;
  gfx::Size size = win.bounds.GetSize();
  if (win.proposedSize.width > 0) size.width = ToPixels(win.proposedSize.width);
  if (win.proposedSize.height > 0) size.height = ToPixels(win.proposedSize.height);
  size = Clamped(size);
  gfx::Rect bounds = gfx::Rect::FromXYWH(win.bounds.left, win.bounds.top, size.width, size.height);
  if (win.popup && win.proposedOffset) {
    if (const Win* parent = Find(win.parent)) {
      bounds = gfx::Rect::FromXYWH(parent->bounds.left + ToPixels(win.proposedOffset->x),
                                   parent->bounds.top + ToPixels(win.proposedOffset->y), size.width,
                                   size.height);
    }
  }
  if (bounds != win.bounds) {
    const bool resized = bounds.GetSize() != win.bounds.GetSize();
    win.bounds.left = bounds.left;
    win.bounds.top = bounds.top;
    win.bounds.right = bounds.left + win.bounds.Width();
    win.bounds.bottom = bounds.top + win.bounds.Height();
    Event e;
    e.type = EventType::Configure;
    e.window = win.id;
    e.rect = bounds;
    Push(std::move(e));
    if (resized) Resized(win, size);  // its exposure follows the notice
  }
  if (win.toplevel && win.state != ShowState::Minimized) {
    const ShowState state = win.proposedMaximized ? ShowState::Maximized : ShowState::Normal;
    if (state != win.state) {
      win.state = state;
      Event e;
      e.type = EventType::StateChanged;
      e.window = win.id;
      e.state = state;
      Push(std::move(e));
    }
  }
  if (!win.configured) {
    win.configured = true;
    Event e;
    e.type = EventType::Expose;
    e.window = win.id;
    e.rect = {0, 0, win.bounds.Width(), win.bounds.Height()};
    Push(std::move(e));
  }
}

// A new size: the buffers of the old one go as the compositor gives them back, and the whole
// window is drawn again.
void WaylandBackend::Impl::Resized(Win& win, gfx::Size size) {
  if (size == win.bounds.GetSize()) return;
  win.bounds = gfx::Rect::FromXYWH(win.bounds.left, win.bounds.top, size.width, size.height);
  win.back = nullptr;
  win.damage.clear();
  win.tiles.reset();
  if (DropOldBuffers(win) && std::find(holdingOldBuffers.begin(), holdingOldBuffers.end(),
                                       win.id) == holdingOldBuffers.end())
    holdingOldBuffers.push_back(win.id);
  if (win.configured) {
    Event e;
    e.type = EventType::Expose;
    e.window = win.id;
    e.rect = {0, 0, size.width, size.height};
    Push(std::move(e));
  }
  SetSizeLimits(win);
}

// ---------------------------------------------------------------------------------------------
// Painting

bool WaylandBackend::Impl::Tiled(const Win& win) const {
  const int factor = scale / kUnitScale;
  const gfx::Size size = win.bounds.GetSize();
  return win.viewport && globals.subcompositor && !options.wholeWindowPictures &&
         scale % kUnitScale == 0 && size.width % factor == 0 && size.height % factor == 0;
}

// Reading the compositor's answers while waiting may resize the window: the tiles are of the
// size the window has when it returns.
TiledPicture* WaylandBackend::Impl::DrawableTiles(Win& win, gfx::Rect area) {
  const std::uint64_t deadline = MonotonicMs() + kReleaseWaitMs;
  for (;;) {
    if (!Tiled(win)) {
      win.tiles.reset();
      return nullptr;
    }
    if (!win.tiles) {
      win.tiles = std::make_unique<TiledPicture>(globals, win.surface, win.viewport,
                                                 win.bounds.GetSize(), scale / kUnitScale);
      // What was shown in whole images goes as the compositor gives them back.
      win.front = win.back = nullptr;
      win.damage.clear();
      win.committedSize = {};
      if (DropOldBuffers(win) && std::find(holdingOldBuffers.begin(), holdingOldBuffers.end(),
                                           win.id) == holdingOldBuffers.end())
        holdingOldBuffers.push_back(win.id);
    }
    const std::uint64_t now = MonotonicMs();
    if (win.tiles->CanDraw(area) || now >= deadline || lost) return win.tiles.get();
    Read(static_cast<int>(deadline - now));
  }
}

// Reading the compositor's answers while waiting may resize the window: the buffer taken is of
// the size the window has when it returns.
ShmBuffer* WaylandBackend::Impl::TakeBuffer(Win& win) {
  const std::uint64_t deadline = MonotonicMs() + kReleaseWaitMs;
  for (;;) {
    const gfx::Size size = win.bounds.GetSize();
    DropOldBuffers(win);
    const auto it = std::find_if(win.buffers.begin(), win.buffers.end(),
                                 [&](const auto& b) { return !b->Busy() && b->Size() == size; });
    if (it != win.buffers.end()) return it->get();
    const auto sized = std::count_if(win.buffers.begin(), win.buffers.end(),
                                     [&](const auto& b) { return b->Size() == size; });
    // Two of the window's size are used in turn; a third or fourth only while the compositor
    // holds on to both.
    const std::uint64_t now = MonotonicMs();
    if (sized < 2 || now >= deadline || lost) {
      if (win.buffers.size() >= kMaxBuffers) return nullptr;
      win.buffers.push_back(std::make_unique<ShmBuffer>(globals.shm, size));
      return win.buffers.back().get();
    }
    Read(static_cast<int>(deadline - now));
  }
}

bool WaylandBackend::Impl::DropOldBuffers(Win& win) {
  const gfx::Size size = win.bounds.GetSize();
  const auto old = [&](const std::unique_ptr<ShmBuffer>& b) {
    return win.tiles || b->Size() != size;
  };
  std::erase_if(win.buffers, [&](const std::unique_ptr<ShmBuffer>& b) {
    const bool gone = !b->Busy() && old(b);
    if (gone && win.front == b.get()) win.front = nullptr;
    return gone;
  });
  const bool tilesHeld = win.tiles && win.tiles->Trim();
  return tilesHeld || std::any_of(win.buffers.begin(), win.buffers.end(), old);
}

void WaylandBackend::Impl::DropReleasedOldBuffers() {
  std::erase_if(holdingOldBuffers, [&](WindowId id) {
    Win* win = Find(id);
    return !win || !DropOldBuffers(*win);
  });
}

void WaylandBackend::Impl::Commit(Win& win) {
  if (lost || !win.configured || !win.surface) return;
  if (win.tiles ? !win.tiles->Changed() : !win.back || win.damage.empty()) return;
  if (win.frameDone) {
    if (!win.awaited) return;
    wl_callback_destroy(win.frameDone);
  }
  win.awaited = false;
  if (win.tiles) {
    win.tiles->Commit();
    win.frameDone = wl_surface_frame(win.surface);
    wl_callback_add_listener(win.frameDone, &kFrameListener, &win);
    wl_surface_commit(win.surface);
    // The images it showed before go as the compositor gives them back.
    if (std::find(holdingOldBuffers.begin(), holdingOldBuffers.end(), win.id) ==
        holdingOldBuffers.end())
      holdingOldBuffers.push_back(win.id);
    return;
  }
  const gfx::Size size = win.back->Size();
  if (size != win.committedSize) {
    if (win.viewport) {
      wp_viewport_set_destination(win.viewport, ToUnits(size.width), ToUnits(size.height));
    } else {
      wl_surface_set_buffer_scale(win.surface, scale / kUnitScale);
    }
    win.committedSize = size;
  }
  wl_surface_attach(win.surface, win.back->Buffer(), 0, 0);
  for (const gfx::Rect& part : win.damage)
    wl_surface_damage_buffer(win.surface, part.left, part.top, part.Width(), part.Height());
  win.frameDone = wl_surface_frame(win.surface);
  wl_callback_add_listener(win.frameDone, &kFrameListener, &win);
  wl_surface_commit(win.surface);
  win.back->SetBusy();
  for (const std::unique_ptr<ShmBuffer>& b : win.buffers) {
    if (b.get() == win.back) continue;
    for (const gfx::Rect& part : win.damage) b->AddStale(part);
  }
  win.front = win.back;
  win.back = nullptr;
  win.damage.clear();
}

void WaylandBackend::Impl::CommitAll() {
  if (lost) return;
  for (auto& [id, win] : windows) Commit(*win);
  // Sent at once, whether or not the program waits next; a full socket takes the rest when
  // the wait finds it writable.
  if (wl_display_flush(globals.display) < 0 && errno != EAGAIN) lost = true;
}

// ---------------------------------------------------------------------------------------------
// Input

// Explicit grabs are ours to keep: the compositor gives a client's own surfaces their events
// while one of its menus holds the pointer, and we hand them to the window holding the grab.
WaylandBackend::Impl::Win* WaylandBackend::Impl::PointerTarget() const {
  if (Win* held = Find(grab); held && held->visible) return held;
  return Find(pointerWindow);
}

void WaylandBackend::Impl::DragPointerEvent(EventType type, MouseButton button) {
  if (type == EventType::MouseDown || (type == EventType::MouseUp && button != MouseButton::Left))
    return;
  const Win* under = type == EventType::MouseLeave ? nullptr : Find(pointerWindow);
  const bool inside =
      under && gfx::Rect{0, 0, under->bounds.Width(), under->bounds.Height()}.Contains(pointerPos);
  const WindowId now = inside ? under->id : kNoWindow;
  if (now != dragOver)
    if (const Win* left = Find(dragOver)) PushFor(*left, EventType::DragLeave);
  const bool entered = now != dragOver;
  dragOver = now;
  Event e;
  e.window = now;
  if (inside) e.pos = pointerPos;
  e.shift = xkb->Shift() | buttons;
  if (type == EventType::MouseUp) {
    dragging = false;
    e.type = EventType::DragDrop;
    Push(std::move(e));
  } else if (inside) {
    e.type = entered ? EventType::DragEnter : EventType::DragMove;
    Push(std::move(e));
  }
}

void WaylandBackend::Impl::PointerEvent(EventType type, MouseButton button) {
  if (dragging) {
    DragPointerEvent(type, button);
    return;
  }
  const Win* under = Find(pointerWindow);
  if (under) pointerScreen = under->bounds.TopLeft() + pointerPos;
  Win* target = PointerTarget();
  if (!target) return;
  if (type == EventType::MouseLeave && target != under) return;  // still held by the grab
  Event e;
  e.type = type;
  e.window = target->id;
  e.button = button;
  e.screenPos = pointerScreen;
  e.pos = {pointerScreen.x - target->bounds.left, pointerScreen.y - target->bounds.top};
  e.shift = xkb->Shift() | buttons;
  // Only the latest position of a run of moves matters.
  if (type == EventType::MouseMove && !pending.empty()) {
    const Event& last = pending.back();
    if (last.type == EventType::MouseMove && last.window == e.window && last.shift == e.shift)
      pending.pop_back();
  }
  Push(std::move(e));
}

void WaylandBackend::Impl::SetCursor(std::uint32_t serial) {
  if (!pointer) return;
  const int factor = std::max(1, (scale + kUnitScale - 1) / kUnitScale);
  if (factor != cursorFactor) {
    cursorFactor = factor;
    int size = 24;
    if (const char* env = std::getenv("XCURSOR_SIZE")) size = std::clamp(std::atoi(env), 8, 256);
    const char* theme = std::getenv("XCURSOR_THEME");
    const std::optional<CursorImage> picture =
        FindCursor(theme && *theme ? theme : "default", {"left_ptr", "default"}, size * factor);
    if (picture) {
      // A picture of another size than the scale's is shown at its own.
      const int shown = picture->width % factor == 0 && picture->height % factor == 0 ? factor : 1;
      auto image = std::make_unique<ShmBuffer>(globals.shm,
                                               gfx::Size{picture->width, picture->height}, true);
      const gfx::PixelView to = image->View({0, 0, picture->width, picture->height});
      for (int y = 0; y < to.height; ++y)
        std::copy_n(picture->pixels.data() + static_cast<std::size_t>(y) * picture->width, to.width,
                    to.Row(y));
      if (!cursorSurface) cursorSurface = wl_compositor_create_surface(globals.compositor);
      wl_surface_set_buffer_scale(cursorSurface, shown);
      wl_surface_attach(cursorSurface, image->Buffer(), 0, 0);
      wl_surface_damage_buffer(cursorSurface, 0, 0, picture->width, picture->height);
      wl_surface_commit(cursorSurface);
      cursorImage = std::move(image);
      cursorHotspot = {picture->hotX / shown, picture->hotY / shown};
    }
  }
  if (cursorImage)
    wl_pointer_set_cursor(pointer, serial, cursorSurface, cursorHotspot.x, cursorHotspot.y);
}

// Keys go to the window that has the keyboard, whichever of its menus the compositor gave it
// to: as on X, menus never take the focus from their window.
void WaylandBackend::Impl::KeyEvent(std::uint32_t code, bool press, bool repeat) {
  const std::optional<XkbKeyboard::Key> key = press ? xkb->Press(code, repeat) : xkb->Release(code);
  if (press && !repeat) {
    const bool repeats = key && key->repeats && repeatIntervalMs > 0;
    repeatCode = code;
    repeatAtMs = repeats ? MonotonicMs() + static_cast<std::uint64_t>(repeatDelayMs) : 0;
  } else if (!press && code == repeatCode) {
    repeatAtMs = 0;
  }
  Win* win = Find(active);
  if (!key || !win) return;
  Event e;
  e.type = press ? EventType::KeyDown : EventType::KeyUp;
  e.window = win->id;
  e.key = key->key;
  e.shift = key->shift;
  e.text = key->text;
  e.repeat = repeat;
  Push(std::move(e));
}

void WaylandBackend::Impl::RepeatKeys() {
  if (repeatAtMs == 0 || MonotonicMs() < repeatAtMs) return;
  repeatAtMs = MonotonicMs() + static_cast<std::uint64_t>(repeatIntervalMs);
  KeyEvent(repeatCode, true, true);
}

void WaylandBackend::Impl::UpdateTextInput() {
  if (!textInput || lost) return;
  const Win* win = Find(textInputWindow);
  const std::optional<gfx::Rect> caret = win ? win->textCursor : std::nullopt;
  if (caret == textInputCaret && caret.has_value() == textInputEnabled) return;
  if (caret) {
    if (!textInputEnabled) zwp_text_input_v3_enable(textInput);
    const auto units = [&](int pixels) {
      return static_cast<int>(std::lround(pixels * 120.0 / scale));
    };
    zwp_text_input_v3_set_content_type(textInput, ZWP_TEXT_INPUT_V3_CONTENT_HINT_NONE,
                                       ZWP_TEXT_INPUT_V3_CONTENT_PURPOSE_NORMAL);
    zwp_text_input_v3_set_cursor_rectangle(textInput, units(caret->left), units(caret->top),
                                           std::max(1, units(caret->Width())),
                                           std::max(1, units(caret->Height())));
  } else if (textInputEnabled) {
    zwp_text_input_v3_disable(textInput);
  }
  zwp_text_input_v3_commit(textInput);
  textInputEnabled = caret.has_value();
  textInputCaret = caret;
}

void WaylandBackend::Impl::Settle() {
  if (leaving != kNoWindow) {
    if (Win* win = Find(leaving); win && active == leaving) PushFor(*win, EventType::Deactivated);
    if (active == leaving) active = kNoWindow;
    leaving = kNoWindow;
  }
  if (dismissed) {
    dismissed = false;
    // The compositor ended a menu's grab (a click into another program): told as a click
    // outside our windows, which ends a menu on X as well.
    const gfx::Point pos = pointerPos;
    const WindowId under = pointerWindow;
    const gfx::Point screen = pointerScreen;
    Win* menu = PointerTarget();
    for (auto& [id, win] : windows)
      if (!menu && win->popup && IsMenu(win->params.kind)) menu = win.get();
    if (menu) {
      pointerWindow = kNoWindow;
      for (const EventType type : {EventType::MouseDown, EventType::MouseUp}) {
        Event e;
        e.type = type;
        e.window = menu->id;
        e.button = MouseButton::Left;
        e.screenPos = kNowhere;
        e.pos = {kNowhere.x - menu->bounds.left, kNowhere.y - menu->bounds.top};
        e.shift = xkb->Shift() | (type == EventType::MouseDown ? std::uint32_t{kLeftButton} : 0u);
        Push(std::move(e));
      }
      pointerWindow = under;
      pointerPos = pos;
      pointerScreen = screen;
    }
  }
}

// ---------------------------------------------------------------------------------------------

WaylandBackend::WaylandBackend(const WaylandOptions& options)
    : impl_(std::make_unique<Impl>(options)) {
  impl_->data = std::make_unique<WaylandDataDevice>(*this);
}

// The clipboards and drags work on the connection, which the rest closes.
WaylandBackend::~WaylandBackend() {
  impl_->data.reset();
}

gfx::Size WaylandBackend::ScreenSize() const {
  for (const Impl::Output& o : impl_->outputs)
    if (o.mode.width > 0) return impl_->PixelsOf(o);
  return {1920, 1080};  // no output told its mode yet: a common one
}

int WaylandBackend::Dpi() const {
  return 96 * impl_->scale / kUnitScale;
}

WindowId WaylandBackend::CreateWindow(const WindowParams& params) {
  Impl& x = *impl_;
  auto win = std::make_unique<Impl::Win>();
  win->impl = &x;
  win->id = x.nextId++;
  win->params = params;
  const gfx::Size size = x.Clamped(params.bounds.GetSize());
  win->bounds = gfx::Rect::FromXYWH(params.bounds.left, params.bounds.top, size.width, size.height);
  const WindowId id = win->id;
  x.windows[id] = std::move(win);
  return id;
}

void WaylandBackend::DestroyWindow(WindowId w) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win) return;
  x.Unmap(*win);  // also on a lost connection: the requests go nowhere, the objects are freed
  if (x.grab == w) x.grab = kNoWindow;
  if (x.active == w) x.active = kNoWindow;
  if (x.leaving == w) x.leaving = kNoWindow;
  if (x.textInputWindow == w) {
    x.textInputWindow = kNoWindow;
    x.UpdateTextInput();
  }
  if (x.lent.window == w) x.lent = {};
  x.windows.erase(w);
}

void WaylandBackend::SetTitle(WindowId w, const std::string& title) {
  Impl::Win* win = impl_->Find(w);
  if (!win) return;
  win->params.title = title;
  if (impl_->lost) return;
  if (win->decorFrame) {
    impl_->decorLibrary->libdecor_frame_set_title(win->decorFrame, title.c_str());
  } else if (win->toplevel) {
    xdg_toplevel_set_title(win->toplevel, title.c_str());
  }
}

void WaylandBackend::SetBounds(WindowId w, gfx::Rect clientBounds) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win) return;
  // The position is only ours; the size is the buffers' from the next painting on.
  const gfx::Size size = x.Clamped(clientBounds.GetSize());
  x.Resized(*win, size);
  win->bounds = gfx::Rect::FromXYWH(clientBounds.left, clientBounds.top, size.width, size.height);
}

gfx::Rect WaylandBackend::Bounds(WindowId w) const {
  const Impl::Win* win = impl_->Find(w);
  return win ? win->bounds : gfx::Rect{};
}

void WaylandBackend::Show(WindowId w, ShowState state, bool activate) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win) return;
  win->visible = true;
  if (x.lost) {
    win->state = state;
    return;
  }
  // Drawn for its picture alone, which the drag shows.
  if (x.data->IsDragIcon(w) && !win->surface) {
    x.PushFor(*win, EventType::Expose);
    x.pending.back().rect = {0, 0, win->bounds.Width(), win->bounds.Height()};
    return;
  }
  if (win->xdgSurface) {
    x.ApplyToplevelState(*win, state);
    if (state == ShowState::Minimized) win->state = state;
    return;
  }
  win->state = state == ShowState::Minimized ? ShowState::Normal : state;
  x.Map(*win);
  if (state == ShowState::Minimized) {
    x.ApplyToplevelState(*win, state);
    win->state = state;
  }
}

void WaylandBackend::Hide(WindowId w) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win) return;
  win->visible = false;
  if (!x.lost && !(x.data->IsDragIcon(w) && !win->surface)) x.Unmap(*win);
}

bool WaylandBackend::IsVisible(WindowId w) const {
  const Impl::Win* win = impl_->Find(w);
  return win && win->visible;
}

// The compositor alone gives the keyboard to a window; a client may not take it.
void WaylandBackend::Activate(WindowId w) {}

// No protocol keeps a window above others; the compositor stacks them.
void WaylandBackend::SetTopmost(WindowId w, bool topmost) {
  if (Impl::Win* win = impl_->Find(w)) win->params.topmost = topmost;
}

// The compositor finds the program's icon by its app id, from its desktop file.
void WaylandBackend::SetIcon(WindowId w, const std::vector<gfx::Bitmap>& images) {}

void WaylandBackend::SetMinSize(WindowId w, gfx::Size minClientSize) {
  Impl::Win* win = impl_->Find(w);
  if (!win) return;
  win->params.minSize = minClientSize;
  if (!impl_->lost) impl_->SetSizeLimits(*win);
}

void WaylandBackend::PlacePopup(WindowId w, WindowId parent, gfx::Size size,
                                const PopupPlacement& placement) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win) return;
  // Where it would go on a screen of our own coordinates, until the compositor says.
  Backend::PlacePopup(w, parent, size, placement);
  win->placement = placement;
  win->placedOn = parent;
  // A popup shown is placed again where the compositor can move it; elsewhere it is shown
  // again.
  if (!win->popup || x.lost) return;
  const Impl::Win* on = x.Find(win->parent);
  if (on && xdg_popup_get_version(win->popup) >= XDG_POPUP_REPOSITION_SINCE_VERSION) {
    xdg_positioner* positioner = x.Positioner(*win, *on);
    xdg_popup_reposition(win->popup, positioner, 0);
    xdg_positioner_destroy(positioner);
  } else {
    x.Unmap(*win);
    x.Map(*win);
  }
}

gfx::PixelView WaylandBackend::Surface(WindowId w, gfx::Rect area) {
  Impl& x = *impl_;
  x.lent = {};
  Impl::Win* win = x.Find(w);
  if (!win) return {};
  if (const TiledPicture* tiles = x.DrawableTiles(*win, area)) {
    const gfx::Rect client{0, 0, tiles->Size().width, tiles->Size().height};
    if (!client.Contains(area.TopLeft())) return {};
    const gfx::Rect part = area.Intersect(client);
    const std::size_t pixels = static_cast<std::size_t>(part.Width()) * part.Height();
    gfx::Pixel* scratch = x.scratch.Take(pixels);
    x.lent = {w, part};
    return {scratch, part.Width(), part.Height(), part.Width()};
  }
  if (!win->back) {
    ShmBuffer* back = x.TakeBuffer(*win);
    if (!back) return {};
    back->TakeUpFrom(win->front);
    win->back = back;
  }
  const gfx::Rect client{0, 0, win->back->Size().width, win->back->Size().height};
  if (!client.Contains(area.TopLeft())) return {};
  const gfx::Rect part = area.Intersect(client);
  if (part.IsEmpty()) return {};
  x.lent = {w, part};
  return win->back->View(part);
}

void WaylandBackend::Present(WindowId w) {
  Impl& x = *impl_;
  const Impl::Lent lent = x.lent;
  x.lent = {};
  Impl::Win* win = x.Find(w);
  if (lent.window != w || !win) return;
  if (win->tiles) {
    if (gfx::Pixel* drawn = x.scratch.Pixels())
      win->tiles->Draw(lent.area,
                       {drawn, lent.area.Width(), lent.area.Height(), lent.area.Width()});
    return;
  }
  if (!win->back) return;
  // A few rectangles; beyond that their union.
  if (win->damage.size() < kMaxDamageParts) {
    win->damage.push_back(lent.area);
  } else {
    gfx::Rect all = lent.area;
    for (const gfx::Rect& part : win->damage) all = all.Union(part);
    win->damage.assign(1, all);
  }
}

void WaylandBackend::Fill(WindowId w, gfx::Rect area, gfx::Pixel colour) {
  Impl::Win* win = impl_->Find(w);
  if (!win) return;
  if (TiledPicture* tiles = impl_->DrawableTiles(*win, area)) {
    impl_->lent = {};
    tiles->Fill(area, colour);
    return;
  }
  const gfx::PixelView view = Surface(w, area);
  for (int y = 0; y < view.height; ++y)
    std::fill_n(view.pixels + static_cast<std::size_t>(y) * view.stride, view.width, colour);
  if (view.pixels) Present(w);
}

void WaylandBackend::GrabPointer(WindowId w) {
  if (impl_->Find(w)) impl_->grab = w;
}

void WaylandBackend::UngrabPointer() {
  impl_->grab = kNoWindow;
}

void WaylandBackend::StartDrag(WindowId from, const DragIcon& icon) {
  Impl& x = *impl_;
  if (!x.Find(from) || x.data->StartDrag(from, icon)) return;
  x.dragging = true;
  x.dragOver = kNoWindow;
  x.DragPointerEvent(EventType::MouseMove, MouseButton::None);
  // Released before the drag could begin: it drops where it is.
  if (!(x.buttons & kLeftButton)) x.DragPointerEvent(EventType::MouseUp, MouseButton::Left);
}

static_assert(unsigned{XDG_TOPLEVEL_RESIZE_EDGE_TOP} == kResizeTop &&
              unsigned{XDG_TOPLEVEL_RESIZE_EDGE_BOTTOM} == kResizeBottom &&
              unsigned{XDG_TOPLEVEL_RESIZE_EDGE_LEFT} == kResizeLeft &&
              unsigned{XDG_TOPLEVEL_RESIZE_EDGE_RIGHT} == kResizeRight);

void WaylandBackend::BeginResize(WindowId w, unsigned edges, gfx::Point) {
  Impl& x = *impl_;
  const Impl::Win* win = x.Find(w);
  if (!win) return;
  // The compositor resizes it and keeps the pointer meanwhile; the press ends here.
  if (win->toplevel && x.globals.seat)
    xdg_toplevel_resize(win->toplevel, x.globals.seat, x.inputSerial, edges);
  Event e;
  e.type = EventType::MouseUp;
  e.window = w;
  e.button = MouseButton::Left;
  x.buttons &= ~kLeftButton;
  e.shift = x.xkb->Shift() | x.buttons;
  x.Push(std::move(e));
}

void WaylandBackend::CancelDrag() {
  impl_->data->CancelDrag();
  impl_->dragging = false;
  impl_->dragOver = kNoWindow;
}

bool WaylandBackend::NextEvent(Event& e) {
  Impl& x = *impl_;
  if (x.pending.empty() && !x.lost) {
    x.Dispatch();
    if (x.pending.empty()) x.Read(0);
    x.RepeatKeys();
  }
  if (!x.pending.empty()) {
    e = std::move(x.pending.front());
    x.pending.pop_front();
    return true;
  }
  if (x.lost) {
    e = Event{};
    e.type = EventType::Quit;
    e.timeMs = MonotonicMs();
    return true;
  }
  return false;
}

void WaylandBackend::Wait(int timeoutMs) {
  Impl& x = *impl_;
  x.sound.Reap();
  // A drag's icon window the program still shows once the drag is over (a floating bar) is a
  // window of its own from now on.
  if (Impl::Win* icon = x.Find(x.data->TakeEndedDragIcon());
      icon && icon->visible && !icon->surface)
    x.Map(*icon);
  // The program has painted what it had to: the compositor gets it now.
  x.CommitAll();
  x.lent = {};
  x.scratch.Release();
  if (!x.pending.empty() || x.lost) return;
  x.Dispatch();
  if (!x.pending.empty() || x.lost) return;
  if (x.repeatAtMs != 0) {
    const std::uint64_t now = MonotonicMs();
    const int untilRepeat = x.repeatAtMs > now ? static_cast<int>(x.repeatAtMs - now) : 0;
    timeoutMs = timeoutMs < 0 ? untilRepeat : std::min(timeoutMs, untilRepeat);
  }
  x.Read(timeoutMs < 0 ? -1 : timeoutMs);
  x.RepeatKeys();
}

void WaylandBackend::Wake() {
  // Called from signal handlers: only write(), and errno as it was.
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(impl_->wakeWrite, &byte, 1);
  errno = savedErrno;
}

std::uint64_t WaylandBackend::NowMs() const {
  return MonotonicMs();
}

void WaylandBackend::Flush() {
  impl_->CommitAll();
  impl_->Roundtrip();
}

void WaylandBackend::SetWaitDescriptor(int fd, short events) {
  impl_->extraWait = {fd, events, 0};
}

void WaylandBackend::SetClipboardText(const std::string& utf8) {
  impl_->data->SetClipboardText(utf8);
}

std::optional<std::string> WaylandBackend::ClipboardText() {
  return impl_->data->ClipboardText();
}

bool WaylandBackend::ClipboardHasText() const {
  return impl_->data->ClipboardHasText();
}

void WaylandBackend::SetTextCursor(WindowId w, std::optional<gfx::Rect> caret) {
  Impl::Win* win = impl_->Find(w);
  if (!win || win->textCursor == caret) return;
  win->textCursor = caret;
  if (w == impl_->textInputWindow) impl_->UpdateTextInput();
}

void WaylandBackend::SetPrimaryText(const std::string& utf8) {
  impl_->data->SetPrimaryText(utf8);
}

std::optional<std::string> WaylandBackend::PrimaryText() {
  return impl_->data->PrimaryText();
}

void WaylandBackend::PlaySound(const std::string& eventName) {
  impl_->sound.Play(eventName);
}

const WaylandGlobals& WaylandBackend::Globals() const {
  return impl_->globals;
}

std::uint32_t WaylandBackend::LastInputSerial() const {
  return impl_->inputSerial;
}

WindowId WaylandBackend::WindowOfSurface(const wl_surface* surface) const {
  const Impl::Win* win = impl_->FindSurface(surface);
  return win ? win->id : kNoWindow;
}

wl_surface* WaylandBackend::SurfaceOfWindow(WindowId w) const {
  const Impl::Win* win = impl_->Find(w);
  return win ? win->surface : nullptr;
}

gfx::Bitmap WaylandBackend::Picture(WindowId w) const {
  const Impl::Win* win = impl_->Find(w);
  if (win && win->tiles) return win->tiles->Picture();
  ShmBuffer* latest = win ? (win->back ? win->back : win->front) : nullptr;
  if (!latest) return {};
  const gfx::Size size = latest->Size();
  gfx::Bitmap picture(size.width, size.height);
  const gfx::PixelView view = latest->View({0, 0, size.width, size.height});
  for (int y = 0; y < size.height; ++y) std::copy_n(view.Row(y), size.width, picture.View().Row(y));
  return picture;
}

double WaylandBackend::PixelsPerUnit() const {
  return static_cast<double>(impl_->scale) / kUnitScale;
}

std::uint32_t WaylandBackend::Modifiers() const {
  return impl_->xkb->Shift();
}

void WaylandBackend::AddWaitSource(WaylandWaitSource* source) {
  impl_->waitSources.push_back(source);
}

void WaylandBackend::RemoveWaitSource(WaylandWaitSource* source) {
  std::erase(impl_->waitSources, source);
}

void WaylandBackend::Post(Event e) {
  impl_->Push(std::move(e));
}

}  // namespace backend
