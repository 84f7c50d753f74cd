#include "platform/wm/WinControl.h"

#include <algorithm>
#include <iterator>

#include "platform/core/ClassCast.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"
#include "platform/core/TemporaryChange.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

COMANDOS_REGISTER_COMPONENT(TWinControl, TControl, [](PropertyTable<TWinControl>& p) {
  p.Integer("TabOrder", -1, &TWinControl::TabOrder, &TWinControl::SetTabOrder);
  p.Boolean("TabStop", false, &TWinControl::TabStop, &TWinControl::SetTabStop);
  p.Event(
      "OnEnter", [](const TWinControl& c) { return c.OnEnter; },
      [](TWinControl& c, TNotifyEvent e) { c.OnEnter = std::move(e); });
  p.Event(
      "OnExit", [](const TWinControl& c) { return c.OnExit; },
      [](TWinControl& c, TNotifyEvent e) { c.OnExit = std::move(e); });
})

TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  // Must come before the children go: removing an aligned child asks for Realign, which does
  // nothing once this is set.
  SetDestroying();
  DestroyControls();
}

void TWinControl::DestroyControls() {
  while (!controls_.empty()) {
    TControl* c = controls_.back();
    // Unlinks the child before deleting it, so the list never holds a dead pointer and the loop is
    // sure to advance.
    RemoveControl(c);
    delete c;
  }
}

bool TWinControl::ContainsControl(const TControl* c) const {
  for (; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

TControl* TWinControl::ControlAtPos(gfx::Point p, bool allowDisabled, bool recursive) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!c->Visible() || (!allowDisabled && !c->Enabled())) continue;
    if (!c->BoundsRect().Contains(p)) continue;
    gfx::Point local = p - c->BoundsRect().TopLeft();
    if (!c->HitTest(local.x, local.y)) continue;
    if (recursive) {
      if (auto* container = ClassCast<TWinControl>(c)) {
        if (TControl* inner = container->ControlAtPos(local, allowDisabled, true)) return inner;
      }
    }
    return c;
  }
  return nullptr;
}

void TWinControl::InsertControl(TControl* c) {
  if (Application) Application->ControlsChanged();
  controls_.push_back(c);
  c->parent_ = this;
  if (auto* w = ClassCast<TWinControl>(c); w && w->tabOrder_ < 0)
    w->tabOrder_ = static_cast<int>(TabList().size()) - 1;
  c->ParentFontChanged();
  c->ParentColorChanged();
  c->ParentShowHintChanged();
  c->Invalidate();
  if (accessibleObserver_) accessibleObserver_->ChildrenChanged(this, *c);
  ChildChanged(c);
}

void TWinControl::RemoveControl(TControl* c) {
  c->Invalidate();
  c->LostInput();
  if (Application) Application->ControlsChanged();
  // Controls mostly go last first (a bar freeing its items): from the back, freeing stays linear.
  controls_.erase(std::next(std::find(controls_.rbegin(), controls_.rend(), c)).base());
  c->parent_ = nullptr;
  if (accessibleObserver_) accessibleObserver_->ChildrenChanged(this, *c);
  ChildChanged(c);
}

void TWinControl::ChildChanged(TControl* c) {
  if (c->Align() != alNone) Realign();
}

std::vector<TWinControl*> TWinControl::TabList() const {
  std::vector<TWinControl*> list;
  for (TControl* c : controls_)
    if (auto* w = ClassCast<TWinControl>(c)) list.push_back(w);
  std::stable_sort(list.begin(), list.end(),
                   [](TWinControl* a, TWinControl* b) { return a->tabOrder_ < b->tabOrder_; });
  return list;
}

// Gives the position among the siblings rather than the stored number: stored values 0, 5 and 9
// read as 0, 1 and 2.
int TWinControl::TabOrder() const {
  if (!Parent()) return tabOrder_;
  std::vector<TWinControl*> list = Parent()->TabList();
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void TWinControl::SetTabOrder(int v) {
  // While a description is read the stored numbers are kept as they come; they are put in
  // sequence once the container has finished loading.
  if (!Parent() || IsLoading() || Parent()->IsLoading()) {
    tabOrder_ = v;
    return;
  }
  std::vector<TWinControl*> list = Parent()->TabList();
  list.erase(std::find(list.begin(), list.end(), this));
  // A negative or too large value means the end. Moving C to 0 in A, B, C gives C, A, B, and all
  // are then numbered afresh from 0.
  std::size_t at = v < 0 ? list.size() : std::min<std::size_t>(v, list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), this);
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->tabOrder_ = static_cast<int>(i);
}

// Goes depth first: each container comes directly before its own children.
std::vector<TWinControl*> TWinControl::TabOrderList() const {
  std::vector<TWinControl*> result;
  for (TWinControl* w : TabList()) {
    result.push_back(w);
    std::vector<TWinControl*> inner = w->TabOrderList();
    result.insert(result.end(), inner.begin(), inner.end());
  }
  return result;
}

