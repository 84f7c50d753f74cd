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

// Whether the pointer at pos in form is over c.
bool Over(const TControl& c, const TCustomForm& form, gfx::Point pos) {
  return c.Showing() && c.ParentForm() == &form &&
         gfx::Rect::FromXYWH(0, 0, c.Width(), c.Height()).Contains(pos - c.FormOrigin());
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
  new TCustomizeDrag(dialog, std::move(payload), dialog, {}, true);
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
  TCustomForm* form = bar.ParentForm();
  if (!CanDragItem(*item) || !form) return;
  TDragPayload payload;
  payload.kind = TDragPayload::Item;
  payload.item = item;
  new TCustomizeDrag(dialog, std::move(payload), *form, clientPos + bar.FormOrigin(), false);
}

TCustomizeDrag::TCustomizeDrag(TCustomizeFrm& dialog, TDragPayload payload, TCustomForm& from,
                               gfx::Point pressPos, bool dragging)
    : TCustomForm(Application),
      dialog_(&dialog),
      payload_(std::move(payload)),
      pressForm_(&from),
      pressPos_(pressPos),
      dragging_(dragging) {
  active = this;
  SetBorderStyle(bsNone);
  SetColor(gfx::clInfoBk);
  Font().SetColor(gfx::clInfoText);
  SetCaption(gfx::StripAccelerator(payload_.Text()));
  const gfx::FontMetrics m = gfx::MetricsOf(Font().Value());
  SetBounds(0, 0, std::max(m.height, gfx::TextWidth(Font().Value(), Caption())) + 2 * kPaddingX,
            m.height + 2 * kPaddingY);
  // The image follows the pointer from the start, shown once the press has become a drag.
  HandleNeeded();
  Application->DragDrop().Start(from, this, gfx::Point{0, 0} - kImageOffset, *this);
  if (dragging_ && !finished_) Show();
}

TCustomizeDrag::~TCustomizeDrag() {
  if (Application) Application->DragDrop().Forget(*this);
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

void TCustomizeDrag::DragMove(TCustomForm& form, gfx::Point pos, TShiftState) {
  PointerAt(form, pos);
}

void TCustomizeDrag::DragLeave(TCustomForm&) {
  // Out of a window is far enough to count as a drag; the pointer is over no bar until another
  // window of ours says otherwise.
  if (!dragging_) {
    dragging_ = true;
    Show();
  }
  SetTarget({});
}

void TCustomizeDrag::DragDrop(TCustomForm* form, gfx::Point pos) {
  if (dragging_) {
    if (form)
      PointerAt(*form, pos);
    else
      SetTarget({});
  }
  Finish(dragging_);
}

void TCustomizeDrag::DragCancel() {
  if (!finished_) Finish(false);
}

bool TCustomizeDrag::DragKeyDown(std::uint16_t key, TShiftState) {
  if (key == vk::kEscape) {
    Cancel();
    return true;
  }
  return dragging_;
}

bool TCustomizeDrag::DragKeyUp(std::uint16_t, TShiftState) {
  return dragging_;
}

void TCustomizeDrag::PointerAt(TCustomForm& form, gfx::Point pos) {
  if (!dragging_) {
    constexpr int kThreshold = TCustomListBox::kDragThreshold;
    // Into another window is always far enough.
    if (&form == pressForm_ && std::abs(pos.x - pressPos_.x) <= kThreshold &&
        std::abs(pos.y - pressPos_.y) <= kThreshold)
      return;
    dragging_ = true;
    Show();
  }
  Target target = TargetAt(form, pos);
  if (target.bar) HoverHeading(*target.bar, target.place.item);
  if (!finished_) SetTarget(TargetAt(form, pos));
}

TCustomizeDrag::Target TCustomizeDrag::TargetAt(const TCustomForm& form, gfx::Point pos) const {
  Target target;
  auto at = [&](TCustomActionBar& bar) {
    const gfx::Point p = pos - bar.FormOrigin();
    target.bar = &bar;
    target.place.list = bar.Items();
    target.place.item = bar.ItemAt(p);
    target.place.index = bar.DropIndexAt(p);
    target.place.toolbar = dynamic_cast<TActionToolBar*>(&bar) != nullptr;
    target.accepts = bar.CustomizeMode() && AcceptsDrop(payload_, target.place);
    return target;
  };
  for (TActionPopupMenu* menu : OpenMenus())
    if (Over(menu->Window(), form, pos)) return at(*menu);
  if (&form == dialog_) return target;
  for (TCustomActionBar* bar : dialog_->ListedBars())
    if (Over(*bar, form, pos)) return at(*bar);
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
  TMenuSession::Start(bar, heading, true, false);
  openedMenus_ = true;
  // The drag image comes back above the menu that opened.
  if (HandleAllocated() && Visible()) {
    backend::Backend& display = Application->Backend();
    display.Hide(Handle());
    display.Show(Handle(), backend::ShowState::Normal, false);
    Invalidate();
  }
}

void TCustomizeDrag::Cancel() {
  if (Application && Application->DragDrop().Client() == this)
    Application->DragDrop().Cancel();
  else if (!finished_)
    Finish(false);
}

void TCustomizeDrag::Finish(bool drop) {
  finished_ = true;
  if (active == this) active = nullptr;
  Application->DragDrop().Forget(*this);
  const Target target = target_;
  SetTarget({});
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
