/*
 * Turns a list of action items into a row or column of controls and keeps the two in step.
 * AttachEntry or SetItems supplies the list, RecreateControls makes a control per item to show,
 * and LayOutControls measures and places them and sizes the bar where it may. LayoutChanged then
 * receives changes of the list and does the least that answers each: a refresh, a new layout or
 * new controls. controls_ and controlOf_ describe the same controls and must change together.
 * While a menu session has this bar as its root, mouse input goes to the session, and the session
 * ends before the controls are cleared.
 */
#include "layout/CustomActionBar.h"

#include <algorithm>

#include "commands/ImageList.h"
#include "layout/ActionControl.h"
#include "layout/ActionManager.h"
#include "layout/MenuSession.h"
#include "platform/controls/ControlBar.h"
#include "platform/core/ClassCast.h"
#include "platform/core/PropertyTable.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/wm/ScreenScale.h"

COMANDOS_REGISTER_COMPONENT(TCustomActionBar, TWinControl, [](PropertyTable<TCustomActionBar>& p) {
  p.Reference("ActionManager", &TCustomActionBar::ActionManager,
              &TCustomActionBar::SetActionManager);
  p.Boolean("AllowHiding", true, &TCustomActionBar::AllowHiding, &TCustomActionBar::SetAllowHiding);
  p.Object("ColorMap", [](TCustomActionBar& b) { return &b.ColorMap(); });
  p.Integer("HorzMargin", 1, &TCustomActionBar::HorzMargin, &TCustomActionBar::SetHorzMargin);
  p.Enum<TBarOrientation>("Orientation", boLeftToRight,
                          {"boLeftToRight", "boRightToLeft", "boTopToBottom", "boBottomToTop"},
                          &TCustomActionBar::Orientation, &TCustomActionBar::SetOrientation);
  p.Integer("Spacing", 0, &TCustomActionBar::Spacing, &TCustomActionBar::SetSpacing);
  p.Integer("VertMargin", 1, &TCustomActionBar::VertMargin, &TCustomActionBar::SetVertMargin);
})

// The marker customize mode shows where a drop would land: a thick line with short caps.
class TInsertionMark : public TControl {
 public:
  static constexpr int kThickness = 2;
  // The caps reach this far to both sides of the line, so the mark is 2 + 2 + 2 = 6 wide.
  static constexpr int kCap = 2;

  TInsertionMark(TCustomActionBar& bar) : TControl(&bar), bar_(bar) { SetParent(&bar); }

  void Paint(gfx::Canvas& canvas) override {
    const gfx::Color c = bar_.ColorMap().FontColor();
    // On a vertical bar the line lies across, at y 2 to 4 of the mark's 6, with a cap at its left
    // and right end; on a horizontal bar the same figure is turned.
    if (bar_.Vertical()) {
      canvas.FillRect({0, kCap, Width(), kCap + kThickness}, c);
      canvas.FillRect({0, 0, kThickness, Height()}, c);
      canvas.FillRect({Width() - kThickness, 0, Width(), Height()}, c);
    } else {
      canvas.FillRect({kCap, 0, kCap + kThickness, Height()}, c);
      canvas.FillRect({0, 0, Width(), kThickness}, c);
      canvas.FillRect({0, Height() - kThickness, Width(), Height()}, c);
    }
  }
  // The mark lies over the buttons, so it lets the pointer through to them.
  bool HitTest(int, int) const override { return false; }

 private:
  TCustomActionBar& bar_;
};

namespace {

// NeededSize applies this to both directions, so a bar without controls still measures 22 by 22.
constexpr int kMinimumExtent = 22;

// An item counts as below itself, which lets callers treat the deletion of the item and of one
// above it alike.
bool IsBelow(const TActionClientItem* item, const TActionClientItem* ancestor) {
  for (const TActionClientItem* i = item; i; i = i->ParentItem())
    if (i == ancestor) return true;
  return false;
}

}  // namespace

