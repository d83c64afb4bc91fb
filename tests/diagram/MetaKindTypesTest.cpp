// The meta types of nodes, pictures, text areas, text drawables, buttons and forms: their
// defaults and inheritance, the type-level and instance-level rows, the form of a FORM type with
// the size taken from it, the operations forwarded to the instances, and the kinds made by a
// definition script.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <new>

#include "MetaTypesFixture.h"
#include "diagram/MetaNode.h"
#include "diagram/MetaPicture.h"
#include "diagram/MetaText.h"
#include "diagram/MetaWindowDrawable.h"
#include "diagram/Shape.h"
#include "diagram/ShapeDefinitions.h"
#include "model/define/DefinitionFakes.h"
#include "model/define/MetaModelDefinitionShapes.h"
#include "model/define/TdlBuiltins.h"
#include "platform/ScreenScale.h"
#include "script/GeneralBuiltins.h"
#include "support/RecordingDC.h"
#include "support/RecordingUserInterface.h"

namespace zarn::testing {
namespace {

// A node that takes its shape and style word from its type, as nodes do.
class FakeNode : public CDrawable, public INodeInstance {
 public:
  // The shape and style are copied once, at construction. A later change of the type's defaults
  // does not reach a node that already exists, which lets a test change the node and its type
  // separately.
  FakeNode(CMetaType* type, CInstance* parent, IInstanceOwner* owner)
      : CDrawable(type, parent, owner) {
    // The reference form of dynamic_cast throws std::bad_cast when the type is not a CMetaNode, so
    // a FakeNode can only be made for a node type.
    const auto& nodeType = dynamic_cast<const CMetaNode&>(*type);
    shape = nodeType.GetDefaultShape();
    style = nodeType.GetDefaultStyle();
  }
  void DrawNode(CDC&, float, std::int32_t, std::int32_t) override { ++draws; }
  void DrawNodeOutline(CDC&, float, const CIntRect&) override { ++outlines; }
  CShape* GetShape() const override { return shape; }
  void SetShape(CShape* given) override { shape = given; }
  int GetStyleWord() const override { return style; }
  void SetStyleWord(int given) override { style = given; }
  bool IsImage() const override { return image; }

  CShape* shape = nullptr;
  int style = 0;
  bool image = false;
  int draws = 0, outlines = 0;
};

// Keeps each text property in a plain public field, so a test can set up a state or check a result
// without going through the property rows.
class FakeText : public CDrawable, public ITextDrawableInstance {
 public:
  using CDrawable::CDrawable;
  std::string GetText() const override { return text; }
  // With exhausted set, the call reports failure and leaves the old text in place, which stands
  // for a text that could not be stored.
  bool SetText(const std::string& given) override {
    if (exhausted) return false;
    text = given;
    return true;
  }
  const std::string& GetFontName() const override { return font; }
  bool SetFontName(const std::string& name) override {
    font = name;
    return true;
  }
  std::int32_t GetFontSize() const override { return fontSize; }
  void SetFontSize(std::int32_t tenths) override { fontSize = tenths; }
  // The factor 4 differs on purpose from the 3.5 that the type level uses. Nine points become 36
  // here but would be 31.5 there, so the stored number tells which of the two conversions ran.
  double GetFontPointSize() const override { return fontSize / 4.0; }
  void SetFontPointSize(std::int32_t points) override { fontSize = points * 4; }
  int GetStyleBits() const override { return style; }
  void SetStyleBits(int bits) override { style = bits; }
  void DrawRotatedText(CDC&, float, std::int32_t, std::int32_t) override {}
  void DrawRotatedOutline(CDC&, float, const CIntRect&) override {}
  void DrawRotatedSelection(CDC&, float, bool) override {}
  // Only the zoom is recorded and the fields stay unscaled. The start value 0 of scaledBy means
  // that no call has arrived.
  void ScaleRotatedText(float zoom, std::int32_t, std::int32_t) override { scaledBy = zoom; }
  std::int32_t GetAngle() const override { return angle; }
  void SetAngle(std::int32_t degrees) override { angle = degrees; }

