#include "platform/controls/FloatingBarWindow.h"

#include <algorithm>
#include <string>

#include "platform/controls/ControlBar.h"
#include "platform/controls/DockableBar.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/Application.h"

COMANDOS_REGISTER_COMPONENT(TFloatingBarWindow, TCustomForm)

namespace {

// Without a line break find_first_of gives npos and substr keeps the whole text; "Tools\nMain"
// gives "Tools".
std::string FirstLine(const std::string& text) {
  return text.substr(0, text.find_first_of("\r\n"));
}

}  // namespace

TFloatingBarWindow::TFloatingBarWindow(TComponent* owner) : TCustomForm(owner) {
  SetBorderStyle(bsSizeToolWin);
  SetColor(gfx::clBtnFace);
}

TFloatingBarWindow::~TFloatingBarWindow() {
  if (Application) Application->DragDrop().Forget(*this);
  // The bar belongs to its form, which frees it.
  TControl* bar = bar_;
  bar_ = nullptr;
  if (bar && bar->Parent() == this) bar->SetParent(nullptr);
}

void TFloatingBarWindow::Float(TControl* bar, TControlBar* dockSite, gfx::Point barScreen) {
  TakeIn(bar, dockSite);
  const gfx::Point origin = BarOrigin();
  SetBounds(barScreen.x - origin.x, barScreen.y - origin.y, Width(), Height());
  Show();
}

void TFloatingBarWindow::FloatDragged(TControl* bar, TControlBar* dockSite, gfx::Point grab) {
  TakeIn(bar, dockSite);
  // The pointer keeps its place on the band, the frame's handle left out.
  const gfx::Point p =
      grab - gfx::Point{TControlBar::kGrabWidth, TControlBar::kFrameEdge} + BarOrigin();
  grab_ = {std::clamp(p.x, 0, std::max(0, Width() - 1)),
           std::clamp(p.y, 0, std::max(0, Height() - 1))};
  // Placed under the pointer before it shows.
  HandleNeeded();
  if (TCustomForm* from = dockSite ? dockSite->ParentForm() : nullptr) {
    gesture_ = Gesture::Move;
    BeginMove(*from);
  }
  Show();
}

void TFloatingBarWindow::TakeIn(TControl* bar, TControlBar* dockSite) {
  dockSite_ = dockSite;
  SetCaption(FirstLine(bar->Caption()));
  const gfx::Point origin = BarOrigin();
  sizedTo_ = {bar->Width() + ChromeSize().width, bar->Height() + ChromeSize().height};
  SetBounds(Left(), Top(), sizedTo_.width, sizedTo_.height);
  // Out of the bar area before it moves, which would count there as a band put elsewhere.
  bar->SetParent(this);
  bar->SetBounds(origin.x, origin.y, bar->Width(), bar->Height());
  bar_ = bar;
  FreeNotification(bar);
  if (auto* dockable = dynamic_cast<TDockableBar*>(bar)) dockable->DockedChanged(true);
  Realign();
}

void TFloatingBarWindow::BeginMove(TCustomForm& from) {
  Application->DragDrop().Start(from, this, grab_, *this);
}

gfx::Rect TFloatingBarWindow::CaptionRect() const {
  return {kFrame, kFrame, std::max(kFrame, Width() - kFrame), kFrame + kCaptionHeight - 1};
}

gfx::Rect TFloatingBarWindow::CloseBoxRect() const {
  const gfx::Rect caption = CaptionRect();
  return {caption.right - 13, caption.top + 1, caption.right - 1, caption.bottom - 1};
}

gfx::Size TFloatingBarWindow::MinimumSize() const {
  return {ChromeSize().width + 32, ChromeSize().height + 4};
}

void TFloatingBarWindow::CreateParams(backend::WindowParams& params) {
  // A resizable tool window, owned by the main window.
  TCustomForm::CreateParams(params);
  // It draws its caption itself, so that dragging that caption works alike with or without a
  // window manager.
  params.decorated = false;
  params.topmost = true;
  params.minSize = MinimumSize();
  // Wherever it is put, it keeps its caption, by which it is moved and docked, on the screen's
  // work area.
  params.captionInset = kFrame;
  params.captionHeight = kCaptionHeight;
}