TCustomActionBar::TCustomActionBar(TComponent* owner) : TWinControl(owner) {
  SetTabStop(false);
  // Each bar has its own colour map, so it has to hear of a new scheme itself.
  schemeListener_ = gfx::ColorScheme::Current().Subscribe([this] { ResetColorMap(); });
}

// The entry and the manager both refer back to this bar. They are told last, after the session has
// ended and the controls are gone.
TCustomActionBar::~TCustomActionBar() {
  if (TMenuSession::Active() && &TMenuSession::Current().Root() == this) TMenuSession::End();
  ClearControls();
  if (entry_) entry_->actionBar_ = nullptr;
  if (manager_) manager_->RemoveBar(this);
}

void TCustomActionBar::SetActionManager(TActionManager* manager) {
  if (manager == manager_) return;
  // The old manager lets go of the bar before the new one takes it, so the bar is not listed with
  // both.
  if (manager_) manager_->RemoveBar(this);
  manager_ = manager;
  if (manager_) manager_->AddBar(this);
}

void TCustomActionBar::ResetColorMap() {
  colorMap_.UpdateColors();
  Invalidate();
  for (TCustomActionControl* c : controls_) c->Invalidate();
}

// Negative values become 0, here and for the margins, and the bar is laid out again at once.
void TCustomActionBar::SetSpacing(int v) {
  spacing_ = std::max(0, v);
  LayOutControls();
}

void TCustomActionBar::SetHorzMargin(int v) {
  horzMargin_ = std::max(0, v);
  LayOutControls();
}

void TCustomActionBar::SetVertMargin(int v) {
  vertMargin_ = std::max(0, v);
  LayOutControls();
}

void TCustomActionBar::SetOrientation(TBarOrientation v) {
  orientation_ = v;
  LayOutControls();
}

// Gives null for an item without a control, and for a null item, since controlOf_ holds no such
// key; SetSelectedItem counts on that.
TCustomActionControl* TCustomActionBar::FindItemControl(const TActionClientItem* item) const {
  const auto it = controlOf_.find(item);
  return it == controlOf_.end() ? nullptr : it->second;
}

// A manager set on the bar itself takes precedence over the entry's.
TActionManager* TCustomActionBar::Manager() const {
  if (manager_) return manager_;
  return entry_ ? entry_->Manager() : nullptr;
}

TImageList* TCustomActionBar::Images() const {
  const TActionManager* m = Manager();
  return m ? m->Images() : nullptr;
}

// Large icons win over the image list's own size; without an image list the glyph is 16 by 16. The
// result is in screen pixels, already scaled.
gfx::Size TCustomActionBar::GlyphSize() const {
  if (items_ && !items_->SmallIcons()) return ScreenScaled(gfx::Size{32, 32});
  const TImageList* images = Images();
  return ScreenScaled(images ? gfx::Size{images->Width(), images->Height()} : gfx::Size{16, 16});
}

bool TCustomActionBar::ShowsHints() const {
  const auto* bars = entry_ ? ClassCast<TActionBars>(entry_->Collection()) : nullptr;
  return bars && bars->ShowHints();
}

// The controls refer to items of the old list, so they go before entry_ and items_ change. A null
// entry leaves the bar empty.
void TCustomActionBar::AttachEntry(TActionBarItem* entry) {
  if (TMenuSession::Active() && &TMenuSession::Current().Root() == this) TMenuSession::End();
  ClearControls();
  entry_ = entry;
  items_ = entry ? &entry->Items() : nullptr;
  if (!entry) return;
  SetVisible(entry->Visible());
  const TActionManager* m = entry->Manager();
  // While the bar or the manager is loading the items may be incomplete, so no controls are made
  // yet; Loaded is one place that makes them later.
  if (!IsLoading() && !(m && m->IsLoading())) RecreateControls();
}

