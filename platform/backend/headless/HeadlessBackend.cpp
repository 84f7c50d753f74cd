/*
 * Emulates a display and its window manager in memory: windows hold their own pixels, and user
 * actions become events in one queue that NextEvent drains. Methods that may put a window on
 * screen or take it off first record which ones are there, make the change, then call Settle,
 * which posts the exposes and moves activation, grab and pointer to match. Input goes through the
 * pointer, button and modifier state, so a drag or an interactive resize in progress diverts
 * pointer movement from the ordinary path. Drawing is lent out by Surface and reaches the window's
 * pixels in Present, while Fill writes them directly.
 */
#include "platform/backend/headless/HeadlessBackend.h"

#include <algorithm>
#include <utility>

#include "platform/backend/VirtualKeys.h"
#include "platform/core/Utf8.h"
#include "platform/gfx/Png.h"

namespace backend {

namespace {

// Positions far off any screen are as good as these and cannot overflow.
constexpr long long kMaxCoordinate = 1 << 24;

// Brings a rectangle into ranges where later sums and bitmap sizes stay small. The subtraction is
// done in long long, as a left of -2,000,000,000 and a right of 2,000,000,000 would overflow an
// int; that width comes out as 8192. An inverted rectangle gets a zero extent.
gfx::Rect Clamped(gfx::Rect r) {
  auto clamp = [](long long v, long long lo, long long hi) {
    return static_cast<int>(std::clamp(v, lo, hi));
  };
  const int left = clamp(r.left, -kMaxCoordinate, kMaxCoordinate);
  const int top = clamp(r.top, -kMaxCoordinate, kMaxCoordinate);
  const int width =
      clamp(static_cast<long long>(r.right) - r.left, 0, HeadlessBackend::kMaxWindowExtent);
  const int height =
      clamp(static_cast<long long>(r.bottom) - r.top, 0, HeadlessBackend::kMaxWindowExtent);
  return gfx::Rect::FromXYWH(left, top, width, height);
}

std::uint32_t ButtonBit(MouseButton b) {
  switch (b) {
    case MouseButton::Left:
      return kLeftButton;
    case MouseButton::Right:
      return kRightButton;
    case MouseButton::Middle:
      return kMiddleButton;
    default:
      // A zero bit leaves buttons_ unchanged, and MouseDown starts no implicit grab for such a
      // button.
      return 0;
  }
}

std::uint32_t ModifierBit(std::uint16_t key) {
  switch (key) {
    case vk::kShift:
      return kShift;
    case vk::kControl:
      return kCtrl;
    case vk::kMenu:
      return kAlt;
    default:
      return 0;
  }
}

// What the input method makes of a plain key press; anything richer goes through TypeText.
std::string KeyText(std::uint16_t key, std::uint32_t shift) {
  if (shift & (kCtrl | kAlt)) return {};
  // Key codes of letters are the capitals, so 'A' without Shift gives "a" and with Shift "A". Caps
  // Lock is not modelled.
  if (key >= 'A' && key <= 'Z') return std::string(1, char(shift & kShift ? key : key - 'A' + 'a'));
  if (key >= '0' && key <= '9' && !(shift & kShift)) return std::string(1, char(key));
  if (key == vk::kSpace) return " ";
  return {};
}

void MakeOpaque(gfx::Bitmap& b) {
  const gfx::PixelView v = b.View();
  for (int y = 0; y < v.height; ++y)
    for (gfx::Pixel* p = v.Row(y); p != v.Row(y) + v.width; ++p) *p |= 0xFF000000u;
}

}  // namespace

HeadlessBackend::Window* HeadlessBackend::Find(WindowId w) {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : &it->second;
}

const HeadlessBackend::Window* HeadlessBackend::Find(WindowId w) const {
  auto it = windows_.find(w);
  return it == windows_.end() ? nullptr : &it->second;
}

bool HeadlessBackend::IsManaged(const Window& win) {
  return !IsUnmanaged(win.params.kind);
}

// The result is a sort key for Raise: 0 for ordinary managed windows, 1 for topmost ones, 2 for
// unmanaged ones, which thus stay above both.
int HeadlessBackend::Layer(const Window& win) {
  if (!IsManaged(win)) return 2;
  return win.params.topmost ? 1 : 0;
}

// Walks the whole chain of owners, so a dialog of a dialog also leaves the screen when the main
// window is minimized. An owner that is minimized but hidden does not count.
bool HeadlessBackend::OwnerMinimized(const Window& win) const {
  for (const Window* o = Find(win.params.owner); o; o = Find(o->params.owner))
    if (o->visible && o->state == ShowState::Minimized) return true;
  return false;
}

bool HeadlessBackend::IsOnScreen(WindowId w) const {
  const Window* win = Find(w);
  return win && win->visible && win->state != ShowState::Minimized && !OwnerMinimized(*win);
}

// The snapshot for Settle. It has to be taken before the change, since Settle finds newly shown
// windows by their absence from it.
std::set<WindowId> HeadlessBackend::OnScreenSet() const {
  std::set<WindowId> on;
  for (const auto& [id, win] : windows_)
    if (IsOnScreen(id)) on.insert(id);
  return on;
}

Event HeadlessBackend::MakeEvent(EventType type, WindowId w) const {
  Event e;
  e.type = type;
  e.window = w;
  e.timeMs = nowMs_;
  e.shift = ShiftState();
  e.screenPos = pointer_;
  // The position is relative to the window: a pointer at (110, 70) over a window at (100, 50)
  // gives (10, 20). For an unknown window or kNoWindow pos keeps its default.
  if (const Window* win = Find(w)) e.pos = pointer_ - win->bounds.TopLeft();
  return e;
}

WindowId HeadlessBackend::CreateWindow(const WindowParams& params) {
  const WindowId id = nextId_++;
  Window win;
  win.params = params;
  // An owner that does not exist is dropped here, and DestroyWindow clears the links to a window
  // it removes, so a stored owner id names an existing window or none.
  if (!Find(params.owner)) win.params.owner = kNoWindow;
  win.params.bounds = CaptionKeptOn(Clamped(params.bounds), params, WorkArea());
  win.bounds = win.params.bounds;
  win.front = gfx::Bitmap(win.bounds.Width(), win.bounds.Height());
  // The window starts hidden, so creation posts no event; the first Expose comes when it is shown.
  windows_.emplace(id, std::move(win));
  stack_.push_back(id);
  Raise(id);
  return id;
}

void HeadlessBackend::DestroyWindow(WindowId w) {
  if (!Find(w)) return;
  const auto before = OnScreenSet();
  const bool wasActive = active_ == w;
  windows_.erase(w);
  std::erase(stack_, w);
  std::erase(activeHistory_, w);
  // Owned windows outlive their owner and become windows without one. This may bring them back on
  // screen if the owner was minimized, which Settle then exposes.
  for (auto& [id, win] : windows_)
    if (win.params.owner == w) win.params.owner = kNoWindow;
  // No events go to a window that is gone.
  if (wasActive) active_ = kNoWindow;
  if (grab_ == w) grab_ = kNoWindow;
  if (pointerWindow_ == w) pointerWindow_ = kNoWindow;
  Settle(before);
  // With active_ already cleared, Settle sees no active window to replace, so the successor is
  // chosen here.
  if (wasActive) ActivateFallback();
}

void HeadlessBackend::SetTitle(WindowId w, const std::string& title) {
  if (Window* win = Find(w)) win->params.title = title;
}

void HeadlessBackend::SetBounds(WindowId w, gfx::Rect clientBounds) {
  Window* win = Find(w);
  if (!win) return;
  const auto before = OnScreenSet();
  // A maximized window keeps the screen; the new bounds are what restoring gives back.
  win->params.bounds = CaptionKeptOn(Clamped(clientBounds), win->params, WorkArea());
  // Posts Configure only when the window's current bounds change, which they do not while it is
  // maximized.
  UpdateGeometry(w, *win);
  Settle(before);
}

gfx::Rect HeadlessBackend::Bounds(WindowId w) const {
  const Window* win = Find(w);
  return win ? win->bounds : gfx::Rect{};
}

void HeadlessBackend::Show(WindowId w, ShowState state, bool activate) {
  Window* win = Find(w);
  if (!win) return;
  // The state goes first because Activate ignores a window that is not on screen. Showing with
  // Minimized and activate set therefore activates nothing.
  ChangeState(w, *win, state);
  if (activate) Activate(w);
}

void HeadlessBackend::Hide(WindowId w) {
  Window* win = Find(w);
  if (!win) return;
  const auto before = OnScreenSet();
  win->visible = false;
  Settle(before);
}

bool HeadlessBackend::IsVisible(WindowId w) const {
  const Window* win = Find(w);
  return win && win->visible;
}

void HeadlessBackend::Activate(WindowId w) {
  const Window* win = Find(w);
  // Unmanaged windows such as menus are refused here, so clicking one leaves the active window as
  // it is.
  if (!win || !IsManaged(*win) || !IsOnScreen(w)) return;
  const auto before = OnScreenSet();
  Raise(w);
  SetActive(w);
  Settle(before);
}

void HeadlessBackend::SetTopmost(WindowId w, bool topmost) {
  Window* win = Find(w);
  if (!win) return;
  const auto before = OnScreenSet();
  win->params.topmost = topmost;
  // Raise also sorts by layer, so the window moves to its new layer at once, ending on top of it.
  Raise(w);
  Settle(before);
}

void HeadlessBackend::SetIcon(WindowId w, const std::vector<gfx::Bitmap>& images) {
  if (Window* win = Find(w)) win->icon = images;
}

void HeadlessBackend::SetMinSize(WindowId w, gfx::Size minClientSize) {
  if (Window* win = Find(w)) win->params.minSize = minClientSize;
}

gfx::PixelView HeadlessBackend::Surface(WindowId w, gfx::Rect area) {
  // Each call ends the previous loan, even when this one returns an empty view.
  lent_ = {};
  const Window* win = Find(w);
  // The area must start inside the window; only its right and bottom are clipped. That keeps the
  // view's first pixel at the area's top left. In a window 100 wide, an area from 90 to 120 gives
  // a view 10 wide, while one starting at -10 is refused.
  if (!win || !win->front.Bounds().Contains(area.TopLeft())) return {};
  const gfx::Rect part = area.Intersect(win->front.Bounds());
  if (part.IsEmpty()) return {};
  lent_ = {w, part};
  // The buffer is not cleared, so the view can hold pixels of an earlier loan until the caller
  // paints over them.
  lentPixels_.resize(static_cast<std::size_t>(part.Width()) * part.Height());
  // The stride equals the width, so rows lie without gaps; Present relies on this when it copies
  // them.
  return {lentPixels_.data(), part.Width(), part.Height(), part.Width()};
}

void HeadlessBackend::Present(WindowId w) {
  Window* win = Find(w);
  if (!win) return;
  // Counts calls on existing windows, including those that find no valid loan; the areas below
  // grow only when pixels are copied.
  ++presentCount_;
  // Taking the loan out means a second Present without a new Surface copies nothing.
  const Lent lent = std::exchange(lent_, {});
  // A size changed since the lending leaves nothing to show.
  if (lent.window != w || lent.area.Intersect(win->front.Bounds()) != lent.area) return;
  presentedArea_ += std::int64_t{lent.area.Width()} * lent.area.Height();
  paintedArea_ += std::int64_t{lent.area.Width()} * lent.area.Height();
  const gfx::PixelView to = win->front.View();
  for (int y = 0; y < lent.area.Height(); ++y)
    std::copy_n(lentPixels_.data() + static_cast<std::size_t>(y) * lent.area.Width(),
                lent.area.Width(), to.Row(lent.area.top + y) + lent.area.left);
}

void HeadlessBackend::Fill(WindowId w, gfx::Rect area, gfx::Pixel colour) {
  Window* win = Find(w);
  if (!win) return;
  const gfx::Rect part = area.Intersect(win->front.Bounds());
  if (part.IsEmpty()) return;
  ++presentCount_;
  // Filled pixels are added to the presented area but not to the painted one, which Present alone
  // increases.
  presentedArea_ += std::int64_t{part.Width()} * part.Height();
  const gfx::PixelView to = win->front.View();
  for (int y = part.top; y < part.bottom; ++y)
    std::fill_n(to.Row(y) + part.left, part.Width(), colour);
}

void HeadlessBackend::GrabPointer(WindowId w) {
  if (!IsOnScreen(w)) return;  // as X refuses a grab on a window that is not viewable
  grab_ = w;
  grabExplicit_ = true;
  // If the pointer was in another window, that window gets MouseLeave now.
  UpdatePointerWindow();
}

void HeadlessBackend::UngrabPointer() {
  grab_ = kNoWindow;
  grabExplicit_ = false;
  UpdatePointerWindow();
}

void HeadlessBackend::StartDrag(WindowId from, const DragIcon& icon) {
  if (!Find(from)) return;
  // As under X, the window the pointer was in hears nothing of it going to the drag.
  pointerWindow_ = kNoWindow;
  drag_ = Drag{icon};
  // The drag is stored first because moving the icon and DragOver both read it.
  MoveDragIcon();
  DragOver();
  // Released before the drag could begin: it drops where it is.
  if (!(buttons_ & kLeftButton)) Drop();
}

void HeadlessBackend::CancelDrag() {
  drag_.reset();
  UpdatePointerWindow();
}

void HeadlessBackend::BeginResize(WindowId w, unsigned edges, gfx::Point grab) {
  const Window* win = Find(w);
  if (!win) return;
  // grab is relative to the window, so the sum is the screen point where the resize started. With
  // the window at (100, 100) and a grab of (5, 5), a pointer now at (115, 105) gives a movement of
  // (10, 0), applied at once.
  resize_ = Resize{w, edges, win->bounds, win->bounds.TopLeft() + grab};
  ResizeToPointer();
  // Released before the resize could begin: it ends where it is.
  if (!(buttons_ & kLeftButton)) resize_.reset();
}

void HeadlessBackend::ResizeToPointer() {
  const Window* win = Find(resize_->window);
  if (!win) return;
  // Each step works from the starting bounds and the whole movement since, not from the last size,
  // so moving back past the minimum size returns to the same bounds.
  SetBounds(resize_->window, ResizedBy(resize_->start, resize_->edges,
                                       pointer_ - resize_->startPointer, win->params.minSize));
}

// Searches from the top down and skips the drag's icon, which lies under the pointer itself and
// would otherwise hide the window below.
WindowId HeadlessBackend::DropWindowAt(gfx::Point screenPoint) const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (*it != drag_->icon.window && IsOnScreen(*it) &&
        windows_.at(*it).bounds.Contains(screenPoint))
      return *it;
  return kNoWindow;
}