void TFloatingBarWindow::Paint(gfx::Canvas& canvas) {
  const gfx::Rect all{0, 0, Width(), Height()};
  canvas.FillRect(all, gfx::clBtnFace);
  canvas.DrawEdge(all, gfx::Edge::Raised);
  const gfx::Rect caption = CaptionRect();
  const gfx::Rect box = CloseBoxRect();
  canvas.FillGradient(caption, gfx::clActiveCaption, gfx::clGradientActiveCaption);
  gfx::Font font = Font().Value();
  font.bold = true;
  const int textTop = caption.top + (caption.Height() - gfx::MetricsOf(font).height) / 2;
  // The text starts 2 pixels into the caption and ends 2 before the close box, hence the 4.
  canvas.DrawText(font, {caption.left + 2, textTop}, Caption(), gfx::clCaptionText,
                  std::max(0, box.left - caption.left - 4), gfx::TextOverflow::Ellipsis);
  canvas.FillRect(box, gfx::clBtnFace);
  canvas.DrawEdge(box, closeBoxDown_ ? gfx::Edge::Sunken : gfx::Edge::Raised);
  // The cross, two pixels thick, pushed in with the box while it is held down.
  const int push = closeBoxDown_ ? 1 : 0;
  const gfx::Point a{box.left + 3 + push, box.top + 3 + push};
  // The box is 12 wide, so n is 4: each stroke runs from 3 to 7 and its twin, one pixel to the
  // right, from 4 to 8.
  const int n = box.Width() - 8;
  for (int i = 0; i < 2; ++i) {
    canvas.Line({a.x + i, a.y}, {a.x + i + n, a.y + n}, gfx::clBtnText);
    canvas.Line({a.x + i + n, a.y}, {a.x + i, a.y + n}, gfx::clBtnText);
  }
}

unsigned TFloatingBarWindow::EdgesAt(gfx::Point p) const {
  unsigned edges = 0;
  if (p.x < kFrame) edges |= backend::kResizeLeft;
  if (p.x >= Width() - kFrame) edges |= backend::kResizeRight;
  if (p.y < kFrame) edges |= backend::kResizeTop;
  if (p.y >= Height() - kFrame) edges |= backend::kResizeBottom;
  return edges;
}

void TFloatingBarWindow::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft || gesture_ != Gesture::None) return;
  const gfx::Point p{x, y};
  if (CloseBoxRect().Contains(p)) {
    gesture_ = Gesture::CloseBox;
    closeBoxDown_ = true;
    Invalidate(CloseBoxRect());
  } else if (CaptionRect().Contains(p)) {
    gesture_ = Gesture::Move;
    grab_ = p;
  } else if (const unsigned edges = EdgesAt(p); edges != 0 && HandleAllocated()) {
    // The display resizes it until the button is released.
    gesture_ = Gesture::Resize;
    Application->Backend().BeginResize(Handle(), edges, p);
  }
}

void TFloatingBarWindow::MouseMove(TShiftState shift, int x, int y) {
  switch (gesture_) {
    case Gesture::Move:
      if (Application->DragDrop().Client() != this) BeginMove(*this);
      break;
    case Gesture::CloseBox:
      if (const bool down = CloseBoxRect().Contains({x, y}); down != closeBoxDown_) {
        closeBoxDown_ = down;
        Invalidate(CloseBoxRect());
      }
      break;
    case Gesture::Resize:  // the display's to do
    case Gesture::None:
      break;
  }
}

void TFloatingBarWindow::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft) return;
  const Gesture gesture = gesture_;
  gesture_ = Gesture::None;
  if (gesture == Gesture::CloseBox && closeBoxDown_) {
    closeBoxDown_ = false;
    Invalidate(CloseBoxRect());
    Close();
  }
}

void TFloatingBarWindow::CaptureLost() {
  // A move goes on as a drag, which holds the pointer itself.
  if (gesture_ == Gesture::Move && Application->DragDrop().Client() == this) return;
  gesture_ = Gesture::None;
  if (closeBoxDown_) {
    closeBoxDown_ = false;
    Invalidate(CloseBoxRect());
  }
}

void TFloatingBarWindow::DragMove(TCustomForm& form, gfx::Point pos, TShiftState shift) {
  // Ctrl keeps the bar floating over the bar area.
  if (!dockSite_ || !bar_ || (shift & ssCtrl) || dockSite_->ParentForm() != &form) return;
  const gfx::Point pointer = pos - dockSite_->FormOrigin();
  if (dockSite_->DockZoneContains(pointer)) Dock(pointer);
}

