/*
 * Turns mouse input on a vertical bar into a clamped position and tells the owner through
 * OnScroll. MouseDown records the pressed part in held_ and the pointer in pointer_; arrows and
 * track then go through Step, at once and again from a timer, while the thumb follows MouseMove.
 * Both paths end in Scroll, which reports the change, whereas SetRange and SetPosition move the
 * bar silently. Painting and hit testing share ThumbRect, so the thumb is grabbed where it is
 * drawn.
 */
#include "platform/controls/ScrollBar.h"

#include <algorithm>

#include "platform/controls/ControlDrawing.h"
#include "platform/wm/Application.h"
#include "platform/wm/ScreenScale.h"

namespace {

// A thumb never gets shorter than this, so it can still be grabbed.
constexpr int kMinThumb = 8;

}  // namespace

TScrollBar::TScrollBar(TComponent* owner) : TControl(owner) {
  SetBounds(0, 0, StandardWidth(), 100);
}

int TScrollBar::StandardWidth() {
  return ScreenScaled(kWidth);
}

TScrollBar::~TScrollBar() {
  StopRepeat();
}

int TScrollBar::MaxPosition() const {
  return std::max(0, count_ - pageSize_);
}

// A shrinking range pulls the position back without calling OnScroll: at position 40, SetRange(30,
// 10) leaves 20.
void TScrollBar::SetRange(int count, int pageSize) {
  count = std::max(0, count);
  pageSize = std::max(1, pageSize);
  if (count == count_ && pageSize == pageSize_) return;
  count_ = count;
  pageSize_ = pageSize;
  position_ = std::clamp(position_, 0, MaxPosition());
  Invalidate();
}

void TScrollBar::SetPosition(int v) {
  v = std::clamp(v, 0, MaxPosition());
  if (v == position_) return;
  position_ = v;
  Invalidate();
}

int TScrollBar::ArrowHeight() const {
  // A bar shorter than two widths is split between the arrows: 16 wide and 20 high gives 10 each
  // and no track.
  return std::min(Width(), Height() / 2);
}

gfx::Rect TScrollBar::TrackRect() const {
  return {0, ArrowHeight(), Width(), Height() - ArrowHeight()};
}

gfx::Rect TScrollBar::ThumbRect() const {
  const gfx::Rect track = TrackRect();
  const int minThumb = ScreenScaled(kMinThumb);
  // Returning here also keeps the clamp's bounds in order and MaxPosition() off zero as a divisor
  // below.
  if (MaxPosition() == 0 || track.Height() < minThumb) return {};
  // With a track from 16 to 84 and 10 of 50 rows shown, the length is 68 * 10 / 50 = 13; at
  // position 20 of 40 the top is 16 + 55 * 20 / 40 = 43.
  const int length =
      std::clamp(track.Height() * pageSize_ / std::max(1, count_), minThumb, track.Height());
  const int top = track.top + (track.Height() - length) * position_ / MaxPosition();
  return {0, top, Width(), top + length};
}

TScrollBar::Part TScrollBar::PartAt(int y) const {
  if (y < 0 || y >= Height()) return Part::None;
  if (y < ArrowHeight()) return Part::UpArrow;
  if (y >= Height() - ArrowHeight()) return Part::DownArrow;
  const gfx::Rect thumb = ThumbRect();
  if (thumb.IsEmpty()) return Part::None;
  if (y < thumb.top) return Part::PageUp;
  if (y >= thumb.bottom) return Part::PageDown;
  return Part::Thumb;
}

