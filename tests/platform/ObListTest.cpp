/*
 * Checks CObList, a linked list of CObject pointers that is walked and edited through POSITION
 * values. Most tests put the fixture's objects into the list and compare the ids met on a walk
 * with the expected order. Tracked notes its id in a vector when it is destroyed, which tells the
 * operations that merely forget their elements from DeleteMembers, which deletes them.
 */
#include "platform/ObList.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarn {
namespace {

struct Tracked : CObject {
  // Without a vector the destructor records nothing; with one, the vector has to outlive the
  // object.
  Tracked(int id, std::vector<int>* deaths = nullptr) : id(id), deaths(deaths) {}
  ~Tracked() override {
    if (deaths) deaths->push_back(id);
  }
  int id;
  std::vector<int>* deaths;
};

std::vector<int> Ids(const CObList& list) {
  std::vector<int> ids;
  // GetNext returns the element at pos and moves pos on, to null after the last one. The cast is
  // unchecked, so the list may hold only Tracked objects.
  for (POSITION pos = list.GetHeadPosition(); pos;)
    ids.push_back(static_cast<Tracked*>(list.GetNext(pos))->id);
  return ids;
}

std::vector<int> IdsBackwards(const CObList& list) {
  std::vector<int> ids;
  // Walks the backward links, which a faulty insertion could break while the forward order still
  // looked right.
  for (POSITION pos = list.GetTailPosition(); pos;)
    ids.push_back(static_cast<Tracked*>(list.GetPrev(pos))->id);
  return ids;
}

class ObListTest : public ::testing::Test {
 protected:
  // Plain members, not heap objects: the list must not delete them.
  Tracked a{1}, b{2}, c{3}, d{4};
  CObList list;
};

TEST_F(ObListTest, PositionsStayValidWhileOthersComeAndGo) {
  POSITION pb = list.AddTail(&b);
  POSITION pc = list.AddTail(&c);
  list.AddHead(&a);
  list.InsertAfter(pc, &d);
  list.RemoveAt(pc);
  EXPECT_EQ(list.GetAt(pb), &b);
  list.InsertBefore(pb, &c);
  // The steps give 1 2 3, then 1 2 3 4 with d after c, then 1 2 4 once c is removed, and finally 1
  // 3 2 4 with c back in front of b. pb serves throughout.
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 3, 2, 4}));
  EXPECT_EQ(IdsBackwards(list), (std::vector<int>{4, 2, 3, 1}));
  EXPECT_EQ(list.GetCount(), 4);
  // Uses a copy, since GetNext changes the position it is given and pb should keep naming b.
  POSITION next = pb;
  EXPECT_EQ(list.GetNext(next), &b);
  EXPECT_EQ(list.GetAt(next), &d);
}

TEST_F(ObListTest, NullInsertionPointsMeanTheEnds) {
  list.AddTail(&b);
  // A null position means the head for InsertBefore and the tail for InsertAfter.
  list.InsertBefore(nullptr, &a);
  list.InsertAfter(nullptr, &c);
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 2, 3}));
}

TEST_F(ObListTest, HeadAndTailRemovalGiveTheElements) {
  for (CObject* o : {&a, &b, &c}) list.AddTail(o);
  EXPECT_EQ(list.RemoveHead(), &a);
  EXPECT_EQ(list.RemoveTail(), &c);
  EXPECT_EQ(list.GetHead(), &b);
  EXPECT_EQ(list.GetTail(), &b);
  EXPECT_EQ(list.RemoveHead(), &b);
  EXPECT_TRUE(list.IsEmpty());
  EXPECT_EQ(list.GetHeadPosition(), nullptr);
  EXPECT_EQ(list.GetTailPosition(), nullptr);
}

TEST_F(ObListTest, FindAndFindIndex) {
  for (CObject* o : {&a, &b, &a, &c}) list.AddTail(o);
  POSITION first = list.Find(&a);
  EXPECT_EQ(first, list.GetHeadPosition());
  // The search starts after the given position, not at it; otherwise it would find the first a
  // again instead of the one at index 2.
  POSITION second = list.Find(&a, first);
  EXPECT_EQ(second, list.FindIndex(2));
  EXPECT_EQ(list.Find(&a, second), nullptr);
  EXPECT_EQ(list.Find(&d), nullptr);
  EXPECT_EQ(list.GetAt(list.FindIndex(3)), &c);
  EXPECT_EQ(list.FindIndex(4), nullptr);
  EXPECT_EQ(list.FindIndex(-1), nullptr);
}

