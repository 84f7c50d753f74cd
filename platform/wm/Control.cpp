/*
 * Implements what controls share: geometry, parentage, visibility, inherited look, hints and
 * repainting. Setters return early on an unchanged value, store the new one, then call a changed
 * hook or Invalidate. Damage climbs from a control through its parents, clipped at each step,
 * until the form at the top records it. Color, font and ShowHint each pair a value with a Parent
 * flag: setting the value clears the flag, and setting the flag copies the parent's value. Hiding
 * or disabling a control also takes the focus and the mouse from it.
 */
#include "platform/wm/Control.h"

#include <algorithm>

#include "platform/core/ClassCast.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"
#include "platform/wm/PopupMenuBase.h"
#include "platform/wm/WinControl.h"

COMANDOS_REGISTER_COMPONENT(TControl, TComponent, [](PropertyTable<TControl>& p) {
  p.Integer("Left", std::nullopt, &TControl::Left, &TControl::SetLeft);
  p.Integer("Top", std::nullopt, &TControl::Top, &TControl::SetTop);
  p.Integer("Width", std::nullopt, &TControl::Width, &TControl::SetWidth);
  p.Integer("Height", std::nullopt, &TControl::Height, &TControl::SetHeight);
  p.Enum<TAlign>("Align", alNone, {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"},
                 &TControl::Align, &TControl::SetAlign);
  p.Set<TAnchors>("Anchors", akLeft | akTop, {"akLeft", "akTop", "akRight", "akBottom"},
                  &TControl::Anchors, &TControl::SetAnchors);
  p.String("Caption", "", &TControl::Caption, &TControl::SetCaption);
  // SetColor clears ParentColor, so storing an inherited color would cut the control off from its
  // parent when it is read back. ShowHint follows the same rule.
  p.Color("Color", gfx::clWindow, &TControl::Color, &TControl::SetColor)
      .StoredIf([](const TControl& c) { return !c.ParentColor(); });
  p.Boolean("Enabled", true, &TControl::Enabled, &TControl::SetEnabled);
  p.Object("Font", [](TControl& c) { return &c.Font(); }).StoredIf([](const TControl& c) {
    return !c.ParentFont();
  });
  p.String("Hint", "", &TControl::Hint, &TControl::SetHint);
  p.Boolean("ParentColor", true, &TControl::ParentColor, &TControl::SetParentColor);
  p.Boolean("ParentFont", true, &TControl::ParentFont, &TControl::SetParentFont);
  p.Boolean("ParentShowHint", true, &TControl::ParentShowHint, &TControl::SetParentShowHint);
  p.Reference("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  p.Boolean("ShowHint", false, &TControl::ShowHint, &TControl::SetShowHint)
      .StoredIf([](const TControl& c) { return !c.ParentShowHint(); });
  p.Boolean("Visible", true, &TControl::Visible, &TControl::SetVisible);
})

namespace {

// A control counts as within itself, and a null c is within nothing, which lets SetParent clear
// the parent.
bool IsWithin(const TControl* c, const TControl* container) {
  for (; c; c = c->Parent())
    if (c == container) return true;
  return false;
}

// Marks r (in c's client coordinates) damaged on c's form, clipped by every container on the
// way; nothing when a container is hidden, since nothing of it shows.
void InvalidateArea(const TControl* c, gfx::Rect r) {
  for (;;) {
    if (!c->Visible() || c->IsDestroying()) return;
    // A 50 by 20 child at (10, 10) in a panel 40 wide starts as x 0 to 50, becomes 10 to 60 in the
    // panel, and is cut to 10 to 40 on the next turn.
    r = r.Intersect({0, 0, c->Width(), c->Height()});
    if (r.IsEmpty()) return;
    // The top control's own Left and Top are not added, because the form takes client coordinates.
    // Under a top control that is no form, the damage is dropped.
    if (!c->Parent()) {
      if (auto* form = ClassCast<const TCustomForm>(c))
        const_cast<TCustomForm*>(form)->InvalidateRect(r);
      return;
    }
    r = r.Offset(c->Left(), c->Top());
    c = c->Parent();
  }
}

}  // namespace

// Controls hold their references through free notifications and their own components.
TControl::TControl(TComponent* owner) : TComponent(owner, Tree::Ignored) {
  // Fires for edits by callers and for copies made by ParentFontChanged; only the former end the
  // following of the parent's font.
  font_.SetOnChange([this] {
    if (!followingParentFont_) parentFont_ = false;
    FontChanged();
  });
}

TControl::~TControl() {
  if (Application) Application->ControlGone(this);
  if (parent_) parent_->RemoveControl(this);
  // Last: leaving the parent marks this changed once more.
  if (accessibleObserver_) accessibleObserver_->ControlDestroyed(*this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  gfx::Rect r = gfx::Rect::FromXYWH(left, top, std::max(0, width), std::max(0, height));
  if (r == bounds_) return;
  ApplyBounds(r);
  // The parent hears of the change after the new bounds are in place. ApplyBounds leaves this call
  // out, so a parent that is aligning its children is not asked to align again.
  if (parent_) parent_->ChildChanged(this);
}

void TControl::ApplyBounds(gfx::Rect r) {
  if (r == bounds_) return;
  bool resized = r.GetSize() != bounds_.GetSize();
  // The old area must be marked before bounds_ is overwritten, or the place the control left would
  // keep its image. The parent's coordinates are used because both areas lie there.
  if (parent_) InvalidateArea(parent_, bounds_);
  bounds_ = r;
  if (parent_)
    InvalidateArea(parent_, bounds_);
  else if (resized)
    Invalidate();
  // A pure move does not get here; only a change of width or height does.
  if (resized) Resize();
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // Both checks run before the old parent is left, so a refused call changes nothing. A cycle
  // would make the walks up parent_ endless.
  if (IsWithin(parent, this))
    throw EInvalidOperation("A control cannot have itself or a control inside it as its parent");
  if (parent && ClassCast<TCustomForm>(this))
    throw EInvalidOperation("A form cannot be placed inside another control");
  if (parent_) parent_->RemoveControl(this);
  if (parent) parent->InsertControl(this);
}

TCustomForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->parent_) c = c->parent_;
  return ClassCast<TCustomForm>(const_cast<TControl*>(c));
}

void TControl::SetVisible(bool v) {
  if (visible_ == v) return;
  if (Application) Application->ControlsChanged();
  // InvalidateArea ignores hidden controls, so hiding marks the area while visible_ is still true,
  // and showing marks it after the flag is set.
  if (!v) Invalidate();
  visible_ = v;
  if (accessibleObserver_) accessibleObserver_->ChildrenChanged(parent_, *this);
  if (v) Invalidate();
  if (parent_) parent_->ChildChanged(this);
  if (!v) LostInput();
}

bool TControl::Showing() const {
  for (const TControl* c = this;; c = c->parent_) {
    if (!c->visible_) return false;
    // A chain of visible containers that does not end in a form is not showing.
    if (!c->parent_) return ClassCast<const TCustomForm>(c) != nullptr;
  }
}

void TControl::SetEnabled(bool v) {
  if (enabled_ == v) return;
  enabled_ = v;
  Invalidate();
  if (!v) LostInput();
}

bool TControl::EnabledInTree() const {
  for (const TControl* c = this; c; c = c->parent_)
    if (!c->enabled_) return false;
  return true;
}

void TControl::LostInput() {
  // Also while the form goes: a form freed by its owner frees its controls before the rest of
  // its components, which may still look at its focus.
  TCustomForm* form = ParentForm();
  // A form is not asked to defocus itself; for it only the application is told.
  if (form && form != this) form->DefocusControl(this);
  if (Application) Application->ControlGone(this);
}

void TControl::SetText(const std::string& v) {
  if (text_ == v) return;
  text_ = v;
  // Told here as well as through Invalidate, since an override of TextChanged may not repaint.
  if (accessibleObserver_) accessibleObserver_->ControlChanged(*this);
  TextChanged();
}

void TControl::SetParentFont(bool v) {
  if (parentFont_ == v) return;
  parentFont_ = v;
  if (v) ParentFontChanged();
}

void TControl::ParentFontChanged() {
  if (!parentFont_ || !parent_) return;
  // The flag makes the font's change handler keep parentFont_ set during the copy; FontChanged
  // still runs.
  followingParentFont_ = true;
  font_.Assign(parent_->font_);
  followingParentFont_ = false;
}

void TControl::SetColor(gfx::Color v) {
  // Cleared before the comparison: setting the color the control already inherited still makes it
  // the control's own.
  parentColor_ = false;
  if (color_ == v) return;
  color_ = v;
  ColorChanged();
}

void TControl::SetParentColor(bool v) {
  if (parentColor_ == v) return;
  parentColor_ = v;
  if (v) ParentColorChanged();
}

void TControl::ParentColorChanged() {
  if (!parentColor_ || !parent_ || color_ == parent_->color_) return;
  color_ = parent_->color_;
  ColorChanged();
}

void TControl::SetAlign(TAlign v) {
  if (align_ == v) return;
  align_ = v;
  if (parent_) parent_->Realign();
}

void TControl::SetShowHint(bool v) {
  parentShowHint_ = false;
  if (showHint_ == v) return;
  showHint_ = v;
  ShowHintChanged();
}

void TControl::SetParentShowHint(bool v) {
  if (parentShowHint_ == v) return;
  parentShowHint_ = v;
  if (v) ParentShowHintChanged();
}

void TControl::ParentShowHintChanged() {
  // An equal value ends here, so ShowHintChanged runs only on a real change.
  if (!parentShowHint_ || !parent_ || showHint_ == parent_->showHint_) return;
  showHint_ = parent_->showHint_;
  ShowHintChanged();
}

void TControl::SetPopupMenu(TPopupMenuBase* menu) {
  popupMenu_ = menu;
}

void TControl::BringToFront() {
  if (!parent_) return;
  // Relies on a control with a parent being in that parent's list: erasing the end iterator would
  // be undefined.
  auto& list = parent_->controls_;
  list.erase(std::find(list.begin(), list.end(), this));
  list.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  list.erase(std::find(list.begin(), list.end(), this));
  list.insert(list.begin(), this);
  Invalidate();
}

gfx::Point TControl::FormOrigin() const {
  gfx::Point origin;
  // Stops short of the top control, whose position is not part of the sum. A button at (5, 5) in a
  // panel at (10, 20) gives (15, 25).
  for (const TControl* c = this; c->parent_; c = c->parent_) origin = origin + c->bounds_.TopLeft();
  return origin;
}

gfx::Point TControl::ClientToScreen(gfx::Point p) const {
  gfx::Point origin = FormOrigin();
  // With the form at (100, 100), that button's origin is (115, 125) on the screen. Without a form,
  // the result stays relative to the top control.
  if (const TCustomForm* form = ParentForm()) origin = origin + form->BoundsRect().TopLeft();
  return p + origin;
}

gfx::Point TControl::ScreenToClient(gfx::Point p) const {
  // The mapping is a plain shift, so subtracting the origin undoes it: (120, 130) gives (5, 5) in
  // that button.
  return p - ClientToScreen({0, 0});
}

void TControl::Invalidate() {
  Invalidate({0, 0, Width(), Height()});
}

void TControl::Invalidate(gfx::Rect clientRect) {
  // The observer is told before clipping, so it also hears of changes to a hidden control.
  if (accessibleObserver_) accessibleObserver_->ControlChanged(*this);
  InvalidateArea(this, clientRect);
}

void TControl::GetAccessibleInfo(TAccessibleInfo& info) const {
  using namespace accessible_state;
  if (visible_) info.states |= kVisible;
  if (Showing()) info.states |= kShowing;
  if (EnabledInTree()) info.states |= kEnabled | kSensitive;
  if (popupMenu_ && popupMenu_->AutoPopup()) info.action = "menu";
}

bool TControl::DoAccessibleAction() {
  // There is no pointer position here, so the menu opens at the control's centre.
  return popupMenu_ && Showing() && ContextPopup(ClientToScreen({Width() / 2, Height() / 2}));
}

TControl* TControl::AccessibleParent() const {
  return parent_;
}

bool TControl::MouseCapture() const {
  return Application && Application->CaptureControl() == this;
}

void TControl::SetMouseCapture(bool v) {
  if (!Application) return;
  // Releasing acts only when this control holds the capture, so it cannot end another control's
  // drag.
  if (v)
    Application->SetCaptureControl(this);
  else if (MouseCapture())
    Application->SetCaptureControl(nullptr);
}

bool TControl::ContextPopup(gfx::Point screenPos) {
  if (!popupMenu_ || !popupMenu_->AutoPopup()) return false;
  // Set before the menu opens, so that it already knows which control it is for.
  popupMenu_->SetPopupComponent(this);
  popupMenu_->Popup(screenPos.x, screenPos.y);
  return true;
}

std::string TControl::TooltipText(gfx::Point) const {
  return std::string(GetShortHint(Hint()));
}

TComponent* TControl::GetParentComponent() const {
  return parent_;
}

void TControl::SetParentComponent(TComponent* parent) {
  // A null parent passes and detaches the control; only a component that is not a windowed control
  // is refused.
  auto* container = ClassCast<TWinControl>(parent);
  if (parent && !container)
    throw EInvalidOperation("A control can only be placed inside a windowed control");
  SetParent(container);
}

void TControl::ChangeScale(int m, int d) {
  int left = MulDiv(Left(), m, d);
  int top = MulDiv(Top(), m, d);
  // Scaling the far edges keeps neighbours that touched still touching.
  int right = MulDiv(bounds_.right, m, d);
  int bottom = MulDiv(bounds_.bottom, m, d);
  // A followed font is skipped: changing it here would fire the handler and clear parentFont_.
  if (!parentFont_) font_.SetHeight(MulDiv(font_.Height(), m, d));
  // At 3/2, left 5 and right 10 become 8 and 15, so the width is 7. Scaling the width 5 by itself
  // would give 8 and overlap a neighbour at 15.
  SetBounds(left, top, right - left, bottom - top);
}
