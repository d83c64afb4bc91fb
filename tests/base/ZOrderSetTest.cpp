/*
 * Checks that a set of object pointers yields its items by ascending signed key, and items of
 * equal key in the order they were inserted. Tests insert with true as the second argument and
 * walk from GetMinNode, where NextInOrder returns the current item and moves the position on. The
 * set stores bare pointers, so the items have to outlive it.
 */
#include "base/ZOrderSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zarn {
namespace {

// A drawable as the set sees it: an object with a z-order key.
struct Drawn : CObject, IZOrderKeyed {
  Drawn(int key, char name) : key(key), name(name) {}
  int GetZOrderKey() const override { return key; }
  int key;
  char name;
};

std::string DrawingOrder(const CZOrderSet& set) {
  std::string names;
  // The loop has no step of its own: NextInOrder takes pos by reference and leaves it null after
  // the last item.
  for (CTreeNode* pos = set.GetMinNode(); pos;)
    names += dynamic_cast<Drawn*>(set.NextInOrder(pos))->name;
  return names;
}

TEST(ZOrderSet, DrawsAscendingKeysAndEqualKeysInCollectionOrder) {
  Drawn a(5, 'a'), b(-3, 'b'), c(5, 'c'), d(0, 'd'), e(-3, 'e'), f(7, 'f');
  CZOrderSet set;
  for (Drawn* x : {&a, &b, &c, &d, &e, &f}) ASSERT_NE(set.Insert(x, true), nullptr);
  EXPECT_EQ(DrawingOrder(set), "bedacf");
  EXPECT_EQ(set.GetCount(), 6);
}

TEST(ZOrderSet, EqualKeysKeepCollectionOrderThroughRebalancing) {
  // Collected in about key order, as a paint collects: runs of equal keys, rebuilt many times.
  std::vector<Drawn> items;
  // Every seventh item gets the key of the run before it: item 10 has 10 / 7 - 1 = 0 and must come
  // after items 0 to 6 that share key 0, though items of key 1 were inserted earlier.
  for (int i = 0; i < 300; ++i) items.emplace_back(i / 7 - (i % 7 == 3 ? 1 : 0), char(i));
  CZOrderSet set;
  // Addresses are taken only once the vector is full, because a growing vector moves its elements.
  for (Drawn& x : items) ASSERT_NE(set.Insert(&x, true), nullptr);
  std::vector<const Drawn*> expected;
  for (const Drawn& x : items) expected.push_back(&x);
  std::stable_sort(expected.begin(), expected.end(),
                   [](const Drawn* a, const Drawn* b) { return a->key < b->key; });
  std::vector<const Drawn*> drawn;
  for (CTreeNode* pos = set.GetMinNode(); pos;)
    drawn.push_back(dynamic_cast<Drawn*>(set.NextInOrder(pos)));
  EXPECT_EQ(drawn, expected);
  // Only the key is compared, since Find may stop at another item of equal key. Item 150 has key
  // 150 / 7 - 1 = 20, the same as item 140.
  const CTreeNode* found = set.Find(&items[150]);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(dynamic_cast<Drawn*>(found->item)->key, items[150].key);
}

TEST(ZOrderSet, KeysCompareSignedAndWholly) {
  // A difference of the keys would overflow here.
  Drawn low(-2000000000, 'l'), high(2000000000, 'h');
  CZOrderSet set;
  EXPECT_EQ(set.Compare(&low, &high), -1);
  EXPECT_EQ(set.Compare(&high, &low), 1);
  EXPECT_EQ(set.Compare(&low, &low), 0);
}

TEST(ZOrderSet, OwnsNothing) {
  auto* kept = new Drawn(1, 'k');
  {
    CZOrderSet set;
    set.Insert(kept, true);
  }
  // Reading the item after the set's destructor has run shows that the destructor left it alive;
  // the test deletes it itself.
  EXPECT_EQ(kept->name, 'k');
  delete kept;
}

TEST(ZOrderSet, AnItemWithoutAKeyOrdersAsZero) {
  Drawn below(-1, 'b'), above(1, 'a');
  // A plain CObject does not implement IZOrderKeyed. It has to land between keys -1 and 1, and the
  // insertion order differs from the expected order so that it cannot give the result by chance.
  CObject plain;
  CZOrderSet set;
  set.Insert(&above, true);
  set.Insert(&plain, true);
  set.Insert(&below, true);
  CTreeNode* pos = set.GetMinNode();
  EXPECT_EQ(set.NextInOrder(pos), &below);
  EXPECT_EQ(set.NextInOrder(pos), &plain);
  EXPECT_EQ(set.NextInOrder(pos), &above);
}

}  // namespace
}  // namespace zarn
