// The oid index of a resolve pass: it finds what a walk of the document finds, also where
// oids repeat, and a pass over a record's document resolves exactly as without it.
#include "model/OidIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "model/files/LinkedDocumentsFixture.h"
#include "model/PreorderWalk.h"

namespace zarn::testing {
namespace {

class OidIndexTest : public LinkedDocumentsFixture {
 protected:
  // A project whose walk order is root, a, a1, a2, b, b1, c, with oids 7 twice (a1 and b, a1
  // first in the walk) and 9 twice (b1 and c), as a damaged file may bring them.
  void SetUp() override {
    CLinkRecord* record = NewProject("p");
    ASSERT_NE(record, nullptr);
    this->record = record;
    root = record->GetTargetDocument();
    CInstance* a = Add(thingType, root, "a");
    Add(thingType, a, "a1")->SetOid(7);
    Add(thingType, a, "a2");
    CInstance* b = Add(thingType, root, "b");
    b->SetOid(7);
    Add(thingType, b, "b1")->SetOid(9);
    Add(thingType, root, "c")->SetOid(9);
  }

  // Every oid up to two past the largest one given out.
  std::vector<std::uint32_t> Oids() const {
    std::vector<std::uint32_t> oids;
    for (std::uint32_t oid = 0; oid <= 12; ++oid) oids.push_back(oid);
    return oids;
  }

  // The document's instances with their oids in the walk order the passes after a read use.
  static std::vector<COidIndex::Entry> WalkOf(CInstance& document) {
    std::vector<COidIndex::Entry> walk;
    VisitPreorder(document, [&](CInstance* instance) {
      walk.emplace_back(instance->GetOid(), instance);
    });
    return walk;
  }

