/*
 * Translates between colour values and their identifiers, with one constant table serving both
 * directions. Each lookup scans the table from the top and returns nullopt when nothing fits,
 * which leaves unnamed values and unknown names to the caller.
 */
#include "platform/core/ColorNames.h"

#include <array>
#include <utility>

#include "platform/core/Color.h"
#include "platform/core/Names.h"

namespace {

// The names are string literals, so a view handed out by ColorToIdent stays valid for the whole
// run.
struct NamedColor {
  std::string_view name;
  std::uint32_t value;
};

// No value occurs twice, so a name found for a value reads back as that value. Were a second name
// added for a value, the earlier entry would be the one ColorToIdent gives.
constexpr NamedColor kNamedColors[] = {
    {"clNone", gfx::clNone},
    {"clDefault", gfx::clDefault},
    {"clBlack", gfx::clBlack},
    {"clMaroon", gfx::clMaroon},
    {"clGreen", gfx::clGreen},
    {"clOlive", gfx::clOlive},
    {"clNavy", gfx::clNavy},
    {"clPurple", gfx::clPurple},
    {"clTeal", gfx::clTeal},
    {"clGray", gfx::clGray},
    {"clSilver", gfx::clSilver},
    {"clRed", gfx::clRed},
    {"clLime", gfx::clLime},
    {"clYellow", gfx::clYellow},
    {"clBlue", gfx::clBlue},
    {"clFuchsia", gfx::clFuchsia},
    {"clAqua", gfx::clAqua},
    {"clWhite", gfx::clWhite},
    {"clMoneyGreen", gfx::clMoneyGreen},
    {"clSkyBlue", gfx::clSkyBlue},
    {"clCream", gfx::clCream},
    {"clMedGray", gfx::clMedGray},
    {"clScrollBar", gfx::clScrollBar},
    {"clBackground", gfx::clBackground},
    {"clActiveCaption", gfx::clActiveCaption},
    {"clInactiveCaption", gfx::clInactiveCaption},
    {"clMenu", gfx::clMenu},
    {"clWindow", gfx::clWindow},
    {"clWindowFrame", gfx::clWindowFrame},
    {"clMenuText", gfx::clMenuText},
    {"clWindowText", gfx::clWindowText},
    {"clCaptionText", gfx::clCaptionText},
    {"clActiveBorder", gfx::clActiveBorder},
    {"clInactiveBorder", gfx::clInactiveBorder},
    {"clAppWorkSpace", gfx::clAppWorkSpace},
    {"clHighlight", gfx::clHighlight},
    {"clHighlightText", gfx::clHighlightText},
    {"clBtnFace", gfx::clBtnFace},
    {"clBtnShadow", gfx::clBtnShadow},
    {"clGrayText", gfx::clGrayText},
    {"clBtnText", gfx::clBtnText},
    {"clInactiveCaptionText", gfx::clInactiveCaptionText},
    {"clBtnHighlight", gfx::clBtnHighlight},
    {"cl3DDkShadow", gfx::cl3DDkShadow},
    {"cl3DLight", gfx::cl3DLight},
    {"clInfoText", gfx::clInfoText},
    {"clInfoBk", gfx::clInfoBk},
    {"clHotLight", gfx::clHotLight},
    {"clGradientActiveCaption", gfx::clGradientActiveCaption},
    {"clGradientInactiveCaption", gfx::clGradientInactiveCaption},
    {"clMenuHighlight", gfx::clMenuHighlight},
    {"clMenuBar", gfx::clMenuBar},
};

}  // namespace

// The match is exact: 0x0000FF gives "clRed", 0x0000FE gives nothing. System colours match by
// their flagged form, not by the colour they resolve to.
std::optional<std::string_view> ColorToIdent(std::uint32_t color) {
  for (const NamedColor& c : kNamedColors)
    if (c.value == color) return c.name;
  return std::nullopt;
}

// Letter case does not matter: "clbtnface" gives 0xFF00000F.
std::optional<std::uint32_t> IdentToColor(std::string_view name) {
  for (const NamedColor& c : kNamedColors)
    if (SameName(c.name, name)) return c.value;
  return std::nullopt;
}
