// Navigation steps over the real relationship classes: local targets and sources as the
// relationships keep them, and remote targets that count only while their project's record is
// held.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/KindInstancesFixture.h"
#include "model/OpenRecord.h"
#include "model/nav/NavQuery.h"

namespace zarn::testing {
namespace {

using Names = std::vector<std::string>;

Names Walk(nav_step_kind_t kind, CInstance* start, const CMetaType* relationshipType) {
  CNavQuery query;
  query.Restart(kind, start, nullptr, nullptr, relationshipType, nullptr);
  Names names;
  while (CObject* result = query.Next()) names.push_back(AsLiveInstance(result)->GetName());
  return names;
}

class NavQueryRelationshipTest : public KindInstancesFixture {
 protected:
  NavQueryRelationshipTest() {
    source = Named(thingType, project.get(), "source");
    first = Named(thingType, project.get(), "first");
    second = Named(thingType, project.get(), "second");
  }

  CInstance* Named(CMetaType* type, CInstance* parent, const char* name) {
    CInstance* instance = Add(type, parent);
    instance->SetName(name);
    return instance;
  }

  CRelationship* Relate(CInstance* from, CInstance* to) {
    auto* relationship = Add<CRelationship>(relationshipType, from);
    // Linking has two halves. SetTarget stores the target in the relationship, and AddReferrer
    // enters the relationship at the target. Source walks need the second half, so without it they
    // would miss a link that target walks follow.
    relationship->SetTarget(to);
    EXPECT_TRUE(to->AddReferrer(relationship));
    return relationship;
  }

  CInstance* source = nullptr;
  CInstance* first = nullptr;
  CInstance* second = nullptr;
};

TEST_F(NavQueryRelationshipTest, ARetargetedRelationshipMovesBetweenTheSourcesOfItsTargets) {
  CRelationship* relationship = Relate(source, first);
  Relate(second, first);
  EXPECT_EQ(Walk(NAV_TARGETS, source, relationshipType), (Names{"first"}));
  EXPECT_EQ(Walk(NAV_TYPED_SOURCES, first, relationshipType), (Names{"source", "second"}));

  // Moving the target removes the old entry by itself, but the new one has to be added by hand.
  // Afterwards first keeps just the relationship from second, and second gains the one from
  // source.
  relationship->SetTarget(second);  // leaves first's referrers
  EXPECT_TRUE(second->AddReferrer(relationship));
  EXPECT_EQ(Walk(NAV_TARGETS, source, relationshipType), (Names{"second"}));
  EXPECT_EQ(Walk(NAV_TYPED_SOURCES, first, relationshipType), (Names{"second"}));
  EXPECT_EQ(Walk(NAV_SOURCES, second, nullptr), (Names{"source"}));
}

TEST_F(NavQueryRelationshipTest, ARemoteTargetCountsWhileItsRecordIsHeld) {
  std::unique_ptr<CInstance> remoteProject(NewRoot(projectType));
  CInstance* remoteTarget = Named(thingType, remoteProject.get(), "far");
  OpenRecord record(remoteProject.get());
  auto* link = Add<CRemoteHomoRel>(homoType, source);
  // BindTarget alone does not make the target count: without a record the walk is empty, and it
  // gives far after the record is set and the target is bound once more.
  link->BindTarget(remoteTarget);  // pointing there, but the project is not held
  EXPECT_TRUE(Walk(NAV_TARGETS, source, homoType).empty());
  link->SetLinkRecord(&record);
  link->BindTarget(remoteTarget);
  EXPECT_EQ(Walk(NAV_TARGETS, source, homoType), (Names{"far"}));

  // The record is a local and ends before the fixture's project, in which the link lives on, so
  // the link lets go of it here; the walk is then empty again.
  EXPECT_EQ(link->DetachLinkRecord(), ERR_NONE);
  EXPECT_TRUE(Walk(NAV_TARGETS, source, homoType).empty());
}

}  // namespace
}  // namespace zarn::testing
