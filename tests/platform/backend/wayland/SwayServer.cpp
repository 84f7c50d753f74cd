/*
 * Runs a headless sway of the test's own in a fresh runtime directory, and drives and inspects it
 * as a user would. The constructor starts the process, waits for its output, points the
 * environment at it and adds a virtual keyboard and pointer; a step that fails leaves its reason
 * in failure_. After that, window state comes over sway's IPC socket, input goes through the
 * virtual devices or wtype, and pictures and selections go through grim, wl-paste and wl-copy.
 * Kill undoes it all in an order that matters, ending with the directory.
 */
#include "tests/platform/backend/wayland/SwayServer.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/input-event-codes.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/platform/backend/wayland/protocols/virtual-keyboard-unstable-v1.h"
#include "tests/platform/backend/wayland/protocols/wlr-virtual-pointer-unstable-v1.h"

namespace backend {

namespace {

// The bound on a single wait, not on a whole operation: ReadExactly, for one, starts it afresh for
// each piece it reads.
constexpr int kPatienceMs = 10000;
// A window tree or an output list is a few kilobytes; more is no answer of sway's.
constexpr std::uint32_t kMaxReply = 16u << 20;
// The IPC's message types.
constexpr std::uint32_t kRunCommand = 0;
constexpr std::uint32_t kGetOutputs = 3;
constexpr std::uint32_t kGetTree = 4;
constexpr std::uint32_t kSubscribe = 2;
constexpr std::uint32_t kGetSeats = 101;
// AddInputDevices compares the seat's capabilities with this for equality, so a seat with just one
// of the two is not ready yet.
constexpr int kPointerAndKeyboard = WL_SEAT_CAPABILITY_POINTER | WL_SEAT_CAPABILITY_KEYBOARD;

// The keyboard the seat has before any tool types; wtype brings keymaps of its own.
constexpr char kKeymap[] =
    "xkb_keymap {\n"
    "  xkb_keycodes { include \"evdev+aliases(qwerty)\" };\n"
    "  xkb_types { include \"complete\" };\n"
    "  xkb_compat { include \"complete\" };\n"
    "  xkb_symbols { include \"pc+us+inet(evdev)\" };\n"
    "};\n";

// Milliseconds of a clock that setting the time does not move: 5 s and 250000000 ns give 5250.
// Input events carry it cut to 32 bits.
std::uint64_t Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Asks about every 5 ms until done says yes or the patience runs out. done is called many times,
// so what it does besides answering has to bear repeating, and a done that blocks can carry the
// wait past the deadline.
bool Eventually(const std::function<bool()>& done) {
  for (const std::uint64_t deadline = Now() + kPatienceMs; Now() < deadline; usleep(5000))
    if (done()) return true;
  return false;
}

// A stream writes 1.5 as "1.5", where std::to_string would give "1.500000".
std::string Number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

std::string Config(const SwayServer::Options& options) {
  return "xwayland disable\n"
         "output HEADLESS-1 resolution 1280x1024 scale " +
         Number(options.scale) +
         "\n"
         // Windows show their client area alone, as they do with no window manager on X, and
         // the focus goes with clicks, not with the pointer.
         "default_border none\n"
         "default_floating_border none\n"
         "focus_follows_mouse no\n";
}

// write may take only a part of the bytes, so it goes on from where the last call stopped. An
// error, even an interrupted call, ends it with false and perhaps some bytes already written.
bool WriteAll(int fd, const std::string& bytes) {
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// False when the other end closes before size bytes have come; what came until then is already in
// the buffer.
bool ReadExactly(int fd, char* into, std::size_t size) {
  for (std::size_t done = 0; done < size;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, kPatienceMs) <= 0) return false;
    const ssize_t n = read(fd, into + done, size - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The caller owns the descriptor and closes it; -1 means there is no connection.
int ConnectIpc(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path needs room for its terminating zero too: with Linux's 108 bytes, 107 characters still
  // fit and 108 do not.
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd >= 0 && connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A message: a magic string, the payload's length and the message's type, then the payload.
bool SendIpc(int fd, std::uint32_t type, const std::string& payload) {
  // 6 bytes of magic and two 32-bit numbers in the machine's byte order make the 14 bytes that
  // ReceiveIpc reads as the head.
  std::string request = "i3-ipc";
  const std::uint32_t header[2] = {static_cast<std::uint32_t>(payload.size()), type};
  request.append(reinterpret_cast<const char*>(header), sizeof header);
  return WriteAll(fd, request + payload);
}

// The next message's payload, whether a reply or an event, waiting at most timeoutMs for it.
bool ReceiveIpc(int fd, int timeoutMs, std::string& payload) {
  // timeoutMs covers only the wait for the first byte. Once a message has begun, ReadExactly waits
  // for the rest with its own patience.
  pollfd p{fd, POLLIN, 0};
  char head[14];
  std::uint32_t length = 0;
  if (poll(&p, 1, timeoutMs) <= 0 || !ReadExactly(fd, head, sizeof head) ||
      std::memcmp(head, "i3-ipc", 6) != 0)
    return false;
  // The length stands at offset 6, which is not aligned for a 32-bit number, hence the copy.
  std::memcpy(&length, head + 6, sizeof length);
  // Checked before the resize, since a wrong head could otherwise ask for up to 4 GB.
  if (length > kMaxReply) return false;
  payload.resize(length);
  return ReadExactly(fd, payload.data(), length);
}

// A binary PPM (P6, 8 bits) as grim writes it; empty when it is not one.
gfx::Bitmap DecodePpm(const std::string& ppm) {
  std::istringstream in(ppm);
  std::string magic;
  long width = 0;
  long height = 0;
  long maxValue = 0;
  in >> magic >> width >> height >> maxValue;
  // The limit on the sides also keeps the size below in range: 32768 x 32768 x 3 is about 3.2
  // billion, which fits a 64-bit size_t.
  if (!in || magic != "P6" || maxValue != 255 || width <= 0 || height <= 0 || width > 1 << 15 ||
      height > 1 << 15)
    return {};
  const std::size_t start = static_cast<std::size_t>(in.tellg()) + 1;  // one blank ends the head
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  // The first test keeps the subtraction in the second from wrapping around. A picture cut short
  // gives an empty bitmap, while bytes after the last pixel are ignored.
  if (ppm.size() < start || ppm.size() - start < size) return {};
  gfx::Bitmap shot(static_cast<int>(width), static_cast<int>(height));
  const auto* rgb = reinterpret_cast<const unsigned char*>(ppm.data() + start);
  // Each three bytes become one opaque pixel: 12 34 56 in hex gives 0xFF123456.
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x, rgb += 3)
      shot.Set(x, y, 0xFF000000u | (gfx::Pixel(rgb[0]) << 16) | (gfx::Pixel(rgb[1]) << 8) | rgb[2]);
  return shot;
}

// A chord of keys in xdotool's notation ("ctrl+shift+c"): the modifiers held down around the
// key, in the order they are pressed.
struct Chord {
  std::vector<std::string> modifiers;
  std::string key;
};

// Blanks separate chords and plus signs the keys within one: "ctrl+shift+c Return" gives c with
// the modifiers ctrl and shift, then Return with none.
std::vector<Chord> Chords(const std::string& keys) {
  std::vector<Chord> chords;
  std::istringstream in(keys);
  for (std::string text; in >> text;) {
    Chord chord;
    for (std::size_t start = 0;;) {
      // Searching from start + 1 lets a piece begin with a plus: in "ctrl++" the first piece ends
      // at 4, the second starts at 5 and the search from 6 finds nothing, which leaves "+" as the
      // key.
      const std::size_t plus = text.find('+', start + 1);  // "plus" alone is a key, "+" too
      chord.modifiers.push_back(
          text.substr(start, plus == std::string::npos ? plus : plus - start));
      if (plus == std::string::npos) break;
      start = plus + 1;
    }
    // Every piece was stored as a modifier; the last one is really the key, and the loop above has
    // stored at least one.
    chord.key = chord.modifiers.back();
    chord.modifiers.pop_back();
    chords.push_back(std::move(chord));
  }
  return chords;
}

// wtype's arguments for keys in xdotool's notation: each blank-separated key with the
// modifiers before it held down around it.
std::vector<std::string> WtypeKeys(const std::string& keys) {
  // "ctrl+c" becomes wtype -d 10 -M ctrl -k c -m ctrl: -M presses a modifier, -k types a key, -m
  // releases a modifier, and -d sets the milliseconds between keystrokes.
  std::vector<std::string> args = {"wtype", "-d", "10"};
  for (Chord& chord : Chords(keys)) {
    for (std::string& modifier : chord.modifiers) {
      // The same modifier goes by another name in wtype.
      if (modifier == "super") modifier = "logo";
      args.insert(args.end(), {"-M", modifier});
    }
    args.insert(args.end(), {"-k", chord.key});
    // Released in the reverse of the order they were pressed in, as fingers leave a chord.
    for (auto m = chord.modifiers.rbegin(); m != chord.modifiers.rend(); ++m)
      args.insert(args.end(), {"-m", *m});
  }
  return args;
}

// The keysym of a key or modifier in xdotool's notation; NoSymbol when there is none.
xkb_keysym_t KeysymNamed(const std::string& name) {
  // A modifier stands for its left-hand key. Other names go to xkbcommon unchanged and have to
  // match in case: Return is a key, return is not.
  static const std::pair<const char*, const char*> kModifiers[] = {
      {"alt", "Alt_L"}, {"ctrl", "Control_L"}, {"shift", "Shift_L"}, {"super", "Super_L"}};
  for (const auto& [modifier, keysym] : kModifiers)
    if (name == modifier) return xkb_keysym_from_name(keysym, XKB_KEYSYM_NO_FLAGS);
  return xkb_keysym_from_name(name.c_str(), XKB_KEYSYM_NO_FLAGS);
}

// The key (xkb's code) whose first level is the keysym; 0 when none is.
xkb_keycode_t KeyOf(xkb_keymap* keymap, xkb_keysym_t keysym) {
  // Only the first layout's unshifted level is searched, so "a" is found but "A" is not; a capital
  // has to be asked for as "shift+a".
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap);
       ++code) {
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms) > 0 && syms[0] == keysym)
      return code;
  }
  return 0;
}

