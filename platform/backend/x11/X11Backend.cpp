#include "platform/backend/x11/X11Backend.h"

// X.h makes Expose a macro; name the event before it is included.
namespace {
constexpr backend::EventType kExposeEvent = backend::EventType::Expose;
}  // namespace

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <algorithm>
#include <bit>
#include <bitset>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/backend/KeysymToVirtualKey.h"
#include "platform/backend/SoundPlayer.h"
#include "platform/backend/TextEncoding.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/backend/x11/ResizeSyncCounter.h"
#include "platform/backend/x11/X11Clipboard.h"
#include "platform/backend/x11/X11Settings.h"
#include "platform/core/Exception.h"

namespace backend {

namespace {

// Shared memory sent to a server to attach, until it is known whether it did: it tells of an
// attach that failed only by an error with that request's serial.
struct PendingAttach {
  Display* display = nullptr;
  unsigned long first = 0;  // the serials of the attaches
  unsigned long last = 0;
  bool failed = false;
};
std::vector<PendingAttach*> pendingAttaches;

// Errors are expected (a window that vanished, a segment the server cannot attach) and must not
// end the program; only an attach's failure matters, and it is noted where it is awaited.
int RecordProtocolError(Display* display, XErrorEvent* error) {
  for (PendingAttach* a : pendingAttaches)
    if (a->display == display && error->serial >= a->first && error->serial <= a->last)
      a->failed = true;
  return 0;
}

// Returning lets the per-connection exit handler run instead of Xlib's exit().
int ReturnFromIOError(Display*) {
  return 0;
}

constexpr long kWindowEvents = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                               ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                               LeaveWindowMask | StructureNotifyMask | FocusChangeMask |
                               PropertyChangeMask;
constexpr long kGrabEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask;

// Motif's hints, the one way to ask managers for an undecorated window or for a title bar
// without some of its buttons.
struct MotifHints {
  unsigned long flags, functions, decorations;
  long inputMode;
  unsigned long status;
};
constexpr unsigned long kMotifFunctionsFlag = 1, kMotifDecorationsFlag = 2;
constexpr unsigned long kMotifResize = 2, kMotifMove = 4, kMotifClose = 32;
constexpr unsigned long kMotifBorder = 2, kMotifResizeHandles = 4, kMotifTitle = 8, kMotifMenu = 16;

// What no manager handles the server shows as asked.
bool IsOverrideRedirect(WindowKind kind) {
  return IsUnmanaged(kind);
}

// What the manager is asked to draw and offer; nothing when it may decide.
std::optional<MotifHints> MotifHintsOf(const WindowParams& params) {
  if (IsOverrideRedirect(params.kind)) return {};
  if (!params.decorated) return MotifHints{kMotifDecorationsFlag, 0, 0, 0, 0};
  if (params.kind != WindowKind::Dialog) return {};
  // A dialog's title bar has its close box and no minimize or maximize buttons.
  const unsigned long resize = params.resizable ? kMotifResize : 0;
  const unsigned long handles = params.resizable ? kMotifResizeHandles : 0;
  return MotifHints{kMotifFunctionsFlag | kMotifDecorationsFlag, kMotifMove | kMotifClose | resize,
                    kMotifBorder | kMotifTitle | kMotifMenu | handles, 0, 0};
}

// The name of this machine as clients on it say it.
std::string HostName() {
  char name[256] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

bool ConnectionIsLocal(Display* display) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  return getsockname(ConnectionNumber(display), reinterpret_cast<sockaddr*>(&address), &length) ==
             0 &&
         address.ss_family == AF_UNIX;
}

// Our text is UTF-8 throughout, so the input method should produce it even when the
// environment names no locale. Nothing else here depends on the locale.
void ChooseLocale() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The events of the pointer, which a drag or a resize by our border takes while it holds it.
bool IsPointerEvent(const XEvent& e) {
  switch (e.type) {
    case MotionNotify:
    case ButtonPress:
    case ButtonRelease:
    case EnterNotify:
    case LeaveNotify:
      return true;
    default:
      return false;
  }
}

// Whether translating the event needs the keyboard's map: every key does; a pointer event only
// when it carries a modifier whose meaning the map gives (which one is Alt), so that the
// pointer entering the window as it is first shown reads nothing.
bool NeedsKeyboardMap(const XEvent& e) {
  constexpr unsigned kMappedModifiers = Mod1Mask | Mod2Mask | Mod3Mask | Mod4Mask | Mod5Mask;
  switch (e.type) {
    case KeyPress:
    case KeyRelease:
      return true;
    case ButtonPress:
    case ButtonRelease:
      return (e.xbutton.state & kMappedModifiers) != 0;
    case MotionNotify:
      return (e.xmotion.state & kMappedModifiers) != 0;
    case EnterNotify:
    case LeaveNotify:
      return (e.xcrossing.state & kMappedModifiers) != 0;
    default:
      return false;
  }
}

}  // namespace

struct X11Backend::Impl {
  // Memory lent for painting a part of a window and handed to the server from there.
  // Shared memory the server reads pixels from.
  struct Segment {
    int id = -1;  // the system's
    char* address = nullptr;
    xcb_shm_seg_t name = 0;  // the server's
  };
  struct PaintBuffer {
    char* data = nullptr;  // the server's pixels: the segment's or memory's
    std::size_t bytes = 0;
    std::optional<Segment> segment;  // when shared
    std::vector<gfx::Pixel> memory;  // when not shared
    std::vector<gfx::Pixel> drawn;   // what is drawn, where the server's pixels are converted
    unsigned long putSerial = 0;     // a copy from the segment the server may still be making
  };
  // A colour of the visual: where its bits are in a pixel.
  struct Channel {
    int shift = 0;
    int bits = 8;
  };

  struct Win {
    WindowId id = kNoWindow;
    ::Window xid = None;
    WindowParams params;
    gfx::Rect bounds;        // client area, screen coordinates
    gfx::Rect normalBounds;  // to restore to, while we make it fill the screen
    bool filled = false;     // maximized by us, with no manager to ask
    ShowState state = ShowState::Normal;
    bool visible = false;          // shown by the program
    bool mapped = false;           // asked to be mapped since the last withdrawal
    bool hiddenWithOwner = false;  // withdrawn while its owner is minimized
    bool reparented = false;       // inside a manager's frame
    ::Window frame = None;         // the root's child that holds it: its frame, or itself
    bool destroyed = false;        // by another client: not mapped or drawn again
    // Our latest move or resize; the server's notices from before it are out of date.
    unsigned long moveSerial = 0;
    // Our latest map of a window no manager stands between: it was exposed whole at once, and
    // the server's exposures up to that request are told already.
    unsigned long exposedSerial = 0;
    XIC xic = nullptr;
    bool xicAtSpot = false;               // the context is over the spot
    std::optional<gfx::Rect> textCursor;  // the caret of the focused field, client coordinates
    // Windows the manager resizes, when the server keeps counters.
    std::optional<ResizeSyncCounter> resizeSync;
  };

  Impl(const std::string& displayName);
  ~Impl();

  // Windows.
  Win* Find(WindowId w) const;
  Win* FindX(::Window xid) const;
  void FreeWindow(Win& win);
  // Who the window belongs to: the program's class, process, machine and client leader.
  void SetClientProperties(::Window xid);
  void SetNormalHints(const Win& win);
  // The extended state a window asks for before it is mapped (and tells with no manager).
  void WriteNetState(const Win& win, ShowState state);
  void SetInitialState(const Win& win, int state);
  void SendNetState(const Win& win, bool add, Atom first, Atom second);
  // notify: the program did not ask for these bounds itself, so it is told.
  void MoveResize(Win& win, gfx::Rect bounds, bool notify);
  void Map(Win& win);
  void WriteUserTime(const Win& win, Time time);
  // The server's time and the user's latest key or button press, from an event of the server's
  // own making.
  void NoteTime(const XEvent& xe);
  void Withdraw(Win& win);
  void ApplyState(Win& win, ShowState state);
  void ActivateWindow(Win& win);
  void RefreshManager();
  std::optional<xcb_get_window_attributes_cookie_t> rootQuestion;
  ShowState ReadState(const Win& win);

  // Painting.
  // No size comes from another client as it is: a window is never larger than the screen.
  gfx::Rect Clamped(gfx::Rect bounds) const;
  void Reserve(PaintBuffer& buffer, std::size_t bytes, std::size_t pixels);
  // Bytes enough for every band of a first frame.
  std::size_t FirstBufferBytes() const;
  // Segments of that size for the buffers, sent to the server to attach; false, with none made,
  // when there is no shared memory to spare. Whether the server could reach them is known once
  // ConfirmSegments has returned.
  bool CreateSegments(const std::vector<PaintBuffer*>& growing, std::size_t bytes);
  // Waits for the server to have taken the segments sent (one round trip); where it could not
  // reach them, the buffers are this program's memory from now on.
  void ConfirmSegments();
  bool SharedMemoryOffered() const;
  void Detach(const Segment& segment);
  static void UseMemory(PaintBuffer& buffer, std::size_t bytes);
  void WaitUntilCopied(PaintBuffer& buffer);
  void FreeBuffer(PaintBuffer& buffer);
  // A drawn pixel as the server's screen takes it.
  std::uint32_t ServerPixel(gfx::Pixel p) const;
  void Convert(const PaintBuffer& buffer, const XImage& image) const;
  void ReturnLent();

  // Events.
  void Translate(XEvent& xe);
  // What the clipboards, the settings, the keyboard map and the root window take; true when
  // the event was theirs.
  bool TranslateShared(XEvent& xe);
  static Event EventFor(const Win& win, EventType type);
  void TranslateExpose(Win& win, const XExposeEvent& expose);
  void TranslateConfigure(Win& win, const XConfigureEvent& configure);
  void TranslateDestroy(Win& win, const XDestroyWindowEvent& destroy);
  void TranslateProperty(Win& win, const XPropertyEvent& property);
  void TranslateClientMessage(Win& win, const XClientMessageEvent& message);
  void TranslateFocus(Win& win, const XFocusChangeEvent& focus);
  void TranslateKey(Win& win, XKeyEvent& key);
  void TranslateButton(Win& win, const XButtonEvent& b);
  // Takes the moves queued after it in the same window and state, and tells the last one.
  void TranslateMotion(Win& win, XEvent& xe);
  void TranslateCrossing(Win& win, const XCrossingEvent& c);
  // A drag holds the pointer by a grab on the root window, which no window of ours going
  // away can end; the pointer's events are told as drag events meanwhile. grab is the grab the
  // program asked for, taken again when the drag ends.
  struct Drag {
    DragIcon icon;
    WindowId over = kNoWindow;
  };
  std::optional<Drag> drag;
  // A resize by the program's own border, while the press that began it holds the pointer.
  struct Resize {
    WindowId window;
    unsigned edges;
    gfx::Rect start;
    gfx::Point startPointer;  // screen coordinates
  };
  std::optional<Resize> resize;
  void ResizeTo(Win& win, gfx::Point rootPoint);
  gfx::Rect WorkArea() const {
    return workArea.value_or(gfx::Rect{0, 0, screenSize.width, screenSize.height});
  }
  bool TranslateDrag(XEvent& xe);
  void DragTo(gfx::Point rootPoint, unsigned state);
  // The window of ours under the pointer but the icon, the topmost first.
  Win* DropWindowAt(gfx::Point rootPoint);
  void Drop(gfx::Point rootPoint, unsigned state);
  void EndDrag();
  ::Window FrameOf(::Window xid, ::Window parent);
  // Where the pointer is on the screen, with the buttons and modifiers held: a round trip.
  gfx::Point QueryPointer(unsigned& state) const;