void TCustomActionBar::SetVisible(bool v) {
  TWinControl::SetVisible(v);
  // The entry is written only if it differs, so the call from AttachEntry, which passes the
  // entry's own value, does not write it back.
  if (entry_ && entry_->Visible() != v) entry_->SetVisible(v);
}

void TCustomActionBar::SetItems(TActionClients* list) {
  items_ = list;
  RecreateControls();
}

void TCustomActionBar::ClearControls() {
  // An open menu of this bar drops from one of these controls.
  if (TMenuSession::Active() && &TMenuSession::Current().Root() == this) TMenuSession::End();
  DeleteControls();
  delete mark_;
  mark_ = nullptr;
  insertionMark_ = -1;
}

// The members are emptied before the first control is destroyed, so code that runs during the
// deletion finds no half-deleted control through controls_ or controlOf_.
void TCustomActionBar::DeleteControls() {
  std::vector<TCustomActionControl*> controls;
  controls.swap(controls_);
  controlOf_.clear();
  // The last first, as they were made.
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) delete *it;
}

// ClearControls also removes the insertion mark and closes this bar's menu, so neither outlives
// the controls it was placed by.
void TCustomActionBar::RecreateControls() {
  ClearControls();
  const std::vector<TActionClientItem*> shown = ItemsToShow();
  controls_.reserve(shown.size());
  controlOf_.reserve(shown.size());
  for (TActionClientItem* item : shown) {
    controls_.push_back(CreateControl(*item));
    controlOf_[item] = controls_.back();
  }
  LayOutControls();
  Invalidate();
}

// In customize mode hidden items get controls too, which is why SetCustomizeMode has to recreate
// them.
std::vector<TActionClientItem*> TCustomActionBar::ItemsToShow() const {
  std::vector<TActionClientItem*> shown;
  if (!items_) return shown;
  for (TCollectionItem* i : items_->ItemList()) {
    auto* item = static_cast<TActionClientItem*>(i);
    if (customizeMode_ || item->Visible()) shown.push_back(item);
  }
  return shown;
}

// Measures a control on first request and keeps the result, so LayOutControls, which needs the
// sizes both for the total and for placing, calls CalcSize once per control. The sizes hold one
// slot per control and are good for a single pass.
gfx::Size TCustomActionBar::MeasuredSize(MeasuredSizes& sizes, std::size_t index) const {
  std::optional<gfx::Size>& size = sizes[index];
  if (!size) size = controls_[index]->CalcSize();
  return *size;
}

gfx::Size TCustomActionBar::NeededSize() const {
  MeasuredSizes sizes(controls_.size());
  return NeededSize(sizes);
}

// Three visible buttons of 23 by 22 in a row, with spacing 2 and margins of 1, need 69 + 4 + 2 =
// 75 along and 22 + 2 = 24 across. Hidden controls take no room and no spacing.
gfx::Size TCustomActionBar::NeededSize(MeasuredSizes& sizes) const {
  const bool vertical = Vertical();
  int along = 0, across = 0;
  int shown = 0;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    if (!controls_[i]->Visible()) continue;
    const gfx::Size s = MeasuredSize(sizes, i);
    along += vertical ? s.height : s.width;
    across = std::max(across, vertical ? s.width : s.height);
    ++shown;
  }
  if (shown > 1) along += spacing_ * (shown - 1);
  const int alongMargin = vertical ? vertMargin_ : horzMargin_;
  const int acrossMargin = vertical ? horzMargin_ : vertMargin_;
  along = std::max(kMinimumExtent, along + 2 * alongMargin);
  across = std::max(kMinimumExtent, across + 2 * acrossMargin);
  return vertical ? gfx::Size{across, along} : gfx::Size{along, across};
}

bool TCustomActionBar::Floating() const {
  return TControlBar::IsFloating(this);
}

