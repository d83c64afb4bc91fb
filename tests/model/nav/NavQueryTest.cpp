// Navigation queries: the orders of every step kind over a small tree and its relationships,
// nested paths and alternatives with their filters and recursion, the expansion bound,
// snapshots, taking over a walk, and walks that scripts interrupt by changing the model.
#include "model/nav/NavQuery.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/NamedObList.h"
#include "base/ObjectList.h"
#include "base/Tree.h"
#include "model/InstanceFixture.h"

namespace zarn {
namespace {

using testing::InstanceFixture;
using testing::TinyRelationship;
using Names = std::vector<std::string>;

std::string NameOf(const CObject* result) {
  const CInstance* instance = AsLiveInstance(result);
  return instance ? instance->GetName() : "?";
}

// What Next hands out from where the query stands to its end.
Names Drain(CNavQuery& query) {
  // Next hands out the result that was already computed and then computes the one after it, so the
  // names begin with what GetResult shows at the moment of the call.
  Names names;
  while (CObject* result = query.Next()) names.push_back(NameOf(result));
  return names;
}

Names Walk(nav_step_kind_t kind, CInstance* start, const CMetaType* filter = nullptr,
           const CNamedObList* nested = nullptr, const CMetaType* relationshipType = nullptr,
           const CTree* collection = nullptr) {
  CNavQuery query;
  query.Restart(kind, start, filter, nested, relationshipType, collection);
  return Drain(query);
}

// Appends a step to a computed relationship's list, which owns it.
void AddStep(CNamedObList& list, nav_step_kind_t kind, const CMetaType* filter = nullptr,
             const CNamedObList* nested = nullptr, const CMetaType* relationshipType = nullptr) {
  // The step keeps a pointer to the nested list and not a copy, so two lists may refer to each
  // other and be filled afterwards, which the recursive tests rely on. The nested list must
  // therefore outlive its use by a query.
  list.AddTail(new CNavStepSpec(kind, filter, nested, relationshipType, nullptr));
}

// The tree: root with a (A), b (B, derived from A), c (A); a with a1 (A), a2 (B); c with c1
// (B), c2 (A); c2 with c21 (A).
class NavQueryTest : public InstanceFixture {
 protected:
  NavQueryTest() {
    typeA = &model.AddType("A", OBJECT);
    typeB = &model.AddType("B", OBJECT, typeA);
    root = project.get();
    root->SetName("root");
    a = Named(typeA, root, "a");
    b = Named(typeB, root, "b");
    c = Named(typeA, root, "c");
    a1 = Named(typeA, a, "a1");
    a2 = Named(typeB, a, "a2");
    c1 = Named(typeB, c, "c1");
    c2 = Named(typeA, c, "c2");
    c21 = Named(typeA, c2, "c21");
  }

  CInstance* Named(CMetaType* type, CInstance* parent, const char* name) {
    CInstance* instance = Add(type, parent);
    instance->SetName(name);
    return instance;
  }

  // Takes instance out of its parent's children and frees it, as a purge after a delete does.
  static void Free(CInstance* instance) {
    // Needs an instance that is still linked to a parent, so it cannot be used for the root. The
    // entry is taken out before the delete, or the parent's list would keep a pointer to freed
    // memory.
    CInstance* parent = instance->GetParent();
    parent->RemoveAt(parent->Find(instance));
    delete instance;
  }

