/*
 * Exercises the run-time class information of components: lookup by name, creation, casts,
 * property tables, handler binding and copying of values. Small shape classes are registered with
 * their properties, and the tests then reach them through ClassInfo and PropInfo instead of
 * calling their members directly. Values pass through a property's read into the object and come
 * back through get in stream form, so the tables, the enum values and the fields' initial values
 * have to agree with one another.
 */
#include "platform/core/ClassInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/ClassCast.h"
#include "platform/core/Color.h"
#include "platform/core/Exception.h"
#include "platform/core/PropertyTable.h"

namespace {

// The values count up from 0 in the same order as the names given at registration, which is how an
// identifier finds its value.
enum TShape { stRectangle, stCircle, stRoundRect };
// One bit per side, in the order of the registered names, so a set is kept as a sum: left and top
// together are 3.
enum TBorderSide : unsigned { bsLeft = 1, bsTop = 2, bsRight = 4 };

class TShapeBase : public TComponent {
  COMANDOS_CLASS(TShapeBase, TComponent)

 public:
  using TComponent::TComponent;
  int Width() const { return width_; }
  void SetWidth(int v) { width_ = v; }
  std::uint32_t Color() const { return color_; }
  void SetColor(std::uint32_t v) { color_ = v; }
  std::string Hint() const { return hint_; }
  void SetHint(const std::string& v) { hint_ = v; }

 private:
  int width_ = 10;
  std::uint32_t color_ = gfx::clBtnFace;
  std::string hint_;
};

// Adds its own properties, gives Color another default and has a handler a stream may name.
class TShapeView : public TShapeBase {
  COMANDOS_CLASS(TShapeView, TShapeBase)

 public:
  // The colour set here has to match the default registered for this class, or a newly made view
  // would not count as having its default colour.
  explicit TShapeView(TComponent* owner) : TShapeBase(owner) { SetColor(gfx::clWindow); }
  TShape Shape() const { return shape_; }
  void SetShape(TShape v) { shape_ = v; }
  unsigned Sides() const { return sides_; }
  void SetSides(unsigned v) { sides_ = v; }
  double Ratio() const { return ratio_; }
  void SetRatio(double v) { ratio_ = v; }
  std::vector<TComponent*> clicks;

 private:
  // Private, yet reachable by name, because the registration hands its address to the property
  // table.
  void Clicked(TComponent* sender) { clicks.push_back(sender); }

  TShape shape_ = stRectangle;
  unsigned sides_ = bsLeft | bsTop;
  double ratio_ = 1.0;
};

// Registered, but not creatable by name: it has no constructor taking an owner.
class TAbstractShape : public TShapeBase {
  COMANDOS_CLASS(TAbstractShape, TShapeBase)

 protected:
  TAbstractShape() : TShapeBase(nullptr) {}
};

}  // namespace

COMANDOS_REGISTER_COMPONENT(TShapeBase, TComponent, [](PropertyTable<TShapeBase>& p) {
  // The default of 10 repeats the initial value of width_; the two must be changed together.
  p.Integer("Width", 10, &TShapeBase::Width, &TShapeBase::SetWidth);
  p.Color("Color", gfx::clBtnFace, &TShapeBase::Color, &TShapeBase::SetColor);
  // Without a default the property gets no isDefault function, so callers must test that it exists
  // before calling it.
  p.String("Hint", std::nullopt, &TShapeBase::Hint, &TShapeBase::SetHint);
})

COMANDOS_REGISTER_COMPONENT(TShapeView, TShapeBase, [](PropertyTable<TShapeView>& p) {
  p.Enum<TShape>("Shape", stRectangle, {"stRectangle", "stCircle", "stRoundRect"},
                 &TShapeView::Shape, &TShapeView::SetShape);
  // Redefining Color replaces the inherited entry in its old place, between Width and Hint,
  // instead of adding a second one at the end.
  p.Color("Color", gfx::clWindow, &TShapeView::Color, &TShapeView::SetColor);
  // The names stand in bit order: the third, bsRight, is the bit of value 4.
  p.Set<unsigned>("Sides", bsLeft | bsTop, {"bsLeft", "bsTop", "bsRight"}, &TShapeView::Sides,
                  &TShapeView::SetSides);
  p.Double("Ratio", 1.0, &TShapeView::Ratio, &TShapeView::SetRatio);
  p.Method("Clicked", &TShapeView::Clicked);
})

COMANDOS_REGISTER_COMPONENT(TAbstractShape, TShapeBase)

namespace {

// A class whose information tells when it is made.
bool lazyShapeMade = false;

class TLazyShape : public TShapeBase {
  COMANDOS_CLASS(TLazyShape, TShapeBase)

 public:
  using TShapeBase::TShapeBase;
};

}  // namespace

// This function runs when the class information is built, not at registration, and adds no
// properties; the flag records that moment.
COMANDOS_REGISTER_COMPONENT(TLazyShape, TShapeBase,
                            [](PropertyTable<TLazyShape>&) { lazyShapeMade = true; })

namespace {

std::vector<std::string> NamesOf(const ClassInfo& c) {
  std::vector<std::string> names;
  for (const PropInfo* p : c.Properties()) names.push_back(p->name);
  return names;
}

}  // namespace