void TCustomActionBar::LayOutControls() {
  // SetBounds below can come back here through Resize; the flag stops that second pass.
  if (laying_) return;
  laying_ = true;
  MeasuredSizes sizes(controls_.size());
  const gfx::Size need = NeededSize(sizes);
  // A floating bar takes exactly the needed size. One with AutoSize grows from the size it was
  // given but does not go below it: given 300 and needing 250 it stays 300, given 100 it becomes
  // 250. Otherwise the bar's size is left alone.
  if (Floating())
    SetBounds(Left(), Top(), need.width, need.height);
  else if (entry_ && entry_->AutoSize())
    SetBounds(Left(), Top(), std::max(givenSize_.width, need.width),
              std::max(givenSize_.height, need.height));
  const bool vertical = Vertical();
  int pos = vertical ? vertMargin_ : horzMargin_;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    TCustomActionControl* c = controls_[i];
    if (!c->Visible()) continue;
    const gfx::Size s = MeasuredSize(sizes, i);
    c->SetLaidOutSize(s);
    gfx::Rect r = vertical
                      ? gfx::Rect::FromXYWH(horzMargin_, pos, Width() - 2 * horzMargin_, s.height)
                      : gfx::Rect::FromXYWH(pos, vertMargin_, s.width, Height() - 2 * vertMargin_);
    // Mirrors the rectangle within the bar: in a width of 100, a button at 1 to 24 moves by 100 -
    // 1 - 24 = 75, to 76 to 99. pos itself keeps counting from the near edge.
    if (orientation_ == boRightToLeft) r = r.Offset(Width() - r.left - r.right, 0);
    if (orientation_ == boBottomToTop) r = r.Offset(0, Height() - r.top - r.bottom);
    c->SetBoundsRect(r);
    pos += (vertical ? s.height : s.width) + spacing_;
  }
  laying_ = false;
  // The mark's place comes from the controls' bounds, which have just changed.
  if (insertionMark_ >= 0) SetInsertionMark(insertionMark_);
}

void TCustomActionBar::ControlResized() {
  LayOutControls();
}

void TCustomActionBar::Resize() {
  TWinControl::Resize();
  // A size set by the layout itself is not taken as given; otherwise a bar that had once grown for
  // its items could not shrink back when they go.
  if (!laying_) givenSize_ = {Width(), Height()};
  LayOutControls();
}

void TCustomActionBar::FontChanged() {
  TWinControl::FontChanged();
  LayOutControls();
}

void TCustomActionBar::ChangeScale(int m, int d) {
  TWinControl::ChangeScale(m, d);
  // The items size themselves from the font and the glyphs, both at the new scale already: a
  // bar that fits its items is as thick as they need, not a multiple of what it was; its length
  // follows the band's.
  if (entry_ && entry_->AutoSize() && !Floating()) {
    // This runs outside a layout pass, so Resize records the new thickness as the given one; the
    // old one would otherwise hold the bar thick through the maximum in LayOutControls.
    const gfx::Size need = NeededSize();
    if (Vertical())
      SetBounds(Left(), Top(), need.width, Height());
    else
      SetBounds(Left(), Top(), Width(), need.height);
  }
  LayOutControls();
}

void TCustomActionBar::SetCustomizeMode(bool v) {
  if (v == customizeMode_) return;
  customizeMode_ = v;
  // The selection is dropped whether the mode is being entered or left.
  selectedItem_ = nullptr;
  if (TMenuSession::Active() && &TMenuSession::Current().Root() == this) TMenuSession::End();
  RecreateControls();
}

void TCustomActionBar::SetSelectedItem(TActionClientItem* item) {
  if (item == selectedItem_) return;
  // Both the control that loses the selection and the one that gains it have to be repainted.
  if (TCustomActionControl* c = FindItemControl(selectedItem_)) c->Invalidate();
  selectedItem_ = item;
  if (TCustomActionControl* c = FindItemControl(selectedItem_)) c->Invalidate();
}