// The views below a node of the tree, tiled ones and floating ones, in the tree's order.
void CollectViews(const Json& node, std::vector<SwayView>& views) {
  // Only nodes that show a view have a shell; outputs, workspaces and plain containers are just
  // passed through on the way to their children.
  if (!node["shell"].IsNull()) {
    const Json& rect = node["rect"];
    const Json& window = node["window_rect"];
    SwayView view;
    view.appId = node["app_id"].String();
    view.title = node["name"].String();
    // window_rect is relative to the node's rect, so the two origins add up: a rect at 640,0 with
    // a window_rect at 2,2 puts the view at 642,2.
    view.bounds = gfx::Rect::FromXYWH(rect["x"].Int() + window["x"].Int(),
                                      rect["y"].Int() + window["y"].Int(), window["width"].Int(),
                                      window["height"].Int());
    view.focused = node["focused"].Bool();
    view.floating = node["type"].String() == "floating_con";
    view.pid = node["pid"].Int();
    views.push_back(std::move(view));
  }
  for (const char* children : {"nodes", "floating_nodes"})
    for (const Json& child : node[children].Items()) CollectViews(child, views);
}

void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t);
// Nothing is done about a global that goes away, but libwayland aborts on an event whose listener
// entry is null, so there has to be a function.
void Withdrawn(void*, wl_registry*, std::uint32_t) {}

}  // namespace