class ClassInfoTest : public ::testing::Test {};

TEST_F(ClassInfoTest, PropertiesAreInWritingOrderWithRedefinitionsInTheirBasePlace) {
  // Tag from TComponent first; the designer position (Defined) after every other property.
  EXPECT_EQ(NamesOf(TShapeView::StaticClass()),
            (std::vector<std::string>{"Tag", "Width", "Color", "Hint", "Shape", "Sides", "Ratio",
                                      "Left", "Top"}));
  // Property names are found whatever their case.
  const PropInfo* color = TShapeView::StaticClass().FindProperty("COLOR");
  ASSERT_NE(color, nullptr);
  TShapeView view(nullptr);
  EXPECT_TRUE(color->isDefault(view));  // clWindow, this class's default
  // The same object is judged by the base's entry here, whose default is clBtnFace, so its
  // clWindow colour is not a default.
  EXPECT_FALSE(TShapeBase::StaticClass().FindProperty("Color")->isDefault(view));
  // This checks the function itself for emptiness; it must not be called for Hint.
  EXPECT_FALSE(TShapeView::StaticClass().FindProperty("Hint")->isDefault);  // no default
  EXPECT_EQ(TShapeView::StaticClass().FindProperty("Nope"), nullptr);
}

TEST_F(ClassInfoTest, ClassesAreFoundByNameAndCreatedWithTheirOwner) {
  const ClassInfo* view = FindClass("tshapeview");
  ASSERT_NE(view, nullptr);
  // Comparing addresses is enough, as a class has a single ClassInfo that both ways of asking
  // return.
  EXPECT_EQ(view, &TShapeView::StaticClass());
  EXPECT_TRUE(view->InheritsFrom(TComponent::StaticClass()));
  EXPECT_FALSE(TComponent::StaticClass().InheritsFrom(*view));
  EXPECT_EQ(FindClass("TNoSuchClass"), nullptr);

  TComponent owner(nullptr);
  // The new component belongs to the owner passed in, so the test does not delete it.
  TComponent* created = view->CreateComponent(&owner);
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->Owner(), &owner);
  EXPECT_EQ(created->ClassName(), "TShapeView");

  EXPECT_FALSE(TAbstractShape::StaticClass().IsComponentClass());
  // A class that cannot be created answers with null rather than an exception, so callers have to
  // check the result.
  EXPECT_EQ(TAbstractShape::StaticClass().CreateComponent(&owner), nullptr);
  EXPECT_FALSE(TShapeView::StaticClass().IsItemClass());
}

TEST_F(ClassInfoTest, AClassCastAnswersAsTheRunTimeTypeDoes) {
  // A class of no class information of its own is known by its registered base's.
  class TPlainView : public TShapeView {
   public:
    using TShapeView::TShapeView;
  };
  TPlainView plain(nullptr);
  TShapeView view(nullptr);
  TShapeBase base(nullptr);
  TComponent component(nullptr);
  // dynamic_cast serves as the yardstick for an unregistered descendant, exact matches, bases that
  // must be refused, and a null pointer, which stays null.
  for (TComponent* c : std::vector<TComponent*>{&plain, &view, &base, &component, nullptr}) {
    EXPECT_EQ(ClassCast<TShapeBase>(c), dynamic_cast<TShapeBase*>(c));
    EXPECT_EQ(ClassCast<TShapeView>(c), dynamic_cast<TShapeView*>(c));
    const TComponent* constant = c;
    EXPECT_EQ(ClassCast<const TShapeView>(constant), dynamic_cast<const TShapeView*>(constant));
  }
  EXPECT_EQ(ClassCast<TShapeView>(static_cast<TComponent*>(&plain)), &plain);
  EXPECT_EQ(ClassCast<TShapeView>(static_cast<TComponent*>(&base)), nullptr);
}

TEST_F(ClassInfoTest, AClassIsKnownByNameBeforeItsInformationIsMadeOnFirstUse) {
  // The flag goes from false to true once and is never reset, so nothing may ask for this class's
  // information earlier in the same process.
  EXPECT_FALSE(lazyShapeMade);
  const ClassInfo* lazy = FindClass("TLazyShape");
  ASSERT_NE(lazy, nullptr);
  EXPECT_TRUE(lazyShapeMade);
  EXPECT_EQ(lazy, &TLazyShape::StaticClass());
  EXPECT_EQ(lazy->Parent(), &TShapeBase::StaticClass());
  EXPECT_EQ(FindClass("tlazyshape"), lazy);
}

TEST_F(ClassInfoTest, BindsHandlerMethodsByNameToAnInstance) {
  TShapeView view(nullptr);
  TComponent sender(nullptr);
  // The name is matched without regard to case, and the result is a callable tied to this view:
  // calling it adds the sender to view.clicks.
  auto handler = view.Class().BindMethod("clicked", view);
  ASSERT_TRUE(handler);
  handler(&sender);
  EXPECT_EQ(view.clicks, std::vector<TComponent*>{&sender});
  EXPECT_FALSE(view.Class().BindMethod("Unknown", view));
  // The view does have the handler, but the lookup goes by the class asked, and the base knows
  // nothing of its descendants' methods.
  EXPECT_FALSE(TShapeBase::StaticClass().BindMethod("Clicked", view));
}