  CMetaType* typeA = nullptr;
  CMetaType* typeB = nullptr;
  CInstance* root = nullptr;
  CInstance *a = nullptr, *b = nullptr, *c = nullptr;
  CInstance *a1 = nullptr, *a2 = nullptr, *c1 = nullptr, *c2 = nullptr, *c21 = nullptr;
};

TEST(NavStepKeywordTest, KnowsChildParentAndSourceExactly) {
  struct Case {
    const char* word;
    bool known;
    nav_step_kind_t kind;
  };
  const Case cases[] = {
      {"child", true, NAV_CHILDREN},     {"parent", true, NAV_PARENT},
      {"source", true, NAV_SOURCES},     {"Child", false, NAV_TARGETS},
      {"children", false, NAV_TARGETS},  {"", false, NAV_TARGETS},
      {"sources", false, NAV_TARGETS},   {"inverse", false, NAV_TARGETS},
  };
  for (const Case& test : cases) {
    // The kind is set before the call to a value that no known word gives, so the check also
    // proves that an unknown word leaves the caller's variable alone.
    nav_step_kind_t kind = NAV_TARGETS;
    EXPECT_EQ(ParseNavStepKeyword(test.word, kind), test.known) << test.word;
    EXPECT_EQ(kind, test.kind) << test.word;
  }
}

// A path runs its steps nested: the results of one step are the starts of the next. From root the
// first step gives a, b and c; a then gives a1 and a2, b nothing, and c gives c1 and c2. A third
// level leaves c21 alone, since c2 is the one grandchild with a child. Alternatives run from the
// same start, one after the other.
TEST_F(NavQueryTest, StepsPathsAndAlternativesGiveTheirResultsInOrder) {
  CNamedObList twoLevels("cc", 0);
  AddStep(twoLevels, NAV_CHILDREN);
  AddStep(twoLevels, NAV_CHILDREN);
  CNamedObList threeLevels("ccc", 0);
  for (int i = 0; i < 3; ++i) AddStep(threeLevels, NAV_CHILDREN);
  CNamedObList childrenThenGrandchildren("c|cc", 1);
  AddStep(childrenThenGrandchildren, NAV_CHILDREN);
  AddStep(childrenThenGrandchildren, NAV_PATH, nullptr, &twoLevels);
  // D = alternatives [children, path [children, D]]: the whole subtree below the start.
  CNamedObList subtree("D", 1);
  // Each list needs the address of the other, so both are declared before the steps are added. The
  // order is not breadth-first: from root come a, b, c, then the whole subtree of a (a1, a2), then
  // that of c (c1, c2, c21). A child of a1 would come before c1.
  CNamedObList childThenSubtree("P", 0);
  AddStep(subtree, NAV_CHILDREN);
  AddStep(subtree, NAV_PATH, nullptr, &childThenSubtree);
  AddStep(childThenSubtree, NAV_CHILDREN);
  AddStep(childThenSubtree, NAV_ALTERNATIVES, nullptr, &subtree);
  CNamedObList siblings("pc", 0);
  AddStep(siblings, NAV_PARENT);
  AddStep(siblings, NAV_CHILDREN);
  CNamedObList children("c", 0);
  AddStep(children, NAV_CHILDREN);
  // The filter sits on the second step, so it judges the results of the nested path and not the
  // starts. From a and c come a1, a2, c1 and c2, of which a2 and c1 are of type B.
  CNamedObList childrenThenFilteredChildren("c,c:B", 0);
  AddStep(childrenThenFilteredChildren, NAV_CHILDREN);
  AddStep(childrenThenFilteredChildren, NAV_PATH, typeB, &children);
  CNamedObList empty("none", 0);

  struct Case {
    const char* what;
    nav_step_kind_t kind;
    CInstance* start;
    const CMetaType* filter;
    const CNamedObList* nested;
    Names expected;
  };
  // A filter given to the query applies to final results and leaves the steps on the way alone: a
  // and c are not of type B, yet their children a2 and c1 are reached. A missing list, an empty
  // list and an unknown kind give no result and no failure.
  const Case cases[] = {
      {"children", NAV_CHILDREN, root, nullptr, nullptr, {"a", "b", "c"}},
      {"children of type B", NAV_CHILDREN, root, typeB, nullptr, {"b"}},
      {"children of type A or derived", NAV_CHILDREN, root, typeA, nullptr, {"a", "b", "c"}},
      {"children of a leaf", NAV_CHILDREN, c21, nullptr, nullptr, {}},
      {"parent", NAV_PARENT, a1, nullptr, nullptr, {"a"}},
      {"parent of the root", NAV_PARENT, root, nullptr, nullptr, {}},
      {"parent of the wrong type", NAV_PARENT, a1, typeB, nullptr, {}},
      {"path of two", NAV_PATH, root, nullptr, &twoLevels, {"a1", "a2", "c1", "c2"}},
      {"path of three", NAV_PATH, root, nullptr, &threeLevels, {"c21"}},
      {"path filtered at the query", NAV_PATH, root, typeB, &twoLevels, {"a2", "c1"}},
      {"alternatives with a path",
       NAV_ALTERNATIVES,
       root,
       nullptr,
       &childrenThenGrandchildren,
       {"a", "b", "c", "a1", "a2", "c1", "c2"}},
      {"recursive computed relationship",
       NAV_ALTERNATIVES,
       root,
       nullptr,
       &subtree,
       {"a", "b", "c", "a1", "a2", "c1", "c2", "c21"}},
      {"recursion filtered at the query",
       NAV_ALTERNATIVES,
       root,
       typeB,
       &subtree,
       {"b", "a2", "c1"}},
      {"parent then children", NAV_PATH, a1, nullptr, &siblings, {"a1", "a2"}},
      {"nested path with its own filter",
       NAV_PATH,
       root,
       nullptr,
       &childrenThenFilteredChildren,
       {"a2", "c1"}},
      {"empty path", NAV_PATH, root, nullptr, &empty, {}},
      {"empty alternatives", NAV_ALTERNATIVES, root, nullptr, &empty, {}},
      {"path without a list", NAV_PATH, root, nullptr, nullptr, {}},
      {"no kind", static_cast<nav_step_kind_t>(9), root, nullptr, nullptr, {}},
  };
  for (const Case& test : cases)
    EXPECT_EQ(Walk(test.kind, test.start, test.filter, test.nested), test.expected) << test.what;
}

TEST_F(NavQueryTest, RestartBeginsAgainAndGivesTheFirstResult) {
  CNavQuery query;
  EXPECT_FALSE(query.HasResult());
  EXPECT_EQ(query.Next(), nullptr);
  // Restart computes the first result at once and returns it without handing it out, so the first
  // Next gives c1 again and GetResult is then already at c2.
  EXPECT_EQ(query.Restart(NAV_CHILDREN, c, nullptr, nullptr, nullptr, nullptr), c1);
  EXPECT_EQ(query.Next(), c1);
  EXPECT_EQ(query.GetResult(), c2);
  EXPECT_EQ(query.Restart(NAV_CHILDREN, root, nullptr, nullptr, nullptr, nullptr), a);
  EXPECT_EQ(Drain(query), (Names{"a", "b", "c"}));
  EXPECT_EQ(query.GetTopStep(), nullptr);
}

// HasResult is more than a getter. Draining leaves the snapshot mode on, and the HasResult call
// that finds no result switches it off, so the order of the two mode checks around it matters.
TEST_F(NavQueryTest, AQueryWithoutResultIsResetByTheTest) {
  CNavQuery query;
  query.Restart(NAV_CHILDREN, root, nullptr, nullptr, nullptr, nullptr);
  query.RunToSnapshot();
  query.Rewind();
  Drain(query);
  EXPECT_TRUE(query.IsSnapshotMode());
  EXPECT_FALSE(query.HasResult());
  EXPECT_FALSE(query.IsSnapshotMode());
  EXPECT_EQ(query.GetSnapshotIndex(), -1);
  EXPECT_TRUE(query.GetSnapshot().empty());
  EXPECT_EQ(query.GetBottomStep(), nullptr);
}

// --- Relationships ---------------------------------------------------------------------------

class NavRelationshipTest : public NavQueryTest {
 protected:
  NavRelationshipTest() {
    derivedType = &AdoptType<testing::TinyRelationshipType>("UsesMore", RELATIONSHIP,
                                                           relationshipType);
    unusedType = &AdoptType<testing::TinyRelationshipType>("Unused", RELATIONSHIP);
    x = Named(thingType, root, "x");
    y = Named(thingType, root, "y");
    z = Named(thingType, root, "z");
  }

