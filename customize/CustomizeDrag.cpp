#include "customize/CustomizeDrag.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "customize/CustomizeFrm.h"
#include "layout/ActionClients.h"
#include "layout/ActionControl.h"
#include "layout/ActionMainMenuBar.h"
#include "layout/ActionPopupMenu.h"
#include "layout/ActionToolBar.h"
#include "layout/CustomActionBar.h"
#include "layout/MenuSession.h"
#include "platform/backend/VirtualKeys.h"
#include "platform/controls/ListBox.h"
#include "platform/gfx/Font.h"
#include "platform/wm/Application.h"

namespace {

TCustomizeDrag* active = nullptr;

// The drag image sits below and right of the pointer, clear of the arrow and of what lies
// under the pointer.
constexpr gfx::Point kImageOffset{12, 18};
constexpr int kPaddingX = 4;
constexpr int kPaddingY = 2;

gfx::Rect ScreenRectOf(const TControl& c) {
  const gfx::Point origin = c.ClientToScreen({0, 0});
  return gfx::Rect::FromXYWH(origin.x, origin.y, c.Width(), c.Height());
}

// Whether the pointer at screen is over c, as far as c's window shows it.
bool Over(const TControl& c, gfx::Point screen) {
  const TCustomForm* form = c.ParentForm();
  return c.Showing() && form && form->BoundsRect().Contains(screen) &&
         ScreenRectOf(c).Contains(screen);
}

// The open menus, the deepest first.
std::vector<TActionPopupMenu*> OpenMenus() {
  std::vector<TActionPopupMenu*> menus;
  if (!TMenuSession::Active()) return menus;
  const TMenuSession& session = TMenuSession::Current();
  for (int level = session.MenuCount() - 1; level >= 0; --level)
    if (TActionMenuWindow* window = session.Menu(level); window && window->Visible())
      menus.push_back(&window->Menu());
  return menus;
}

bool IsMenuBar(const TCustomActionBar& bar) {
  return dynamic_cast<const TActionMainMenuBar*>(&bar) != nullptr;
}

bool IsHeading(const TActionClientItem* item) {
  return item && !item->Action() && !item->Separator() && item->HasItems();
}

// Whether heading's menu is the one open from bar.
bool MenuOpenFor(const TCustomActionBar& bar, const TCustomActionControl* heading) {
  if (!TMenuSession::Active()) return false;
  const TMenuSession& session = TMenuSession::Current();
  return &session.Root() == &bar && session.Heading() == heading && session.MenuCount() > 0;
}

// The customize-mode selection goes to item on bar alone.
void Select(TCustomizeFrm& dialog, TCustomActionBar& bar, TActionClientItem* item) {
  for (TCustomActionBar* other : dialog.ListedBars())
    if (other != &bar) other->SetSelectedItem(nullptr);
  for (TActionPopupMenu* menu : OpenMenus())
    if (menu != &bar) menu->SetSelectedItem(nullptr);
  bar.SetSelectedItem(item);
}

}  // namespace

TCustomizeDrag* TCustomizeDrag::Active() {
  return active;
}

void TCustomizeDrag::Start(TCustomizeFrm& dialog, TDragPayload payload) {
  if (!Application) return;
  if (active) active->Cancel();
  new TCustomizeDrag(dialog, std::move(payload), Application->Backend().PointerPosition(), true);
}

void TCustomizeDrag::BarPressed(TCustomizeFrm& dialog, TCustomActionBar& bar,
                                TActionClientItem* item, TMouseButton button,
                                gfx::Point clientPos) {
  if (!Application) return;
  if (active) active->Cancel();
  Select(dialog, bar, item);
  if (!item || button != TMouseButton::mbLeft) return;
  // A heading of the menu bar opens its menu, so that what is in it can be edited too.
  if (IsHeading(item) && IsMenuBar(bar)) {
    if (TCustomActionControl* heading = bar.FindItemControl(item); !MenuOpenFor(bar, heading))
      TMenuSession::Start(bar, heading, true, false);
  }
  if (!CanDragItem(*item)) return;
  TDragPayload payload;
  payload.kind = TDragPayload::Item;
  payload.item = item;
  new TCustomizeDrag(dialog, std::move(payload), bar.ClientToScreen(clientPos), false);
}