TActionClientItem* TCustomActionBar::ItemAt(gfx::Point p) const {
  for (TCustomActionControl* c : controls_)
    if (c->Visible() && c->BoundsRect().Contains(p)) return &c->ActionClient();
  return nullptr;
}

// The result is an index in the item list, not a position among the controls, so hidden items in
// between are counted. A button of index 0 at 1 to 24 has its middle at 12: a drop at 10 gives 0,
// one at 15 gives 1. A point beyond the last control gives that item's index plus one, and a bar
// without visible controls gives 0.
int TCustomActionBar::DropIndexAt(gfx::Point p) const {
  const bool vertical = Vertical();
  const bool reversed = orientation_ == boRightToLeft || orientation_ == boBottomToTop;
  int index = 0;
  for (TCustomActionControl* c : controls_) {
    if (!c->Visible()) continue;
    const gfx::Rect r = c->BoundsRect();
    const int start = vertical ? r.top : r.left;
    const int end = vertical ? r.bottom : r.right;
    int at = vertical ? p.y : p.x;
    // Reversed bars run from the far edge: mirror the point and the control alike.
    const int lead = reversed ? -end : start;
    const int tail = reversed ? -start : end;
    if (reversed) at = -at;
    const int item = c->ActionClient().Index();
    if (at < lead) break;
    if (at < tail) return at < lead + (tail - lead) / 2 ? item : item + 1;
    index = item + 1;
  }
  return index;
}

void TCustomActionBar::SetInsertionMark(int index) {
  insertionMark_ = index;
  // A negative index is how the mark is taken away.
  if (index < 0 || !items_) {
    delete mark_;
    mark_ = nullptr;
    insertionMark_ = -1;
    return;
  }
  // The marker goes in front of the first control at or after index, else after the last.
  const TCustomActionControl* before = nullptr;
  const TCustomActionControl* last = nullptr;
  for (const TCustomActionControl* c : controls_) {
    if (!c->Visible()) continue;
    if (!before && c->ActionClient().Index() >= index) before = c;
    last = c;
  }
  const bool vertical = Vertical();
  const bool reversed = orientation_ == boRightToLeft || orientation_ == boBottomToTop;
  // With no visible control the mark stands at the margin.
  int at = vertical ? vertMargin_ : horzMargin_;
  if (before) {
    const gfx::Rect r = before->BoundsRect();
    at = vertical ? (reversed ? r.bottom : r.top) : (reversed ? r.right : r.left);
  } else if (last) {
    const gfx::Rect r = last->BoundsRect();
    at = vertical ? (reversed ? r.top : r.bottom) : (reversed ? r.left : r.right);
  }
  if (!mark_) mark_ = new TInsertionMark(*this);
  const int width = 2 * TInsertionMark::kCap + TInsertionMark::kThickness;
  mark_->SetBoundsRect(vertical ? gfx::Rect::FromXYWH(0, at - width / 2, Width(), width)
                                : gfx::Rect::FromXYWH(at - width / 2, 0, width, Height()));
  mark_->BringToFront();
}

void TCustomActionBar::DockedChanged(bool floating) {
  // Floating turns the entry's AutoSize on and docking turns it off, so an override that needs the
  // earlier value must read it before calling this.
  if (entry_) entry_->SetAutoSize(floating);
  LayOutControls();
}

// The entry's own colour wins unless it is clDefault.
void TCustomActionBar::Paint(gfx::Canvas& canvas) {
  const gfx::Color entryColor = entry_ ? entry_->Color() : gfx::clDefault;
  canvas.FillRect({0, 0, Width(), Height()},
                  entryColor != gfx::clDefault ? entryColor : colorMap_.Color());
}