  std::string text, font = "Arial";
  std::int32_t fontSize = 35, angle = 0;
  int style = 0;
  bool exhausted = false;
  float scaledBy = 0;
};

// Counts the calls that ask it to show itself. Buttons and forms share this class because both
// reach their instance through ShowControl.
class FakeControl : public CDrawable, public IWindowControlInstance {
 public:
  using CDrawable::CDrawable;
  void ShowControl(CDC&, float, std::int32_t, std::int32_t) override { ++shown; }
  int shown = 0;
};

// One template gives a function with the InstanceFactory signature for each fake class, so its
// address can stand in the factory table. The third parameter is left unnamed because the fakes do
// not need it, and the caller receives the new object as a raw pointer.
template <typename Instance>
CInstance* MakeFake(CMetaType& type, CInstance* parent, CInstance*, IInstanceOwner* owner) {
  return new Instance(&type, parent, owner);
}

// A plain function, because SetScreenScaleSource takes a function address. Only the two
// resolutions differ from the default scale.
ScreenScale Dpi120() {
  ScreenScale scale = DefaultScreenScale();
  scale.pixelsPerInchX = scale.pixelsPerInchY = 120;
  return scale;
}

// Replaces process-wide registrations, the instance factories and the form definitions, for the
// length of one test. Whatever is swapped on the way in has to be put back by the destructor, or
// later tests in the same program would create these fakes.
class MetaKindTypesTest : public MetaTypesFixture {
 protected:
  MetaKindTypesTest() {
    // SetInstanceFactory returns the factory it replaces. Pushing the results in table order makes
    // previous_[i] belong to kFactories[i], and the destructor depends on that pairing.
    for (const auto& [kind, factory] : kFactories)
      previous_.push_back(SetInstanceFactory(kind, factory));
    // The script-free tests find their shapes here. The names have to exist before a test sets a
    // Shape row, since an unknown name is refused.
    auto table = std::make_unique<CShapeTable>();
    table->AddShape("Box", 0);
    table->AddShape("Oval", 0);
    model.SetShapeTable(std::move(table));
  }
  // The body runs before the members are destroyed, so forms is still alive while its registration
  // is withdrawn.
  ~MetaKindTypesTest() override {
    SetFormDefinitions(previousForms_);
    for (std::size_t i = 0; i < std::size(kFactories); ++i)
      SetInstanceFactory(kFactories[i].first, previous_[i]);
  }
  CShape* Shape(const char* name) {
    // The static_cast is valid because the constructor installed a CShapeTable. A test that puts
    // another kind of table into the model must not call this helper.
    return static_cast<CShapeTable*>(model.GetShapeTable())->FindShape(name);
  }
  // A user form of the meta-model with that design box (left, top, right, bottom).
  CObject* AddForm(const char* name, int left, int top, int right, int bottom) {
    // The form goes into the model's own list, which is what makes it acceptable to the Form row.
    // A form left out of that list would be refused, like the stranger in the form test below.
    auto* form = new FakeFormItem(name, FORM_ITEM_WINDOW);
    form->box[0] = left;
    form->box[1] = top;
    form->box[2] = right;
    form->box[3] = bottom;
    model.GetUserForms().AddTail(form);
    return form;
  }
  // Wraps a raw object address as a script value, which is how a script passes a form to a
  // property.
  static CScriptValue Oid(void* handle) {
    CScriptValue value;
    value.SetOid(handle);
    return value;
  }

  FakeForms forms;