  void Push(Event e) {
    e.timeMs = NowMs();
    pending.push_back(std::move(e));
  }
  void PushNotice(EventType type) {
    Event e;
    e.type = type;
    Push(std::move(e));
  }
  std::uint32_t ShiftOf(unsigned state) const;
  // Read at the first key or pointer event: start-up does without the keyboard map, a large
  // reply.
  void ReadKeyboard();
  void ReadAltMask();
  void ChooseVisual();
  // Opened at the first key: reading the compose tables takes longer than all the rest of
  // start-up.
  void OpenInputMethod();
  void CreateInputContext(Win& win);
  static XPoint Spot(const Win& win);
  void TellSpot(const Win& win);
  static void InputMethodDestroyed(XIM, XPointer self, XPointer);
  X11Clipboard& Clipboard();
  // The clipboard is made at its first use, or as the program looks for events once no window
  // awaits its first frame: start-up's frame does not wait for its requests.
  void MakeClipboardUnlessFrameDue();
  X11Clipboard& Primary();
  static void ConnectionLost(Display*, void* self);
  // Start-up ends, as with a display that did not open, once the server is gone.
  void EndStartIfLost();

  static std::uint64_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::uint64_t>(ts.tv_sec) * 1000 +
           static_cast<std::uint64_t>(ts.tv_nsec) / 1000000;
  }

  Display* display = nullptr;
  int screen = 0;
  ::Window root = None;
  Visual* visual = nullptr;
  int depth = 24;
  int bytesPerPixel = 4;   // in the server's images
  bool converted = false;  // drawn pixels are converted for the server, not handed over as they are
  Channel red, green, blue;
  Colormap colormap = None;
  bool ownColormap = false;
  GC gc = nullptr;
  bool shared = false;  // MIT-SHM paint buffers
  // Used in turn, so that one is drawn into while the server copies from the other.
  PaintBuffer buffers[2];
  int nextBuffer = 0;
  PendingAttach attach;  // while registered in pendingAttaches
  std::vector<PaintBuffer*> attaching;
  // What Surface lent, until Present.
  struct Lent {
    WindowId window = kNoWindow;
    gfx::Rect area;
    PaintBuffer* buffer = nullptr;
    XImage* image = nullptr;
  } lent;
  bool connectionLost = false;
  bool mapped = false;     // a window has been asked to show
  bool presented = false;  // a window has shown what was drawn
  bool detectableAutoRepeat = false;
  bool managed = false;  // a window manager runs
  bool ewmh = false;     // and it follows the extended hints
  unsigned altMask = Mod1Mask;
  gfx::Size screenSize;
  std::optional<gfx::Rect> workArea;  // the manager's, when it says
  std::unique_ptr<X11Settings> settings;
  Time lastTime = CurrentTime;
  // The user's latest key or button press: the manager weighs a window that maps against it
  // before giving it the focus.
  Time userTime = CurrentTime;
  XIM im = nullptr;
  // Over the spot: the input method shows what is being composed, and its candidates, at the
  // caret; it needs a font set of its own for that.
  bool overTheSpot = false;
  bool plainStyle = false;  // the input method also takes input without a spot
  XFontSet imFontSet = nullptr;
  bool inputMethodOpened = false;
  bool keyboardRead = false;
  int wakeRead = -1;
  int wakeWrite = -1;
  pollfd extraWait{-1, 0, 0};  // the program's own descriptor Wait also watches
  ::Window clipboardWindow = None;
  // Never mapped: the client leader and window group that all our windows name.
  ::Window leader = None;
  const std::string hostName = HostName();  // in every window's WM_CLIENT_MACHINE
  std::unique_ptr<X11Clipboard> clipboard;
  bool syncCounters = false;  // the server keeps counters
  // Resized in a step of the manager's since the program last drew.
  std::vector<WindowId> resizedForSync;
  // Made when a field first selects text or a middle click pastes: start-up does without it.
  ::Window primaryWindow = None;
  std::unique_ptr<X11Clipboard> primary;
  SoundPlayer sound;

  std::map<WindowId, std::unique_ptr<Win>> windows;
  std::unordered_map<::Window, Win*> byXid;
  WindowId nextId = 1;
  WindowId active = kNoWindow;
  WindowId grab = kNoWindow;
  std::bitset<256> keysDown;
  std::deque<Event> pending;

  Atom wmProtocols, wmDeleteWindow, wmState, netWmPing, netWmName, netWmIconName, utf8String,
      netWmState, netMaxVert, netMaxHorz, netAbove, netSkipTaskbar, netSkipPager, netWmWindowType,
      netTypeNormal, netTypeDialog, netTypeUtility, netTypeDropdownMenu, netTypeTooltip,
      motifWmHints, netWmIcon, netActiveWindow, netSupportingWmCheck, netWorkArea, netTypePopupMenu,
      netWmPid, wmClientLeader, netWmUserTime, netWmSyncRequest, netWmSyncRequestCounter;
};

X11Backend::Impl::Impl(const std::string& displayName) {
  XSetErrorHandler(RecordProtocolError);
  XSetIOErrorHandler(ReturnFromIOError);
  // A server that goes while a request is being written would end the process by SIGPIPE,
  // before Xlib reports the connection lost and the session's ordinary end saves the layout:
  // the write fails instead.
  signal(SIGPIPE, SIG_IGN);
  display = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!display) {
    const char* name = displayName.empty() ? std::getenv("DISPLAY") : displayName.c_str();
    throw Exception(std::string("cannot open display \"") + (name ? name : "") + "\"");
  }
  XSetIOErrorExitHandler(display, &Impl::ConnectionLost, this);
  screen = DefaultScreen(display);
  root = RootWindow(display, screen);
  screenSize = {DisplayWidth(display, screen), DisplayHeight(display, screen)};

  ChooseVisual();
  if (!visual) {
    const int defaultDepth = DefaultDepth(display, screen);
    XCloseDisplay(display);
    throw EUnsupportedDisplay(
        "the X display has no true-colour visual of 15, 16 or 24 bits (its "
        "default is " +
        std::to_string(defaultDepth) + " bits)");
  }

  // Answered with the atoms. The extensions are spoken through Xlib's XCB side, whose questions
  // wait for no answer of their own, where Xlib's extension library asks three times each.
  xcb_prefetch_extension_data(XGetXCBConnection(display), &xcb_shm_id);
  rootQuestion = xcb_get_window_attributes(XGetXCBConnection(display), root);
  ResizeSyncCounter::Ask(display);
  EndStartIfLost();
  const char* names[] = {"WM_PROTOCOLS",
                         "WM_DELETE_WINDOW",
                         "WM_STATE",
                         "_NET_WM_PING",
                         "_NET_WM_NAME",
                         "_NET_WM_ICON_NAME",
                         "UTF8_STRING",
                         "_NET_WM_STATE",
                         "_NET_WM_STATE_MAXIMIZED_VERT",
                         "_NET_WM_STATE_MAXIMIZED_HORZ",
                         "_NET_WM_STATE_ABOVE",
                         "_NET_WM_STATE_SKIP_TASKBAR",
                         "_NET_WM_STATE_SKIP_PAGER",
                         "_NET_WM_WINDOW_TYPE",
                         "_NET_WM_WINDOW_TYPE_NORMAL",
                         "_NET_WM_WINDOW_TYPE_DIALOG",
                         "_NET_WM_WINDOW_TYPE_UTILITY",
                         "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
                         "_NET_WM_WINDOW_TYPE_TOOLTIP",
                         "_MOTIF_WM_HINTS",
                         "_NET_WM_ICON",
                         "_NET_ACTIVE_WINDOW",
                         "_NET_SUPPORTING_WM_CHECK",
                         "_NET_WORKAREA",
                         "_NET_WM_WINDOW_TYPE_POPUP_MENU",
                         "_NET_WM_PID",
                         "WM_CLIENT_LEADER",
                         "_NET_WM_USER_TIME",
                         "_NET_WM_SYNC_REQUEST",
                         "_NET_WM_SYNC_REQUEST_COUNTER"};
  Atom* targets[] = {&wmProtocols,
                     &wmDeleteWindow,
                     &wmState,
                     &netWmPing,
                     &netWmName,
                     &netWmIconName,
                     &utf8String,
                     &netWmState,
                     &netMaxVert,
                     &netMaxHorz,
                     &netAbove,
                     &netSkipTaskbar,
                     &netSkipPager,
                     &netWmWindowType,
                     &netTypeNormal,
                     &netTypeDialog,
                     &netTypeUtility,
                     &netTypeDropdownMenu,
                     &netTypeTooltip,
                     &motifWmHints,
                     &netWmIcon,
                     &netActiveWindow,
                     &netSupportingWmCheck,
                     &netWorkArea,
                     &netTypePopupMenu,
                     &netWmPid,
                     &wmClientLeader,
                     &netWmUserTime,
                     &netWmSyncRequest,
                     &netWmSyncRequestCounter};
  static_assert(std::size(names) == std::size(targets));
  // The settings' atoms come in the same batch.
  std::vector<char*> batch;
  for (const char* name : names) batch.push_back(const_cast<char*>(name));
  const std::vector<std::string> settingsNames = X11Settings::AtomNames(screen);
  for (const std::string& name : settingsNames) batch.push_back(const_cast<char*>(name.c_str()));
  std::vector<Atom> atoms(batch.size());
  XInternAtoms(display, batch.data(), static_cast<int>(batch.size()), False, atoms.data());
  for (std::size_t i = 0; i < std::size(names); ++i) *targets[i] = atoms[i];

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    XCloseDisplay(display);
    throw Exception(std::string("cannot create the wake-up pipe: ") + std::strerror(errno));
  }
  wakeRead = pipeFds[0];
  wakeWrite = pipeFds[1];

  // Putting images is in every version of the extension: its presence is enough.
  shared = ConnectionIsLocal(display) && SharedMemoryOffered();
  syncCounters = ResizeSyncCounter::Available(display);
  EndStartIfLost();
  XSelectInput(display, root, StructureNotifyMask | PropertyChangeMask);
  // Whether a window manager runs is asked when a window is shown.
  settings = std::make_unique<X11Settings>(display, screen, XResourceManagerString(display));
  EndStartIfLost();

  leader = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
  SetClientProperties(leader);
  clipboardWindow = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
  XSelectInput(display, clipboardWindow, PropertyChangeMask);
  // The server attaches the first frame's buffers while the program reads its window, instead
  // of while that frame waits: nothing asks it for a reply before then.
  if (shared) CreateSegments({&buffers[0], &buffers[1]}, FirstBufferBytes());
  XFlush(display);
}