// The connection that holds the virtual keyboard and pointer for the session.
struct SwayServer::InputDevices {
  // The destructor uses it without a test, so it has to be set as soon as the struct exists.
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  zwlr_virtual_pointer_manager_v1* pointers = nullptr;
  zwp_virtual_keyboard_manager_v1* keyboards = nullptr;
  zwlr_virtual_pointer_v1* pointer = nullptr;
  zwp_virtual_keyboard_v1* keyboard = nullptr;
  // The keyboard's keymap and state, from which it tells the modifiers as a keyboard's driver
  // does.
  xkb_context* xkb = nullptr;
  // Compiled from the same text the compositor is given, so the key codes looked up here mean the
  // same keys there.
  xkb_keymap* keymap = nullptr;
  xkb_state* state = nullptr;

  // Also runs on a struct filled only in part, when AddInputDevices gave up midway: the unref
  // functions accept null and the proxies are tested. What was made from a manager goes before the
  // manager, and the connection goes last, as every proxy belongs to it.
  ~InputDevices() {
    xkb_state_unref(state);
    xkb_keymap_unref(keymap);
    xkb_context_unref(xkb);
    if (keyboard) zwp_virtual_keyboard_v1_destroy(keyboard);
    if (pointer) zwlr_virtual_pointer_v1_destroy(pointer);
    if (keyboards) zwp_virtual_keyboard_manager_v1_destroy(keyboards);
    if (pointers) zwlr_virtual_pointer_manager_v1_destroy(pointers);
    if (seat) wl_seat_destroy(seat);
    if (registry) wl_registry_destroy(registry);
    // The destroy requests are only queued so far, and disconnecting does not send them.
    wl_display_flush(display);
    wl_display_disconnect(display);
  }
};