TEST_F(ObListTest, SetAtReplacesInPlace) {
  POSITION pos = list.AddTail(&a);
  list.SetAt(pos, &d);
  // GetAt gives a reference to the stored pointer here, so assigning to it replaces the element.
  list.GetAt(pos) = &c;
  EXPECT_EQ(Ids(list), (std::vector<int>{3}));
}

TEST_F(ObListTest, PositionsThatNameNoElementOfThisListAreRefused) {
  CObList other;
  // This position is live, but in the other list, so a null check would not be enough to refuse
  // it.
  POSITION foreign = other.AddTail(&a);
  // GetNext takes its position by reference and cannot be handed a bare nullptr.
  POSITION none = nullptr;
  EXPECT_THROW(list.GetAt(nullptr), CInvalidArgException);
  EXPECT_THROW(list.GetNext(none), CInvalidArgException);
  EXPECT_THROW(list.RemoveAt(foreign), CInvalidArgException);
  EXPECT_THROW(list.InsertAfter(foreign, &b), CInvalidArgException);
  EXPECT_THROW(list.SetAt(foreign, &b), CInvalidArgException);
  EXPECT_THROW(list.RemoveHead(), CInvalidArgException);
  EXPECT_THROW(list.RemoveTail(), CInvalidArgException);
  EXPECT_THROW(list.GetHead(), CInvalidArgException);
  EXPECT_TRUE(list.IsEmpty());
  // The refused calls must leave the list that owns the position untouched as well.
  EXPECT_EQ(other.GetAt(foreign), &a);
}

TEST_F(ObListTest, IsValidPositionKnowsOnlyLiveElementsOfThisList) {
  CObList other;
  POSITION foreign = other.AddTail(&a);
  POSITION kept = list.AddTail(&b);
  POSITION gone = list.AddTail(&c);
  list.RemoveAt(gone);
  EXPECT_TRUE(list.IsValidPosition(kept));
  EXPECT_FALSE(list.IsValidPosition(foreign));
  EXPECT_FALSE(list.IsValidPosition(nullptr));
}

TEST_F(ObListTest, RemoveAllForgetsWithoutDeleting) {
  std::vector<int> deaths;
  Tracked x(7, &deaths);
  list.AddTail(&x);
  list.RemoveAll();
  EXPECT_TRUE(list.IsEmpty());
  // Checked while x is still alive, so an entry could only come from the list deleting it.
  EXPECT_TRUE(deaths.empty());
}

TEST(ObListHelpers, AddTailNoThrowAppends) {
  CObList list;
  Tracked a(1), b(2);
  list.AddTail(&a);
  POSITION pos = AddTailNoThrow(list, &b);
  ASSERT_NE(pos, nullptr);
  EXPECT_EQ(list.GetTailPosition(), pos);
  EXPECT_EQ(Ids(list), (std::vector<int>{1, 2}));
}

// A member whose destructor looks at the list it was in.
struct Watcher : Tracked {
  Watcher(int id, std::vector<int>* deaths, CObList* list) : Tracked(id, deaths), list(list) {}
  // Runs before the Tracked part records the death, and asks the list whether it still holds this
  // object.
  ~Watcher() override { stillListed = list->Find(this) != nullptr; }
  CObList* list;
  // Static because the object is gone by the time the test reads the answer.
  static inline bool stillListed = false;
};

TEST(ObListHelpers, DeleteMembersDeletesInListOrderAndUnlistsFirst) {
  std::vector<int> deaths;
  CObList list;
  // DeleteMembers deletes what it finds, so these must come from new, unlike the fixture's
  // members.
  list.AddTail(new Tracked(2, &deaths));
  list.AddTail(new Watcher(1, &deaths, &list));
  list.AddTail(new Tracked(3, &deaths));
  DeleteMembers(list);
  EXPECT_EQ(deaths, (std::vector<int>{2, 1, 3}));
  EXPECT_FALSE(Watcher::stillListed);
  EXPECT_TRUE(list.IsEmpty());
}

}  // namespace
}  // namespace zarn
