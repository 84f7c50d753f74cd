/*
 * Opens modal message boxes and answers them from inside their own loop. The call that shows a box
 * returns only once the box is answered, so each test first queues its answer with AtIdle and then
 * opens the box. The queued code finds the box through TopModalForm and leaves what it sees in
 * locals, which are checked after the call returns.
 */
#include "platform/wm/MessageBox.h"

#include <gtest/gtest.h>

#include "WmFixture.h"
#include "platform/backend/VirtualKeys.h"

namespace {

enum class Answer { Return, Escape, LetterN, AltY, CloseBox, ClickSecond };

struct BoxCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  TMsgDlgButtons buttons;
  Answer answer;
  TModalResult expected;
};

class MessageBoxTest : public WmTest, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, AnswersByKeyClickOrCloseBox) {
  TestForm* main = ShowMain();
  bool mainDisabled = false;
  std::string caption;
  AtIdle([&] {
    TCustomForm* box = app->TopModalForm();
    ASSERT_NE(box, nullptr);
    caption = box->Caption();
    // Read while the box is up, because the form is enabled again by the time the call returns.
    mainDisabled = !main->Enabled();
    switch (GetParam().answer) {
      case Answer::Return:
        backend.PressKey(vk::kReturn);
        break;
      case Answer::Escape:
        backend.PressKey(vk::kEscape);
        break;
      case Answer::LetterN:
        backend.PressKey('N');
        break;
      case Answer::AltY:
        backend.PressKey('Y', backend::kAlt);
        break;
      case Answer::CloseBox:
        backend.ClickCloseBox(box->Handle());
        break;
      case Answer::ClickSecond: {
        // Controls count from 0, so index 1 is the second one: Cancel in a box with OK and Cancel.
        auto* second = static_cast<TControl*>(box->Controls(1));
        backend.Click(second->ClientToScreen({10, 10}));
        break;
      }
    }
  });
  EXPECT_EQ(MessageDlg("Continuar?", mtConfirmation, GetParam().buttons), GetParam().expected);
  EXPECT_EQ(caption, "Confirm");
  EXPECT_TRUE(mainDisabled);
  EXPECT_TRUE(main->Enabled());
  Settle();
  EXPECT_EQ(backend.ActiveWindow(), main->Handle());
}

// With a lone OK button, Escape and the close box both answer OK; with Yes and No, Escape answers
// No.
INSTANTIATE_TEST_SUITE_P(
    Answers, MessageBoxTest,
    ::testing::Values(BoxCase{"OKCancel_Return", mbOKCancel, Answer::Return, mrOk},
                      BoxCase{"OKCancel_Escape", mbOKCancel, Answer::Escape, mrCancel},
                      BoxCase{"OKCancel_CloseBox", mbOKCancel, Answer::CloseBox, mrCancel},
                      BoxCase{"OKCancel_ClickSecond", mbOKCancel, Answer::ClickSecond, mrCancel},
                      BoxCase{"YesNo_Return", mbYesNo, Answer::Return, mrYes},
                      BoxCase{"YesNo_LetterN", mbYesNo, Answer::LetterN, mrNo},
                      BoxCase{"YesNo_AltY", mbYesNo, Answer::AltY, mrYes},
                      BoxCase{"YesNo_Escape", mbYesNo, Answer::Escape, mrNo},
                      BoxCase{"OK_Escape", mbOK, Answer::Escape, mrOk},
                      BoxCase{"OK_CloseBox", mbOK, Answer::CloseBox, mrOk}),
    [](const auto& info) { return std::string(info.param.name); });

// Stands outside the table: TEST_F supplies no parameter, so GetParam must not be called here.
TEST_F(MessageBoxTest, ErrorBoxShowsItsIconTextAndButton) {
  ShowMain();
  gfx::Bitmap shot;
  AtIdle([&] {  // the box is up; it is painted at the end of this idle pass
    AtIdle([&] {
      shot = backend.WindowImage(app->TopModalForm()->Handle());
      backend.PressKey(vk::kReturn);
    });
  });
  MessageBox("Linha um\r\nLinha dois", "Comandos", mtError, mbOK);
  ASSERT_FALSE(shot.IsEmpty());
  EXPECT_EQ(shot.At(12 + 4, 12 + 16), gfx::ToPixel(gfx::clRed));  // the icon's red disc
  int dark = 0;  // the two lines of text right of the icon
  // Covers rows 12 to 43 and leaves out the last 12 columns. The mask drops the top byte, and only
  // exact black counts, not the greys of smoothed edges.
  for (int y = 12; y < 12 + 32; ++y)
    for (int x = 56; x < shot.Width() - 12; ++x)
      if ((shot.At(x, y) & 0xFFFFFF) == 0) ++dark;
  EXPECT_GT(dark, 20);
}

}  // namespace
