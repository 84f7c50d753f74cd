/*
 * Starts a private Xvfb, points $DISPLAY at it and then acts on it as a second X client. The
 * constructor learns the display number through a pipe, and that number is what marks the server
 * as running; Connection() opens the one Xlib connection on first use, and the looking and sending
 * methods share it. Requests are buffered by Xlib, so methods end with XSync where the server must
 * have acted before the test goes on, and with XFlush where sending is enough. Faked events go out
 * through XSendEvent and change nothing on the server itself. The methods that use the connection
 * need a running server, so a test checks Running() first.
 */
#include "tests/platform/backend/x11/XvfbServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/sync.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>

#include "platform/backend/MonotonicClock.h"

// POSIX leaves it to the program to declare this; the server is spawned with the test's own
// environment.
extern char** environ;

namespace backend {

namespace {

// Bounds the wait for each byte of the display number, for a window manager to take over and for a
// ping's answer.
constexpr int kPatienceMs = 10000;

}  // namespace

XvfbServer::XvfbServer(Options options) {
  // Returning early leaves pid_ at -1, so Running() is false and the test can skip.
  if (!HaveProgram("Xvfb") || (options.ownSharedMemory && !HaveProgram("unshare"))) return;
  int ready[2];
  if (pipe(ready) != 0) return;
  // The child must not inherit the reading end. The writing end stays inheritable, because Xvfb
  // gets its number as an argument and writes to it.
  fcntl(ready[0], F_SETFD, FD_CLOEXEC);
  // A depth of 16 gives the screen "1280x1024x16". With -noreset the server keeps its state when
  // its last client leaves.
  std::vector<std::string> args = {
      "Xvfb",    "-displayfd", std::to_string(ready[1]),
      "-screen", "0",          "1280x1024x" + std::to_string(options.depth),
      "-noreset"};
  if (options.listenTcp) {
    // -ac turns access control off, so that a client coming over TCP is let in without
    // credentials.
    args.insert(args.end(), {"-listen", "tcp", "-ac"});
  } else {
    args.insert(args.end(), {"-nolisten", "tcp"});
  }
  // unshare goes on as Xvfb in the same process.
  if (options.ownSharedMemory) args.insert(args.begin(), {"unshare", "--ipc"});
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Silences the server's output. The display number is not affected, as it comes through the pipe
  // and not through standard output.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = Argv(args);
  pid_t pid = 0;
  const bool spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  // Must happen before the reading below: while the test holds a writing end itself, a server that
  // dies early would not show as end of file, and the loop would sit out its whole wait.
  close(ready[1]);
  if (spawned) {
    // Xvfb writes its display number once it accepts connections.
    std::string number;
    // Reads byte by byte until the newline, the end of file or a wait that runs out. "99\n" gives
    // the number "99" and the display ":99".
    pollfd fd{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&fd, 1, kPatienceMs) > 0 && read(ready[0], &c, 1) == 1 && c != '\n') number += c;
    if (!number.empty()) {
      // Set only now, so Running() implies that the server has named its display.
      pid_ = pid;
      number_ = number;
      display_ = ":" + number;
      setenv("DISPLAY", display_.c_str(), 1);
      // The program under test goes to this server even inside a Wayland session.
      setenv("COMANDOS_BACKEND", "x11", 1);
    } else {
      // The child started but gave no number: it is killed and reaped, and the object stays not
      // running.
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  close(ready[0]);
}

XvfbServer::~XvfbServer() {
  Kill();
}

// The host part makes Xlib use TCP instead of the local socket, which works only for a server
// started with listenTcp.
std::string XvfbServer::TcpDisplay() const {
  return "127.0.0.1:" + number_;
}

// The order matters: the connection is closed while the server still lives, because Xlib's default
// handler for a lost connection ends the process. Each member is reset after use, so the
// destructor can follow an explicit call.
void XvfbServer::Kill() {
  Stop(windowManager_);
  windowManager_ = -1;
  if (connection_) XCloseDisplay(connection_);
  connection_ = nullptr;
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

// Returns once the manager has proved itself on a probe window, or false after kPatienceMs. After
// such a failure the process stays in windowManager_ for Kill() to stop.
bool XvfbServer::StartWindowManager(const std::string& program) {
  if (!Running() || !HaveProgram(program)) return false;
  windowManager_ = StartInBackground({program}, "");
  // A manager names its check window on the root before it takes requests, and openbox loses
  // windows mapped in between: ready once it has managed a window of the test's own (it sets
  // WM_STATE on it), mapped again while it has not.
  ::Display* d = Connection();
  const ::Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
  bool managed = false;
  for (const std::uint64_t deadline = MonotonicMs() + kPatienceMs;
       !managed && MonotonicMs() < deadline;) {
    if (Property32(Root(), "_NET_SUPPORTING_WM_CHECK").empty()) {
      usleep(20000);
      continue;
    }
    XMapWindow(d, probe);
    // Ten looks 20 ms apart give the manager about 200 ms for each mapping.
    for (int tries = 0; !managed && tries < 10; ++tries, usleep(20000))
      managed = !Property32(probe, "WM_STATE").empty();
    // Mapping a window that is mapped already does nothing, so it has to be unmapped before the
    // next attempt.
    if (!managed) XUnmapWindow(d, probe);
  }
  XDestroyWindow(d, probe);
  // The probe must be gone before the test looks at the windows on the screen.
  XSync(d, False);
  return managed;
}

::Display* XvfbServer::Connection() {
  // Opened by the server's own name, not through $DISPLAY, and kept until Kill(). Windows made
  // through it live as long as it does.
  if (!connection_) connection_ = XOpenDisplay(display_.c_str());
  return connection_;
}

unsigned long XvfbServer::Root() {
  return DefaultRootWindow(Connection());
}

// Drops the opaque alpha that Capture() adds: 0xFF336699 comes back as 0x336699, ready to compare
// with a plain colour.
gfx::Pixel XvfbServer::PixelAt(unsigned long window, int x, int y) {
  return Capture(window, gfx::Rect::FromXYWH(x, y, 1, 1)).At(0, 0) & 0xFFFFFF;
}

gfx::Bitmap XvfbServer::Capture(unsigned long window, gfx::Rect area) {
  gfx::Bitmap shot(std::max(0, area.Width()), std::max(0, area.Height()));
  // The server refuses an image without width or height, so an empty area is answered here.
  if (area.IsEmpty()) return shot;
  // An area outside the window is refused; the test then fails on the pixels, not by an exit.
  const XErrorHandler before = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  XImage* image =
      XGetImage(Connection(), window, area.left, area.top, static_cast<unsigned>(area.Width()),
                static_cast<unsigned>(area.Height()), AllPlanes, ZPixmap);
  // Can be restored at once: XGetImage waits for its reply, so a refusal has already reached the
  // handler.
  XSetErrorHandler(before);
  if (!image) return shot;
  // Pixel values are taken as the server stores them, without conversion for the screen's depth.
  for (int y = 0; y < area.Height(); ++y)
    for (int x = 0; x < area.Width(); ++x)
      shot.Set(x, y, static_cast<gfx::Pixel>(XGetPixel(image, x, y)) | 0xFF000000);
  XDestroyImage(image);
  return shot;
}

gfx::Rect XvfbServer::Geometry(unsigned long window) {
  ::Display* d = Connection();
  ::Window root = None;
  ::Window child = None;
  int x = 0;
  int y = 0;
  unsigned width = 0;
  unsigned height = 0;
  unsigned border = 0;
  unsigned depth = 0;
  // Here x and y are relative to the parent, which is a frame under many window managers. The call
  // is needed for the size and the root.
  XGetGeometry(d, window, &root, &x, &y, &width, &height, &border, &depth);
  // Replaces x and y by the window's origin on the screen: at (1, 20) in a frame at (100, 100) it
  // gives (101, 120).
  XTranslateCoordinates(d, window, root, 0, 0, &x, &y, &child);
  return gfx::Rect::FromXYWH(x, y, static_cast<int>(width), static_cast<int>(height));
}

bool XvfbServer::IsMapped(unsigned long window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(Connection(), window, &attributes);
  // IsViewable asks for the ancestors to be mapped too; a mapped window inside an unmapped frame
  // counts as not mapped.
  return attributes.map_state == IsViewable;
}

bool XvfbServer::IsOverrideRedirect(unsigned long window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(Connection(), window, &attributes);
  return attributes.override_redirect;
}

std::vector<unsigned long> XvfbServer::StackingOrder() {
  ::Display* d = Connection();
  ::Window rootReturn = None;
  ::Window parent = None;
  ::Window* children = nullptr;
  unsigned count = 0;
  std::vector<unsigned long> order;
  // The server lists children from bottom to top, and the filter keeps that order. Under a manager
  // that reparents, these are its frames, not the windows inside them.
  if (!XQueryTree(d, DefaultRootWindow(d), &rootReturn, &parent, &children, &count)) return order;
  for (unsigned i = 0; i < count; ++i)
    if (IsMapped(children[i])) order.push_back(children[i]);
  if (children) XFree(children);
  return order;
}

// The values of a property of 32-bit items, whatever its type; empty when the property is missing
// or has another format. The length asked for counts 32-bit units, so up to 4 MB are read.
std::vector<unsigned long> XvfbServer::Property32(unsigned long window, const char* name) {
  ::Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> values;
  if (XGetWindowProperty(Connection(), window, Intern(name), 0, 1 << 20, False, AnyPropertyType,
                         &type, &format, &items, &after, &data) == Success &&
      data) {
    // Data of format 8 or 16 is not an array of longs and must not be read as one.
    if (format == 32) {
      const auto* longs = reinterpret_cast<const unsigned long*>(data);
      // Xlib hands 32-bit items over in longs, sign-extended.
      for (unsigned long i = 0; i < items; ++i) values.push_back(longs[i] & 0xFFFFFFFFul);
    }
    XFree(data);
  }
  return values;
}

std::string XvfbServer::PropertyText(unsigned long window, const char* name) {
  ::Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(Connection(), window, Intern(name), 0, 1 << 20, False, AnyPropertyType,
                         &type, &format, &items, &after, &data) == Success &&
      data) {
    // Copied by its length, so zero bytes inside the value survive, as in WM_CLASS, which holds
    // two strings each ended by a zero.
    if (format == 8) text.assign(reinterpret_cast<const char*>(data), items);
    XFree(data);
  }
  return text;
}

std::vector<std::string> XvfbServer::AtomNames(const std::vector<unsigned long>& atoms) {
  std::vector<std::string> names;
  for (unsigned long atom : atoms) {
    char* name = XGetAtomName(Connection(), atom);
    // A null name still adds an entry, which keeps the result parallel to the atoms passed in.
    names.emplace_back(name ? name : "");
    if (name) XFree(name);
  }
  return names;
}

unsigned long XvfbServer::Intern(const char* name) {
  // False lets the server create the atom when it does not exist yet, so asking for an unset
  // property works too.
  return XInternAtom(Connection(), name, False);
}

void XvfbServer::SetRootText(const char* name, const std::string& text) {
  ::Display* d = Connection();
  XChangeProperty(d, DefaultRootWindow(d), Intern(name), XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()),
                  static_cast<int>(text.size()));
  // The text is on the server when this returns, so a program started next finds it.
  XSync(d, False);
}

void XvfbServer::SendCloseRequest(unsigned long window) {
  SendProtocol(window, "WM_DELETE_WINDOW");
}

void XvfbServer::SendProtocol(unsigned long window, const char* protocol, long arg2, long arg3) {
  ::Display* d = Connection();
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = window;
  e.xclient.message_type = Intern("WM_PROTOCOLS");
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(Intern(protocol));
  e.xclient.data.l[1] = CurrentTime;
  e.xclient.data.l[2] = arg2;
  e.xclient.data.l[3] = arg3;
  // With no event mask the server delivers to the client that created the window, whether or not
  // it selected anything.
  XSendEvent(d, window, False, NoEventMask, &e);
  XFlush(d);
}

void XvfbServer::Resize(unsigned long window, int width, int height) {
  XResizeWindow(Connection(), window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Without a manager that intercepts the request, the new size is in force on return.
  XSync(Connection(), False);
}

std::optional<std::int64_t> XvfbServer::CounterValue(unsigned long counter) {
  ::Display* d = Connection();
  int eventBase = 0, errorBase = 0, major = 0, minor = 0;
  // The extension has to be queried and initialised on this connection before its counters can be
  // asked.
  if (!XSyncQueryExtension(d, &eventBase, &errorBase) || !XSyncInitialize(d, &major, &minor))
    return {};
  XSyncValue value;
  if (!XSyncQueryCounter(d, counter, &value)) return {};
  // The high half carries the sign and the low half must not be sign-extended: high 1 and low 5
  // make 4294967301, high -1 and low 0xFFFFFFFF make -1.
  return (static_cast<std::int64_t>(XSyncValueHigh32(value)) << 32) |
         static_cast<std::uint32_t>(XSyncValueLow32(value));
}

void XvfbServer::DestroyWindow(unsigned long window) {
  XDestroyWindow(Connection(), window);
  XSync(Connection(), False);
}

void XvfbServer::SendConfigureNotice(unsigned long window, gfx::Rect bounds) {
  ::Display* d = Connection();
  XEvent e{};
  e.xconfigure.type = ConfigureNotify;
  e.xconfigure.event = window;
  e.xconfigure.window = window;
  e.xconfigure.x = bounds.left;
  e.xconfigure.y = bounds.top;
  e.xconfigure.width = bounds.Width();
  e.xconfigure.height = bounds.Height();
  // Reaches clients that selected structure notices on the window. Its real geometry stays as it
  // was, so the notice may contradict the server.
  XSendEvent(d, window, False, StructureNotifyMask, &e);
  XFlush(d);
}

void XvfbServer::ResizeFromOutside(unsigned long window, int width, int height) {
  ::Display* d = Connection();
  XResizeWindow(d, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  // Unlike Resize(), this does not wait for the server, so the size may still be the old one on
  // return.
  XFlush(d);
}

void XvfbServer::SendRandomEvents(unsigned long window, int count, unsigned seed) {
  ::Display* d = Connection();
  // Some contents are refused (a bad window in a field); the test goes on.
  const XErrorHandler before = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
  // The same seed repeats the same events, so a failure can be reproduced.
  std::mt19937 random(seed);
  for (int i = 0; i < count; ++i) {
    XEvent e;
    auto* bytes = reinterpret_cast<unsigned char*>(&e);
    // The whole union is filled first, then the fields that must be valid are overwritten. The
    // type is drawn from KeyPress up to the last one before GenericEvent.
    for (std::size_t b = 0; b < sizeof e; ++b) bytes[b] = static_cast<unsigned char>(random());
    // Every core event but the generic one, which cannot be sent.
    e.type = KeyPress + static_cast<int>(random() % (LASTEvent - KeyPress - 1));
    // The second window field is set below for the structure events alone; ResizeRequest is left
    // out of them because it has its width in that place.
    e.xany.window = window;
    // The structure notices name the window twice; those about it would matter most.
    if (e.type >= DestroyNotify && e.type <= CirculateNotify && e.type != ResizeRequest)
      e.xdestroywindow.window = window;
    // No mask: delivered to the window's own client, whatever it selected.
    XSendEvent(d, window, False, NoEventMask, &e);
  }
  // Errors of sent events arrive later, so they must be collected while the lenient handler is
  // still in place.
  XSync(d, False);
  XSetErrorHandler(before);
}

void XvfbServer::SendPointerMoveAndRelease(unsigned long window, gfx::Point rootPoint) {
  ::Display* d = Connection();
  for (const int type : {MotionNotify, ButtonRelease}) {
    XEvent e{};
    // Motion and button events have the same layout up to state, so both are filled in through
    // xbutton. Only the screen position is given; x and y in the window stay 0.
    e.xbutton.type = type;
    e.xbutton.window = window;
    e.xbutton.root = DefaultRootWindow(d);
    e.xbutton.x_root = rootPoint.x;
    e.xbutton.y_root = rootPoint.y;
    e.xbutton.state = Button1Mask;
    e.xbutton.same_screen = True;
    // A motion event has its hint flag in this place, so the button is set for the release alone.
    if (type == ButtonRelease) e.xbutton.button = Button1;
    XSendEvent(d, window, False, NoEventMask, &e);
  }
  XSync(d, False);
}

void XvfbServer::SendFocusChange(unsigned long window, bool in) {
  ::Display* d = Connection();
  XEvent e{};
  e.xfocus.type = in ? FocusIn : FocusOut;
  e.xfocus.window = window;
  // Normal mode and a non-pointer detail describe a real change of focus, not one caused by a
  // grab. The server's own focus does not move.
  e.xfocus.mode = NotifyNormal;
  e.xfocus.detail = NotifyNonlinear;
  XSendEvent(d, window, False, NoEventMask, &e);
  XSync(d, False);
}

void XvfbServer::SendInput(unsigned long window, SentInput kind, unsigned long time,
                           const char* key) {
  ::Display* d = Connection();
  XEvent e{};
  if (kind == SentInput::Property) {
    e.xproperty.type = PropertyNotify;
    e.xproperty.window = window;
    e.xproperty.atom = XA_WM_NAME;
    e.xproperty.time = time;
    e.xproperty.state = PropertyNewValue;
  } else {
    // Key, button, motion and crossing events share these fields.
    static constexpr int kTypes[] = {KeyPress, ButtonPress, MotionNotify, EnterNotify};
    // The enumerators index this table, so Key, Button, Motion and Crossing must keep its order;
    // Property, the fifth, has its own branch above.
    e.xkey.type = kTypes[static_cast<int>(kind)];
    e.xkey.window = window;
    e.xkey.root = DefaultRootWindow(d);
    e.xkey.time = time;
    e.xkey.x = e.xkey.y = e.xkey.x_root = e.xkey.y_root = 10;
    e.xkey.same_screen = True;
    // The key code is looked up in the server's current mapping, so a symbol that no key has must
    // be bound with BindSpareKey() first.
    if (kind == SentInput::Key) e.xkey.keycode = XKeysymToKeycode(d, XStringToKeysym(key));
    if (kind == SentInput::Button) e.xbutton.button = Button1;
    if (kind == SentInput::Crossing) e.xcrossing.mode = NotifyNormal;
  }
  XSendEvent(d, window, False, NoEventMask, &e);
  XSync(d, False);
}

unsigned long XvfbServer::CreateLowestWindow() {
  ::Display* d = Connection();
  const ::Window window = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1000, 1000, 0, 0, 0);
  XMapWindow(d, window);
  XLowerWindow(d, window);
  XSync(d, False);
  return window;
}

void XvfbServer::TakeSelection(const char* name) {
  ::Display* d = Connection();
  // The window is never mapped and stays alive on purpose: destroying it would give the selection
  // up.
  const ::Window owner = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 1, 1, 0, 0, 0);
  XSetSelectionOwner(d, Intern(name), owner, CurrentTime);
  XSync(d, False);
}

void XvfbServer::SendReparentNotice(unsigned long window, unsigned long parent) {
  ::Display* d = Connection();
  XEvent e{};
  e.xreparent.type = ReparentNotify;
  e.xreparent.event = window;
  e.xreparent.window = window;
  e.xreparent.parent = parent;
  XSendEvent(d, window, False, NoEventMask, &e);
  XSync(d, False);
}

bool XvfbServer::AnswersPing(unsigned long window) {
  ::Display* d = Connection();
  const ::Window root = DefaultRootWindow(d);
  // The answer goes to the root, for whoever watches its children (a window manager).
  XSelectInput(d, root, SubstructureNotifyMask);
  constexpr long kStamp = 0x7E57;  // told apart from any other answer by its time stamp
  XEvent ping{};
  ping.xclient.type = ClientMessage;
  ping.xclient.window = window;
  ping.xclient.message_type = Intern("WM_PROTOCOLS");
  ping.xclient.format = 32;
  ping.xclient.data.l[0] = static_cast<long>(Intern("_NET_WM_PING"));
  ping.xclient.data.l[1] = kStamp;
  ping.xclient.data.l[2] = static_cast<long>(window);
  XSendEvent(d, window, False, NoEventMask, &ping);
  XFlush(d);
  bool answered = false;
  // Takes the client messages that have arrived on the root, skips those with another stamp or
  // window, and sleeps 5 ms between looks until the deadline.
  for (const std::uint64_t deadline = MonotonicMs() + kPatienceMs;
       !answered && MonotonicMs() < deadline;) {
    XEvent e;
    while (!answered && XCheckTypedWindowEvent(d, root, ClientMessage, &e))
      answered = e.xclient.data.l[1] == kStamp && e.xclient.data.l[2] == ping.xclient.data.l[2];
    if (!answered) usleep(5000);
  }
  // Selecting replaces this connection's whole mask for the root, so a watch set on the root
  // earlier ends here too.
  XSelectInput(d, root, NoEventMask);
  XSync(d, False);
  return answered;
}

void XvfbServer::BindSpareKey(const char* keysymName) {
  ::Display* d = Connection();
  int minCode = 0;
  int maxCode = 0;
  XDisplayKeycodes(d, &minCode, &maxCode);
  KeySym symbol = XStringToKeysym(keysymName);
  // Codes are taken from the top down: with a highest code of 255, the first call binds 255 and
  // the second 254.
  XChangeKeyboardMapping(d, maxCode - spareKeys_++, 1, &symbol, 1);
  XSync(d, False);
}

void XvfbServer::WatchStructure(unsigned long window) {
  // A window has one mask per connection, so this and WatchFocus() displace each other on the same
  // window.
  XSelectInput(Connection(), window, StructureNotifyMask);
  XSync(Connection(), False);
}

std::vector<std::string> XvfbServer::StructureNotices(unsigned long window) {
  std::vector<std::string> notices;
  // The round trip brings in what the server did before it took this call.
  XSync(Connection(), False);
  XEvent e;
  // Each notice is taken off the queue; moves, resizes and other structure events are dropped
  // without a word.
  while (XCheckWindowEvent(Connection(), window, StructureNotifyMask, &e)) {
    if (e.type == MapNotify) notices.push_back("mapped");
    if (e.type == UnmapNotify) notices.push_back("unmapped");
    if (e.type == DestroyNotify) notices.push_back("destroyed");
  }
  return notices;
}

void XvfbServer::WatchFocus(unsigned long window) {
  XSelectInput(Connection(), window, FocusChangeMask);
  XSync(Connection(), False);
}

int XvfbServer::FocusCount(unsigned long window) {
  XSync(Connection(), False);
  int count = 0;
  XEvent e;
  // Counts real gains of focus. Those from a keyboard grab's start or end, and those that merely
  // follow the pointer, are left out; losses are taken off the queue uncounted.
  while (XCheckWindowEvent(Connection(), window, FocusChangeMask, &e))
    if (e.type == FocusIn && e.xfocus.mode == NotifyNormal && e.xfocus.detail != NotifyPointer)
      ++count;
  return count;
}

}  // namespace backend
