#include "platform/wm/Application.h"

#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "platform/core/ClassCast.h"
#include "platform/core/Exception.h"
#include "platform/core/TemporaryChange.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/gfx/FontLibrary.h"
#include "platform/wm/CustomForm.h"
#include "platform/wm/HintWindow.h"
#include "platform/wm/MessageBox.h"

TApplication* Application = nullptr;

namespace {

// Climbs the Parent chain from c, so a control counts as within itself, and a null c is within
// nothing.
bool IsWithin(const TControl* c, const TControl* container) {
  for (; c; c = c->Parent())
    if (c == container) return true;
  return false;
}

// Gives what follows the last slash: "/opt/bin/comandos" gives "comandos", and a path without a
// slash comes back whole.
std::string BaseName(std::string_view path) {
  std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string TitleOf(const std::string& exeName) {
  std::string title = exeName;
  std::size_t dot = title.find_last_of('.');
  // A dot at index 0 is not taken as the start of an extension, so ".tool" keeps its name instead
  // of becoming empty. Only the last extension goes: "my.App.bin" becomes "my.App", and then
  // "My.app" below.
  if (dot != std::string::npos && dot > 0) title.erase(dot);
  for (std::size_t i = 0; i < title.size(); ++i) {
    unsigned char ch = static_cast<unsigned char>(title[i]);
    // Bytes from 0x80 up belong to multi-byte UTF-8 characters; changing them one at a time could
    // break the character.
    if (ch >= 0x80) continue;
    title[i] = static_cast<char>(i == 0 ? std::toupper(ch) : std::tolower(ch));
  }
  return title;
}

std::string MessageOf(const std::exception& e) {
  if (auto* ours = dynamic_cast<const Exception*>(&e)) return ours->Message();
  return e.what();
}

std::string KindNameOf(const std::exception& e) {
  if (auto* ours = dynamic_cast<const Exception*>(&e)) return ours->KindName();
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, hence the free below, which also accepts null. If
  // demangling fails, the raw type name is used.
  char* demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  std::string name = status == 0 && demangled ? demangled : typeid(e).name();
  std::free(demangled);
  return name;
}

// A signal handler receives no context pointer, so it finds the application here. Null outside
// Run.
std::atomic<TApplication*> signalTarget{nullptr};

extern "C" void OnSessionSignal(int) {
  if (TApplication* app = signalTarget.load()) app->RequestSessionEnd();
}

// Walks c and everything showing inside it, letting each control update its command. The list
// is read live, so a control that an update removes is never visited.
void InitiateActions(TControl* c) {
  if (!c->Visible()) return;
  c->InitiateAction();
  auto* container = ClassCast<TWinControl>(c);
  if (!container) return;
  for (int i = 0; i < container->ControlCount(); ++i) InitiateActions(container->Controls(i));
}

}  // namespace

// One queue entry. event counts only for Kind::Event and posted only for Kind::Posted; Quit
// carries nothing.
struct TApplication::Message {
  enum class Kind { Event, Posted, Quit };
  Kind kind = Kind::Event;
  backend::Event event;
  std::function<void()> posted;
};

// SIGTERM, SIGHUP and SIGINT (Ctrl+C in the launching terminal) are how this system says the
// session ends: while the loop runs they end it, and the ordinary shutdown follows. The previous
// handlers come back afterwards.
class TApplication::SessionSignals {
 public:
  explicit SessionSignals(TApplication& app) {
    signalTarget.store(&app);
    struct sigaction action {};
    action.sa_handler = OnSessionSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, &oldTerm_);
    sigaction(SIGHUP, &action, &oldHup_);
    sigaction(SIGINT, &action, &oldInt_);
  }
  ~SessionSignals() {
    sigaction(SIGTERM, &oldTerm_, nullptr);
    sigaction(SIGHUP, &oldHup_, nullptr);
    sigaction(SIGINT, &oldInt_, nullptr);
    signalTarget.store(nullptr);
  }
  SessionSignals(const SessionSignals&) = delete;
  SessionSignals& operator=(const SessionSignals&) = delete;

 private:
  struct sigaction oldTerm_ {};
  struct sigaction oldHup_ {};
  struct sigaction oldInt_ {};
};

