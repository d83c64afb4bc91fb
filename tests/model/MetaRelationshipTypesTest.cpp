// Relationship meta types: target scripts and inverse names, AutoLoad, the Instance row, what
// they forward to their instances, and how back-reference sets reach them.
#include "model/MetaRelationshipTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KindTypeFakes.h"

namespace zarn {
namespace {

using testing::FakeInstance;
using testing::FakeOwner;
using testing::FakeRelationship;
using testing::Integer;
using testing::MakeFake;
using testing::ScopedFactory;
using testing::Text;
using testing::ToolBarMetaModel;
using Calls = std::vector<std::string>;

// Runs relationship meta types against fakes that log the calls made on them as strings, so a test
// can compare what a type forwarded with an expected list. A test makes its types in the model,
// hangs relationships on them and then works through the type, the relationship or a target
// instance. For back-references the relationships must first be added to the target, because its
// notices go only to what it holds at that moment. The model and owner belong to the fixture and
// so outlive the relationships a test makes from them.
class MetaRelationshipTypesTest : public ::testing::Test {
 protected:
  // A relationship of type (no parent, so no document is needed).
  std::unique_ptr<FakeRelationship> Relationship(CMetaType& type) {
    return std::make_unique<FakeRelationship>(&type, nullptr, nullptr, &owner);
  }