// An open menu of this bar takes the press first; customizing sees it only without one. The item
// passed on is null where the press hits no button.
void TCustomActionBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (TMenuSession::Active() && &TMenuSession::Current().Root() == this) {
    TMenuSession::Current().MouseDown(button, {x, y});
    return;
  }
  if (customizeMode_ && OnCustomizeMouseDown)
    OnCustomizeMouseDown(*this, ItemAt({x, y}), button, {x, y});
}

void TCustomActionBar::MouseMove(TShiftState shift, int x, int y) {
  if (TMenuSession::Active() && &TMenuSession::Current().Root() == this)
    TMenuSession::Current().MouseMove({x, y});
}

void TCustomActionBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (TMenuSession::Active() && &TMenuSession::Current().Root() == this)
    TMenuSession::Current().MouseUp(button, {x, y});
}

void TCustomActionBar::CaptureLost() {
  // Without the capture the bar no longer receives the mouse input it passes to the session, so
  // the menu closes.
  if (TMenuSession::Active() && &TMenuSession::Current().Root() == this) TMenuSession::End();
}

void TCustomActionBar::Loaded() {
  TWinControl::Loaded();
  const TActionManager* m = entry_ ? entry_->Manager() : nullptr;
  if (entry_ && !(m && m->IsLoading())) RecreateControls();
}

void TCustomActionBar::DropControlsOf(const TActionClientItem* item) {
  // The controls show the items of one list: the item is one of them, or it holds the list
  // (or a list above it) and takes them all.
  if (item->ParentList() == items_) {
    TCustomActionControl* c = FindItemControl(item);
    if (!c) return;
    // The control leaves both the map and the list before it is deleted, so no lookup can return
    // it.
    controlOf_.erase(item);
    // base() of a reverse iterator points one past its element, so stepping on by one first yields
    // the control itself.
    controls_.erase(std::next(std::find(controls_.rbegin(), controls_.rend(), c)).base());
    delete c;
    return;
  }
  if (!IsBelow(ClassCast<const TActionClientItem>(items_->Holder()), item)) return;
  DeleteControls();
}

// Changes to the bar's own list are settled inside the switch; those to another list reach the
// heading check at the end, which refreshes the button whose sub-items changed.
void TCustomActionBar::LayoutChanged(const TLayoutChange& change) {
  if (!items_) return;
  switch (change.kind) {
    case TLayoutChange::Deleting: {
      // The selection may be the item itself or lie somewhere below it; in both cases the pointer
      // must not outlast the deletion.
      if (selectedItem_ && IsBelow(selectedItem_, change.item)) selectedItem_ = nullptr;
      // The control goes now; the list's structure change that follows lays the rest out.
      DropControlsOf(change.item);
      return;
    }
    case TLayoutChange::Structure:
      if (change.list == items_) {
        RecreateControls();
        return;
      }
      break;
    case TLayoutChange::Item:
      if (change.list == items_) {
        TCustomActionControl* c = FindItemControl(change.item);
        const std::vector<TActionClientItem*> shown = ItemsToShow();
        const bool shows = std::ranges::find(shown, change.item) != shown.end();
        // The item has just been shown or hidden, so the set of controls changes; one that had no
        // control and needs none is ignored.
        if (!c || !shows) {
          if (c || shows) RecreateControls();
          return;
        }
        c->Refresh();
        // Compares with the size used at the last layout, so a change that leaves the button's
        // size alone moves nothing.
        if (c->CalcSize() != c->LaidOutSize()) LayOutControls();
        return;
      }
      break;
    case TLayoutChange::Command:
      // What the command gives a control (availability, hint, check) leaves its size.
      if (change.list == items_) {
        if (TCustomActionControl* c = FindItemControl(change.item)) c->Refresh();
        return;
      }
      break;
  }
  // Something in a sub-item list changed: the heading holding it may become available or not.
  if (auto* heading = ClassCast<const TActionClientItem>(change.list->Holder());
      heading && heading->ExistingItems() == change.list)
    if (TCustomActionControl* c = FindItemControl(heading)) c->Refresh();
}
