/*
 * Loads a form from an inline text description into a headless display and checks its window
 * state, the painting of its MDI client area and its keyboard focus. SetUp registers the classes,
 * creates the form, reads the description into it and only then shows it, so the stored placement
 * is what the window opens with. Input and changes take effect only when the message loop runs, so
 * the tests pump it, through Settle or ProcessMessages, before they look at the result.
 */
#include "platform/controls/Form.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/backend/VirtualKeys.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/controls/ControlBar.h"
#include "platform/controls/LabeledEdit.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/TextFormat.h"
#include "platform/wm/Application.h"

namespace {

constexpr const char* kDescription = R"(object Form1: TForm
  Left = 252
  Top = 245
  Width = 728
  Height = 480
  Caption = 'Trabalhando com ActionManager'
  Color = clGrayText
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  FormStyle = fsMDIForm
  OldCreateOrder = False
  Position = poScreenCenter
  WindowState = wsMaximized
  PixelsPerInch = 96
  TextHeight = 13
  object ControlBar: TControlBar
    Left = 0
    Top = 0
    Width = 720
    Height = 56
    Align = alTop
    AutoSize = True
    Color = clBtnFace
    ParentColor = False
    TabOrder = 0
    object MenuBar: TWinControl
      Left = 11
      Top = 2
      Width = 540
      Height = 22
    end
    object ToolBar: TWinControl
      Left = 11
      Top = 28
      Width = 703
      Height = 22
    end
  end
  object LabeledEdit1: TLabeledEdit
    Left = 24
    Top = 168
    Width = 250
    Height = 21
    EditLabel.Width = 62
    EditLabel.Height = 13
    EditLabel.Caption = 'LabeledEdit1'
    TabOrder = 1
    Text = 'exemplo 1'
  end
  object LabeledEdit2: TLabeledEdit
    Left = 24
    Top = 208
    Width = 250
    Height = 21
    EditLabel.Width = 62
    EditLabel.Height = 13
    EditLabel.Caption = 'LabeledEdit2'
    TabOrder = 2
    Text = 'exemplo 2'
  end
  object LabeledEdit3: TLabeledEdit
    Left = 24
    Top = 256
    Width = 250
    Height = 21
    EditLabel.Width = 62
    EditLabel.Height = 13
    EditLabel.Caption = 'LabeledEdit3'
    TabOrder = 3
  end
end
)";

// Resolves through the scheme current at the time of the call, so an expected value follows a
// change made to the scheme.
gfx::Pixel PixelOf(gfx::Color c) {
  return gfx::ToPixel(gfx::ColorScheme::Current().Resolve(c));
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClasses<TForm, TControlBar, TWinControl, TLabeledEdit>();
    app_->CreateForm(form_);
    stream::ReadComponent(stream::ReadText(kDescription), *form_);
    // The casts are unchecked; they hold because the description declares both names as
    // TLabeledEdit. A missing component gives null, which the assertion catches before the form is
    // shown.
    field1_ = static_cast<TLabeledEdit*>(form_->FindComponent("LabeledEdit1"));
    field3_ = static_cast<TLabeledEdit*>(form_->FindComponent("LabeledEdit3"));
    ASSERT_TRUE(field1_ && field3_);
    form_->Show();
    Settle();
  }

  // Pumps messages until the display counts one more idle wait than at the start, which means the
  // loop has run out of work. The limit of 100000 turns a form that keeps repainting into a
  // failure instead of a hang.
  void Settle() {
    const int waits = display_.IdleWaits();
    for (int i = 0; i < 100000 && display_.IdleWaits() == waits; ++i) app_->HandleMessage();
    ASSERT_GT(display_.IdleWaits(), waits) << "the loop never came to rest";
  }

  gfx::Pixel ClientPixel(int x, int y) const {
    return display_.WindowImage(form_->Handle()).At(x, y);
  }

  backend::HeadlessBackend display_;
  // Declared after display_ because its initializer takes display_; members are destroyed in
  // reverse order, so the display also outlives the application.
  std::unique_ptr<TApplication> app_ = std::make_unique<TApplication>(display_, "comandos");
  TForm* form_ = nullptr;
  TLabeledEdit* field1_ = nullptr;
  TLabeledEdit* field3_ = nullptr;
};

