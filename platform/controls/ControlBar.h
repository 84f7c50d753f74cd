#pragma once

#include <optional>
#include <vector>

#include "platform/wm/WinControl.h"

class TFloatingBarWindow;

// The bar area: its child controls are bands laid out in rows. Each band is its control with a
// frame round it (a grab handle on the left), by which the user drags it within its row, into
// another row, into a row of its own below the others, or out of the bar area into a floating
// window of its own; dragging that window back over the bar area docks the band again. The
// bands' own alignment is ignored.
//
// Coordinates: the bands' controls lie in this control's coordinates like any child, inside an
// etched border; the rows start inside the border. A control placed anywhere joins the row its
// frame's middle lies in (or a new row below them all) at its left position, and the bar area
// moves it to its place there.
//
// Showing and hiding a band is showing and hiding its control (SetVisible), docked or floating:
// a hidden band keeps its place and comes back there, in its row or in its floating window.
class TControlBar : public TWinControl {
  COMANDOS_CLASS(TControlBar, TWinControl)
 public:
  // The frame round a band's control: the grab handle's width on the left, the edge elsewhere.
  static constexpr int kGrabWidth = 11;
  static constexpr int kFrameEdge = 2;
  // The etched border round the bar area.
  static constexpr int kBorder = 2;

  explicit TControlBar(TComponent* owner);

  // The height follows the rows: the bottom of the lowest visible band plus the border.
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  int RowSize() const { return rowSize_; }
  void SetRowSize(int v);
  // Rows are whole multiples of RowSize high; without it, as high as their highest band.
  bool RowSnap() const { return rowSnap_; }
  void SetRowSnap(bool v);
  // Bands may be dragged out into floating windows.
  bool AutoDrag() const { return autoDrag_; }
  void SetAutoDrag(bool v) { autoDrag_ = v; }
  // Floating bands dragged over the bar area dock again.
  bool AutoDock() const { return autoDock_; }
  void SetAutoDock(bool v) { autoDock_ = v; }

  // Inside the etched border.
  gfx::Rect ClientRect() const override;
  // The frame of a showing docked band round its control c, in this control's coordinates;
  // empty when c is no such band.
  gfx::Rect BandRect(const TControl* c) const;
  // The rows as laid out now, and the row of a visible docked band (-1 for any other control).
  int RowCount() const { return static_cast<int>(rowHeights_.size()); }
  int RowOf(const TControl* c) const;

  // Whether bar floats in a window of its own, and that window (nullptr when docked).
  static bool IsFloating(const TControl* bar);
  static TFloatingBarWindow* FloatingWindowOf(const TControl* bar);

  // For floating windows being dragged: whether the pointer at p (this control's coordinates)
  // is over the bar area, and docking bar there. grab is where the pointer holds the band, from
  // the top-left of its frame; the drag goes on as a band drag until the left button is
  // released.
  bool DockZoneContains(gfx::Point p) const;
  void DockBand(TControl* bar, gfx::Point p, gfx::Point grab);

  void Paint(gfx::Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CaptureLost() override;

  // Each with the band's control as sender: picked up by the user, dropped, come into the
  // layout, and its frame drawn.
  TNotifyEvent OnBandDrag;
  TNotifyEvent OnBandMove;
  TNotifyEvent OnBandInfo;
  TNotifyEvent OnBandPaint;

 protected:
  void AlignControls(gfx::Rect& rect) override;
  void ChildChanged(TControl* c) override { Realign(); }
  void ChangeScale(int m, int d) override;

 private:
  // Where a band goes: its row (an ordering key until laid out, then 0, 1, ...) and the left of
  // its frame from the left of the rows. assigned is the bounds the layout gave its control,
  // so that a control moved or resized by anyone else is noticed.
  struct Band {
    TControl* control;
    int row;
    int x;
    gfx::Rect assigned;
  };
  struct Drag {
    TControl* control;
    gfx::Point grab;               // the pointer from the frame's top-left
    std::vector<Band> start;       // the bands when it was picked up
    std::vector<int> startRows;    // and the rows' heights
    bool explicitCapture = false;  // docked from a floating window: the capture was taken
    bool moved = false;
  };

  bool IsBand(const TControl* c) const;
  Band* Find(const TControl* c);
  const Band* Find(const TControl* c) const;
  // Brings the bands in line with the children: new ones join, gone ones leave, moved ones go
  // where they were put.
  void Reconcile();
  void PlaceFromBounds(Band& band) const;
  // The row a frame whose middle lies at y belongs to, from the rows' heights; past the last
  // row, new rows of RowSize.
  int RowAt(int y, const std::vector<int>& heights) const;
  void LayOut();
  int FrameWidth(const TControl* c) const { return c->Width() + kGrabWidth + kFrameEdge; }
  int FrameHeight(const TControl* c) const { return c->Height() + 2 * kFrameEdge; }

  void BeginDrag(TControl* c, gfx::Point grab);
  // The pointer at p (this control's coordinates) during a drag.
  void DragTo(gfx::Point p, TShiftState shift);
  // The bands as the drag found them; the bounds given their controls since are kept, so that
  // they do not count as moved by someone else.
  void RestoreDragStart();
  void EndDrag();
  // The dragged control left: the drag ends without it.
  void DropDrag();
  // Whether a frame whose top-left is at topLeft (from the rows' origin) has left the client
  // area by more than the height of its control.
  bool FarOutside(gfx::Point topLeft, const TControl* c) const;
  // The dragged band leaves for a floating window of its own, which goes on with the drag.
  void Float();

  bool autoSize_ = false;
  int rowSize_ = 26;
  bool rowSnap_ = true;
  bool autoDrag_ = true;
  bool autoDock_ = true;
  std::vector<Band> bands_;
  std::vector<int> rowHeights_;
  std::vector<gfx::Rect> frames_;  // the bands' frames as last laid out, in child order
  std::optional<Drag> drag_;
};
