// The bars' own pixel art on a denser screen: it grows with the text, as the glyphs do, instead
// of staying at its designed size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "LayoutFixture.h"
#include "platform/gfx/ColorMath.h"
#include "platform/gfx/ColorScheme.h"

namespace {

class ScaledBarsTest : public LayoutFixture {
 protected:
  ScaledBarsTest() { ShowWindow(); }

  // The desktop's resolution becomes factor times the design's.
  void ScaleBy(int factor) {
    display.SetDpi(96 * factor);
    display.PostSettingsChanged();
    Settle();
  }
  void OpenEditMenu() {
    display.PressKey('E', backend::kAlt);
    Settle();
  }
  void CloseMenus() {
    display.PressKey(vk::kEscape);
    display.PressKey(vk::kEscape);
    Settle();
  }
  // The toolbar, too narrow for its buttons, ends with "More Buttons" (null when it does not).
  const TMoreButtonsControl* MoreButtonsAt(int factor) {
    ScaleBy(factor);
    toolBar->DockedChanged(false);  // it keeps its size, as after it was docked
    toolBar->SetWidth(230 * factor);
    Settle();
    const TMoreButtonsControl* more = toolBar->MoreButtons();
    EXPECT_NE(more, nullptr);
    return more;
  }
  static gfx::Color At(const gfx::Bitmap& shot, int x, int y) {
    return gfx::FromPixel(shot.At(x, y));
  }
};

// The designed shadow darkens what is beneath by these amounts, a pixel further out each.
constexpr int kDesignedDarkness[] = {78, 54, 32, 14};

class AMenusShadow : public ScaledBarsTest, public ::testing::WithParamInterface<int> {};

TEST_P(AMenusShadow, FadesOutInItsDesignedStepsEachAsWideAsAPixelIsScaled) {
  const int factor = GetParam();
  ScaleBy(factor);
  menuBar->SetShadows(false);
  OpenEditMenu();
  const gfx::Rect plain = TMenuSession::Current().Menu(0)->MenuRect();
  const gfx::Bitmap beneath = display.Screenshot();
  CloseMenus();
  menuBar->SetShadows(true);
  OpenEditMenu();
  const TActionMenuWindow* window = TMenuSession::Current().Menu(0);
  const gfx::Rect r = window->MenuRect();
  ASSERT_EQ(r, plain);
  const int size = 4 * factor;
  EXPECT_EQ(window->Width(), r.Width() + size);
  EXPECT_EQ(window->Height(), r.Height() + size);
  const gfx::Bitmap shadowed = display.Screenshot();

  auto expected = [&](int x, int y, int distance) {
    const int darkness = distance < size ? kDesignedDarkness[distance / factor] : 0;
    return gfx::ColorScheme::Current().Resolve(
        gfx::MixColors(At(beneath, x, y), gfx::clBlack, darkness));
  };
  const int row = (r.top + r.bottom) / 2, column = (r.left + r.right) / 2;
  for (int d = 0; d <= size; ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(At(shadowed, r.right + d, row), expected(r.right + d, row, d)) << "right";
    EXPECT_EQ(At(shadowed, column, r.bottom + d), expected(column, r.bottom + d, d)) << "below";
  }
}

INSTANTIATE_TEST_SUITE_P(Factors, AMenusShadow, ::testing::Values(1, 2),
                         [](const auto& info) { return "Times" + std::to_string(info.param); });

// The marks drawn in colour in a control's picture, one picture per band of rows that holds
// some, each cut to its own width: '#' where the colour is.
std::vector<std::vector<std::string>> Marks(const gfx::Bitmap& shot, gfx::Color colour) {
  const gfx::Color literal = gfx::ColorScheme::Current().Resolve(colour);
  auto marked = [&](int x, int y) { return gfx::FromPixel(shot.At(x, y)) == literal; };
  std::vector<std::vector<std::string>> marks;
  bool inMark = false;
  int left = shot.Width(), right = 0;
  std::vector<int> rows;
  auto finish = [&] {
    std::vector<std::string> picture;
    for (int y : rows) {
      std::string line;
      for (int x = left; x < right; ++x) line += marked(x, y) ? '#' : '.';
      picture.push_back(line);
    }
    marks.push_back(picture);
    rows.clear();
    left = shot.Width();
    right = 0;
  };
  for (int y = 0; y < shot.Height(); ++y) {
    bool any = false;
    for (int x = 0; x < shot.Width(); ++x) {
      if (!marked(x, y)) continue;
      any = true;
      left = std::min(left, x);
      right = std::max(right, x + 1);
    }
    if (any) rows.push_back(y);
    if (inMark && !any) finish();
    inMark = any;
  }
  if (inMark) finish();
  return marks;
}

std::vector<std::string> Enlarged(const std::vector<std::string>& picture, int factor) {
  std::vector<std::string> big;
  for (const std::string& line : picture) {
    std::string wide;
    for (char c : line) wide += std::string(factor, c);
    for (int i = 0; i < factor; ++i) big.push_back(wide);
  }
  return big;
}

TEST_F(ScaledBarsTest, TheMoreButtonsButtonAndItsMarksGrowWithTheText) {
  auto marksAt = [&](int factor) {
    const TMoreButtonsControl* more = MoreButtonsAt(factor);
    if (!more) return std::vector<std::vector<std::string>>{};
    EXPECT_EQ(more->Width(), TMoreButtonsControl::kWidth * factor);
    const gfx::Point at = more->ClientToScreen({0, 0});
    const gfx::Bitmap shot = display.Screenshot().Crop(at.x, at.y, more->Width(), more->Height());
    return Marks(shot, toolBar->ColorMap().FontColor());
  };
  const auto designed = marksAt(1);
  const auto scaled = marksAt(2);
  // A double chevron over an arrow pointing down.
  ASSERT_EQ(designed.size(), 2u);
  ASSERT_EQ(scaled.size(), designed.size());
  for (std::size_t i = 0; i < designed.size(); ++i) EXPECT_EQ(scaled[i], Enlarged(designed[i], 2));
}

// The extent of what is drawn on a picture's background within its inner part, a border of
// inset pixels left out.
gfx::Rect Ink(const gfx::Bitmap& picture, gfx::Color background, int inset) {
  const gfx::Pixel plain = gfx::ToPixel(gfx::ColorScheme::Current().Resolve(background));
  gfx::Rect ink{picture.Width(), picture.Height(), 0, 0};
  for (int y = inset; y < picture.Height() - inset; ++y) {
    for (int x = inset; x < picture.Width() - inset; ++x) {
      if ((picture.At(x, y) & 0xFFFFFF) == (plain & 0xFFFFFF)) continue;
      ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
             std::max(ink.bottom, y + 1)};
    }
  }
  return ink;
}