TApplication::TApplication(backend::Backend& backend, std::string_view exePath)
    : TComponent(nullptr),
      backend_(backend),
      timers_(backend),
      exeName_(BaseName(exePath)),
      title_(TitleOf(exeName_)) {
  // title_ is built from exeName_ in the initializer list, which works because the class declares
  // exeName_ first; keep that order.
  Application = this;
}

TApplication::~TApplication() {
  CancelHint();
  // The windows go while the application object is still whole, the most recently created
  // first. Each is deleted as a whole so that it frees its native window first, then its
  // controls, then its other components.
  while (!Components().empty()) delete Components().back();
  if (Application == this) Application = nullptr;
}

int TApplication::Run() {
  // Lives until Run returns, so a signal during Shutdown still comes to our handler rather than to
  // the previous one.
  SessionSignals signals(*this);
  try {
    ShowMainForm();
  } catch (const std::exception& e) {
    // A failure while showing the main form is reported, and the loop then runs all the same.
    HandleException(e);
  }
  while (!terminated_) HandleMessage();
  Shutdown();
  return 0;
}

void TApplication::ShowMainForm() {
  if (!mainForm_) return;
  if (startupShowCommand_ == SW_SHOWMAXIMIZED)
    mainForm_->SetWindowState(wsMaximized);
  else if (startupShowCommand_ == SW_SHOWMINNOACTIVE)
    mainForm_->SetWindowState(wsMinimized);
  // Minimized, the window goes to the taskbar unseen; its normal bounds are already centred,
  // so restoring it shows it there, not maximized.
  mainForm_->Show();
}

void TApplication::Shutdown() {
  CancelHint();
  std::vector<TCustomForm*> forms = forms_;
  for (TCustomForm* f : forms) {
    if (!HasForm(f) || !f->Visible()) continue;
    try {
      f->Hide();
    } catch (const std::exception& e) {
      HandleException(e);
    }
  }
  // The desktop sees the windows go before anything else happens.
  backend_.Flush();
  std::map<int, std::function<void()>> hooks;
  hooks.swap(shutdownHooks_);
  for (auto& [token, hook] : hooks) {
    try {
      hook();
    } catch (const std::exception& e) {
      HandleException(e);
    }
  }
}

void TApplication::Terminate() {
  auto m = std::make_unique<Message>();
  m->kind = Message::Kind::Quit;
  Enqueue(std::move(m));
}

void TApplication::Post(std::function<void()> fn) {
  auto m = std::make_unique<Message>();
  m->kind = Message::Kind::Posted;
  m->posted = std::move(fn);
  Enqueue(std::move(m));
}

void TApplication::Enqueue(std::unique_ptr<Message> m) {
  // Events the back end holds were queued before this: take them first to keep the order. A
  // lost display answers Quit for ever, so nothing comes after one.
  backend::Event e;
  while (backend_.NextEvent(e)) {
    const bool quit = e.type == backend::EventType::Quit;
    auto event = std::make_unique<Message>();
    event->event = std::move(e);
    queue_.push_back(std::move(event));
    if (quit) break;
  }
  queue_.push_back(std::move(m));
}

void TApplication::RequestSessionEnd() {
  // The flag is set before the wake-up, so the loop finds it when it comes round. Nothing here
  // touches queue_, which a signal could have interrupted half changed.
  sessionEnding_.store(true);
  backend_.Wake();
}

bool TApplication::ProcessMessage() {
  if (sessionEnding_.exchange(false)) {
    terminated_ = true;
    ++quitsTaken_;
    return true;
  }
  std::unique_ptr<Message> m;
  if (!queue_.empty()) {
    m = std::move(queue_.front());
    queue_.pop_front();
  } else {
    backend::Event e;
    try {
      if (!backend_.NextEvent(e)) return false;
    } catch (const std::exception& error) {
      // The back end could not take in what the display told (no memory for a window, say):
      // told as any failure is, and the loop goes on.
      HandleException(error);
      return true;
    }
    m = std::make_unique<Message>();
    m->event = std::move(e);
  }
  if (m->kind == Message::Kind::Quit ||
      (m->kind == Message::Kind::Event && m->event.type == backend::EventType::Quit)) {
    terminated_ = true;
    ++quitsTaken_;
    return true;
  }
  // Anything but the pointer's motion may change what the commands read.
  if (m->kind == Message::Kind::Posted || !IsMotion(m->event.type)) ActionsChanged();
  try {
    if (m->kind == Message::Kind::Posted) {
      if (m->posted) m->posted();
    } else
      Dispatch(m->event);
  } catch (const std::exception& e) {
    HandleException(e);
  }
  return true;
}

