// Meta types: what a derived type inherits, property lookup and definition, type-level writes,
// computed relationships, the type-match rule and the meta-kind keywords.
#include "model/MetaType.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TinyMetaModel.h"

namespace zarn {
namespace {

using testing::TinyMetaModel;

// Tests what meta types take over from a parent, how they look up, define and write properties,
// how they find computed relationships, and how value types and kind keywords are matched. Most
// tests build types in the fixture's model, change them and read the result back through getters.
// Many run a table of cases and print the case on failure. Order matters: a parent must be set up
// before a child is derived from it, and the rows of a write table share one type, so later rows
// see what earlier ones left.
CScriptValue Text(const char* text) {
  CScriptValue value;
  value.SetString(text);
  return value;
}

CScriptValue Integer(std::int32_t number) {
  CScriptValue value;
  value.SetInteger(number);
  return value;
}

class MetaTypeTest : public ::testing::Test {
 protected:
  TinyMetaModel model;
};

TEST_F(MetaTypeTest, ATypeWithoutParentStartsFromItsOwnName) {
  CMetaType& type = model.AddType("Actor", OBJECT);
  // Without a parent the default name falls back to the type's name. A derived type takes its
  // parent's default name instead, as the next test shows.
  EXPECT_EQ(type.GetDefaultName(), "Actor");
  EXPECT_TRUE(type.IsInTree());
  EXPECT_TRUE(type.IsDeletable());
  // With nothing to copy from, the icon is -1 and the menus are null, so code that uses these
  // getters has to cope with both.
  EXPECT_EQ(type.GetIcon(), -1);
  EXPECT_EQ(type.GetTreeMenu(), nullptr);
  EXPECT_EQ(type.GetActionMenu(), nullptr);
  EXPECT_EQ(type.GetPrettyName(), "");
  EXPECT_EQ(type.GetOnCreate(), "");
  // Built-in rows such as "Name" take no value slot; the count grows with properties added to the
  // type.
  EXPECT_EQ(type.GetValueSlotCount(), 0);
}

TEST_F(MetaTypeTest, ADerivedTypeCopiesItsParentsSettingsWhenItIsMade) {
  CMetaType& base = model.AddType("Base", OBJECT);
  CMenuDef* tree = model.AddMenu("TreeM");
  CMenuDef* action = model.AddMenu("ActionM");
  // The values set from here on differ from those a new type starts with (in the tree, deletable,
  // icon -1), so a setting that was not copied shows up as a failed check.
  base.SetDefaultName("Thing");
  base.SetOnCreate("a := 1;");
  base.SetOnDelete("b := 1;");
  base.SetOnUpdate("c := 1;");
  base.SetOnPaste("d := 1;");
  base.SetInTree(false);
  base.SetDeletable(false);
  base.SetIcon(7);
  base.SetTreeMenu(tree);
  base.SetActionMenu(action);
  base.SetHelpUrl("/base.htm");

  // The copy is taken at this point, so the setters above have to run first.
  CMetaType& derived = model.AddType("Derived", OBJECT, &base);
  EXPECT_EQ(derived.GetParentType(), &base);
  EXPECT_EQ(derived.GetDefaultName(), "Thing");
  EXPECT_EQ(derived.GetOnCreate(), "a := 1;");
  EXPECT_EQ(derived.GetOnDelete(), "b := 1;");
  EXPECT_EQ(derived.GetOnUpdate(), "c := 1;");
  EXPECT_EQ(derived.GetOnPaste(), "d := 1;");
  EXPECT_FALSE(derived.IsInTree());
  EXPECT_FALSE(derived.IsDeletable());
  EXPECT_EQ(derived.GetIcon(), 7);
  EXPECT_EQ(derived.GetTreeMenu(), tree);
  EXPECT_EQ(derived.GetActionMenu(), action);
  EXPECT_EQ(derived.GetHelpUrl(), "");  // not inherited

  // Later changes to the parent stay with the parent.
  ASSERT_EQ(base.SetTypeProperty("OnCreate", Text("later;")), ERR_NONE);
  EXPECT_EQ(derived.GetOnCreate(), "a := 1;");
}

TEST_F(MetaTypeTest, APrettyNameIsInheritedOnlyWhenSetExplicitly) {
  struct Case {
    const char* parentPrettyName;
    const char* inherited;
  };
  // A pretty name counts as explicit only if it is neither empty nor equal to the type's own name.
  // "Parent" on the type Parent therefore passes nothing on, while "Nice parent" does.
  const Case cases[] = {{"", ""}, {"Parent", ""}, {"Nice parent", "Nice parent"}};
  for (const Case& c : cases) {
    // A new model for each case lets the type names be used again and keeps one case's types away
    // from the next.
    TinyMetaModel fresh;
    CMetaType& parent = fresh.AddType("Parent", OBJECT);
    ASSERT_EQ(parent.SetTypeProperty("PrettyName", Text(c.parentPrettyName)), ERR_NONE);
    CMetaType& child = fresh.AddType("Child", OBJECT, &parent);
    EXPECT_EQ(child.GetPrettyName(), c.inherited) << '"' << c.parentPrettyName << '"';
    // One more level shows that an inherited pretty name is passed on again: "Nice parent" on
    // Child differs from the name "Child" and so still counts as explicit.
    CMetaType& grandchild = fresh.AddType("Grandchild", OBJECT, &child);
    EXPECT_EQ(grandchild.GetPrettyName(), c.inherited) << '"' << c.parentPrettyName << '"';
  }
}

TEST_F(MetaTypeTest, ADerivedTypeKeepsItsParentsSlotsAndAddsAfterThem) {
  CMetaType& a = model.AddType("A", OBJECT);
  model.AddProperty(a, "first", SV_INTEGER);
  CPropertyDef& second = model.AddProperty(a, "second", SV_STRING);
  // The value is set before B is made, because B's copy of the definition takes its default along.
  second.GetValue()->SetString("two");

  CMetaType& b = model.AddType("B", OBJECT, &a);
  model.AddProperty(a, "late", SV_REAL);  // after B was made
  CPropertyDef& own = model.AddProperty(b, "own", SV_BOOL);

  ASSERT_NE(b.FindProperty("first"), nullptr);
  ASSERT_NE(b.FindProperty("second"), nullptr);
  // Copied properties keep the slot numbers they have in the parent, so a slot that was valid for
  // A before B was made means the same property in B.
  EXPECT_EQ(b.FindProperty("first")->GetSlot(), 0);
  EXPECT_EQ(b.FindProperty("second")->GetSlot(), 1);
  EXPECT_STREQ(b.FindProperty("second")->GetValue()->GetString(), "two");
  EXPECT_NE(b.FindProperty("second"), &second);  // a copy, not the parent's definition
  EXPECT_EQ(b.FindProperty("late"), nullptr);
  // B took over slots 0 and 1, so its own property gets 2. A's "late" is also A's third property,
  // which makes both counts 3: after the split, slot 2 stands for different properties in the two
  // types.
  EXPECT_EQ(own.GetSlot(), 2);
  EXPECT_EQ(b.GetValueSlotCount(), 3);
  EXPECT_EQ(a.GetValueSlotCount(), 3);
}

TEST_F(MetaTypeTest, PropertiesAreFoundInTheOwnTableThenTheKindsTables) {
  CMetaType& node = model.AddType("Box", NODE);
  model.AddProperty(node, "weight", SV_INTEGER);
  struct Case {
    const char* name;
    bool builtin;
  };
  // One name for each place a lookup can end: the type's own table, the node table, the drawable
  // table and table 0. The builtin flag separates the first from the others.
  const Case cases[] = {{"weight", false}, {"Shape", true}, {"X", true}, {"Name", true}};
  for (const Case& c : cases) {
    const CPropertyDef* def = node.FindProperty(c.name);
    ASSERT_NE(def, nullptr) << c.name;
    EXPECT_EQ(def->IsBuiltin(), c.builtin) << c.name;
  }
  EXPECT_EQ(node.FindProperty("Resize"), nullptr);
  // Names must match exactly; a trailing blank is enough to miss.
  EXPECT_EQ(node.FindProperty("weight "), nullptr);
}

TEST_F(MetaTypeTest, AUserPropertyCannotTakeANameThatIsTakenAnywhereInTheChain) {
  CMetaType& object = model.AddType("Thing", OBJECT);
  CMetaType& node = model.AddType("Box", NODE);
  model.AddProperty(object, "mine", SV_INTEGER);
  struct Case {
    CMetaType* type;
    const char* name;
    error_t expected;
  };
  // The first four rows each clash with a different table. The last two succeed and stay on the
  // type, so "Thing" ends with three slots: "mine", "X" and "name".
  const Case cases[] = {
      {&object, "Name", ERR_PROPERTY_EXISTS},   // table 0
      {&node, "X", ERR_PROPERTY_EXISTS},        // the drawable table
      {&node, "Shape", ERR_PROPERTY_EXISTS},    // the node table
      {&object, "mine", ERR_PROPERTY_EXISTS},   // the own table
      {&object, "X", ERR_NONE},                 // a drawable row, not an OBJECT's
      {&object, "name", ERR_NONE},              // names are case-sensitive
  };
  for (const Case& c : cases) {
    // Read anew for each row, since a successful row leaves the type one slot larger.
    const int before = c.type->GetValueSlotCount();
    // A non-null marker that is never dereferenced. It proves that a failed call sets the pointer
    // to null itself and does not just leave it as it was.
    CPropertyDef* def = reinterpret_cast<CPropertyDef*>(1);
    EXPECT_EQ(c.type->AddValueProperty(c.name, SV_INTEGER, false, def), c.expected) << c.name;
    EXPECT_EQ(def == nullptr, c.expected != ERR_NONE) << c.name;
    // A refused name must not use up a slot, or later properties would be numbered with a gap.
    EXPECT_EQ(c.type->GetValueSlotCount(), before + (c.expected == ERR_NONE ? 1 : 0)) << c.name;
  }
}

TEST_F(MetaTypeTest, DefaultsAreCollectedInSlotOrderWithoutConstants) {
  CMetaType& type = model.AddType("T", OBJECT);
  model.AddProperty(type, "z", SV_INTEGER).GetValue()->SetInteger(26);
  // The constant stands between the two others, so the test would catch it being collected or
  // leaving a hole: 26 and "first" must end up side by side.
  model.AddProperty(type, "k", SV_INTEGER, true).GetValue()->SetInteger(99);
  model.AddProperty(type, "a", SV_STRING).GetValue()->SetString("first");

  std::vector<CScriptValue> values(2);
  ASSERT_EQ(type.CollectDefaultValues(values), 2);
  // The values follow the order of definition, not of names: "z" comes before "a".
  EXPECT_EQ(values[0].GetInteger(), 26);
  EXPECT_STREQ(values[1].GetString(), "first");

  // With too little room the call fills what fits and returns the number written, here 1. A result
  // equal to the size of the vector therefore does not prove that all defaults were collected.
  std::vector<CScriptValue> tooFew(1);
  EXPECT_EQ(type.CollectDefaultValues(tooFew), 1);
  EXPECT_EQ(tooFew[0].GetInteger(), 26);
}

TEST_F(MetaTypeTest, TypeLevelWritesCheckNameTypeAndConstancy) {
  CMetaType& type = model.AddType("T", OBJECT);
  model.AddProperty(type, "label", SV_STRING);
  model.AddProperty(type, "limit", SV_INTEGER, true);
  CPropertyDef& link = model.AddProperty(type, "partner", SV_INTEGER);
  // An instance-valued property: its value is an oid that names the declared type.
  link.GetValue()->SetOid(&type);
  // A value of unknown type matches any declared type, which is why the "label" and "Root" rows
  // accept it.
  CScriptValue unknown(SV_UNKNOWN);

  struct Case {
    const char* name;
    CScriptValue value;
    error_t expected;
  };
  // Refused rows follow or precede accepted ones for the same name, so the checks after the loop
  // also show that a refused write changes nothing.
  const Case cases[] = {
      {"nothing", Integer(1), ERR_INVALID_PROPERTY_NAME},
      {"OnCreate", Text("x := 1;"), ERR_NONE},  // read-only binds instances only
      {"OnCreate", Integer(3), ERR_INVALID_PROPERTY_TYPE},
      {"label", Integer(3), ERR_INVALID_PROPERTY_TYPE},
      {"label", unknown, ERR_NONE},
      {"label", Text("hello"), ERR_NONE},
      {"limit", Integer(12), ERR_NONE},  // sets the constant itself
      {"partner", Integer(0), ERR_SET_CONSTANT_PROPERTY},
      {"Icon", Text("3"), ERR_INVALID_PROPERTY_TYPE},
      {"Icon", Integer(4), ERR_NONE},
      {"Root", unknown, ERR_NONE},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(type.SetTypeProperty(c.name, c.value), c.expected) << c.name;
  }
  // The integer 3 was refused after this text was stored, and the text is still there.
  EXPECT_EQ(type.GetOnCreate(), "x := 1;");
  EXPECT_STREQ(type.FindProperty("label")->GetValue()->GetString(), "hello");
  // Being constant protects "limit" on instances; a write on the type replaces the constant's
  // value.
  EXPECT_EQ(type.FindProperty("limit")->GetValue()->GetInteger(), 12);
  EXPECT_EQ(type.GetIcon(), 4);
}

TEST_F(MetaTypeTest, TypeLevelWritesOfTheRootTableReachTheType) {
  CMetaType& type = model.AddType("T", OBJECT);
  // Made before the writes because the menu rows give a menu's name, which has to be found in the
  // model.
  CMenuDef* menu = model.AddMenu("Context");
  struct Case {
    const char* name;
    CScriptValue value;
    error_t expected;
  };
  const Case cases[] = {
      {"Name", Text("New thing"), ERR_NONE},
      {"PrettyName", Text("Pretty"), ERR_NONE},
      {"InTree", Integer(0), ERR_NONE},
      {"Delete", Integer(0), ERR_NONE},
      {"Delete", Integer(5), ERR_NONE},  // any non-zero is 1
      {"OnDelete", Text("d;"), ERR_NONE},
      {"OnUpdate", Text("u;"), ERR_NONE},
      {"OnPaste", Text("p;"), ERR_NONE},
      {"HelpUrl", Text("/t.htm"), ERR_NONE},
      {"TreeMenu", Text("Context"), ERR_NONE},
      {"ActionMenu", Text("Missing"), ERR_UNKNOWN_MENU_NAME},
      {"Version", Integer(9), ERR_NONE},  // does nothing
      {"Type", Text("Other"), ERR_NONE},  // does nothing
  };
  for (const Case& c : cases) {
    EXPECT_EQ(type.SetTypeProperty(c.name, c.value), c.expected) << c.name;
  }
  // The "Name" row sets the default name for new instances, not the name of the type, which stays
  // "T" through this row and the "Type" row.
  EXPECT_EQ(type.GetDefaultName(), "New thing");
  EXPECT_EQ(type.GetTypeName(), "T");
  EXPECT_EQ(type.GetPrettyName(), "Pretty");
  EXPECT_FALSE(type.IsInTree());
  // The two "Delete" rows run in order: 0 switches the flag off and 5 switches it on again.
  EXPECT_TRUE(type.IsDeletable());
  EXPECT_EQ(type.GetOnDelete(), "d;");
  EXPECT_EQ(type.GetOnUpdate(), "u;");
  EXPECT_EQ(type.GetOnPaste(), "p;");
  EXPECT_EQ(type.GetHelpUrl(), "/t.htm");
  EXPECT_EQ(type.GetTreeMenu(), menu);
  // The unknown name "Missing" was reported as an error and left the menu null.
  EXPECT_EQ(type.GetActionMenu(), nullptr);
}

TEST_F(MetaTypeTest, TheRootLinkTypeWithoutATableFindsNoProperty) {
  CMetaType* rootLink = model.GetRootLinkType();
  // The precondition of this test: lookups have to cope with a type that has no built-in table at
  // all.
  ASSERT_EQ(rootLink->GetPredefinedTable(), nullptr);
  EXPECT_TRUE(rootLink->IsRootLinkType());
  EXPECT_FALSE(model.AddType("T", OBJECT).IsRootLinkType());
  EXPECT_EQ(rootLink->FindProperty("Name"), nullptr);
  EXPECT_EQ(rootLink->SetTypeProperty("Name", Text("x")), ERR_INVALID_PROPERTY_NAME);
  CPropertyDef* def = nullptr;
  // The type's own table works without a built-in one, so a user property can still be added and
  // found.
  EXPECT_EQ(rootLink->AddValueProperty("own", SV_INTEGER, false, def), ERR_NONE);
  EXPECT_EQ(rootLink->FindProperty("own"), def);
}

TEST_F(MetaTypeTest, IsKindOfFollowsTheParentChainUpwardOnly) {
  CMetaType& grandparent = model.AddType("G", OBJECT);
  CMetaType& parent = model.AddType("P", OBJECT, &grandparent);
  CMetaType& child = model.AddType("C", OBJECT, &parent);
  // Shares a grandparent with child but is not on its parent chain, so a common ancestor alone
  // must not count as a match.
  CMetaType& sibling = model.AddType("S", OBJECT, &grandparent);
  // A type is of its own kind, so callers need no separate test for equality.
  EXPECT_TRUE(child.IsKindOf(&child));
  EXPECT_TRUE(child.IsKindOf(&parent));
  EXPECT_TRUE(child.IsKindOf(&grandparent));
  EXPECT_FALSE(child.IsKindOf(&sibling));
  EXPECT_FALSE(parent.IsKindOf(&child));
  // Null is a valid argument and matches nothing, even though the walk up the chain ends at a null
  // parent.
  EXPECT_FALSE(child.IsKindOf(nullptr));
}

TEST_F(MetaTypeTest, ComputedRelationshipsAreFoundOwnFirstThenUpTheChain) {
  CMetaType& parent = model.AddType("P", OBJECT);
  CMetaType& child = model.AddType("C", OBJECT, &parent);
  CNamedObList* inherited = parent.AddComputedRel("uses", 1);
  CNamedObList* shared = parent.AddComputedRel("both", 0);
  // The name is already in use on the parent, yet the child may add its own. Computed
  // relationships can hide inherited ones, whereas a value property with a taken name is refused.
  CNamedObList* own = child.AddComputedRel("both", 2);
  ASSERT_NE(inherited, nullptr);
  ASSERT_NE(own, nullptr);
  // The number given to AddComputedRel comes back as the value of the list, which starts out
  // empty.
  EXPECT_EQ(own->GetValue(), 2);
  EXPECT_TRUE(own->IsEmpty());

  EXPECT_EQ(child.FindComputedRel("uses"), inherited);
  EXPECT_EQ(child.FindComputedRel("both"), own);
  EXPECT_EQ(parent.FindComputedRel("both"), shared);
  EXPECT_EQ(child.FindComputedRel("none"), nullptr);
  // This looks at the type's own list and does not climb, unlike FindComputedRel, which finds
  // "uses" on the parent.
  EXPECT_FALSE(child.HasComputedRelName("uses"));
  EXPECT_TRUE(child.HasComputedRelName("both"));
  // Despite its name, this accepts a relationship that belongs to a parent. The search goes up the
  // chain only, so the parent does not own the child's, and null belongs to nobody.
  EXPECT_TRUE(child.OwnsComputedRel(inherited));
  EXPECT_FALSE(parent.OwnsComputedRel(own));
  EXPECT_FALSE(child.OwnsComputedRel(nullptr));
  EXPECT_EQ(child.GetComputedRels().GetCount(), 1);  // not copied from the parent
}

TEST(ValueTypeMatchTest, FlagsCountsAndRowsDecide) {
  struct Shape {
    std::uint32_t type;
    std::uint32_t count;
    std::uint32_t rowLength;
  };
  struct Case {
    Shape given;
    Shape expected;
    bool matches;
  };
  // For an array the element type is shifted up into bits of its own, and flags are then combined
  // with it.
  constexpr std::uint32_t kIntArray = SV_INTEGER << SV_ARRAY_SHIFT;
  // SV_OPEN drops the count from the comparison: 9 elements match 1, whereas fixed arrays of 4 and
  // 3 do not match.
  constexpr std::uint32_t kOpenInts = SV_OPEN | kIntArray;
  // Two dimensions add the row length to the comparison. 2 and 2 with rows of 4 and 3 fail,
  // although the counts agree.
  constexpr std::uint32_t kMatrix = SV_TWO_DIMENSIONS | kIntArray;
  // Strings match whatever their count, as 6 against 1 shows, and an unknown type matches on
  // either side.
  const Case cases[] = {
      {{SV_INTEGER, 0, 0}, {SV_INTEGER, 0, 0}, true},
      {{SV_REAL, 0, 0}, {SV_INTEGER, 0, 0}, false},
      {{kIntArray, 4, 0}, {kIntArray, 3, 0}, false},
      {{kIntArray, 3, 0}, {kIntArray, 3, 0}, true},
      {{kOpenInts, 9, 0}, {kOpenInts, 1, 0}, true},
      {{SV_STRING, 6, 0}, {SV_STRING, 1, 0}, true},
      {{SV_UNKNOWN, 0, 0}, {SV_STRING, 1, 0}, true},
      {{SV_INTEGER, 0, 0}, {SV_UNKNOWN, 0, 0}, true},
      {{kMatrix, 2, 3}, {kMatrix, 2, 3}, true},
      {{kMatrix, 2, 4}, {kMatrix, 2, 3}, false},
  };
  for (const Case& c : cases) {
    const CScriptValue given(c.given.type, c.given.count, c.given.rowLength);
    const CScriptValue expected(c.expected.type, c.expected.count, c.expected.rowLength);
    // std::hex stays in force for the rest of the message, so the counts are printed in
    // hexadecimal too.
    EXPECT_EQ(ValueTypeMatches(given, expected), c.matches)
        << std::hex << c.given.type << '/' << c.given.count << " vs " << c.expected.type << '/'
        << c.expected.count;
  }
}

TEST(MetaKindTest, KeywordsAreExactAndCaseSensitive) {
  struct Case {
    const char* keyword;
    bool known;
    meta_kind_t kind;
  };
  // The rows with false expect PROJECT because that is what the output starts with: an unknown
  // keyword must leave it untouched.
  const Case cases[] = {
      {"PROJECT", true, PROJECT},       {"TEXT", true, TEXT},
      {"TEXT_DRAWABLE", true, TEXT_DRAWABLE}, {"OBJECT", true, OBJECT},
      {"ANIMATION", true, ANIMATION},   {"DB_COLUMN", true, DB_COLUMN},
      {"project", false, PROJECT},      {"TEXT ", false, PROJECT},
      {"", false, PROJECT},             {"'#!$&*()@", false, PROJECT},
  };
  for (const Case& c : cases) {
    // Since this is also the right answer for "PROJECT", only the returned bool tells a successful
    // parse of that keyword from a failed one.
    meta_kind_t out = PROJECT;
    EXPECT_EQ(ParseMetaKind(c.keyword, out), c.known) << c.keyword;
    EXPECT_EQ(out, c.kind) << c.keyword;
  }
  EXPECT_TRUE(IsDocumentKind(BLOB));
  EXPECT_FALSE(IsDocumentKind(REMOTE_HETERO_REL));
  EXPECT_TRUE(IsRelationshipKind(EMBEDDED_REL));
  EXPECT_TRUE(IsRemoteRelationshipKind(REMOTE_HOMO_REL));
  // A plain RELATIONSHIP is not remote, so code that needs one group must not use the other
  // group's test.
  EXPECT_FALSE(IsRemoteRelationshipKind(RELATIONSHIP));
  EXPECT_TRUE(IsDrawableKind(TEXT_DRAWABLE));
  EXPECT_FALSE(IsDrawableKind(DB_COLUMN));
}

}  // namespace
}  // namespace zarn
