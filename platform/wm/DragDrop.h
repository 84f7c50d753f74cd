#pragma once

#include <cstdint>

#include "platform/backend/Backend.h"
#include "platform/gfx/Geometry.h"
#include "platform/wm/ControlTypes.h"

class TApplication;
class TCustomForm;

// What a drag tells the one who started it: where the pointer is over our own windows, each
// time in that window's client coordinates, and how the drag ended.
class TDragClient {
 public:
  virtual ~TDragClient() = default;
  // The pointer came over form, moved over it, and left it for another of ours or for none.
  virtual void DragEnter(TCustomForm& form, gfx::Point pos, TShiftState shift) {
    DragMove(form, pos, shift);
  }
  virtual void DragMove(TCustomForm& form, gfx::Point pos, TShiftState shift) {}
  virtual void DragLeave(TCustomForm& form) {}
  // The button came up over form at pos (nullptr: over none of our windows); the drag is over.
  virtual void DragDrop(TCustomForm* form, gfx::Point pos) {}
  // The drag ended without a drop: Cancel, a modal window that came up, or the display taking
  // the pointer. The drag is over.
  virtual void DragCancel() {}
  // A key pressed or released during the drag, before anyone else sees it; true takes it.
  virtual bool DragKeyDown(std::uint16_t key, TShiftState shift) { return false; }
  virtual bool DragKeyUp(std::uint16_t key, TShiftState shift) { return false; }
};

// Drags of our own things across our own windows: a band out of its bar area, a floating bar
// back onto it, commands from the customization dialog onto the bars. One at a time. The back
// end holds the pointer meanwhile and tells which of our windows it is over; no one needs to
// know where a window is on the screen.
class TDragDrop {
 public:
  explicit TDragDrop(TApplication& app) : app_(app) {}

  // Starts a drag from form, on which the left button is held. The icon form (nullptr for
  // none) follows the pointer, held at hotspot (icon's client coordinates). A drag going on is
  // cancelled first. The client hears of the drag until it ends, and must outlive it or Forget
  // it.
  void Start(TCustomForm& from, TCustomForm* icon, gfx::Point hotspot, TDragClient& client);
  // Ends the drag going on; its client hears DragCancel.
  void Cancel();
  // The client goes: its drag, if any, ends without telling it.
  void Forget(const TDragClient& client);
  TDragClient* Client() const { return client_; }

  // From the application, each event before anyone else: true when the drag took it.
  bool HandleEvent(const backend::Event& e);

 private:
  // Ends the drag, and the display's with it; the client it had, which has not heard yet.
  TDragClient* End();
  // The display ended it.
  TDragClient* Ended();

  TApplication& app_;
  TDragClient* client_ = nullptr;
};
