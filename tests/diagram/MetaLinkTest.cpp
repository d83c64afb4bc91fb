// LINK types: which links may start and end where, the rule boxes' texts and answers, the
// styles and end defaults through the definition operations, inheritance of the rules, and
// the LINK rows on a link.
#include "diagram/MetaLink.h"

#include <gtest/gtest.h>

#include "MetaTypesFixture.h"
#include "platform/GdiObject.h"
#include "support/RecordingUserInterface.h"

namespace zarn::testing {
namespace {

// Builds a small type tree for the rules: Shape has the children Box and Circle, BigBox derives
// from Box, and Note stands apart. This gives each test a descendant, an ancestor, a sibling and
// an unrelated type to ask about.
class MetaLinkTest : public MetaTypesFixture {
 protected:
  MetaLinkTest() {
    shape = &Make("OBJECT", "Shape");
    box = &Make("Shape", "Box");
    bigBox = &Make("Box", "BigBox");
    circle = &Make("Shape", "Circle");
    note = &Make("OBJECT", "Note");
  }
  CMetaLink& Link(const char* name) { return Make<CMetaLink>("LINK", name); }
  // A null from or to stands for any type. The ASSERT ends only this helper, so a test goes on
  // after a rule that could not be added, but it is still reported as failed.
  void Rule(CMetaLink& link, CMetaType* from, CMetaType* to, const char* label = nullptr) {
    ASSERT_EQ(definition.AddLinkSpec(&link, from, to, label), ERR_NONE);
  }

