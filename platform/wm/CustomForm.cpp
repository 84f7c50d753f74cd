#include "platform/wm/CustomForm.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <tuple>

#include "platform/backend/VirtualKeys.h"
#include "platform/core/Exception.h"
#include "platform/core/GlobalComponents.h"
#include "platform/core/PropertyTable.h"
#include "platform/core/TemporaryChange.h"
#include "platform/gfx/Font.h"
#include "platform/wm/Application.h"
#include "platform/wm/InputEvent.h"
#include "platform/wm/PopupMenuBase.h"
#include "platform/wm/ScreenScale.h"

namespace {

constexpr std::uint64_t kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;
// Pixels painted before they are presented, in a repaint of a large area: the size of the
// buffer a window is painted through.
constexpr int kBandArea = 1 << 16;

// The sunken edge around an MDI form's client area: two rings.
constexpr int kMDIEdgeWidth = 2;

// Beyond this many pieces, a work area crowded with controls is painted like the rest.
constexpr std::size_t kMaxPlainPieces = 64;

// What of rects lies outside hole: each rectangle that meets it leaves up to four pieces.
std::vector<gfx::Rect> Outside(const std::vector<gfx::Rect>& rects, gfx::Rect hole) {
  std::vector<gfx::Rect> parts;
  for (const gfx::Rect& r : rects) {
    const gfx::Rect h = r.Intersect(hole);
    if (h.IsEmpty()) {
      parts.push_back(r);
      continue;
    }
    for (const gfx::Rect& p :
         {gfx::Rect{r.left, r.top, r.right, h.top}, gfx::Rect{r.left, h.bottom, r.right, r.bottom},
          gfx::Rect{r.left, h.top, h.left, h.bottom}, gfx::Rect{h.right, h.top, r.right, h.bottom}})
      if (!p.IsEmpty()) parts.push_back(p);
  }
  return parts;
}

// Pieces one above the other with the same sides made one, so that cutting out many plain
// parts does not leave the rest painted and copied in slivers.
std::vector<gfx::Rect> Joined(std::vector<gfx::Rect> pieces) {
  std::ranges::sort(pieces, {},
                    [](const gfx::Rect& r) { return std::tuple(r.left, r.right, r.top); });
  std::vector<gfx::Rect> joined;
  for (const gfx::Rect& r : pieces) {
    if (!joined.empty() && joined.back().left == r.left && joined.back().right == r.right &&
        joined.back().bottom == r.top) {
      joined.back().bottom = r.bottom;
    } else {
      joined.push_back(r);
    }
  }
  return joined;
}

// With the member pointer as a template argument the lambdas need no captures, and one pair of
// templates serves every event registered below.
template <auto Member>
auto EventGetter() {
  return [](const TCustomForm& f) { return f.*Member; };
}
template <auto Member>
auto EventSetter() {
  return [](TCustomForm& f, TNotifyEvent e) { f.*Member = std::move(e); };
}

// Turns a missing application object into an exception instead of a null access. The destructor
// does not use it, because it must not throw.
backend::Backend& BackendOf() {
  if (!Application) throw EInvalidOperation("A window needs the application object");
  return Application->Backend();
}

// Also true when c is the container itself, so DefocusControl covers both a control and anything
// inside it.
bool IsWithin(const TControl* c, const TControl* container) {
  for (; c; c = c->Parent())
    if (c == container) return true;
  return false;
}

// Paints c and the children of c that meet damage (in c's coordinates). The canvas is already
// translated to c and clipped to it.
void PaintTree(TControl& c, gfx::Canvas& canvas, gfx::Rect damage) {
  c.Paint(canvas);
  auto* container = dynamic_cast<TWinControl*>(&c);
  if (!container) return;
  // Children are painted after their container and in list order, so the last one ends up on top.
  for (int i = 0; i < container->ControlCount(); ++i) {
    TControl* child = container->Controls(i);
    const gfx::Rect b = child->BoundsRect();
    if (!child->Visible() || !b.Intersects(damage)) continue;
    // Restores the translation and clip at the end of each pass, so one child's offset does not
    // carry over to the next.
    gfx::Canvas::Saved saved(canvas);
    canvas.Translate(b.left, b.top);
    canvas.IntersectClip({0, 0, b.Width(), b.Height()});
    // Damage moves into the child's coordinates: a left edge of 30 becomes 10 for a child at 20.
    PaintTree(*child, canvas, damage.Offset(-b.left, -b.top));
  }
}

std::uint32_t ButtonBit(TMouseButton b) {
  switch (b) {
    case TMouseButton::mbLeft:
      return ssLeft;
    case TMouseButton::mbRight:
      return ssRight;
    case TMouseButton::mbMiddle:
      return ssMiddle;
  }
  return 0;
}

constexpr TShiftState kModifiers = ssShift | ssCtrl | ssAlt;

}  // namespace