namespace {

void Announced(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
               std::uint32_t) {
  // data is the InputDevices given to wl_registry_add_listener. The first global of each kind is
  // bound and later ones are passed over, so one seat serves both devices.
  auto* devices = static_cast<SwayServer::InputDevices*>(data);
  const std::string_view which = interface;
  if (which == wl_seat_interface.name && !devices->seat) {
    devices->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (which == zwlr_virtual_pointer_manager_v1_interface.name && !devices->pointers) {
    devices->pointers = static_cast<zwlr_virtual_pointer_manager_v1*>(
        wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
  } else if (which == zwp_virtual_keyboard_manager_v1_interface.name && !devices->keyboards) {
    devices->keyboards = static_cast<zwp_virtual_keyboard_manager_v1*>(
        wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1));
  }
}

}  // namespace

// Throws nothing of its own when sway cannot be had: failure_ gets the reason and the constructor
// returns early. What was made until then is left to Kill, called here or by the destructor.
SwayServer::SwayServer(Options options) {
  if (!HaveProgram("sway")) {
    failure_ = "sway is not installed";
    return;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "comandos-sway-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    failure_ = "no runtime directory for sway";
    return;
  }
  // Set only now that the directory exists, because Kill removes whatever dir_ names.
  dir_ = pattern;
  // sway refuses to run as root; the one unprivileged user every system has runs it then, in a
  // runtime directory it owns, as a session's is.
  uid_t uid = geteuid();
  gid_t gid = getegid();
  // mkdtemp gives the directory to its maker alone, so it has to change owner before another user
  // can work in it.
  if (uid == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || chown(dir_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
      failure_ = "no unprivileged user to run sway as";
      return;
    }
    uid = nobody->pw_uid;
    gid = nobody->pw_gid;
  }
  const std::string config = dir_ + "/config";
  std::ofstream(config) << Config(options);
  // Positions are counted in the output's logical size, not its pixels: at scale 1.5, 1280x1024
  // becomes 853x683. The numbers have to agree with the resolution in Config.
  layout_ = {static_cast<int>(std::lround(1280 / options.scale)),
             static_cast<int>(std::lround(1024 / options.scale))};
  // Readable for the user sway runs as, whatever the umask made of the new file.
  chmod(config.c_str(), 0644);

  const std::string log = dir_ + "/log";
  // The whole environment of sway, with nothing inherited, so the session the test runs in cannot
  // leak into it. It draws in software and looks for neither screens nor input devices.
  std::vector<std::string> environment = {
      "XDG_RUNTIME_DIR=" + dir_, "HOME=" + dir_,        "PATH=/usr/local/bin:/usr/bin:/bin",
      "WLR_BACKENDS=headless",   "WLR_RENDERER=pixman", "WLR_LIBINPUT_NO_DEVICES=1"};
  std::vector<char*> envp;
  // envp points into these strings, so environment must neither change nor go away before the
  // exec. Building it all ahead of the fork spares the child any allocation.
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = "sway";
  std::string flag = "-c";
  std::string configArg = config;
  char* argv[] = {program.data(), flag.data(), configArg.data(), nullptr};
  const bool asOther = uid != geteuid();
  // Taken before the fork, for the child to compare its parent with.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // Opened before the change of user: the descriptor stays writable afterwards, whoever owns the
    // file. The copies dup2 makes on 1 and 2 survive the exec, while out itself closes with it.
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    // The order counts: once setuid has given up root, neither the groups nor the group id could
    // be changed.
    if (asOther && (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0)) _exit(126);
    // A test that dies leaves no compositor behind; changing the user reset this, so it comes
    // after.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    // The parent may have died between the fork and the prctl, and then its death signal would
    // never come. A changed parent gives that away.
    if (getppid() != parent) _exit(0);
    execvpe(program.c_str(), argv, envp.data());
    // _exit, because exit would run the test's own exit handlers and flush its copied buffers a
    // second time.
    _exit(127);
  }
  if (pid < 0) {
    failure_ = "sway could not be started";
    return;
  }
  pid_ = pid;
  // The name sway gives its socket, made of the user it runs as, not the test's, and its process
  // id, which the exec keeps.
  ipcSocket_ = dir_ + "/sway-ipc." + std::to_string(uid) + "." + std::to_string(pid) + ".sock";
  if (!AwaitStart()) {
    // The log has to be read before Kill, which removes the directory it is in. Its last line that
    // is not empty becomes the reason.
    std::ifstream in(log);
    std::string line;
    std::string last;
    while (std::getline(in, line))
      if (!line.empty()) last = line;
    failure_ = "sway did not start: " + last;
    Kill();
    return;
  }
  if (!AddInputDevices()) {
    failure_ = "sway took no virtual keyboard and pointer";
    Kill();
  }
}

