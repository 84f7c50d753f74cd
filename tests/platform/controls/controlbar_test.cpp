/*
 * Drives a bar area with two docked bands through a headless display: the bands are dragged,
 * hidden, scaled, floated into windows of their own and docked again, with mouse and key input fed
 * to the display. The fixture reads a form from its text description, and the tests compare rows,
 * frames, window bounds and some pixels with worked-out numbers. Input takes effect as the message
 * loop runs, so a step that depends on an earlier one calls Settle first. Positions are mostly
 * given in the bar area's own coordinates and turned into screen points by At or HandleOf.
 */
#include "platform/controls/ControlBar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/VirtualKeys.h"
#include "platform/backend/headless/HeadlessBackend.h"
#include "platform/controls/DockableBar.h"
#include "platform/controls/FloatingBarWindow.h"
#include "platform/controls/Form.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/TextFormat.h"
#include "platform/wm/Application.h"
#include "platform/wm/PopupMenuBase.h"

// A bar as the bar area sees one: a plain control that may or may not be hidden and that
// narrows itself while it floats.
class TFakeBar : public TWinControl, public TDockableBar {
  COMANDOS_CLASS(TFakeBar, TWinControl)
 public:
  using TWinControl::TWinControl;
  bool AllowHiding() const override { return allowHiding; }
  // Changes the width from inside the notification, so the floating window has to take its size
  // from the bar after this call or follow the change; FloatTest checks that it does.
  void DockedChanged(bool floating) override {
    changes.push_back(floating);
    if (floating && floatingWidth) SetWidth(floatingWidth);
  }
  bool allowHiding = true;
  // 0 leaves the width alone. DockedChanged does not put the old width back on docking, so a bar
  // that floated at 120 returns to the rows with that width.
  int floatingWidth = 0;
  // One entry per notification, true for floating and false for docked. A float followed by a dock
  // reads {true, false}, and a repeated call would show up as an extra entry.
  std::vector<bool> changes;
};
COMANDOS_REGISTER_COMPONENT(TFakeBar, TWinControl)

// Records where it was asked to open.
class TFakePopupMenu : public TPopupMenuBase {
  COMANDOS_CLASS(TFakePopupMenu, TPopupMenuBase)
 public:
  using TPopupMenuBase::TPopupMenuBase;
  // Opens nothing; the point is kept as received, which lets a test compare it with the screen
  // point that was clicked.
  void Popup(int x, int y) override { popups.push_back({x, y}); }
  bool IsShortCut(TShortCut) override { return false; }
  std::vector<gfx::Point> popups;
};
COMANDOS_REGISTER_COMPONENT(TFakePopupMenu, TPopupMenuBase)

namespace {

// The bars' positions are those of the bars themselves inside their bands: Left 11 leaves room for
// the grab handle and Top 2 for the frame, and the second Top of 28 is one 26-pixel row further
// down. The bar area's width of 720 gives way to the form's 728 through alTop. #13#10 breaks the
// second caption into two lines, of which a floating window shows the first.
constexpr const char* kDescription = R"(object Form1: TForm
  Left = 100
  Top = 100
  Width = 728
  Height = 480
  Caption = 'Comandos'
  Color = clGrayText
  FormStyle = fsMDIForm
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
    PopupMenu = PopupMenu1
    TabOrder = 0
    object MenuBar: TFakeBar
      Left = 11
      Top = 2
      Width = 540
      Height = 22
      Caption = 'Barra de Menus'
    end
    object ToolBar: TFakeBar
      Left = 11
      Top = 28
      Width = 703
      Height = 22
      Caption = 'ActionToolBar1'#13#10'Comandos de edi'#231#227'o'
    end
  end
  object PopupMenu1: TFakePopupMenu
  end
end
)";

// System colours such as clBtnFace are looked up in the current scheme first, so the pixel checks
// do not depend on fixed colour values.
gfx::Pixel PixelOf(gfx::Color c) {
  return gfx::ToPixel(gfx::ColorScheme::Current().Resolve(c));
}