X11Backend::Impl::~Impl() {
  std::erase(pendingAttaches, &attach);
  if (clipboard && !connectionLost) clipboard->HandOver();
  for (auto& [id, win] : windows) FreeWindow(*win);
  windows.clear();
  ReturnLent();
  for (PaintBuffer& buffer : buffers) FreeBuffer(buffer);
  clipboard.reset();
  primary.reset();
  if (im) XCloseIM(im);
  if (imFontSet) XFreeFontSet(display, imFontSet);
  if (gc) XFreeGC(display, gc);  // client memory too, so also after a lost connection
  if (!connectionLost) {
    XDestroyWindow(display, clipboardWindow);
    XDestroyWindow(display, leader);
    if (primaryWindow != None) XDestroyWindow(display, primaryWindow);
    if (ownColormap) XFreeColormap(display, colormap);
  }
  XCloseDisplay(display);
  close(wakeRead);
  close(wakeWrite);
}

void X11Backend::Impl::ChooseVisual() {
  int formatCount = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &formatCount);
  const auto bitsPerPixel = [&](int d) {
    for (int i = 0; i < formatCount; ++i)
      if (formats[i].depth == d) return formats[i].bits_per_pixel;
    return 0;
  };
  // Each colour in at most 8 contiguous bits.
  const auto channel = [](unsigned long mask) -> std::optional<Channel> {
    if (mask == 0 || mask > 0xFFFFFFFFu) return {};
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    if (bits > 8 || (mask >> shift) != (1ul << bits) - 1) return {};
    return Channel{shift, bits};
  };
  struct Candidate {
    Visual* visual;
    int depth;
  };
  std::vector<Candidate> candidates = {
      {DefaultVisual(display, screen), DefaultDepth(display, screen)}};
  for (int d : {24, 16, 15}) {
    XVisualInfo info{};
    if (XMatchVisualInfo(display, screen, d, TrueColor, &info))
      candidates.push_back({info.visual, d});
  }
  // Drawing makes 0x00RRGGBB pixels of 32 bits: a screen that takes them as they are is best;
  // one of 16 or 15 bits (or another order of the colours) takes them converted.
  for (const bool exact : {true, false}) {
    for (const Candidate& c : candidates) {
      const int bpp = bitsPerPixel(c.depth);
      const auto r = channel(c.visual->red_mask);
      const auto g = channel(c.visual->green_mask);
      const auto b = channel(c.visual->blue_mask);
      if (c.visual->c_class != TrueColor || (bpp != 16 && bpp != 32) || !r || !g || !b) continue;
      const bool asTheyAre = c.depth == 24 && bpp == 32 && c.visual->red_mask == 0xFF0000 &&
                             c.visual->green_mask == 0xFF00 && c.visual->blue_mask == 0xFF;
      if (exact && !asTheyAre) continue;
      visual = c.visual;
      depth = c.depth;
      bytesPerPixel = bpp / 8;
      converted = !asTheyAre;
      red = *r;
      green = *g;
      blue = *b;
      break;
    }
    if (visual) break;
  }
  if (formats) XFree(formats);
  if (!visual) return;
  if (visual == DefaultVisual(display, screen)) {
    colormap = DefaultColormap(display, screen);
  } else {
    colormap = XCreateColormap(display, root, visual, AllocNone);
    ownColormap = true;
  }
}

void X11Backend::Impl::ConnectionLost(Display*, void* self) {
  // Only note it: Xlib is in the middle of a call, and the program shuts down on the Quit event.
  // No request may follow. Found as Xlib takes the connection back from its XCB side, the loss
  // leaves Xlib's buffer no room, and the next request would write through a null pointer; so
  // every request through XCB is the last of its step, and the step looks here before going on.
  static_cast<Impl*>(self)->connectionLost = true;
}

void X11Backend::Impl::EndStartIfLost() {
  if (!connectionLost) return;
  if (wakeRead >= 0) {
    close(wakeRead);
    close(wakeWrite);
  }
  XCloseDisplay(display);  // sends only requests that Xlib drops when it has no room
  throw Exception("lost the connection to the X display as it opened");
}

X11Clipboard& X11Backend::Impl::Clipboard() {
  if (!clipboard) {
    clipboard =
        std::make_unique<X11Clipboard>(display, clipboardWindow, "CLIPBOARD", true, connectionLost);
    // Until now the program knew of no text there.
    if (clipboard->HasText()) PushNotice(EventType::ClipboardChanged);
  }
  return *clipboard;
}

void X11Backend::Impl::MakeClipboardUnlessFrameDue() {
  if (!clipboard && !connectionLost && (presented || !mapped)) Clipboard();
}

X11Clipboard& X11Backend::Impl::Primary() {
  if (!primary) {
    primaryWindow = XCreateSimpleWindow(display, root, -1, -1, 1, 1, 0, 0, 0);
    XSelectInput(display, primaryWindow, PropertyChangeMask);
    primary =
        std::make_unique<X11Clipboard>(display, primaryWindow, "PRIMARY", false, connectionLost);
  }
  return *primary;
}

void X11Backend::Impl::OpenInputMethod() {
  inputMethodOpened = true;
  ChooseLocale();
  if (!XSupportsLocale()) return;
  // The input method the desktop names first; when it does not run, Xlib's own, which still
  // composes dead keys.
  XSetLocaleModifiers("");
  im = XOpenIM(display, nullptr, nullptr, nullptr);
  if (!im) {
    XSetLocaleModifiers("@im=none");
    im = XOpenIM(display, nullptr, nullptr, nullptr);
  }
  if (!im) return;
  XIMStyles* styles = nullptr;
  bool position = false;
  plainStyle = false;
  if (!XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) && styles) {
    for (int i = 0; i < styles->count_styles; ++i) {
      const XIMStyle style = styles->supported_styles[i];
      plainStyle = plainStyle || style == (XIMPreeditNothing | XIMStatusNothing);
      position = position || style == (XIMPreeditPosition | XIMStatusNothing);
    }
    XFree(styles);
  }
  if (position && !imFontSet) {
    char** missing = nullptr;
    int missingCount = 0;
    char* fallback = nullptr;
    imFontSet = XCreateFontSet(display, "-*-*-medium-r-normal--*-120-*-*-*-*-*-*,*", &missing,
                               &missingCount, &fallback);
    if (missing) XFreeStringList(missing);
  }
  overTheSpot = position && imFontSet;
  if (!plainStyle && !overTheSpot) {
    XCloseIM(im);
    im = nullptr;
    return;
  }
  XIMCallback destroyed{reinterpret_cast<XPointer>(this), &Impl::InputMethodDestroyed};
  XSetIMValues(im, XNDestroyCallback, &destroyed, nullptr);
  for (auto& [id, win] : windows) CreateInputContext(*win);
}

void X11Backend::Impl::CreateInputContext(Win& win) {
  if (!im) return;
  if (overTheSpot) {
    XPoint spot = Spot(win);
    XVaNestedList preedit =
        XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, imFontSet, nullptr);
    win.xic = XCreateIC(im, XNInputStyle, XIMPreeditPosition | XIMStatusNothing, XNClientWindow,
                        win.xid, XNFocusWindow, win.xid, XNPreeditAttributes, preedit, nullptr);
    XFree(preedit);
    win.xicAtSpot = win.xic != nullptr;
  }
  if (!win.xic && plainStyle) {
    win.xic = XCreateIC(im, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow,
                        win.xid, XNFocusWindow, win.xid, nullptr);
  }
  if (!win.xic) return;
  long filterEvents = 0;
  if (!XGetICValues(win.xic, XNFilterEvents, &filterEvents, nullptr)) {
    XSelectInput(display, win.xid, kWindowEvents | filterEvents);
  }
  if (active == win.id) XSetICFocus(win.xic);
}

XPoint X11Backend::Impl::Spot(const Win& win) {
  if (!win.textCursor) return {};
  // Where composed text starts, on the baseline: below the caret, so the candidates cover no
  // part of the line.
  return {static_cast<short>(std::clamp(win.textCursor->left, 0, 0x7FFF)),
          static_cast<short>(std::clamp(win.textCursor->bottom, 0, 0x7FFF))};
}

void X11Backend::Impl::TellSpot(const Win& win) {
  if (!win.xic || !win.xicAtSpot || !win.textCursor) return;
  XPoint spot = Spot(win);
  XVaNestedList preedit = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
  XSetICValues(win.xic, XNPreeditAttributes, preedit, nullptr);
  XFree(preedit);
}

void X11Backend::Impl::InputMethodDestroyed(XIM, XPointer self, XPointer) {
  // Its server went away; keys still come, with the text Xlib makes of them.
  auto* impl = reinterpret_cast<Impl*>(self);
  impl->im = nullptr;
  for (auto& [id, win] : impl->windows) win->xic = nullptr;
}

void X11Backend::Impl::ReadKeyboard() {
  keyboardRead = true;
  Bool supported = False;
  detectableAutoRepeat = XkbSetDetectableAutoRepeat(display, True, &supported) && supported;
  ReadAltMask();
}

void X11Backend::Impl::ReadAltMask() {
  altMask = Mod1Mask;
  XModifierKeymap* map = XGetModifierMapping(display);
  if (!map) return;
  for (int mod = Mod1MapIndex; mod <= Mod5MapIndex; ++mod) {
    for (int k = 0; k < map->max_keypermod; ++k) {
      const KeyCode code = map->modifiermap[mod * map->max_keypermod + k];
      if (code == 0) continue;
      const KeySym sym = XkbKeycodeToKeysym(display, code, 0, 0);
      if (sym == XK_Alt_L || sym == XK_Alt_R || sym == XK_Meta_L || sym == XK_Meta_R) {
        altMask = 1u << mod;
        XFreeModifiermap(map);
        return;
      }
    }
  }
  XFreeModifiermap(map);
}

void X11Backend::Impl::RefreshManager() {
  // Whoever redirects the root's children is the window manager. The first window's question
  // went out with the atoms, so that showing it waits for no answer; every later one asks anew.
  xcb_connection_t* connection = XGetXCBConnection(display);
  const xcb_get_window_attributes_cookie_t question =
      rootQuestion ? *rootQuestion : xcb_get_window_attributes(connection, root);
  rootQuestion.reset();
  xcb_get_window_attributes_reply_t* answer =
      xcb_get_window_attributes_reply(connection, question, nullptr);
  XFlush(display);  // Xlib takes the connection back: its request numbers stay true
  managed = !connectionLost && answer &&
            (answer->all_event_masks & XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT) != 0;
  std::free(answer);
  ewmh = false;
  workArea.reset();
  if (!managed) return;
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, root, netSupportingWmCheck, 0, 1, False, XA_WINDOW, &type,
                         &format, &items, &after, &data) == Success &&
      data) {
    ewmh = type == XA_WINDOW && items == 1;
    XFree(data);
  }
  if (!ewmh) return;
  // The first desktop's area: x, y, width, height. Anything else another client put there is
  // no work area, and one off the screen is kept to it.
  data = nullptr;
  if (XGetWindowProperty(display, root, netWorkArea, 0, 4, False, XA_CARDINAL, &type, &format,
                         &items, &after, &data) == Success &&
      data) {
    if (type == XA_CARDINAL && format == 32 && items == 4) {
      const long* v = reinterpret_cast<const long*>(data);
      const auto part = [&](int i) { return static_cast<int>(std::clamp(v[i], 0L, 1L << 16)); };
      const gfx::Rect area = gfx::Rect::FromXYWH(part(0), part(1), part(2), part(3))
                                 .Intersect({0, 0, screenSize.width, screenSize.height});
      if (!area.IsEmpty()) workArea = area;
    }
    XFree(data);
  }
}

