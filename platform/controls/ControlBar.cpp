/*
 * Lays out child controls as framed bands in rows and lets the user drag them by their frames.
 * bands_ remembers each child's row and horizontal position: AlignControls first brings it in line
 * with the actual children, then LayOut turns it into bounds. A drag keeps a copy of the bands
 * from its start and reapplies the move to that copy each time. Dragged far enough out, a band
 * passes to a TFloatingBarWindow through Float; DockBand takes a bar in and continues the drag
 * here. Most changes take effect by calling Realign.
 */
#include "platform/controls/ControlBar.h"

#include <algorithm>
#include <deque>
#include <map>

#include "platform/controls/DockableBar.h"
#include "platform/controls/FloatingBarWindow.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/Application.h"

COMANDOS_REGISTER_COMPONENT(TControlBar, TWinControl, [](PropertyTable<TControlBar>& p) {
  p.Boolean("AutoDock", true, &TControlBar::AutoDock, &TControlBar::SetAutoDock);
  p.Boolean("AutoDrag", true, &TControlBar::AutoDrag, &TControlBar::SetAutoDrag);
  p.Boolean("AutoSize", false, &TControlBar::AutoSize, &TControlBar::SetAutoSize);
  p.Integer("RowSize", 26, &TControlBar::RowSize, &TControlBar::SetRowSize);
  p.Boolean("RowSnap", true, &TControlBar::RowSnap, &TControlBar::SetRowSnap);
  p.Event(
      "OnBandDrag", [](const TControlBar& c) { return c.OnBandDrag; },
      [](TControlBar& c, TNotifyEvent e) { c.OnBandDrag = std::move(e); });
  p.Event(
      "OnBandInfo", [](const TControlBar& c) { return c.OnBandInfo; },
      [](TControlBar& c, TNotifyEvent e) { c.OnBandInfo = std::move(e); });
  p.Event(
      "OnBandMove", [](const TControlBar& c) { return c.OnBandMove; },
      [](TControlBar& c, TNotifyEvent e) { c.OnBandMove = std::move(e); });
  p.Event(
      "OnBandPaint", [](const TControlBar& c) { return c.OnBandPaint; },
      [](TControlBar& c, TNotifyEvent e) { c.OnBandPaint = std::move(e); });
})

TControlBar::TControlBar(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 100, 50);
}

void TControlBar::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  Realign();
}

void TControlBar::SetRowSize(int v) {
  // At least 1, because RowAt and LayOut divide by it.
  v = std::max(1, v);
  if (v == rowSize_) return;
  rowSize_ = v;
  Realign();
}

void TControlBar::SetRowSnap(bool v) {
  if (v == rowSnap_) return;
  rowSnap_ = v;
  Realign();
}

// Inset by the border on each side; the lower bounds keep the rectangle from inverting when the
// control is smaller than its borders.
gfx::Rect TControlBar::ClientRect() const {
  return {kBorder, kBorder, std::max(kBorder, Width() - kBorder),
          std::max(kBorder, Height() - kBorder)};
}

bool TControlBar::IsBand(const TControl* c) const {
  return c && c->Parent() == this;
}

// The pointer leads into bands_ and holds only until that vector is next changed.
TControlBar::Band* TControlBar::Find(const TControl* c) {
  auto it =
      std::find_if(bands_.begin(), bands_.end(), [c](const Band& b) { return b.control == c; });
  return it == bands_.end() ? nullptr : &*it;
}

const TControlBar::Band* TControlBar::Find(const TControl* c) const {
  return const_cast<TControlBar*>(this)->Find(c);
}

// The frame lies outside the control: the grab handle's width on the left, a thin edge on the
// other sides. A hidden control, or one that is not a child, has an empty frame.
gfx::Rect TControlBar::BandRect(const TControl* c) const {
  if (!IsBand(c) || !c->Visible()) return {};
  gfx::Rect r = c->BoundsRect();
  return {r.left - kGrabWidth, r.top - kFrameEdge, r.right + kFrameEdge, r.bottom + kFrameEdge};
}

int TControlBar::RowOf(const TControl* c) const {
  const Band* band = Find(c);
  return band && IsBand(c) && c->Visible() ? band->row : -1;
}

bool TControlBar::IsFloating(const TControl* bar) {
  return FloatingWindowOf(bar) != nullptr;
}

