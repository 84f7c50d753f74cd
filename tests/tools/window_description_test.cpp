/*
 * Pins down the contents of the window descriptions, glyphs and icon that the program carries as
 * resources: the components and their order, chosen texts and pixels, and picture sizes.
 * Descriptions are fetched as bytes with FindData, decoded by ReadBinary into a tree of objects
 * and walked with the helpers below. The helpers return references into that tree, so a test keeps
 * the decoded root in a local for as long as it uses them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gfx/ImageListData.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/TextFormat.h"
#include "resources/Resources.h"

namespace {

std::vector<std::uint8_t> Description() {
  const std::span<const std::uint8_t> data = resources::FindData("TFORM1");
  return {data.begin(), data.end()};
}

// Direct children only, in stored order, as "name: class"; grandchildren need a call on their own
// parent.
std::vector<std::string> ChildrenOf(const stream::Object& object) {
  std::vector<std::string> names;
  for (const stream::Object& child : object.children) {
    names.push_back(child.name + ": " + child.className);
  }
  return names;
}

// When the name is not there, the failure is recorded and the object itself comes back, so a
// chained call still has something to work on and the test goes on to its later checks.
const stream::Object& Child(const stream::Object& object, const std::string& name) {
  for (const stream::Object& child : object.children) {
    if (child.name == name) return child;
  }
  ADD_FAILURE() << "no component " << name;
  return object;
}

const stream::Value& PropertyOf(const stream::Object& object, const std::string& name) {
  for (const stream::Property& p : object.properties) {
    if (p.name == name) return p.value;
  }
  ADD_FAILURE() << object.name << " has no " << name;
  // Static, so that the reference returned after a failed lookup stays valid; the caller sees a
  // default value.
  static const stream::Value none;
  return none;
}

TEST(WindowDescription, IsFoundByTheWindowClassNameInAnyCase) {
  EXPECT_FALSE(resources::FindData("TFORM1").empty());
  // Compares addresses, not contents: both spellings have to lead to the same stored bytes.
  EXPECT_EQ(resources::FindData("TForm1").data(), resources::FindData("TFORM1").data());
  EXPECT_TRUE(resources::FindData("TFORM2").empty());
}

TEST(WindowDescription, HoldsTheComponentsInCreationOrder) {
  const stream::Object form = stream::ReadBinary(Description());
  EXPECT_EQ(form.name, "Form1");
  EXPECT_EQ(form.className, "TForm1");
  EXPECT_EQ(ChildrenOf(form), (std::vector<std::string>{
                                  "ControlBar: TControlBar", "LabeledEdit1: TLabeledEdit",
                                  "LabeledEdit2: TLabeledEdit", "LabeledEdit3: TLabeledEdit",
                                  "ActionManager1: TActionManager", "CustomizeDlg1: TCustomizeDlg",
                                  "ImageList1: TImageList", "PopupMenu1: TPopupMenu"}));
  EXPECT_EQ(ChildrenOf(Child(form, "ControlBar")),
            (std::vector<std::string>{"ActionMainMenuBar1: TActionMainMenuBar",
                                      "ActionToolBar1: TActionToolBar"}));
  EXPECT_EQ(
      ChildrenOf(Child(form, "ActionManager1")),
      (std::vector<std::string>{
          "EditCut1: TEditCut", "EditCopy1: TEditCopy", "EditPaste1: TEditPaste",
          "EditSelectAll1: TEditSelectAll", "EditUndo1: TEditUndo", "EditDelete1: TEditDelete",
          "Action1: TAction", "WindowClose1: TWindowClose", "WindowCascade1: TWindowCascade",
          "WindowMinimizeAll1: TWindowMinimizeAll", "WindowArrange1: TWindowArrange"}));
  EXPECT_EQ(ChildrenOf(Child(form, "PopupMenu1")),
            (std::vector<std::string>{"ConfigurarBarradeFerramentas1: TMenuItem"}));
  EXPECT_EQ(PropertyOf(Child(form, "ActionManager1"), "ActionBars").items.size(), 7u);
}

TEST(WindowDescription, KeepsAccentedTexts) {
  const stream::Object form = stream::ReadBinary(Description());
  const stream::Object& cut = Child(Child(form, "ActionManager1"), "EditCut1");
  EXPECT_EQ(PropertyOf(cut, "Hint").text,
            "Recortar|Recorta a sele\u00e7\u00e3o e envia para a \u00c1rea de "
            "Transfer\u00eancia");
}

TEST(WindowDescription, ImageListCarriesTheEightGlyphsAfterItsPosition) {
  const stream::Object form = stream::ReadBinary(Description());
  const stream::Object& list = Child(form, "ImageList1");
  // The properties are reached by index from here on, so their number is checked first, and the
  // order Left, Top, Bitmap is part of the test.
  ASSERT_EQ(list.properties.size(), 3u);
  EXPECT_EQ(list.properties[0].name, "Left");
  EXPECT_EQ(list.properties[0].value.integer, 344);
  EXPECT_EQ(list.properties[1].name, "Top");
  EXPECT_EQ(list.properties[1].value.integer, 168);
  EXPECT_EQ(list.properties[2].name, "Bitmap");
  ASSERT_EQ(list.properties[2].value.kind, stream::ValueKind::Binary);
  // A wrong kind or length ends the test before the decoder gets the bytes.
  ASSERT_EQ(list.properties[2].value.bytes.size(), 12838u);

  const gfx::ImageListData glyphs = gfx::DecodeImageList(list.properties[2].value.bytes);
  ASSERT_EQ(glyphs.images.size(), 8u);
  EXPECT_EQ(glyphs.width, 16);
  EXPECT_EQ(glyphs.height, 16);
  // A few pixels the glyphs are described by.
  struct Pixel {
    int glyph, x, y;
    gfx::Pixel colour;
  };
  // The top byte is opacity, followed by red, green and blue: 0xFFFFFF00 is opaque with full red
  // and green, so yellow. The plain 0 expected in glyph 2 at 4, 4 is fully transparent.
  const gfx::Pixel black = 0xFF000000, blue = 0xFF000084, white = 0xFFFFFFFF, yellow = 0xFFFFFF00;
  for (const Pixel p :
       {Pixel{0, 6, 1, black}, Pixel{0, 10, 1, black}, Pixel{0, 8, 7, black}, Pixel{0, 8, 8, black},
        Pixel{0, 7, 9, blue}, Pixel{1, 6, 1, black}, Pixel{1, 8, 3, black}, Pixel{2, 6, 2, yellow},
        Pixel{2, 8, 3, yellow}, Pixel{2, 4, 4, 0}, Pixel{3, 2, 9, blue}, Pixel{3, 12, 10, blue},
        Pixel{5, 9, 2, white}, Pixel{5, 14, 10, white}, Pixel{6, 12, 9, white},
        Pixel{7, 7, 8, blue}, Pixel{7, 12, 3, white}}) {
    SCOPED_TRACE(testing::Message() << "glyph " << p.glyph << " at " << p.x << ", " << p.y);
    EXPECT_EQ(glyphs.images[p.glyph].At(p.x, p.y), p.colour);
  }
  // Row 15 is the last of 16, and its first pixel is transparent in every glyph. Glyph 4 has no
  // entry among the samples above, so this is the one pixel checked in it.
  for (const gfx::Bitmap& glyph : glyphs.images) EXPECT_EQ(glyph.At(0, 15), 0u);
}

TEST(WindowDescription, ConvertsToTextAndBackToTheSameBytes) {
  const std::vector<std::uint8_t> bytes = Description();
  const std::string text = stream::WriteText(stream::ReadBinary(bytes));
  // Comparing bytes is stricter than comparing trees: a changed order or a number stored in
  // another width would show as well.
  EXPECT_EQ(stream::WriteBinary(stream::ReadText(text)), bytes);
}

TEST(DialogDescription, IsFoundByTheDialogClassNameAndHoldsItsControls) {
  const std::span<const std::uint8_t> data = resources::FindData("TCustomizeFrm");
  ASSERT_FALSE(data.empty());
  const stream::Object dialog = stream::ReadBinary({data.begin(), data.end()});
  EXPECT_EQ(dialog.className, "TCustomizeFrm");
  EXPECT_EQ(ChildrenOf(dialog),
            (std::vector<std::string>{"Tabs: TPageControl", "SeparatorBtn: TDragButton",
                                      "CloseBtn: TButton", "CloseMenu: TPopupMenu"}));
  EXPECT_EQ(ChildrenOf(Child(dialog, "Tabs")),
            (std::vector<std::string>{"ToolbarsTab: TTabSheet", "ActionsTab: TTabSheet",
                                      "OptionsTab: TTabSheet"}));
}

TEST(MainIcon, HasALargeAndASmallImage) {
  const std::span<const resources::IconImage> icon = resources::FindIcon("MAINICON");
  ASSERT_EQ(icon.size(), 2u);
  EXPECT_EQ(icon[0].width, 32);
  EXPECT_EQ(icon[1].width, 16);
  for (const resources::IconImage& image : icon) {
    // Only the widths are fixed above; the height has to agree with the number of pixels.
    ASSERT_EQ(image.pixels.size(), std::size_t(image.width) * image.height);
    // The top byte must be 0 or FF, so a pixel is either fully transparent or fully opaque:
    // 0xFF000084 passes, 0x80000084 would not.
    for (std::uint32_t p : image.pixels) EXPECT_TRUE(p >> 24 == 0 || p >> 24 == 0xFF);
  }
}

}  // namespace
