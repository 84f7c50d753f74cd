#include <gtest/gtest.h>

#include <cstdlib>

#include "LayoutFixture.h"
#include "platform/gfx/ColorMath.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/gfx/Png.h"

namespace {

// The look of the bars, checked on pixels of the screen. With COMANDOS_SCREENSHOTS naming a
// folder, the screens are saved there to be looked at.
class XPStyleTest : public LayoutFixture {
 protected:
  XPStyleTest() {
    ShowWindow();
    field = Find<TLabeledEdit>("LabeledEdit1");
    field->SetFocus();
    field->SelectAll();
    Settle();
  }

  // The top-left of the screen, where the bars and their menus are, enlarged twice.
  void Save(const std::string& name) const {
    const char* folder = std::getenv("COMANDOS_SCREENSHOTS");
    if (!folder) return;
    const gfx::Bitmap part = display.Screenshot().Crop(0, 0, 640, 320);
    gfx::Bitmap big(part.Width() * 2, part.Height() * 2);
    gfx::Canvas(big.View()).StretchBitmap(part, part.Bounds(), big.Bounds());
    gfx::WritePng(big, std::string(folder) + "/" + name + ".png");
  }
  gfx::Color At(gfx::Point p) const {
    const gfx::Bitmap shot = display.Screenshot();
    return gfx::FromPixel(shot.At(p.x, p.y));
  }
  static gfx::Color Literal(gfx::Color c) { return gfx::ColorScheme::Current().Resolve(c); }

  TLabeledEdit* field = nullptr;
};

TEST_F(XPStyleTest, ABarIsDrawnInTheButtonFace) {
  Save("bars");
  const gfx::Point empty = toolBar->ClientToScreen({toolBar->Width() - 4, 4});
  EXPECT_EQ(At(empty), Literal(gfx::clBtnFace));
  const gfx::Point menuEnd = menuBar->ClientToScreen({menuBar->Width() - 4, 4});
  EXPECT_EQ(At(menuEnd), Literal(gfx::clBtnFace));
}

TEST_F(XPStyleTest, TheButtonUnderThePointerIsFilledAndFramed) {
  TCustomActionControl* cut = Button(*toolBar, 5);
  display.MoveMouse(cut->ClientToScreen({cut->Width() - 3, 2}));
  Settle();
  Save("toolbar-hover");
  const TXPColorMap& colors = toolBar->ColorMap();
  EXPECT_EQ(At(cut->ClientToScreen({cut->Width() - 3, 2})), colors.SelectedColor());
  EXPECT_EQ(At(cut->ClientToScreen({0, cut->Height() / 2})), colors.BtnFrameColor());
  // The selection makes the command available: its glyph is drawn raised, in colour.
  EXPECT_TRUE(cut->Enabled());
}

TEST_F(XPStyleTest, AnOpenMenuHasAGlyphColumnAHighlightAndAShadow) {
  display.PressKey('E', backend::kAlt);
  Settle();
  Save("menu-open");
  const TActionMenuWindow* window = TMenuSession::Current().Menu(0);
  const TActionPopupMenu& menu = window->Menu();
  const TMenuItemControl* first = menu.ItemControl(0);
  const TMenuItemControl* second = menu.ItemControl(1);
  const TXPColorMap& colors = menu.ColorMap();
  // The selected first item is highlighted; the next one shows the column and the background.
  EXPECT_EQ(At(first->ClientToScreen({first->Width() - 4, 3})), colors.SelectedColor());
  EXPECT_EQ(At(second->ClientToScreen({1, 1})), Literal(colors.BtnSelectedColor()));
  EXPECT_EQ(At(second->ClientToScreen({second->Width() - 4, 2})), Literal(gfx::clWindow));
  // The shadow darkens what lies beneath, right of and below the menu.
  const gfx::Rect r = window->MenuRect();
  const gfx::Color shadow = At({r.right, r.bottom - 10});
  const gfx::Color beneath = At({r.right + 6, r.bottom - 10});
  EXPECT_LT(gfx::ColorToHls(shadow).luminance, gfx::ColorToHls(beneath).luminance);
  // The open heading joins the menu.
  const TCustomActionControl* heading = Button(*menuBar, 1);
  EXPECT_EQ(At(heading->ClientToScreen({heading->Width() / 2, 2})),
            Literal(colors.BtnSelectedColor()));
}

TEST_F(XPStyleTest, DisabledItemsAreGreyed) {
  field->SetText("");
  display.PressKey('J', backend::kAlt);
  Settle();
  Save("menu-disabled");
  const TActionPopupMenu& menu = TMenuSession::Current().Menu(0)->Menu();
  for (int i = 0; menu.ItemControl(i); ++i) EXPECT_FALSE(menu.ItemControl(i)->Enabled());
}

TEST_F(XPStyleTest, NothingDrawsOutsideItsWindow) {
  // A caption far wider than the screen and a bar of many buttons.
  Entry(3).Items().ActionClients(0)->Items().Add()->SetCaption(std::string(3000, 'W'));
  for (int i = 0; i < 100; ++i) Entry(6).Items().Add()->SetAction(Command("EditCut1"));
  display.PressKey('A', backend::kAlt);
  Settle();
  Save("menu-wide");
  const gfx::Rect window = TMenuSession::Current().Menu(0)->BoundsRect();
  EXPECT_LE(window.right, display.ScreenSize().width);
  EXPECT_GE(window.left, 0);
}

}  // namespace