TFloatingBarWindow* TControlBar::FloatingWindowOf(const TControl* bar) {
  return bar ? dynamic_cast<TFloatingBarWindow*>(bar->Parent()) : nullptr;
}

// Past the last row it counts on in steps of rowSize_. With heights 26 and 52 and a row size of
// 26, y = 30 is row 1, y = 80 is row 2 and y = 110 is row 3; anything above the top is row 0.
int TControlBar::RowAt(int y, const std::vector<int>& heights) const {
  if (y < 0) return 0;
  int top = 0;
  for (std::size_t i = 0; i < heights.size(); ++i) {
    if (y < top + heights[i]) return static_cast<int>(i);
    top += heights[i];
  }
  return static_cast<int>(heights.size()) + (y - top) / rowSize_;
}

// The reverse of the placement in LayOut: takes the handle and border off the control's bounds.
// The middle of the frame, not its top, decides the row.
void TControlBar::PlaceFromBounds(Band& band) const {
  const gfx::Rect r = band.control->BoundsRect();
  band.x = r.left - kGrabWidth - kBorder;
  band.row = RowAt(r.top - kFrameEdge - kBorder + FrameHeight(band.control) / 2, rowHeights_);
}

void TControlBar::Reconcile() {
  // A copy: an OnBandInfo handler may add or remove controls.
  const std::vector<TControl*> children = ControlList();
  // Compared by address only: a control that left may be gone already.
  std::erase_if(bands_, [&children](const Band& b) {
    return std::find(children.begin(), children.end(), b.control) == children.end();
  });
  // The dragged control has left, so the drag is dropped without touching it and without
  // OnBandMove.
  if (drag_ && std::find(children.begin(), children.end(), drag_->control) == children.end())
    DropDrag();
  for (TControl* c : children) {
    if (Band* band = Find(c)) {
      // Resized by itself it keeps its place; moved by someone, it goes where it was put.
      if (c->BoundsRect().TopLeft() != band->assigned.TopLeft()) PlaceFromBounds(*band);
      continue;
    }
    // The handler is called last, after the band has its place, because it may change the children
    // and with them bands_.
    bands_.push_back({c, 0, 0, {}});
    PlaceFromBounds(bands_.back());
    OnBandInfo(c);
  }
}

void TControlBar::AlignControls(gfx::Rect&) {
  Reconcile();
  LayOut();
}

void TControlBar::LayOut() {
  const int width = std::max(0, Width() - 2 * kBorder);
  TControl* dragged = drag_ ? drag_->control : nullptr;

  // Hidden bands are left out and keep their stored row and position. Row numbers are only a
  // sorting key here: bands in rows 0 and 3 end up in rows 0 and 1.
  std::map<int, std::vector<Band*>> byRow;
  for (Band& b : bands_)
    if (b.control->Visible()) byRow[b.row].push_back(&b);
  std::deque<std::vector<Band*>> rows;
  for (auto& [row, list] : byRow) {
    // Stable, so bands with equal positions keep their order in bands_.
    std::stable_sort(list.begin(), list.end(), [](Band* a, Band* b) { return a->x < b->x; });
    auto it = std::find_if(list.begin(), list.end(),
                           [dragged](Band* b) { return b->control == dragged; });
    if (it != list.end()) {
      // The band being dragged goes before the first band whose middle it has not passed.
      Band* band = *it;
      // Sorting by left edge alone would swap bands late. A band dragged to 60, next to one at 40
      // whose frame is 60 wide, goes before it, since 60 is less than the middle at 70.
      list.erase(it);
      auto before = std::find_if(list.begin(), list.end(), [this, band](Band* b) {
        return band->x < b->x + FrameWidth(b->control) / 2;
      });
      list.insert(before, band);
    }
    rows.push_back(std::move(list));
  }

  std::vector<int> heights;
  int top = 0;
  while (!rows.empty()) {
    std::vector<Band*> row = std::move(rows.front());
    rows.pop_front();
    // Bands that do not fit after the others wrap into a row of their own below.
    std::vector<Band*> overflow;
    int right = 0;
    int height = 0;
    for (Band* b : row) {
      TControl* c = b->control;
      const int w = FrameWidth(c);
      // Pulled left to fit, but not over its neighbour. In a width of 200, a frame of 80 wanted at
      // 150 goes to 120; if the row is already filled to 130 it would end at 210 and so wraps. The
      // first band of a row is placed even when too wide, so each pass places something and the
      // loop ends.
      const int x = std::max(right, std::min(b->x, width - w));
      if (x + w > width && right > 0) {
        overflow.push_back(b);
        continue;
      }
      b->row = static_cast<int>(heights.size());
      b->x = x;
      right = x + w;
      height = std::max(height, FrameHeight(c));
      gfx::Rect bounds = gfx::Rect::FromXYWH(kBorder + x + kGrabWidth, kBorder + top + kFrameEdge,
                                             c->Width(), c->Height());
      // Recorded before the control moves, so that if the move leads back into Reconcile it is not
      // taken for a change made by someone else.
      b->assigned = bounds;
      c->SetBoundsRect(bounds);
    }
    // Rounds up to whole rows: a height of 30 with a row size of 26 becomes 52.
    if (rowSnap_) height = std::max(1, (height + rowSize_ - 1) / rowSize_) * rowSize_;
    heights.push_back(height);
    top += height;
    // Put at the front, so the wrapped bands come directly below their own row and ahead of the
    // rows that followed it.
    if (!overflow.empty()) rows.push_front(std::move(overflow));
  }
  rowHeights_ = std::move(heights);

  // Resizes only on a real difference, so a layout set off by SetBounds finds nothing more to
  // change.
  if (autoSize_ && Height() != top + 2 * kBorder)
    SetBounds(Left(), Top(), Width(), top + 2 * kBorder);
  // The frames are drawn here, round the bands: where one moved, grew, shrank or went, both its
  // old and its new place are painted again.
  std::vector<gfx::Rect> frames;
  for (TControl* c : ControlList())
    if (const gfx::Rect frame = BandRect(c); !frame.IsEmpty()) frames.push_back(frame);
  if (frames != frames_) {
    frames_ = std::move(frames);
    Invalidate();
  }
}