TEST_F(ScaledBarsTest, TheTooltipsTextAndTheRoomAroundItGrowWithTheRestOfTheText) {
  auto tooltipAt = [&](int factor) {
    const TMoreButtonsControl* more = MoreButtonsAt(factor);
    if (!more) return gfx::Bitmap();
    display.MoveMouse(Centre(*more));
    app.ProcessMessages();
    RunFor(app.HintPause() + 100);
    EXPECT_EQ(app.HintText(), "More Buttons");
    for (backend::WindowId w : display.StackingOrder())
      if (display.Params(w)->kind == backend::WindowKind::Tooltip) return display.WindowImage(w);
    ADD_FAILURE() << "no tooltip at " << factor << " times the design's resolution";
    return gfx::Bitmap();
  };
  // Scaled first: the tooltip's window is made at the screen's resolution, as when the program
  // starts on a dense screen.
  const gfx::Bitmap scaled = tooltipAt(2);
  display.MoveMouse({600, 600});
  app.CancelHint();
  const gfx::Bitmap designed = tooltipAt(1);
  ASSERT_GT(designed.Width(), 0);
  ASSERT_GT(scaled.Width(), 0);
  // The text is drawn anew at its size, so it is only about twice as large.
  EXPECT_NEAR(scaled.Width(), 2 * designed.Width(), 4);
  EXPECT_NEAR(scaled.Height(), 2 * designed.Height(), 2);
  const gfx::Rect text = Ink(designed, gfx::clInfoBk, 1);
  const gfx::Rect scaledText = Ink(scaled, gfx::clInfoBk, 2);
  EXPECT_NEAR(scaledText.Width(), 2 * text.Width(), 4);
  EXPECT_NEAR(scaledText.Height(), 2 * text.Height(), 2);
  EXPECT_NEAR(scaledText.left, 2 * text.left, 2) << "the room before the text";
  EXPECT_NEAR(scaledText.top, 2 * text.top, 2) << "the room above the text";
}

}  // namespace