  TinyRelationship* Link(CMetaType* type, CInstance* source, CInstance* target) {
    // The target's entry is added right after the relationship, so without further changes sources
    // appear in the order of the Link calls. A null target has no place for an entry, which gives
    // a relationship that points nowhere.
    TinyRelationship* relationship = AddRelationship(type, source, target);
    if (target) {
      EXPECT_TRUE(target->AddReferrer(relationship));
    }
    return relationship;
  }

  CMetaType* derivedType = nullptr;
  CMetaType* unusedType = nullptr;
  CInstance *x = nullptr, *y = nullptr, *z = nullptr;
};

// Relationship types are compared exactly, unlike the filter on results: the link of derivedType
// to a is missing from the walk for relationshipType, while the filter for A accepts b of the
// derived type B. The relationship without a target is passed over and the walk goes on to z.
TEST_F(NavRelationshipTest, TargetsAreThoseOfChildRelationshipsOfExactlyTheType) {
  Link(relationshipType, x, y);
  Link(derivedType, x, a);
  Link(relationshipType, x, nullptr);
  Link(relationshipType, x, z);
  Link(relationshipType, x, b);
  TinyRelationship* closed = Link(remoteType, x, c);  // its project's record is gone
  TinyRelationship* open = Link(remoteType, x, a1);
  open->linkedDocument = root;

  EXPECT_EQ(Walk(NAV_TARGETS, x, nullptr, nullptr, relationshipType), (Names{"y", "z", "b"}));
  EXPECT_EQ(Walk(NAV_TARGETS, x, typeA, nullptr, relationshipType), (Names{"b"}));
  EXPECT_EQ(Walk(NAV_TARGETS, x, nullptr, nullptr, derivedType), (Names{"a"}));
  EXPECT_EQ(Walk(NAV_TARGETS, x, nullptr, nullptr, remoteType), (Names{"a1"}));
  closed->linkedDocument = root;
  EXPECT_EQ(Walk(NAV_TARGETS, x, nullptr, nullptr, remoteType), (Names{"c", "a1"}));

  CNavQuery query;
  EXPECT_EQ(query.Restart(NAV_TARGETS, x, nullptr, nullptr, unusedType, nullptr), nullptr);
  EXPECT_FALSE(query.HasResult());
}

TEST_F(NavRelationshipTest, SourcesFollowTheOrderTheReferrersWereFirstAdded) {
  TinyRelationship* fromZ = Link(relationshipType, z, y);
  Link(derivedType, x, y);
  Link(relationshipType, x, y);
  Link(relationshipType, a, x);
  y->RemoveReferrer(fromZ);
  fromZ->target = nullptr;

  // x appears twice because two relationships lead from it to y; sources are counted per
  // relationship and duplicates stay. The typed walk keeps one, as the other is of derivedType.
  EXPECT_EQ(Walk(NAV_SOURCES, y), (Names{"x", "x"}));
  EXPECT_EQ(Walk(NAV_TYPED_SOURCES, y, nullptr, nullptr, relationshipType), (Names{"x"}));
  // Pointing at y again re-activates the first entry, which keeps its place.
  fromZ->target = y;
  EXPECT_TRUE(y->AddReferrer(fromZ));
  EXPECT_EQ(Walk(NAV_TYPED_SOURCES, y, nullptr, nullptr, relationshipType), (Names{"z", "x"}));
  EXPECT_EQ(Walk(NAV_SOURCES, y, typeA), (Names{}));
  EXPECT_EQ(Walk(NAV_TYPED_SOURCES, y, nullptr, nullptr, unusedType), (Names{}));
  EXPECT_EQ(Walk(NAV_SOURCES, z), (Names{}));
}

TEST_F(NavRelationshipTest, ACollectionGivesItsMembersInInsertionOrder) {
  CTree collection(false, false, true);
  // The second argument picks the end: true appends and false puts in front. After c and a are
  // appended, b goes before them, which gives b, c, a.
  EXPECT_NE(collection.Insert(c, true), nullptr);
  EXPECT_NE(collection.Insert(a, true), nullptr);
  EXPECT_NE(collection.Insert(b, false), nullptr);
  EXPECT_EQ(Walk(NAV_COLLECTION, nullptr, nullptr, nullptr, nullptr, &collection),
            (Names{"b", "c", "a"}));
  EXPECT_EQ(Walk(NAV_COLLECTION, nullptr, typeB, nullptr, nullptr, &collection),
            (Names{"b"}));

  CTree empty(false, false, true);
  CNavQuery query;
  EXPECT_EQ(query.Restart(NAV_COLLECTION, nullptr, nullptr, nullptr, nullptr, &empty), nullptr);
  EXPECT_FALSE(query.HasResult());
}

// The document vouches for its collections; members of a collection of collections are
// handed out only while it does.
class VouchingCheck final : public INavCollectionCheck {
 public:
  // The check is one shared setting. The constructor installs this object and keeps the previous
  // check, and the destructor puts that back, so nested checks must end in reverse order.
  // previous_ is declared last, so the list is already constructed when the object is installed.
  VouchingCheck() : previous_(SetNavCollectionCheck(this)) {}
  ~VouchingCheck() override { SetNavCollectionCheck(previous_); }
  bool IsLiveCollection(const CObject* object) const override {
    for (const CObject* live : collections)
      if (live == object) return true;
    return false;
  }
  std::vector<const CObject*> collections;

