/*
 * Checks a set of object pointers kept in ascending address order, where a lookup answers the
 * index of a hit or, for a miss, the complement of the index to insert at. The fixture takes its
 * pointers from one array, so a higher array index means a higher address and expected orders can
 * be written out by hand. gtest builds a new fixture object per test, so each test starts from an
 * empty set.
 */
#include "base/SortedPtrSet.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarn {
namespace {

class SortedPtrSetTest : public ::testing::Test {
 protected:
  std::vector<CObject*> Elements() const {
    std::vector<CObject*> elements;
    for (int i = 0; i < set.GetSize(); ++i) elements.push_back(set[i]);
    return elements;
  }

  CObject objects[6];  // ascending addresses
  CSortedPtrSet set{2};
};

TEST_F(SortedPtrSetTest, FindOnAnEmptySetIsMinusOne) { EXPECT_EQ(set.Find(&objects[0]), -1); }

TEST_F(SortedPtrSetTest, AMissAnswersTheComplementOfTheInsertionIndex) {
  for (int i : {1, 2, 3}) set.Add(&objects[i]);  // "10, 20, 30"
  struct Case {
    int probe, expected;
  };
  // ~i is -i - 1, which keeps a miss at index 0 apart from a hit there: object 0 would go at 0 and
  // gives -1, object 4 would go at 3 and gives -4.
  for (Case test : {Case{0, -1}, Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{4, -4}}) {
    EXPECT_EQ(set.Find(&objects[test.probe]), test.expected) << test.probe;
  }
  set.RemoveAt(2);  // {10, 20}: 25 would go at index 2
  EXPECT_EQ(set.Find(&objects[3]), -3);
}

TEST_F(SortedPtrSetTest, AddKeepsAddressOrderAndRefusesDuplicates) {
  for (int i : {4, 0, 5, 2}) set.Add(&objects[i]);
  EXPECT_EQ(set.Add(&objects[3]), 2);
  EXPECT_EQ(set.Add(&objects[4]), 3);  // present: its index, nothing added
  EXPECT_EQ(Elements(),
            (std::vector<CObject*>{&objects[0], &objects[2], &objects[3], &objects[4], &objects[5]}));
}

TEST_F(SortedPtrSetTest, GetPrevWalksBackwardsAndRefusesIndexesOutside) {
  for (int i : {0, 1, 2}) set.Add(&objects[i]);
  std::vector<CObject*> backwards;
  // GetPrev moves the index down itself, so the loop has no step; it ends at -1.
  for (int index = set.GetSize() - 1; index >= 0;) backwards.push_back(set.GetPrev(index));
  EXPECT_EQ(backwards, (std::vector<CObject*>{&objects[2], &objects[1], &objects[0]}));
  int outside = 3;
  EXPECT_THROW(set.GetPrev(outside), CInvalidArgException);
  outside = -1;
  EXPECT_THROW(set.GetPrev(outside), CInvalidArgException);
  EXPECT_EQ(outside, -1);
  EXPECT_THROW(set.GetAt(3), CInvalidArgException);
}

TEST_F(SortedPtrSetTest, RemoveLastTakesTheHighestAddress) {
  EXPECT_EQ(set.RemoveLast(), nullptr);
  for (int i : {3, 5, 1}) set.Add(&objects[i]);
  EXPECT_EQ(set.RemoveLast(), &objects[5]);
  EXPECT_EQ(set.RemoveLast(), &objects[3]);
  EXPECT_EQ(set.GetSize(), 1);
}

TEST_F(SortedPtrSetTest, RemoveAtTakesARangeAndRefusesOneOutside) {
  for (int i = 0; i < 6; ++i) set.Add(&objects[i]);
  set.RemoveAt(1, 3);
  EXPECT_EQ(Elements(), (std::vector<CObject*>{&objects[0], &objects[4], &objects[5]}));
  // Index 2 exists among the three left, but two elements from there would reach index 3.
  EXPECT_THROW(set.RemoveAt(2, 2), CInvalidArgException);
  EXPECT_THROW(set.RemoveAt(-1), CInvalidArgException);
  EXPECT_THROW(set.RemoveAt(0, -1), CInvalidArgException);
  EXPECT_EQ(set.GetSize(), 3);
  set.FreeExtra();
  EXPECT_EQ(set.Find(&objects[4]), 1);
  set.RemoveAll();
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(set.Add(&objects[2]), 0);
}

}  // namespace
}  // namespace zarn