void TControlBar::ChangeScale(int m, int d) {
  // The row heights are scaled before the base class runs: a child whose position changes no
  // longer matches its assigned place, and Reconcile then finds its row from these heights.
  rowSize_ = std::max(1, MulDiv(rowSize_, m, d));
  for (int& h : rowHeights_) h = MulDiv(h, m, d);
  TWinControl::ChangeScale(m, d);
  Realign();
}

void TControlBar::Paint(gfx::Canvas& canvas) {
  TWinControl::Paint(canvas);
  canvas.DrawEdge({0, 0, Width(), Height()}, gfx::Edge::Etched);
  for (TControl* c : ControlList()) {
    if (!c->Visible()) continue;
    const gfx::Rect frame = BandRect(c);
    canvas.DrawEdge(frame, gfx::Edge::RaisedInner);
    // The grab handle: two narrow raised bars.
    for (int x : {frame.left + 3, frame.left + 6})
      canvas.DrawEdge({x, frame.top + 3, x + 3, frame.bottom - 3}, gfx::Edge::RaisedInner);
    // Fired after the frame and handle are drawn, so a handler can paint over them.
    OnBandPaint(c);
  }
}

void TControlBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft || drag_) return;
  const gfx::Point p{x, y};
  const std::vector<TControl*>& children = ControlList();
  // Goes backwards, so where frames overlap the control later in the list is taken. The grab point
  // is stored relative to the frame's corner.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    TControl* c = *it;
    const gfx::Rect frame = BandRect(c);
    // The control takes the clicks on its own area; the frame round it is the handle.
    if (frame.Contains(p) && !c->BoundsRect().Contains(p)) {
      BeginDrag(c, p - frame.TopLeft());
      return;
    }
  }
}

void TControlBar::MouseMove(TShiftState shift, int x, int y) {
  if (drag_) DragTo({x, y}, shift);
}

void TControlBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (drag_ && button == TMouseButton::mbLeft) EndDrag();
}

void TControlBar::CaptureLost() {
  if (!drag_) return;
  // The capture is already gone, so DropDrag must not release it again. The band stays where it
  // was dragged.
  drag_->explicitCapture = false;
  EndDrag();
}

void TControlBar::BeginDrag(TControl* c, gfx::Point grab) {
  // Copies the bands and row heights as they are now, so the layout must be up to date by this
  // point.
  drag_ = Drag{c, grab, bands_, rowHeights_};
  OnBandDrag(c);
}

