/*
 * Tests TLabeledEdit together with the label it brings along: the label's place around the field,
 * reading and writing both as text, and painting. On screen the label is a control of the form,
 * but in a description it appears as EditLabel properties of its field, not as an object of its
 * own. The layout and painting tests use the fixture's fields, while the stream tests build
 * separate forms from descriptions.
 */
#include "platform/controls/LabeledEdit.h"

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Exception.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"
#include "platform/stream/TextFormat.h"
#include "tests/platform/controls/EditFixture.h"

namespace {

class LabeledEditTest : public EditFixture {};

TEST_F(LabeledEditTest, LabelSitsWhereLabelPositionPutsItAndFollowsTheField) {
  TBoundLabel* label = first_->EditLabel();
  // The size depends on the caption and not on the position, so these values serve for all the
  // cases below.
  const int w = label->Width(), h = label->Height();
  EXPECT_EQ(w, gfx::CaptionWidth(label->Font().Value(), "&Nome"));
  EXPECT_EQ(label->Parent(), form_);
  // The field covers 24 to 274 across and 40 to 61 down, and spacing is the gap between it and the
  // label. At the sides the label is centred on the field's height: one 13 pixels high would start
  // at 40 + (21 - 13) / 2 = 44.
  struct Case {
    TLabelPosition position;
    int spacing;
    gfx::Rect expect;
  } const cases[] = {
      {lpAbove, 3, gfx::Rect::FromXYWH(24, 40 - h - 3, w, h)},
      {lpBelow, 3, gfx::Rect::FromXYWH(24, 61 + 3, w, h)},
      {lpLeft, 5, gfx::Rect::FromXYWH(24 - w - 5, 40 + (21 - h) / 2, w, h)},
      {lpRight, 0, gfx::Rect::FromXYWH(274, 40 + (21 - h) / 2, w, h)},
  };
  for (const auto& c : cases) {
    first_->SetLabelPosition(c.position);
    first_->SetLabelSpacing(c.spacing);
    EXPECT_EQ(label->BoundsRect(), c.expect) << c.position;
  }
  first_->SetLabelPosition(lpAbove);
  first_->SetLabelSpacing(3);
  first_->SetBounds(50, 70, 100, 21);
  EXPECT_EQ(label->BoundsRect(), gfx::Rect::FromXYWH(50, 70 - h - 3, w, h));
  label->SetLeft(0);  // the field decides where its label is
  EXPECT_EQ(label->Left(), 50);
  // A new caption resizes the label, yet its bottom must stay 3 pixels above the field's top at
  // 70.
  label->SetCaption("Nome completo");
  EXPECT_EQ(label->BoundsRect().bottom, 67);

  first_->SetVisible(false);
  EXPECT_FALSE(label->Visible());
  first_->SetVisible(true);
  first_->SetEnabled(false);
  EXPECT_FALSE(label->Enabled());
  // A disabled field's accelerator focuses nothing.
  Press('N', backend::kAlt);
  EXPECT_FALSE(first_->Focused());
}

// The first field leaves most settings out, to show defaults, and the second sets many of them to
// other values. The codes #231 and #227 are characters of the caption and are expected back as the
// UTF-8 pairs C3 A7 and C3 A3.
constexpr const char* kDescription = R"(object Form1: TCustomForm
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
  object LabeledEdit3: TLabeledEdit
    Left = 24
    Top = 256
    Width = 250
    Height = 21
    EditLabel.Caption = 'Sele'#231#227'o'
    LabelPosition = lpLeft
    LabelSpacing = 6
    MaxLength = 10
    ReadOnly = True
    AutoSelect = False
    HideSelection = False
    TabOrder = 3
  end
end
)";

// Flattens the values to strings for easy comparison: strings and identifiers keep their text, and
// other kinds go through their integer field, so a MaxLength of 10 becomes "10".
std::map<std::string, std::string> PropertiesOf(const stream::Object& o) {
  std::map<std::string, std::string> props;
  for (const stream::Property& p : o.properties)
    props[p.name] = p.value.IsString() || p.value.kind == stream::ValueKind::Ident
                        ? p.value.text
                        : std::to_string(p.value.integer);
  return props;
}