bool TApplication::IsMotion(backend::EventType type) {
  using backend::EventType;
  return type == EventType::MouseMove || type == EventType::MouseLeave ||
         type == EventType::Expose || type == EventType::DragEnter || type == EventType::DragMove ||
         type == EventType::DragLeave;
}

void TApplication::HandleMessage() {
  if (ProcessMessage()) return;
  bool fired = false;
  try {
    fired = timers_.FireDue();
  } catch (const std::exception& e) {
    HandleException(e);
    // A timer that threw counts as fired, so the loop looks for new messages before it idles and
    // perhaps waits.
    fired = true;
  }
  if (!fired) Idle();
}

// Messages that the handlers queue meanwhile are taken as well, so a function that keeps posting
// itself would keep this from returning. Timers do not fire here.
void TApplication::ProcessMessages() {
  while (ProcessMessage()) {
    if (terminated_) return;
  }
}

void TApplication::Dispatch(const backend::Event& e) {
  using backend::EventType;
  switch (e.type) {
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::MouseDown:
    case EventType::MouseUp:
    case EventType::DragDrop:
      CancelHint();
      break;
    default:
      break;
  }
  if (e.type == EventType::MouseMove || e.type == EventType::MouseDown ||
      e.type == EventType::MouseUp)
    TrackPointer(e);
  TrackDrag(e);
  if (dragDrop_.HandleEvent(e)) return;
  if (e.type == EventType::MouseLeave && e.window == pointerWindow_)
    pointerWindow_ = backend::kNoWindow;
  if (!messageHooks_.empty()) {
    std::map<int, MessageHook> hooks = messageHooks_;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it)
      if (it->second(e)) return;
  }
  if (e.type == EventType::SettingsChanged) {
    // Whatever follows the desktop's colours hears of it (the bars remake their colour maps).
    gfx::ColorScheme::Current().NotifyChanged();
    for (TCustomForm* f : forms_) {
      f->FollowScreenResolution();
      f->Invalidate();
    }
    return;
  }
  if (TCustomForm* form = FindForm(e.window)) form->HandleEvent(e);
}

void TApplication::TrackPointer(const backend::Event& e) {
  pointerWindow_ = e.window;
  pointerPos_ = e.pos;
  // While a window holds the pointer its events come to it from anywhere; the window under the
  // pointer is then the shown one whose area holds it, the most recently created first.
  TCustomForm* form = FindForm(e.window);
  if (form && gfx::Rect{0, 0, form->Width(), form->Height()}.Contains(e.pos)) return;
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    TCustomForm* f = *it;
    if (f == hintWindow_ || !f->Visible() || !f->HandleAllocated()) continue;
    if (f->BoundsRect().Contains(e.screenPos)) {
      pointerWindow_ = f->Handle();
      pointerPos_ = e.screenPos - f->BoundsRect().TopLeft();
      return;
    }
  }
}

void TApplication::TrackDrag(const backend::Event& e) {
  using backend::EventType;
  switch (e.type) {
    case EventType::DragEnter:
    case EventType::DragMove:
    case EventType::DragDrop:
      pointerWindow_ = e.window;
      pointerPos_ = e.pos;
      break;
    case EventType::DragLeave:
      if (e.window == pointerWindow_) pointerWindow_ = backend::kNoWindow;
      break;
    default:
      break;
  }
}