TEST_F(FormTest, OpensMaximizedAndRestoresToItsStoredSizeCentred) {
  EXPECT_EQ(display_.State(form_->Handle()), backend::ShowState::Maximized);
  // Comes to left 276, top 272, right 1004, bottom 752. The stored Left = 252 and Top = 245 give
  // way to poScreenCenter, while the stored size is kept.
  const gfx::Rect centred = gfx::Rect::FromXYWH((1280 - 728) / 2, (1024 - 480) / 2, 728, 480);
  EXPECT_EQ(display_.Params(form_->Handle())->bounds, centred);
  display_.UserRestore(form_->Handle());
  Settle();
  EXPECT_EQ(form_->BoundsRect(), centred);
  EXPECT_EQ(form_->MDIClientRect(), (gfx::Rect{0, 56, 728, 480})) << "below the bar area";
}

TEST_F(FormTest, TheMdiClientAreaIsPaintedInTheFormsColourWithASunkenEdge) {
  EXPECT_EQ(form_->MDIClientRect(), (gfx::Rect{0, 56, 1280, 1024}));
  EXPECT_EQ(ClientPixel(600, 500), PixelOf(gfx::clGrayText));
  EXPECT_EQ(ClientPixel(100, 56), PixelOf(gfx::clBtnShadow));
  EXPECT_EQ(ClientPixel(100, 57), PixelOf(gfx::cl3DDkShadow));
  EXPECT_EQ(ClientPixel(1100, 10), PixelOf(gfx::clBtnFace)) << "the bar area";

  // The edge follows the bar area when it shrinks, and nothing is left where it was.
  auto* toolBar = static_cast<TControl*>(form_->FindComponent("ToolBar"));
  ASSERT_NE(toolBar, nullptr);
  toolBar->Hide();
  Settle();
  // MenuBar's row ends at 2 + 22 = 24 and ToolBar's at 28 + 22 = 50. The bar was 56 high, 6 more
  // than the lower row, so without ToolBar it shrinks to 30.
  EXPECT_EQ(ClientPixel(100, 30), PixelOf(gfx::clBtnShadow));
  EXPECT_EQ(ClientPixel(100, 56), PixelOf(gfx::clGrayText));
  EXPECT_EQ(ClientPixel(100, 57), PixelOf(gfx::clGrayText));

  // The desktop's gray-text colour, not its application-workspace colour.
  gfx::ColorScheme::Current().SetValue(gfx::kGrayText, gfx::Rgb(90, 60, 30));
  form_->Invalidate();
  Settle();
  EXPECT_EQ(ClientPixel(600, 500), gfx::ToPixel(gfx::Rgb(90, 60, 30)));
  // The scheme is shared through Current(), so the changed colour would otherwise carry over into
  // later tests.
  gfx::ColorScheme::Current().ResetToClassic();
}

TEST_F(FormTest, TheMdiClientAreaHoldsTheFocusAndLetsClicksThrough) {
  EXPECT_EQ(form_->ActiveControl(), nullptr) << "no field has the focus at start";
  EXPECT_TRUE(form_->Focused());
  display_.Click({600, 500});
  app_->ProcessMessages();
  EXPECT_EQ(form_->ActiveControl(), nullptr);

  display_.PressKey(vk::kTab);
  app_->ProcessMessages();
  EXPECT_TRUE(field1_->Focused());
  display_.Click({600, 500});
  app_->ProcessMessages();
  EXPECT_TRUE(field1_->Focused()) << "a click on the free area keeps the field's focus";
}

TEST_F(FormTest, TabAndShiftTabFromTheMdiClientAreaGoToTheFirstAndLastField) {
  for (bool back : {false, true}) {
    // Clears the focus on each pass, so that Shift+Tab also starts from the client area and not
    // from the field that Tab has just reached.
    form_->SetActiveControl(nullptr);
    display_.PressKey(vk::kTab, back ? std::uint32_t{backend::kShift} : 0u);
    app_->ProcessMessages();
    EXPECT_TRUE((back ? field3_ : field1_)->Focused()) << (back ? "Shift+Tab" : "Tab");
  }
}

}  // namespace