 private:
  const INavCollectionCheck* previous_;
};

TEST_F(NavRelationshipTest, MembersOfACollectionOfCollectionsNeedTheDocumentsWord) {
  CTree first(false, false, true), second(false, false, true);
  first.Insert(a, true);
  second.Insert(b, true);
  CObjectList collections(false);
  collections.Insert(&second, true);
  collections.Insert(&first, true);

  EXPECT_TRUE(Walk(NAV_COLLECTION, nullptr, nullptr, nullptr, nullptr, &collections).empty());
  VouchingCheck check;
  check.collections = {&first, &second};
  // The results are compared by pointer, since a collection is no live instance and NameOf would
  // show a question mark. For the same reason a type filter lets none of them through.
  CNavQuery query;
  EXPECT_EQ(query.Restart(NAV_COLLECTION, nullptr, nullptr, nullptr, nullptr, &collections),
            &second);
  EXPECT_EQ(query.Next(), &second);
  EXPECT_EQ(query.Next(), &first);
  EXPECT_EQ(query.Next(), nullptr);
  EXPECT_EQ(AsLiveInstance(&first), nullptr);
  EXPECT_TRUE(Walk(NAV_COLLECTION, nullptr, typeA, nullptr, nullptr, &collections).empty());
}

// --- The expansion bound ----------------------------------------------------------------------

TEST_F(NavRelationshipTest, ARecursionAlongACycleOfRelationshipsEndsAtTheBound) {
  Link(relationshipType, x, y);
  Link(relationshipType, y, x);
  // D = alternatives [targets, path [targets, D]]: every level is two expansions deep.
  CNamedObList reach("Reach", 1);
  CNamedObList further("Further", 0);
  AddStep(reach, NAV_TARGETS, nullptr, nullptr, relationshipType);
  AddStep(reach, NAV_PATH, nullptr, &further);
  AddStep(further, NAV_TARGETS, nullptr, nullptr, relationshipType);
  AddStep(further, NAV_ALTERNATIVES, nullptr, &reach);

  CNavQuery query;
  query.Restart(NAV_ALTERNATIVES, x, nullptr, &reach, nullptr, nullptr);
  const Names names = Drain(query);
  EXPECT_TRUE(query.ReachedDepthBound());
  // Each level gives one target and costs two expansions, the alternatives and the path, so the
  // walk yields half as many names as the bound. The first target from x is y, and the names then
  // take turns.
  ASSERT_EQ(names.size(), static_cast<std::size_t>(CNavQuery::kMaxExpansionDepth / 2));
  for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], i % 2 ? "x" : "y") << i;
  EXPECT_FALSE(query.HasResult());
}