SwayServer::~SwayServer() {
  Kill();
}

bool SwayServer::AwaitStart() {
  // Ready once its output is on: sway takes IPC and clients before its outputs come.
  const bool ready = Eventually([&] {
    // sway has ended by itself. Returning true cuts the wait short, and the -1 both makes the
    // check after the wait fail and keeps Kill from signalling a process id that is no longer
    // sway's.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return true;
    }
    if (access(ipcSocket_.c_str(), F_OK) != 0) return false;
    // While sway does not answer yet, the reply is empty and parses as null, which has no items,
    // so the wait goes on.
    const Json outputs = Json::Parse(Message(kGetOutputs, ""));
    return std::any_of(outputs.Items().begin(), outputs.Items().end(),
                       [](const Json& output) { return output["active"].Bool(); });
  });
  if (!ready || pid_ <= 0) return false;
  if (DIR* d = opendir(dir_.c_str())) {
    while (const dirent* entry = readdir(d)) {
      const std::string name = entry->d_name;
      // Beside the socket wayland-1 lies the lock file wayland-1.lock; the dot tells them apart.
      if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos) display_ = name;
    }
    closedir(d);
  }
  if (display_.empty()) return false;
  // The old values are noted before they are replaced, with nullopt for a variable that was not
  // set, so that RestoreEnvironment can tell an empty value from none. From here on, clients
  // started in this process find this sway.
  for (const char* name : {"XDG_RUNTIME_DIR", "WAYLAND_DISPLAY", "SWAYSOCK"}) {
    const char* value = std::getenv(name);
    savedEnvironment_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
  }
  setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  setenv("WAYLAND_DISPLAY", display_.c_str(), 1);
  setenv("SWAYSOCK", ipcSocket_.c_str(), 1);
  return true;
}