void TApplication::Idle() {
  try {
    TrackMouse();
  } catch (const std::exception& e) {
    HandleException(e);
  }
  try {
    UpdateActions();
  } catch (const std::exception& e) {
    HandleException(e);
  }
  if (!idleHandlers_.empty()) {
    std::map<int, std::function<void()>> handlers = idleHandlers_;
    for (auto& [token, handler] : handlers) {
      try {
        handler();
      } catch (const std::exception& e) {
        HandleException(e);
      }
    }
  }
  PaintPass();
  if (!fontRenderingRead_ && mainForm_ && mainForm_->Showing()) {
    // Start-up does not wait for the font configuration: the first frame is drawn the usual
    // way, and drawn again should the configuration's rendering be another. The display shows
    // that frame before the configuration is read.
    fontRenderingRead_ = true;
    backend_.Flush();
    if (gfx::FontLibrary::Instance().ApplyConfiguredRendering())
      for (TCustomForm* f : forms_) f->Invalidate();
  }
  if (queue_.empty() && !sessionEnding_.load()) {
    try {
      backend_.Wait(timers_.TimeoutMs());
    } catch (const std::exception& e) {
      HandleException(e);
    }
  }
}

void TApplication::TrackMouse() {
  TControl* c = nullptr;
  TCustomForm* form = FindForm(pointerWindow_);
  if (form && form != hintWindow_ && form->Showing() &&
      gfx::Rect{0, 0, form->Width(), form->Height()}.Contains(pointerPos_)) {
    // Disabled controls count: their tooltips and hints show as well.
    c = form->ControlAtPos(pointerPos_, true, true);
    if (!c) c = form;
  }
  // A control that holds the mouse (a press, a band or window dragged, an open menu) owns it:
  // nothing else under the pointer lights up or shows its tooltip meanwhile.
  if (captureControl_ && c != captureControl_) c = nullptr;
  if (c != mouseControl_) {
    TControl* old = mouseControl_;
    // Set before the callbacks, so that they already see the new control.
    mouseControl_ = c;
    if (old) old->MouseLeave();
    // MouseLeave may destroy or hide c, and ControlGone then clears mouseControl_. The comparison
    // avoids calling a control that is gone, and StartHint takes the member for the same reason.
    if (c && c == mouseControl_) c->MouseEnter();
    StartHint(mouseControl_);
  }
  if (!mouseControl_) CancelHint();
  std::string hint;
  for (TControl* x = mouseControl_; x; x = x->Parent()) {
    if (!x->Hint().empty()) {
      hint = GetLongHint(x->Hint());
      break;
    }
  }
  SetHint(hint);
}

void TApplication::SetHint(const std::string& v) {
  // TrackMouse calls this in every idle pass; without the test OnHint would fire each time.
  if (hint_ == v) return;
  hint_ = v;
  if (OnHint) OnHint();
}

void TApplication::SetShowHint(bool v) {
  if (showHint_ == v) return;
  showHint_ = v;
  if (!v) CancelHint();
}

void TApplication::StartHint(TControl* c) {
  // Cancelling first keeps at most one tooltip timer alive.
  CancelHint();
  if (!c || !showHint_ || !c->ShowHint()) return;
  hintControl_ = c;
  hintTimer_ = timers_.Start(hintPause_, [this] { ShowHintNow(); });
}

void TApplication::ShowHintNow() {
  hintTimer_.Reset();
  TControl* c = hintControl_;
  if (!c || c != mouseControl_) return;
  // The pointer is over c, so in the client area of c's window.
  const TCustomForm* form = c->ParentForm();
  if (!form || form->Handle() != pointerWindow_) return;
  std::string text = c->TooltipText(pointerPos_ - c->FormOrigin());
  if (text.empty()) {
    hintControl_ = nullptr;
    return;
  }
  if (!hintWindow_) hintWindow_ = new THintWindow(this);
  hintWindow_->ActivateHint(form, pointerPos_, text);
  hintText_ = text;
  hintTimer_ = timers_.Start(hintHidePause_, [this] { CancelHint(); });
}

void TApplication::CancelHint() {
  hintTimer_.Reset();
  hintControl_ = nullptr;
  hintText_.clear();
  if (hintWindow_ && hintWindow_->Visible()) hintWindow_->Hide();
}

bool TApplication::HintShowing() const {
  return hintWindow_ && hintWindow_->Visible();
}

TApplication::ActionInputs TApplication::CurrentActionInputs() const {
  ActionInputs inputs;
  inputs.changes = actionChanges_;
  inputs.active = activeForm_;
  inputs.focused = activeForm_ ? activeForm_->ActiveControl() : nullptr;
  inputs.mainFocused = mainForm_ ? mainForm_->ActiveControl() : nullptr;
  // Only a focused field pastes: without one no update reads the clipboard, and start-up does
  // without asking the display about it.
  inputs.clipboardText = (inputs.focused || inputs.mainFocused) && backend_.ClipboardHasText();
  return inputs;
}