void HeadlessBackend::MoveDragIcon() {
  const Window* win = Find(drag_->icon.window);
  if (!win) return;
  // Subtracting the hotspot keeps that point of the icon under the pointer.
  const gfx::Point origin = pointer_ - drag_->icon.hotspot;
  SetBounds(drag_->icon.window, gfx::Rect::FromXYWH(origin.x, origin.y, win->params.bounds.Width(),
                                                    win->params.bounds.Height()));
}

void HeadlessBackend::DragOver() {
  const WindowId under = DropWindowAt(pointer_);
  // The window left hears of it before the new one is entered. The Find covers a window destroyed
  // while the drag was over it.
  if (under != drag_->over && Find(drag_->over)) Post(MakeEvent(EventType::DragLeave, drag_->over));
  // Has to be worked out before over is updated on the next line, or every step would count as a
  // move.
  const bool entered = under != drag_->over;
  drag_->over = under;
  if (under != kNoWindow)
    Post(MakeEvent(entered ? EventType::DragEnter : EventType::DragMove, under));
}

void HeadlessBackend::Drop() {
  // The target is looked up while the drag still exists, because the search reads its icon. The
  // drag is then cleared, as UpdatePointerWindow does nothing during one.
  const WindowId under = DropWindowAt(pointer_);
  drag_.reset();
  // Posted even when no window is under the pointer; the event then carries kNoWindow.
  Post(MakeEvent(EventType::DragDrop, under));
  UpdatePointerWindow();
}