bool SwayServer::AddInputDevices() {
  wl_display* display = wl_display_connect(display_.c_str());
  if (!display) return false;
  devices_ = std::make_unique<InputDevices>();
  InputDevices& d = *devices_;
  d.display = display;
  d.registry = wl_display_get_registry(display);
  static const wl_registry_listener listener = {Announced, Withdrawn};
  wl_registry_add_listener(d.registry, &listener, &d);
  // The globals arrive as events. This round trip waits until they have come and Announced has
  // bound them.
  wl_display_roundtrip(display);
  if (!d.seat || !d.pointers || !d.keyboards) return false;
  d.pointer = zwlr_virtual_pointer_manager_v1_create_virtual_pointer(d.pointers, d.seat);
  d.keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(d.keyboards, d.seat);
  // Each step is made only if the one before it worked, so a failure anywhere shows as a null
  // state.
  d.xkb = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  d.keymap = d.xkb ? xkb_keymap_new_from_string(d.xkb, kKeymap, XKB_KEYMAP_FORMAT_TEXT_V1,
                                                XKB_KEYMAP_COMPILE_NO_FLAGS)
                   : nullptr;
  d.state = d.keymap ? xkb_state_new(d.keymap) : nullptr;
  const int keymap = memfd_create("keymap", MFD_CLOEXEC);
  if (keymap < 0 || !d.state) return false;
  // The size passed on counts the terminating zero, so the file has to hold it too; a string made
  // from the pointer alone would drop it.
  const bool written = WriteAll(keymap, std::string(kKeymap, sizeof kKeymap));
  if (written)
    zwp_virtual_keyboard_v1_keymap(d.keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, keymap,
                                   sizeof kKeymap);
  wl_display_roundtrip(display);
  close(keymap);
  // Nothing more is asked of this connection: the devices stay for the session.
  return written && Eventually([&] {
           const Json seats = Json::Parse(Message(kGetSeats, ""));
           return !seats.Items().empty() &&
                  seats.Items()[0]["capabilities"].Int() == kPointerAndKeyboard;
         });
}

// The steps run from what needs sway to what does not. A second call finds the fields cleared by
// the first and does nothing more, so the destructor can follow a constructor that already called
// it.
void SwayServer::Kill() {
  // wl-copy leaves its copy of the text behind unless it ends by losing the selection.
  if (!offers_.empty() && pid_ > 0) {
    Run(Tool({"wl-copy", "--clear"}));
    Run(Tool({"wl-copy", "--clear", "--primary"}));
  }
  // Each program gets the full patience to end by itself before it is stopped.
  for (pid_t offer : offers_) {
    if (!Eventually([&] { return waitpid(offer, nullptr, WNOHANG) == offer; })) Stop(offer);
  }
  offers_.clear();
  // The devices disconnect while the compositor is still there.
  devices_.reset();
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    const bool ended = Eventually([&] { return waitpid(pid_, nullptr, WNOHANG) == pid_; });
    // A sway that ignores SIGTERM is killed. The wait without WNOHANG then reaps it, so no zombie
    // stays behind.
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  RestoreEnvironment();
  if (!dir_.empty()) {
    // With an error code the removal does not throw on failure, which matters as the destructor
    // comes through here.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    dir_.clear();
  }
}

