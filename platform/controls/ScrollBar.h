#pragma once

#include <functional>

#include "platform/wm/Control.h"
#include "platform/wm/TimerService.h"

// The vertical scroll bar of a list: arrow buttons at both ends, a track between them with a
// thumb whose length shows the visible part. Clicking an arrow scrolls one row, clicking the
// track one page towards the pointer, both repeating while held; the thumb can be dragged.
// Positions are the first visible row: 0 to Count - PageSize.
class TScrollBar : public TControl {
 public:
  static constexpr int kWidth = 16;  // the desktop's scroll bar width at the design's resolution
  static int StandardWidth();        // and on the screen
  static constexpr int kRepeatDelayMs = 400;
  static constexpr int kRepeatMs = 50;

  explicit TScrollBar(TComponent* owner);
  ~TScrollBar() override;

  int Count() const { return count_; }
  int PageSize() const { return pageSize_; }
  void SetRange(int count, int pageSize);
  int Position() const { return position_; }
  void SetPosition(int v);  // kept within range
  int MaxPosition() const;

  // The user moved the bar to a new position.
  std::function<void(int position)> OnScroll;

  enum class Part { None, UpArrow, DownArrow, PageUp, PageDown, Thumb };
  Part PartAt(int y) const;
  gfx::Rect ThumbRect() const;  // empty when there is nothing to scroll

  void Paint(gfx::Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CaptureLost() override;

 private:
  int ArrowHeight() const;
  gfx::Rect TrackRect() const;
  // One step of the part held down, while the pointer is over it.
  void Step();
  void Scroll(int position);
  void StopRepeat();
  void EndHold();

  int count_ = 0;
  int pageSize_ = 1;
  int position_ = 0;
  Part held_ = Part::None;
  gfx::Point pointer_;  // where the pointer is while a part is held
  int thumbGrab_ = 0;   // the pointer's offset into the thumb while dragging it
  Registration repeatTimer_;
};