bool HeadlessBackend::NextEvent(Event& e) {
  // Queued events are delivered first. After the display is lost, an empty queue answers Quit on
  // every call.
  if (events_.empty()) {
    if (displayLost_) e = MakeEvent(EventType::Quit, kNoWindow);
    return displayLost_;
  }
  e = std::move(events_.front());
  events_.pop_front();
  return true;
}

void HeadlessBackend::Wait(int timeoutMs) {
  // The exchange clears the flag, so one Wake ends one Wait. It is tested first and is therefore
  // used up even when events are queued.
  if (woken_.exchange(false, std::memory_order_relaxed) || !events_.empty() || displayLost_) return;
  if (timeoutMs < 0)
    ++idleWaits_;
  else
    nowMs_ += static_cast<std::uint64_t>(timeoutMs);
}

void HeadlessBackend::SetClipboardText(const std::string& utf8) {
  clipboard_ = utf8;
  clipboardOwned_ = true;
  Post(MakeEvent(EventType::ClipboardChanged, kNoWindow));
}

std::optional<std::string> HeadlessBackend::ClipboardText() {
  // The limit applies to another program's text only; our own is returned whatever its size.
  if (clipboard_ && !clipboardOwned_ && clipboard_->size() > kMaxClipboardBytes) return {};
  return clipboard_;
}