void SwayServer::RestoreEnvironment() {
  for (const auto& [name, value] : savedEnvironment_) {
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  // Makes a second call harmless: it would otherwise write the old values over whatever was set
  // since.
  savedEnvironment_.clear();
}

// Each message has a connection of its own, so no event or late answer can be taken for its reply.
// Without a connection or a reply the result is empty, which Json::Parse turns into null.
std::string SwayServer::Message(std::uint32_t type, const std::string& payload) {
  const int fd = ConnectIpc(ipcSocket_);
  std::string reply;
  if (fd >= 0 && SendIpc(fd, type, payload)) ReceiveIpc(fd, kPatienceMs, reply);
  if (fd >= 0) close(fd);
  return reply;
}

// The answer to the subscription is read here, or the first Next would take it for an event. When
// anything fails, fd_ is -1 and each Next gives null at once.
SwayServer::WindowEvents::WindowEvents(const std::string& ipcSocket) : fd_(ConnectIpc(ipcSocket)) {
  std::string reply;
  if (fd_ >= 0 &&
      (!SendIpc(fd_, kSubscribe, "[\"window\"]") || !ReceiveIpc(fd_, kPatienceMs, reply))) {
    close(fd_);
    fd_ = -1;
  }
}

SwayServer::WindowEvents::~WindowEvents() {
  if (fd_ >= 0) close(fd_);
}

// Null stands for a timeout as well as for a broken connection; the caller cannot tell them apart.
Json SwayServer::WindowEvents::Next(int timeoutMs) {
  std::string event;
  if (fd_ < 0 || !ReceiveIpc(fd_, timeoutMs, event)) return {};
  return Json::Parse(event);
}

// To be called before the action whose events are wanted: sway tells a connection only what
// happens after it has subscribed.
std::unique_ptr<SwayServer::WindowEvents> SwayServer::WatchWindows() const {
  return std::make_unique<WindowEvents>(ipcSocket_);
}

bool SwayServer::Command(const std::string& command) {
  const Json results = Json::Parse(Message(kRunCommand, command));
  // sway answers with one result for each command in the string, and all have to succeed. The test
  // for empty is needed because all_of holds for no items, which would make a lost connection a
  // success.
  return !results.Items().empty() &&
         std::all_of(results.Items().begin(), results.Items().end(),
                     [](const Json& result) { return result["success"].Bool(); });
}

Json SwayServer::Tree() {
  return Json::Parse(Message(kGetTree, ""));
}

std::vector<SwayView> SwayServer::Views() {
  std::vector<SwayView> views;
  // Without an answer the tree is null and the list stays empty.
  CollectViews(Tree(), views);
  return views;
}

gfx::Bitmap SwayServer::Capture(gfx::Rect area) {
  if (area.IsEmpty()) return {};
  // grim takes the area as "10,20 300x200": the corner, a blank, then the size.
  const std::string geometry = std::to_string(area.left) + "," + std::to_string(area.top) + " " +
                               std::to_string(area.Width()) + "x" + std::to_string(area.Height());
  return DecodePpm(Run(Tool({"grim", "-t", "ppm", "-g", geometry, "-"})));
}

// Types through wtype, a keyboard apart from the seat's own, which SeatKeys uses.
void SwayServer::Keys(const std::string& keys, const std::function<void()>& pump) {
  Run(Tool(WtypeKeys(keys)), {}, pump);
}

bool SwayServer::SeatKeys(const std::string& keys, int delayMs) {
  if (!devices_) return false;
  // All names are looked up before any key is pressed, so an unknown one returns false without
  // leaving half of the keys typed.
  std::vector<std::vector<xkb_keycode_t>> chords;
  for (const Chord& chord : Chords(keys)) {
    std::vector<xkb_keycode_t> codes;
    for (const std::string& name : chord.modifiers)
      codes.push_back(KeyOf(devices_->keymap, KeysymNamed(name)));
    codes.push_back(KeyOf(devices_->keymap, KeysymNamed(chord.key)));
    if (std::count(codes.begin(), codes.end(), 0u) > 0) return false;
    chords.push_back(std::move(codes));
  }
  for (const std::vector<xkb_keycode_t>& codes : chords) {
    // "ctrl+shift+c" goes down as ctrl, shift, c and comes up as c, shift, ctrl.
    for (xkb_keycode_t code : codes) SeatKey(code, true);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code) SeatKey(*code, false);
    // The pause follows the last chord too. delayMs must not be negative, as the cast would make
    // it huge.
    usleep(static_cast<useconds_t>(delayMs) * 1000);
  }
  return true;
}