bool TWinControl::CanFocus() const {
  TCustomForm* form = ParentForm();
  if (!form || !form->Visible() || !form->Enabled()) return false;
  // One hidden or disabled ancestor is enough to refuse the focus. For the form itself the loop
  // does not run.
  for (const TControl* c = this; c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TWinControl::Focused() const {
  TCustomForm* form = ParentForm();
  if (!form || !form->Active()) return false;
  // A form counts as focused only while none of its controls is active.
  return form == this ? form->ActiveControl() == nullptr : form->ActiveControl() == this;
}

void TWinControl::SetFocus() {
  TCustomForm* form = ParentForm();
  if (!form || !CanFocus()) throw EInvalidOperation("Cannot focus a disabled or invisible window");
  // Focusing the form itself keeps its active control for when a control asks again.
  if (form != this) form->SetActiveControl(this);
  if (!form->Active() && form->HandleAllocated() && Application)
    Application->Backend().Activate(form->Handle());
}

TWinControl* TWinControl::FindNextControl(TWinControl* cur, bool goForward,
                                          bool checkTabStop) const {
  std::vector<TWinControl*> list = TabOrderList();
  const int n = static_cast<int>(list.size());
  if (n == 0) return nullptr;
  int i = static_cast<int>(std::find(list.begin(), list.end(), cur) - list.begin());
  // A cur that is null or not in the list starts just outside it, so the first step lands on the
  // first entry, or on the last when going back.
  if (i == n) i = goForward ? -1 : n;
  for (int step = 0; step < n; ++step) {
    // Adding n before the second % keeps the index positive: going back from 0 with n = 3 gives
    // -1, then 2.
    i = ((goForward ? i + 1 : i - 1) % n + n) % n;
    TWinControl* candidate = list[i];
    // Back at the start after a full round: no other control qualifies.
    if (candidate == cur) return nullptr;
    if ((!checkTabStop || candidate->TabStop()) && candidate->CanFocus()) return candidate;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* cur, bool goForward, bool checkTabStop) {
  if (TWinControl* next = FindNextControl(cur, goForward, checkTabStop)) next->SetFocus();
}

bool TWinControl::DialogKey(std::uint16_t key, TShiftState shift) {
  // Iterating over a copy keeps the loop valid when a handler adds or removes children.
  std::vector<TControl*> children = controls_;
  for (TControl* c : children)
    if (c->Visible() && c->Enabled() && c->DialogKey(key, shift)) return true;
  return false;
}

bool TWinControl::DialogChar(char32_t ch, TShiftState shift) {
  std::vector<TControl*> children = controls_;
  for (TControl* c : children)
    if (c->Visible() && c->Enabled() && c->DialogChar(ch, shift)) return true;
  return false;
}

void TWinControl::Realign() {
  if (alignDisabled_ > 0 || IsLoading()) {
    realignPending_ = true;
    return;
  }
  if (aligning_ || IsDestroying()) return;
  realignPending_ = false;
  gfx::Rect rect = AlignRect();
  {
    const TemporaryChange aligning(aligning_, true);
    AlignControls(rect);
  }
  alignedRect_ = rect;
}

void TWinControl::EnableAlign() {
  // Disabling nests: only the call that brings the count to 0 carries out a pending request.
  if (alignDisabled_ > 0) --alignDisabled_;
  if (alignDisabled_ == 0 && realignPending_) Realign();
}

// Each side cuts its strip from what the sides before it left over. In a 200 by 100 area, a top
// control 20 high takes the full width, a left one 50 wide then spans 20 to 100 in height, and
// alClient gets 50, 20, 200, 100.
void TWinControl::AlignControls(gfx::Rect& rect) {
  auto place = [this, &rect](TAlign align) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->Visible() && c->Align() == align) list.push_back(c);
    // Several controls on one side keep the order of their positions.
    std::stable_sort(list.begin(), list.end(), [align](TControl* a, TControl* b) {
      switch (align) {
        case alTop:
          return a->Top() < b->Top();
        case alBottom:
          // Bottom and right controls are placed from the outer edge inwards, so the outermost
          // comes first.
          return a->BoundsRect().bottom > b->BoundsRect().bottom;
        case alLeft:
          return a->Left() < b->Left();
        case alRight:
          return a->BoundsRect().right > b->BoundsRect().right;
        default:
          return false;
      }
    });
    for (TControl* c : list) {
      gfx::Rect r;
      switch (align) {
        case alTop:
          r = {rect.left, rect.top, rect.right, rect.top + c->Height()};
          // Stops at the opposite edge, so a control taller than the space leaves an empty
          // rectangle and not a negative one.
          rect.top = std::min(r.bottom, rect.bottom);
          break;
        case alBottom:
          r = {rect.left, rect.bottom - c->Height(), rect.right, rect.bottom};
          rect.bottom = std::max(r.top, rect.top);
          break;
        case alLeft:
          r = {rect.left, rect.top, rect.left + c->Width(), rect.bottom};
          rect.left = std::min(r.right, rect.right);
          break;
        case alRight:
          r = {rect.right - c->Width(), rect.top, rect.right, rect.bottom};
          rect.right = std::max(r.left, rect.left);
          break;
        default:
          // Takes nothing away from rect, so several alClient controls all cover the same area.
          r = rect;
          break;
      }
      r.right = std::max(r.right, r.left);
      r.bottom = std::max(r.bottom, r.top);
      c->ApplyBounds(r);
    }
  };
  place(alTop);
  place(alBottom);
  place(alLeft);
  place(alRight);
  gfx::Rect free = rect;
  place(alClient);
  rect = free;
}

void TWinControl::AnchorChildren(gfx::Size oldSize) {
  const int dw = Width() - oldSize.width;
  const int dh = Height() - oldSize.height;
  if (dw == 0 && dh == 0) return;
  for (TControl* c : controls_) {
    if (c->Align() != alNone) continue;
    const TAnchors a = c->Anchors();
    gfx::Rect r = c->BoundsRect();
    // With the parent 20 wider, a control anchored left and right grows by 20, one anchored only
    // right moves by 20, and one anchored to neither moves by 10. The vertical case below works
    // alike.
    if (a & akRight) {
      if (a & akLeft)
        r.right += dw;
      else
        r = r.Offset(dw, 0);
    } else if (!(a & akLeft)) {
      r = r.Offset(dw / 2, 0);
    }
    if (a & akBottom) {
      if (a & akTop)
        r.bottom += dh;
      else
        r = r.Offset(0, dh);
    } else if (!(a & akTop)) {
      r = r.Offset(0, dh / 2);
    }
    // A parent that shrinks a lot could turn the rectangle inside out; its size stops at 0
    // instead.
    r.right = std::max(r.right, r.left);
    r.bottom = std::max(r.bottom, r.top);
    c->ApplyBounds(r);
  }
}

void TWinControl::Resize() {
  // Anchors keep the distances the layout was designed with: sizes set while loading are the
  // design itself.
  if (!IsLoading()) AnchorChildren(lastSize_);
  // Stored after the anchors have used the old size, as the base for the next change.
  lastSize_ = BoundsRect().GetSize();
  Realign();
}

void TWinControl::Loaded() {
  TControl::Loaded();
  std::vector<TWinControl*> list = TabList();
  // Closes gaps and settles duplicates in the numbers read: 3, 7, 7 become 0, 1, 2.
  for (std::size_t i = 0; i < list.size(); ++i) list[i]->tabOrder_ = static_cast<int>(i);
  // Makes the loaded size the base from which later anchoring measures.
  lastSize_ = BoundsRect().GetSize();
  Realign();
}

void TWinControl::Paint(gfx::Canvas& canvas) {
  // With clNone nothing is painted, so whatever was drawn beneath stays visible.
  if (Color() != gfx::clNone) canvas.FillRect({0, 0, Width(), Height()}, Color());
}

void TWinControl::GetAccessibleInfo(TAccessibleInfo& info) const {
  TControl::GetAccessibleInfo(info);
  if (tabStop_) info.states |= accessible_state::kFocusable;
  if (Focused()) info.states |= accessible_state::kFocused;
}

void TWinControl::GetAccessibleChildren(std::vector<TControl*>& children) const {
  for (TControl* c : controls_)
    if (c->Visible()) children.push_back(c);
}

// Leaves out children that root does not own.
std::vector<TComponent*> TWinControl::GetChildren(TComponent* root) const {
  std::vector<TComponent*> children;
  for (TControl* c : controls_)
    if (c->Owner() == root) children.push_back(c);
  return children;
}

void TWinControl::ChangeScale(int m, int d) {
  // Holds alignment back until the children and this control are scaled, so it runs once on final
  // sizes.
  DisableAlign();
  std::vector<TControl*> children = controls_;
  for (TControl* c : children) c->ChangeScale(m, d);
  TControl::ChangeScale(m, d);
  EnableAlign();
}

void TWinControl::FontChanged() {
  TControl::FontChanged();
  std::vector<TControl*> children = controls_;
  for (TControl* c : children) c->ParentFontChanged();
}

void TWinControl::ColorChanged() {
  TControl::ColorChanged();
  std::vector<TControl*> children = controls_;
  for (TControl* c : children) c->ParentColorChanged();
}

void TWinControl::ShowHintChanged() {
  std::vector<TControl*> children = controls_;
  for (TControl* c : children) c->ParentShowHintChanged();
}