void HeadlessBackend::SetTextCursor(WindowId w, std::optional<gfx::Rect> caret) {
  if (Window* win = Find(w)) win->textCursor = caret;
}

std::optional<gfx::Rect> HeadlessBackend::TextCursor(WindowId w) const {
  const Window* win = Find(w);
  return win ? win->textCursor : std::nullopt;
}

void HeadlessBackend::SetPrimaryText(const std::string& utf8) {
  if (utf8.empty()) {
    // An empty text gives up the selection only if it is ours; another program's stays readable.
    if (primaryOwned_) primary_.reset();
    primaryOwned_ = false;
    return;
  }
  primary_ = utf8;
  primaryOwned_ = true;
}

void HeadlessBackend::SetScreenSize(gfx::Size size) {
  const auto before = OnScreenSet();
  // A size of zero is allowed, and MoveMouse guards its own limits for it.
  screen_ = {std::clamp(size.width, 0, kMaxWindowExtent),
             std::clamp(size.height, 0, kMaxWindowExtent)};
  for (auto& [id, win] : windows_) UpdateGeometry(id, win);
  Settle(before);
}

// The area that was set is cut to the screen on each call, so it stays valid when the screen
// shrinks later.
gfx::Rect HeadlessBackend::WorkArea() const {
  const gfx::Rect screen{0, 0, screen_.width, screen_.height};
  return workArea_ ? workArea_->Intersect(screen) : screen;
}