void TFloatingBarWindow::DragDrop(TCustomForm*, gfx::Point) {
  gesture_ = Gesture::None;
}

void TFloatingBarWindow::DragCancel() {
  gesture_ = Gesture::None;
}

void TFloatingBarWindow::Dock(gfx::Point pointer) {
  TControl* bar = bar_;
  TControlBar* site = dockSite_;
  // The pointer keeps its place on the bar, now on the band's frame round it. Held by the
  // caption above the bar, it holds the band by its middle, so the band docks in the row under
  // the pointer. The window follows the pointer, held at grab_.
  const gfx::Point onBar = grab_ - BarOrigin();
  const int frameHeight = bar->Height() + 2 * TControlBar::kFrameEdge;
  const gfx::Point grab{
      std::clamp(onBar.x + TControlBar::kGrabWidth, 0,
                 bar->Width() + TControlBar::kGrabWidth + TControlBar::kFrameEdge - 1),
      onBar.y < 0 ? frameHeight / 2
                  : std::clamp(onBar.y + TControlBar::kFrameEdge, 0, frameHeight - 1)};
  gesture_ = Gesture::None;
  Application->DragDrop().Forget(*this);
  RemoveFreeNotification(bar);
  bar_ = nullptr;
  site->DockBand(bar, pointer, grab);
  Hide();
  Release();
}

void TFloatingBarWindow::DoClose(TCloseAction& action) {
  // A bar that is not a TDockableBar, or no bar at all, gives a null cast and passes. The
  // exception comes before anything is hidden.
  if (auto* dockable = dynamic_cast<TDockableBar*>(bar_); dockable && !dockable->AllowHiding())
    throw EInvalidOperation(bar_->Name() + " does not allow hiding");
  TCustomForm::DoClose(action);
  if (action == caHide && bar_) {
    // Remembers that window and bar went together, so that AlignControls shows the window again
    // when the bar becomes visible.
    hiddenWithBar_ = true;
    bar_->Hide();
  }
}

// Also notices what others did to the bar: moved to another parent, it is given up; hidden or
// shown, it takes the window with it.
void TFloatingBarWindow::AlignControls(gfx::Rect&) {
  if (!bar_) return;
  if (bar_->Parent() != this) {
    LoseBar();
    return;
  }
  if (!bar_->Visible()) {
    if (Visible()) {
      hiddenWithBar_ = true;
      Hide();
    }
    return;
  }
  if (hiddenWithBar_) {
    hiddenWithBar_ = false;
    Show();
  }
  const gfx::Point origin = BarOrigin();
  const gfx::Size chrome = ChromeSize();
  if (gfx::Size{Width(), Height()} != sizedTo_)  // resized from outside: the bar takes the room
    bar_->SetBounds(origin.x, origin.y, Width() - chrome.width, Height() - chrome.height);
  else
    bar_->SetBounds(origin.x, origin.y, bar_->Width(), bar_->Height());
  // The bar may have settled on a size other than the one offered, so the window follows its
  // actual size. sizedTo_ is updated first: the alignment that SetBounds can set off then finds
  // both in agreement and goes no further.
  sizedTo_ = {bar_->Width() + chrome.width, bar_->Height() + chrome.height};
  if (sizedTo_ != gfx::Size{Width(), Height()})
    SetBounds(Left(), Top(), sizedTo_.width, sizedTo_.height);
}

void TFloatingBarWindow::LoseBar() {
  bar_ = nullptr;
  gesture_ = Gesture::None;
  Application->DragDrop().Forget(*this);
  Hide();
  Release();
}

void TFloatingBarWindow::Activate() {
  TCustomForm::Activate();
  // The bar's commands act on the main window's focused field: a click on the bar leaves the
  // activation, and so the keyboard focus, with the main window.
  TCustomForm* main = Application ? Application->MainForm() : nullptr;
  if (main && main != this && main->Visible() && main->Enabled() && main->HandleAllocated())
    Application->Backend().Activate(main->Handle());
}

void TFloatingBarWindow::Notification(TComponent* c, Operation op) {
  TCustomForm::Notification(c, op);
  if (op == Operation::Remove && c == bar_) LoseBar();
}