TEST_F(ClassInfoTest, ValuesConvertToTheirStreamFormAndBack) {
  TShapeView view(nullptr);
  const ClassInfo& c = view.Class();
  struct Case {
    const char* property;
    stream::Value value;
    stream::ValueKind writtenKind;
    std::string writtenText;  // identifier, or set members joined by ","
  } cases[] = {
      {"Width", stream::Value::Integer(300), stream::ValueKind::Int16, ""},
      {"Color", stream::Value::Identifier("clgraytext"), stream::ValueKind::Ident, "clGrayText"},
      {"Color", stream::Value::Integer(15921906), stream::ValueKind::Int32, ""},
      // A system colour without a name is written signed, as 32-bit colours are.
      {"Color", stream::Value::Integer(0xFF000019), stream::ValueKind::Int32, ""},
      {"Shape", stream::Value::Identifier("STCIRCLE"), stream::ValueKind::Ident, "stCircle"},
      {"Sides", stream::Value::SetOf({"bsRight", "bsLeft"}), stream::ValueKind::Set,
       "bsLeft,bsRight"},
      {"Sides", stream::Value::SetOf({}), stream::ValueKind::Set, ""},
      {"Ratio", stream::Value::Real(0.5, stream::ValueKind::Double), stream::ValueKind::Extended,
       ""},
  };
  // The cases share one view and run in order, so a later value replaces an earlier one; the
  // checks after the loop rely on the last Color and Ratio.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.property);
    const PropInfo* p = c.FindProperty(k.property);
    p->read(view, k.value);
    const stream::Value written = p->get(view);
    EXPECT_EQ(written.kind, k.writtenKind);
    std::string text = written.text;
    // Set members come back in bit order whatever order they were given in: bsRight, bsLeft is
    // written as "bsLeft,bsRight". An empty set gives an empty text.
    for (const std::string& n : written.names) text += (text.empty() ? "" : ",") + n;
    EXPECT_EQ(text, k.writtenText);
  }
  EXPECT_EQ(view.Color(), 0xFF000019u);
  // Read as a signed 32-bit number, 0xFF000019 is 4278190105 - 4294967296 = -16777191.
  EXPECT_EQ(c.FindProperty("Color")->get(view).integer, -16777191);
  EXPECT_EQ(view.Ratio(), 0.5);
}

TEST_F(ClassInfoTest, ValuesOfTheWrongKindOrRangeAreRefused) {
  TShapeView view(nullptr);
  const ClassInfo& c = view.Class();
  // Besides wrong kinds and unknown names, two integers are too large: 1 << 40 for an int and 1 <<
  // 33 for a 32-bit colour. Shape refuses the integer 1 although stCircle has that value, since an
  // enum is read by identifier.
  struct Case {
    const char* property;
    stream::Value value;
  } cases[] = {
      {"Width", stream::Value::Str("12")},
      {"Width", stream::Value::Integer(std::int64_t{1} << 40)},
      {"Color", stream::Value::Identifier("clNoSuchColour")},
      {"Color", stream::Value::Integer(std::int64_t{1} << 33)},
      {"Shape", stream::Value::Identifier("stTriangle")},
      {"Shape", stream::Value::Integer(1)},
      {"Sides", stream::Value::SetOf({"bsBottom"})},
      {"Hint", stream::Value::Identifier("text")},
      {"Ratio", stream::Value::Boolean(true)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.property);
    try {
      c.FindProperty(k.property)->read(view, k.value);
      // Records the failure without leaving the loop, so the remaining cases are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), "Invalid property value");
    }
  }
  // A refused value must leave the object untouched, so both properties still have their initial
  // values.
  EXPECT_EQ(view.Width(), 10);
  EXPECT_EQ(view.Shape(), stRectangle);
}

TEST_F(ClassInfoTest, AssignPropertiesCopiesEveryRegisteredValue) {
  TShapeView source(nullptr);
  // The values set here differ from a new view's, so a property left out of the copy would show up
  // in dest.
  source.SetWidth(7);
  source.SetShape(stRoundRect);
  source.SetSides(bsRight);
  source.SetHint("tip");
  TShapeView dest(nullptr);
  AssignProperties(source, dest);
  EXPECT_EQ(dest.Width(), 7);
  EXPECT_EQ(dest.Shape(), stRoundRect);
  EXPECT_EQ(dest.Sides(), static_cast<unsigned>(bsRight));
  EXPECT_EQ(dest.Hint(), "tip");

  TShapeBase base(nullptr);
  // The source's class has properties the base lacks, such as Shape, and copying from descendant
  // to base is refused as a whole.
  EXPECT_THROW(AssignProperties(source, base), EConvertError);
  try {
    // Assign ends in the same kind of error, and its message names the source's class first, then
    // the destination's.
    base.Assign(source);
    ADD_FAILURE() << "assigned";
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "Cannot assign a TShapeView to a TShapeBase");
  }
}