void HeadlessBackend::PostSettingsChanged() {
  Post(MakeEvent(EventType::SettingsChanged, kNoWindow));
}

void HeadlessBackend::PostQuit() {
  Post(MakeEvent(EventType::Quit, kNoWindow));
}

HeadlessBackend::Window* HeadlessBackend::FindUserWindow(WindowId w) {
  Window* win = Find(w);
  return win && win->visible && IsManaged(*win) ? win : nullptr;
}

void HeadlessBackend::UserMinimize(WindowId w) {
  // No Activate follows: Settle, run by ChangeState, hands activation to the most recently active
  // window still on screen.
  if (Window* win = FindUserWindow(w)) ChangeState(w, *win, ShowState::Minimized);
}

void HeadlessBackend::UserMaximize(WindowId w) {
  Window* win = FindUserWindow(w);
  if (!win || !win->params.resizable) return;
  ChangeState(w, *win, ShowState::Maximized);
  Activate(w);
}

void HeadlessBackend::UserRestore(WindowId w) {
  Window* win = FindUserWindow(w);
  if (!win || win->state == ShowState::Normal) return;
  // A window minimized while maximized returns to maximized, and a second restore makes it normal.
  ChangeState(w, *win, win->state == ShowState::Minimized ? win->restoreState : ShowState::Normal);
  Activate(w);
}

void HeadlessBackend::UserSetBounds(WindowId w, gfx::Rect clientBounds) {
  const Window* win = FindUserWindow(w);
  if (!win || win->state != ShowState::Normal) return;
  // A window that cannot be resized still moves, but keeps its own size.
  gfx::Size size = win->params.bounds.GetSize();
  if (win->params.resizable)
    size = {std::max(clientBounds.Width(), win->params.minSize.width),
            std::max(clientBounds.Height(), win->params.minSize.height)};
  SetBounds(w, gfx::Rect::FromXYWH(clientBounds.left, clientBounds.top, size.width, size.height));
}

void HeadlessBackend::ClickCloseBox(WindowId w) {
  if (FindUserWindow(w)) Post(MakeEvent(EventType::CloseRequest, w));
}

WindowId HeadlessBackend::TaskbarWindow() const {
  // The map is ordered by id, so the earliest created of several matching windows is returned.
  for (const auto& [id, win] : windows_)
    if (win.params.kind == WindowKind::Normal && win.visible) return id;
  return kNoWindow;
}

void HeadlessBackend::TaskbarRestore() {
  const WindowId w = TaskbarWindow();
  // With no such window, State answers Normal and Activate then ignores kNoWindow.
  if (State(w) == ShowState::Minimized)
    UserRestore(w);
  else
    Activate(w);
}

void HeadlessBackend::TaskbarClose() {
  if (const WindowId w = TaskbarWindow()) Post(MakeEvent(EventType::CloseRequest, w));
}

const WindowParams* HeadlessBackend::Params(WindowId w) const {
  const Window* win = Find(w);
  return win ? &win->params : nullptr;
}

ShowState HeadlessBackend::State(WindowId w) const {
  const Window* win = Find(w);
  return win ? win->state : ShowState::Normal;
}

std::vector<WindowId> HeadlessBackend::StackingOrder() const {
  std::vector<WindowId> order;
  std::copy_if(stack_.begin(), stack_.end(), std::back_inserter(order),
               [this](WindowId w) { return IsOnScreen(w); });
  return order;
}

WindowId HeadlessBackend::WindowAt(gfx::Point screenPoint) const {
  for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
    if (IsOnScreen(*it) && windows_.at(*it).bounds.Contains(screenPoint)) return *it;
  return kNoWindow;
}

std::vector<gfx::Bitmap> HeadlessBackend::Icon(WindowId w) const {
  const Window* win = Find(w);
  return win ? win->icon : std::vector<gfx::Bitmap>{};
}