X11Backend::Impl::Win* X11Backend::Impl::Find(WindowId w) const {
  const auto it = windows.find(w);
  return it == windows.end() ? nullptr : it->second.get();
}

X11Backend::Impl::Win* X11Backend::Impl::FindX(::Window xid) const {
  const auto it = byXid.find(xid);
  return it == byXid.end() ? nullptr : it->second;
}

void X11Backend::Impl::FreeWindow(Win& win) {
  if (win.xic) XDestroyIC(win.xic);
  win.xic = nullptr;
  if (win.resizeSync && !connectionLost) win.resizeSync->Destroy();
  if (!connectionLost && !win.destroyed) XDestroyWindow(display, win.xid);
  byXid.erase(win.xid);
}

void X11Backend::Impl::SetClientProperties(::Window xid) {
  XClassHint classHint{const_cast<char*>("comandos"), const_cast<char*>("Comandos")};
  XSetClassHint(display, xid, &classHint);
  const unsigned long pid = static_cast<unsigned long>(getpid());
  XChangeProperty(display, xid, netWmPid, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&pid), 1);
  XChangeProperty(display, xid, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(hostName.data()),
                  static_cast<int>(hostName.size()));
  XChangeProperty(display, xid, wmClientLeader, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&leader), 1);
}

void X11Backend::Impl::SetNormalHints(const Win& win) {
  XSizeHints* hints = XAllocSizeHints();
  // The program computes its windows' places and sizes; the user asked for none of them.
  hints->flags = PPosition | PSize | PWinGravity;
  hints->x = win.bounds.left;
  hints->y = win.bounds.top;
  hints->width = win.bounds.Width();
  hints->height = win.bounds.Height();
  // The position is the client area's, whatever frame the manager adds.
  hints->win_gravity = StaticGravity;
  if (!win.params.resizable) {
    hints->flags |= PMinSize | PMaxSize;
    hints->min_width = hints->max_width = std::max(1, win.bounds.Width());
    hints->min_height = hints->max_height = std::max(1, win.bounds.Height());
  } else if (win.params.minSize.width > 0 || win.params.minSize.height > 0) {
    hints->flags |= PMinSize;
    hints->min_width = std::max(1, win.params.minSize.width);
    hints->min_height = std::max(1, win.params.minSize.height);
  }
  XSetWMNormalHints(display, win.xid, hints);
  XFree(hints);
}

void X11Backend::Impl::SetInitialState(const Win& win, int state) {
  XWMHints hints{};
  hints.flags = InputHint | StateHint | WindowGroupHint;
  // A floating bar is a palette: clicking it leaves the keyboard where it was.
  hints.input = win.params.kind != WindowKind::Utility;
  hints.initial_state = state;
  hints.window_group = leader;
  XSetWMHints(display, win.xid, &hints);
}

void X11Backend::Impl::WriteNetState(const Win& win, ShowState state) {
  std::vector<Atom> states;
  if (state == ShowState::Maximized) states.insert(states.end(), {netMaxVert, netMaxHorz});
  if (win.params.topmost) states.push_back(netAbove);
  if (win.params.owner != kNoWindow) states.insert(states.end(), {netSkipTaskbar, netSkipPager});
  XChangeProperty(display, win.xid, netWmState, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states.data()),
                  static_cast<int>(states.size()));
}

void X11Backend::Impl::SendNetState(const Win& win, bool add, Atom first, Atom second) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = win.xid;
  e.xclient.message_type = netWmState;
  e.xclient.format = 32;
  e.xclient.data.l[0] = add ? 1 : 0;
  e.xclient.data.l[1] = static_cast<long>(first);
  e.xclient.data.l[2] = static_cast<long>(second);
  e.xclient.data.l[3] = 1;  // from an application
  XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

void X11Backend::Impl::MoveResize(Win& win, gfx::Rect bounds, bool notify) {
  bounds = CaptionKeptOn(Clamped(bounds), win.params, WorkArea());
  win.bounds = bounds;
  if (notify) {
    Event e;
    e.type = EventType::Configure;
    e.window = win.id;
    e.rect = bounds;
    Push(e);
  }
  win.moveSerial = NextRequest(display);
  XMoveResizeWindow(display, win.xid, bounds.left, bounds.top,
                    static_cast<unsigned>(std::max(1, bounds.Width())),
                    static_cast<unsigned>(std::max(1, bounds.Height())));
}

void X11Backend::Impl::Map(Win& win) {
  if (win.mapped || win.destroyed) return;
  win.mapped = true;
  mapped = true;
  // A floating bar never takes the focus, not even as it maps (a user time of 0 says so); the
  // other windows come of what the user did last.
  if (win.params.kind == WindowKind::Utility)
    WriteUserTime(win, 0);
  else if (userTime != CurrentTime && !IsOverrideRedirect(win.params.kind))
    WriteUserTime(win, userTime);
  // Whether the first frame's buffers are shared is known before a window shows, while the
  // server has little to do.
  ConfirmSegments();
  XMapRaised(display, win.xid);
  // With nobody to decide otherwise the server shows the window as it maps it, so the program
  // can paint it now instead of waiting for the server to say so; the server maps it meanwhile.
  if (managed && !IsOverrideRedirect(win.params.kind)) return;
  XFlush(display);
  win.exposedSerial = NextRequest(display) - 1;  // the map itself
  Event e;
  e.type = kExposeEvent;
  e.window = win.id;
  e.rect = {0, 0, win.bounds.Width(), win.bounds.Height()};
  Push(e);
}

void X11Backend::Impl::WriteUserTime(const Win& win, Time time) {
  const unsigned long value = time;
  XChangeProperty(display, win.xid, netWmUserTime, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
}

void X11Backend::Impl::NoteTime(const XEvent& xe) {
  // Another client may send any event with any time: one ahead of the server's would make the
  // server refuse the selections we take at it, and would reach the manager as the user's.
  if (xe.xany.send_event) return;
  switch (xe.type) {
    case KeyPress:
    case KeyRelease:
      lastTime = xe.xkey.time;
      break;
    case ButtonPress:
    case ButtonRelease:
      lastTime = xe.xbutton.time;
      break;
    case MotionNotify:
      lastTime = xe.xmotion.time;
      break;
    case EnterNotify:
    case LeaveNotify:
      lastTime = xe.xcrossing.time;
      break;
    case PropertyNotify:
      lastTime = xe.xproperty.time;
      break;
    default:
      return;
  }
  if (xe.type != KeyPress && xe.type != ButtonPress) return;
  userTime = lastTime;
  const Win* win = FindX(xe.xany.window);
  if (win && win->params.kind != WindowKind::Utility && !IsOverrideRedirect(win->params.kind))
    WriteUserTime(*win, userTime);
}

void X11Backend::Impl::Withdraw(Win& win) {
  if (!win.mapped) return;
  win.mapped = false;
  XWithdrawWindow(display, win.xid, screen);
}

// The state the manager has given the window.
ShowState X11Backend::Impl::ReadState(const Win& win) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  bool iconic = false;
  if (XGetWindowProperty(display, win.xid, wmState, 0, 2, False, wmState, &type, &format, &items,
                         &after, &data) == Success &&
      data) {
    iconic = format == 32 && items >= 1 &&
             reinterpret_cast<const unsigned long*>(data)[0] == IconicState;
    XFree(data);
  }
  if (iconic) return ShowState::Minimized;
  bool vertical = false;
  bool horizontal = false;
  data = nullptr;
  if (XGetWindowProperty(display, win.xid, netWmState, 0, 64, False, XA_ATOM, &type, &format,
                         &items, &after, &data) == Success &&
      data) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; format == 32 && i < items; ++i) {
      vertical = vertical || atoms[i] == netMaxVert;
      horizontal = horizontal || atoms[i] == netMaxHorz;
    }
    XFree(data);
  }
  return vertical && horizontal ? ShowState::Maximized : ShowState::Normal;
}

// Records the window's state; its owned windows hide while it is minimized and come back with
// it.
void X11Backend::Impl::ApplyState(Win& win, ShowState state) {
  const ShowState before = win.state;
  win.state = state;
  if (before == state) return;
  for (auto& [id, owned] : windows) {
    if (owned->params.owner != win.id) continue;
    if (state == ShowState::Minimized && owned->visible && !owned->hiddenWithOwner) {
      owned->hiddenWithOwner = true;
      Withdraw(*owned);
    } else if (state != ShowState::Minimized && owned->hiddenWithOwner) {
      owned->hiddenWithOwner = false;
      Map(*owned);
    }
  }
}

void X11Backend::Impl::ActivateWindow(Win& win) {
  if (!win.visible || win.hiddenWithOwner || !win.mapped) return;
  if (ewmh) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = win.xid;
    e.xclient.message_type = netActiveWindow;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;  // from an application
    e.xclient.data.l[1] = static_cast<long>(lastTime);
    const Win* current = Find(active);
    e.xclient.data.l[2] = current ? static_cast<long>(current->xid) : 0;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    return;
  }
  XRaiseWindow(display, win.xid);
  if (managed) return;
  // No manager keeps anything above the window raised: put back over it what one would, the
  // windows it owns and then those that stay on top.
  for (const auto& [id, other] : windows)
    if (other->mapped && other->params.owner == win.id && other->params.staysAboveOwner)
      XRaiseWindow(display, other->xid);
  for (const auto& [id, other] : windows) {
    if (other->mapped && other.get() != &win &&
        (other->params.topmost || IsOverrideRedirect(other->params.kind)))
      XRaiseWindow(display, other->xid);
  }
  XSetInputFocus(display, win.xid, RevertToParent, CurrentTime);
}

gfx::Rect X11Backend::Impl::Clamped(gfx::Rect bounds) const {
  bounds.right = bounds.left + std::clamp(bounds.Width(), 0, std::max(1, screenSize.width));
  bounds.bottom = bounds.top + std::clamp(bounds.Height(), 0, std::max(1, screenSize.height));
  return bounds;
}

void X11Backend::Impl::Reserve(PaintBuffer& buffer, std::size_t bytes, std::size_t pixels) {
  ConfirmSegments();
  if (buffer.bytes < bytes) {
    bytes = std::max(bytes, FirstBufferBytes());
    // Whole pages: bands a few pixels larger fit as well.
    constexpr std::size_t kPage = 4096;
    bytes = (bytes + kPage - 1) / kPage * kPage;
    // The buffers take bands in turn, so the other one grows too: the next band needs it.
    std::vector<PaintBuffer*> growing;
    for (PaintBuffer& b : buffers) {
      if (b.bytes >= bytes) continue;
      FreeBuffer(b);
      growing.push_back(&b);
    }
    if (!shared || connectionLost || !CreateSegments(growing, bytes))
      for (PaintBuffer* b : growing) UseMemory(*b, bytes);
    ConfirmSegments();
  }
  if (converted && buffer.drawn.size() < pixels) buffer.drawn.resize(pixels);
}

