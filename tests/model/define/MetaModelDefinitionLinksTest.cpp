// Definition operations on drawable and link types: size rules with kept limits, link rules
// between types of this meta-model, and line and end styles.
#include <gtest/gtest.h>

#include "DefinitionFixture.h"

namespace zarn::testing {
namespace {

// Exercises geometry, link rules and styles of a meta-model definition on fake types, checking
// both the returned error code and the fields the fakes recorded. Node and Link make a type
// through the inherited Type helper and downcast it so that a test can read those fields. Where
// refused calls follow accepted ones on the same type, a value stored too early would show.
// ParseLineStyle is tested without the fixture, since it takes no model.
class MetaModelDefinitionLinksTest : public DefinitionFixture {
 protected:
  // The cast is unchecked, so it holds only while the fixture makes its fake drawable for "NODE".
  FakeDrawableType* Node(const char* name) {
    return static_cast<FakeDrawableType*>(Type(name, "NODE"));
  }
  FakeLinkType* Link(const char* name) { return static_cast<FakeLinkType*>(Type(name, "LINK")); }
};

TEST_F(MetaModelDefinitionLinksTest, GeometryIsCheckedAgainstTheLimitsItKeeps) {
  FakeDrawableType* box = Node("Box");
  // After the type come width and height, then the minimum and maximum pairs: 400 lies in 100 to
  // 800 and 250 in 50 to 600.
  ASSERT_EQ(definition.SetGeometry(box, 400, 250, 100, 50, 800, 600), ERR_NONE);
  const int set[6] = {400, 250, 100, 50, 800, 600};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box->geometry[i], set[i]) << i;
  // Negative limits keep the type's own.
  ASSERT_EQ(definition.SetGeometry(box, 300, 200, -1, -1, -1, -1), ERR_NONE);
  const int kept[6] = {300, 200, 100, 50, 800, 600};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box->geometry[i], kept[i]) << i;

  struct Case {
    int width, height, minWidth, minHeight, maxWidth, maxHeight;
  };
  // A limit of -1 falls back on the kept 100 to 800 by 50 to 600. The last row sets a minimum of
  // 900 above its maximum of 800, so no width could fit.
  const Case refused[] = {
      {300, 200, 400, -1, -1, -1},  // below the minimum width
      {300, 200, -1, -1, 200, -1},  // above the maximum width
      {300, 900, -1, -1, -1, -1},   // above the kept maximum height
      {300, 40, -1, -1, -1, -1},    // below the kept minimum height
      {300, 200, 900, -1, 800, -1},
  };
  for (const Case& c : refused) {
    EXPECT_EQ(definition.SetGeometry(box, c.width, c.height, c.minWidth, c.minHeight, c.maxWidth,
                                     c.maxHeight),
              ERR_ILLEGAL_GEOMETRY)
        << c.width << " " << c.height;
  }
  // Had the first row stored its minimum of 400, the third value would no longer be 100: a refused
  // call writes nothing.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(box->geometry[i], kept[i]) << i;
}

TEST_F(MetaModelDefinitionLinksTest, GeometryIsForDrawableTypesOfThisMetaModel) {
  CMetaType* plain = Type("Plain", "OBJECT");
  CMetaType* foreign = Type("Foreign", "NODE", &other);
  EXPECT_EQ(definition.SetGeometry(plain, 1, 1, -1, -1, -1, -1), ERR_ILLEGAL_META_TYPE);
  // A minimum of 900 over a width of 1 is a bad geometry too, yet the type error is returned:
  // ownership is checked before sizes.
  EXPECT_EQ(definition.SetGeometry(foreign, 1, 1, 900, -1, -1, -1), ERR_ILLEGAL_META_TYPE);
  EXPECT_EQ(definition.SetGeometry(nullptr, 1, 1, -1, -1, -1, -1), ERR_ILLEGAL_META_TYPE);
  EXPECT_EQ(static_cast<FakeDrawableType*>(foreign)->geometry[0], 200);
}

