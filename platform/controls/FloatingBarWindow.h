#pragma once

#include "platform/core/ComponentRef.h"
#include "platform/wm/CustomForm.h"
#include "platform/wm/DragDrop.h"

class TControlBar;

// The small window a band floats in once it is dragged out of its bar area: a topmost tool
// window, sized to its bar, with a caption of its own (the first line of the bar's Caption) and
// a close box. Dragging the caption moves it, and over the bar area docks the bar again;
// dragging the border resizes it, and the bar with it. Wherever it goes, its caption stays on
// the screen's work area. Closing it hides the bar, if the bar
// allows hiding; otherwise it is refused with an error. A hidden bar shown again brings its
// window back where it was.
//
// The application owns the window; the bar stays owned by its form, and the window that goes
// frees itself once its bar has left it.
class TFloatingBarWindow : public TCustomForm, private TDragClient {
  COMANDOS_CLASS(TFloatingBarWindow, TCustomForm)
 public:
  static constexpr int kFrame = 3;           // the raised border
  static constexpr int kCaptionHeight = 15;  // the caption strip, with a line below it

  explicit TFloatingBarWindow(TComponent* owner);
  ~TFloatingBarWindow() override;

  TControl* Bar() const { return bar_; }
  // Where the bar docks again: the bar area it was dragged out of.
  TControlBar* DockSite() const { return dockSite_; }

  // Takes bar in, with the bar's top-left at barScreen, and shows the window. The position is a
  // request, which a display that places windows itself may not follow.
  void Float(TControl* bar, TControlBar* dockSite, gfx::Point barScreen);
  // Takes bar in and shows the window under the pointer, which goes on dragging it until the
  // left button is released: grab is where the pointer holds the band, from the top-left of its
  // frame in the bar area.
  void FloatDragged(TControl* bar, TControlBar* dockSite, gfx::Point grab);

  gfx::Rect CaptionRect() const;
  gfx::Rect CloseBoxRect() const;
  gfx::Point BarOrigin() const { return {kFrame, kFrame + kCaptionHeight}; }

  void Paint(gfx::Canvas& canvas) override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
  void MouseMove(TShiftState shift, int x, int y) override;
  void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
  void CaptureLost() override;

 protected:
  void CreateParams(backend::WindowParams& params) override;
  void Activate() override;
  void DoClose(TCloseAction& action) override;
  void AlignControls(gfx::Rect& rect) override;
  void ChildChanged(TControl* c) override { Realign(); }
  void Notification(TComponent* c, Operation op) override;

 private:
  enum class Gesture { None, Move, Resize, CloseBox };

  gfx::Size ChromeSize() const { return {2 * kFrame, 2 * kFrame + kCaptionHeight}; }
  gfx::Size MinimumSize() const;
  // The edges a press on the border at p resizes (backend::ResizeEdges).
  unsigned EdgesAt(gfx::Point p) const;
  void TakeIn(TControl* bar, TControlBar* dockSite);
  // The window follows the pointer, held at grab_, until the left button (held on from) is
  // released.
  void BeginMove(TCustomForm& from);
  // The drag of the window over our windows: over its bar area it docks there.
  void DragMove(TCustomForm& form, gfx::Point pos, TShiftState shift) override;
  void DragDrop(TCustomForm* form, gfx::Point pos) override;
  void DragCancel() override;
  // Docks the bar with the pointer at a point of the bar area.
  void Dock(gfx::Point pointer);
  // The bar left the window (docked elsewhere, destroyed): nothing is left to show.
  void LoseBar();

  TControl* bar_ = nullptr;
  TComponentRef<TControlBar> dockSite_{*this};
  gfx::Size sizedTo_;           // the client size the window last gave itself
  bool hiddenWithBar_ = false;  // hidden because the bar was hidden
  Gesture gesture_ = Gesture::None;
  gfx::Point grab_;            // Move: the pointer from the window's top-left
  bool closeBoxDown_ = false;  // CloseBox: pressed and the pointer over it
};