std::size_t X11Backend::Impl::FirstBufferBytes() const {
  // Windows are painted in bands of some 64 Ki pixels and a row: the first buffers take a
  // screen-wide one, so that the bands of a first frame, narrow and wide, need no other. Pages
  // not drawn into cost no memory.
  const std::size_t band = (std::size_t{1} << 16) + static_cast<std::size_t>(screenSize.width);
  constexpr std::size_t kPage = 4096;
  return (band * static_cast<std::size_t>(bytesPerPixel) + kPage - 1) / kPage * kPage;
}

void X11Backend::Impl::UseMemory(PaintBuffer& buffer, std::size_t bytes) {
  buffer.memory.resize((bytes + 3) / 4);
  buffer.data = reinterpret_cast<char*>(buffer.memory.data());
  buffer.bytes = bytes;
}

bool X11Backend::Impl::CreateSegments(const std::vector<PaintBuffer*>& growing, std::size_t bytes) {
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < growing.size(); ++i) {
    Segment segment;
    segment.id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment.id >= 0) {
      segment.address = static_cast<char*>(shmat(segment.id, nullptr, 0));
      // Marked for removal at once, so that it goes with the last of us and the server however
      // the program ends: Linux lets the server attach it still, while we have it attached.
      shmctl(segment.id, IPC_RMID, nullptr);
    }
    if (segment.id < 0 || segment.address == reinterpret_cast<char*>(-1)) {
      for (const Segment& made : segments) shmdt(made.address);
      return false;
    }
    segments.push_back(segment);
  }
  xcb_connection_t* connection = XGetXCBConnection(display);
  // Listening before the attaches go out: the flush that sends them also reads what has come,
  // and a server quick to refuse has its error read there. Until their number is known, every
  // later request is one of them.
  attach = {display, NextRequest(display), ~0ul, false};
  pendingAttaches.push_back(&attach);
  for (std::size_t i = 0; i < growing.size(); ++i) {
    segments[i].name = xcb_generate_id(connection);
    xcb_shm_attach(connection, segments[i].name, static_cast<std::uint32_t>(segments[i].id), 0);
    growing[i]->data = segments[i].address;
    growing[i]->segment = segments[i];
    growing[i]->bytes = bytes;
  }
  XFlush(display);  // Xlib takes the connection back: its request numbers stay true
  attach.last = NextRequest(display) - 1;
  attaching = growing;
  return true;
}

void X11Backend::Impl::ConfirmSegments() {
  if (attaching.empty()) return;
  if (!connectionLost) XSync(display, False);
  std::erase(pendingAttaches, &attach);
  if (attach.failed || connectionLost) {
    // A server that cannot reach our memory (another machine's view of it, a sandbox): copy
    // from now on.
    shared = false;
    for (PaintBuffer* b : attaching) {
      const std::size_t bytes = b->bytes;
      if (!connectionLost) Detach(*b->segment);  // any it did take
      shmdt(b->segment->address);
      *b = {};
      UseMemory(*b, bytes);
    }
  }
  attaching.clear();
}

void X11Backend::Impl::WaitUntilCopied(PaintBuffer& buffer) {
  const unsigned long serial = std::exchange(buffer.putSerial, 0);
  if (serial == 0 || connectionLost) return;
  // The server tells with an event that it has copied, and a copy that failed (to a window
  // gone) by its error; either carries the copy's number, which Xlib notes as it reads them.
  // Either way it has dealt with the request once a round trip is done.
  if (LastKnownRequestProcessed(display) < serial) XEventsQueued(display, QueuedAfterReading);
  if (!connectionLost && LastKnownRequestProcessed(display) < serial) XSync(display, False);
}

bool X11Backend::Impl::SharedMemoryOffered() const {
  // Putting images is in every version of the extension: its presence is enough.
  const xcb_query_extension_reply_t* extension =
      xcb_get_extension_data(XGetXCBConnection(display), &xcb_shm_id);
  return extension && extension->present;
}

void X11Backend::Impl::Detach(const Segment& segment) {
  xcb_shm_detach(XGetXCBConnection(display), segment.name);
  XFlush(display);
}

void X11Backend::Impl::FreeBuffer(PaintBuffer& buffer) {
  if (buffer.segment) {
    WaitUntilCopied(buffer);
    if (!connectionLost) Detach(*buffer.segment);
    shmdt(buffer.segment->address);
  }
  buffer = {};
}

void X11Backend::Impl::ReturnLent() {
  if (lent.image) {
    lent.image->data = nullptr;  // the memory is the buffer's
    XDestroyImage(lent.image);
  }
  lent = {};
}

std::uint32_t X11Backend::Impl::ServerPixel(gfx::Pixel p) const {
  if (!converted) return p & 0xFFFFFF;
  const auto part = [&](int from, const Channel& c) {
    return static_cast<std::uint32_t>(((p >> from) & 0xFF) >> (8 - c.bits)) << c.shift;
  };
  return part(16, red) | part(8, green) | part(0, blue);
}

void X11Backend::Impl::Convert(const PaintBuffer& buffer, const XImage& image) const {
  for (int y = 0; y < image.height; ++y) {
    const gfx::Pixel* from = buffer.drawn.data() + static_cast<std::size_t>(y) * image.width;
    char* row = image.data + static_cast<std::size_t>(y) * image.bytes_per_line;
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = ServerPixel(from[x]);
      if (bytesPerPixel == 2) {
        const auto pixel = static_cast<std::uint16_t>(p);
        std::memcpy(row + x * 2, &pixel, 2);
      } else {
        std::memcpy(row + x * 4, &p, 4);
      }
    }
  }
}

std::uint32_t X11Backend::Impl::ShiftOf(unsigned state) const {
  std::uint32_t shift = 0;
  if (state & ShiftMask) shift |= kShift;
  if (state & ControlMask) shift |= kCtrl;
  if (state & altMask) shift |= kAlt;
  if (state & Button1Mask) shift |= kLeftButton;
  if (state & Button2Mask) shift |= kMiddleButton;
  if (state & Button3Mask) shift |= kRightButton;
  return shift;
}

void X11Backend::Impl::Translate(XEvent& xe) {
  // A drag or a resize by our border holds the pointer, which is then ours alone: a pointer
  // event another client sends moves, sizes, drops and ends nothing.
  if ((drag || resize) && xe.xany.send_event && IsPointerEvent(xe)) return;
  if (drag && TranslateDrag(xe)) return;
  if (TranslateShared(xe)) return;
  Win* win = FindX(xe.xany.window);
  if (!win) return;
  switch (xe.type) {
    case Expose:
      TranslateExpose(*win, xe.xexpose);
      break;
    case ConfigureNotify:
      TranslateConfigure(*win, xe.xconfigure);
      if (win->resizeSync && win->resizeSync->Configured()) resizedForSync.push_back(win->id);
      break;
    case ReparentNotify:
      // Only the server's own notice says where the window went: another client's could name
      // a window of its own as our frame.
      if (xe.xreparent.send_event) break;
      win->reparented = xe.xreparent.parent != root;
      win->frame = FrameOf(win->xid, xe.xreparent.parent);
      break;
    case DestroyNotify:
      TranslateDestroy(*win, xe.xdestroywindow);
      break;
    case PropertyNotify:
      TranslateProperty(*win, xe.xproperty);
      break;
    case ClientMessage:
      TranslateClientMessage(*win, xe.xclient);
      break;
    case FocusIn:
    case FocusOut:
      TranslateFocus(*win, xe.xfocus);
      break;
    case KeyPress:
    case KeyRelease:
      TranslateKey(*win, xe.xkey);
      break;
    case ButtonPress:
    case ButtonRelease:
      TranslateButton(*win, xe.xbutton);
      break;
    case MotionNotify:
      TranslateMotion(*win, xe);
      break;
    case EnterNotify:
    case LeaveNotify:
      TranslateCrossing(*win, xe.xcrossing);
      break;
    default:
      break;
  }
}

bool X11Backend::Impl::TranslateDrag(XEvent& xe) {
  if (!IsPointerEvent(xe)) return false;
  if (xe.type == MotionNotify) {
    // Only the latest position of a run of moves matters.
    while (XEventsQueued(display, QueuedAlready) > 0) {
      XEvent next;
      XPeekEvent(display, &next);
      if (next.type != MotionNotify || next.xany.send_event) break;
      XNextEvent(display, &xe);
    }
    DragTo({xe.xmotion.x_root, xe.xmotion.y_root}, xe.xmotion.state);
  } else if (xe.type == ButtonRelease) {
    if (xe.xbutton.button == Button1)
      Drop({xe.xbutton.x_root, xe.xbutton.y_root}, xe.xbutton.state & ~Button1Mask);
  }
  return true;
}

void X11Backend::Impl::DragTo(gfx::Point rootPoint, unsigned state) {
  if (Win* icon = Find(drag->icon.window)) {
    const gfx::Point origin = rootPoint - drag->icon.hotspot;
    if (origin != icon->bounds.TopLeft())
      MoveResize(
          *icon,
          gfx::Rect::FromXYWH(origin.x, origin.y, icon->bounds.Width(), icon->bounds.Height()),
          true);
  }
  Win* under = DropWindowAt(rootPoint);
  const WindowId now = under ? under->id : kNoWindow;
  if (now != drag->over && Find(drag->over)) {
    Event leave;
    leave.type = EventType::DragLeave;
    leave.window = drag->over;
    leave.shift = ShiftOf(state);
    Push(leave);
  }
  const bool entered = now != drag->over;
  drag->over = now;
  if (!under) return;
  Event e = EventFor(*under, entered ? EventType::DragEnter : EventType::DragMove);
  e.pos = rootPoint - under->bounds.TopLeft();
  e.shift = ShiftOf(state);
  Push(e);
}

X11Backend::Impl::Win* X11Backend::Impl::DropWindowAt(gfx::Point rootPoint) {
  // Ours are known by their frames among the root's children.
  std::unordered_map<::Window, Win*> byFrame;
  for (const auto& [id, win] : windows)
    if (id != drag->icon.window && win->mapped && !win->destroyed &&
        win->state != ShowState::Minimized && win->bounds.Contains(rootPoint))
      byFrame[win->frame != None ? win->frame : win->xid] = win.get();
  // Only where ours overlap is the server asked how they stack: most moves cost no round trip.
  if (byFrame.size() < 2) return byFrame.empty() ? nullptr : byFrame.begin()->second;
  ::Window rootReturn = None, parent = None;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, root, &rootReturn, &parent, &children, &count)) return nullptr;
  // The topmost last.
  Win* found = nullptr;
  for (unsigned i = count; i-- > 0 && !found;)
    if (const auto it = byFrame.find(children[i]); it != byFrame.end()) found = it->second;
  if (children) XFree(children);
  return found;
}

void X11Backend::Impl::Drop(gfx::Point rootPoint, unsigned state) {
  Win* under = DropWindowAt(rootPoint);
  EndDrag();
  Event e;
  e.type = EventType::DragDrop;
  if (under) {
    e.window = under->id;
    e.pos = rootPoint - under->bounds.TopLeft();
  }
  e.shift = ShiftOf(state);
  Push(e);
}

