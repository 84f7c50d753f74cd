/*
 * Derives a bar's whole colour map from a few desktop colours and ties each colour to a named
 * property for storage. UpdateColors runs from the constructor and whenever the colours must be
 * worked out afresh, and it overwrites values set by hand. Assign takes over another map's colours
 * as they stand, without consulting the desktop.
 */
#include "layout/XPColorMap.h"

#include <algorithm>

#include "platform/core/PropertyTable.h"
#include "platform/gfx/ColorMath.h"

// The strings are the names the colours are stored under, so changing one cuts it off from values
// already saved.
COMANDOS_REGISTER_PERSISTENT(TXPColorMap, TPersistent, [](PropertyTable<TXPColorMap>& p) {
  p.Color("HighlightColor", std::nullopt, &TXPColorMap::HighlightColor,
          &TXPColorMap::SetHighlightColor);
  p.Color("BtnSelectedColor", std::nullopt, &TXPColorMap::BtnSelectedColor,
          &TXPColorMap::SetBtnSelectedColor);
  p.Color("UnusedColor", std::nullopt, &TXPColorMap::UnusedColor, &TXPColorMap::SetUnusedColor);
  p.Color("BtnFrameColor", std::nullopt, &TXPColorMap::BtnFrameColor,
          &TXPColorMap::SetBtnFrameColor);
  p.Color("Color", std::nullopt, &TXPColorMap::Color, &TXPColorMap::SetColor);
  p.Color("DisabledFontColor", std::nullopt, &TXPColorMap::DisabledFontColor,
          &TXPColorMap::SetDisabledFontColor);
  p.Color("FontColor", std::nullopt, &TXPColorMap::FontColor, &TXPColorMap::SetFontColor);
  p.Color("FrameColor", std::nullopt, &TXPColorMap::FrameColor, &TXPColorMap::SetFrameColor);
  p.Color("MenuColor", std::nullopt, &TXPColorMap::MenuColor, &TXPColorMap::SetMenuColor);
  p.Color("SelectedColor", std::nullopt, &TXPColorMap::SelectedColor,
          &TXPColorMap::SetSelectedColor);
  p.Color("ShadowColor", std::nullopt, &TXPColorMap::ShadowColor, &TXPColorMap::SetShadowColor);
})

namespace {

// The desktop's highlight hue at another luminance (0 to 240), a little less saturated than a
// selection so that text stays readable on it.
gfx::Color HighlightHueAt(int luminance) {
  // Only hue and saturation of the desktop colour matter, as its luminance is replaced. A
  // saturation of 240 drops to 170, while a grey with 0 stays grey.
  gfx::Hls hls = gfx::ColorToHls(gfx::clHighlight);
  hls.luminance = luminance;
  hls.saturation = std::min(hls.saturation, 170);
  return gfx::HlsToColor(hls);
}

}  // namespace

void TXPColorMap::UpdateColors() {
  color_ = gfx::clBtnFace;
  menuColor_ = gfx::clWindow;
  fontColor_ = gfx::clWindowText;
  disabledFontColor_ = gfx::clGrayText;
  selectedColor_ = HighlightHueAt(205);
  btnFrameColor_ = HighlightHueAt(105);
  btnSelectedColor_ = gfx::clBtnFace;
  // Must come before the next line, which copies the result.
  highlightColor_ = gfx::ColorAdjustLuma(gfx::clBtnFace, 15, false);
  unusedColor_ = highlightColor_;
  frameColor_ = gfx::ColorAdjustLuma(gfx::clBtnShadow, -25, false);
  shadowColor_ = gfx::clBtnShadow;
}

// A source of another type goes to the base class, which decides what happens to it.
void TXPColorMap::Assign(const TPersistent& source) {
  if (const auto* other = dynamic_cast<const TXPColorMap*>(&source)) {
    *this = *other;
    return;
  }
  TPersistent::Assign(source);
}
