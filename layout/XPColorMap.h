#pragma once

#include "platform/core/ClassInfo.h"
#include "platform/core/Color.h"
#include "platform/core/Persistent.h"

// The colours the "XP Style" draws a bar and its menus with, worked out from the desktop's
// colours: bars in the button face, drop-down menus in the window colour with a glyph column in
// the button face, the item under the pointer filled with a light blue and framed in a darker
// one, both of the desktop's highlight hue.
//
// Each bar keeps its own map as a nested object ("ColorMap.HighlightColor"). Every colour is
// stored, having no fixed default: a fresh map depends on the desktop it was made on.
class TXPColorMap : public TPersistent {
  COMANDOS_CLASS(TXPColorMap, TPersistent)
 public:
  // A map made from the desktop's colours as they are now.
  TXPColorMap() { UpdateColors(); }

  // Works every colour out again from the desktop's colours.
  void UpdateColors();

  gfx::Color Color() const { return color_; }  // bars
  void SetColor(gfx::Color v) { color_ = v; }
  gfx::Color MenuColor() const { return menuColor_; }  // drop-down menus
  void SetMenuColor(gfx::Color v) { menuColor_ = v; }
  gfx::Color FontColor() const { return fontColor_; }
  void SetFontColor(gfx::Color v) { fontColor_ = v; }
  gfx::Color DisabledFontColor() const { return disabledFontColor_; }
  void SetDisabledFontColor(gfx::Color v) { disabledFontColor_ = v; }
  // The fill and the frame of the button or menu item under the pointer.
  gfx::Color SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(gfx::Color v) { selectedColor_ = v; }
  gfx::Color BtnFrameColor() const { return btnFrameColor_; }
  void SetBtnFrameColor(gfx::Color v) { btnFrameColor_ = v; }
  // The fill of a menu-bar button whose menu is open, and of a drop-down's glyph column.
  gfx::Color BtnSelectedColor() const { return btnSelectedColor_; }
  void SetBtnSelectedColor(gfx::Color v) { btnSelectedColor_ = v; }
  // The fill of a checked button, and what the bar area shows through a selection frame.
  gfx::Color HighlightColor() const { return highlightColor_; }
  void SetHighlightColor(gfx::Color v) { highlightColor_ = v; }
  // The glyph column of menu items shown only because the menu was expanded.
  gfx::Color UnusedColor() const { return unusedColor_; }
  void SetUnusedColor(gfx::Color v) { unusedColor_ = v; }
  // Drop-down menus' border and separators, and the shadow they cast.
  gfx::Color FrameColor() const { return frameColor_; }
  void SetFrameColor(gfx::Color v) { frameColor_ = v; }
  gfx::Color ShadowColor() const { return shadowColor_; }
  void SetShadowColor(gfx::Color v) { shadowColor_ = v; }

  void Assign(const TPersistent& source) override;

 private:
  gfx::Color color_ = gfx::clBtnFace;
  gfx::Color menuColor_ = gfx::clWindow;
  gfx::Color fontColor_ = gfx::clWindowText;
  gfx::Color disabledFontColor_ = gfx::clGrayText;
  gfx::Color selectedColor_ = gfx::clHighlight;
  gfx::Color btnFrameColor_ = gfx::clHighlight;
  gfx::Color btnSelectedColor_ = gfx::clBtnFace;
  gfx::Color highlightColor_ = gfx::clBtnFace;
  gfx::Color unusedColor_ = gfx::clBtnFace;
  gfx::Color frameColor_ = gfx::clBtnShadow;
  gfx::Color shadowColor_ = gfx::clBtnShadow;
};