TEST_F(MetaModelDefinitionLinksTest, LinkRulesJoinTypesThatAreNoLinks) {
  FakeLinkType* flow = Link("Flow");
  FakeLinkType* other_link = Link("Other");
  CMetaType* box = Node("Box");
  CMetaType* plain = Type("Plain", "OBJECT");
  CMetaType* foreign = Type("Foreign", "NODE", &other);
  ASSERT_EQ(definition.AddLinkSpec(flow, box, plain, "feeds"), ERR_NONE);
  // A null source is accepted, and a null label is stored as "-".
  ASSERT_EQ(definition.AddLinkSpec(flow, nullptr, box, nullptr), ERR_NONE);
  ASSERT_EQ(flow->rules.size(), 2u);
  EXPECT_EQ(flow->rules[0].source, box);
  EXPECT_EQ(flow->rules[0].destination, plain);
  EXPECT_EQ(flow->rules[0].label, "feeds");
  EXPECT_EQ(flow->rules[1].source, nullptr);
  EXPECT_EQ(flow->rules[1].label, "-");

  EXPECT_EQ(definition.AddLinkSpec(box, box, box, nullptr), ERR_ILLEGAL_META_TYPE);
  EXPECT_EQ(definition.AddLinkSpec(flow, other_link, box, nullptr), ERR_ILLEGAL_META_TYPE);
  EXPECT_EQ(definition.AddLinkSpec(flow, box, other_link, nullptr), ERR_ILLEGAL_META_TYPE);
  EXPECT_EQ(definition.AddLinkSpec(flow, foreign, box, nullptr), ERR_ILLEGAL_META_TYPE);
  // The model's root link type is refused as an end just like a link type made by the test.
  EXPECT_EQ(definition.AddLinkSpec(flow, box, model.GetRootLinkType(), nullptr),
            ERR_ILLEGAL_META_TYPE);
  EXPECT_EQ(flow->rules.size(), 2u);
}

TEST_F(MetaModelDefinitionLinksTest, LinkStylesWithFilledEnds) {
  FakeLinkType* flow = Link("Flow");
  // styles[0] is the line, the other two its ends. Each flag goes with the end in the same
  // position, so DASH becomes 4 with the filled bit and NONE stays 0.
  ASSERT_EQ(definition.SetLinkStyle(flow, "DOT_DASH", "NONE", "DASH", false, true), ERR_NONE);
  EXPECT_EQ(flow->styles[0], 8);
  EXPECT_EQ(flow->styles[1], 0);
  EXPECT_EQ(flow->styles[2], 4 | kFilledLinkEnd);
  ASSERT_EQ(definition.SetLinkStyle(flow, "DOT", "SOLID", "NONE", true, false), ERR_NONE);
  EXPECT_EQ(flow->styles[0], 2);
  EXPECT_EQ(flow->styles[1], 1 | kFilledLinkEnd);
  EXPECT_EQ(definition.SetLinkStyle(flow, "SOLID", "ARROW", "NONE", false, false),
            ERR_ILLEGAL_STYLE);
  EXPECT_EQ(definition.SetLinkStyle(flow, "solid", "NONE", "NONE", false, false),
            ERR_ILLEGAL_STYLE);
  EXPECT_EQ(definition.SetLinkStyle(Node("Box"), "SOLID", "NONE", "NONE", false, false),
            ERR_ILLEGAL_META_TYPE);
  // Still the 2 of DOT: SOLID was valid in the ARROW call, so the end names are checked before the
  // line style is stored.
  EXPECT_EQ(flow->styles[0], 2);
}

TEST(LineStyleTest, NamesAndValues) {
  struct Case {
    const char* name;
    bool accepted;
    int style;
  };
  const Case cases[] = {{"NONE", true, 0},     {"SOLID", true, 1}, {"DOT", true, 2},
                        {"DASH", true, 4},     {"DOT_DASH", true, 8}, {"FILL", false, 0},
                        {"Solid", false, 0},   {"", false, 0}};
  for (const Case& c : cases) {
    // No row uses -1 as a style, so it shows that a refused name leaves the output untouched.
    int style = -1;
    EXPECT_EQ(ParseLineStyle(c.name, style), c.accepted) << c.name;
    EXPECT_EQ(style, c.accepted ? c.style : -1) << c.name;
  }
}

}  // namespace
}  // namespace zarn::testing
