/*
 * Checks how collections of object pointers are ordered against each other and how a list of such
 * collections treats equal ones. The fixture supplies four objects with known address order, and
 * Collection puts some of them into a tree that doesn't own them.
 */
#include "base/ObjectList.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

namespace zarn {
namespace {

class ObjectListTest : public ::testing::Test {
 protected:
  // A collection as the document makes it: by address, no ownership, rebalancing.
  std::unique_ptr<CTree> Collection(std::initializer_list<CObject*> members) {
    auto tree = std::make_unique<CTree>(false, false, true);
    for (CObject* member : members) tree->Insert(member, true);
    return tree;
  }

  // Members are compared by address, and elements of one array have ascending addresses, so the
  // expected signs hold on every run.
  CObject members[4];  // ascending addresses
  CObject *a = &members[0], *b = &members[1], *c = &members[2], *d = &members[3];
  CObjectList list{false};
};

TEST_F(ObjectListTest, ComparesMemberByMemberInInsertionOrder) {
  struct Case {
    std::initializer_list<CObject*> left, right;
    int expected;
  };
  const Case cases[] = {
      {{a, b}, {a, b, c}, -1},  // the shorter comes first
      {{a, b, c}, {a, b}, 1},
      {{}, {}, 0},
      {{}, {a}, -1},
      {{a, b}, {a, b}, 0},
      {{a, d}, {a, b, c}, 1},   // the first difference decides, not the length
      {{b, a}, {a, b}, 1},      // insertion order, not address order
      {{c}, {d}, -1},
  };
  // For {a, d} against {a, b, c} the first members are equal and d lies above b, so the answer is
  // 1 although the left side is shorter.
  for (const Case& test : cases) {
    auto left = Collection(test.left);
    auto right = Collection(test.right);
    EXPECT_EQ(list.Compare(left.get(), right.get()), test.expected);
  }
}

TEST_F(ObjectListTest, RefusesAnEqualCollectionUnlessDuplicatesAreAllowed) {
  auto first = Collection({a, b});
  auto same = Collection({a, b});
  auto other = Collection({b});
  EXPECT_NE(list.Insert(first.get(), true), nullptr);
  EXPECT_EQ(list.Insert(same.get(), true), nullptr);
  EXPECT_NE(list.Insert(other.get(), true), nullptr);
  // The search goes by content: asking with the refused collection finds the equal one stored
  // before it.
  EXPECT_EQ(list.Find(same.get())->item, first.get());

  CObjectList duplicates(true);
  duplicates.Insert(first.get(), true);
  EXPECT_NE(duplicates.Insert(same.get(), true), nullptr);
  EXPECT_EQ(duplicates.GetCount(), 2);
}

}  // namespace
}  // namespace zarn