  CLinkRecord* record = nullptr;
  CInstance* root = nullptr;
};

TEST_F(OidIndexTest, EveryOidFindsWhatTheWalkOfTheDocumentFinds) {
  const std::vector<COidIndex::Entry> walk = WalkOf(*root);
  const COidIndex index(walk);
  EXPECT_EQ(index.Find(7)->GetName(), "a1");
  EXPECT_EQ(index.Find(9)->GetName(), "b1");
  EXPECT_EQ(index.Find(1), root);
  for (std::uint32_t oid : Oids()) EXPECT_EQ(index.Find(oid), root->FindByOid(oid)) << oid;
}

TEST_F(OidIndexTest, AnIndexOfAGivenWalkFindsTheFirstInstanceOfEachOidInThatWalk) {
  // Oids in the walk without gaps, with gaps, out of order, repeated next to each other and
  // apart, starting above 1: the place an oid would have without gaps is often another's.
  // Oids far above their number, in order and out of it, and oid 0 (a live tree whose counter
  // ran out) are looked up another way than those a counter gives.
  constexpr std::uint32_t kFar = 0xFFFFFFF0u;
  const std::vector<std::vector<std::uint32_t>> walks = {
      {1, 2, 3, 4, 5, 6, 7}, {1, 2, 4, 5, 6, 8, 9}, {3, 4, 5, 6, 7, 8, 9},
      {1, 2, 2, 3, 4, 5, 6}, {1, 2, 3, 3, 3, 4, 5}, {7, 6, 5, 4, 3, 2, 1},
      {1, 5, 2, 5, 3, 2, 4}, {1, 3, 3, 4, 7, 7, 7}, {7, 3, 7, 1, 3, 4, 7},
      {2, 4, 6, 8, 10, 12, 14}, {1, 1, 1, 1, 1, 1, 1}, {1, 0, 2, 0, 3, 4, 5},
      {1, 28, 3, 29, 28, 2, 1}, {1, 100, 200, 300, 400, 500, 600},
      {600, 3, 600, 100, 3, 100, 1}, {1, 2, kFar, 3, kFar, 4, 5}, {kFar, 0, kFar, 0, 1, 1, 2}};
  std::vector<CInstance*> instances;
  FindInSubtree(root, [&](CInstance* instance) {
    instances.push_back(instance);
    return false;
  });
  ASSERT_EQ(instances.size(), 7u);
  for (const std::vector<std::uint32_t>& oids : walks) {
    std::vector<COidIndex::Entry> walkOrder;
    for (std::size_t i = 0; i < oids.size(); ++i) walkOrder.emplace_back(oids[i], instances[i]);
    const COidIndex index(walkOrder);
    std::vector<std::uint32_t> asked;
    for (std::uint32_t oid = 0; oid <= 16; ++oid) asked.push_back(oid);
    for (std::uint32_t oid : oids) asked.insert(asked.end(), {oid - 1, oid, oid + 1});
    for (std::uint32_t oid : asked) {
      CInstance* first = nullptr;
      for (const COidIndex::Entry& entry : walkOrder) {
        if (entry.oid == oid) {
          first = entry.instance;
          break;
        }
      }
      EXPECT_EQ(index.Find(oid), first) << ::testing::PrintToString(oids) << " oid " << oid;
    }
  }
  const std::vector<COidIndex::Entry> none;
  EXPECT_EQ(COidIndex(none).Find(1), nullptr);
}

TEST_F(OidIndexTest, OnlyAPassOverTheSameDocumentAnswersAndTheInnermostOneWins) {
  std::unique_ptr<CInstance> other(plan->FindType("Project")->CreateInstance(nullptr, nullptr));
  ASSERT_NE(other, nullptr);
  {
    const std::vector<COidIndex::Entry> rootWalk = WalkOf(*root), otherWalk = WalkOf(*other);
    CResolvePassScope outer(*root, rootWalk);
    CResolvePassScope inner(*other, otherWalk);
    for (std::uint32_t oid : Oids()) {
      EXPECT_EQ(FindByOidIn(*root, oid), root->FindByOid(oid)) << oid;
      EXPECT_EQ(FindByOidIn(*other, oid), other->FindByOid(oid)) << oid;
    }
  }
  EXPECT_EQ(FindByOidIn(*root, 7)->GetName(), "a1");
}

// The shared walk reads ahead along each child list: over lists of every length around how far
// it reads, each ending in a list of its own, it visits what the plain walk visits in the same
// order, stops where its visit says, and finds the same largest oid.
TEST_F(OidIndexTest, TheReadingAheadWalkVisitsAsThePlainWalkAndStopsWhereItIsTold) {
  for (int length = 0; length <= 20; ++length) {
    CInstance* list = Add(thingType, root, "list");
    for (int i = 0; i < length; ++i) {
      CInstance* item = Add(thingType, list, "item");
      if (i + 1 == length) {
        for (int j = 0; j < length % 4; ++j) Add(thingType, item, "leaf");
      }
    }
  }
  static_cast<CInstance*>(root->GetTail())->SetOid(4000);
  std::vector<CInstance*> plain;
  std::uint32_t largest = 0;
  FindInSubtree(root, [&](CInstance* instance) {
    plain.push_back(instance);
    largest = std::max(largest, instance->GetOid());
    return false;
  });
  std::vector<CInstance*> read;
  VisitPreorder(*root, [&](CInstance* instance) { read.push_back(instance); });
  EXPECT_EQ(read, plain);
  EXPECT_EQ(LargestOidInSubtree(*root), largest);
  EXPECT_EQ(largest, 4000u);
  for (std::size_t stop = 0; stop < plain.size(); stop += 7) {
    std::size_t visited = 0;
    EXPECT_TRUE(FindPreorder(*root, [&](CInstance* instance) {
      EXPECT_EQ(instance, plain[visited]);
      return visited++ == stop;
    }));
    EXPECT_EQ(visited, stop + 1);
  }
  EXPECT_FALSE(FindPreorder(*root, [](CInstance*) { return false; }));
}

TEST_F(OidIndexTest, APassOverTheRecordResolvesEachRelationshipAsTheWalkWould) {
  // Relationships before and after their targets, into repeated, missing and cleared oids.
  const std::uint32_t stored[] = {7, 9, 1, 4, 99, 0};
  std::vector<CRelationship*> relationships;
  for (std::uint32_t oid : stored) {
    for (CInstance* parent : {root, root->FindByOid(7)}) {
      auto* relationship = Add<CRelationship>(usesType, parent, "uses");
      ASSERT_NE(relationship, nullptr);
      relationship->SetTargetOid(oid);
      relationships.push_back(relationship);
    }
  }
  // The walk's answers, taken before any target is set.
  std::vector<CInstance*> expected;
  for (CRelationship* relationship : relationships)
    expected.push_back(root->FindByOid(relationship->GetTargetOid()));
  record->ResolveReferences();
  for (std::size_t i = 0; i < relationships.size(); ++i) {
    EXPECT_EQ(relationships[i]->GetTarget(), expected[i]) << i;
    EXPECT_EQ(relationships[i]->GetTargetOid(), stored[i / 2]) << i;
  }
  EXPECT_EQ(relationships[0]->GetTarget()->GetName(), "a1");
  EXPECT_EQ(relationships[8]->GetTarget(), nullptr);
}

}  // namespace
}  // namespace zarn::testing