void TControlBar::DragTo(gfx::Point p, TShiftState shift) {
  TControl* c = drag_->control;
  if (!c->Visible()) {
    EndDrag();
    return;
  }
  // The frame's wanted corner, relative to the area inside the border, the same origin that band
  // positions use.
  const gfx::Point topLeft = p - gfx::Point{kBorder, kBorder} - drag_->grab;
  if (autoDrag_ && Application && ((shift & ssCtrl) || FarOutside(topLeft, c))) {
    // Float ends this drag and clears drag_, so nothing below may run after it.
    Float();
    return;
  }
  // Every move starts again from the layout the drag began with, so that the bands pushed
  // aside come back when the dragged one moves on.
  RestoreDragStart();
  Band* band = Find(c);
  if (!band) {
    bands_.push_back({c, 0, 0, {}});
    band = &bands_.back();
  }
  // Uses the row heights from the start of the drag; the current ones change with each move and
  // would shift the target under the pointer.
  band->row = RowAt(topLeft.y + FrameHeight(c) / 2, drag_->startRows);
  band->x = topLeft.x;
  // Marks the control's present position as assigned; otherwise Reconcile could take it for one
  // moved from outside and overwrite the row and position just set.
  band->assigned = c->BoundsRect();
  drag_->moved = true;
  Realign();
}

void TControlBar::RestoreDragStart() {
  std::vector<Band> next = drag_->start;
  // The controls themselves have not moved back, so each band keeps its current assigned bounds;
  // with the old ones Reconcile would read them as moved and undo the restored places.
  for (Band& b : next)
    if (const Band* now = Find(b.control)) b.assigned = now->assigned;
  bands_ = std::move(next);
}

void TControlBar::EndDrag() {
  // Both values are copied out because DropDrag destroys drag_. It is cleared before Realign so
  // that the final layout treats the band like the others, and OnBandMove comes last, when the
  // bounds are settled.
  TControl* c = drag_->control;
  const bool moved = drag_->moved;
  DropDrag();
  Realign();
  if (moved) OnBandMove(c);
}

void TControlBar::DropDrag() {
  const bool explicitCapture = drag_->explicitCapture;
  // Cleared before the capture is released, so a CaptureLost arriving from that finds no drag to
  // end.
  drag_.reset();
  if (explicitCapture) SetMouseCapture(false);
}

bool TControlBar::FarOutside(gfx::Point topLeft, const TControl* c) const {
  // The margin is the control's own height: a bar 22 high floats once its frame's corner is more
  // than 22 pixels outside the client area on some side.
  const int margin = c->Height();
  const gfx::Rect client = ClientRect();
  return topLeft.x < -margin || topLeft.y < -margin || topLeft.x > client.Width() + margin ||
         topLeft.y > client.Height() + margin;
}

void TControlBar::Float() {
  // Copied first, because drag_ is cleared before the floating window is given the bar and the
  // grab point.
  TControl* c = drag_->control;
  const gfx::Point grab = drag_->grab;
  const bool explicitCapture = drag_->explicitCapture;
  // The bands it pushed aside on its way out go back.
  RestoreDragStart();
  drag_.reset();
  // The floating window's drag holds the pointer from now on.
  if (explicitCapture) SetMouseCapture(false);
  auto* window = new TFloatingBarWindow(Application);
  window->FloatDragged(c, this, grab);
  // Follows FloatDragged, so that the layout is made once the bar has been handed over.
  Realign();
}

bool TControlBar::DockZoneContains(gfx::Point p) const {
  if (!autoDock_ || !Showing()) return false;
  // An empty bar area is no more than its border: it still takes a band dropped on its first
  // row's place.
  return gfx::Rect::FromXYWH(0, 0, Width(), std::max(Height(), 2 * kBorder + rowSize_)).Contains(p);
}

void TControlBar::DockBand(TControl* bar, gfx::Point p, gfx::Point grab) {
  const gfx::Point frame = p - grab;
  // The bounds are set before the parent: Reconcile meets the bar as a new child and takes its row
  // and position from where it was dropped.
  bar->SetBounds(frame.x + kGrabWidth, frame.y + kFrameEdge, bar->Width(), bar->Height());
  bar->SetParent(this);
  if (auto* dockable = dynamic_cast<TDockableBar*>(bar)) dockable->DockedChanged(false);
  // Has to precede BeginDrag, whose copy of the layout should already include the new band.
  Realign();
  BeginDrag(bar, grab);
  // The press did not begin on this control, so it takes the mouse capture itself; the flag tells
  // DropDrag to release it at the end.
  drag_->explicitCapture = true;
  SetMouseCapture(true);
}