  CMetaType* shape = nullptr;
  CMetaType* box = nullptr;
  CMetaType* bigBox = nullptr;
  CMetaType* circle = nullptr;
  CMetaType* note = nullptr;
};

// Starting needs one rule whose source entry fits. Joining needs a single rule in which source and
// destination both fit; a source from one rule and a destination from another do not add up.
TEST_F(MetaLinkTest, RulesDecideWhereALinkMayStartAndWhatItMayJoin) {
  CMetaLink& empty = Link("Empty");
  CMetaLink& wire = Link("Wire");
  // With these two rules a Box may go only to a Circle, while a Note may go anywhere.
  Rule(wire, box, circle);
  Rule(wire, note, nullptr);
  CMetaLink& into = Link("Into");
  Rule(into, nullptr, box);
  // Into already lets every type start through its open source entry, so this rule only widens
  // what a Circle may join. Circle to Note passes, Box to Note does not.
  Rule(into, circle, note);
  CMetaLink& any = Link("Any");
  Rule(any, nullptr, nullptr);

  struct Case {
    CMetaLink* link;
    CMetaType* source;
    CMetaType* destination;
    bool mayStart;
    bool mayLink;
  };
  const Case cases[] = {
      {&empty, box, circle, false, false},
      {&empty, note, note, false, false},
      {&wire, box, circle, true, true},
      {&wire, bigBox, circle, true, true},    // a descendant of the source entry
      {&wire, shape, circle, false, false},   // an ancestor of the entry is not the entry
      {&wire, box, shape, true, false},       // nor for the destination
      {&wire, box, note, true, false},
      {&wire, circle, circle, false, false},  // no source entry is none
      {&wire, note, circle, true, true},      // the destination's rule fails, the open one holds
      {&wire, note, box, true, true},
      {&into, shape, box, true, true},        // a none source entry lets every type start
      {&into, note, bigBox, true, true},
      {&into, circle, note, true, true},
      {&into, box, note, true, false},
      {&into, circle, circle, true, false},
      {&any, note, shape, true, true},
  };
  for (const Case& c : cases) {
    // Names the link and both types in a failure message, since the checks in the loop share the
    // same lines.
    SCOPED_TRACE(c.link->GetTypeName() + " " + c.source->GetTypeName() + " -> " +
                 c.destination->GetTypeName());
    EXPECT_EQ(c.link->MayStartAt(c.source), c.mayStart);
    EXPECT_EQ(c.link->MayLink(c.source, c.destination), c.mayLink);
  }
}

TEST_F(MetaLinkTest, RuleBoxesListTheRulesByDisplayNamesAndAnswerByTheButton) {
  RecordingUserInterface ui;
  CMetaLink& flow = Link("Flow");
  flow.SetPrettyName("Data flow");
  circle->SetPrettyName("Round");
  // The label decides how a rule is listed. With "-" or no label the type names are shown, as in
  // "Box to Round"; another text takes the place of the destination, as in "Note to feeds".
  Rule(flow, box, circle, "-");
  Rule(flow, nullptr, nullptr, "-");
  Rule(flow, note, nullptr, "feeds");
  Rule(flow, box, note, "");  // an empty text is not listed
  Rule(flow, nullptr, box);

  // The answer has to be set before the call that shows the box. Retry gives true and Cancel gives
  // false.
  ui.Answer(IDRETRY);
  EXPECT_TRUE(flow.ReportStartRules(box));
  ui.Answer(IDCANCEL);
  EXPECT_FALSE(flow.ReportStartRules(nullptr));
  ui.Answer(IDCANCEL);
  // BigBox is matched through its parent Box, so the box lists Round, then the two rules with an
  // open source. The Note rule does not fit the source, and the rule with the empty text stays
  // hidden here as well.
  EXPECT_FALSE(flow.ReportDestRules(bigBox));
  ui.Answer(IDRETRY);
  EXPECT_TRUE(flow.ConfirmRecursive(circle));

  const std::string rules =
      "\nBox to Round\n<anything> to <anything>\nNote to feeds\n<anything> to Box";
  ASSERT_EQ(ui.boxes.size(), 4u);
  EXPECT_EQ(ui.boxes[0].text, "'Data flow' can't start at 'Box' :\nmust link :\n" + rules);
  // A null type leaves out the "can't start at" part of the heading, but the list of rules is the
  // same.
  EXPECT_EQ(ui.boxes[1].text, "'Data flow' must link :         \n" + rules);
  EXPECT_EQ(ui.boxes[2].text, "'Data flow' must link from 'BigBox' to:  \n\nRound\n<anything>\nBox");
  EXPECT_EQ(ui.boxes[3].text, "'Data flow' can not be used as a recursive link on 'Round' objects\n");
  for (const ShownBox& box : ui.boxes) {
    EXPECT_EQ(box.caption, kApplicationTitle);
    EXPECT_EQ(box.style, MB_RETRYCANCEL | MB_ICONSTOP);
    EXPECT_EQ(box.owner, BoxOwner::MainWindow);
  }
}

TEST_F(MetaLinkTest, ALinkWithoutRulesShowsOnlyTheHeading) {
  RecordingUserInterface ui;
  CMetaLink& bare = Link("Bare");
  // The answers do not matter here; only the texts are compared. Without rules the text ends after
  // the heading, with no blank line and no list.
  bare.ReportStartRules(nullptr);
  bare.ReportDestRules(box);
  ASSERT_EQ(ui.boxes.size(), 2u);
  EXPECT_EQ(ui.boxes[0].text, "'Bare' must link :         \n");
  EXPECT_EQ(ui.boxes[1].text, "'Bare' must link from 'Box' to:  \n");
}

TEST_F(MetaLinkTest, ASubtypeInheritsTheRulesAndStylesAndAddsItsOwn) {
  CMetaLink& wire = Link("Wire");
  Rule(wire, box, circle);
  ASSERT_EQ(definition.SetLinkStyle(&wire, "DASH", "NONE", "DOT_DASH", false, true), ERR_NONE);
  // Created after the rule and the styles were set on Wire, so it has both from the start.
  CMetaLink& thick = Make<CMetaLink>("Wire", "Thick");
  Rule(thick, note, note);

  EXPECT_TRUE(thick.MayLink(box, circle));
  EXPECT_TRUE(thick.MayLink(note, note));
  // A rule added to the subtype must not reach back into its parent.
  EXPECT_FALSE(wire.MayLink(note, note));
  int line = 0, sourceEnd = 0, destinationEnd = 0;
  thick.GetStyles(line, sourceEnd, destinationEnd);
  // The names become style bits: DASH is 4, NONE is 0 and DOT_DASH is 8. The last two arguments of
  // SetLinkStyle fill the source and the destination end, so only the destination carries
  // kFilledLinkEnd.
  EXPECT_EQ(line, 4);
  EXPECT_EQ(sourceEnd, 0);
  EXPECT_EQ(destinationEnd, 8 | kFilledLinkEnd);
}

TEST_F(MetaLinkTest, StyleWordsGiveThePenOfTheirLowestStyleBit) {
  // With several bits set the lowest one wins: 6 is 2 | 4 and gives the dotted pen of 2. The fill
  // flag does not select a pen, so alone it gives PS_NULL like 0.
  const std::pair<int, int> cases[] = {
      {0, PS_NULL},  {1, PS_SOLID},  {2, PS_DOT},          {4, PS_DASH},
      {8, PS_DASHDOT}, {6, PS_DOT},  {1 | kFilledLinkEnd, PS_SOLID}, {kFilledLinkEnd, PS_NULL},
  };
  for (const auto& [style, pen] : cases) EXPECT_EQ(LineStyleToPenStyle(style), pen) << style;
}

TEST_F(MetaLinkTest, EndFlagsAndWidthAreDefaultsOnTheTypeAndFieldsOnTheLink) {
  CMetaLink& wire = Link("Wire");
  ASSERT_EQ(model.SetTypeProperty(&wire, "DRestrict", Integer(0)), ERR_NONE);
  ASSERT_EQ(model.SetTypeProperty(&wire, "LineWidth", Integer(3)), ERR_NONE);
  // Only DRestrict was switched off; the stick flag of the same end must keep its default of on.
  EXPECT_TRUE(wire.GetEndDefault(LinkEnd::kDestination, LinkEndFlag::kStick));
  EXPECT_FALSE(wire.GetEndDefault(LinkEnd::kDestination, LinkEndFlag::kRestrict));
  EXPECT_EQ(wire.GetLineWidth(), 3);
  EXPECT_EQ(wire.GetMaxPoints(), 32);

  auto& link = Add<FakeLink>(wire);
  ASSERT_EQ(link.SetPropertyValue("SStick", Integer(0)), ERR_NONE);
  EXPECT_FALSE(link.flags[FakeLink::Index(LinkEnd::kSource, LinkEndFlag::kStick)]);
  // A nonzero number counts as on and reads back as 1, as the first entry of the table below
  // expects.
  ASSERT_EQ(link.SetPropertyValue("SStick", Integer(7)), ERR_NONE);
  EXPECT_TRUE(link.flags[FakeLink::Index(LinkEnd::kSource, LinkEndFlag::kStick)]);
  ASSERT_EQ(link.SetPropertyValue("SRestrict", Integer(0)), ERR_NONE);
  EXPECT_FALSE(link.flags[FakeLink::Index(LinkEnd::kSource, LinkEndFlag::kRestrict)]);
  ASSERT_EQ(link.SetPropertyValue("LineWidth", Integer(5)), ERR_NONE);
  EXPECT_EQ(link.lineWidth, 5);

  struct Read {
    const char* name;
    std::int32_t expected;
  };
  // SStick, SRestrict and LineWidth repeat what was written above. The points and coordinates are
  // those FakeLink reports, so these rows must ask the link and not its type.
  const Read reads[] = {{"SStick", 1}, {"SRestrict", 0}, {"Points", 2},  {"XStart", 10},
                        {"YStart", 20}, {"XEnd", 90},    {"YEnd", 80},   {"XLabMid", 50},
                        {"LineWidth", 5}, {"Recursive", 1}};
  for (const Read& read : reads) {
    CScriptValue value;
    ASSERT_EQ(link.GetPropertyValue(read.name, value), ERR_NONE) << read.name;
    EXPECT_EQ(value.GetInteger(), read.expected) << read.name;
  }
  // The number of points can be read but not assigned through the property.
  EXPECT_EQ(link.SetPropertyValue("Points", Integer(4)), ERR_SET_CONSTANT_PROPERTY);
}

TEST_F(MetaLinkTest, ResolvingAndScalingALinkReachTheLink) {
  CMetaLink& wire = Link("Wire");
  auto& link = Add<FakeLink>(wire);
  // The type hands the version number on to the link and returns the link's result.
  EXPECT_EQ(wire.ResolveReferences(&link, 3), 0);
  EXPECT_EQ(link.resolvedWith, 3);
  wire.ScaleInstance(link, 2.0f, 0, 0);
  EXPECT_EQ(link.scaledBy, 2.0f);
  link.extent = {1, 2, 3, 4};
  // Starting from an empty rectangle, the result must be exactly the link's own extent.
  CIntRect rect{};
  wire.AddInstanceExtent(link, rect);
  EXPECT_EQ(rect, (CIntRect{1, 2, 3, 4}));
}

TEST_F(MetaLinkTest, WithoutTheirInstanceClassesLinkAndListTypesCreateNothing) {
  CMetaLink& wire = Link("Wire");
  auto& lists = Make<CMetaListBox>("LISTBOX", "Items");
  // The types already exist when the factories are removed, so the factory is looked up when an
  // instance is created. A missing one gives a null pointer, which callers have to expect.
  SetInstanceFactory(LINK, nullptr);
  SetInstanceFactory(LISTBOX, nullptr);
  EXPECT_EQ(wire.CreateInstance(diagram.get(), diagram.get()), nullptr);
  EXPECT_EQ(lists.CreateInstance(diagram.get(), diagram.get()), nullptr);
}

TEST_F(MetaLinkTest, TheTypeFactoryMakesLinkAndListTypesOnlyOnceTheyAreRegistered) {
  // A registry of its own, without the drawable factories, so that the registration is the only
  // difference between the two attempts.
  CMetaModelRegistry bare(&interpreter);
  CMetaModel plain{"Plain", bare, &interpreter};
  CMetaType* type = nullptr;
  EXPECT_EQ(plain.CreateType("LINK", "Wire", type), ERR_UNKNOWN_CLASS_NAME);
  RegisterDrawableTypeFactories(bare);
  // The same model accepts the class once the registry knows it, so no earlier answer is
  // remembered. The name Wire is also still free after the failed attempt.
  ASSERT_EQ(plain.CreateType("LINK", "Wire", type), ERR_NONE);
  EXPECT_NE(dynamic_cast<CMetaLink*>(type), nullptr);
  ASSERT_EQ(plain.CreateType("LISTBOX", "Items", type), ERR_NONE);
  EXPECT_NE(dynamic_cast<CMetaListBox*>(type), nullptr);
}

}  // namespace
}  // namespace zarn::testing
