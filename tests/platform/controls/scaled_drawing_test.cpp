// The controls' own pixel art and thin lines on a screen of twice the design's resolution: they
// grow with the text, as the glyphs do, instead of staying at their designed size.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/controls/CheckBox.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/Label.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/ScrollBar.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/wm/Application.h"
#include "platform/wm/CustomForm.h"

namespace {

constexpr int kFactor = 2;

class ScaledDrawingTest : public ::testing::Test {
 protected:
  ScaledDrawingTest() {
    // The resolution is set before the form or its controls exist, so they are built on a screen
    // of 96 * 2 = 192 dots per inch. The display and the application are already made by then:
    // members are initialised before this body runs, and display_ must stay declared ahead of
    // app_, whose initialiser uses it.
    display_.SetDpi(96 * kFactor);
    form_ = new TCustomForm(&app_);
    form_->SetBounds(0, 0, 600, 400);
  }

  template <class T>
  T* Add(int left, int top, int width, int height) {
    // The form is the control's owner as well as its parent, which is why the tests keep a bare
    // pointer and never delete it.
    T* c = new T(form_);
    c->SetParent(form_);
    c->SetBounds(left, top, width, height);
    return c;
  }
  // What c shows on the screen, in its client coordinates.
  gfx::Bitmap Shot(const TControl& c) {
    // A test may take several shots, so the form is shown just the first time.
    if (!form_->Visible()) form_->Show();
    app_.ProcessMessages();
    // Painting can leave further damage behind. The bound of ten rounds ends the wait even if the
    // form never settles.
    for (int i = 0; i < 10 && form_->HasDamage(); ++i) app_.HandleMessage();
    // The screenshot is of the whole screen, so the control's origin has to be turned into screen
    // coordinates before cropping.
    const gfx::Point at = c.ClientToScreen({0, 0});
    return display_.Screenshot().Crop(at.x, at.y, c.Width(), c.Height());
  }
  static bool Is(const gfx::Bitmap& shot, int x, int y, gfx::Color c) {
    // Resolve turns a symbolic colour such as clBtnText into the current scheme's value, so the
    // tests need no fixed colours.
    return gfx::FromPixel(shot.At(x, y)) == gfx::ColorScheme::Current().Resolve(c);
  }

  backend::HeadlessBackend display_;
  TApplication app_{display_, "/usr/bin/comandos"};
  TCustomForm* form_ = nullptr;
};

struct CheckCase {
  const char* name;
  TCheckBoxState state;
  bool enabled;
};

class ACheckBox : public ScaledDrawingTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ACheckBox, IsItsDesignedPictureEnlargedByTheScreensFactor) {
  auto* check = Add<TCheckBox>(10, 10, 300, 17 * kFactor);
  check->SetCaption("&Large icons");
  check->SetState(GetParam().state);
  check->SetEnabled(GetParam().enabled);
  const gfx::Bitmap shot = Shot(*check);

  gfx::Bitmap designed(kCheckBoxSize, kCheckBoxSize);
  // The reference picture is drawn at 96, where one designed pixel is one screen pixel. The shot
  // is already taken and stays as it was, but the factor must be back before CheckBoxSize() is
  // asked below.
  display_.SetDpi(96);
  gfx::Canvas canvas(designed.View());
  DrawCheckBox(canvas, {0, 0}, GetParam().state, GetParam().enabled, false);
  display_.SetDpi(96 * kFactor);

  const int size = kCheckBoxSize * kFactor;
  ASSERT_EQ(CheckBoxSize(), size);
  const int top = (check->Height() - size) / 2;
  // Integer division maps a block of 2 by 2 screen pixels to one designed pixel: columns 4 and 5
  // both compare with designed column 2.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      ASSERT_EQ(shot.At(x, top + y), designed.At(x / kFactor, y / kFactor)) << x << "," << y;
  // The column just right of the box must be background, or a box drawn too wide would pass the
  // loop above.
  EXPECT_TRUE(Is(shot, size, check->Height() / 2, check->Color())) << "the box ends there";
}

INSTANTIATE_TEST_SUITE_P(States, ACheckBox,
                         ::testing::Values(CheckCase{"Unchecked", cbUnchecked, true},
                                           CheckCase{"Checked", cbChecked, true},
                                           CheckCase{"Grayed", cbGrayed, true},
                                           CheckCase{"CheckedDisabled", cbChecked, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScaledDrawingTest, TheDropDownButtonAndItsArrowGrowWithTheText) {
  auto* combo = Add<TComboBox>(10, 10, 145 * kFactor, 21 * kFactor);
  combo->SetStyle(csDropDownList);
  const gfx::Bitmap shot = Shot(*combo);
  const gfx::Rect button = combo->ButtonRect();
  EXPECT_EQ(button.Width(), TScrollBar::kWidth * kFactor);
  // The arrow: as many rows as designed times the factor, the widest one pixel short of twice
  // as many.
  int rows = 0, widest = 0;
  for (int y = button.top; y < button.bottom; ++y) {
    int width = 0;
    for (int x = button.left; x < button.right; ++x) width += Is(shot, x, y, gfx::clBtnText);
    rows += width > 0;
    widest = std::max(widest, width);
  }
  EXPECT_EQ(rows, 4 * kFactor);
  // With a factor of 2 the arrow has 8 rows and is 15 wide. Doubling the pixels of the designed
  // arrow, 4 rows and 7 wide, would give 14, so this tells a redrawn arrow from an enlarged one.
  EXPECT_EQ(widest, 2 * 4 * kFactor - 1);
}

TEST_F(ScaledDrawingTest, AListsScrollBarIsAsWideAsTheTextIsScaled) {
  auto* list = Add<TListBox>(10, 10, 200, 100);
  // Forty rows are far more than 100 pixels can hold, which brings the scroll bar up.
  for (int i = 0; i < 40; ++i) list->Items().Add("Row " + std::to_string(i));
  // The picture is dropped; the call is there to show the form and let its messages run before the
  // bar is measured.
  Shot(*list);
  const TControl* bar = list->Controls(0);
  ASSERT_TRUE(bar->Visible());
  EXPECT_EQ(bar->Width(), TScrollBar::kWidth * kFactor);
  EXPECT_EQ(list->ItemsRect().right, bar->Left());
}

TEST_F(ScaledDrawingTest, AnAcceleratorsUnderlineIsAsThickAsThePixelIsScaled) {
  auto* label = Add<TLabel>(10, 10, 200, 40);
  label->SetCaption("&Large icons");
  const gfx::Bitmap plain = Shot(*label);
  display_.SetUnderlineAccessKeys(true);
  // The form is already visible, so the second shot shows the new setting only if the label is
  // painted again.
  label->Invalidate();
  const gfx::Bitmap underlined = Shot(*label);
  int rows = 0;
  // The two shots should differ by the underline alone, so the number of differing rows is its
  // thickness.
  for (int y = 0; y < plain.Height(); ++y) {
    bool differs = false;
    for (int x = 0; x < plain.Width(); ++x)
      differs = differs || plain.At(x, y) != underlined.At(x, y);
    rows += differs;
  }
  EXPECT_EQ(rows, kFactor);
}

}  // namespace