TCustomizeDrag::TCustomizeDrag(TCustomizeFrm& dialog, TDragPayload payload, gfx::Point pressScreen,
                               bool dragging)
    : TCustomForm(Application),
      dialog_(&dialog),
      payload_(std::move(payload)),
      pressScreen_(pressScreen),
      dragging_(dragging) {
  active = this;
  SetBorderStyle(bsNone);
  SetColor(gfx::clInfoBk);
  Font().SetColor(gfx::clInfoText);
  SetCaption(gfx::StripAccelerator(payload_.Text()));
  const gfx::FontMetrics m = gfx::MetricsOf(Font().Value());
  SetBounds(0, 0, std::max(m.height, gfx::TextWidth(Font().Value(), Caption())) + 2 * kPaddingX,
            m.height + 2 * kPaddingY);
  HookEvents();
  if (dragging_) {
    PlaceImage(pressScreen_);
    Show();
  }
  HoldPointer();
  if (dragging_) PointerAt(pressScreen_);
}

TCustomizeDrag::~TCustomizeDrag() {
  if (active == this) active = nullptr;
}

void TCustomizeDrag::CreateParams(backend::WindowParams& params) {
  TCustomForm::CreateParams(params);
  params.kind = backend::WindowKind::Tooltip;
  params.decorated = false;
  params.resizable = false;
  params.topmost = true;
}

void TCustomizeDrag::Notification(TComponent* c, Operation op) {
  TCustomForm::Notification(c, op);
  // An open menu closes, or a bar goes, under the drag.
  if (op == Operation::Remove && c == target_.bar) target_ = {};
}

void TCustomizeDrag::HookEvents() {
  hook_ = Application->AddMessageHook([this](const backend::Event& e) { return HandleEvent(e); });
}

void TCustomizeDrag::HoldPointer() {
  if (TMenuSession::Active()) return;
  // Shown, the window takes the back end's grab as well.
  Application->SetCaptureControl(this);
}

bool TCustomizeDrag::HandleEvent(const backend::Event& e) {
  using backend::EventType;
  if (finished_) return false;
  // An error box needs the pointer and the keys.
  if (Application->TopModalForm()) {
    Cancel();
    return false;
  }
  switch (e.type) {
    case EventType::MouseMove:
      PointerAt(e.screenPos);
      return true;
    case EventType::MouseDown:
      return true;
    case EventType::MouseUp:
      if (e.button != backend::MouseButton::Left) return true;
      if (dragging_) PointerAt(e.screenPos);
      Finish(dragging_);
      return true;
    case EventType::KeyDown:
      if (e.key == vk::kEscape) {
        Cancel();
        return true;
      }
      return dragging_;
    case EventType::KeyUp:
      return dragging_;
    default:
      return false;
  }
}

void TCustomizeDrag::PlaceImage(gfx::Point screen) {
  SetBounds(screen.x + kImageOffset.x, screen.y + kImageOffset.y, Width(), Height());
}

void TCustomizeDrag::PointerAt(gfx::Point screen) {
  if (!dragging_) {
    constexpr int kThreshold = TCustomListBox::kDragThreshold;
    if (std::abs(screen.x - pressScreen_.x) <= kThreshold &&
        std::abs(screen.y - pressScreen_.y) <= kThreshold)
      return;
    dragging_ = true;
    PlaceImage(screen);
    Show();
    HoldPointer();
  }
  PlaceImage(screen);
  Target target = TargetAt(screen);
  if (target.bar) HoverHeading(*target.bar, target.place.item);
  // A menu that opened may lie under the pointer now.
  if (!finished_) SetTarget(TargetAt(screen));
}