void TApplication::UpdateActions() {
  // Taken before the updates: what they change themselves is seen by the next pass.
  const ActionInputs inputs = CurrentActionInputs();
  if (inputs == lastActionInputs_) return;
  lastActionInputs_ = inputs;
  ++actionPass_;
  const TemporaryChange updating(updatingActions_, true);
  std::vector<TCustomForm*> forms = forms_;
  for (TCustomForm* f : forms) {
    if (!HasForm(f) || f == hintWindow_ || !f->Showing() || !f->Enabled()) continue;
    InitiateActions(f);
  }
}

void TApplication::PaintPass() {
  std::vector<TCustomForm*> forms = forms_;
  for (TCustomForm* f : forms) {
    if (!HasForm(f) || !f->Visible() || !f->HasDamage()) continue;
    try {
      f->PaintDamaged();
    } catch (const std::exception& e) {
      HandleException(e);
    }
  }
}

std::string TApplication::ErrorBoxText(std::string_view message) {
  std::string text(message);
  // Compares character codes: "Not found" gets a full stop and "Stop!" does not, but "Sure?"
  // becomes "Sure?.". The cast makes the last byte of a non-ASCII character count as above the
  // full stop.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text += '.';
  return text;
}

void TApplication::HandleException(const std::exception& e) {
  // The capture is released first so that the box does not open while another control still owns
  // the mouse.
  CancelCapture();
  CancelHint();
  const std::string text = ErrorBoxText(MessageOf(e));
  try {
    MessageBox(text, title_, mtError, mbOK);
  } catch (const std::exception& inner) {
    // The box itself failed (the display is gone, say): the error still reaches the user.
    std::fprintf(stderr, "%s: %s\n%s\n", title_.c_str(), text.c_str(), MessageOf(inner).c_str());
  }
}

bool TApplication::HasForm(const TCustomForm* f) const {
  return std::find(forms_.begin(), forms_.end(), f) != forms_.end();
}

TCustomForm* TApplication::FindForm(backend::WindowId w) const {
  // Otherwise a form whose Handle() is kNoWindow would match.
  if (w == backend::kNoWindow) return nullptr;
  for (TCustomForm* f : forms_)
    if (f->Handle() == w) return f;
  return nullptr;
}

// forms_ is in creation order, so of several visible modal forms the one created last is returned.
TCustomForm* TApplication::TopModalForm() const {
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it)
    if ((*it)->Modal() && (*it)->Visible()) return *it;
  return nullptr;
}

// Returns only the windows it disabled itself. One that an outer modal form had already disabled
// is left out, and so stays disabled when the inner form closes.
std::vector<TCustomForm*> TApplication::DisableTaskWindows(TCustomForm* except) {
  std::vector<TCustomForm*> disabled;
  for (TCustomForm* f : forms_) {
    if (f == except || f == hintWindow_ || !f->Visible() || !f->Enabled()) continue;
    f->SetEnabled(false);
    disabled.push_back(f);
  }
  return disabled;
}

void TApplication::EnableTaskWindows(const std::vector<TCustomForm*>& windows) {
  for (TCustomForm* f : windows)
    if (HasForm(f)) f->SetEnabled(true);
}

void TApplication::AddForm(TCustomForm* f) {
  forms_.push_back(f);
  ControlsChanged();
}

void TApplication::RemoveForm(TCustomForm* f) {
  std::erase(forms_, f);
  ControlsChanged();
  if (activeForm_ == f) activeForm_ = nullptr;
  if (mainForm_ == f) mainForm_ = nullptr;
  if (hintWindow_ == f) hintWindow_ = nullptr;
  ControlGone(f);
}

void TApplication::SetActiveForm(TCustomForm* f, bool active) {
  ControlsChanged();  // the first place commands look for targets
  if (active)
    activeForm_ = f;
  else if (activeForm_ == f)
    activeForm_ = nullptr;
}

