/*
 * Checks that the glyph list can be read from the program's own window description, written back
 * unchanged and drawn in its different styles, and that damaged data is refused. GlyphListEntry
 * cuts the one entry out of the compiled description, and the fixture reads it into a bare
 * component, so no other class of the window has to be registered. Drawing tests paint onto a
 * fresh bitmap and then probe single pixels, chosen where the styles differ. The expected
 * positions depend on the actual pictures in the resource, so changing a glyph there means
 * choosing the pixels again.
 */
#include "commands/ImageList.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/ClassInfo.h"
#include "platform/core/Exception.h"
#include "platform/gfx/ColorScheme.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/TextFormat.h"
#include "resources/Resources.h"

namespace {

// Different from the black and white of the glyphs and from the shadow colour, so a pixel that was
// left alone can be told from a painted one.
constexpr gfx::Color kBackground = gfx::Rgb(10, 20, 30);
constexpr gfx::Color kBlack = gfx::Rgb(0, 0, 0);
constexpr gfx::Color kWhite = gfx::Rgb(255, 255, 255);
constexpr gfx::Color kShadow = gfx::Rgb(90, 90, 200);

// ImageList1's entry in the compiled window description, alone in a window of its own.
stream::Object GlyphListEntry() {
  // The whole window is decoded, but only as a tree of objects; no component is created until the
  // reduced window is passed to ReadComponent.
  const stream::Object form = stream::ReadBinary(resources::FindData("TFORM1"));
  stream::Object window;
  window.className = "TComponent";
  window.name = "Form1";
  for (const stream::Object& child : form.children)
    if (child.name == "ImageList1") window.children.push_back(child);
  EXPECT_EQ(window.children.size(), 1u);
  return window;
}

class ImageListTest : public ::testing::Test {
 public:
  ImageListTest() {
    // Has to come before the read, which finds the class by the name stored in the entry.
    RegisterClasses<TImageList>();
    stream::ReadComponent(GlyphListEntry(), window_);
    list_ = dynamic_cast<TImageList*>(window_.FindComponent("ImageList1"));
  }

  // Draws onto a fresh surface of the background colour.
  template <class DrawFn>
  void Paint(DrawFn draw) {
    // A new bitmap for each call, so a test that paints twice does not see the first picture under
    // the second.
    surface_ = gfx::Bitmap(64, 64, gfx::ToPixel(kBackground));
    gfx::Canvas canvas(surface_.View());
    draw(canvas);
  }
  gfx::Color At(int x, int y) const { return gfx::FromPixel(surface_.At(x, y)); }
  // Disabled glyphs are drawn in system colours. Looking these up in the current scheme keeps the
  // expected values right whatever colours the scheme holds.
  static gfx::Color Resolved(gfx::Color c) { return gfx::ColorScheme::Current().Resolve(c); }

