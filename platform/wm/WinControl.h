#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wm/Control.h"

// A control that contains controls and can take the keyboard focus. It paints its background in
// Color, then its children in z-order, and frees its children (the last one first) when it dies.
class TWinControl : public TControl {
  COMANDOS_CLASS(TWinControl, TControl)
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  // Children in z-order, the bottom one first.
  int ControlCount() const { return static_cast<int>(controls_.size()); }
  TControl* Controls(int i) const { return controls_[i]; }
  const std::vector<TControl*>& ControlList() const { return controls_; }
  bool ContainsControl(const TControl* c) const;  // c is this or below it
  // The topmost showing child at a client point (for the mouse, HitTest consulted); recursive
  // descends into child containers. nullptr when the point is on no child.
  TControl* ControlAtPos(gfx::Point p, bool allowDisabled, bool recursive = false) const;

  // Focus. A control takes the focus when it can (showing and enabled in its tree); the Tab key
  // stops only at tab stops, in TabOrder within each container, each followed by what is
  // inside it.
  bool TabStop() const { return tabStop_; }
  void SetTabStop(bool v) { tabStop_ = v; }
  int TabOrder() const;  // -1 when not on a parent
  void SetTabOrder(int v);
  virtual bool CanFocus() const;
  bool Focused() const;  // this has the keyboard focus: it is its active form's active control
  // Throws EInvalidOperation when the control cannot take the focus.
  void SetFocus();
  // The keys this control handles itself while focused (else they are the form's dialog keys).
  virtual TWantKeys WantsKeys() const { return 0; }
  // The controls in tab order, recursively (every control, tab stop or not).
  std::vector<TWinControl*> TabOrderList() const;
  // The next (or previous) control after cur in tab order among this container's descendants,
  // wrapping; nullptr when none qualifies. cur may be nullptr (start from either end).
  TWinControl* FindNextControl(TWinControl* cur, bool goForward, bool checkTabStop) const;
  // Moves the focus to FindNextControl's answer, if any.
  void SelectNext(TWinControl* cur, bool goForward, bool checkTabStop);

  // Keys reach the focused control after the shortcut dispatch and the dialog keys. Setting key
  // to 0 in KeyDown marks it handled. Text is what the input method made of the keystroke.
  virtual void KeyDown(std::uint16_t& key, TShiftState shift) {}
  virtual void KeyPress(const std::string& utf8) {}
  virtual void KeyUp(std::uint16_t& key, TShiftState shift) {}

  // Offers dialog keys and accelerators to the children in turn.
  bool DialogKey(std::uint16_t key, TShiftState shift) override;
  bool DialogChar(char32_t ch, TShiftState shift) override;

  // Alignment: alTop and alBottom children take the width, alLeft and alRight the height of what
  // is left, alClient the rest. Realign runs on resizes and on changes of aligned children.
  void Realign();
  void DisableAlign() { ++alignDisabled_; }
  void EnableAlign();
  // The free rectangle after the last alignment, in client coordinates.
  gfx::Rect AlignedClientRect() const { return alignedRect_; }

  // Focusable as a tab stop, focused with the keyboard focus; the children that are visible.
  void GetAccessibleInfo(TAccessibleInfo& info) const override;
  void GetAccessibleChildren(std::vector<TControl*>& children) const override;

  void Paint(gfx::Canvas& canvas) override;
  std::vector<TComponent*> GetChildren(TComponent* root) const override;
  void Loaded() override;

  TNotifyEvent OnEnter;
  TNotifyEvent OnExit;

 protected:
  // The focus moved to (from) this control within its form.
  virtual void DoEnter() { OnEnter(this); }
  virtual void DoExit() { OnExit(this); }
  // This control gained or lost the keyboard focus, by a focus move within the form or by the
  // form's window becoming active or inactive. The default repaints.
  virtual void FocusChanged(bool focused) { Invalidate(); }
  // Lays out the aligned children within rect, leaving in rect what is free.
  virtual void AlignControls(gfx::Rect& rect);
  // The part of the client area that children are aligned in.
  virtual gfx::Rect AlignRect() const { return ClientRect(); }
  // A child came or went, moved or was resized, was shown or hidden. The default realigns when
  // the child is aligned; a container that places all its children itself realigns always.
  virtual void ChildChanged(TControl* c);
  void Resize() override;
  void ChangeScale(int m, int d) override;
  void FontChanged() override;
  void ColorChanged() override;
  void ShowHintChanged() override;
  // Frees the child controls, the last one first.
  void DestroyControls();

 private:
  friend class TControl;
  friend class TCustomForm;
  void InsertControl(TControl* c);
  void RemoveControl(TControl* c);
  void AnchorChildren(gfx::Size oldSize);
  std::vector<TWinControl*> TabList() const;  // children that are containers, by TabOrder

  std::vector<TControl*> controls_;
  bool tabStop_ = false;
  int tabOrder_ = -1;
  int alignDisabled_ = 0;
  bool realignPending_ = false;
  bool aligning_ = false;
  gfx::Rect alignedRect_;
  gfx::Size lastSize_;
};