void HeadlessBackend::SetState(WindowId w, Window& win, ShowState state) {
  if (state == win.state) return;
  // Remembered only on the way into Minimized. The early return above keeps a repeated minimize
  // from storing Minimized as the state to go back to.
  if (state == ShowState::Minimized) win.restoreState = win.state;
  win.state = state;
  // Posted after the state is stored, and not at all when the state stays the same.
  Event e = MakeEvent(EventType::StateChanged, w);
  e.state = state;
  Post(std::move(e));
}

void HeadlessBackend::ChangeState(WindowId w, Window& win, ShowState state) {
  const auto before = OnScreenSet();
  win.visible = true;
  SetState(w, win, state);
  UpdateGeometry(w, win);
  // Only a window that was off screen is raised; changing the state of one already showing keeps
  // its place in the stack.
  if (!before.contains(w) && IsOnScreen(w)) Raise(w);
  Settle(before);
}

void HeadlessBackend::UpdateGeometry(WindowId w, Window& win) {
  // A window minimized from maximized keeps the full-screen geometry, so minimizing and restoring
  // it cause no resize.
  const bool maximized =
      win.state == ShowState::Maximized ||
      (win.state == ShowState::Minimized && win.restoreState == ShowState::Maximized);
  const gfx::Rect target =
      maximized ? gfx::Rect{0, 0, screen_.width, screen_.height} : win.params.bounds;
  if (target == win.bounds) return;
  if (target.GetSize() != win.bounds.GetSize()) {
    // A new size discards the old pixels, and the flag makes Settle ask for a full repaint. A
    // plain move keeps both the pixels and the flag as they are.
    win.front = gfx::Bitmap(target.Width(), target.Height());
    win.resized = true;
  }
  win.bounds = target;
  Event e = MakeEvent(EventType::Configure, w);
  e.rect = target;
  Post(std::move(e));
}

void HeadlessBackend::Raise(WindowId w) {
  // Windows a window owns stay above it, as managers keep transient windows over their owner.
  auto toTop = [this](auto& self, WindowId id) -> void {
    std::erase(stack_, id);
    stack_.push_back(id);
    // A copy, because the recursive calls reorder stack_ while this loop runs.
    const std::vector<WindowId> order = stack_;
    for (WindowId other : order)
      if (windows_.at(other).params.owner == id && windows_.at(other).params.staysAboveOwner)
        self(self, other);
  };
  toTop(toTop, w);
  // The sort is stable, so order within a layer survives. With ordinary windows A and B under a
  // tooltip T, raising A turns A, B, T into B, T, A, and the sort gives B, A, T.
  std::stable_sort(stack_.begin(), stack_.end(), [this](WindowId a, WindowId b) {
    return Layer(windows_.at(a)) < Layer(windows_.at(b));
  });
}

void HeadlessBackend::SetActive(WindowId w) {
  if (active_ == w) return;
  if (active_ != kNoWindow) Post(MakeEvent(EventType::Deactivated, active_));
  active_ = w;
  // Erasing first keeps each window in the history once, at its latest activation.
  std::erase(activeHistory_, w);
  activeHistory_.push_back(w);
  Post(MakeEvent(EventType::Activated, w));
}

// Takes the latest window in the history that is on screen. If there is none, no window becomes
// active, and the keys sent meanwhile post no events.
void HeadlessBackend::ActivateFallback() {
  for (auto it = activeHistory_.rbegin(); it != activeHistory_.rend(); ++it) {
    if (IsOnScreen(*it)) {
      SetActive(*it);
      return;
    }
  }
}

void HeadlessBackend::Settle(const std::set<WindowId>& before) {
  for (WindowId id : stack_) {
    Window& win = windows_.at(id);
    // Expose goes to a window that came on screen or changed size while on it. Being uncovered by
    // another window needs none, as each window keeps its own pixels.
    if (IsOnScreen(id) && (win.resized || !before.contains(id))) {
      Event e = MakeEvent(EventType::Expose, id);
      e.rect = {0, 0, win.bounds.Width(), win.bounds.Height()};
      Post(std::move(e));
    }
    // Cleared for off-screen windows too: coming back on screen brings a full Expose anyway.
    win.resized = false;
  }
  if (grab_ != kNoWindow && !IsOnScreen(grab_)) {
    grab_ = kNoWindow;
    grabExplicit_ = false;
  }
  if (active_ != kNoWindow && !IsOnScreen(active_)) {
    Post(MakeEvent(EventType::Deactivated, active_));
    // Cleared before the fallback, so SetActive does not post Deactivated a second time.
    active_ = kNoWindow;
    ActivateFallback();
  }
  // Comes last, since which window the pointer is in depends on the final stacking and on the grab
  // just checked.
  UpdatePointerWindow();
}