class ControlBarTest : public ::testing::Test {
 protected:
  // The classes are registered before the text is read, since the reader has to create TFakeBar
  // and the others from their names. The static_casts check nothing themselves; the assertion
  // catches a name that was not found, and a fatal failure in SetUp keeps the test body from
  // running.
  void SetUp() override {
    RegisterClasses<TForm, TControlBar, TFakeBar, TFakePopupMenu>();
    app_->CreateForm(form_);
    stream::ReadComponent(stream::ReadText(kDescription), *form_);
    bar_ = static_cast<TControlBar*>(form_->FindComponent("ControlBar"));
    menuBar_ = static_cast<TFakeBar*>(form_->FindComponent("MenuBar"));
    toolBar_ = static_cast<TFakeBar*>(form_->FindComponent("ToolBar"));
    menu_ = static_cast<TFakePopupMenu*>(form_->FindComponent("PopupMenu1"));
    ASSERT_TRUE(bar_ && menuBar_ && toolBar_ && menu_);
    // Set after reading because the description does not carry it: the menu bar becomes the one
    // that refuses to be hidden, while the toolbar keeps the default.
    menuBar_->allowHiding = false;
    form_->Show();
    Settle();
  }

  // Runs the loop until the display counts one more idle wait than at the start. The cap of 100000
  // turns a loop that keeps finding work into a failure instead of a hang. ASSERT_GT returns from
  // Settle alone, so the calling test carries on after such a failure.
  void Settle() {
    const int waits = display_.IdleWaits();
    for (int i = 0; i < 100000 && display_.IdleWaits() == waits; ++i) app_->HandleMessage();
    ASSERT_GT(display_.IdleWaits(), waits) << "the loop never came to rest";
  }

  // A point of the bar area on the screen.
  gfx::Point At(int x, int y) const { return bar_->ClientToScreen({x, y}); }
  // The middle of a docked band's grab handle, on the screen.
  gfx::Point HandleOf(const TControl* band) const {
    // The handle takes up the 11 pixels left of the bar and a band is 26 high, so +5 and +13 hit
    // the centre: for the menu bar's frame at (2, 2) that is (7, 15).
    const gfx::Rect frame = bar_->BandRect(band);
    return bar_->ClientToScreen({frame.left + 5, frame.top + 13});
  }

  // A left-button drag from one screen point through others, Ctrl held throughout if asked.
  void Drag(gfx::Point from, const std::vector<gfx::Point>& path, bool ctrl = false) {
    // Ctrl goes down before the button and comes up after it, so the drop itself still happens
    // with Ctrl held. Settling after the press and after each move lets the bar area react to one
    // position before the next arrives.
    if (ctrl) display_.KeyDown(vk::kControl);
    display_.MouseDown(backend::MouseButton::Left, from);
    Settle();
    for (gfx::Point p : path) {
      display_.MoveMouse(p);
      Settle();
    }
    display_.MouseUp(backend::MouseButton::Left);
    Settle();
    if (ctrl) display_.KeyUp(vk::kControl);
    Settle();
  }
  // The start point is worked out before the press, from the band's place in the rows. The halfway
  // stop makes the drag pass through a middle position instead of jumping: {0, 100} goes to 50 and
  // then to 100 below the start.
  void DragBy(const TControl* band, gfx::Point by, bool ctrl = false) {
    const gfx::Point from = HandleOf(band);
    Drag(from, {from + gfx::Point{by.x / 2, by.y / 2}, from + by}, ctrl);
  }

  // Drags the toolbar well below the bar area.
  TFloatingBarWindow* FloatToolBar() {
    // A drag that left the bar docked would yield no window, so callers assert on the result
    // before using it.
    DragBy(toolBar_, {0, 100});
    return TControlBar::FloatingWindowOf(toolBar_);
  }

  gfx::Pixel ScreenPixel(gfx::Point p) const { return display_.Screenshot().At(p.x, p.y); }

