/*
 * Exercises TLabel on the headless display: fitting to its caption, placing text, transparency and
 * accelerators. The label joins the fixture's form, and painting is judged by pixels of the last
 * screenshot, so a change has to be followed by Paint before colours are read.
 */
#include "platform/controls/Label.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/platform/controls/EditFixture.h"

namespace {

class LabelTest : public EditFixture {
 public:
  LabelTest() {
    label_ = new TLabel(form_);
    label_->SetParent(form_);
    label_->SetBoundsRect(gfx::Rect::FromXYWH(300, 20, 60, 13));
  }

  // The bounding box of the pixels that are not background, in the label's client coordinates.
  gfx::Rect InkBox() {
    Paint();
    // Stays empty if every pixel has the label's colour, so callers check for that before using
    // the centre.
    gfx::Rect box;
    for (int y = 0; y < label_->Height(); ++y)
      for (int x = 0; x < label_->Width(); ++x)
        if (ScreenColor(label_, x, y) != Resolved(label_->Color()))
          box = box.Union(gfx::Rect::FromXYWH(x, y, 1, 1));
    return box;
  }

  TLabel* label_ = nullptr;
};

TEST_F(LabelTest, AutoSizeFollowsTheCaptionAndWrapsToTheWidth) {
  const gfx::Font& font = label_->Font().Value();
  const int line = gfx::MetricsOf(font).height;
  label_->SetCaption("&Nome");
  EXPECT_EQ(label_->Width(), gfx::CaptionWidth(font, "&Nome"));
  EXPECT_EQ(label_->Height(), line);
  // The ampersand is now an ordinary character and adds to the width.
  label_->SetShowAccelChar(false);
  EXPECT_EQ(label_->Width(), gfx::TextWidth(font, "&Nome"));

  // Auto size stays off while the width and wrapping are set, so the label is not refitted in
  // between. Turned on last, it keeps the width of 50 and changes only the height, in whole lines.
  label_->SetAutoSize(false);
  label_->SetWidth(50);
  label_->SetWordWrap(true);
  label_->SetCaption("uma frase bem comprida");
  label_->SetAutoSize(true);
  EXPECT_EQ(label_->Width(), 50);
  EXPECT_GE(label_->Height(), 3 * line);
  EXPECT_EQ(label_->Height() % line, 0);
}

TEST_F(LabelTest, AlignmentAndLayoutPlaceTheText) {
  label_->SetAutoSize(false);
  label_->SetBoundsRect(gfx::Rect::FromXYWH(300, 20, 80, 40));
  label_->SetCaption("HHH");
  const int textWidth = gfx::TextWidth(label_->Font().Value(), "HHH");
  struct Case {
    TAlignment alignment;
    TTextLayout layout;
    int expectCentreX, expectCentreY;  // of the ink, within 3 pixels
  } const cases[] = {
      {taLeftJustify, tlTop, textWidth / 2, 6},
      {taRightJustify, tlCenter, 80 - textWidth / 2, 20},
      {taCenter, tlBottom, 40, 34},
  };
  for (const auto& c : cases) {
    label_->SetAlignment(c.alignment);
    label_->SetLayout(c.layout);
    const gfx::Rect ink = InkBox();
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_NEAR((ink.left + ink.right) / 2, c.expectCentreX, 3) << c.alignment;
    EXPECT_NEAR((ink.top + ink.bottom) / 2, c.expectCentreY, 3) << c.layout;
  }
}

TEST_F(LabelTest, TransparentLeavesTheBackgroundUnpainted) {
  label_->SetColor(gfx::clRed);
  Paint();
  EXPECT_EQ(ScreenColor(label_, label_->Width() - 1, 0), Resolved(gfx::clRed));
  label_->SetTransparent(true);
  Paint();
  // The label's own colour is still red, so the form's colour here means the label left its
  // background unpainted.
  EXPECT_EQ(ScreenColor(label_, label_->Width() - 1, 0), Resolved(form_->Color()));
}

TEST_F(LabelTest, AcceleratorFocusesFocusControl) {
  label_->SetCaption("&Outro campo");
  label_->SetFocusControl(second_);
  Press('O', backend::kAlt);
  EXPECT_TRUE(second_->Focused());
  // Focus is dropped first, or the earlier success would hide what the second press does.
  form_->SetActiveControl(nullptr);
  label_->SetShowAccelChar(false);
  Press('O', backend::kAlt);
  EXPECT_FALSE(second_->Focused());
  // The field going away leaves the label without a target.
  delete second_;
  second_ = nullptr;
  EXPECT_EQ(label_->FocusControl(), nullptr);
  label_->SetShowAccelChar(true);
  // No check follows; the press only has to get through without a target.
  Press('O', backend::kAlt);
}

}  // namespace