void X11Backend::Impl::EndDrag() {
  drag.reset();
  if (connectionLost) return;
  Win* held = Find(grab);
  if (!held || XGrabPointer(display, held->xid, False, kGrabEvents, GrabModeAsync, GrabModeAsync,
                            None, None, CurrentTime) != GrabSuccess) {
    grab = kNoWindow;
    XUngrabPointer(display, CurrentTime);
  }
  XFlush(display);
}

::Window X11Backend::Impl::FrameOf(::Window xid, ::Window parent) {
  // Managers nest a window a few levels deep at most; a tree deeper than this is not ours to
  // walk.
  ::Window child = xid;
  for (int depth = 0; depth < 8 && parent != root && parent != None; ++depth) {
    ::Window rootReturn = None, above = None;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &rootReturn, &above, &children, &count)) return None;
    if (children) XFree(children);
    child = parent;
    parent = above;
  }
  return parent == root ? child : None;
}

bool X11Backend::Impl::TranslateShared(XEvent& xe) {
  if (clipboard && clipboard->HandleEvent(xe)) {
    if (clipboard->TakeChanged()) PushNotice(EventType::ClipboardChanged);
    return true;
  }
  if (primary && primary->HandleEvent(xe)) return true;
  if (bool changed = false; settings->HandleEvent(xe, changed)) {
    if (changed) PushNotice(EventType::SettingsChanged);
    return true;
  }
  if (xe.type == MappingNotify) {
    XRefreshKeyboardMapping(&xe.xmapping);
    if (xe.xmapping.request == MappingModifier || xe.xmapping.request == MappingKeyboard) {
      ReadAltMask();
    }
    return true;
  }
  if (xe.xany.window != root) return false;
  if (xe.type == ConfigureNotify && !xe.xconfigure.send_event) {
    screenSize = {xe.xconfigure.width, xe.xconfigure.height};
  }
  return true;
}

Event X11Backend::Impl::EventFor(const Win& win, EventType type) {
  Event e;
  e.window = win.id;
  e.type = type;
  return e;
}

void X11Backend::Impl::TranslateExpose(Win& win, const XExposeEvent& expose) {
  if (!expose.send_event && expose.serial <= win.exposedSerial) return;
  Event e = EventFor(win, kExposeEvent);
  e.rect = gfx::Rect::FromXYWH(expose.x, expose.y, expose.width, expose.height);
  Push(e);
}

void X11Backend::Impl::TranslateDestroy(Win& win, const XDestroyWindowEvent& destroy) {
  // Ours are forgotten as they are destroyed, so this one went by another client's hand
  // (a desktop tool, xkill's kin): the program ends as at the session's end. A notice
  // another client merely sent is no destruction.
  if (destroy.send_event || destroy.window != win.xid) return;
  win.destroyed = true;
  win.mapped = false;
  byXid.erase(win.xid);
  Push(EventFor(win, EventType::Quit));
}

void X11Backend::Impl::TranslateProperty(Win& win, const XPropertyEvent& property) {
  if (!managed || (property.atom != wmState && property.atom != netWmState)) return;
  const ShowState state = ReadState(win);
  if (state == win.state || !win.visible) return;
  ApplyState(win, state);
  Event e = EventFor(win, EventType::StateChanged);
  e.state = state;
  Push(e);
}

void X11Backend::Impl::TranslateClientMessage(Win& win, const XClientMessageEvent& message) {
  if (message.message_type != wmProtocols) return;
  const auto protocol = static_cast<Atom>(message.data.l[0]);
  if (protocol == wmDeleteWindow) {
    Push(EventFor(win, EventType::CloseRequest));
  } else if (protocol == netWmSyncRequest && win.resizeSync) {
    win.resizeSync->Requested(message);
  } else if (protocol == netWmPing) {
    XEvent pong{};
    pong.xclient = message;
    pong.xclient.window = root;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &pong);
  }
}

void X11Backend::Impl::TranslateFocus(Win& win, const XFocusChangeEvent& focus) {
  // Only the server knows where the focus is: another client's notice would take the input
  // method's focus away, and the real notice that follows would then be thought old news.
  if (focus.send_event) return;
  // Grabs (a manager's Alt+Tab, a menu) and the pointer's own focus are not activation.
  if (focus.mode == NotifyGrab || focus.mode == NotifyUngrab || focus.detail == NotifyPointer ||
      focus.detail == NotifyInferior) {
    return;
  }
  const bool in = focus.type == FocusIn;
  if (in == (active == win.id)) return;
  active = in ? win.id : kNoWindow;
  if (win.xic) (in ? XSetICFocus : XUnsetICFocus)(win.xic);
  if (!in) keysDown.reset();  // their releases go elsewhere now
  Push(EventFor(win, in ? EventType::Activated : EventType::Deactivated));
  if (in && clipboard && !clipboard->TracksOwner()) {
    // Someone may have copied while we were in the background.
    clipboard->RefreshOwner();
    if (clipboard->TakeChanged()) PushNotice(EventType::ClipboardChanged);
  }
}

void X11Backend::Impl::TranslateButton(Win& win, const XButtonEvent& b) {
  static constexpr MouseButton kButtons[] = {MouseButton::Left, MouseButton::Middle,
                                             MouseButton::Right, MouseButton::WheelUp,
                                             MouseButton::WheelDown};
  if (b.button < 1 || b.button > 5) return;
  const bool press = b.type == ButtonPress;
  if (!press && b.button >= 4) return;  // a wheel notch is one press
  if (!press && b.button == Button1) resize.reset();
  Event e = EventFor(win, press ? EventType::MouseDown : EventType::MouseUp);
  e.button = kButtons[b.button - 1];
  e.pos = {b.x, b.y};
  e.screenPos = {b.x_root, b.y_root};
  // The state is from before the event; the button's own bit follows the press.
  static constexpr unsigned kMasks[] = {0, Button1Mask, Button2Mask, Button3Mask, 0, 0};
  e.shift = ShiftOf(press ? b.state | kMasks[b.button] : b.state & ~kMasks[b.button]);
  Push(e);
}

void X11Backend::Impl::TranslateMotion(Win& win, XEvent& xe) {
  // Only the latest position of a run of moves matters; a move another client sent is never
  // taken for the server's.
  XEvent next;
  while (XEventsQueued(display, QueuedAlready) > 0) {
    XPeekEvent(display, &next);
    if (next.type != MotionNotify || next.xmotion.window != xe.xmotion.window ||
        next.xmotion.state != xe.xmotion.state || next.xany.send_event != xe.xany.send_event) {
      break;
    }
    XNextEvent(display, &xe);
  }
  const XMotionEvent& motion = xe.xmotion;
  if (resize && resize->window == win.id) {
    ResizeTo(win, {motion.x_root, motion.y_root});
    return;
  }
  Event e = EventFor(win, EventType::MouseMove);
  e.pos = {motion.x, motion.y};
  e.screenPos = {motion.x_root, motion.y_root};
  e.shift = ShiftOf(motion.state);
  Push(e);
}

void X11Backend::Impl::TranslateCrossing(Win& win, const XCrossingEvent& c) {
  if (c.mode != NotifyNormal) return;  // a grab starting or ending moves no pointer
  Event e = EventFor(win, c.type == EnterNotify ? EventType::MouseMove : EventType::MouseLeave);
  e.pos = {c.x, c.y};
  e.screenPos = {c.x_root, c.y_root};
  e.shift = ShiftOf(c.state);
  Push(e);
}

void X11Backend::Impl::TranslateConfigure(Win& win, const XConfigureEvent& configure) {
  // A notice of an earlier request of ours (placing the window, then maximizing it) would
  // take the window back to bounds it no longer has; the latest one follows.
  if (!configure.send_event && configure.serial < win.moveSerial) return;
  gfx::Point origin{configure.x, configure.y};
  // A real notice from inside a manager's frame is relative to the frame; the manager's own
  // synthetic notices are in screen coordinates.
  if (win.reparented && !configure.send_event) {
    ::Window child = None;
    XTranslateCoordinates(display, win.xid, root, 0, 0, &origin.x, &origin.y, &child);
  }
  // Anyone may send a notice: one that is not the server's moves the window, never sizes it.
  const gfx::Size size =
      configure.send_event ? win.bounds.GetSize() : gfx::Size{configure.width, configure.height};
  const gfx::Rect bounds =
      Clamped(gfx::Rect::FromXYWH(origin.x, origin.y, size.width, size.height));
  if (bounds == win.bounds) return;
  win.bounds = bounds;
  Event e;
  e.type = EventType::Configure;
  e.window = win.id;
  e.rect = bounds;
  Push(e);
}

void X11Backend::Impl::TranslateKey(Win& win, XKeyEvent& key) {
  const bool press = key.type == KeyPress;
  const unsigned code = key.keycode;
  if (!press && !detectableAutoRepeat && XEventsQueued(display, QueuedAfterReading) > 0) {
    // Without detectable auto-repeat a held key sends release and press pairs; the release
    // of such a pair is no release.
    XEvent next;
    XPeekEvent(display, &next);
    if (next.type == KeyPress && !next.xany.send_event && next.xkey.keycode == code &&
        next.xkey.time == key.time)
      return;
  }
  Event e;
  e.window = win.id;
  e.type = press ? EventType::KeyDown : EventType::KeyUp;

  // The unshifted symbol names the key; the keypad's depends on Num Lock.
  KeySym symbol = XLookupKeysym(&key, 0);
  if (IsKeypadKey(symbol)) {
    char ignored[8];
    XLookupString(&key, ignored, sizeof ignored, &symbol, nullptr);
  }
  e.key = KeysymToVirtualKey(symbol);

  unsigned state = key.state;
  const auto follow = [&](std::uint16_t vkCode, unsigned mask) {
    if (e.key == vkCode) state = press ? state | mask : state & ~mask;
  };
  follow(vk::kShift, ShiftMask);
  follow(vk::kControl, ControlMask);
  follow(vk::kMenu, altMask);
  e.shift = ShiftOf(state) & (kShift | kCtrl | kAlt);

  if (code < keysDown.size() && code != 0) {
    e.repeat = press && keysDown[code];
    // Keys another client sends (a tool typing into the window, an input method handing keys
    // on) are typed, but only the server knows which keys are down: a sent press would make the
    // user's next press of the key look like its repeat.
    if (!key.send_event) keysDown[code] = press;
  }

  if (press) {
    std::string text(64, '\0');
    if (win.xic) {
      Status status = 0;
      KeySym ignored = NoSymbol;
      int length = Xutf8LookupString(win.xic, &key, text.data(), static_cast<int>(text.size()),
                                     &ignored, &status);
      if (status == XBufferOverflow) {
        text.resize(static_cast<std::size_t>(length));
        length = Xutf8LookupString(win.xic, &key, text.data(), static_cast<int>(text.size()),
                                   &ignored, &status);
      }
      text.resize(status == XLookupChars || status == XLookupBoth ? std::max(0, length) : 0);
    } else {
      const int length =
          XLookupString(&key, text.data(), static_cast<int>(text.size()), nullptr, nullptr);
      text = Latin1ToUtf8(std::string_view(text.data(), static_cast<std::size_t>(length)));
    }
    // With Ctrl or Alt held a key is a command, not typing.
    if (!(key.state & (ControlMask | altMask))) e.text = TypedText(std::move(text));
  }
  if (e.key == 0 && e.text.empty()) return;
  Push(e);
}

