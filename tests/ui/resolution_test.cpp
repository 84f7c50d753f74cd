#include <gtest/gtest.h>

#include "layout/ActionToolBar.h"
#include "platform/controls/LabeledEdit.h"
#include "platform/gfx/Font.h"
#include "tests/ui/HeadlessProgram.h"
#include "ui/Unit1.h"

// The desktop's resolution changing while the program runs: the main window lays itself out
// again, as it would have at that resolution from the start, and back.
namespace {

struct Layout {
  int fontHeight = 0;
  int fieldHeight = 0;
  int fieldTop = 0;
  int labelBottom = 0;
  int toolBarHeight = 0;
  int glyph = 0;
};

Layout Measure() {
  Layout l;
  TLabeledEdit* field = Form1->LabeledEdit1;
  l.fontHeight = gfx::MetricsOf(field->Font().Value()).height;
  l.fieldHeight = field->Height();
  l.fieldTop = field->Top();
  l.labelBottom = field->EditLabel()->Top() + field->EditLabel()->Height();
  l.toolBarHeight = Form1->ActionToolBar1->Height();
  l.glyph = Form1->ActionToolBar1->GlyphSize().width;
  return l;
}

class ResolutionTest : public ProgramTest {};

TEST_F(ResolutionTest, TheMainWindowLaysItselfOutAgainAtTheDesktopsNewResolution) {
  Layout at96, at192, back;
  EXPECT_EQ(RunProgram({Then([&] {
                          at96 = Measure();
                          display_.SetDpi(192);
                          display_.PostSettingsChanged();
                        }),
                        Then([&] {
                          at192 = Measure();
                          display_.SetDpi(96);
                          display_.PostSettingsChanged();
                        }),
                        Then([&] { back = Measure(); })}),
            0);
  EXPECT_EQ(at96.glyph, 16);
  EXPECT_EQ(at192.glyph, 32);
  EXPECT_GE(at192.fontHeight, 2 * at96.fontHeight - 2);
  EXPECT_GE(at192.toolBarHeight, at96.toolBarHeight + 16);
  // Fields and labels fit their text, not twice the size they had.
  EXPECT_EQ(at192.fieldHeight, at192.fontHeight + 8);
  EXPECT_LE(at192.labelBottom, at192.fieldTop);

  // As at that resolution from the start.
  Layout started192;
  display_.SetDpi(192);
  EXPECT_EQ(RunProgram({Then([&] { started192 = Measure(); })}), 0);
  EXPECT_EQ(at192.fontHeight, started192.fontHeight);
  EXPECT_EQ(at192.fieldHeight, started192.fieldHeight);
  EXPECT_EQ(at192.fieldTop, started192.fieldTop);
  EXPECT_EQ(at192.labelBottom, started192.labelBottom);
  EXPECT_EQ(at192.toolBarHeight, started192.toolBarHeight);

  EXPECT_EQ(back.glyph, at96.glyph);
  EXPECT_EQ(back.fontHeight, at96.fontHeight);
  EXPECT_EQ(back.fieldHeight, at96.fieldHeight);
  EXPECT_EQ(back.toolBarHeight, at96.toolBarHeight);
  EXPECT_EQ(back.fieldTop, at96.fieldTop);
}

}  // namespace