TCustomizeDrag::Target TCustomizeDrag::TargetAt(gfx::Point screen) const {
  Target target;
  auto at = [&](TCustomActionBar& bar) {
    const gfx::Point p = bar.ScreenToClient(screen);
    target.bar = &bar;
    target.place.list = bar.Items();
    target.place.item = bar.ItemAt(p);
    target.place.index = bar.DropIndexAt(p);
    target.place.toolbar = dynamic_cast<TActionToolBar*>(&bar) != nullptr;
    target.accepts = bar.CustomizeMode() && AcceptsDrop(payload_, target.place);
    return target;
  };
  for (TActionPopupMenu* menu : OpenMenus())
    if (Over(menu->Window(), screen)) return at(*menu);
  // The dialog lies above the main window, and floating bars above the main window's own.
  if (dialog_->Visible() && dialog_->BoundsRect().Contains(screen)) return target;
  std::vector<TCustomActionBar*> bars = dialog_->ListedBars();
  std::stable_partition(bars.begin(), bars.end(), [](const TCustomActionBar* bar) {
    return bar->ParentForm() != Application->MainForm();
  });
  for (TCustomActionBar* bar : bars)
    if (Over(*bar, screen)) return at(*bar);
  return target;
}

void TCustomizeDrag::SetTarget(const Target& target) {
  const int mark = target.accepts ? target.place.index : -1;
  if (target_.bar && (target_.bar != target.bar || mark < 0)) target_.bar->SetInsertionMark(-1);
  if (target.bar && mark >= 0 && target.bar->InsertionMark() != mark)
    target.bar->SetInsertionMark(mark);
  const bool repaint =
      target.accepts != target_.accepts || (target.bar == nullptr) != (target_.bar == nullptr);
  if (target.bar != target_.bar) {
    if (target_.bar) RemoveFreeNotification(target_.bar);
    if (target.bar) FreeNotification(target.bar);
  }
  target_ = target;
  if (repaint) Invalidate();
}

void TCustomizeDrag::HoverHeading(TCustomActionBar& bar, TActionClientItem* item) {
  // The headings of a menu bar; a submenu opens inside a menu as menus open them.
  if (!IsHeading(item) || !IsMenuBar(bar)) return;
  TCustomActionControl* heading = bar.FindItemControl(item);
  if (!heading || MenuOpenFor(bar, heading)) return;
  // The menus that close now must not keep the marker.
  SetTarget({});
  openingMenu_ = true;
  TMenuSession::Start(bar, heading, true, false);
  openingMenu_ = false;
  openedMenus_ = true;
  HookEvents();
  // The drag image comes back above the menu that opened; the menus hold the pointer grab
  // now, so the window may go off the screen for a moment.
  if (HandleAllocated() && Visible()) {
    backend::Backend& display = Application->Backend();
    display.Hide(Handle());
    display.Show(Handle(), backend::ShowState::Normal, false);
    Invalidate();
  }
}

void TCustomizeDrag::CaptureLost() {
  // The menus this drag opens hold the pointer for it; anything else that takes it ends the
  // drag.
  if (!openingMenu_) Cancel();
}

void TCustomizeDrag::Cancel() {
  if (!finished_) Finish(false);
}

void TCustomizeDrag::Finish(bool drop) {
  finished_ = true;
  if (active == this) active = nullptr;
  hook_.Reset();
  const Target target = target_;
  SetTarget({});
  if (Application->CaptureControl() == this) Application->SetCaptureControl(nullptr);
  Hide();
  Release();
  const bool intoMenu = target.bar && dynamic_cast<TActionPopupMenu*>(target.bar);
  // Menus opened on the way close again, unless the drop lands in one of them.
  if (openedMenus_ && !(drop && intoMenu && target.accepts)) TMenuSession::End();
  if (!drop || !dragging_) return;
  if (target.bar) {
    if (target.accepts) DropOnBar(payload_, target.place);
  } else {
    DropOffBars(payload_);
  }
}

void TCustomizeDrag::Paint(gfx::Canvas& canvas) {
  const gfx::Rect r{0, 0, Width(), Height()};
  canvas.FillRect(r, Color());
  canvas.FrameRect(r, gfx::clInfoText);
  // Greyed over what does not take it; a bar item that would be removed is struck through.
  const gfx::Color text = target_.accepts ? Font().Color() : gfx::clGrayText;
  canvas.DrawText(Font().Value(), {kPaddingX, kPaddingY}, Caption(), text);
  if (!target_.bar && payload_.kind == TDragPayload::Item)
    canvas.HLine(kPaddingX, Width() - kPaddingX, Height() / 2, gfx::clInfoText);
}
