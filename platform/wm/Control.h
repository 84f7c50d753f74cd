#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ClassInfo.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentRef.h"
#include "platform/gfx/Canvas.h"
#include "platform/gfx/Geometry.h"
#include "platform/wm/Accessible.h"
#include "platform/wm/ControlTypes.h"
#include "platform/wm/Font.h"

class TWinControl;
class TCustomForm;
class TPopupMenuBase;

// A lightweight control: a rectangle inside its parent that paints into its form's back buffer
// and receives the input the form routes to it. Only forms are windows of the back end.
//
// Writing a control: override Paint (client coordinates; the canvas is clipped to the damaged
// part), the mouse virtuals, and call Invalidate when what is shown changes. Controls that take
// the keyboard focus derive from TWinControl.
class TControl : public TComponent {
  COMANDOS_CLASS(TControl, TComponent)
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  // Bounds in the parent's client coordinates; a form's are the screen coordinates of its
  // client area.
  int Left() const { return bounds_.left; }
  void SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
  int Top() const { return bounds_.top; }
  void SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
  int Width() const { return bounds_.Width(); }
  void SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
  int Height() const { return bounds_.Height(); }
  void SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }
  // Every change of bounds goes through here; negative sizes count as 0.
  virtual void SetBounds(int left, int top, int width, int height);
  gfx::Rect BoundsRect() const { return bounds_; }
  void SetBoundsRect(gfx::Rect r) { SetBounds(r.left, r.top, r.Width(), r.Height()); }
  // The area children and painting use, in this control's own coordinates.
  virtual gfx::Rect ClientRect() const { return {0, 0, Width(), Height()}; }

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);
  // The form this control lies on (the form itself for a form); nullptr when not on one.
  TCustomForm* ParentForm() const;

  bool Visible() const { return visible_; }
  virtual void SetVisible(bool v);
  void Show() { SetVisible(true); }
  void Hide() { SetVisible(false); }
  // Visible, and so is every container up to a form that is shown.
  bool Showing() const;
  bool Enabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  // Enabled, and so is every container up to the form.
  bool EnabledInTree() const;

  // Caption and Text are the same text, as on the platform: a label shows it as its caption, a
  // text field as its content.
  const std::string& Caption() const { return text_; }
  void SetCaption(const std::string& v) { SetText(v); }
  const std::string& Text() const { return text_; }
  void SetText(const std::string& v);

  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  bool ParentFont() const { return parentFont_; }
  void SetParentFont(bool v);
  gfx::Color Color() const { return color_; }
  void SetColor(gfx::Color v);
  bool ParentColor() const { return parentColor_; }
  void SetParentColor(bool v);

  TAlign Align() const { return align_; }
  void SetAlign(TAlign v);
  TAnchors Anchors() const { return anchors_; }
  void SetAnchors(TAnchors v) { anchors_ = v; }

  // A control may show another's hint instead of one of its own (a bar's item its command's).
  virtual const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& v) { hint_ = v; }
  bool ShowHint() const { return showHint_; }
  void SetShowHint(bool v);
  bool ParentShowHint() const { return parentShowHint_; }
  void SetParentShowHint(bool v);

  TPopupMenuBase* PopupMenu() const { return popupMenu_; }
  void SetPopupMenu(TPopupMenuBase* menu);

  // Z-order within the parent: the last control is on top.
  void BringToFront();
  void SendToBack();

  // Coordinates.
  gfx::Point ClientToScreen(gfx::Point p) const;
  gfx::Point ScreenToClient(gfx::Point p) const;
  // The top-left of this control in its form's client area.
  gfx::Point FormOrigin() const;

  // Painting. Invalidate marks part of the client area for the next paint pass; nothing is
  // drawn before the message queue is empty.
  virtual void Paint(gfx::Canvas& canvas) {}
  void Invalidate();
  void Invalidate(gfx::Rect clientRect);

  // Mouse, in client coordinates. A press captures the mouse for the control until every button
  // is up, so it sees the matching moves and release.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y) {}
  virtual void MouseMove(TShiftState shift, int x, int y) {}
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y) {}
  virtual void DblClick() {}
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}
  // One notch is 120, positive away from the user. True when used; else the parent is asked.
  virtual bool MouseWheel(TShiftState shift, int delta, int x, int y) { return false; }
  // Whether a point of the client area belongs to this control for the mouse.
  virtual bool HitTest(int x, int y) const { return true; }
  // Explicit capture: the mouse goes to this control, across windows too, until released.
  bool MouseCapture() const;
  void SetMouseCapture(bool v);
  // The capture was taken away (an error box, another capture): end any drag in progress.
  virtual void CaptureLost() {}

  // A context-menu request (right click, the context-menu key, Shift+F10) at a screen point.
  // The default opens PopupMenu when it pops up by itself. False passes the request on to the
  // parent.
  virtual bool ContextPopup(gfx::Point screenPos);

  // The text of this control's tooltip at a point; the short part of Hint by default. Empty
  // shows none.
  virtual std::string TooltipText(gfx::Point clientPos) const;

  // Dialog keys and accelerators, offered to the form's controls when the focused control does
  // not handle them itself: Return and Escape (default and cancel buttons), Alt+letter or a
  // letter (captions' "&" letters, ch upper-cased). True when used.
  virtual bool DialogKey(std::uint16_t key, TShiftState shift) { return false; }
  virtual bool DialogChar(char32_t ch, TShiftState shift) { return false; }

  // The idle pass calls this on every showing control of every shown, enabled window: a control
  // bound to a command updates the command here.
  virtual void InitiateAction() {}

  // What assistive technology is told (platform/a11y). The default is a panel, showing,
  // visible and enabled as the control is; a control says its own role, name and states on top.
  virtual void GetAccessibleInfo(TAccessibleInfo& info) const;
  // Its place in the accessible tree: by default the parent and the visible child controls;
  // a form's parent is the application (nullptr). A menu's items belong to what opened it.
  virtual TControl* AccessibleParent() const;
  virtual void GetAccessibleChildren(std::vector<TControl*>& children) const {}
  // Runs the info's action as the mouse or the keys would; false when it cannot run now. A
  // control's own action is by default its context menu ("menu"), when it has one.
  virtual bool DoAccessibleAction();
  // Items the control draws itself, read as its children after its child controls (a list's
  // rows): how many, what each is, where (client coordinates), its action, and the one that has
  // the focus while the control has it (-1 for none).
  virtual int AccessibleItemCount() const { return 0; }
  virtual void GetAccessibleItemInfo(int item, TAccessibleInfo& info) const {}
  virtual gfx::Rect AccessibleItemRect(int item) const { return {}; }
  virtual bool DoAccessibleItemAction(int item) { return false; }
  virtual int AccessibleFocusedItem() const { return -1; }
  // Set while assistive technology listens; it hears of changes then.
  static void SetAccessibleObserver(TAccessibleObserver* observer) {
    accessibleObserver_ = observer;
  }
  static TAccessibleObserver* AccessibleObserver() { return accessibleObserver_; }

  // Scales position, size and (unless ParentFont) the font by m/d, children included.
  void ScaleBy(int m, int d) { ChangeScale(m, d); }

  // The stream's parent relation is Parent.
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* parent) override;

 protected:
  virtual void ChangeScale(int m, int d);
  // Told after the change; the defaults repaint.
  virtual void TextChanged() { Invalidate(); }
  virtual void FontChanged() { Invalidate(); }
  virtual void ColorChanged() { Invalidate(); }
  virtual void ShowHintChanged() {}
  // The client size changed (SetBounds); containers realign here.
  virtual void Resize() {}

 private:
  friend class TWinControl;
  friend class TCustomForm;
  // Bounds without asking the parent to realign (the parent's alignment sets them so).
  void ApplyBounds(gfx::Rect r);
  // The parent's font, colour or ShowHint changed: a control that follows it takes it over.
  void ParentFontChanged();
  void ParentColorChanged();
  void ParentShowHintChanged();
  // This control stopped showing or being enabled: the focus and the mouse leave it.
  void LostInput();

  static inline TAccessibleObserver* accessibleObserver_ = nullptr;
  gfx::Rect bounds_;
  TWinControl* parent_ = nullptr;
  bool visible_ = true;
  bool enabled_ = true;
  std::string text_;
  TFont font_;
  bool parentFont_ = true;
  bool followingParentFont_ = false;  // the font is being copied from the parent
  gfx::Color color_ = gfx::clWindow;
  bool parentColor_ = true;
  TAlign align_ = alNone;
  TAnchors anchors_ = akLeft | akTop;
  std::string hint_;
  bool showHint_ = false;
  bool parentShowHint_ = true;
  TComponentRef<TPopupMenuBase> popupMenu_{*this};
};