  // Declared before app_, which is built on it, so it is destroyed after the application. The raw
  // pointers further down are not deleted by the fixture.
  backend::HeadlessBackend display_;
  std::unique_ptr<TApplication> app_ = std::make_unique<TApplication>(display_, "comandos");
  TForm* form_ = nullptr;
  TControlBar* bar_ = nullptr;
  TFakeBar* menuBar_ = nullptr;
  TFakeBar* toolBar_ = nullptr;
  TFakePopupMenu* menu_ = nullptr;
};

TEST_F(ControlBarTest, TheDesignedBandsLieInTwoRowsInsideTheBorder) {
  // Two rows of 26 plus a border of 2 at top and bottom make 56. A frame adds 11 pixels left of
  // its bar, 2 right of it and 2 above and below, so 540 + 13 = 553 reaches from 2 to 555, and 703
  // + 13 = 716 from 2 to 718.
  EXPECT_EQ(bar_->BoundsRect(), (gfx::Rect{0, 0, 728, 56}));
  EXPECT_EQ(bar_->RowCount(), 2);
  EXPECT_EQ(bar_->RowOf(menuBar_), 0);
  EXPECT_EQ(bar_->RowOf(toolBar_), 1);
  EXPECT_EQ(bar_->BandRect(menuBar_), (gfx::Rect{2, 2, 555, 28}));
  EXPECT_EQ(bar_->BandRect(toolBar_), (gfx::Rect{2, 28, 718, 54}));
  EXPECT_EQ(menuBar_->BoundsRect(), gfx::Rect::FromXYWH(13, 4, 540, 22));
  EXPECT_EQ(form_->MDIClientRect(), (gfx::Rect{0, 56, 728, 480}));

  // The etched border, the band's raised frame and the raised bars of its grab handle.
  EXPECT_EQ(ScreenPixel(At(0, 0)), PixelOf(gfx::clBtnShadow));
  EXPECT_EQ(ScreenPixel(At(1, 1)), PixelOf(gfx::clBtnHighlight));
  EXPECT_EQ(ScreenPixel(At(2, 2)), PixelOf(gfx::clBtnHighlight));
  // Right and bottom lie just outside a Rect, so the frame that ends at (555, 28) has its last
  // pixel at (554, 27).
  EXPECT_EQ(ScreenPixel(At(554, 27)), PixelOf(gfx::clBtnShadow));
  EXPECT_EQ(ScreenPixel(At(5, 12)), PixelOf(gfx::clBtnHighlight));
  EXPECT_EQ(ScreenPixel(At(7, 12)), PixelOf(gfx::clBtnShadow));
  EXPECT_EQ(ScreenPixel(At(600, 12)), PixelOf(gfx::clBtnFace));
}

struct BandDragCase {
  const char* name;
  int toolBarWidth;
  bool thirdBand;  // a third band, 150 wide, in the second row at 300
  int band;        // 0 menu bar, 1 toolbar, 2 the third band
  // Movement of the pointer from the grab handle, and so the wanted movement of the frame before
  // the border and the other bands have their say.
  gfx::Point by;
  // Rows are numbered as they stand after the drop, when emptied rows have closed.
  std::vector<int> rows;       // of the menu bar, the toolbar and the third band
  std::vector<int> frameLeft;  // the same
  // 26 for each row left after the drop plus 4 of border: 30, 56 or 82.
  int height;
};

class BandDragTest : public ControlBarTest, public ::testing::WithParamInterface<BandDragCase> {};

