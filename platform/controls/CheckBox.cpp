/*
 * Keeps one three-valued state and paints it as a box with a caption. User input arrives as the
 * base class's completed click or as the accelerator letter, and both go through Toggle, which
 * picks the next state, stores it through SetState and then fires OnClick. SetState alone stores
 * and repaints, so property writes stay silent. The box is drawn by free functions that take the
 * state as an argument and need no control, so a list can show the same picture in its rows.
 */
#include "platform/controls/CheckBox.h"

#include "platform/controls/ControlDrawing.h"
#include "platform/core/PropertyTable.h"
#include "platform/wm/ScreenScale.h"

COMANDOS_REGISTER_COMPONENT(TCheckBox, TButtonControl, [](PropertyTable<TCheckBox>& p) {
  p.Boolean("AllowGrayed", false, &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed);
  // A grayed box reads as not Checked, and writing false to it makes it unchecked.
  p.Boolean("Checked", false, &TCheckBox::Checked, &TCheckBox::SetChecked);
  p.Enum<TCheckBoxState>("State", cbUnchecked, {"cbUnchecked", "cbChecked", "cbGrayed"},
                         &TCheckBox::State, &TCheckBox::SetState);
  p.Event(
      "OnClick", [](const TCheckBox& c) { return c.OnClick; },
      [](TCheckBox& c, TNotifyEvent e) { c.OnClick = std::move(e); });
})

namespace {

// Between the box and the caption.
constexpr int kCaptionGap = 4;

void DrawDesignedCheckBox(gfx::Canvas& canvas, TCheckBoxState state, bool enabled, bool pressed) {
  const gfx::Rect box{0, 0, kCheckBoxSize, kCheckBoxSize};
  const gfx::Rect inside = box.Inflate(-2, -2);
  if (state == cbGrayed && enabled && !pressed) {
    canvas.FillRect(inside, gfx::clBtnFace);
    // Every second row starts one pixel further right, which makes the dots a checkerboard.
    for (int y = inside.top; y < inside.bottom; ++y)
      for (int x = inside.left + (y - inside.top) % 2; x < inside.right; x += 2)
        canvas.SetPixel(x, y, gfx::clBtnHighlight);
  } else {
    canvas.FillRect(inside, enabled && !pressed ? gfx::clWindow : gfx::clBtnFace);
  }
  canvas.DrawEdge(box, gfx::Edge::Sunken);
  if (state == cbUnchecked) return;
  // The mark: seven columns three pixels high, falling to the third and rising to the last.
  const gfx::Color mark = state == cbChecked && enabled ? gfx::clWindowText : gfx::clBtnShadow;
  for (int column = 0; column < 7; ++column) {
    // The tops run 2, 3, 4, 3, 2, 1, 0: with the inside starting at 2, the first column covers y 5
    // to 7, the lowest 7 to 9 and the last 3 to 5.
    const int top = column <= 2 ? column + 2 : 6 - column;
    canvas.VLine(inside.left + 1 + column, inside.top + 1 + top, inside.top + 4 + top, mark);
  }
}

}  // namespace

TCheckBoxState NextCheckState(TCheckBoxState state, bool allowGrayed) {
  switch (state) {
    case cbUnchecked:
      return allowGrayed ? cbGrayed : cbChecked;
    // Does not ask allowGrayed: a grayed state set by the program is left at the next click and,
    // when not allowed, not entered again by clicking.
    case cbGrayed:
      return cbChecked;
    case cbChecked:
      break;
  }
  return cbUnchecked;
}

int CheckBoxSize() {
  return ScreenScaled(kCheckBoxSize);
}

void DrawCheckBox(gfx::Canvas& canvas, gfx::Point topLeft, TCheckBoxState state, bool enabled,
                  bool pressed) {
  // Pixel art, like the glyphs.
  DrawScreenScaled(canvas, topLeft, {kCheckBoxSize, kCheckBoxSize},
                   [&](gfx::Canvas& art) { DrawDesignedCheckBox(art, state, enabled, pressed); });
}

TCheckBox::TCheckBox(TComponent* owner) : TButtonControl(owner) {
  SetBounds(0, 0, 97, 17);
}

void TCheckBox::SetState(TCheckBoxState v) {
  if (v == state_) return;
  state_ = v;
  Invalidate();
}

void TCheckBox::Toggle() {
  SetState(NextCheckState(state_, allowGrayed_));
  OnClick(this);
}

void TCheckBox::Paint(gfx::Canvas& canvas) {
  canvas.FillRect(ClientRect(), Color());
  const bool enabled = EnabledInTree();
  const int box = CheckBoxSize();
  DrawCheckBox(canvas, {0, (Height() - box) / 2}, state_, enabled, Pressed());
  const gfx::Font& font = Font().Value();
  const int textHeight = gfx::MetricsOf(font).height;
  const gfx::Point at{box + ScreenScaled(kCaptionGap), (Height() - textHeight) / 2};
  DrawControlCaption(*this, canvas, font, at, Caption(), Font().Color(), enabled);
  if (Focused()) {
    const int width = gfx::CaptionWidth(font, Caption());
    // One pixel around the text, cut to the control where the caption is too long for it.
    canvas.DrawFocusRect(
        gfx::Rect::FromXYWH(at.x - 1, at.y - 1, width + 2, textHeight + 2).Intersect(ClientRect()));
  }
}

bool TCheckBox::DialogChar(char32_t ch, TShiftState shift) {
  if (ch == 0 || gfx::AcceleratorOf(Caption()) != ch || !CanFocus()) return false;
  SetFocus();
  Toggle();
  return true;
}