void HeadlessBackend::UpdatePointerWindow() {
  if (drag_) return;  // the drag tells where the pointer is
  const WindowId under = WindowAt(pointer_);
  // Under a grab only the grabbing window hears of the pointer coming and going.
  const WindowId now = grab_ == kNoWindow || under == grab_ ? under : kNoWindow;
  if (now == pointerWindow_) return;
  // A pointer window that no longer exists gets no event. There is no enter event either; a window
  // learns of the pointer from the next MouseMove.
  if (Find(pointerWindow_)) Post(MakeEvent(EventType::MouseLeave, pointerWindow_));
  pointerWindow_ = now;
}

void HeadlessBackend::PostPointerEvent(EventType type, MouseButton button) {
  // A grab takes the events wherever the pointer is, so pos can lie outside the grabbing window.
  const WindowId target = grab_ != kNoWindow ? grab_ : pointerWindow_;
  if (target == kNoWindow) return;
  Event e = MakeEvent(type, target);
  e.button = button;
  Post(std::move(e));
}

void HeadlessBackend::MoveMouse(gfx::Point screenPoint) {
  // The pointer cannot leave the screen.
  pointer_ = {std::clamp(screenPoint.x, 0, std::max(screen_.width - 1, 0)),
              std::clamp(screenPoint.y, 0, std::max(screen_.height - 1, 0))};
  if (drag_) {
    MoveDragIcon();
    DragOver();
    return;
  }
  if (resize_) {
    // During a resize the program gets no MouseMove; it sees Configure and Expose events instead.
    ResizeToPointer();
    return;
  }
  UpdatePointerWindow();
  PostPointerEvent(EventType::MouseMove, MouseButton::None);
}

void HeadlessBackend::MouseDown(MouseButton button, std::optional<gfx::Point> screenPoint) {
  // A point equal to the current position causes no move, so the clicks of a double click have no
  // MouseMove between them.
  if (screenPoint && *screenPoint != pointer_) MoveMouse(*screenPoint);
  // During a drag a press is only remembered: no event, activation or grab follows from it.
  if (drag_) {
    buttons_ |= ButtonBit(button);
    return;
  }
  // Activation comes before the press is posted, so the window receives Activated ahead of
  // MouseDown.
  if (grab_ == kNoWindow && pointerWindow_ != kNoWindow) Activate(pointerWindow_);
  // Set before the event is made, so its shift state includes this button. MouseUp likewise clears
  // the bit first, and its event no longer has it.
  buttons_ |= ButtonBit(button);
  if (grab_ == kNoWindow && ButtonBit(button) != 0) {
    grab_ = pointerWindow_;
    // Marks the grab as implicit, which lets MouseUp end it; an explicit one lasts until it is
    // released or its window leaves the screen.
    grabExplicit_ = false;
  }
  PostPointerEvent(EventType::MouseDown, button);
}

void HeadlessBackend::MouseUp(MouseButton button, std::optional<gfx::Point> screenPoint) {
  if (screenPoint && *screenPoint != pointer_) MoveMouse(*screenPoint);
  buttons_ &= ~ButtonBit(button);
  // The move above has already applied the final size when the resize ends here.
  if (button == MouseButton::Left) resize_.reset();
  if (!drag_)
    PostPointerEvent(EventType::MouseUp, button);
  else if (button == MouseButton::Left)
    Drop();
  // With left and right both held, releasing one keeps the grab; releasing the other ends it. This
  // runs after the release is posted, so the window that got the press also gets the release.
  if (grab_ != kNoWindow && !grabExplicit_ && buttons_ == 0) {
    grab_ = kNoWindow;
    UpdatePointerWindow();
  }
}

void HeadlessBackend::Click(gfx::Point screenPoint, MouseButton button) {
  MouseDown(button, screenPoint);
  MouseUp(button, screenPoint);
}

void HeadlessBackend::DoubleClick(gfx::Point screenPoint, MouseButton button) {
  Click(screenPoint, button);
  Click(screenPoint, button);
}

void HeadlessBackend::KeyDown(std::uint16_t key, std::uint32_t shift, const std::string& text) {
  modifiers_ |= ModifierBit(key);
  // Inserting a key that is already down fails, which marks the press as a repeat. Keys are
  // recorded even when no window is active.
  const bool repeat = !keysDown_.insert(key).second;
  if (active_ == kNoWindow) return;
  Event e = MakeEvent(EventType::KeyDown, active_);
  e.key = key;
  // The argument is added to this event only and does not change the modifiers held.
  e.shift |= shift;
  e.text = text;
  e.repeat = repeat;
  Post(std::move(e));
}