TEST_P(BandDragTest, TheBandGoesWhereItIsDroppedAndTheOthersMakeRoom) {
  const BandDragCase& c = GetParam();
  std::vector<TFakeBar*> bands{menuBar_, toolBar_};
  toolBar_->SetWidth(c.toolBarWidth);
  if (c.thirdBand) {
    auto* third = new TFakeBar(form_);
    // Border, wanted offset and handle add up to a bar at 313, so its frame starts at 302; 2 + 26
    // + 2 puts it in the second row.
    third->SetBounds(2 + 300 + 11, 2 + 26 + 2, 150, 22);
    third->SetParent(bar_);
    bands.push_back(third);
  }
  // The new width and the third band have to be laid out before DragBy asks for the frame it is to
  // grab.
  Settle();
  DragBy(bands[c.band], c.by);

  std::vector<int> rows;
  std::vector<int> lefts;
  for (TFakeBar* b : bands) {
    rows.push_back(bar_->RowOf(b));
    lefts.push_back(bar_->BandRect(b).left);
  }
  EXPECT_EQ(rows, c.rows);
  EXPECT_EQ(lefts, c.frameLeft);
  EXPECT_EQ(bar_->Height(), c.height);
  EXPECT_EQ(form_->MDIClientRect().top, c.height) << "the window realigns";
  // No two bands overlap.
  for (TFakeBar* a : bands)
    for (TFakeBar* b : bands)
      if (a != b) {
        EXPECT_FALSE(bar_->BandRect(a).Intersects(bar_->BandRect(b)));
      }
}

