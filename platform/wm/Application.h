#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/core/Component.h"
#include "platform/core/Registration.h"
#include "platform/wm/ControlTypes.h"
#include "platform/wm/DragDrop.h"
#include "platform/wm/InputEvent.h"
#include "platform/wm/TimerService.h"

class TControl;
class TCustomForm;
class THintWindow;

// The show command the program was started with, as the platform numbers them. X11 gives none,
// so the default is maximized; tests set others.
constexpr int SW_SHOWMAXIMIZED = 3, SW_SHOWMINNOACTIVE = 7, SW_SHOWDEFAULT = 10;

// The application object: owns the top-level windows, runs the message loop on the one thread,
// and reports errors that escape handlers.
//
// The loop takes one message at a time without waiting. Each key-down is first offered to the
// message hooks, then to the shortcut chain (context menus of the focused control and its
// containers, the shortcut handlers of its form, then those of the main window), then to the
// form's dialog keys, and only then to the focused control. When the queue is empty the loop
// fires due timers, or else runs the idle pass: mouse enter and leave, the current hint, every
// showing control's InitiateAction in shown, enabled windows, the idle handlers, the paint pass,
// and a wait until the next message or timer deadline.
//
// The controls' InitiateAction runs only when something the commands' updates read may have
// changed since the last time: an event other than the pointer's motion, a posted message, the
// windows and their controls (added, removed, shown, hidden, enabled), the active window, the
// focused control, whether the clipboard holds text, and whatever the commands and the fields
// (selection, text, undo, read-only, modified) report through ActionsChanged.
class TApplication : public TComponent {
 public:
  // exePath is the program file (argv[0]); its name gives the title.
  TApplication(backend::Backend& backend, std::string_view exePath);
  ~TApplication() override;

  backend::Backend& Backend() const { return backend_; }
  TimerService& Timers() { return timers_; }

