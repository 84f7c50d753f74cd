/*
 * Checks how a colour scheme turns system colours into literal ones and tells subscribers of
 * changes. A new scheme starts with the classic values, which can be replaced one by one and
 * restored together. Subscriptions last as long as the registration object returned for them, so
 * the tests hold on to each one.
 */
#include "platform/gfx/ColorScheme.h"

#include <gtest/gtest.h>

#include <vector>

namespace gfx {
namespace {

TEST(ColorSchemeTest, ResolvesSystemColoursToTheClassicDesktop) {
  const ColorScheme scheme;
  const struct {
    Color system;
    Color literal;
  } cases[] = {
      {clBtnFace, Rgb(212, 208, 200)},
      {clBtnShadow, Rgb(128, 128, 128)},
      {clBtnHighlight, Rgb(255, 255, 255)},
      {cl3DDkShadow, Rgb(64, 64, 64)},
      {cl3DLight, Rgb(212, 208, 200)},
      {clWindow, clWhite},
      {clWindowText, clBlack},
      {clGrayText, Rgb(128, 128, 128)},
      {clHighlight, Rgb(10, 36, 106)},
      {clHighlightText, clWhite},
      {clMenu, Rgb(212, 208, 200)},
      {clMenuText, clBlack},
      {clInfoBk, Rgb(255, 255, 225)},
      {clInfoText, clBlack},
      {clAppWorkSpace, Rgb(128, 128, 128)},
      {clActiveCaption, Rgb(10, 36, 106)},
      {clInactiveCaption, Rgb(128, 128, 128)},
      {clGradientActiveCaption, Rgb(166, 202, 240)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(scheme.Resolve(c.system), c.literal) << std::hex << c.system;
}

TEST(ColorSchemeTest, LeavesLiteralsAndSpecialValuesAlone) {
  const ColorScheme scheme;
  // The special values come back unchanged as well, so a caller still has to handle them after
  // resolving.
  for (Color c : {clRed, Rgb(1, 2, 3), clNone, clDefault}) EXPECT_EQ(scheme.Resolve(c), c);
}

TEST(ColorSchemeTest, IndicesTheDesktopDoesNotDefineResolveToBlack) {
  ColorScheme scheme;
  // Flag and index together form a system colour; 200 has no entry in the scheme, so black stands
  // in.
  EXPECT_EQ(scheme.Resolve(kSystemColorFlag | 200), clBlack);
  scheme.SetValue(static_cast<SystemColorIndex>(200), clRed);  // ignored, not out of bounds
  EXPECT_EQ(scheme.ValueOf(static_cast<SystemColorIndex>(200)), clBlack);
}

TEST(ColorSchemeTest, SetValueAndResetToClassic) {
  ColorScheme scheme;
  scheme.SetValue(kBtnFace, Rgb(236, 233, 216));
  EXPECT_EQ(scheme.Resolve(clBtnFace), Rgb(236, 233, 216));
  scheme.ResetToClassic();
  EXPECT_EQ(scheme.Resolve(clBtnFace), Rgb(212, 208, 200));
}

TEST(ColorSchemeTest, NotifiesSubscribersUntilTheyUnsubscribe) {
  ColorScheme scheme;
  std::vector<int> calls;
  Registration first = scheme.Subscribe([&] { calls.push_back(1); });
  const Registration second = scheme.Subscribe([&] { calls.push_back(2); });
  scheme.NotifyChanged();
  // Ends the first subscription between two rounds: the first round adds 1 and 2, the second only
  // 2.
  first.Reset();
  scheme.NotifyChanged();
  EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST(ColorSchemeTest, AListenerMayRemoveItselfAndOthersWhileBeingTold) {
  ColorScheme scheme;
  std::vector<int> calls;
  // Declared ahead of the listeners because the first one captures both by reference and resets
  // them while it is being called.
  Registration self, other;
  self = scheme.Subscribe([&] {
    calls.push_back(1);
    self.Reset();
    other.Reset();
  });
  other = scheme.Subscribe([&] { calls.push_back(2); });
  // The second listener is removed before its turn and is skipped in this same round, so 2 is
  // never recorded; the next round finds nobody.
  scheme.NotifyChanged();
  scheme.NotifyChanged();
  EXPECT_EQ(calls, (std::vector<int>{1}));
}

TEST(ColorSchemeTest, CurrentIsOneObject) {
  // Compares addresses, since two separate schemes with equal values would not share later
  // changes.
  EXPECT_EQ(&ColorScheme::Current(), &ColorScheme::Current());
}

}  // namespace
}  // namespace gfx