void TScrollBar::Paint(gfx::Canvas& canvas) {
  const bool enabled = MaxPosition() > 0 && EnabledInTree();
  const int arrow = ArrowHeight();
  const gfx::Rect up{0, 0, Width(), arrow}, down{0, Height() - arrow, Width(), Height()};
  // An arrow looks pressed only while the pointer is over it; sliding off raises it but does not
  // end the hold.
  const bool upPressed = held_ == Part::UpArrow && PartAt(pointer_.y) == Part::UpArrow;
  const bool downPressed = held_ == Part::DownArrow && PartAt(pointer_.y) == Part::DownArrow;
  DrawButtonFace(canvas, up, upPressed);
  DrawArrow(canvas, upPressed ? up.Offset(1, 1) : up, ArrowDirection::Up, enabled);
  DrawButtonFace(canvas, down, downPressed);
  DrawArrow(canvas, downPressed ? down.Offset(1, 1) : down, ArrowDirection::Down, enabled);

  // The track: the classic dotted mix of the button face and white.
  const gfx::Rect track = TrackRect();
  canvas.FillRect(track, gfx::clScrollBar);
  for (int y = track.top; y < track.bottom; ++y)
    for (int x = track.left + (y + track.left) % 2; x < track.right; x += 2)
      canvas.SetPixel(x, y, gfx::clBtnHighlight);
  if (!enabled) return;
  const gfx::Rect thumb = ThumbRect();
  if (held_ == Part::PageUp || held_ == Part::PageDown) {
    const gfx::Rect page = held_ == Part::PageUp
                               ? gfx::Rect{0, track.top, Width(), thumb.top}
                               : gfx::Rect{0, thumb.bottom, Width(), track.bottom};
    if (PartAt(pointer_.y) == held_) canvas.FillRect(page, gfx::cl3DDkShadow);
  }
  if (!thumb.IsEmpty()) DrawButtonFace(canvas, thumb, false);
}

void TScrollBar::Scroll(int position) {
  position = std::clamp(position, 0, MaxPosition());
  if (position == position_) return;
  // Stored before the callback, so a handler reading Position() gets the new value.
  SetPosition(position);
  if (OnScroll) OnScroll(position_);
}

void TScrollBar::Step() {
  // Paging stops once the thumb arrives under the pointer, since PartAt then gives Thumb. The hold
  // and its timer go on, so steps resume if the pointer returns to the held part.
  if (PartAt(pointer_.y) != held_) return;
  switch (held_) {
    case Part::UpArrow:
      Scroll(position_ - 1);
      break;
    case Part::DownArrow:
      Scroll(position_ + 1);
      break;
    case Part::PageUp:
      Scroll(position_ - pageSize_);
      break;
    case Part::PageDown:
      Scroll(position_ + pageSize_);
      break;
    case Part::Thumb:
    case Part::None:
      break;
  }
}

void TScrollBar::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button != TMouseButton::mbLeft || MaxPosition() == 0) return;
  pointer_ = {x, y};
  held_ = PartAt(y);
  Invalidate();
  if (held_ == Part::Thumb) {
    thumbGrab_ = y - ThumbRect().top;
    return;
  }
  if (held_ == Part::None) return;
  Step();
  if (!Application) return;
  // A first pause, then a steady repeat, as long as the button is held.
  repeatTimer_ = Application->Timers().Start(kRepeatDelayMs, [this] {
    // Ends the long first delay before the short interval takes over the same registration.
    StopRepeat();
    repeatTimer_ = Application->Timers().Start(kRepeatMs, [this] { Step(); });
    Step();
  });
}

void TScrollBar::MouseMove(TShiftState shift, int x, int y) {
  if (held_ == Part::None) return;
  pointer_ = {x, y};
  if (held_ != Part::Thumb) {
    Invalidate();
    return;
  }
  const gfx::Rect track = TrackRect();
  const int travel = track.Height() - ThumbRect().Height();
  if (travel <= 0) return;
  // Adding half the divisor rounds: with travel 55 and 40 positions, top 30 gives (2400 + 55) /
  // 110 = 22, where plain division would give 21. Scroll clamps a drag past either end.
  const int top = y - thumbGrab_ - track.top;
  // To the nearest position.
  Scroll((top * MaxPosition() * 2 + travel) / (travel * 2));
}

void TScrollBar::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) EndHold();
}

void TScrollBar::CaptureLost() {
  EndHold();
}

void TScrollBar::EndHold() {
  // Reached from both release and lost capture; a second call finds nothing held and changes
  // nothing.
  StopRepeat();
  if (held_ == Part::None) return;
  held_ = Part::None;
  Invalidate();
}

void TScrollBar::StopRepeat() {
  repeatTimer_.Reset();
}