  // The program file's name without directory and extension, the first letter kept and the rest
  // lower case: "comandos" gives "Comandos".
  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& v) { title_ = v; }
  const std::string& ExeName() const { return exeName_; }  // without directory

  // The first form created through CreateForm; set once.
  TCustomForm* MainForm() const { return mainForm_; }
  // Creates a T owned by the application into reference. If construction fails reference is
  // cleared and the error goes on.
  template <class T>
  void CreateForm(T*& reference) {
    reference = nullptr;
    reference = new T(this);
    if (!mainForm_) mainForm_ = reference;
  }

  // Shows the main window by the start-up show command and runs the loop until terminating,
  // then hides every window and runs the shutdown hooks once. Returns the exit code, 0.
  int Run();
  void SetStartupShowCommand(int command) { startupShowCommand_ = command; }

  // Posts the quit request: the loop ends when it reaches it, after every message queued before.
  void Terminate();
  bool Terminated() const { return terminated_; }
  // One message, or when none is queued, the due timers or the idle pass with its wait.
  void HandleMessage();
  // Every message queued now, without idling.
  void ProcessMessages();
  // Runs fn after the messages queued so far (freeing a form from its own handler, for one).
  void Post(std::function<void()> fn);

  // Reports an error that escaped a handler: cancels the capture and shows the error box.
  void HandleException(const std::exception& e);
  // The error box's text: the message, with "." appended when its last character's code is
  // above that of ".".
  static std::string ErrorBoxText(std::string_view message);

  // The forms of the program, in creation order; the active one; the one of a window.
  const std::vector<TCustomForm*>& Forms() const { return forms_; }
  bool HasForm(const TCustomForm* f) const;
  TCustomForm* ActiveForm() const { return activeForm_; }
  TCustomForm* FindForm(backend::WindowId w) const;
  // The most recently shown modal form, if any.
  TCustomForm* TopModalForm() const;
  // Disables every shown, enabled window but except (a modal form's owners); returns them for
  // EnableTaskWindows.
  std::vector<TCustomForm*> DisableTaskWindows(TCustomForm* except);
  void EnableTaskWindows(const std::vector<TCustomForm*>& windows);

  // The mouse. MouseControl is the control under the pointer as of the last idle pass.
  TControl* MouseControl() const { return mouseControl_; }
  TControl* CaptureControl() const { return captureControl_; }
  // Explicit capture grabs the pointer on the back end; nullptr releases it.
  void SetCaptureControl(TControl* c);
  void CancelCapture();  // tells the control it lost the capture, then releases it
  // Drags across our windows.
  TDragDrop& DragDrop() { return dragDrop_; }

  // Hints: the current hint is the long part of the Hint of the control under the mouse, or of
  // its nearest container that has one. Tooltips show HintPause ms after the pointer comes to
  // rest on a control with ShowHint, and hide after HintHidePause ms or at any click or key.
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& v);
  std::function<void()> OnHint;
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  int HintPause() const { return hintPause_; }
  void SetHintPause(int ms) { hintPause_ = ms; }
  int HintHidePause() const { return hintHidePause_; }
  void SetHintHidePause(int ms) { hintHidePause_ = ms; }
  void CancelHint();
  bool HintShowing() const;
  const std::string& HintText() const { return hintText_; }  // the tooltip shown, if any

  // Hooks. Message hooks see every back-end event first, the most recently added first; true
  // consumes it (an open menu takes the keys). Idle handlers run in every idle pass. Shutdown
  // hooks run once, after the loop has ended and every window is hidden, before anything is
  // destroyed. Each stays added as long as the registration Add returns.
  using MessageHook = std::function<bool(const backend::Event&)>;
  [[nodiscard]] Registration AddMessageHook(MessageHook hook);
  // An input grab: while it is held, every key and pointer event and every window losing the
  // keyboard goes to grab before any window, the most recent grab first; true takes the event
  // (an open menu takes the keys, a press outside it goes no further).
  using InputGrab = std::function<bool(const TInputEvent&)>;
  [[nodiscard]] Registration GrabInput(InputGrab grab);
  [[nodiscard]] Registration AddIdleHandler(std::function<void()> handler);
  [[nodiscard]] Registration AddShutdownHook(std::function<void()> hook);

  // Something a command's update reads changed (a command's state, a handler that may read
  // anything ran): the next idle pass updates the commands again.
  void ActionsChanged() { ++actionChanges_; }
  // A command's own state changed (availability, caption, ...): as ActionsChanged, unless the
  // idle pass's updates made the change, which they would make again.
  void ActionStateChanged() {
    if (!updatingActions_) ActionsChanged();
  }
  // A control came, went, showed or hid: where commands look for their targets changed too.
  void ControlsChanged() {
    ++controlChanges_;
    ActionsChanged();
  }
  // Never the same twice in the process, whatever application objects come and go.
  static std::uint64_t ControlChanges() { return controlChanges_; }
  // Counts the idle passes that ran InitiateAction, so that a command shown by many controls
  // updates once per pass.
  std::uint64_t ActionPass() const { return actionPass_; }

  // Session end (SIGTERM, SIGHUP, SIGINT): safe in a signal handler. The loop ends as soon as
  // control returns to it, and the ordinary shutdown follows.
  void RequestSessionEnd();

 private:
  friend class TCustomForm;
  friend class TControl;
  friend class TDragDrop;
  struct Message;
  class SessionSignals;
  // What the last idle pass that updated the commands saw.
  struct ActionInputs {
    std::uint64_t changes = 0;
    const TCustomForm* active = nullptr;
    const TControl* focused = nullptr;  // the active window's active control
    const TControl* mainFocused = nullptr;
    bool clipboardText = false;
    bool operator==(const ActionInputs&) const = default;
  };
  ActionInputs CurrentActionInputs() const;

  bool ProcessMessage();
  // The pointer's motion (over a window, out of it, in a drag) and exposure: nothing the
  // commands read.
  static bool IsMotion(backend::EventType type);
  void Enqueue(std::unique_ptr<Message> m);
  void Dispatch(const backend::Event& e);
  void Idle();
  void TrackMouse();
  void ShowHintNow();
  void UpdateActions();
  void PaintPass();
  void ShowMainForm();
  void Shutdown();
  void StartHint(TControl* c);
  // Forms register themselves when created and leave when destroyed.
  void AddForm(TCustomForm* f);
  void RemoveForm(TCustomForm* f);
  // c (or a control inside it) is hidden, disabled, leaving its form or dying: the mouse, the
  // capture and the tooltip leave it. A dying control is not told.
  void ControlGone(TControl* c, bool dying = true);
  void SetActiveForm(TCustomForm* f, bool active);
  // The mouse press's own capture, until every button is up.
  void SetImplicitCapture(TControl* c);
  void ReleaseImplicitCapture();
  // Where the pointer is, from a pointer event, and from a drag's.
  void TrackPointer(const backend::Event& e);
  void TrackDrag(const backend::Event& e);
  template <class F>
  Registration Add(std::map<int, F>& list, F f);

  backend::Backend& backend_;
  TimerService timers_;
  std::string exeName_;
  std::string title_;
  TCustomForm* mainForm_ = nullptr;
  int startupShowCommand_ = SW_SHOWMAXIMIZED;
  bool terminated_ = false;
  // Quit requests, session ends and display losses taken from the queue: a modal loop that
  // takes one ends, even during shutdown, when a lost display would answer nothing else.
  std::uint64_t quitsTaken_ = 0;
  std::atomic<bool> sessionEnding_{false};
  bool fontRenderingRead_ = false;              // the font configuration's, after the first frame
  std::deque<std::unique_ptr<Message>> queue_;  // posted work and events taken ahead of it
  std::vector<TCustomForm*> forms_;
  TCustomForm* activeForm_ = nullptr;
  // The pointer as the last pointer event left it.
  backend::WindowId pointerWindow_ = backend::kNoWindow;
  gfx::Point pointerPos_;  // client coordinates of pointerWindow_
  TControl* mouseControl_ = nullptr;
  TControl* captureControl_ = nullptr;
  bool explicitCapture_ = false;
  TDragDrop dragDrop_{*this};
  std::string hint_;
  bool showHint_ = true;
  int hintPause_ = 500;
  int hintHidePause_ = 2500;
  // Waiting for or showing its tooltip; cleared when the tooltip is cancelled, so that a
  // tooltip hidden by a click or its time-out comes back only on another control.
  TControl* hintControl_ = nullptr;
  Registration hintTimer_;
  THintWindow* hintWindow_ = nullptr;  // owned
  std::string hintText_;
  int nextToken_ = 1;
  std::map<int, MessageHook> messageHooks_;
  std::map<int, std::function<void()>> idleHandlers_;
  std::map<int, std::function<void()>> shutdownHooks_;
  std::uint64_t actionChanges_ = 1;  // unlike the default ActionInputs: the first pass runs
  inline static std::uint64_t controlChanges_ = 0;
  std::uint64_t actionPass_ = 0;
  bool updatingActions_ = false;
  ActionInputs lastActionInputs_;
  // Last, so that it goes first: registrations dropped after that find nothing to undo.
  std::shared_ptr<char> lifetime_ = std::make_shared<char>();
};

// The one application object; the entry point creates it before anything else.
extern TApplication* Application;

// Last-resort reporting for an error that escapes start-up: the "Application Error" box (when
// the application object exists) and the same text on standard error. Returns the exit code, 1.
int ShowLastResortError(const std::exception& e);
// Its text: "Exception %s in module %s at %p.\r\n%s%s\r\n".
std::string LastResortText(const std::exception& e, std::string_view moduleName);