 private:
  // The initializer has a side effect: it registers forms and keeps what was registered before. It
  // has to stay below the declaration of forms, so that the object is constructed before others
  // can reach it.
  IFormDefinitions* previousForms_ = SetFormDefinitions(&forms);
  // A kind added here is swapped and restored without further code. PICTURE has no entry, because
  // these tests make picture types but no picture instances.
  static constexpr std::pair<int, InstanceFactory> kFactories[] = {
      {NODE, &MakeFake<FakeNode>},
      {TEXT_AREA, &MakeFake<FakeText>},
      {TEXT_DRAWABLE, &MakeFake<FakeText>},
      {WIN_BUTTON, &MakeFake<FakeControl>},
      {FORM, &MakeFake<FakeControl>},
  };
  std::vector<InstanceFactory> previous_;
};

TEST_F(MetaKindTypesTest, TheFactoryMakesEachKindsClassWithItsDefaults) {
  auto& node = Make<CMetaNode>("NODE", "Box");
  EXPECT_EQ(node.GetKind(), NODE);
  EXPECT_EQ(node.GetDefaultShape(), nullptr);
  // This is the solid line without a fill. The style cases further down build on it: setting only
  // FillStyle to FILL gives SOLID | FILL.
  EXPECT_EQ(node.GetDefaultStyle(), 1);
  EXPECT_EQ(Make<CMetaPicture>("PICTURE", "Photo").GetKind(), PICTURE);
  EXPECT_EQ(Make<CMetaWinButton>("WIN_BUTTON", "Go").GetKind(), WIN_BUTTON);
  auto& form = Make<CMetaForm>("FORM", "Panel");
  EXPECT_EQ(form.GetKind(), FORM);
  EXPECT_EQ(form.GetForm(), nullptr);

  const auto& area = Make<CMetaTextArea>("TEXT_AREA", "Note").GetTextDefaults();
  EXPECT_EQ(area.text, "");
  EXPECT_EQ(area.blankText, "");
  EXPECT_EQ(area.font, "Arial");
  EXPECT_EQ(area.fontSize, 35);
  EXPECT_EQ(area.style, 0);
  auto& label = Make<CMetaTextDrawable>("TEXT_DRAWABLE", "Label");
  EXPECT_EQ(label.GetTextDefaults().font, "Arial");
  EXPECT_EQ(label.GetDefaultAngle(), 0);
  EXPECT_EQ(label.GetLineCount(), 1);
  // Rotation has to be switched on by the type; a fresh text drawable type does not have it.
  EXPECT_FALSE(label.MayRotate());

  // A node without a shape reads the empty text.
  auto& instance = Add<FakeNode>(node);
  // The shape pointer is null here, so the row has to answer with an empty string and no error
  // instead of asking the shape for its name.
  CScriptValue value;
  ASSERT_EQ(instance.GetPropertyValue("Shape", value), ERR_NONE);
  EXPECT_STREQ(value.GetString(), "");
}

// The parent is changed first and the child is created afterwards, so the child must start from
// the parent's current values and not from the defaults of its kind.
TEST_F(MetaKindTypesTest, EveryFieldIsInheritedFromTheParentType) {
  auto& node = Make<CMetaNode>("NODE", "Box");
  ASSERT_EQ(model.SetTypeProperty(&node, "Shape", Text("Oval")), ERR_NONE);
  ASSERT_EQ(model.SetTypeProperty(&node, "FillStyle", Text("X_HATCH")), ERR_NONE);
  auto& nodeChild = Make<CMetaNode>("Box", "Crate");
  EXPECT_EQ(nodeChild.GetDefaultShape(), Shape("Oval"));
  // Only FillStyle was set. The hatch name brings the FILL bit along with its own, and SOLID comes
  // from the untouched default line style.
  EXPECT_EQ(nodeChild.GetDefaultStyle(), SHAPE_SOLID | SHAPE_FILL | SHAPE_X_HATCH);

  auto& label = Make<CMetaTextDrawable>("TEXT_DRAWABLE", "Label");
  // The values are chosen to differ from the defaults, for example 50 against a font size of 35
  // and 3 against one line. A field that is not inherited therefore shows up as its default.
  const struct {
    const char* name;
    CScriptValue value;
  } sets[] = {
      {"Text", Text("Hello")},     {"BlankText", Text("<none>")}, {"Font", Text("Courier")},
      {"FontSize", Integer(50)},   {"Angle", Integer(90)},        {"Bold", Integer(1)},
      {"Italic", Integer(1)},      {"LineCount", Integer(3)},     {"Rotation", Integer(1)},
  };
  for (const auto& set : sets)
    ASSERT_EQ(model.SetTypeProperty(&label, set.name, set.value), ERR_NONE) << set.name;
  auto& caption = Make<CMetaTextDrawable>("Label", "Caption");
  const TextTypeDefaults& text = caption.GetTextDefaults();
  EXPECT_EQ(text.text, "Hello");
  EXPECT_EQ(text.blankText, "<none>");
  EXPECT_EQ(text.font, "Courier");
  EXPECT_EQ(text.fontSize, 50);
  // Bold and Italic are separate rows that end up as two bits of one word, so the second
  // assignment must not clear the first.
  EXPECT_EQ(text.style, kTextBold | kTextItalic);
  EXPECT_EQ(caption.GetDefaultAngle(), 90);
  EXPECT_EQ(caption.GetLineCount(), 3);
  EXPECT_TRUE(caption.MayRotate());

  auto& area = Make<CMetaTextArea>("TEXT_AREA", "Note");
  // A nonzero number counts as on. The 7 must not leak into the style word as bits, which is why
  // the child is compared with kTextOpaque alone.
  ASSERT_EQ(model.SetTypeProperty(&area, "Opaque", Integer(7)), ERR_NONE);
  ASSERT_EQ(model.SetTypeProperty(&area, "Text", Text("memo")), ERR_NONE);
  auto& areaChild = Make<CMetaTextArea>("Note", "Memo");
  EXPECT_EQ(areaChild.GetTextDefaults().style, kTextOpaque);
  EXPECT_EQ(areaChild.GetTextDefaults().text, "memo");

  // An all-zero design box keeps size out of this test; only the form pointer matters here.
  CObject* panel = AddForm("Panel", 0, 0, 0, 0);
  auto& form = Make<CMetaForm>("FORM", "Embedded");
  ASSERT_EQ(model.SetTypeProperty(&form, "Form", Oid(panel)), ERR_NONE);
  EXPECT_EQ(Make<CMetaForm>("Embedded", "Inner").GetForm(), panel);
}

TEST_F(MetaKindTypesTest, NodeShapeAndStylesAreTakenByName) {
  auto& node = Make<CMetaNode>("NODE", "Box");
  EXPECT_EQ(model.SetTypeProperty(&node, "Shape", Text("Hexagon")), ERR_UNKNOWN_SHAPE_NAME);
  // A refused name leaves the type as it was, still without a shape.
  EXPECT_EQ(node.GetDefaultShape(), nullptr);
  ASSERT_EQ(model.SetTypeProperty(&node, "Shape", Text("Box")), ERR_NONE);
  EXPECT_EQ(node.GetDefaultShape(), Shape("Box"));

  // Each name replaces its own field of the style word only.
  const struct {
    const char* row;
    const char* name;
    error_t error;
    int style;  // from SOLID | FILL
  } cases[] = {
      {"LineStyle", "DASH", ERR_NONE, SHAPE_DASH | SHAPE_FILL},
      {"LineStyle", "NONE", ERR_NONE, SHAPE_FILL},
      {"FillStyle", "V_HATCH", ERR_NONE, SHAPE_SOLID | SHAPE_FILL | SHAPE_V_HATCH},
      {"FillStyle", "NONE", ERR_NONE, SHAPE_SOLID},
      {"LineStyle", "WAVY", ERR_ILLEGAL_STYLE, SHAPE_SOLID | SHAPE_FILL},
      {"LineStyle", "solid", ERR_ILLEGAL_STYLE, SHAPE_SOLID | SHAPE_FILL},
      {"FillStyle", "DASH", ERR_ILLEGAL_STYLE, SHAPE_SOLID | SHAPE_FILL},
  };
  // Each case gets a fresh type with a name built from row and value, such as NLineStyleDASH, so
  // no style carries over from the case before.
  for (const auto& c : cases) {
    auto& type = Make<CMetaNode>("NODE", (std::string("N") + c.row + c.name).c_str());
    // Sets the common start of SOLID | FILL. From there V_HATCH adds its bit and keeps the fill,
    // while NONE as fill style removes the fill and leaves SOLID. The refused names leave both
    // bits alone: matching is case-sensitive, and a line name such as DASH is not a fill name.
    ASSERT_EQ(model.SetTypeProperty(&type, "FillStyle", Text("FILL")), ERR_NONE);
    EXPECT_EQ(model.SetTypeProperty(&type, c.row, Text(c.name)), c.error) << c.row << c.name;
    EXPECT_EQ(type.GetDefaultStyle(), c.style) << c.row << c.name;
  }

  // The instance side reads and writes the node's own fields.
  auto& instance = Add<FakeNode>(node);
  ASSERT_EQ(instance.SetPropertyValue("Shape", Text("Oval")), ERR_NONE);
  EXPECT_EQ(instance.shape, Shape("Oval"));
  EXPECT_EQ(node.GetDefaultShape(), Shape("Box"));
  // An empty text is what a node without a shape reads as, yet writing it is not a way to remove
  // the shape.
  EXPECT_EQ(instance.SetPropertyValue("Shape", Text("")), ERR_UNKNOWN_SHAPE_NAME);
  ASSERT_EQ(instance.SetPropertyValue("FillStyle", Text("C_HATCH")), ERR_NONE);
  ASSERT_EQ(instance.SetPropertyValue("LineStyle", Text("DOT")), ERR_NONE);
  // Traced from the inherited SOLID: C_HATCH gives SOLID | FILL | C_HATCH, then DOT replaces only
  // the line part.
  EXPECT_EQ(instance.style, SHAPE_DOT | SHAPE_FILL | SHAPE_C_HATCH);
  CScriptValue value;
  ASSERT_EQ(instance.GetPropertyValue("FillStyle", value), ERR_NONE);
  // The FILL bit is set as well, but the row answers with the more specific hatch name, so a value
  // that was written reads back the same.
  EXPECT_STREQ(value.GetString(), "C_HATCH");
  ASSERT_EQ(instance.GetPropertyValue("Shape", value), ERR_NONE);
  EXPECT_STREQ(value.GetString(), "Oval");
  // IsImage has no counterpart on the type; the row asks the instance.
  instance.image = true;
  ASSERT_EQ(instance.GetPropertyValue("IsImage", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 1);
}

TEST_F(MetaKindTypesTest, PointSizesAndLineCountsAtTypeLevel) {
  // One point is 3.5 units of the stored size: 12 gives 42 and 10 gives 35, and the sign is kept.
  // The two extreme inputs times 3.5 would not fit into 32 bits, so they have to end at the limits
  // instead of wrapping round.
  const struct {
    std::int32_t points;
    std::int32_t tenths;
  } sizes[] = {
      {12, 42}, {10, 35}, {-12, -42}, {0, 0},
      // Clamped before the conversion.
      {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()},
      {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::min()},
  };
  auto& area = Make<CMetaTextArea>("TEXT_AREA", "Note");
  auto& label = Make<CMetaTextDrawable>("TEXT_DRAWABLE", "Label");
  // Text areas and text drawables are separate classes, so the conversion is checked on both.
  for (const auto& size : sizes) {
    ASSERT_EQ(model.SetTypeProperty(&area, "FontPointSize", Integer(size.points)), ERR_NONE);
    EXPECT_EQ(area.GetTextDefaults().fontSize, size.tenths) << size.points;
    ASSERT_EQ(model.SetTypeProperty(&label, "FontPointSize", Integer(size.points)), ERR_NONE);
    EXPECT_EQ(label.GetTextDefaults().fontSize, size.tenths) << size.points;
  }

  // Counts below 1 are raised to 1. The order matters: 4 comes last because the read on the
  // instance below expects it. Spelling out the first pair gives the whole list its element type.
  for (const auto& [given, stored] : {std::pair{0, 1}, {-5, 1}, {1, 1}, {4, 4}}) {
    ASSERT_EQ(model.SetTypeProperty(&label, "LineCount", Integer(given)), ERR_NONE);
    EXPECT_EQ(label.GetLineCount(), stored) << given;
  }
  // Read on an instance, the type's count; the row is constant there.
  auto& text = Add<FakeText>(label);
  CScriptValue value;
  ASSERT_EQ(text.GetPropertyValue("LineCount", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 4);
}

TEST_F(MetaKindTypesTest, TextRowsOnAnInstanceReachTheText) {
  auto& label = Make<CMetaTextDrawable>("TEXT_DRAWABLE", "Label");
  ASSERT_EQ(model.SetTypeProperty(&label, "BlankText", Text("(empty)")), ERR_NONE);
  auto& text = Add<FakeText>(label);
  // Starting with the underline set shows both directions at once: Strike adds its bit beside it,
  // and Underline then clears only its own.
  text.style = kTextUnderline;
  // The 2 is taken as on, and the row later reads back as 1, since only a bit is stored.
  ASSERT_EQ(text.SetPropertyValue("Strike", Integer(2)), ERR_NONE);
  ASSERT_EQ(text.SetPropertyValue("Underline", Integer(0)), ERR_NONE);
  EXPECT_EQ(text.style, kTextStrikeOut);
  ASSERT_EQ(text.SetPropertyValue("Angle", Integer(45)), ERR_NONE);
  EXPECT_EQ(text.angle, 45);
  ASSERT_EQ(text.SetPropertyValue("FontPointSize", Integer(9)), ERR_NONE);
  EXPECT_EQ(text.fontSize, 36);  // the instance's own conversion
  ASSERT_EQ(text.SetPropertyValue("Text", Text("two\nlines")), ERR_NONE);
  EXPECT_EQ(text.text, "two\nlines");
  CScriptValue value;
  // The instance has no blank text of its own, so the answer comes from the type.
  ASSERT_EQ(text.GetPropertyValue("BlankText", value), ERR_NONE);
  EXPECT_STREQ(value.GetString(), "(empty)");
  ASSERT_EQ(text.GetPropertyValue("Strike", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 1);

  // When SetText returns false, the row turns that into ERR_CREATION, and the earlier text
  // survives.
  text.exhausted = true;
  EXPECT_EQ(text.SetPropertyValue("Text", Text("more")), ERR_CREATION);
  EXPECT_EQ(text.text, "two\nlines");

  // The same rows of a text area.
  auto& area = Add<FakeText>(Make<CMetaTextArea>("TEXT_AREA", "Note"));
  ASSERT_EQ(area.SetPropertyValue("Bold", Integer(1)), ERR_NONE);
  ASSERT_EQ(area.SetPropertyValue("Font", Text("Times")), ERR_NONE);
  EXPECT_EQ(area.style, kTextBold);
  EXPECT_EQ(area.font, "Times");
}

TEST_F(MetaKindTypesTest, FormTakesOnlyAFormOfItsMetaModelAndItsDesignSize) {
  auto& type = Make<CMetaForm>("FORM", "Embedded");
  // Gives the type a known size of 300 by 300 with maxima of 20000, so a later change of size can
  // only come from a form.
  type.SetGeometry(300, 300, 0, 0, 20000, 20000);

  // The stranger is a genuine form item, but it sits in the list of another meta-model. Being a
  // form is not enough; it must belong to the model of the type.
  CMetaModel other{"Other", registry, &interpreter};
  auto* stranger = new FakeFormItem("Stranger", FORM_ITEM_WINDOW);
  other.GetUserForms().AddTail(stranger);
  EXPECT_EQ(model.SetTypeProperty(&type, "Form", Oid(stranger)), ERR_ILLEGAL_FORM_ID);
  EXPECT_EQ(model.SetTypeProperty(&type, "Form", Oid(nullptr)), ERR_ILLEGAL_FORM_ID);
  // The address of a live object that is not a form is refused too, and none of the three attempts
  // may leave a form behind.
  EXPECT_EQ(model.SetTypeProperty(&type, "Form", Oid(&type)), ERR_ILLEGAL_FORM_ID);
  EXPECT_EQ(type.GetForm(), nullptr);

  // An empty design box keeps the size.
  CObject* empty = AddForm("Empty", 5, 5, 0, 0);
  ASSERT_EQ(model.SetTypeProperty(&type, "Form", Oid(empty)), ERR_NONE);
  EXPECT_EQ(type.GetForm(), empty);
  EXPECT_EQ(type.GetWidth(), 300);
  EXPECT_EQ(type.GetHeight(), 300);

  // 96 DPI without a screen; the registered scale once there is one.
  CObject* dialog = AddForm("Dialog", 10, 20, 106, 68);
  ASSERT_EQ(model.SetTypeProperty(&type, "Form", Oid(dialog)), ERR_NONE);
  EXPECT_EQ(type.GetWidth(), 254);   // 96 px
  EXPECT_EQ(type.GetHeight(), 127);  // 48 px
  const ScreenScaleSource previous = SetScreenScaleSource(&Dpi120);
  // The type already has this form. Setting it again must work out the size anew with the scale
  // that is registered now.
  ASSERT_EQ(model.SetTypeProperty(&type, "Form", Oid(dialog)), ERR_NONE);
  // The source is process-wide, so it is put back before the results are checked.
  SetScreenScaleSource(previous);
  EXPECT_EQ(type.GetWidth(), 203);   // 96 px at 120 DPI: 203.2
  // The height goes up to 102, so the conversion rounds to the nearest unit instead of cutting
  // off.
  EXPECT_EQ(type.GetHeight(), 102);  // 101.6
  EXPECT_EQ(type.GetMaxWidth(), 20000);

  // On an instance the row gives the type's form.
  auto& instance = Add<FakeControl>(type);
  CScriptValue value;
  ASSERT_EQ(instance.GetPropertyValue("Form", value), ERR_NONE);
  EXPECT_EQ(value.GetOid(), dialog);
}

TEST_F(MetaKindTypesTest, DrawingGoesToTheInstancesAndAFormlessTypeShowsNothing) {
  RecordingDC dc;
  auto& formType = Make<CMetaForm>("FORM", "Embedded");
  auto& embedded = Add<FakeControl>(formType);
  // Without a form there is nothing to show, so the type must not forward the call. The same call
  // after the form is set reaches the instance once.
  formType.DrawInstance(embedded, dc, 1.0f, 0, 0);
  EXPECT_EQ(embedded.shown, 0);
  ASSERT_EQ(model.SetTypeProperty(&formType, "Form", Oid(AddForm("Panel", 0, 0, 0, 0))),
            ERR_NONE);
  formType.DrawInstance(embedded, dc, 1.0f, 0, 0);
  EXPECT_EQ(embedded.shown, 1);

  auto& buttonType = Make<CMetaWinButton>("WIN_BUTTON", "Go");
  auto& button = Add<FakeControl>(buttonType);
  // A button, unlike a form, is forwarded without anything being set on its type.
  buttonType.DrawInstance(button, dc, 1.0f, 0, 0);
  EXPECT_EQ(button.shown, 1);

  auto& nodeType = Make<CMetaNode>("NODE", "Box");
  auto& node = Add<FakeNode>(nodeType);
  nodeType.DrawInstance(node, dc, 1.0f, 0, 0);
  nodeType.DrawInstanceOutline(node, dc, 1.0f, CIntRect{});
  EXPECT_EQ(node.draws, 1);
  EXPECT_EQ(node.outlines, 1);

  auto& labelType = Make<CMetaTextDrawable>("TEXT_DRAWABLE", "Label");
  auto& label = Add<FakeText>(labelType);
  labelType.ScaleInstance(label, 2.0f, 0, 0);
  EXPECT_EQ(label.scaledBy, 2.0f);

  // Instances of no such class are left alone.
  auto& list = Add<FakeList>(Make<CMetaDrawable>("LISTBOX", "Items"));
  // These two calls have nothing to compare; the test passes if they return without touching an
  // instance that lacks the expected interface.
  nodeType.DrawInstance(list, dc, 1.0f, 0, 0);
  buttonType.DrawInstance(list, dc, 1.0f, 0, 0);
  CScriptValue value;
  // Calling the accessor directly gets past the type of the instance and hands it a list. It has
  // to report the mismatch, because there is no node to ask.
  EXPECT_EQ(nodeType.InvokeAccessor(*nodeType.FindProperty("IsImage"), value, &list, false),
            ERR_ILLEGAL_TYPE);
}

// A definition script makes the six kinds and sets their rows through `property`.
TEST_F(MetaKindTypesTest, ADefinitionScriptMakesTheNewKinds) {
  // Collects message boxes during the load, so a script error appears in the test output.
  RecordingUserInterface ui;
  ASSERT_TRUE(RegisterGeneralBuiltins(interpreter));
  ASSERT_TRUE(RegisterTdlBuiltins(interpreter));
  // The registration is process-wide. It is remembered here and put back right after the load.
  IShapeDefinitions* previousShapes = ShapeDefinitions();
  RegisterShapeDefinitions();
  // mkdtemp overwrites the X characters in place, so this has to be a writable array and not a
  // pointer to a literal.
  char pattern[] = "/tmp/zarn-kinds-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  std::filesystem::create_directories(folder / "Kinds");
  // The stream is a temporary, so it is closed and flushed at the end of this statement, before
  // the registry reads the script.
  std::ofstream(folder / "Kinds" / "Def.tdl") << R"(VAR
  OID node, crate, picture, note, label, caption, button, panel;
BEGIN
  create_shape("Box", 0);
  node := create_type("Node", "NODE");
  property(node, "Shape", "Box");
  property(node, "LineStyle", "DASH");
  crate := create_type("Crate", "Node");
  picture := create_type("Photo", "PICTURE");
  note := create_type("Note", "TEXT_AREA");
  property(note, "FontPointSize", 12);
  label := create_type("Label", "TEXT_DRAWABLE");
  property(label, "LineCount", 0);
  property(label, "Rotation", 1);
  caption := create_type("Caption", "Label");
  button := create_type("Go", "WIN_BUTTON");
  panel := create_type("Panel", "FORM");
END;
)";
  registry.SetMetaModelsFolder(folder.string());
  bool created = false;
  CMetaModel* loaded = registry.CreateMetaModel("Kinds", created);
  // Restoring and deleting come before the checks on the result, because a failing ASSERT returns
  // from the test at once and would skip them.
  SetShapeDefinitions(previousShapes);
  std::filesystem::remove_all(folder);
  ASSERT_NE(loaded, nullptr) << (ui.boxes.empty() ? "" : ui.boxes.front().text);
  // The streamed text is evaluated only when the check fails, and then there is at least one box,
  // so front() is valid.
  EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;

  // The script sets nothing on Crate itself, so the shape and the style below must come from Node.
  const auto* crate = dynamic_cast<CMetaNode*>(loaded->FindType("Crate"));
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(crate->GetDefaultShape(), nullptr);
  EXPECT_EQ(crate->GetDefaultShape()->GetName(), "Box");
  // DASH replaced the default SOLID and no fill was set, so a single bit remains.
  EXPECT_EQ(crate->GetDefaultStyle(), SHAPE_DASH);
  EXPECT_NE(dynamic_cast<CMetaPicture*>(loaded->FindType("Photo")), nullptr);
  const auto* note = dynamic_cast<CMetaTextArea*>(loaded->FindType("Note"));
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->GetTextDefaults().fontSize, 42);
  const auto* caption = dynamic_cast<CMetaTextDrawable*>(loaded->FindType("Caption"));
  ASSERT_NE(caption, nullptr);
  // The script gave Label a line count of 0, which is raised to 1 before Caption inherits it.
  EXPECT_EQ(caption->GetLineCount(), 1);
  EXPECT_TRUE(caption->MayRotate());
  EXPECT_NE(dynamic_cast<CMetaWinButton*>(loaded->FindType("Go")), nullptr);
  EXPECT_NE(dynamic_cast<CMetaForm*>(loaded->FindType("Panel")), nullptr);
}

}  // namespace
}  // namespace zarn::testing