// ---------------------------------------------------------------------------------------------

X11Backend::X11Backend(const std::string& displayName)
    : impl_(std::make_unique<Impl>(displayName)) {}

X11Backend::~X11Backend() = default;

gfx::Size X11Backend::ScreenSize() const {
  return impl_->screenSize;
}

int X11Backend::Dpi() const {
  return impl_->settings->Dpi();
}

gfx::Rect X11Backend::WorkArea() const {
  return impl_->WorkArea();
}

WindowId X11Backend::CreateWindow(const WindowParams& params) {
  Impl& x = *impl_;
  auto win = std::make_unique<Impl::Win>();
  win->id = x.nextId++;
  win->params = params;
  win->params.bounds = CaptionKeptOn(x.Clamped(params.bounds), params, x.WorkArea());
  win->bounds = win->params.bounds;
  win->normalBounds = win->params.bounds;
  Impl::Win* owner = x.Find(params.owner);

  if (!x.connectionLost) {
    XSetWindowAttributes attributes{};
    attributes.background_pixmap = None;  // we paint every pixel; no flash of background
    attributes.border_pixel = 0;
    attributes.colormap = x.colormap;
    attributes.event_mask = kWindowEvents;
    attributes.override_redirect = IsOverrideRedirect(params.kind);
    attributes.save_under = IsOverrideRedirect(params.kind);
    win->xid = XCreateWindow(
        x.display, x.root, win->bounds.left, win->bounds.top,
        static_cast<unsigned>(std::max(1, win->bounds.Width())),
        static_cast<unsigned>(std::max(1, win->bounds.Height())), 0, x.depth, InputOutput, x.visual,
        CWBackPixmap | CWBorderPixel | CWColormap | CWEventMask | CWOverrideRedirect | CWSaveUnder,
        &attributes);
    if (!x.gc) x.gc = XCreateGC(x.display, win->xid, 0, nullptr);

    x.SetClientProperties(win->xid);
    std::vector<Atom> protocols = {x.wmDeleteWindow, x.netWmPing};
    const bool syncsResizes =
        x.syncCounters && !IsOverrideRedirect(params.kind) && params.decorated && params.resizable;
    if (syncsResizes) protocols.push_back(x.netWmSyncRequest);
    XSetWMProtocols(x.display, win->xid, protocols.data(), static_cast<int>(protocols.size()));
    x.SetInitialState(*win, NormalState);
    x.SetNormalHints(*win);
    if (owner && params.staysAboveOwner) XSetTransientForHint(x.display, win->xid, owner->xid);

    Atom type = x.netTypeNormal;
    switch (params.kind) {
      case WindowKind::Normal:
        type = x.netTypeNormal;
        break;
      case WindowKind::Dialog:
        // Managers keep a dialog above the windows of its group, as if it were transient.
        type = params.staysAboveOwner ? x.netTypeDialog : x.netTypeNormal;
        break;
      case WindowKind::Utility:
        type = x.netTypeUtility;
        break;
      case WindowKind::DropdownMenu:
        type = x.netTypeDropdownMenu;
        break;
      case WindowKind::PopupMenu:
        type = x.netTypePopupMenu;
        break;
      case WindowKind::Tooltip:
        type = x.netTypeTooltip;
        break;
    }
    XChangeProperty(x.display, win->xid, x.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    if (const std::optional<MotifHints> motif = MotifHintsOf(params)) {
      XChangeProperty(x.display, win->xid, x.motifWmHints, x.motifWmHints, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(&*motif), 5);
    }
    x.WriteNetState(*win, win->state);
    x.CreateInputContext(*win);
    x.byXid[win->xid] = win.get();
    // Last: its request goes through XCB, and a server found gone as Xlib takes the connection
    // back leaves Xlib no room for another request.
    if (syncsResizes) win->resizeSync.emplace(x.display, win->xid, x.netWmSyncRequestCounter);
  }
  const WindowId id = win->id;
  x.windows[id] = std::move(win);
  SetTitle(id, params.title);
  return id;
}

void X11Backend::DestroyWindow(WindowId w) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win) return;
  if (x.grab == w) UngrabPointer();
  if (x.drag && x.drag->over == w) x.drag->over = kNoWindow;
  if (x.resize && x.resize->window == w) x.resize.reset();
  if (x.active == w) x.active = kNoWindow;
  x.FreeWindow(*win);
  x.windows.erase(w);
}

void X11Backend::SetTitle(WindowId w, const std::string& title) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win) return;
  win->params.title = title;
  if (x.connectionLost) return;
  for (Atom property : {x.netWmName, x.netWmIconName}) {
    XChangeProperty(x.display, win->xid, property, x.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
  }
  // For managers that predate UTF-8 titles.
  const std::string latin1 = Utf8ToLatin1(title);
  for (Atom property : {static_cast<Atom>(XA_WM_NAME), static_cast<Atom>(XA_WM_ICON_NAME)}) {
    XChangeProperty(x.display, win->xid, property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1.data()),
                    static_cast<int>(latin1.size()));
  }
}

void X11Backend::SetBounds(WindowId w, gfx::Rect clientBounds) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win) return;
  if (x.connectionLost) {
    win->bounds = x.Clamped(clientBounds);
    return;
  }
  x.MoveResize(*win, clientBounds, false);
  if (!win->params.resizable || !win->mapped) x.SetNormalHints(*win);
}

gfx::Rect X11Backend::Bounds(WindowId w) const {
  const Impl::Win* win = impl_->Find(w);
  return win ? win->bounds : gfx::Rect{};
}

void X11Backend::Show(WindowId w, ShowState state, bool activate) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win) return;
  win->visible = true;
  win->hiddenWithOwner = false;
  if (!x.connectionLost && IsOverrideRedirect(win->params.kind)) {
    x.Map(*win);
    if (activate) x.ActivateWindow(*win);
    return;
  }
  // Asking whether a manager runs is where a server gone is often found.
  if (!x.connectionLost) x.RefreshManager();
  if (x.connectionLost) {
    win->state = state;
    return;
  }

  if (state == ShowState::Minimized) {
    if (!x.managed) {
      // Nothing would show an icon: minimized is out of sight until shown again.
      x.Withdraw(*win);
    } else if (!win->mapped) {
      x.SetInitialState(*win, IconicState);
      x.Map(*win);
    } else {
      XIconifyWindow(x.display, win->xid, x.screen);
    }
    x.ApplyState(*win, state);
    return;
  }

  const bool maximize = state == ShowState::Maximized;
  if (!win->mapped && x.managed) x.SetInitialState(*win, NormalState);
  if (x.ewmh) {
    if (!win->mapped) {
      x.WriteNetState(*win, state);
    } else if (maximize != (win->state == ShowState::Maximized)) {
      x.SendNetState(*win, maximize, x.netMaxVert, x.netMaxHorz);
    }
  } else {
    // With no manager to ask, maximized is the whole screen and we restore ourselves.
    if (maximize && !win->filled) {
      win->normalBounds = win->bounds;
      x.MoveResize(*win, gfx::Rect{0, 0, x.screenSize.width, x.screenSize.height}, true);
    } else if (!maximize && win->filled) {
      x.MoveResize(*win, win->normalBounds, true);
    }
    win->filled = maximize;
    x.WriteNetState(*win, state);
  }
  const bool wasMinimized = win->state == ShowState::Minimized;
  x.Map(*win);
  if (wasMinimized && x.managed) XMapRaised(x.display, win->xid);  // de-iconifies
  x.ApplyState(*win, state);
  if (activate) x.ActivateWindow(*win);
}

void X11Backend::Hide(WindowId w) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win) return;
  win->visible = false;
  win->hiddenWithOwner = false;
  if (!x.connectionLost) x.Withdraw(*win);
}

bool X11Backend::IsVisible(WindowId w) const {
  const Impl::Win* win = impl_->Find(w);
  return win && win->visible && !win->hiddenWithOwner;
}

void X11Backend::Activate(WindowId w) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (win && !x.connectionLost) x.ActivateWindow(*win);
}

void X11Backend::SetTopmost(WindowId w, bool topmost) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win || win->params.topmost == topmost) return;
  win->params.topmost = topmost;
  if (x.connectionLost) return;
  if (x.ewmh && win->mapped) {
    x.SendNetState(*win, topmost, x.netAbove, None);
  } else {
    x.WriteNetState(*win, win->state);
    if (topmost && win->mapped) XRaiseWindow(x.display, win->xid);
  }
}

void X11Backend::SetIcon(WindowId w, const std::vector<gfx::Bitmap>& images) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win || x.connectionLost) return;
  // For each image its width, height, then ARGB pixels. Sized at once: grown as it is filled, it
  // would touch twice the memory at start.
  std::size_t items = 0;
  for (const gfx::Bitmap& icon : images)
    if (!icon.IsEmpty()) items += 2 + static_cast<std::size_t>(icon.Width()) * icon.Height();
  std::vector<std::uint32_t> data;
  data.reserve(items);
  for (const gfx::Bitmap& icon : images) {
    if (icon.IsEmpty()) continue;
    data.push_back(static_cast<std::uint32_t>(icon.Width()));
    data.push_back(static_cast<std::uint32_t>(icon.Height()));
    for (int y = 0; y < icon.Height(); ++y) {
      for (int px = 0; px < icon.Width(); ++px) data.push_back(icon.At(px, y));
    }
  }
  if (data.empty()) return;
  // Through XCB: the icons take more than Xlib's buffer holds, and Xlib, told of a server gone
  // after the first buffer full, would wait for ever for room for the rest.
  xcb_change_property(XGetXCBConnection(x.display), XCB_PROP_MODE_REPLACE,
                      static_cast<xcb_window_t>(win->xid), static_cast<xcb_atom_t>(x.netWmIcon),
                      XCB_ATOM_CARDINAL, 32, static_cast<std::uint32_t>(data.size()), data.data());
  XFlush(x.display);  // Xlib takes the connection back: its request numbers stay true
}

void X11Backend::SetMinSize(WindowId w, gfx::Size minClientSize) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win) return;
  win->params.minSize = minClientSize;
  if (!x.connectionLost) x.SetNormalHints(*win);
}

