#pragma once

#include <functional>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/wm/WinControl.h"

// Something that takes keystrokes by their shortcut value before the focused control sees them:
// a command set, a menu bar's accelerators. It registers with the form it serves.
class TShortCutHandler {
 public:
  virtual ~TShortCutHandler() = default;
  virtual bool IsShortCut(TShortCut shortCut) = 0;
};

class TCustomForm;

// Point p of from's client area in to's client coordinates, between two of the program's windows
// (a menu and its submenus follow the pointer across theirs); a window not given is the screen.
gfx::Point MapPoint(const TCustomForm* from, const TCustomForm* to, gfx::Point p);
// Point p of from's client area in to's client coordinates, wherever their windows are.
gfx::Point MapPoint(const TControl& from, const TControl& to, gfx::Point p);

// A top-level window of the back end holding lightweight controls. Its bounds are those of its
// client area on the screen: the window manager's frame lies outside them, so a form's size is
// the size of what it shows.
class TCustomForm : public TWinControl {
  COMANDOS_CLASS(TCustomForm, TWinControl)
 public:
  explicit TCustomForm(TComponent* owner);
  ~TCustomForm() override;

  // The back-end window, created on the first showing.
  backend::WindowId Handle() const { return handle_; }
  bool HandleAllocated() const { return handle_ != backend::kNoWindow; }
  void HandleNeeded();

  TFormBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v) { borderStyle_ = v; }
  TPosition Position() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState v);
  TFormStyle FormStyle() const { return formStyle_; }
  void SetFormStyle(TFormStyle v);
  int ClientWidth() const { return Width(); }
  void SetClientWidth(int v) { SetWidth(v); }
  int ClientHeight() const { return Height(); }
  void SetClientHeight(int v) { SetHeight(v); }
  // With KeyPreview the form's KeyDown, KeyPress and KeyUp see keys before the focused control.
  bool KeyPreview() const { return keyPreview_; }
  void SetKeyPreview(bool v) { keyPreview_ = v; }

  // Scaling: with Scaled on, a form designed at PixelsPerInch and TextHeight is scaled, when it
  // finishes loading, to the screen's pixels per inch.
  bool Scaled() const { return scaled_; }
  void SetScaled(bool v) { scaled_ = v; }
  int PixelsPerInch() const { return pixelsPerInch_; }
  void SetPixelsPerInch(int v) { pixelsPerInch_ = v; }
  int TextHeight() const { return textHeight_; }
  void SetTextHeight(int v) { textHeight_ = v; }
  bool OldCreateOrder() const { return oldCreateOrder_; }
  void SetOldCreateOrder(bool v) { oldCreateOrder_ = v; }

  // Showing. The first showing applies Position. Showing activates the window, except for
  // tooltips, menus and tool windows.
  void Show();
  void Hide();
  // A popup (a menu, a drop-down list, a tooltip) takes size and the place the back end gives it
  // by placement on parent's window (none: the anchor is on the screen), kept on the screen. The
  // place holds for the next showing, or at once when the popup shows already.
  void PlacePopup(const TCustomForm* parent, gfx::Size size,
                  const backend::PopupPlacement& placement);
  void SetVisible(bool v) override;
  // Shows the form with every other window of the program disabled, runs messages until
  // ModalResult is set (or the application terminates), hides it, and restores the windows and
  // the window that was active.
  TModalResult ShowModal();
  bool Modal() const { return modal_; }
  TModalResult ModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }

  // Closing: asks CloseQuery, then OnClose for the action (caHide by default). The main window
  // terminates the application instead; a modal form sets ModalResult to mrCancel.
  void Close();
  virtual bool CloseQuery();
  // Frees the form once the messages queued so far have been handled.
  void Release();

  // Focus: the active form holds the keyboard focus, its active control the focused control
  // (none: the form itself).
  bool Active() const;
  TWinControl* ActiveControl() const { return activeControl_; }
  // Moves the focus within the form (DoExit, DoEnter); c must be a control of this form.
  void SetActiveControl(TWinControl* c);

  // MDI frame (fsMDIForm): the part of the client area the aligned controls leave free, drawn
  // with a sunken edge. This platform creates no MDI child windows.
  gfx::Rect MDIClientRect() const { return AlignedClientRect(); }
  int MDIChildCount() const { return 0; }
  TCustomForm* ActiveMDIChild() const { return nullptr; }

  // Whether the controls underline their accelerators: when the desktop always does, and in a
  // window from the first Alt pressed in it on, as the keyboard is being used there.
  bool ShowAccelerators() const;

  // Keystrokes by shortcut value, offered in registration order.
  void AddShortCutHandler(TShortCutHandler* handler);
  void RemoveShortCutHandler(TShortCutHandler* handler);
  virtual bool IsShortCut(TShortCut shortCut);

  // Damage in client coordinates, painted at the next paint pass.
  void InvalidateRect(gfx::Rect r);
  bool HasDamage() const { return !damage_.empty(); }
  // Paints what the window shows in area (client coordinates) into canvas, whose coordinates
  // are the client area's: for what must show this window's pixels elsewhere (a shadow over
  // it), since no copy of them is kept.
  void PaintArea(gfx::Canvas& canvas, gfx::Rect area);

  // Dialog keys of the form itself: Tab and Shift+Tab move the focus in tab order, the arrows
  // within the focused control's container; anything else is offered to the controls.
  bool DialogKey(std::uint16_t key, TShiftState shift) override;
  void Paint(gfx::Canvas& canvas) override;
  // A window shows no focus of its own (its controls do), so gaining or losing it repaints
  // nothing.
  void FocusChanged(bool focused) override {}
  // Moving or sizing the window; while maximized this sets the bounds restoring gives back.
  void SetBounds(int left, int top, int width, int height) override;
  void SetEnabled(bool v) override;
  void Loaded() override;
  // The desktop's resolution may have changed while the form is open: a scaled form scales
  // again, from the resolution it has to the new one.
  virtual void FollowScreenResolution() { ApplyScaling(); }
  // A frame named by its caption, active while it has the keyboard focus.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  // The form's controls, then the components it owns that have no parent of their own.
  std::vector<TComponent*> GetChildren(TComponent* root) const override;

  TNotifyEvent OnCreate;
  TNotifyEvent OnShow;
  TNotifyEvent OnHide;
  TNotifyEvent OnActivate;
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnResize;
  std::function<void(TComponent* sender, TCloseAction& action)> OnClose;
  std::function<void(TComponent* sender, bool& canClose)> OnCloseQuery;

 protected:
  // The window asked of the back end; descendants adjust kind, decoration, owner.
  virtual void CreateParams(backend::WindowParams& params);
  // Run by the constructor of a form class once its description is read.
  void DoCreate() { OnCreate(this); }
  virtual void DoShow() { OnShow(this); }
  virtual void DoHide() { OnHide(this); }
  virtual void DoClose(TCloseAction& action);
  virtual void Activate() { OnActivate(this); }
  virtual void Deactivate() { OnDeactivate(this); }
  void Resize() override;
  void TextChanged() override;

 private:
  friend class TApplication;
  friend class TControl;
  friend class TWinControl;
  // Back-end events addressed to this window; the application dispatches them.
  void HandleEvent(const backend::Event& e);
  void HandleMouse(const backend::Event& e);
  void HandleMouseDown(TControl& target, TMouseButton button, const backend::Event& e,
                       gfx::Point p);
  void HandleMouseUp(TControl& target, TMouseButton button, const backend::Event& e, gfx::Point p);
  void HandleWheel(const backend::Event& e);
  void HandleKey(const backend::Event& e);
  // A key pressed: the control its characters go to next, or nullptr when the key was taken.
  TWinControl* HandleKeyDown(TWinControl* target, std::uint16_t key, TShiftState shift);
  void HandleCharacters(TWinControl* target, const backend::Event& e);
  // The focused control, or the form itself.
  TWinControl* KeyTarget();
  // A disabled window was clicked or activated: the message box that disables it comes forward.
  void BringModalForward();
  bool DispatchShortCut(TWinControl* target, TShortCut shortCut);
  bool IsDialogKeyFor(TWinControl* target, std::uint16_t key) const;
  void SetActive(bool active);
  // This window goes while it has the keyboard: the main window takes it back, so that the
  // field focused there is again, with or without a window manager to say where it goes.
  void HandActivationBack();
  // c is hidden, disabled or leaving the form: the focus and double-click state leave it.
  void DefocusControl(TControl* c);
  // Bounds as the back end reports them, not sent back to it.
  void SyncBounds(gfx::Rect r);
  void PaintDamaged();
  // Paints r (client coordinates) through the back end; false when the window's size changed
  // since the damage was taken.
  bool PaintBands(gfx::Rect r);
  // The parts of the client area the form shows in its colour alone, which the display fills
  // without any painting: inside the sunken edge of an MDI form's client area, around the
  // controls that lie there. (A form that paints more there must say so here.)
  std::vector<gfx::Rect> PlainArea() const;
  void ApplyPosition();
  void ApplyScaling();
  backend::ShowState BackendState() const;
  bool ActivatesOnShow() const;

  backend::WindowId handle_ = backend::kNoWindow;
  TFormBorderStyle borderStyle_ = bsSizeable;
  TPosition position_ = poDesigned;
  TWindowState windowState_ = wsNormal;
  TFormStyle formStyle_ = fsNormal;
  bool keyPreview_ = false;
  bool scaled_ = true;
  int pixelsPerInch_ = 96;
  int textHeight_ = 13;
  bool oldCreateOrder_ = false;
  bool shownOnce_ = false;
  bool modal_ = false;
  TModalResult modalResult_ = mrNone;
  bool active_ = false;
  bool keyboardCues_ = false;  // Alt was pressed in the window
  TWinControl* activeControl_ = nullptr;
  bool syncingBounds_ = false;  // bounds follow the back end: not sent back to it
  std::vector<TShortCutHandler*> shortCutHandlers_;
  std::vector<gfx::Rect> damage_;
  // The display has shown the window since it was last shown: painting before that is lost
  // (a window manager maps the window later) or repeated when the exposure comes.
  bool exposed_ = false;
  // Double-click detection: a second press within the time and distance on the same control.
  std::uint64_t lastClickTime_ = 0;
  gfx::Point lastClickPos_;
  TControl* lastClickControl_ = nullptr;
};