// A key of the seat's keyboard pressed or released, and then the modifiers it leaves, as the
// compositor expects of a virtual keyboard.
void SwayServer::SeatKey(std::uint32_t xkbCode, bool press) {
  // Needs devices_, which SeatKeys has checked.
  InputDevices& d = *devices_;
  constexpr std::uint32_t kXkbCodeOffset = 8;  // xkb's codes are the kernel's plus 8
  zwp_virtual_keyboard_v1_key(
      d.keyboard, static_cast<std::uint32_t>(Now()), xkbCode - kXkbCodeOffset,
      press ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
  // Updated before the modifiers are read off below, so that pressing shift already reports shift
  // as held.
  xkb_state_update_key(d.state, xkbCode, press ? XKB_KEY_DOWN : XKB_KEY_UP);
  zwp_virtual_keyboard_v1_modifiers(
      d.keyboard, xkb_state_serialize_mods(d.state, XKB_STATE_MODS_DEPRESSED),
      xkb_state_serialize_mods(d.state, XKB_STATE_MODS_LATCHED),
      xkb_state_serialize_mods(d.state, XKB_STATE_MODS_LOCKED),
      xkb_state_serialize_layout(d.state, XKB_STATE_LAYOUT_EFFECTIVE));
  // Returns once the compositor has handled the key, so what the test does next comes after it.
  wl_display_roundtrip(d.display);
}

void SwayServer::Type(const std::string& text, const std::function<void()>& pump) {
  // The -- ends wtype's options, so a text that begins with a dash is typed and not read as one.
  Run(Tool({"wtype", "-d", "10", "--", text}), {}, pump);
}

// The virtual pointer moves and clicks as a mouse does: the compositor tells its motions to the
// window a button was pressed on, which its own cursor commands do not.
void SwayServer::MovePointer(gfx::Point to) {
  if (!devices_) return;
  // The position goes out as a fraction of the extents given with it. With layout_ as the extents,
  // to is in the coordinates of SwayView's bounds: at scale 2, 320,256 of 640x512 is the middle.
  // Negative coordinates would wrap around.
  zwlr_virtual_pointer_v1_motion_absolute(
      devices_->pointer, static_cast<std::uint32_t>(Now()), static_cast<std::uint32_t>(to.x),
      static_cast<std::uint32_t>(to.y), static_cast<std::uint32_t>(layout_.width),
      static_cast<std::uint32_t>(layout_.height));
  // The frame ends a group of pointer events that belong together.
  zwlr_virtual_pointer_v1_frame(devices_->pointer);
  wl_display_roundtrip(devices_->display);
}

// The button stays down until Release is called for it, so that a test can move the pointer in
// between and drag.
void SwayServer::Press(MouseButton button) {
  Button(button, WL_POINTER_BUTTON_STATE_PRESSED);
}

void SwayServer::Release(MouseButton button) {
  Button(button, WL_POINTER_BUTTON_STATE_RELEASED);
}

void SwayServer::Button(MouseButton button, std::uint32_t state) {
  if (!devices_) return;
  // Whatever is neither right nor middle counts as left.
  const std::uint32_t code = button == MouseButton::Right    ? BTN_RIGHT
                             : button == MouseButton::Middle ? BTN_MIDDLE
                                                             : BTN_LEFT;
  zwlr_virtual_pointer_v1_button(devices_->pointer, static_cast<std::uint32_t>(Now()), code, state);
  zwlr_virtual_pointer_v1_frame(devices_->pointer);
  wl_display_roundtrip(devices_->display);
}

std::string SwayServer::Paste(bool primary, const std::function<void()>& pump) {
  // wl-paste would otherwise add a newline to the text, and the comparison in Offer would not
  // hold.
  std::vector<std::string> args = {"wl-paste", "--no-newline"};
  if (primary) args.push_back("--primary");
  return Run(Tool(args), {}, pump);
}

void SwayServer::Offer(const std::string& text, bool primary, const std::function<void()>& pump) {
  // In the foreground wl-copy does not fork away, so the process id kept in offers_ is that of the
  // program holding the selection, and Kill can wait for it.
  std::vector<std::string> args = {"wl-copy", "--foreground"};
  if (primary) args.push_back("--primary");
  offers_.push_back(StartInBackground(Tool(args), text));
  // The program takes the selection once it has read the text.
  Eventually([&] { return Paste(primary, pump) == text; });
}

std::vector<std::string> SwayServer::Tool(std::vector<std::string> argv) const {
  // env sets the variables for the tool alone and then runs the rest of the line. display_ is
  // known only once AwaitStart has succeeded, so tools are of use from then on.
  argv.insert(argv.begin(), {"env", "XDG_RUNTIME_DIR=" + dir_, "WAYLAND_DISPLAY=" + display_,
                             "SWAYSOCK=" + ipcSocket_});
  return argv;
}

}  // namespace backend