TEST_F(NavQueryTest, AComputedRelationshipThatBeginsWithItselfEnds) {
  // E = alternatives [F], F = path [E, children]: E expands F, which expands E, forever.
  CNamedObList e("E", 1);
  CNamedObList f("F", 0);
  AddStep(e, NAV_PATH, nullptr, &f);
  AddStep(f, NAV_ALTERNATIVES, nullptr, &e);
  AddStep(f, NAV_CHILDREN);
  CNavQuery query;
  // F has to finish E before its children step gets a start, so no result is ever produced. The
  // expansion runs up to the bound inside Restart, which therefore returns null with the flag
  // already set.
  EXPECT_EQ(query.Restart(NAV_ALTERNATIVES, root, nullptr, &e, nullptr, nullptr), nullptr);
  EXPECT_TRUE(query.ReachedDepthBound());
  EXPECT_FALSE(query.HasResult());
}

TEST_F(NavQueryTest, ADeepLegitimateRecursionIsWalkedWhole) {
  CNamedObList subtree("D", 1);
  CNamedObList childThenSubtree("P", 0);
  AddStep(subtree, NAV_CHILDREN);
  AddStep(subtree, NAV_PATH, nullptr, &childThenSubtree);
  AddStep(childThenSubtree, NAV_CHILDREN);
  AddStep(childThenSubtree, NAV_ALTERNATIVES, nullptr, &subtree);
  // The deepest tree there can be; each level is two expansions deep, still below the bound.
  int depthOfStart = 0;
  // c21 has the three ancestors c2, c and root, so the count is 3 and kMaxDepth - 3 levels can
  // still be added below it. As a chain with one child per level it gives one result per level.
  for (CInstance* above = c21->GetParent(); above; above = above->GetParent()) ++depthOfStart;
  const int levels = CInstance::kMaxDepth - depthOfStart;
  ASSERT_LT(2 * levels, CNavQuery::kMaxExpansionDepth);
  CInstance* parent = c21;
  for (int level = 0; level < levels; ++level) parent = Add(thingType, parent);

  CNavQuery query;
  query.Restart(NAV_ALTERNATIVES, c21, nullptr, &subtree, nullptr, nullptr);
  EXPECT_EQ(Drain(query).size(), static_cast<std::size_t>(levels));
  EXPECT_FALSE(query.ReachedDepthBound());
}