  TComponent window_{nullptr};
  TImageList* list_ = nullptr;
  gfx::Bitmap surface_;
};

TEST_F(ImageListTest, ReadsTheEightGlyphsOfTheWindowDescription) {
  ASSERT_TRUE(list_);
  EXPECT_EQ(list_->Count(), 8);
  EXPECT_EQ(list_->Width(), 16);
  EXPECT_EQ(list_->Height(), 16);
  EXPECT_EQ(list_->DesignLeft(), 344);
  EXPECT_EQ(list_->DesignTop(), 168);
  // Written back, the entry is the one read, Bitmap bytes and all.
  EXPECT_EQ(stream::WriteBinary(stream::WriteComponent(*list_)),
            stream::WriteBinary(GlyphListEntry().children[0]));
}

TEST_F(ImageListTest, DrawsEnabledGlyphsThroughTheirMask) {
  // Drawn at 0, 0, so the coordinates probed below are also those inside the glyph.
  Paint([&](gfx::Canvas& c) { list_->Draw(c, 0, 0, 1); });
  EXPECT_EQ(At(1, 1), kBlack);
  EXPECT_EQ(At(2, 2), kWhite);
  EXPECT_EQ(At(0, 0), kBackground);  // transparent
  EXPECT_EQ(At(15, 14), kBackground);
}

TEST_F(ImageListTest, DrawsDisabledGlyphsAsAFlatShapeWithALightEdge) {
  // Dark pixels turn into the shadow colour and are repeated in the highlight colour one pixel
  // down and right: the black pixel at 1, 1 puts the light one at 2, 2. White pixels leave no mark
  // of their own, which is why 3, 3 shows the background.
  Paint([&](gfx::Canvas& c) { list_->Draw(c, 0, 0, 1, false); });
  EXPECT_EQ(At(1, 1), Resolved(gfx::clBtnShadow));       // black outline
  EXPECT_EQ(At(2, 2), Resolved(gfx::clBtnHighlight));    // white, below and right of the outline
  EXPECT_EQ(At(3, 3), kBackground);                      // white inside: the bar shows through
  EXPECT_EQ(At(15, 14), Resolved(gfx::clBtnHighlight));  // the light edge beyond the shape
  EXPECT_EQ(At(0, 0), kBackground);
}

TEST_F(ImageListTest, DrawsRaisedGlyphsUpAndLeftOverTheirShadow) {
  // With the glyph placed at 20, 20, its pixel 6, 1 would normally land on 26, 21. Raised it lands
  // on 25, 20 and its shadow on 27, 22, so the normal place between them must stay background.
  Paint([&](gfx::Canvas& c) { list_->DrawRaised(c, 20, 20, 0, kShadow); });
  EXPECT_EQ(At(25, 20), kBlack);   // the blade's tip (6, 1), one pixel up and left
  EXPECT_EQ(At(27, 22), kShadow);  // its shadow, one pixel down and right
  EXPECT_EQ(At(26, 21), kBackground);
  EXPECT_EQ(At(19, 19), kBackground);
}

TEST_F(ImageListTest, DrawsEnlargedGlyphsForLargeIcons) {
  // Twice the size of 16 by 16, so each glyph pixel covers a 2 by 2 block: the tip at 6, 1 fills
  // 12 to 13 across and 2 to 3 down, and 14, 2 already belongs to its transparent neighbour.
  Paint([&](gfx::Canvas& c) { list_->Draw(c, gfx::Rect::FromXYWH(0, 0, 32, 32), 0); });
  EXPECT_EQ(At(12, 2), kBlack);
  EXPECT_EQ(At(13, 3), kBlack);
  EXPECT_EQ(At(14, 2), kBackground);
  Paint([&](gfx::Canvas& c) { list_->Draw(c, gfx::Rect::FromXYWH(0, 0, 32, 32), 0, false); });
  EXPECT_EQ(At(12, 2), Resolved(gfx::clBtnShadow));
}

TEST_F(ImageListTest, IndicesOutsideTheListDrawNothing) {
  const gfx::Bitmap untouched(64, 64, gfx::ToPixel(kBackground));
  // The list holds eight glyphs, numbered 0 to 7, so 8 is the first index past the end. All four
  // ways of drawing share one surface, and comparing it whole also catches a stray pixel far from
  // the glyph's place.
  for (const int index : {-1, 8, 1000}) {
    Paint([&](gfx::Canvas& c) {
      list_->Draw(c, 10, 10, index);
      list_->Draw(c, 10, 10, index, false);
      list_->DrawRaised(c, 10, 10, index, kShadow);
      list_->Draw(c, gfx::Rect::FromXYWH(0, 0, 32, 32), index);
    });
    EXPECT_EQ(surface_, untouched) << index;
  }
}

TEST(ImageListData, DamagedDataStopsTheReadWithItsOwnMessage) {
  RegisterClasses<TImageList>();
  // Takes the last property of the entry, which has to be Bitmap; the size check below would stop
  // the test if another one came last.
  std::vector<std::uint8_t> real = GlyphListEntry().children[0].properties.back().value.bytes;
  // Must hold before the copies are made, because they change bytes 0 and 4 and take the first 100
  // without looking at the length.
  ASSERT_EQ(real.size(), 12838u);
  std::vector<std::uint8_t> badSignature = real;
  badSignature[0] = 'X';
  std::vector<std::uint8_t> tooManyGlyphs = real;
  tooManyGlyphs[4] = 200;
  const std::vector<std::uint8_t> cut(real.begin(), real.begin() + 100);

  struct Case {
    const char* what;
    stream::Value value;
  } const cases[] = {
      {"cut short", stream::Value::Bytes(cut)},
      {"bad signature", stream::Value::Bytes(badSignature)},
      {"more glyphs than pictured", stream::Value::Bytes(tooManyGlyphs)},
      {"empty", stream::Value::Bytes({})},
      {"not binary", stream::Value::Str("IL")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stream::Object window;
    window.className = "TComponent";
    stream::Object entry;
    entry.className = "TImageList";
    entry.name = "ImageList1";
    entry.properties.push_back({"Bitmap", c.value});
    window.children.push_back(entry);
    // Made anew for each case, so the count at the end speaks for this read alone.
    TComponent root(nullptr);
    try {
      stream::ReadComponent(window, root);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "read";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(),
                "Error reading ImageList1.Bitmap: Failed to read ImageList data from stream");
    }
    // The component was already being read when its property failed; none of it may stay behind in
    // the root.
    EXPECT_EQ(root.ComponentCount(), 0);
  }
}

}  // namespace