gfx::PixelView X11Backend::Surface(WindowId w, gfx::Rect area) {
  Impl& x = *impl_;
  x.ReturnLent();
  const Impl::Win* win = x.Find(w);
  if (!win) return {};
  const gfx::Rect client{0, 0, win->bounds.Width(), win->bounds.Height()};
  if (!client.Contains(area.TopLeft())) return {};
  const gfx::Rect part = area.Intersect(client);
  if (part.IsEmpty()) return {};
  const int width = part.Width();
  const int height = part.Height();
  Impl::PaintBuffer& buffer = x.buffers[x.nextBuffer];
  x.nextBuffer = (x.nextBuffer + 1) % static_cast<int>(std::size(x.buffers));
  x.WaitUntilCopied(buffer);
  // Rows of the server's pixels start on 32-bit boundaries.
  const int lineBytes = (width * x.bytesPerPixel + 3) / 4 * 4;
  x.Reserve(buffer, static_cast<std::size_t>(lineBytes) * height,
            static_cast<std::size_t>(width) * height);
  XImage* image =
      XCreateImage(x.display, x.visual, static_cast<unsigned>(x.depth), ZPixmap, 0, buffer.data,
                   static_cast<unsigned>(width), static_cast<unsigned>(height), 32, lineBytes);
  if (!image) throw EOutOfResources("cannot create a window image");
  // Pixels are this machine's integers; Xlib reorders them for the server if needed, and a
  // server that reads our memory is on this machine.
  const std::uint32_t probe = 1;
  image->byte_order = *reinterpret_cast<const unsigned char*>(&probe) == 1 ? LSBFirst : MSBFirst;
  x.lent = {w, part, &buffer, image};
  gfx::Pixel* pixels =
      x.converted ? buffer.drawn.data() : reinterpret_cast<gfx::Pixel*>(buffer.data);
  return {pixels, width, height, x.converted ? width : image->bytes_per_line / 4};
}

void X11Backend::Present(WindowId w) {
  Impl& x = *impl_;
  const Impl::Lent lent = x.lent;
  const Impl::Win* win = x.Find(w);
  if (lent.image && lent.window == w && win && !win->destroyed && !x.connectionLost) {
    Impl::PaintBuffer& buffer = *lent.buffer;
    if (x.converted) x.Convert(buffer, *lent.image);
    const ::Window xid = win->xid;
    const auto width = static_cast<unsigned>(lent.area.Width());
    const auto height = static_cast<unsigned>(lent.area.Height());
    if (buffer.segment) {
      // The server copies later, while we go on; the buffer's next lending waits for it. The
      // GC's changes go out first, then the copy comes next in Xlib's numbering.
      XFlushGC(x.display, x.gc);
      buffer.putSerial = NextRequest(x.display);
      xcb_shm_put_image(
          XGetXCBConnection(x.display), static_cast<xcb_drawable_t>(xid),
          static_cast<xcb_gcontext_t>(XGContextFromGC(x.gc)), static_cast<std::uint16_t>(width),
          static_cast<std::uint16_t>(height), 0, 0, static_cast<std::uint16_t>(width),
          static_cast<std::uint16_t>(height), static_cast<std::int16_t>(lent.area.left),
          static_cast<std::int16_t>(lent.area.top), static_cast<std::uint8_t>(x.depth),
          XCB_IMAGE_FORMAT_Z_PIXMAP, 1, buffer.segment->name, 0);
    } else {
      XPutImage(x.display, xid, x.gc, lent.image, 0, 0, lent.area.left, lent.area.top, width,
                height);
    }
    XFlush(x.display);
    x.presented = true;
  }
  x.ReturnLent();
}

void X11Backend::Fill(WindowId w, gfx::Rect area, gfx::Pixel colour) {
  Impl& x = *impl_;
  const Impl::Win* win = x.Find(w);
  if (!win || win->destroyed || x.connectionLost) return;
  const gfx::Rect part = area.Intersect({0, 0, win->bounds.Width(), win->bounds.Height()});
  if (part.IsEmpty()) return;
  XSetForeground(x.display, x.gc, x.ServerPixel(colour));
  // Sent with the next band presented, or as the program next looks for events.
  XFillRectangle(x.display, win->xid, x.gc, part.left, part.top,
                 static_cast<unsigned>(part.Width()), static_cast<unsigned>(part.Height()));
}

void X11Backend::GrabPointer(WindowId w) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win || x.connectionLost) return;
  if (x.drag) {
    x.grab = w;
    return;
  }
  if (XGrabPointer(x.display, win->xid, False, kGrabEvents, GrabModeAsync, GrabModeAsync, None,
                   None, CurrentTime) == GrabSuccess) {
    x.grab = w;
  }
}

void X11Backend::UngrabPointer() {
  Impl& x = *impl_;
  if (x.grab == kNoWindow) return;
  x.grab = kNoWindow;
  if (!x.connectionLost && !x.drag) XUngrabPointer(x.display, CurrentTime);
}

void X11Backend::StartDrag(WindowId from, const DragIcon& icon) {
  Impl& x = *impl_;
  if (!x.Find(from) || x.connectionLost) return;
  constexpr unsigned kDragEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
  if (x.drag || XGrabPointer(x.display, x.root, False, kDragEvents, GrabModeAsync, GrabModeAsync,
                             None, None, CurrentTime) != GrabSuccess) {
    // Another client holds the pointer: the drag ends as soon as it began.
    Event e;
    e.type = EventType::DragCancel;
    x.Push(e);
    return;
  }
  x.drag = Impl::Drag{icon};
  unsigned mask = 0;
  const gfx::Point pointer = x.QueryPointer(mask);
  x.DragTo(pointer, mask);
  // Released before the grab: it drops where it is.
  if (!(mask & Button1Mask)) x.Drop(pointer, mask);
}

void X11Backend::BeginResize(WindowId w, unsigned edges, gfx::Point grab) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win || x.connectionLost) return;
  x.resize = Impl::Resize{w, edges, win->bounds, win->bounds.TopLeft() + grab};
  unsigned mask = 0;
  x.ResizeTo(*win, x.QueryPointer(mask));
  // Released before the resize could begin: it ends where it is.
  if (!(mask & Button1Mask)) x.resize.reset();
}

void X11Backend::Impl::ResizeTo(Win& win, gfx::Point rootPoint) {
  const gfx::Rect r =
      ResizedBy(resize->start, resize->edges, rootPoint - resize->startPointer, win.params.minSize);
  if (r != win.bounds) MoveResize(win, r, true);
}

void X11Backend::CancelDrag() {
  if (impl_->drag) impl_->EndDrag();
}

gfx::Point X11Backend::PointerPosition() const {
  Impl& x = *impl_;
  if (x.connectionLost) return {};
  unsigned mask = 0;
  return x.QueryPointer(mask);
}

gfx::Point X11Backend::Impl::QueryPointer(unsigned& state) const {
  ::Window rootReturn = None, child = None;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  state = 0;
  XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &state);
  return {rootX, rootY};
}

bool X11Backend::NextEvent(Event& e) {
  Impl& x = *impl_;
  x.MakeClipboardUnlessFrameDue();
  while (x.pending.empty() && !x.connectionLost && XPending(x.display) > 0) {
    XEvent xe;
    XNextEvent(x.display, &xe);
    const bool key = xe.type == KeyPress || xe.type == KeyRelease;
    if (!x.keyboardRead && NeedsKeyboardMap(xe)) x.ReadKeyboard();
    if (key && !x.inputMethodOpened) x.OpenInputMethod();
    if (XFilterEvent(&xe, None)) {
      x.NoteTime(xe);  // a key the input method takes is still the user's
      continue;
    }
    x.Translate(xe);
    x.NoteTime(xe);  // the last of a run of moves Translate took as one
  }
  if (!x.pending.empty()) {
    e = std::move(x.pending.front());
    x.pending.pop_front();
    return true;
  }
  if (x.connectionLost) {
    e = Event{};
    e.type = EventType::Quit;
    e.timeMs = x.NowMs();
    return true;
  }
  return false;
}

void X11Backend::Wait(int timeoutMs) {
  Impl& x = *impl_;
  x.sound.Reap();
  if (!x.pending.empty()) return;
  // Idle: the program has drawn itself at the sizes that came (told as the queue is flushed).
  if (!x.connectionLost) {
    for (WindowId id : x.resizedForSync)
      if (Impl::Win* win = x.Find(id); win && win->resizeSync) win->resizeSync->Drawn();
  }
  x.resizedForSync.clear();
  x.MakeClipboardUnlessFrameDue();
  if (!x.connectionLost && XPending(x.display) > 0) return;
  if (x.connectionLost) return;  // Quit is always ready
  pollfd fds[3] = {{x.wakeRead, POLLIN, 0}, {ConnectionNumber(x.display), POLLIN, 0}, x.extraWait};
  poll(fds, x.extraWait.fd < 0 ? 2 : 3, timeoutMs < 0 ? -1 : timeoutMs);
  char drain[64];
  while (read(x.wakeRead, drain, sizeof drain) > 0) {
  }
}

void X11Backend::SetWaitDescriptor(int fd, short events) {
  impl_->extraWait = {fd, events, 0};
}

std::string X11Backend::AccessibilityBusAddress() {
  Impl& x = *impl_;
  if (x.connectionLost) return {};
  // Any client may set the property: only a plausible address is taken, and it stays a string.
  constexpr long kMaxAddressLongs = 1024;
  const Atom atom = XInternAtom(x.display, "AT_SPI_BUS", True);
  if (atom == None) return {};
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string address;
  if (XGetWindowProperty(x.display, x.root, atom, 0, kMaxAddressLongs, False, XA_STRING, &type,
                         &format, &items, &after, &data) == Success &&
      data) {
    if (format == 8 && type == XA_STRING && after == 0)
      address.assign(reinterpret_cast<const char*>(data), items);
    XFree(data);
  }
  if (address.find('\0') != std::string::npos) address.clear();
  return address;
}

void X11Backend::Wake() {
  // Called from signal handlers: only write(), and errno as it was.
  const int savedErrno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = write(impl_->wakeWrite, &byte, 1);
  errno = savedErrno;
}

std::uint64_t X11Backend::NowMs() const {
  return Impl::NowMs();
}

void X11Backend::Flush() {
  if (!impl_->connectionLost) XSync(impl_->display, False);
}

void X11Backend::SetClipboardText(const std::string& utf8) {
  Impl& x = *impl_;
  x.Clipboard().SetText(utf8, x.lastTime);
  if (x.clipboard->TakeChanged()) x.PushNotice(EventType::ClipboardChanged);
}

std::optional<std::string> X11Backend::ClipboardText() {
  Impl& x = *impl_;
  std::optional<std::string> text = x.Clipboard().Text();
  if (x.clipboard->TakeChanged()) x.PushNotice(EventType::ClipboardChanged);
  return text;
}

bool X11Backend::ClipboardHasText() const {
  return impl_->Clipboard().HasText();
}

void X11Backend::SetTextCursor(WindowId w, std::optional<gfx::Rect> caret) {
  Impl& x = *impl_;
  Impl::Win* win = x.Find(w);
  if (!win || win->textCursor == caret) return;
  win->textCursor = caret;
  if (!x.connectionLost) x.TellSpot(*win);
}

void X11Backend::SetPrimaryText(const std::string& utf8) {
  Impl& x = *impl_;
  if (x.connectionLost) return;
  if (utf8.empty()) {
    if (x.primary) x.primary->Release();
  } else if (!x.Primary().Update(utf8)) {
    x.primary->SetText(utf8, x.lastTime);
  }
}

std::optional<std::string> X11Backend::PrimaryText() {
  return impl_->connectionLost ? std::nullopt : impl_->Primary().Text();
}

void X11Backend::PlaySound(const std::string& eventName) {
  impl_->sound.Play(eventName);
}

unsigned long X11Backend::NativeWindow(WindowId w) const {
  const Impl::Win* win = impl_->Find(w);
  return win ? win->xid : 0;
}

bool X11Backend::UsesSharedMemory() const {
  impl_->ConfirmSegments();
  return impl_->shared;
}

}  // namespace backend