// Inside the border the rows run from 2 to 726. A toolbar 150 wide has a frame of 163, so dropped
// at 2 it pushes the menu bar to 165. At 703 its frame is 716 and stops at 726 - 716 = 10,
// although the pointer asked for 102, and the menu bar wraps because it no longer fits beside it.
// In the last case the emptied first row closes, which turns the second row into row 0.
INSTANTIATE_TEST_SUITE_P(
    Drags, BandDragTest,
    ::testing::Values(
        BandDragCase{"AlongItsRow", 150, false, 1, {100, 0}, {0, 1}, {2, 102}, 56},
        BandDragCase{"IntoTheOtherRowAfterIt", 150, false, 1, {560, -26}, {0, 0}, {2, 562}, 30},
        BandDragCase{
            "IntoTheOtherRowPushingItAside", 150, false, 1, {0, -26}, {0, 0}, {165, 2}, 30},
        BandDragCase{
            "TooWideForTheOtherRowWrapsIt", 703, false, 1, {100, -26}, {1, 0}, {2, 10}, 56},
        BandDragCase{"IntoANewRowBelow", 150, true, 2, {0, 26}, {0, 1, 2}, {2, 2, 302}, 82},
        BandDragCase{"OutOfItsRowLeavingNoGap", 150, false, 0, {0, 26}, {0, 0}, {2, 555}, 30}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlBarTest, HiddenBandsTakeNoRowAndComeBackToTheirPlace) {
  toolBar_->Hide();
  Settle();
  EXPECT_EQ(bar_->Height(), 30);
  EXPECT_EQ(form_->MDIClientRect().top, 30);
  // A hidden band reports row -1, yet its place is remembered: after Show it has its old frame in
  // the second row again.
  EXPECT_EQ(bar_->RowOf(toolBar_), -1);
  toolBar_->Show();
  Settle();
  EXPECT_EQ(bar_->Height(), 56);
  EXPECT_EQ(bar_->BandRect(toolBar_), (gfx::Rect{2, 28, 718, 54}));
}

TEST_F(ControlBarTest, ANarrowerWindowWrapsTheBandsThatNoLongerFit) {
  toolBar_->SetWidth(150);
  Settle();
  DragBy(toolBar_, {560, -26});
  ASSERT_EQ(bar_->Height(), 30);
  // At 600 wide a row offers 596 pixels, but the frames of 553 and 163 need 716, so the toolbar
  // drops to a second row.
  form_->SetWidth(600);
  Settle();
  EXPECT_EQ(bar_->RowOf(toolBar_), 1);
  EXPECT_EQ(bar_->Height(), 56);
}

TEST_F(ControlBarTest, ScalingKeepsTheRows) {
  // Row size and bars double together, 26 to 52 and 22 to 44, while the border stays at 4 in all,
  // which gives 108. The results are read without Settle, so the layout has to be complete when
  // ScaleBy returns.
  bar_->ScaleBy(2, 1);
  EXPECT_EQ(bar_->RowSize(), 52);
  EXPECT_EQ(bar_->RowOf(menuBar_), 0);
  EXPECT_EQ(bar_->RowOf(toolBar_), 1);
  EXPECT_EQ(toolBar_->Height(), 44);
  EXPECT_EQ(bar_->Height(), 2 * 52 + 4);
}

struct FloatCase {
  const char* name;
  gfx::Point by;
  // With Ctrl a movement as small as {20, 5} floats the band, where without it even 48 pixels
  // downwards leave it docked.
  bool ctrl;
};

class FloatTest : public ControlBarTest, public ::testing::WithParamInterface<FloatCase> {};

TEST_P(FloatTest, TheBandFloatsInAToolWindowOfItsOwn) {
  toolBar_->floatingWidth = 120;
  // Taken while the band still has a frame in the rows; with the movement added it tells where the
  // pointer ended.
  const gfx::Point from = HandleOf(toolBar_);
  DragBy(toolBar_, GetParam().by, GetParam().ctrl);

  TFloatingBarWindow* window = TControlBar::FloatingWindowOf(toolBar_);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(TControlBar::IsFloating(toolBar_));
  EXPECT_EQ(window->DockSite(), bar_);
  EXPECT_EQ(window->Caption(), "ActionToolBar1") << "the first line of the bar's caption";
  EXPECT_EQ(toolBar_->changes, std::vector<bool>{true});
  // Sized to the bar, which sized itself for floating, and under the pointer.
  EXPECT_EQ(toolBar_->BoundsRect().TopLeft(), window->BarOrigin());
  // DockedChanged cut the bar from 703 to 120, and the window has to fit that width, not the
  // docked one.
  EXPECT_EQ(window->Width(), 120 + 2 * TFloatingBarWindow::kFrame);
  EXPECT_EQ(window->Height(),
            22 + 2 * TFloatingBarWindow::kFrame + TFloatingBarWindow::kCaptionHeight);
  EXPECT_TRUE(window->BoundsRect().Contains(from + GetParam().by));
  const backend::WindowParams* params = display_.Params(window->Handle());
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(params->kind, backend::WindowKind::Utility);
  EXPECT_TRUE(params->topmost);
  EXPECT_TRUE(params->resizable);
  EXPECT_FALSE(params->decorated);
  EXPECT_EQ(params->owner, form_->Handle());
  EXPECT_EQ(params->title, "ActionToolBar1");
  EXPECT_TRUE(display_.IsOnScreen(window->Handle()));
  // The bar area closes the toolbar's row.
  EXPECT_EQ(bar_->Height(), 30);
  EXPECT_EQ(form_->MDIClientRect().top, 30);
}

INSTANTIATE_TEST_SUITE_P(Floats, FloatTest,
                         ::testing::Values(FloatCase{"DraggedFarBelow", {30, 100}, false},
                                           FloatCase{"DraggedWithCtrl", {20, 5}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlBarTest, BandsPushedAsideComeBackWhenTheDraggedOneFloats) {
  toolBar_->SetWidth(150);
  Settle();
  // The menu bar's frame enters the second row at 2 and shoves the toolbar to the right. Pulling
  // on until it floats has to undo the shove, and as the first row is empty by then, the toolbar
  // ends up in row 0.
  const gfx::Point from = HandleOf(menuBar_);
  display_.MouseDown(backend::MouseButton::Left, from);
  display_.MoveMouse(from + gfx::Point{0, 26});  // into the toolbar's row, in front of it
  Settle();
  ASSERT_GT(bar_->BandRect(toolBar_).left, 2) << "pushed aside";
  display_.MoveMouse(from + gfx::Point{0, 150});
  display_.MouseUp(backend::MouseButton::Left);
  Settle();
  ASSERT_TRUE(TControlBar::IsFloating(menuBar_));
  EXPECT_EQ(bar_->RowOf(toolBar_), 0);
  EXPECT_EQ(bar_->BandRect(toolBar_).left, 2);
}

// What the main window shows is what painting all of it again would show: nothing of a
// band's old place is left behind.
TEST_F(ControlBarTest, EveryMoveFloatAndDockRepaintsThePlaceTheBandLeft) {
  // The picture is taken before Invalidate and compared after a full repaint, so a pixel that a
  // partial repaint missed makes the two differ. The call also leaves the window fully painted for
  // the next step.
  const auto upToDate = [this] {
    const gfx::Bitmap shown = display_.WindowImage(form_->Handle());
    form_->Invalidate();
    Settle();
    return shown == display_.WindowImage(form_->Handle());
  };
  toolBar_->SetWidth(150);
  Settle();
  ASSERT_TRUE(upToDate());
  DragBy(toolBar_, {300, -26});  // into the first row, beside the menu bar
  ASSERT_EQ(bar_->RowOf(toolBar_), 0);
  EXPECT_TRUE(upToDate()) << "moved";
  DragBy(menuBar_, {10, 3}, true);  // floated with Ctrl from the first row
  ASSERT_TRUE(TControlBar::IsFloating(menuBar_));
  EXPECT_TRUE(upToDate()) << "floated";
  TFloatingBarWindow* window = TControlBar::FloatingWindowOf(menuBar_);
  // With one band left the bar area is 30 high, so the first point lies below it and the second in
  // its row: the window comes back over the area from underneath.
  Drag(window->ClientToScreen({20, 8}), {At(40, 60), At(40, 12)});
  ASSERT_FALSE(TControlBar::IsFloating(menuBar_));
  EXPECT_TRUE(upToDate()) << "docked";
}

TEST_F(ControlBarTest, ABandStaysDockedUntilItIsFarEnoughOut) {
  // 22 pixels below the rows is not yet more than the bar's height out.
  DragBy(toolBar_, {0, 22 + 26});
  EXPECT_FALSE(TControlBar::IsFloating(toolBar_));
  EXPECT_EQ(bar_->RowOf(toolBar_), 1);
}

TEST_F(ControlBarTest, TheFloatingWindowMovesAndResizesWithItsBar) {
  // No floatingWidth is set, so the bar floats at its full 703. Pulling the right edge in by 100
  // must take the whole change from the bar, leaving 603.
  TFloatingBarWindow* window = FloatToolBar();
  ASSERT_NE(window, nullptr);
  const gfx::Rect before = window->BoundsRect();
  const gfx::Point caption = window->ClientToScreen({20, 8});
  Drag(caption, {caption + gfx::Point{40, 150}});
  EXPECT_EQ(window->BoundsRect(), before.Offset(40, 150));

  const gfx::Point rightEdge = window->ClientToScreen({window->Width() - 1, 30});
  Drag(rightEdge, {rightEdge + gfx::Point{-100, 0}});
  EXPECT_EQ(window->Width(), before.Width() - 100);
  EXPECT_EQ(toolBar_->Width(), 703 - 100);
  EXPECT_TRUE(TControlBar::IsFloating(toolBar_));
}

TEST_F(ControlBarTest, DraggingTheWindowOverTheBarAreaDocksTheBarUnderThePointer) {
  toolBar_->floatingWidth = 120;
  TFloatingBarWindow* window = FloatToolBar();
  ASSERT_NE(window, nullptr);
  const gfx::Point caption = window->ClientToScreen({20, 8});

  display_.MouseDown(backend::MouseButton::Left, caption);
  Settle();
  display_.MoveMouse(At(600, 40));  // not yet over the bar area, now one row high
  Settle();
  ASSERT_TRUE(TControlBar::IsFloating(toolBar_));
  display_.MoveMouse(At(600, 12));
  Settle();
  EXPECT_EQ(toolBar_->Parent(), bar_) << "docked at once";
  const std::vector<TCustomForm*>& forms = app_->Forms();
  // The window should be gone by now, so its address is compared and nothing is read through it.
  EXPECT_EQ(std::count(forms.begin(), forms.end(), window), 0) << "the window is freed";
  // The button is still down from the press on the window's caption. The drag has to pass from the
  // freed window to the docked band, and the capture must be let go after the release.
  display_.MoveMouse(At(590, 10));  // and still dragged as a band
  Settle();
  EXPECT_TRUE(bar_->BandRect(toolBar_).Contains({590, 10}));
  display_.MouseUp(backend::MouseButton::Left);
  Settle();

  EXPECT_EQ(bar_->RowOf(toolBar_), 0);
  EXPECT_EQ(bar_->Height(), 30);
  EXPECT_EQ(toolBar_->changes, (std::vector<bool>{true, false}));
  EXPECT_EQ(app_->CaptureControl(), nullptr);
}

TEST_F(ControlBarTest, ABarDockedByItsCaptionGoesToTheRowUnderThePointer) {
  toolBar_->floatingWidth = 120;
  // The three heights lie near the top, the middle and the bottom of the one row left, which runs
  // from 2 to 28. A pass leaves the toolbar docked in row 0, and the next one pulls it out again
  // from there.
  for (const int y : {4, 15, 25}) {
    TFloatingBarWindow* window = FloatToolBar();
    ASSERT_NE(window, nullptr);
    display_.MouseDown(backend::MouseButton::Left, window->ClientToScreen({20, 8}));
    Settle();
    display_.MoveMouse(At(600, y));
    Settle();
    ASSERT_EQ(toolBar_->Parent(), bar_) << "at y " << y;
    EXPECT_EQ(bar_->RowOf(toolBar_), 0) << "at y " << y;
    EXPECT_TRUE(bar_->BandRect(toolBar_).Contains({600, y})) << "at y " << y;
    display_.MouseUp(backend::MouseButton::Left);
    Settle();
  }
}

TEST_F(ControlBarTest, ClickingAFloatingBarLeavesTheFocusInTheMainWindow) {
  auto* field = new TWinControl(form_);
  field->SetBounds(20, 200, 100, 20);
  field->SetTabStop(true);
  field->SetParent(form_);
  // The focus is given before the toolbar floats, so both the floating and the later click on the
  // bar have to leave it where it is.
  field->SetFocus();
  TFloatingBarWindow* window = FloatToolBar();
  ASSERT_NE(window, nullptr);
  display_.Click(toolBar_->ClientToScreen({50, 10}));
  Settle();
  EXPECT_EQ(display_.ActiveWindow(), form_->Handle());
  EXPECT_TRUE(field->Focused());
}

TEST_F(ControlBarTest, CtrlKeepsTheWindowFloatingOverTheBarArea) {
  TFloatingBarWindow* window = FloatToolBar();
  ASSERT_NE(window, nullptr);
  // At(600, 12) is the point where a drag without Ctrl docks the bar, so Ctrl alone makes the
  // difference here.
  Drag(window->ClientToScreen({20, 8}), {At(600, 12)}, true);
  EXPECT_TRUE(TControlBar::IsFloating(toolBar_));
}

TEST_F(ControlBarTest, ClosingTheWindowHidesABarThatAllowsHidingUntilItIsShownAgain) {
  TFloatingBarWindow* window = FloatToolBar();
  ASSERT_NE(window, nullptr);
  // Read while the window is up. Closing hides the window without freeing it, so the pointer stays
  // good and the same window comes back with these bounds.
  const gfx::Rect bounds = window->BoundsRect();
  const gfx::Rect box = window->CloseBoxRect();
  display_.Click(window->ClientToScreen({box.left + 5, box.top + 5}));
  Settle();
  EXPECT_FALSE(toolBar_->Visible());
  EXPECT_FALSE(window->Visible());
  EXPECT_EQ(bar_->Height(), 30);

  // Shown again, it comes back floating where it was.
  toolBar_->Show();
  Settle();
  EXPECT_TRUE(window->Visible());
  EXPECT_EQ(TControlBar::FloatingWindowOf(toolBar_), window);
  EXPECT_EQ(window->BoundsRect(), bounds);
}

TEST_F(ControlBarTest, ClosingTheWindowOfABarThatMayNotHideIsRefused) {
  DragBy(menuBar_, {0, 150});
  TFloatingBarWindow* window = TControlBar::FloatingWindowOf(menuBar_);
  ASSERT_NE(window, nullptr);

  // Called directly, Close lets the exception through to its caller. The click further down raises
  // it inside message handling instead, where it ends in an error box.
  try {
    window->Close();
    ADD_FAILURE() << "closing was not refused";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(TApplication::ErrorBoxText(e.Message()), "MenuBar does not allow hiding.");
  }

  // By its close box: the error box shows, and the bar stays in view in its window.
  std::string boxCaption;
  // Has to be in place before the click, since the error box is modal and waits for an answer
  // while Settle is running. The check on boxCaption makes the handler press Return for the first
  // box and then keep quiet.
  Registration answer = app_->AddIdleHandler([&] {
    if (TCustomForm* box = app_->TopModalForm(); box && boxCaption.empty()) {
      boxCaption = box->Caption();
      display_.PressKey(vk::kReturn);
    }
  });
  const gfx::Rect box = window->CloseBoxRect();
  display_.Click(window->ClientToScreen({box.left + 5, box.top + 5}));
  Settle();
  answer.Reset();
  EXPECT_EQ(boxCaption, "Comandos");
  EXPECT_TRUE(window->Visible());
  EXPECT_TRUE(menuBar_->Visible());
  EXPECT_EQ(TControlBar::FloatingWindowOf(menuBar_), window);
}

TEST_F(ControlBarTest, ABarFreedWhileFloatingTakesItsWindowWithIt) {
  TFloatingBarWindow* window = FloatToolBar();
  ASSERT_NE(window, nullptr);
  // From here on toolBar_ must not be used, and window is good for a comparison of addresses and
  // nothing else.
  delete toolBar_;
  Settle();
  const std::vector<TCustomForm*>& forms = app_->Forms();
  EXPECT_EQ(std::count(forms.begin(), forms.end(), window), 0);
}

TEST_F(ControlBarTest, RightClicksOpenTheBarAreasMenuExceptOnFloatingBarsAndTheMdiArea) {
  struct Case {
    const char* where;
    gfx::Point at;  // in the bar area; the MDI area lies below it
    bool opens;
  };
  // {300, 29} hits the top edge of the toolbar's frame, which starts at 28 while the bar starts at
  // 30. {650, 12} lies right of the menu bar's frame, which ends at 555. {100, 12} is on the menu
  // bar itself, which has no menu of its own in the description, so the area's menu has to open.
  const Case cases[] = {
      {"grab handle", {5, 13}, true},         {"frame edge", {300, 29}, true},
      {"empty part", {650, 12}, true},        {"docked bar", {100, 12}, true},
      {"MDI client area", {300, 300}, false},
  };
  for (const Case& c : cases) {
    menu_->popups.clear();
    display_.Click(At(c.at.x, c.at.y), backend::MouseButton::Right);
    Settle();
    if (c.opens) {
      ASSERT_EQ(menu_->popups.size(), 1u) << c.where;
      EXPECT_EQ(menu_->popups[0], At(c.at.x, c.at.y)) << c.where;
    } else {
      EXPECT_TRUE(menu_->popups.empty()) << c.where;
    }
  }

  TFloatingBarWindow* window = FloatToolBar();
  ASSERT_NE(window, nullptr);
  menu_->popups.clear();
  // One click goes to the bar and one to its window's caption; if either opened the menu, an entry
  // would be left behind.
  display_.Click(toolBar_->ClientToScreen({50, 10}), backend::MouseButton::Right);
  display_.Click(window->ClientToScreen({20, 8}), backend::MouseButton::Right);
  Settle();
  EXPECT_TRUE(menu_->popups.empty()) << "floating bar";
}

}  // namespace
