// Definition operations on meta types: user properties and their value types, type-level
// writes, computed relationships and the rules for their steps.
#include <gtest/gtest.h>

#include "DefinitionFixture.h"
#include "model/PropertyDef.h"
#include "model/nav/NavQuery.h"

namespace zarn::testing {
namespace {

// These tests call the definition operations directly, without a script, and read the results back
// from the meta types, property definitions and step lists that were changed. Types are made
// first, in `model` or, for the refusals, in `other`, whose handles the operations must turn away.
// CreateComputedRel hands out an empty list on a type, and AddRelSpec and AddComputedRelSpec
// append steps to it, so the order of the calls is the order of the steps. Several tests end by
// checking that refused calls left nothing behind.
class MetaModelDefinitionTypesTest : public DefinitionFixture {
 protected:
  // The index counts from 0 and must lie within the list, because the position found is used
  // without a check. The cast is unchecked as well and relies on the list holding step specs only.
  const CNavStepSpec& Step(const CNamedObList& list, int index) {
    return *static_cast<CNavStepSpec*>(list.GetAt(list.FindIndex(index)));
  }
};

TEST_F(MetaModelDefinitionTypesTest, APropertyTakesAValueTypeNameOrATypeName) {
  CMetaType* part = Type("Part", "OBJECT");
  CMetaType* box = Type("Box", "NODE");
  ASSERT_EQ(definition.CreateProperty(box, "Weight", "int", true), ERR_NONE);
  ASSERT_EQ(definition.CreateProperty(box, "Label", "string", false), ERR_NONE);
  // Naming a type makes an instance-valued property, never a constant.
  ASSERT_EQ(definition.CreateProperty(box, "Spare", "Part", true), ERR_NONE);

  const CPropertyDef* weight = box->FindProperty("Weight");
  ASSERT_NE(weight, nullptr);
  EXPECT_TRUE(weight->IsConstant());
  EXPECT_EQ(weight->GetValue()->Type(), SV_INTEGER);
  const CPropertyDef* label = box->FindProperty("Label");
  ASSERT_NE(label, nullptr);
  EXPECT_FALSE(label->IsConstant());
  // Label gets slot 0 although it was created second, because the constant Weight uses up no value
  // slot. Spare, the next property that is not constant, therefore gets slot 1.
  EXPECT_EQ(label->GetSlot(), 0);
  const CPropertyDef* spare = box->FindProperty("Spare");
  ASSERT_NE(spare, nullptr);
  EXPECT_FALSE(spare->IsConstant());
  EXPECT_EQ(spare->GetValue()->Type(), SV_OID);
  // The OID held in the definition is the type that was named, not an instance of it.
  EXPECT_EQ(spare->GetValue()->GetOid(), part);
  EXPECT_EQ(spare->GetSlot(), 1);
}

TEST_F(MetaModelDefinitionTypesTest, PropertyRefusalsComeInTheirOrder) {
  CMetaType* box = Type("Box", "NODE");
  CMetaType* foreign = Type("Foreign", "OBJECT", &other);
  ASSERT_EQ(definition.CreateProperty(box, "Weight", "int", false), ERR_NONE);
  struct Case {
    void* type;
    const char* name;
    const char* valueType;
    error_t expected;
  };
  // The row with an empty name and "bogus" breaks two rules and must report the name, which fixes
  // the order of those two checks. The root link type belongs to this very meta-model and is still
  // refused, just like a null or foreign type. "Name" counts as taken although the test never adds
  // it to Box.
  const Case cases[] = {
      {foreign, "A", "int", ERR_ILLEGAL_META_TYPE},
      {model.GetRootLinkType(), "A", "int", ERR_ILLEGAL_META_TYPE},
      {nullptr, "A", "int", ERR_ILLEGAL_META_TYPE},
      {box, "", "bogus", ERR_INVALID_PROPERTY_NAME},
      {box, "A", "bogus", ERR_INVALID_PROPERTY_TYPE},
      // "oid" is no value type here: an instance-valued property names its type.
      {box, "A", "oid", ERR_INVALID_PROPERTY_TYPE},
      {box, "A", "Foreign", ERR_INVALID_PROPERTY_TYPE},
      {box, "Weight", "int", ERR_PROPERTY_EXISTS},
      {box, "Name", "string", ERR_PROPERTY_EXISTS},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(definition.CreateProperty(c.type, c.name, c.valueType, false), c.expected)
        << c.name << " " << c.valueType;
  }
  // Only Weight, created before the loop, may hold a slot. A refused call that had reserved one
  // first would raise this count.
  EXPECT_EQ(box->GetValueSlotCount(), 1);
}

TEST_F(MetaModelDefinitionTypesTest, TypeLevelWritesGoToTheTypeOfThisMetaModelOnly) {
  CMetaType* box = Type("Box", "NODE");
  EXPECT_EQ(definition.SetTypeProperty(box, "OnCreate", Text("a := 1;")), ERR_NONE);
  EXPECT_EQ(box->GetOnCreate(), "a := 1;");
  // OnCreate exists but takes a text, so an integer is a type error, while an unknown name on the
  // next call is a name error.
  EXPECT_EQ(definition.SetTypeProperty(box, "OnCreate", Integer(1)), ERR_INVALID_PROPERTY_TYPE);
  EXPECT_EQ(definition.SetTypeProperty(box, "Nothing", Integer(1)), ERR_INVALID_PROPERTY_NAME);
  CMetaType* foreign = Type("Foreign", "OBJECT", &other);
  EXPECT_EQ(definition.SetTypeProperty(foreign, "OnCreate", Text("x")), ERR_ILLEGAL_META_TYPE);
  // The refusal must come before the write, so the foreign type still has its empty text.
  EXPECT_EQ(foreign->GetOnCreate(), "");
}

TEST_F(MetaModelDefinitionTypesTest, ComputedRelationshipNamesAreCheckedOnTheTypeItself) {
  CMetaType* base = Type("Base", "OBJECT");
  CMetaType* derived = Type("Derived", "Base");
  CNamedObList* found = nullptr;
  ASSERT_EQ(definition.CreateComputedRel(base, "members", 0, found), ERR_NONE);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->GetName(), "members");
  EXPECT_EQ(found->GetValue(), 0);
  struct Case {
    void* type;
    const char* name;
    error_t expected;
  };
  // AddRelSpec reads "child", "parent" and "source" as keywords, and none of them may name a
  // computed relationship. Derived may reuse "members" although its base has it, since only the
  // type's own relationships are compared.
  const Case cases[] = {
      {base, "members", ERR_ILLEGAL_REL_NAME}, {base, "child", ERR_ILLEGAL_REL_NAME},
      {base, "parent", ERR_ILLEGAL_REL_NAME},  {base, "source", ERR_ILLEGAL_REL_NAME},
      {base, "", ERR_ILLEGAL_REL_NAME},        {nullptr, "x", ERR_ILLEGAL_META_TYPE},
      {derived, "members", ERR_NONE},
  };
  for (const Case& c : cases) {
    // The pointer starts out non-null, and is never dereferenced, so that the check below can tell
    // a refusal that sets the result to null from one that leaves it untouched.
    CNamedObList* out = reinterpret_cast<CNamedObList*>(1);
    EXPECT_EQ(definition.CreateComputedRel(c.type, c.name, 5, out), c.expected) << c.name;
    EXPECT_EQ(out != nullptr, c.expected == ERR_NONE) << c.name;
  }
  // Any flag but 0 makes a set of alternatives.
  EXPECT_EQ(derived->FindComputedRel("members")->GetValue(), 1);
}

TEST_F(MetaModelDefinitionTypesTest, StepsByNameAreKeywordsRelationshipsOrTheirInverses) {
  CMetaType* owner = Type("Owner", "OBJECT");
  CMetaType* owns = Type("owns", "LOCAL_REL");
  CNamedObList* list = nullptr;
  ASSERT_EQ(definition.CreateComputedRel(owner, "walk", 0, list), ERR_NONE);
  const char* names[] = {"parent", "child", "source", "owns", "inverseowns"};
  for (const char* name : names) {
    // Of these names only "child" begins with a c, so step 1 alone gets a filter, as the loop
    // below expects.
    ASSERT_EQ(definition.AddRelSpec(list, name, name[0] == 'c' ? owner : nullptr), ERR_NONE);
  }
  ASSERT_EQ(list->GetCount(), 5);
  const nav_step_kind_t kinds[] = {NAV_PARENT, NAV_CHILDREN, NAV_SOURCES, NAV_TARGETS,
                                   NAV_TYPED_SOURCES};
  for (int i = 0; i < 5; ++i) {
    const CNavStepSpec& step = Step(*list, i);
    EXPECT_EQ(step.GetKind(), kinds[i]) << names[i];
    // Steps 3 and 4 both refer to the type `owns`. The plain name leads to its targets, and the
    // prefix "inverse" turns the same type round to its sources. The three keywords carry no
    // relationship type.
    EXPECT_EQ(step.GetRelationshipType(), i >= 3 ? owns : nullptr) << names[i];
    EXPECT_EQ(step.GetFilter(), i == 1 ? owner : nullptr) << names[i];
    EXPECT_EQ(step.GetNestedSteps(), nullptr);
  }
}

TEST_F(MetaModelDefinitionTypesTest, StepRefusalsComeInTheirOrder) {
  CMetaType* owner = Type("Owner", "OBJECT");
  CMetaType* foreignType = Type("Foreign", "OBJECT", &other);
  CNamedObList* list = nullptr;
  CNamedObList* foreign = nullptr;
  ASSERT_EQ(definition.CreateComputedRel(owner, "walk", 0, list), ERR_NONE);
  // A second definition object working on `other` yields a list that is valid in itself but
  // belongs to the wrong meta-model.
  ASSERT_EQ(CMetaModelDefinition(other).CreateComputedRel(foreignType, "walk", 0, foreign),
            ERR_NONE);
  // The filter is checked before the relationship, the relationship before the name.
  EXPECT_EQ(definition.AddRelSpec(foreign, "", foreignType), ERR_ILLEGAL_META_TYPE);
  // Without the foreign filter two errors remain, the foreign list and the empty name, and the
  // list must be the one reported.
  EXPECT_EQ(definition.AddRelSpec(foreign, "", nullptr), ERR_ILLEGAL_REL_ID);
  // A meta type is a valid handle of the wrong sort, and it must be recognised as no computed
  // relationship.
  EXPECT_EQ(definition.AddRelSpec(owner, "child", nullptr), ERR_ILLEGAL_REL_ID);
  EXPECT_EQ(definition.AddRelSpec(list, "", nullptr), ERR_ILLEGAL_REL_NAME);
  // The keyword is "child"; the plural is neither a keyword nor the name of a type.
  EXPECT_EQ(definition.AddRelSpec(list, "children", nullptr), ERR_ILLEGAL_REL_NAME);
  // A relationship name must be a relationship type's.
  EXPECT_EQ(definition.AddRelSpec(list, "Owner", nullptr), ERR_ILLEGAL_REL_NAME);
  EXPECT_TRUE(list->IsEmpty());
  EXPECT_TRUE(foreign->IsEmpty());
}

TEST_F(MetaModelDefinitionTypesTest, APathMayCallItselfOnlyBehindAFirstStep) {
  CMetaType* owner = Type("Owner", "OBJECT");
  CNamedObList* path = nullptr;
  ASSERT_EQ(definition.CreateComputedRel(owner, "down", 0, path), ERR_NONE);
  // The path is still empty, so this call would become its first step and the path would re-enter
  // itself before having moved anywhere. Once "child" stands in front, the same call is accepted.
  EXPECT_EQ(definition.AddComputedRelSpec(path, path, nullptr), ERR_ILLEGAL_REL_ID);
  ASSERT_EQ(definition.AddRelSpec(path, "child", nullptr), ERR_NONE);
  ASSERT_EQ(definition.AddComputedRelSpec(path, path, owner), ERR_NONE);
  // The path's call to itself is at index 1, after "child" at 0, because the refused attempt added
  // no step.
  const CNavStepSpec& step = Step(*path, 1);
  EXPECT_EQ(step.GetKind(), NAV_PATH);
  EXPECT_EQ(step.GetNestedSteps(), path);
  EXPECT_EQ(step.GetFilter(), owner);
}

TEST_F(MetaModelDefinitionTypesTest, APathCallsAnyComputedRelationshipOfThisMetaModel) {
  CMetaType* a = Type("A", "OBJECT");
  CMetaType* b = Type("B", "OBJECT");
  CMetaType* foreignType = Type("Foreign", "OBJECT", &other);
  CNamedObList* path = nullptr;
  CNamedObList* alternatives = nullptr;
  CNamedObList* foreign = nullptr;
  ASSERT_EQ(definition.CreateComputedRel(a, "path", 0, path), ERR_NONE);
  ASSERT_EQ(definition.CreateComputedRel(b, "either", 1, alternatives), ERR_NONE);
  ASSERT_EQ(CMetaModelDefinition(other).CreateComputedRel(foreignType, "x", 0, foreign),
            ERR_NONE);
  ASSERT_EQ(definition.AddComputedRelSpec(path, alternatives, nullptr), ERR_NONE);
  // The kind of the step follows the relationship being called, not the one that calls it:
  // "either" was created with flag 1, so a path gets an alternatives step.
  EXPECT_EQ(Step(*path, 0).GetKind(), NAV_ALTERNATIVES);
  EXPECT_EQ(definition.AddComputedRelSpec(path, foreign, nullptr), ERR_ILLEGAL_REL_ID);
  EXPECT_EQ(definition.AddComputedRelSpec(path, a, nullptr), ERR_ILLEGAL_REL_ID);
  EXPECT_EQ(path->GetCount(), 1);
}

TEST_F(MetaModelDefinitionTypesTest, AlternativesCallOnlyTheirTypesOrAncestorsOthers) {
  CMetaType* base = Type("Base", "OBJECT");
  CMetaType* derived = Type("Derived", "Base");
  CMetaType* sibling = Type("Sibling", "Base");
  CNamedObList* inherited = nullptr;
  CNamedObList* own = nullptr;
  CNamedObList* either = nullptr;
  CNamedObList* elsewhere = nullptr;
  ASSERT_EQ(definition.CreateComputedRel(base, "inherited", 0, inherited), ERR_NONE);
  ASSERT_EQ(definition.CreateComputedRel(derived, "own", 1, own), ERR_NONE);
  ASSERT_EQ(definition.CreateComputedRel(derived, "either", 1, either), ERR_NONE);
  ASSERT_EQ(definition.CreateComputedRel(sibling, "elsewhere", 0, elsewhere), ERR_NONE);

  // The rule for paths does not carry over: a set of alternatives may not call itself.
  EXPECT_EQ(definition.AddComputedRelSpec(either, either, nullptr), ERR_ILLEGAL_REL_ID);
  // Sibling shares the base of Derived but is not its ancestor, so its relationship is out of
  // reach here, though a path could call it.
  EXPECT_EQ(definition.AddComputedRelSpec(either, elsewhere, nullptr), ERR_ILLEGAL_REL_ID);
  ASSERT_EQ(definition.AddComputedRelSpec(either, inherited, nullptr), ERR_NONE);
  ASSERT_EQ(definition.AddComputedRelSpec(either, own, nullptr), ERR_NONE);
  // The two refusals added nothing, so "inherited" is step 0 and "own" step 1. Their flags, 0 and
  // 1, decide the two kinds.
  EXPECT_EQ(Step(*either, 0).GetKind(), NAV_PATH);
  EXPECT_EQ(Step(*either, 1).GetKind(), NAV_ALTERNATIVES);
  EXPECT_EQ(Step(*either, 1).GetNestedSteps(), own);
}

}  // namespace
}  // namespace zarn::testing