// Relies on the Parent chain, so it must run before c or the controls in it are detached. Each
// pointer is cleared before its callback, so a callback that comes back here finds nothing left to
// do.
void TApplication::ControlGone(TControl* c, bool dying) {
  if (mouseControl_ && IsWithin(mouseControl_, c)) {
    TControl* old = mouseControl_;
    mouseControl_ = nullptr;
    if (!dying) old->MouseLeave();
  }
  if (captureControl_ && IsWithin(captureControl_, c)) {
    TControl* old = captureControl_;
    SetCaptureControl(nullptr);
    if (!dying) old->CaptureLost();
  }
  if (hintControl_ && IsWithin(hintControl_, c)) CancelHint();
}

// Passing null does not tell the old control; CancelCapture and ControlGone do that themselves.
// Only a change to another control calls CaptureLost here, after the fields already name the new
// owner.
void TApplication::SetCaptureControl(TControl* c) {
  TControl* old = captureControl_;
  const bool wasExplicit = explicitCapture_;
  captureControl_ = c;
  explicitCapture_ = c != nullptr;
  if (c) {
    TCustomForm* form = c->ParentForm();
    if (form && form->HandleAllocated()) backend_.GrabPointer(form->Handle());
  } else if (wasExplicit) {
    // An implicit capture never grabbed the pointer, so there is nothing to release for it.
    backend_.UngrabPointer();
  }
  if (old && c && old != c) old->CaptureLost();
}

void TApplication::CancelCapture() {
  TControl* old = captureControl_;
  if (!old) return;
  // Cleared before the call below, so a CaptureLost handler that cancels again returns at once.
  SetCaptureControl(nullptr);
  old->CaptureLost();
}

void TApplication::SetImplicitCapture(TControl* c) {
  captureControl_ = c;
  explicitCapture_ = false;
}

void TApplication::ReleaseImplicitCapture() {
  // A control may have taken explicit capture during the press; that one outlives the release of
  // the buttons.
  if (!explicitCapture_) captureControl_ = nullptr;
}

Registration TApplication::AddMessageHook(MessageHook hook) {
  return Add(messageHooks_, std::move(hook));
}

Registration TApplication::GrabInput(InputGrab grab) {
  return AddMessageHook([this, grab = std::move(grab)](const backend::Event& e) {
    const std::optional<TInputEvent> input = InputEventOf(e, FindForm(e.window));
    return input && grab(*input);
  });
}

Registration TApplication::AddIdleHandler(std::function<void()> handler) {
  return Add(idleHandlers_, std::move(handler));
}

Registration TApplication::AddShutdownHook(std::function<void()> hook) {
  return Add(shutdownHooks_, std::move(hook));
}

template <class F>
Registration TApplication::Add(std::map<int, F>& list, F f) {
  const int token = nextToken_++;
  list.emplace(token, std::move(f));
  return Registration(lifetime_, [&list, token] { list.erase(token); });
}

std::string LastResortText(const std::exception& e, std::string_view moduleName) {
  const std::string message = MessageOf(e);
  // Unlike ErrorBoxText, this adds a full stop after anything but a full stop. A
  // std::runtime_error "Bad data" in comandos gives "Exception std::runtime_error in module
  // comandos at 00000000.", then "Bad data." on the next line.
  const char* dot = !message.empty() && message.back() != '.' ? "." : "";
  // The address of the failing code is not recorded where C++ errors are raised; eight zeros
  // say so plainly rather than pointing at some unrelated place in the program.
  const char* address = "00000000";
  return "Exception " + KindNameOf(e) + " in module " + std::string(moduleName) + " at " + address +
         ".\r\n" + message + dot + "\r\n";
}

int ShowLastResortError(const std::exception& e) {
  std::string module;
  if (Application) {
    module = Application->ExeName();
  } else {
    char path[4096];
    // readlink does not terminate the string, so the length n marks its end.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    module = n > 0 ? BaseName(std::string_view(path, static_cast<std::size_t>(n))) : "comandos";
  }
  const std::string text = LastResortText(e, module);
  // Standard error first: a box may never be seen.
  std::string plain = text;
  // The box text has CRLF line ends; standard error gets plain line feeds.
  std::erase(plain, '\r');
  std::fputs(plain.c_str(), stderr);
  if (Application) {
    try {
      MessageBox(text, "Application Error", mtError, mbOK);
    } catch (const std::exception&) {
      // Already written to standard error; nothing else can show it.
    }
  }
  return 1;
}