// --- Snapshots and taking over a walk ---------------------------------------------------------

TEST_F(NavQueryTest, ASnapshotHoldsTheCurrentAndAllLaterResults) {
  CNamedObList twoLevels("cc", 0);
  AddStep(twoLevels, NAV_CHILDREN);
  AddStep(twoLevels, NAV_CHILDREN);
  CNavQuery query;
  query.Restart(NAV_PATH, root, nullptr, &twoLevels, nullptr, nullptr);
  EXPECT_EQ(query.Next(), a1);
  // a1 was handed out already, so the snapshot starts with the current result a2. The vector
  // belongs to the query and may be reordered through the pointer; until Rewind there is no
  // current result, and the steps are gone.
  std::vector<CObject*>* snapshot = query.RunToSnapshot();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(*snapshot, (std::vector<CObject*>{a2, c1, c2}));
  EXPECT_TRUE(query.IsSnapshotMode());
  EXPECT_EQ(query.GetResult(), nullptr);
  EXPECT_EQ(query.GetTopStep(), nullptr);

  std::swap((*snapshot)[0], (*snapshot)[2]);  // as a sort by the document would
  query.Rewind();
  EXPECT_EQ(query.GetResult(), c2);
  // The index is that of the entry to be loaded next: Rewind has made entry 0 current, so it is 1.
  // At the end it returns to -1 and the entries are dropped, so the snapshot cannot be walked a
  // second time.
  EXPECT_EQ(query.GetSnapshotIndex(), 1);
  EXPECT_EQ(Drain(query), (Names{"c2", "c1", "a2"}));
  EXPECT_EQ(query.GetSnapshotIndex(), -1);
  EXPECT_TRUE(query.GetSnapshot().empty());
}

TEST_F(NavQueryTest, ASecondSnapshotKeepsWhatTheFirstHadLeft) {
  CNavQuery query;
  query.Restart(NAV_CHILDREN, root, nullptr, nullptr, nullptr, nullptr);
  query.RunToSnapshot();
  query.Rewind();
  EXPECT_EQ(query.Next(), a);
  std::vector<CObject*>* snapshot = query.RunToSnapshot();
  ASSERT_NE(snapshot, nullptr);
  EXPECT_EQ(*snapshot, (std::vector<CObject*>{b, c}));
}