// Visible, ParentColor, ParentFont and Color are registered again with a form's own defaults.
// These must agree with what the constructor sets.
COMANDOS_REGISTER_COMPONENT(TCustomForm, TWinControl, [](PropertyTable<TCustomForm>& p) {
  p.Reference("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
  p.Enum<TFormBorderStyle>(
      "BorderStyle", bsSizeable,
      {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"},
      &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle);
  // The client size is the size here; read for descriptions that give it, never written.
  p.Integer("ClientHeight", std::nullopt, &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight)
      .StoredIf([](const TCustomForm&) { return false; });
  p.Integer("ClientWidth", std::nullopt, &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth)
      .StoredIf([](const TCustomForm&) { return false; });
  p.Color("Color", gfx::clBtnFace, &TCustomForm::Color, &TCustomForm::SetColor)
      .StoredIf([](const TCustomForm& f) { return !f.ParentColor(); });
  p.Boolean("ParentColor", false, &TCustomForm::ParentColor, &TCustomForm::SetParentColor);
  p.Boolean("ParentFont", false, &TCustomForm::ParentFont, &TCustomForm::SetParentFont);
  p.Enum<TFormStyle>("FormStyle", fsNormal, {"fsNormal", "fsMDIForm", "fsStayOnTop"},
                     &TCustomForm::FormStyle, &TCustomForm::SetFormStyle);
  p.Boolean("KeyPreview", false, &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview);
  p.Boolean("OldCreateOrder", std::nullopt, &TCustomForm::OldCreateOrder,
            &TCustomForm::SetOldCreateOrder);
  p.Integer("PixelsPerInch", std::nullopt, &TCustomForm::PixelsPerInch,
            &TCustomForm::SetPixelsPerInch);
  p.Enum<TPosition>("Position", poDesigned,
                    {"poDesigned", "poScreenCenter", "poMainFormCenter", "poOwnerFormCenter"},
                    &TCustomForm::Position, &TCustomForm::SetPosition);
  p.Boolean("Scaled", true, &TCustomForm::Scaled, &TCustomForm::SetScaled);
  p.Integer("TextHeight", std::nullopt, &TCustomForm::TextHeight, &TCustomForm::SetTextHeight);
  p.Boolean("Visible", false, &TCustomForm::Visible, &TCustomForm::SetVisible);
  p.Enum<TWindowState>("WindowState", wsNormal, {"wsNormal", "wsMinimized", "wsMaximized"},
                       &TCustomForm::WindowState, &TCustomForm::SetWindowState);
  p.Event("OnActivate", EventGetter<&TCustomForm::OnActivate>(),
          EventSetter<&TCustomForm::OnActivate>());
  p.Event("OnCreate", EventGetter<&TCustomForm::OnCreate>(), EventSetter<&TCustomForm::OnCreate>());
  p.Event("OnDeactivate", EventGetter<&TCustomForm::OnDeactivate>(),
          EventSetter<&TCustomForm::OnDeactivate>());
  p.Event("OnHide", EventGetter<&TCustomForm::OnHide>(), EventSetter<&TCustomForm::OnHide>());
  p.Event("OnResize", EventGetter<&TCustomForm::OnResize>(), EventSetter<&TCustomForm::OnResize>());
  p.Event("OnShow", EventGetter<&TCustomForm::OnShow>(), EventSetter<&TCustomForm::OnShow>());
})

TCustomForm::TCustomForm(TComponent* owner) : TWinControl(owner) {
  // A form starts hidden and follows no parent. The fields are written directly, which avoids the
  // setters' side effects before the form is registered.
  visible_ = false;
  color_ = gfx::clBtnFace;
  parentColor_ = false;
  parentFont_ = false;
  RegisterGlobalComponent(this);
  if (Application) Application->AddForm(this);
}

TCustomForm::~TCustomForm() {
  SetDestroying();
  if (active_) HandActivationBack();
  if (Application) Application->RemoveForm(this);
  if (handle_ != backend::kNoWindow && Application) Application->Backend().DestroyWindow(handle_);
  handle_ = backend::kNoWindow;
  DestroyControls();
  // The other components may reach back into the window while they die: free them while it is
  // still whole.
  DestroyComponents();
}

// Creates the window at the first need and does nothing afterwards, so callers may call it freely.
void TCustomForm::HandleNeeded() {
  if (handle_ != backend::kNoWindow) return;
  backend::WindowParams params;
  CreateParams(params);
  handle_ = BackendOf().CreateWindow(params);
}

void TCustomForm::CreateParams(backend::WindowParams& params) {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  const bool isMain = main == this;
  const bool toolWindow = borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin;
  params.kind = isMain       ? backend::WindowKind::Normal
                : toolWindow ? backend::WindowKind::Utility
                             : backend::WindowKind::Dialog;
  params.bounds = BoundsRect();
  params.title = Caption();
  if (main && !isMain) {
    // The owner must have a window before this one can name it, so the main form's is created now
    // if need be. ActivatesOnShow runs this function too and can therefore have the same effect.
    main->HandleNeeded();
    params.owner = main->Handle();
  }
  params.resizable = borderStyle_ == bsSizeable || borderStyle_ == bsSizeToolWin;
  params.decorated = borderStyle_ != bsNone;
  params.topmost = formStyle_ == fsStayOnTop;
}

// Builds the parameters only to learn the window kind, so an override of CreateParams that picks
// another kind also decides activation. Utility windows do not take it.
bool TCustomForm::ActivatesOnShow() const {
  backend::WindowParams params;
  const_cast<TCustomForm*>(this)->CreateParams(params);
  return params.kind == backend::WindowKind::Normal || params.kind == backend::WindowKind::Dialog;
}

backend::ShowState TCustomForm::BackendState() const {
  switch (windowState_) {
    case wsMaximized:
      return backend::ShowState::Maximized;
    case wsMinimized:
      return backend::ShowState::Minimized;
    case wsNormal:
      break;
  }
  return backend::ShowState::Normal;
}

void TCustomForm::SetWindowState(TWindowState v) {
  if (windowState_ == v) return;
  windowState_ = v;
  // While the form is hidden or loading the state is only recorded; SetVisible passes it on when
  // the window is shown.
  if (!HandleAllocated() || !Visible() || IsLoading()) return;
  backend::Backend& b = BackendOf();
  b.Show(handle_, BackendState(), v != wsMinimized && ActivatesOnShow());
  // The new state can change the window's size, so the bounds are read back at once.
  SyncBounds(b.Bounds(handle_));
}

void TCustomForm::SetFormStyle(TFormStyle v) {
  if (formStyle_ == v) return;
  formStyle_ = v;
  if (HandleAllocated()) BackendOf().SetTopmost(handle_, v == fsStayOnTop);
  Invalidate();
}

void TCustomForm::Show() {
  if (!Visible()) {
    SetVisible(true);
  } else if (HandleAllocated() && windowState_ != wsMinimized && ActivatesOnShow()) {
    BackendOf().Activate(handle_);
  }
}

void TCustomForm::PlacePopup(const TCustomForm* parent, gfx::Size size,
                             const backend::PopupPlacement& placement) {
  // The window is made at its size; where it goes is the back end's to say.
  TWinControl::SetBounds(Left(), Top(), size.width, size.height);
  HandleNeeded();
  backend::Backend& b = BackendOf();
  backend::PopupPlacement on = placement;
  backend::WindowId owner = backend::kNoWindow;
  if (parent && parent->HandleAllocated())
    owner = parent->Handle();
  else if (parent)  // not made yet: where it is to go stands for it
    on.anchor = on.anchor.Offset(parent->BoundsRect().TopLeft());
  b.PlacePopup(handle_, owner, size, on);
  SyncBounds(b.Bounds(handle_));
}

gfx::Point MapPoint(const TCustomForm* from, const TCustomForm* to, gfx::Point p) {
  const gfx::Point origin = from ? from->BoundsRect().TopLeft() : gfx::Point{};
  return p + origin - (to ? to->BoundsRect().TopLeft() : gfx::Point{});
}

gfx::Point MapPoint(const TControl& from, const TControl& to, gfx::Point p) {
  return MapPoint(from.ParentForm(), to.ParentForm(), p + from.FormOrigin()) - to.FormOrigin();
}

void TCustomForm::Hide() {
  SetVisible(false);
}

void TCustomForm::SetVisible(bool v) {
  // A form whose description says it is visible shows once it has finished loading.
  if (IsLoading()) {
    visible_ = v;
    return;
  }
  if (visible_ == v) return;
  if (Application) Application->ControlsChanged();
  backend::Backend& b = BackendOf();
  if (v) {
    HandleNeeded();
    if (!shownOnce_) {
      shownOnce_ = true;
      ApplyPosition();
    }
    visible_ = true;
    exposed_ = false;
    DoShow();
    b.Show(handle_, BackendState(), windowState_ != wsMinimized && ActivatesOnShow());
    SyncBounds(b.Bounds(handle_));
    Invalidate();
  } else {
    if (Application) Application->ControlGone(this, false);
    const bool wasActive = active_;
    if (active_) SetActive(false);
    visible_ = false;
    damage_.clear();
    // A modal box gives the keyboard back to the window it came from itself.
    if (wasActive && !modal_) HandActivationBack();
    if (HandleAllocated()) b.Hide(handle_);
    DoHide();
  }
}

void TCustomForm::SetEnabled(bool v) {
  // A window's controls do not look disabled while the window is: no repaint.
  if (enabled_ == v) return;
  enabled_ = v;
  if (Application) Application->ActionsChanged();
  if (!v && Application) {
    TControl* capture = Application->CaptureControl();
    if (capture && capture->ParentForm() == this) Application->CancelCapture();
  }
}

void TCustomForm::ApplyPosition() {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  TCustomForm* center = nullptr;
  switch (position_) {
    case poDesigned:
      return;
    case poScreenCenter:
      break;
    case poMainFormCenter:
      center = main;
      break;
    case poOwnerFormCenter:
      center = dynamic_cast<TCustomForm*>(Owner());
      if (!center) center = main;
      break;
  }
  const bool onForm = center && center != this && center->Visible() && center->HandleAllocated();
  backend::Backend& b = BackendOf();
  b.CenterWindow(handle_, onForm ? center->Handle() : backend::kNoWindow);
  SyncBounds(b.Bounds(handle_));
}

void TCustomForm::SetBounds(int left, int top, int width, int height) {
  TWinControl::SetBounds(left, top, width, height);
  // While SyncBounds runs, the bounds come from the back end and must not be sent back to it.
  if (!HandleAllocated() || syncingBounds_) return;
  backend::Backend& b = BackendOf();
  // Sends BoundsRect rather than the arguments, so negative sizes have already become 0.
  b.SetBounds(handle_, BoundsRect());
  // A maximized window keeps the screen; the bounds set are those restoring gives back.
  SyncBounds(b.Bounds(handle_));
}

void TCustomForm::SyncBounds(gfx::Rect r) {
  if (r.IsEmpty() && r.left == 0 && r.top == 0) return;  // the back end does not know the window
  const TemporaryChange syncing(syncingBounds_, true);
  TWinControl::SetBounds(r.left, r.top, r.Width(), r.Height());
}

void TCustomForm::Resize() {
  TWinControl::Resize();
  OnResize(this);
}

// Replaces the inherited repaint, as the caption appears in the window's title and not in the
// client area. Without a window, CreateParams supplies the title later.
void TCustomForm::TextChanged() {
  if (HandleAllocated()) BackendOf().SetTitle(handle_, Caption());
}

TModalResult TCustomForm::ShowModal() {
  if (Visible() || modal_) throw EInvalidOperation("Cannot make a visible window modal");
  if (!Application) throw EInvalidOperation("A window needs the application object");
  TApplication& app = *Application;
  TCustomForm* previous = app.ActiveForm();
  const std::uint64_t quitsBefore = app.quitsTaken_;
  std::vector<TCustomForm*> disabled = app.DisableTaskWindows(this);
  modal_ = true;
  modalResult_ = mrNone;
  auto finish = [&] {
    modal_ = false;
    if (Visible()) Hide();
    app.EnableTaskWindows(disabled);
    if (previous && app.HasForm(previous) && previous->Visible() && previous->HandleAllocated())
      app.Backend().Activate(previous->Handle());
  };
  try {
    Show();
    while (modalResult_ == mrNone) {
      app.HandleMessage();
      // A quit request taken while the box is up ends it; one that came before (a box shown
      // during shutdown) does not, unless another comes: the display is gone, or the session
      // ends again.
      if (app.quitsTaken_ != quitsBefore) {
        modalResult_ = mrCancel;
        break;
      }
      if (modalResult_ == mrNone) continue;
      bool close = CloseQuery();
      if (close) {
        TCloseAction action = caHide;
        DoClose(action);
        close = action != caNone;
      }
      if (!close) modalResult_ = mrNone;
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return modalResult_;
}

void TCustomForm::Close() {
  if (modal_) {
    // The loop in ShowModal sees the result and asks CloseQuery itself; asking here as well would
    // put the question twice.
    modalResult_ = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  // For the main form any action but caNone ends the program, whether it says hide, minimize or
  // free.
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide:
      Hide();
      break;
    case caMinimize:
      SetWindowState(wsMinimized);
      break;
    case caFree:
      Release();
      break;
    case caNone:
      break;
  }
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  if (OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

void TCustomForm::Release() {
  if (!Application) return;
  TApplication* app = Application;
  // Deletion is posted, so an event handler of this form that is still running can finish first.
  // The check in the posted call avoids a second delete if the form has been freed by then.
  app->Post([app, this] {
    if (app->HasForm(this)) delete this;
  });
}

bool TCustomForm::Active() const {
  return active_;
}

void TCustomForm::SetActive(bool active) {
  if (active_ == active) return;
  // Set before any focus change, because SetActiveControl reports focus only for an active form.
  active_ = active;
  if (Application) Application->SetActiveForm(this, active);
  if (active) {
    // An MDI frame keeps the focus itself; other windows give it to their first control.
    if (!activeControl_ && formStyle_ != fsMDIForm) {
      if (TWinControl* first = FindNextControl(nullptr, true, true)) {
        SetActiveControl(first);
        Activate();
        // SetActiveControl has already reported the focus change, so falling through would report
        // it twice.
        return;
      }
    }
    (activeControl_ ? activeControl_ : this)->FocusChanged(true);
    Activate();
  } else {
    (activeControl_ ? activeControl_ : this)->FocusChanged(false);
    Deactivate();
  }
}

void TCustomForm::HandActivationBack() {
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  if (main && main != this && !main->IsDestroying() && main->Visible() && main->Enabled() &&
      main->HandleAllocated())
    Application->Backend().Activate(main->Handle());
}

void TCustomForm::SetActiveControl(TWinControl* c) {
  // A null activeControl_ stands for the form itself holding the focus.
  if (c == this) c = nullptr;
  if (c == activeControl_) return;
  if (c && c->ParentForm() != this)
    throw EInvalidOperation("A control of another window cannot be this window's active control");
  // Before the form is shown the choice is only recorded, without enter, exit or focus calls.
  if (IsLoading() || !Visible()) {
    activeControl_ = c;
    return;
  }
  TWinControl* old = activeControl_;
  // Exits run from the old control outwards and stop at the first container that also holds the
  // new one. Moving from an edit in panel A to one in panel B leaves the edit, then A; within A,
  // only the edit is left.
  for (TWinControl* x = old; x && x != this && !(c && x->ContainsControl(c)); x = x->Parent())
    x->DoExit();
  // Changed after the exits, so exit handlers still see the old control as active.
  activeControl_ = c;
  if (active_) {
    (old ? old : this)->FocusChanged(false);
    (c ? c : this)->FocusChanged(true);
  }
  std::vector<TWinControl*> entered;
  for (TWinControl* x = c; x && x != this && !(old && x->ContainsControl(old)); x = x->Parent())
    entered.push_back(x);
  // Containers were collected from the inside out; going backwards enters the outermost first.
  for (auto it = entered.rbegin(); it != entered.rend(); ++it) (*it)->DoEnter();
}

// Drops the references to c or anything inside it when c is hidden, disabled or removed. The focus
// falls back to the form itself; no other control is chosen and no exit handlers run.
void TCustomForm::DefocusControl(TControl* c) {
  if (activeControl_ && IsWithin(activeControl_, c)) {
    TWinControl* old = activeControl_;
    activeControl_ = nullptr;
    // A form that is going shows nothing any more.
    if (active_ && !IsDestroying()) {
      // A control being destroyed is not told that it lost the focus.
      if (!old->IsDestroying()) old->FocusChanged(false);
      FocusChanged(true);
    }
  }
  // The remembered click target would otherwise dangle once the control is freed.
  if (lastClickControl_ && IsWithin(lastClickControl_, c)) lastClickControl_ = nullptr;
}

void TCustomForm::AddShortCutHandler(TShortCutHandler* handler) {
  // A handler is listed once however often it is added, so a single removal is enough.
  if (std::find(shortCutHandlers_.begin(), shortCutHandlers_.end(), handler) ==
      shortCutHandlers_.end())
    shortCutHandlers_.push_back(handler);
}

void TCustomForm::RemoveShortCutHandler(TShortCutHandler* handler) {
  std::erase(shortCutHandlers_, handler);
}

bool TCustomForm::IsShortCut(TShortCut shortCut) {
  // Works on a copy because a handler may add or remove handlers while it runs. The lookup in the
  // live list skips those removed meanwhile; those added are first asked next time.
  std::vector<TShortCutHandler*> handlers = shortCutHandlers_;
  for (TShortCutHandler* h : handlers) {
    if (std::find(shortCutHandlers_.begin(), shortCutHandlers_.end(), h) == shortCutHandlers_.end())
      continue;  // removed by an earlier handler
    if (h->IsShortCut(shortCut)) return true;
  }
  return false;
}

void TCustomForm::InvalidateRect(gfx::Rect r) {
  if (!Visible() || IsDestroying()) return;
  r = r.Intersect({0, 0, Width(), Height()});
  if (r.IsEmpty()) return;
  // Overlapping damage is painted once: merge until no rectangle meets another.
  for (bool merged = true; merged;) {
    merged = false;
    for (auto it = damage_.begin(); it != damage_.end(); ++it) {
      if (it->Intersects(r)) {
        // The grown rectangle may now meet one that was already passed, so the scan starts over.
        // With {0, 0, 10, 10} and {20, 0, 30, 10} listed, adding {5, 0, 25, 10} first gives {0, 0,
        // 25, 10}, which then takes in the second to give {0, 0, 30, 10}.
        r = r.Union(*it);
        damage_.erase(it);
        merged = true;
        break;
      }
    }
  }
  damage_.push_back(r);
  // Many scattered pieces cost more to track than to paint as one.
  constexpr std::size_t kMaxPieces = 8;
  // The ninth separate piece turns the list into one rectangle around them all.
  if (damage_.size() > kMaxPieces) {
    gfx::Rect all;
    for (const gfx::Rect& d : damage_) all = all.Union(d);
    damage_.assign(1, all);
  }
}

void TCustomForm::PaintDamaged() {
  if (damage_.empty() || !HandleAllocated() || !exposed_) return;
  std::vector<gfx::Rect> rects;
  rects.swap(damage_);
  backend::Backend& b = BackendOf();
  const gfx::Size size = b.Bounds(handle_).GetSize();
  const gfx::Rect client{0, 0, size.width, size.height};
  const std::vector<gfx::Rect> plain = PlainArea();
  gfx::Pixel plainPixel = 0;
  gfx::PixelOf(Color(), plainPixel);
  for (gfx::Rect r : rects) {
    r = r.Intersect(client);
    if (r.IsEmpty()) continue;
    std::vector<gfx::Rect> painted = {r};
    for (const gfx::Rect& p : plain) {
      const gfx::Rect filled = r.Intersect(p);
      if (filled.IsEmpty()) continue;
      b.Fill(handle_, filled, plainPixel);
      painted = Outside(painted, filled);
    }
    for (const gfx::Rect& part : Joined(std::move(painted)))
      if (!PaintBands(part)) return;
  }
}

bool TCustomForm::PaintBands(gfx::Rect r) {
  // Band by band through the back end's buffer, each band shown as soon as it is painted, so
  // that the display copies one band while the next is painted.
  backend::Backend& b = BackendOf();
  const int rows = (kBandArea + r.Width() - 1) / r.Width();
  for (int top = r.top; top < r.bottom; top += rows) {
    const gfx::Rect band{r.left, top, r.right, std::min(r.bottom, top + rows)};
    const gfx::PixelView view = b.Surface(handle_, band);
    if (view.width < band.Width() || view.height < band.Height()) return false;  // resized since
    gfx::Canvas canvas(view);
    canvas.Translate(-band.left, -band.top);
    canvas.SetLineWidth(ScreenScaled(1));
    PaintTree(*this, canvas, band);
    b.Present(handle_);
  }
  return true;
}

std::vector<gfx::Rect> TCustomForm::PlainArea() const {
  gfx::Pixel unused;
  if (formStyle_ != fsMDIForm || !gfx::PixelOf(Color(), unused)) return {};
  std::vector<gfx::Rect> plain = {MDIClientRect().Inflate(-kMDIEdgeWidth, -kMDIEdgeWidth)};
  for (int i = 0; i < ControlCount(); ++i) {
    const TControl* c = Controls(i);
    if (!c->Visible()) continue;
    plain = Outside(plain, c->BoundsRect());
    if (plain.size() > kMaxPlainPieces) return {};
  }
  std::erase_if(plain, [](const gfx::Rect& p) { return p.IsEmpty(); });
  return plain;
}

void TCustomForm::PaintArea(gfx::Canvas& canvas, gfx::Rect area) {
  gfx::Canvas::Saved saved(canvas);
  canvas.IntersectClip(area);
  PaintTree(*this, canvas, area);
}

void TCustomForm::Paint(gfx::Canvas& canvas) {
  TWinControl::Paint(canvas);
  if (formStyle_ == fsMDIForm) {
    const gfx::Rect client = MDIClientRect();
    // Drawn after the inherited painting, so the edge lies on top of the background.
    if (!client.IsEmpty()) canvas.DrawEdge(client, gfx::Edge::Sunken);
  }
}

void TCustomForm::Loaded() {
  TWinControl::Loaded();
  // Scaling comes before showing, so the window appears with its final layout.
  ApplyScaling();
  if (visible_) {
    // The flag was only recorded during loading. It is cleared so that SetVisible(true) sees a
    // change and really shows the form; loading must be over by now, or it would be recorded
    // again.
    visible_ = false;
    SetVisible(true);
  }
}

void TCustomForm::ApplyScaling() {
  if (!scaled_ || !Application || pixelsPerInch_ <= 0) return;
  const int dpi = Application->Backend().Dpi();
  if (dpi <= 0 || dpi == pixelsPerInch_) return;
  // From 96 to 120 dots per inch, a font height of -12 becomes -15.
  Font().SetHeight(MulDiv(Font().Height(), dpi, pixelsPerInch_));
  // Recording the new resolution makes a second call do nothing.
  pixelsPerInch_ = dpi;
  const int textHeight = gfx::MetricsOf(Font().Value()).height;
  if (textHeight_ <= 0 || textHeight <= 0 || textHeight == textHeight_) return;
  // The controls follow the character height; the window keeps its stored size.
  DisableAlign();
  // Aligning is off while the children change one by one, so a half-scaled layout is not used.
  // They scale by the ratio of measured to stored text height: at 16 to 13, a left edge of 26
  // becomes 32.
  std::vector<TControl*> children = ControlList();
  for (TControl* c : children) c->ChangeScale(textHeight, textHeight_);
  EnableAlign();
  textHeight_ = textHeight;
}

void TCustomForm::GetAccessibleInfo(TAccessibleInfo& info) const {
  using namespace accessible_state;
  TWinControl::GetAccessibleInfo(info);
  info.role = TAccessibleRole::Frame;
  info.name = Caption();
  info.states &= ~(kFocusable | kFocused);
  if (Active()) info.states |= kActive;
  if (modal_) info.states |= kModal;
}

std::vector<TComponent*> TCustomForm::GetChildren(TComponent* root) const {
  std::vector<TComponent*> children = TWinControl::GetChildren(root);
  if (root != this) return children;
  // When the form is the root, components that are neither controls nor children of another
  // component are added here, since the parent relation would not reach them.
  for (TComponent* c : Components())
    if (!dynamic_cast<TControl*>(c) && !c->GetParentComponent()) children.push_back(c);
  return children;
}

bool TCustomForm::DialogKey(std::uint16_t key, TShiftState shift) {
  const TShiftState mods = shift & kModifiers;
  switch (key) {
    case vk::kTab:
      // Ctrl+Tab and Alt+Tab are not navigation and go on to the inherited handling.
      if (mods & (ssCtrl | ssAlt)) break;
      SelectNext(activeControl_, !(mods & ssShift), true);
      return true;
    case vk::kLeft:
    case vk::kRight:
    case vk::kUp:
    case vk::kDown:
      if (!activeControl_ || mods) break;
      // Arrows start from the active control's own container, whereas Tab searches from the form.
      // With a modifier held, or no active control, they are left alone.
      activeControl_->Parent()->SelectNext(activeControl_, key == vk::kRight || key == vk::kDown,
                                           false);
      return true;
    default:
      break;
  }
  return TWinControl::DialogKey(key, shift);
}

bool TCustomForm::IsDialogKeyFor(TWinControl* target, std::uint16_t key) const {
  // The form claims no keys for itself, so navigation works while no control has the focus.
  const TWantKeys want = target == this ? 0 : target->WantsKeys();
  switch (key) {
    case vk::kTab:
      return !(want & wkTab);
    case vk::kLeft:
    case vk::kRight:
    case vk::kUp:
    case vk::kDown:
      return !(want & wkArrows);
    case vk::kReturn:
    case vk::kEscape:
      return !(want & wkAllKeys);
    default:
      return false;
  }
}

bool TCustomForm::DispatchShortCut(TWinControl* target, TShortCut shortCut) {
  // The nearest commands win: popup menus from the target outwards, then this form's handlers,
  // then the main form's. A disabled main form is not asked.
  for (TControl* c = target; c; c = c->Parent())
    if (c->PopupMenu() && c->PopupMenu()->IsShortCut(shortCut)) return true;
  if (IsShortCut(shortCut)) return true;
  // Keys typed in another window still reach the main window's commands.
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  return main && main != this && main->Enabled() && main->IsShortCut(shortCut);
}

void TCustomForm::HandleEvent(const backend::Event& e) {
  using backend::EventType;
  switch (e.type) {
    case EventType::Expose:
      exposed_ = true;
      InvalidateRect(e.rect);
      break;
    case EventType::Configure:
      SyncBounds(e.rect);
      break;
    case EventType::StateChanged:
      windowState_ = e.state == backend::ShowState::Maximized   ? wsMaximized
                     : e.state == backend::ShowState::Minimized ? wsMinimized
                                                                : wsNormal;
      break;
    case EventType::CloseRequest:
      Close();
      break;
    case EventType::Activated:
      SetActive(true);
      // Clicking a window that a message box disables brings the box back to the front.
      if (!Enabled()) BringModalForward();
      break;
    case EventType::Deactivated:
      SetActive(false);
      break;
    case EventType::KeyDown:
    case EventType::KeyUp:
      HandleKey(e);
      break;
    case EventType::MouseMove:
    case EventType::MouseDown:
    case EventType::MouseUp:
      HandleMouse(e);
      break;
    default:
      break;
  }
}

namespace {

// The controls that draw an accelerator, and the page controls whose hidden pages do, paint
// again.
void InvalidateAccelerators(TWinControl& container) {
  for (TControl* c : container.ControlList()) {
    if (gfx::AcceleratorOf(c->Caption()) != 0) {
      if (c->Visible())
        c->Invalidate();
      else
        container.Invalidate();
    }
    if (auto* inner = dynamic_cast<TWinControl*>(c)) InvalidateAccelerators(*inner);
  }
}

}  // namespace

bool TCustomForm::ShowAccelerators() const {
  return keyboardCues_ || (Application && Application->Backend().UnderlineAccessKeys());
}

void TCustomForm::BringModalForward() {
  if (!Application) return;
  if (TCustomForm* modal = Application->TopModalForm(); modal && modal->HandleAllocated())
    Application->Backend().Activate(modal->Handle());
}

TWinControl* TCustomForm::KeyTarget() {
  return activeControl_ ? activeControl_ : this;
}

void TCustomForm::HandleKey(const backend::Event& e) {
  if (!Enabled() || !Visible()) return;
  if (e.type == backend::EventType::KeyDown && e.key == vk::kMenu && !keyboardCues_) {
    const bool shown = ShowAccelerators();
    keyboardCues_ = true;
    if (!shown) InvalidateAccelerators(*this);
  }
  TWinControl* target = KeyTarget();
  if (e.type == backend::EventType::KeyUp) {
    std::uint16_t key = e.key;
    if (keyPreview_ && target != this) KeyUp(key, e.shift);
    if (key) target->KeyUp(key, e.shift);
    return;
  }
  if (e.key != 0 && !(target = HandleKeyDown(target, e.key, e.shift))) return;
  if (!e.text.empty()) HandleCharacters(target, e);
}

TWinControl* TCustomForm::HandleKeyDown(TWinControl* target, std::uint16_t key, TShiftState shift) {
  if (DispatchShortCut(target, ShortCutOf(key, shift))) return nullptr;
  const TShiftState mods = shift & kModifiers;
  if (key == vk::kApps || (key == vk::kF10 && mods == ssShift)) {
    const gfx::Point at = target->ClientToScreen({0, 0});
    for (TControl* c = target; c; c = c->Parent())
      if (c->ContextPopup(at)) break;
    return nullptr;
  }
  if (IsDialogKeyFor(target, key) && DialogKey(key, shift)) return nullptr;
  if (keyPreview_ && target != this) {
    KeyDown(key, shift);
    if (!key) return nullptr;
  }
  target->KeyDown(key, shift);
  if (!key) return nullptr;
  target = KeyTarget();  // the handler may have moved the focus
  // With no window manager running Alt+F4 reaches the program; it closes the window as the
  // manager's close box would.
  if (key == vk::kF4 && mods == ssAlt) {
    Close();
    return nullptr;
  }
  // Alt+letter: the accelerators of captions.
  const bool letterOrDigit = (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
  if (letterOrDigit && mods == ssAlt && DialogChar(key, shift)) return nullptr;
  return target;
}

void TCustomForm::HandleCharacters(TWinControl* target, const backend::Event& e) {
  // A plain character may be an accelerator when the focused control takes no characters.
  const unsigned char first = static_cast<unsigned char>(e.text[0]);
  if (!(target != this && (target->WantsKeys() & wkChars)) && e.text.size() == 1 && first >= 0x20 &&
      first < 0x7F) {
    char32_t ch = first >= 'a' && first <= 'z' ? first - 'a' + 'A' : first;
    if (DialogChar(ch, e.shift)) return;
  }
  if (keyPreview_ && target != this) KeyPress(e.text);
  target->KeyPress(e.text);
}

void TCustomForm::HandleWheel(const backend::Event& e) {
  // The wheel goes to the control under the pointer, not the focused one, and climbs until a
  // control uses it. The point is worked out anew for each control on the way.
  TControl* hit = ControlAtPos(e.pos, false, true);
  const int delta = e.button == backend::MouseButton::WheelUp ? 120 : -120;
  for (TControl* c = hit ? hit : this; c; c = c->Parent()) {
    const gfx::Point p = e.pos - c->FormOrigin();
    if (c->MouseWheel(e.shift, delta, p.x, p.y)) return;
  }
}

void TCustomForm::HandleMouse(const backend::Event& e) {
  if (!Application) return;
  TApplication& app = *Application;
  if (!Enabled() || !Visible()) {
    if (e.type == backend::EventType::MouseDown) BringModalForward();
    return;
  }
  if (e.button == backend::MouseButton::WheelUp || e.button == backend::MouseButton::WheelDown) {
    if (e.type == backend::EventType::MouseDown) HandleWheel(e);
    return;
  }
  TControl* hit = ControlAtPos(e.pos, false, true);
  TControl* target = app.CaptureControl() ? app.CaptureControl() : hit ? hit : this;
  const gfx::Point p = target->ParentForm() == this ? e.pos - target->FormOrigin()
                                                    : target->ScreenToClient(e.screenPos);
  const TMouseButton button = MouseButtonOf(e.button);
  switch (e.type) {
    case backend::EventType::MouseMove:
      target->MouseMove(e.shift, p.x, p.y);
      break;
    case backend::EventType::MouseDown:
      HandleMouseDown(*target, button, e, p);
      break;
    case backend::EventType::MouseUp:
      HandleMouseUp(*target, button, e, p);
      break;
    default:
      break;
  }
}

void TCustomForm::HandleMouseDown(TControl& target, TMouseButton button, const backend::Event& e,
                                  gfx::Point p) {
  TApplication& app = *Application;
  if (!app.CaptureControl()) app.SetImplicitCapture(&target);
  const std::uint64_t now = e.timeMs ? e.timeMs : app.Backend().NowMs();
  const bool doubleClick = button == TMouseButton::mbLeft && &target == lastClickControl_ &&
                           now - lastClickTime_ <= kDoubleClickMs &&
                           std::abs(e.pos.x - lastClickPos_.x) <= kDoubleClickDistance &&
                           std::abs(e.pos.y - lastClickPos_.y) <= kDoubleClickDistance;
  if (doubleClick) {
    lastClickControl_ = nullptr;  // a third press starts over
    target.DblClick();
    target.MouseDown(button, e.shift | ssDouble, p.x, p.y);
    return;
  }
  if (button == TMouseButton::mbLeft) {
    lastClickControl_ = &target;
    lastClickTime_ = now;
    lastClickPos_ = e.pos;
  }
  target.MouseDown(button, e.shift, p.x, p.y);
}

void TCustomForm::HandleMouseUp(TControl& target, TMouseButton button, const backend::Event& e,
                                gfx::Point p) {
  target.MouseUp(button, e.shift, p.x, p.y);
  if ((e.shift & (ssLeft | ssRight | ssMiddle) & ~ButtonBit(button)) == 0)
    Application->ReleaseImplicitCapture();
  // The context menu opens when the right button comes up over a control of this window
  // (looked up again: the release may have changed what is there).
  if (button == TMouseButton::mbRight && gfx::Rect{0, 0, Width(), Height()}.Contains(e.pos)) {
    TControl* under = ControlAtPos(e.pos, false, true);
    for (TControl* c = under ? under : this; c; c = c->Parent())
      if (c->ContextPopup(e.screenPos)) break;
  }
}
