/*
 * Reads forms from textual descriptions into live form objects and checks the resulting
 * properties, the text written back, the error on a bad value, and coordinates near the limits of
 * int. The path is text to ReadText, then ReadComponent onto a form that already exists; the round
 * trip goes back through WriteComponent and WriteText. The component classes named inside a
 * description must be registered before it is read, which the fixture does before each test.
 */
#include "platform/wm/Control.h"

#include <gtest/gtest.h>

#include <climits>

#include "WmFixture.h"
#include "platform/core/Exception.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/TextFormat.h"
#include "platform/wm/Timer.h"

namespace {

// Some values here differ on purpose from what the loaded form ends up with. Bar is 720 wide in a
// 728 wide window, the tab orders are 3 and 1 with gaps, and Field gives no colour of its own.
constexpr const char* kDescription = R"(object Form1: TTestForm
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
  object Bar: TWinControl
    Left = 0
    Top = 0
    Width = 720
    Height = 56
    Align = alTop
    Color = clBtnFace
    ParentColor = False
    TabOrder = 3
  end
  object Field: TWinControl
    Left = 24
    Top = 168
    Width = 250
    Height = 21
    Hint = 'Campo|Um campo de texto'
    TabOrder = 1
    TabStop = True
  end
  object Timer1: TTimer
    Interval = 50
    Left = 400
    Top = 168
  end
end
)";

class ControlStreamTest : public WmTest {
 protected:
  // The form is handed to the reader ready made, but its children are created from the class names
  // in the text, so those classes have to be known first.
  void SetUp() override { RegisterClasses<TWinControl, TTimer>(); }
};

TEST_F(ControlStreamTest, ADescriptionSetsTheWindowAndItsControls) {
  TestForm* form = nullptr;
  app->CreateForm(form);
  stream::ReadComponent(stream::ReadText(kDescription), *form);

  EXPECT_EQ(form->Name(), "Form1");
  EXPECT_EQ(form->BoundsRect(), gfx::Rect::FromXYWH(252, 245, 728, 480));
  EXPECT_EQ(form->Color(), gfx::clGrayText);
  EXPECT_EQ(form->Font().Value(), gfx::Font{});
  EXPECT_EQ(form->FormStyle(), fsMDIForm);
  EXPECT_EQ(form->Position(), poScreenCenter);
  EXPECT_EQ(form->WindowState(), wsMaximized);
  auto* bar = static_cast<TWinControl*>(form->FindComponent("Bar"));
  auto* field = static_cast<TWinControl*>(form->FindComponent("Field"));
  auto* timer = static_cast<TTimer*>(form->FindComponent("Timer1"));
  ASSERT_TRUE(bar && field && timer);
  EXPECT_EQ(bar->BoundsRect(), (gfx::Rect{0, 0, 728, 56})) << "aligned once loaded";
  EXPECT_EQ(bar->Color(), gfx::clBtnFace);
  EXPECT_EQ(field->Color(), gfx::clGrayText) << "follows its window's colour";
  // Tab orders are kept as ranks among the siblings: the 1 and 3 of the description become 0 and
  // 1, in the same relative order.
  EXPECT_EQ(field->TabOrder(), 0);
  EXPECT_EQ(bar->TabOrder(), 1);
  EXPECT_EQ(timer->Interval(), 50);
  EXPECT_EQ(timer->DesignLeft(), 400);
  EXPECT_EQ(form->GetChildren(form), (std::vector<TComponent*>{bar, field, timer}));
  // What the top-aligned bar leaves free: 480 high, less the bar's 56.
  EXPECT_EQ(form->MDIClientRect(), (gfx::Rect{0, 56, 728, 480}));
}

TEST_F(ControlStreamTest, WritingAndReadingAgainGivesTheSameDescription) {
  TestForm* first = nullptr;
  app->CreateForm(first);
  stream::ReadComponent(stream::ReadText(kDescription), *first);
  const std::string written = stream::WriteText(stream::WriteComponent(*first));
  EXPECT_NE(written.find("Font.Charset = DEFAULT_CHARSET"), std::string::npos);
  EXPECT_EQ(written.find("ParentFont"), std::string::npos) << "controls follow their window";

  auto second = std::make_unique<TestForm>(nullptr);  // another owner: the name is free
  stream::ReadComponent(stream::ReadText(written), *second);
  // Comparing two written texts covers every property the writer emits, without naming them one by
  // one.
  EXPECT_EQ(stream::WriteText(stream::WriteComponent(*second)), written);
}

TEST_F(ControlStreamTest, ABadPropertyValueIsReportedNotApplied) {
  TestForm* form = nullptr;
  app->CreateForm(form);
  EXPECT_THROW(stream::ReadComponent(stream::ReadText("object F: TTestForm\n"
                                                      "  WindowState = wsSideways\n"
                                                      "end\n"),
                                     *form),
               EReadError);
  EXPECT_EQ(form->WindowState(), wsNormal);
}

TEST_F(ControlStreamTest, AControlAtTheEndsOfTheCoordinatesStaysWithinThem) {
  // A damaged description: the far edges lie beyond int's range. On a screen of twice the
  // design's resolution the controls are scaled with the text as well.
  constexpr const char* kFar =
      "object F: TTestForm\n"
      "  PixelsPerInch = 96\n"
      "  TextHeight = 13\n"
      "  object Far: TWinControl\n"
      "    Left = 2147483600\n"
      "    Top = -2147483648\n"
      "    Width = 2147483647\n"
      "    Height = 2147483647\n"
      "  end\n"
      "end\n";
  for (const int dpi : {96, 192}) {
    SCOPED_TRACE(dpi);
    // The resolution is set before the form is created, so that the form measures its text at the
    // new value and loading has something to scale by.
    backend.SetDpi(dpi);
    TestForm* form = nullptr;
    app->CreateForm(form);
    stream::ReadComponent(stream::ReadText(kFar), *form);
    auto* far = static_cast<TWinControl*>(form->FindComponent("Far"));
    ASSERT_TRUE(far);
    if (dpi == 96) {
      // The right edge, 2147483600 + 2147483647, would overflow and stops at INT_MAX, which leaves
      // a width of 47. The bottom edge, -2147483648 + 2147483647, fits and is exactly -1.
      EXPECT_EQ(far->BoundsRect(), (gfx::Rect{2147483600, INT_MIN, INT_MAX, -1}));
      EXPECT_EQ(far->Width(), INT_MAX - 2147483600);
      EXPECT_EQ(far->Height(), INT_MAX);
      EXPECT_EQ(far->ClientToScreen({INT_MAX, 0}).x, INT_MAX);
    } else {
      // Without a larger text height there would be no scaling, and the expectations below would
      // not apply.
      ASSERT_GT(form->TextHeight(), 13);
      // Scaling up pushes both the left and right edges past INT_MAX, so they meet there and the
      // width becomes 0. The top stays at INT_MIN, while the bottom is still small enough to scale
      // normally from -1.
      EXPECT_EQ(far->BoundsRect(),
                (gfx::Rect{INT_MAX, INT_MIN, INT_MAX, MulDiv(-1, form->TextHeight(), 13)}));
    }
    // Painted, and the pointer over the window.
    form->Show();
    backend.MoveMouse(form->ClientToScreen({10, 10}));
    Settle();
    // Freed before the next pass, which reads another form with the same name.
    delete form;
  }
}

}  // namespace