TEST_F(NavQueryTest, RewindWithoutSnapshotDoesNothing) {
  CNavQuery query;
  query.Restart(NAV_CHILDREN, root, nullptr, nullptr, nullptr, nullptr);
  query.Next();
  query.Rewind();
  EXPECT_EQ(query.GetResult(), b);
  CNavQuery empty;
  empty.Restart(NAV_CHILDREN, c21, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(empty.RunToSnapshot(), nullptr);
  empty.Rewind();
  EXPECT_EQ(empty.GetResult(), nullptr);
  EXPECT_FALSE(empty.HasResult());
}

TEST_F(NavQueryTest, RestartFromGoesOnFromTheOtherQuerysCurrentResult) {
  CNamedObList subtree("D", 1);
  CNamedObList childThenSubtree("P", 0);
  AddStep(subtree, NAV_CHILDREN);
  AddStep(subtree, NAV_PATH, nullptr, &childThenSubtree);
  AddStep(childThenSubtree, NAV_CHILDREN);
  AddStep(childThenSubtree, NAV_ALTERNATIVES, nullptr, &subtree);
  CNavQuery query;
  query.Restart(NAV_ALTERNATIVES, root, nullptr, &subtree, nullptr, nullptr);
  for (int i = 0; i < 4; ++i) query.Next();  // a, b, c, a1: now inside the recursion

  CNavQuery count;
  // The copy takes over the position inside the nested steps as well as the current result. Both
  // queries then move on their own: draining count leaves query at a2.
  EXPECT_EQ(count.RestartFrom(query), a2);
  EXPECT_EQ(Drain(count), (Names{"a2", "c1", "c2", "c21"}));
  EXPECT_EQ(query.GetResult(), a2);
  EXPECT_EQ(Drain(query), (Names{"a2", "c1", "c2", "c21"}));

  CNavQuery sorted;
  sorted.Restart(NAV_CHILDREN, root, nullptr, nullptr, nullptr, nullptr);
  sorted.RunToSnapshot();
  sorted.Rewind();
  sorted.Next();
  CNavQuery rest;
  rest.RestartFrom(sorted);
  EXPECT_TRUE(rest.IsSnapshotMode());
  EXPECT_EQ(Drain(rest), (Names{"b", "c"}));
  EXPECT_EQ(sorted.GetResult(), b);
}

// --- Walks that scripts interrupt -------------------------------------------------------------

TEST_F(NavQueryTest, FreedInstancesAreNeverHandedOut) {
  CNavQuery query;
  query.Restart(NAV_CHILDREN, root, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(query.Next(), a);
  // b became the current result when a was handed out, so Next has to test a result again at the
  // moment it hands it out and not just when it was computed.
  Free(b);  // the current result
  Free(c);  // the one after it
  EXPECT_EQ(query.Next(), nullptr);
  EXPECT_FALSE(query.HasResult());
}

TEST_F(NavQueryTest, AWalkGoesOnPastASubtreeFreedUnderIt) {
  CNamedObList twoLevels("cc", 0);
  AddStep(twoLevels, NAV_CHILDREN);
  AddStep(twoLevels, NAV_CHILDREN);
  CNavQuery query;
  EXPECT_EQ(query.Restart(NAV_PATH, root, nullptr, &twoLevels, nullptr, nullptr), a1);
  // Frees a together with a1, the current result, and a2. The inner step ends with its start gone,
  // and the outer step goes on to b, which has no children, and then to c.
  Free(a);  // the start of the running step, with both its children
  EXPECT_EQ(Drain(query), (Names{"c1", "c2"}));
}

TEST_F(NavQueryTest, InstancesBeingDeletedAreSkippedExceptInsideTheirOwnSubtree) {
  CNavQuery query;
  query.Restart(NAV_CHILDREN, root, nullptr, nullptr, nullptr, nullptr);
  // The document marks a deleted subtree and parks its top, unlinked, until the next purge.
  for (CInstance* dying : {c, c1, c2, c21}) dying->NotifyDeleted();
  root->RemoveAt(root->Find(c));
  std::unique_ptr<CInstance> parked(c);
  EXPECT_EQ(Drain(query), (Names{"a", "b"}));

  b->NotifyDeleted();  // marked, not yet unlinked: its delete handler is running
  EXPECT_EQ(Walk(NAV_CHILDREN, root), (Names{"a"}));
  // From the marked c the marked children are given, and from c21 its marked parent c2, so code
  // running for a deleted instance can still move about in its subtree. Seen from the live root,
  // the marked b is skipped although it is still linked.
  EXPECT_EQ(Walk(NAV_CHILDREN, c), (Names{"c1", "c2"}));
  EXPECT_EQ(Walk(NAV_PARENT, c21), (Names{"c2"}));
}

TEST_F(NavQueryTest, ReorderedChildrenKeepTheWalkOnLiveInstances) {
  CNavQuery query;
  query.Restart(NAV_CHILDREN, root, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(query.Next(), a);
  root->RemoveAt(root->Find(b));  // moved to the end of the list
  root->AddTail(b);
  root->RemoveAt(root->Find(a));
  root->AddHead(a);
  // The list is now a, c, b. Going on from the new place of b would lose c, and starting over
  // would repeat a; the walk gives b once, then c.
  EXPECT_EQ(Drain(query), (Names{"b", "c"}));
}

TEST_F(NavRelationshipTest, ASourceWalkEndsWhenItsStartIsDeleted) {
  Link(relationshipType, x, y);
  Link(relationshipType, z, y);
  Link(relationshipType, a, y);
  CNavQuery query;
  EXPECT_EQ(query.Restart(NAV_SOURCES, y, nullptr, nullptr, nullptr, nullptr), x);
  EXPECT_EQ(query.Next(), x);
  y->NotifyDeleted();  // forgets every referrer
  // z was computed before the entries were forgotten and is still alive, so it is handed out. a
  // was not computed yet and is lost. The last Next runs after y is freed, so it may not touch the
  // start.
  EXPECT_EQ(query.Next(), z);
  Free(y);
  EXPECT_EQ(query.Next(), nullptr);
}

TEST_F(NavRelationshipTest, ARetargetedOrFreedRelationshipGivesNoSource) {
  TinyRelationship* fromX = Link(relationshipType, x, y);
  TinyRelationship* fromZ = Link(relationshipType, z, y);
  Link(relationshipType, a, y);
  CNavQuery query;
  query.Restart(NAV_TYPED_SOURCES, y, nullptr, nullptr, relationshipType, nullptr);
  y->RemoveReferrer(fromZ);  // re-targeted
  fromZ->target = c;
  Free(fromX);
  EXPECT_EQ(Drain(query), (Names{"x", "a"}));  // x was computed before its relationship went
}

TEST_F(NavRelationshipTest, ACollectionWalkSkipsMembersFreedDuringIt) {
  CTree collection(false, false, true);
  for (CInstance* member : {a, b, c}) collection.Insert(member, true);
  CNavQuery query;
  query.Restart(NAV_COLLECTION, nullptr, nullptr, nullptr, nullptr, &collection);
  EXPECT_EQ(query.Next(), a);
  collection.RemoveNode(collection.Find(b));  // the document forgets a purged member
  Free(b);
  EXPECT_EQ(Drain(query), (Names{"c"}));
}

TEST_F(NavQueryTest, ASnapshotSkipsInstancesFreedAfterItWasTaken) {
  CNavQuery query;
  query.Restart(NAV_CHILDREN, root, nullptr, nullptr, nullptr, nullptr);
  query.RunToSnapshot();
  Free(a);
  // The snapshot was taken with a in it, so Rewind passes over the freed instance and stops at b.
  // Freeing c afterwards shows that later entries are tested when their turn comes.
  query.Rewind();
  EXPECT_EQ(query.GetResult(), b);
  Free(c);
  EXPECT_EQ(Drain(query), (Names{"b"}));
}

}  // namespace
}  // namespace zarn
