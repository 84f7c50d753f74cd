// The bars' own pixel art on a denser screen: it grows with the text, as the glyphs do, instead
// of staying at its designed size.
#include <gtest/gtest.h>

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
    ScaleBy(factor);
    toolBar->DockedChanged(false);  // it keeps its size, as after it was docked
    toolBar->SetWidth(230 * factor);
    Settle();
    const TMoreButtonsControl* more = toolBar->MoreButtons();
    EXPECT_NE(more, nullptr);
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

}  // namespace
