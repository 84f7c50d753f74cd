/*
 * Packs a colour into one 32-bit number and supplies the constants that stand for the well-known
 * ones. A literal colour keeps red in the low byte; a system colour keeps a desktop index under a
 * full top byte, so one value can hold either and IsSystemColor tells them apart. The channel
 * helpers only shift and mask, so a system colour must be resolved to a literal one before they
 * give real channels.
 */
#pragma once

#include <cstdint>

namespace gfx {

// A colour as the component stream stores it: 0x00BBGGRR for a literal colour, or a
// system colour (0xFF0000nn, nn the desktop colour index) that the colour scheme resolves.
// It is the core's, below the drawing layer, because colour properties are read and written by
// these names and values.
using Color = std::uint32_t;

constexpr Color kSystemColorFlag = 0xFF000000u;
// The top bytes 0x1F and 0x20 are neither 0 nor 0xFF, so these two are neither literal nor system
// colours. Test for them before taking channels: RedOf(clNone) would give 0xFF.
constexpr Color clNone = 0x1FFFFFFFu;
constexpr Color clDefault = 0x20000000u;

// Each channel is widened before it is shifted. Rgb(255, 251, 240) gives 0xF0FBFF, which is
// clCream.
constexpr Color Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return Color(r) | (Color(g) << 8) | (Color(b) << 16);
}
constexpr std::uint8_t RedOf(Color c) {
  return c & 0xFF;
}
constexpr std::uint8_t GreenOf(Color c) {
  return (c >> 8) & 0xFF;
}
constexpr std::uint8_t BlueOf(Color c) {
  return (c >> 16) & 0xFF;
}
// Compares the whole top byte, since clNone shares some of the flag's bits.
constexpr bool IsSystemColor(Color c) {
  return (c & 0xFF000000u) == kSystemColorFlag;
}

// Desktop colour indices, as the classic desktop numbers them.
enum SystemColorIndex : std::uint8_t {
  kScrollBar = 0,
  kBackground = 1,
  kActiveCaption = 2,
  kInactiveCaption = 3,
  kMenu = 4,
  kWindow = 5,
  kWindowFrame = 6,
  kMenuText = 7,
  kWindowText = 8,
  kCaptionText = 9,
  kActiveBorder = 10,
  kInactiveBorder = 11,
  kAppWorkSpace = 12,
  kHighlight = 13,
  kHighlightText = 14,
  kBtnFace = 15,
  kBtnShadow = 16,
  kGrayText = 17,
  kBtnText = 18,
  kInactiveCaptionText = 19,
  kBtnHighlight = 20,
  k3DDkShadow = 21,
  k3DLight = 22,
  kInfoText = 23,
  kInfoBk = 24,
  // Index 25 has no name here, so this value must stay explicit.
  kHotLight = 26,
  kGradientActiveCaption = 27,
  kGradientInactiveCaption = 28,
  kMenuHighlight = 29,
  kMenuBar = 30,
  // One past the highest index, the gap included: the size for a table indexed by these values,
  // not the number of names.
  kSystemColorCount = 31
};

// SystemColor(kBtnFace) is 0xFF00000F.
constexpr Color SystemColor(SystemColorIndex i) {
  return kSystemColorFlag | i;
}

// The hex digits read blue, green, red: clMaroon has 0x80 in red, clNavy in blue.
constexpr Color clBlack = 0x000000, clMaroon = 0x000080, clGreen = 0x008000, clOlive = 0x008080,
                clNavy = 0x800000, clPurple = 0x800080, clTeal = 0x808000, clGray = 0x808080,
                clSilver = 0xC0C0C0, clRed = 0x0000FF, clLime = 0x00FF00, clYellow = 0x00FFFF,
                clBlue = 0xFF0000, clFuchsia = 0xFF00FF, clAqua = 0xFFFF00, clWhite = 0xFFFFFF,
                clMoneyGreen = 0xC0DCC0, clSkyBlue = 0xF0CAA6, clCream = 0xF0FBFF,
                clMedGray = 0xA4A0A0;

constexpr Color clScrollBar = SystemColor(kScrollBar), clBackground = SystemColor(kBackground),
                clActiveCaption = SystemColor(kActiveCaption),
                clInactiveCaption = SystemColor(kInactiveCaption), clMenu = SystemColor(kMenu),
                clWindow = SystemColor(kWindow), clWindowFrame = SystemColor(kWindowFrame),
                clMenuText = SystemColor(kMenuText), clWindowText = SystemColor(kWindowText),
                clCaptionText = SystemColor(kCaptionText),
                clActiveBorder = SystemColor(kActiveBorder),
                clInactiveBorder = SystemColor(kInactiveBorder),
                clAppWorkSpace = SystemColor(kAppWorkSpace), clHighlight = SystemColor(kHighlight),
                clHighlightText = SystemColor(kHighlightText), clBtnFace = SystemColor(kBtnFace),
                clBtnShadow = SystemColor(kBtnShadow), clGrayText = SystemColor(kGrayText),
                clBtnText = SystemColor(kBtnText),
                clInactiveCaptionText = SystemColor(kInactiveCaptionText),
                clBtnHighlight = SystemColor(kBtnHighlight),
                cl3DDkShadow = SystemColor(k3DDkShadow), cl3DLight = SystemColor(k3DLight),
                clInfoText = SystemColor(kInfoText), clInfoBk = SystemColor(kInfoBk),
                clHotLight = SystemColor(kHotLight),
                clGradientActiveCaption = SystemColor(kGradientActiveCaption),
                clGradientInactiveCaption = SystemColor(kGradientInactiveCaption),
                clMenuHighlight = SystemColor(kMenuHighlight), clMenuBar = SystemColor(kMenuBar);

}  // namespace gfx