void HeadlessBackend::KeyUp(std::uint16_t key, std::uint32_t shift) {
  modifiers_ &= ~ModifierBit(key);
  keysDown_.erase(key);
  if (active_ == kNoWindow) return;
  Event e = MakeEvent(EventType::KeyUp, active_);
  e.key = key;
  e.shift |= shift;
  Post(std::move(e));
}

void HeadlessBackend::PressKey(std::uint16_t key, std::uint32_t shift) {
  static constexpr std::pair<std::uint32_t, std::uint16_t> kModifierKeys[] = {
      {kCtrl, vk::kControl}, {kAlt, vk::kMenu}, {kShift, vk::kShift}};
  std::vector<std::uint16_t> pressed;
  for (const auto& [bit, modifierKey] : kModifierKeys) {
    // A modifier already held is neither pressed again nor released afterwards, so an earlier
    // KeyDown of it stays in force.
    if ((shift & bit) && !(modifiers_ & bit)) {
      KeyDown(modifierKey);
      pressed.push_back(modifierKey);
    }
  }
  // The shift argument is zero because the modifiers pressed above are already in the shift state.
  KeyDown(key, 0, KeyText(key, ShiftState()));
  KeyUp(key);
  for (auto it = pressed.rbegin(); it != pressed.rend(); ++it) KeyUp(*it);
}

void HeadlessBackend::TypeText(std::string_view utf8) {
  // DecodeUtf8 moves pos past each character; the loop has no step of its own.
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t cp = core::DecodeUtf8(utf8, pos);
    if (cp == '\n') {
      PressKey(vk::kReturn);
    } else if (cp == '\t') {
      PressKey(vk::kTab);
    } else if (cp >= ' ' && cp != 0x7F) {
      std::uint16_t key = 0;  // a character with no key of its own
      std::uint32_t shift = 0;
      if (cp >= 'A' && cp <= 'Z') {
        key = std::uint16_t(cp);
        // The shift goes into the events without a Shift key press, so "A" makes one KeyDown and
        // one KeyUp, both with key 'A' and kShift.
        shift = kShift;
      } else if (cp >= 'a' && cp <= 'z') {
        key = std::uint16_t(cp - 'a' + 'A');
      } else if ((cp >= '0' && cp <= '9') || cp == ' ') {
        key = std::uint16_t(cp);
      }
      std::string text;
      core::AppendUtf8(text, cp);
      KeyDown(key, shift, text);
      KeyUp(key, shift);
    }
  }
}

void HeadlessBackend::SetExternalClipboard(const std::string& text) {
  clipboard_ = text;
  clipboardOwned_ = false;
  Post(MakeEvent(EventType::ClipboardChanged, kNoWindow));
}

void HeadlessBackend::SetExternalPrimary(const std::string& text) {
  primary_ = text;
  primaryOwned_ = false;
}

void HeadlessBackend::ClearClipboard() {
  clipboard_.reset();
  clipboardOwned_ = false;
  Post(MakeEvent(EventType::ClipboardChanged, kNoWindow));
}

gfx::Bitmap HeadlessBackend::Screenshot() const {
  gfx::Bitmap shot(screen_.width, screen_.height, kDesktopColor);
  const gfx::PixelView to = shot.View();
  const gfx::Rect screen{0, 0, screen_.width, screen_.height};
  // Windows are painted bottom first, so upper ones cover lower ones.
  for (WindowId id : StackingOrder()) {
    const Window& win = windows_.at(id);
    const gfx::Rect part = win.bounds.Intersect(screen);
    for (int y = part.top; y < part.bottom; ++y) {
      // Skips the part of the window that lies off the screen: with its left at -20, copying
      // starts at column 20 of its pixels.
      const gfx::Pixel* from = win.front.Data() +
                               static_cast<std::size_t>(y - win.bounds.top) * win.front.Width() +
                               (part.left - win.bounds.left);
      gfx::Pixel* row = to.Row(y) + part.left;
      for (int x = 0; x < part.Width(); ++x) row[x] = from[x] | 0xFF000000u;
    }
  }
  return shot;
}

gfx::Bitmap HeadlessBackend::WindowImage(WindowId w) const {
  const Window* win = Find(w);
  if (!win) return {};
  // Takes the whole window, including parts covered by others or off the screen, and works for a
  // hidden window too.
  gfx::Bitmap image = win->front;
  MakeOpaque(image);
  return image;
}

void HeadlessBackend::SaveScreenshot(const std::string& path) const {
  gfx::WritePng(Screenshot(), path);
}

void HeadlessBackend::ResetPresentCounters() {
  presentCount_ = 0;
  presentedArea_ = 0;
  paintedArea_ = 0;
}

}  // namespace backend