TEST_F(LabeledEditTest, ReadsAndWritesItsSettingsAndItsLabelAsANestedObject) {
  auto* form = new TCustomForm(&app_);
  stream::ReadComponent(stream::ReadText(kDescription), *form);
  auto* edit1 = dynamic_cast<TLabeledEdit*>(form->FindComponent("LabeledEdit1"));
  auto* edit3 = dynamic_cast<TLabeledEdit*>(form->FindComponent("LabeledEdit3"));
  // Stops the test here if either lookup failed, because both pointers are dereferenced below.
  ASSERT_TRUE(edit1 && edit3);
  EXPECT_EQ(edit1->Text(), "exemplo 1");
  EXPECT_EQ(edit1->EditLabel()->Caption(), "LabeledEdit1");
  EXPECT_EQ(edit1->EditLabel()->Left(), 24);
  // The description gives no spacing or position for this field, so the defaults of 3 and above
  // apply.
  EXPECT_EQ(edit1->EditLabel()->BoundsRect().bottom, 168 - 3);
  EXPECT_EQ(edit1->EditLabel()->FocusControl(), edit1);
  EXPECT_TRUE(edit1->TabStop());
  EXPECT_EQ(edit3->EditLabel()->Caption(), "Sele\xC3\xA7\xC3\xA3o");
  EXPECT_EQ(edit3->LabelPosition(), lpLeft);
  EXPECT_EQ(edit3->EditLabel()->BoundsRect().right, 24 - 6);
  EXPECT_EQ(edit3->MaxLength(), 10);
  EXPECT_TRUE(edit3->ReadOnly());
  EXPECT_FALSE(edit3->AutoSelect());
  EXPECT_FALSE(edit3->HideSelection());

  const stream::Object written = stream::WriteComponent(*form);
  ASSERT_EQ(written.children.size(), 2u);  // the labels are parts of their fields
  const auto props1 = PropertiesOf(written.children[0]);
  EXPECT_EQ(props1.at("Text"), "exemplo 1");
  EXPECT_EQ(props1.at("EditLabel.Caption"), "LabeledEdit1");
  EXPECT_EQ(props1.count("EditLabel.Height"), 1u);
  // The label's Left and Top follow from the field, so they are not written. The other names were
  // not in the description either and must not appear just because the field has a value for them.
  for (const char* notStored : {"Caption", "EditLabel.Left", "EditLabel.Top", "TabStop", "Color",
                                "ParentColor", "AutoSelect", "LabelPosition", "LabelSpacing",
                                "BorderStyle", "MaxLength", "ReadOnly", "HideSelection"})
    EXPECT_EQ(props1.count(notStored), 0u) << notStored;
  const auto props3 = PropertiesOf(written.children[1]);
  EXPECT_EQ(props3.at("LabelPosition"), "lpLeft");
  EXPECT_EQ(props3.at("LabelSpacing"), "6");
  EXPECT_EQ(props3.at("MaxLength"), "10");
  // This field was read without a Text, and none may be added on writing.
  EXPECT_EQ(props3.count("Text"), 0u);
}

TEST_F(LabeledEditTest, BadSettingsAreRefused) {
  // Three kinds of bad setting: a border style the field does not accept, an unknown position
  // name, and a property the label does not have.
  const char* bad[] = {
      "object F: TCustomForm\n object E: TLabeledEdit\n  BorderStyle = bsSizeable\n end\nend\n",
      "object F: TCustomForm\n object E: TLabeledEdit\n  LabelPosition = lpNowhere\n end\nend\n",
      "object F: TCustomForm\n object E: TLabeledEdit\n  EditLabel.Nothing = 1\n end\nend\n",
  };
  for (const char* text : bad) {
    auto* form = new TCustomForm(&app_);
    EXPECT_THROW(stream::ReadComponent(stream::ReadText(text), *form), EReadError) << text;
    // The field being read when the error came must not remain on the form.
    EXPECT_EQ(form->FindComponent("E"), nullptr);
    delete form;
  }
}

TEST_F(LabeledEditTest, LabelPaintsItsCaptionOnTheParentsColour) {
  TBoundLabel* label = second_->EditLabel();
  Paint();
  const gfx::Rect r = label->BoundsRect();
  // One pixel in the font's colour is enough to show that the caption was drawn.
  bool text = false;
  for (int y = 0; y < r.Height(); ++y)
    for (int x = 0; x < r.Width(); ++x)
      text = text || ScreenColor(label, x, y) == Resolved(label->Font().Color());
  EXPECT_TRUE(text);
  EXPECT_EQ(ScreenColor(label, r.Width() - 1, 0), Resolved(form_->Color()));
  second_->SetVisible(false);
  Paint();
  // Hiding the field hides its label as well. The pixel is read through the form because r is in
  // the form's coordinates.
  EXPECT_EQ(ScreenColor(form_, r.left + 1, r.top + r.Height() / 2), Resolved(form_->Color()));
}

}  // namespace