  ToolBarMetaModel model;
  FakeOwner owner;
};

TEST_F(MetaRelationshipTypesTest, ARelationshipTypeDeletesItselfWhenItsTargetGoesByDefault) {
  auto& owns = model.Make<CMetaRelationship>("owns", RELATIONSHIP);
  EXPECT_EQ(owns.GetKind(), RELATIONSHIP);
  // No script was set, so this literal pins the default itself. Other tests compare with
  // kDefaultOnRefDelete and would not notice if the constant's text changed.
  EXPECT_EQ(owns.GetOnRefDelete(), "delete_instance(this);");
  EXPECT_EQ(owns.GetOnRefUpdate(), "");
  EXPECT_EQ(owns.GetInverseName(), "inverseowns");
}

TEST_F(MetaRelationshipTypesTest, ADerivedTypeKeepsItsParentsScriptsButNamesItsOwnInverse) {
  auto& owns = model.Make<CMetaRelationship>("owns", RELATIONSHIP);
  // Both scripts are set before the derived type is made, so the test covers what a type takes
  // over at creation, not later changes to its parent.
  ASSERT_EQ(owns.SetTypeProperty("OnRefDelete", Text("message(\"gone\");")), ERR_NONE);
  ASSERT_EQ(owns.SetTypeProperty("OnRefUpdate", Text("message(\"moved\");")), ERR_NONE);
  auto& holds = model.Make<CMetaRelationship>("holds", RELATIONSHIP, &owns);
  EXPECT_EQ(holds.GetOnRefDelete(), "message(\"gone\");");
  EXPECT_EQ(holds.GetOnRefUpdate(), "message(\"moved\");");
  // The inverse name comes from the type's own name. Had it been taken from the parent like the
  // scripts, it would read "inverseowns".
  EXPECT_EQ(holds.GetInverseName(), "inverseholds");

  // A type derived from one that kept the default keeps it too.
  auto& plain = model.Make<CMetaRelationship>("LOCAL_REL", RELATIONSHIP);
  auto& local = model.Make<CMetaRelationship>("refers", RELATIONSHIP, &plain);
  EXPECT_EQ(local.GetOnRefDelete(), CMetaRelationship::kDefaultOnRefDelete);
}

TEST_F(MetaRelationshipTypesTest, RemoteKindsAreRelationshipsWithTheirOwnKind) {
  auto& hetero = model.Make<CMetaRemoteHeteroRel>("Any", REMOTE_HETERO_REL);
  auto& homo = model.Make<CMetaRemoteHomoRel>("Same", REMOTE_HOMO_REL);
  EXPECT_EQ(hetero.GetKind(), REMOTE_HETERO_REL);
  EXPECT_EQ(homo.GetKind(), REMOTE_HOMO_REL);
  EXPECT_EQ(homo.GetOnRefDelete(), CMetaRelationship::kDefaultOnRefDelete);
  EXPECT_EQ(hetero.GetInverseName(), "inverseAny");
  // AutoLoad is off until it is set, for both remote kinds.
  EXPECT_FALSE(hetero.IsAutoLoad());
  EXPECT_FALSE(homo.IsAutoLoad());
}

TEST_F(MetaRelationshipTypesTest, AutoLoadIsInheritedAndBelongsToRemoteKindsOnly) {
  auto& base = model.Make<CMetaRemoteHomoRel>("Same", REMOTE_HOMO_REL);
  ASSERT_EQ(base.SetTypeProperty("AutoLoad", Integer(1)), ERR_NONE);
  auto& derived = model.Make<CMetaRemoteHomoRel>("Sub", REMOTE_HOMO_REL, &base);
  EXPECT_TRUE(derived.IsAutoLoad());

  auto& local = model.Make<CMetaRelationship>("owns", RELATIONSHIP);
  // A local relationship type has no such row, so the write fails on the name although the value
  // would suit a remote type.
  EXPECT_EQ(local.SetTypeProperty("AutoLoad", Integer(1)), ERR_INVALID_PROPERTY_NAME);

  auto relationship = Relationship(derived);
  CScriptValue value;
  // The instance gets the 1 that its type took over from the base type, two steps away from where
  // it was written.
  ASSERT_EQ(relationship->GetPropertyValue("AutoLoad", value), ERR_NONE);
  EXPECT_EQ(value.GetInteger(), 1);
  // The row that the type accepted as a write is constant when reached through an instance.
  EXPECT_EQ(relationship->SetPropertyValue("AutoLoad", Integer(0)), ERR_SET_CONSTANT_PROPERTY);
}

TEST_F(MetaRelationshipTypesTest, OnAnInstanceTheScriptsAreTheTypesAndInstanceIsTheTarget) {
  auto& owns = model.Make<CMetaRelationship>("owns", RELATIONSHIP);
  auto relationship = Relationship(owns);
  CScriptValue value;
  ASSERT_EQ(relationship->GetPropertyValue("OnRefDelete", value), ERR_NONE);
  EXPECT_STREQ(value.GetString(), "delete_instance(this);");
  EXPECT_EQ(relationship->SetPropertyValue("OnRefUpdate", Text("x;")),
            ERR_SET_CONSTANT_PROPERTY);

  ASSERT_EQ(relationship->GetPropertyValue("Instance", value), ERR_NONE);
  // An unresolved target still gives a value of type SV_OID that holds a null pointer. Callers
  // must therefore test the pointer, not the value's type.
  EXPECT_EQ(value.Type(), SV_OID);
  EXPECT_EQ(value.GetOid(), nullptr);  // not resolved
  FakeInstance target(&model.AddType("Thing", OBJECT), nullptr, nullptr, &owner);
  relationship->target = &target;
  // The second read sees the target set just before, so the row follows the relationship's current
  // target.
  ASSERT_EQ(relationship->GetPropertyValue("Instance", value), ERR_NONE);
  EXPECT_EQ(value.GetOid(), &target);

  // Nothing is kept on the type.
  CScriptValue none;
  none.SetOid(nullptr);
  EXPECT_EQ(owns.SetTypeProperty("Instance", none), ERR_NONE);
}

TEST_F(MetaRelationshipTypesTest, ResolvingALocalRelationshipFindsItsTargetARemoteOneDoesNot) {
  auto& owns = model.Make<CMetaRelationship>("owns", RELATIONSHIP);
  auto& link = model.Make<CMetaRemoteHeteroRel>("Link", REMOTE_HETERO_REL);
  auto local = Relationship(owns);
  auto remote = Relationship(link);
  // Both calls return 0, so the result does not tell whether a target was looked for. Only the
  // logs below do, and the 3 reappears there as the argument passed on.
  EXPECT_EQ(owns.ResolveReferences(local.get(), 3), 0);
  EXPECT_EQ(link.ResolveReferences(remote.get(), 3), 0);
  EXPECT_EQ(local->calls, (Calls{"resolve 3"}));
  EXPECT_EQ(remote->calls, Calls{});
}

TEST_F(MetaRelationshipTypesTest, BackReferencesReachEachRelationshipThroughItsType) {
  auto& owns = model.Make<CMetaRelationship>("owns", RELATIONSHIP);
  auto& same = model.Make<CMetaRemoteHomoRel>("Same", REMOTE_HOMO_REL);
  auto& any = model.Make<CMetaRemoteHeteroRel>("Any", REMOTE_HETERO_REL);
  auto local = Relationship(owns);
  auto homo = Relationship(same);
  auto hetero = Relationship(any);
  FakeInstance target(&model.AddType("Thing", OBJECT), nullptr, nullptr, &owner);
  for (FakeRelationship* r : {local.get(), homo.get(), hetero.get()})
    ASSERT_TRUE(target.AddReferrer(r));

  // The change is announced before the deletion, and each log keeps that order.
  EXPECT_EQ(target.NotifyChanged(), 0);
  target.NotifyDeleted();
  EXPECT_EQ(local->calls, (Calls{"updated", "deleted"}));
  // The remote kinds translate the same two notices into other calls than the local kind:
  // "changed" for "updated" and "lose" for "deleted".
  EXPECT_EQ(homo->calls, (Calls{"changed", "lose"}));
  EXPECT_EQ(hetero->calls, (Calls{"changed", "lose"}));
}

TEST_F(MetaRelationshipTypesTest, ARelationshipThatLeftItsTargetIsNotTold) {
  auto& owns = model.Make<CMetaRelationship>("owns", RELATIONSHIP);
  auto stays = Relationship(owns);
  // Same type and same target as the first one, so membership in the target's set is the sole
  // difference between them.
  auto left = Relationship(owns);
  FakeInstance target(&model.AddType("Thing", OBJECT), nullptr, nullptr, &owner);
  ASSERT_TRUE(target.AddReferrer(stays.get()));
  ASSERT_TRUE(target.AddReferrer(left.get()));
  target.RemoveReferrer(left.get());
  target.NotifyDeleted();
  EXPECT_EQ(stays->calls, (Calls{"deleted"}));
  // The relationship that left is still alive here, so its empty log shows that it was not called.
  EXPECT_EQ(left->calls, Calls{});
}

TEST(RelationshipNotifier, ReachesTheTypesThatRemainWhenAnotherMetaModelGoes) {
  FakeOwner owner;
  ToolBarMetaModel model;
  auto& first = model.Make<CMetaRelationship>("a", RELATIONSHIP);
  {
    ToolBarMetaModel other;
    // This type lives in a second model that is destroyed at the end of the block, before the
    // notice is sent. Tearing down one model must not cut off delivery to the types of another.
    other.Make<CMetaRemoteHomoRel>("b", REMOTE_HOMO_REL);
  }
  FakeRelationship relationship(&first, nullptr, nullptr, &owner);
  CObjectRefSet set;
  // The set is used directly, without a target instance around it.
  set.Add(&relationship);
  set.NotifyDeleted();
  EXPECT_EQ(relationship.calls, (std::vector<std::string>{"deleted"}));
}

TEST_F(MetaRelationshipTypesTest, EachRelationshipKindIsMadeByItsOwnFactory) {
  // Adds no behaviour. It is a distinct type by which dynamic_cast can tell which factory made an
  // instance.
  struct Fake : FakeRelationship {
    using FakeRelationship::FakeRelationship;
  };
  ScopedFactory local(RELATIONSHIP, MakeFake<FakeRelationship>);
  ScopedFactory homo(REMOTE_HOMO_REL, MakeFake<Fake>);
  // With a null factory for this kind, CreateInstance gives null, as checked at the end.
  ScopedFactory hetero(REMOTE_HETERO_REL, nullptr);
  auto& owns = model.Make<CMetaRelationship>("owns", RELATIONSHIP);
  auto& same = model.Make<CMetaRemoteHomoRel>("Same", REMOTE_HOMO_REL);
  auto& any = model.Make<CMetaRemoteHeteroRel>("Any", REMOTE_HETERO_REL);

  // The caller owns what CreateInstance returns, hence the unique_ptr.
  std::unique_ptr<CInstance> a(owns.CreateInstance(nullptr, nullptr));
  std::unique_ptr<CInstance> b(same.CreateInstance(nullptr, nullptr));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The two casts must differ: if both kinds shared one factory, one of these checks would fail.
  EXPECT_EQ(dynamic_cast<Fake*>(a.get()), nullptr);
  EXPECT_NE(dynamic_cast<Fake*>(b.get()), nullptr);
  EXPECT_EQ(b->GetMetaType(), &same);
  EXPECT_EQ(any.CreateInstance(nullptr, nullptr), nullptr);
}

}  // namespace
}  // namespace zarn
