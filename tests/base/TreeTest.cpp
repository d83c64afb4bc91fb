/*
 * Tests a binary search tree whose nodes are also linked in a list, so the same items can be
 * walked in key order or in insertion order. Its three constructor flags decide whether equal
 * items are accepted, whether the tree deletes its items, and whether an insertion that lands too
 * deep triggers a partial rebuild. Helpers print a tree's shape as text, gather its walks as key
 * lists and check its parent links; the tests compare these with shapes worked out by hand, with a
 * small model of the rebuild, and with a plain vector that mirrors the list through random inserts
 * and removals.
 */
#include "base/Tree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zarn {
namespace {

// An item with a key to order by and a serial that tells equal keys apart.
struct Item : CObject {
  Item(int key, int serial = 0, std::vector<int>* deaths = nullptr)
      : key(key), serial(serial), deaths(deaths) {}
  // Notes the key of each dying item, so a test can see what a tree deletes and in which order.
  // The vector has to outlive the items that point to it.
  ~Item() override {
    if (deaths) deaths->push_back(key);
  }
  int key;
  int serial;
  std::vector<int>* deaths;
};

// Orders by key alone, so two items with the same key count as equal whatever their serials. The
// casts need each item in the tree to be an Item.
class KeyTree : public CTree {
 public:
  KeyTree(bool duplicates, bool owns, bool rebalance) : CTree(duplicates, owns, rebalance) {}
  int Compare(const CObject* a, const CObject* b) const override {
    int x = static_cast<const Item*>(a)->key;
    int y = static_cast<const Item*>(b)->key;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
};

int KeyOf(const CTreeNode* node) { return static_cast<const Item*>(node->item)->key; }

// The tree's shape as "key(left,right)", "-" for an empty side, leaves bare.
std::string Shape(const CTreeNode* node) {
  if (!node) return "-";
  std::string text = std::to_string(KeyOf(node));
  if (node->left || node->right) text += "(" + Shape(node->left) + "," + Shape(node->right) + ")";
  return text;
}

// Counts links, not nodes: an empty tree is -1, a single node 0, a chain of 100 nodes 99.
int Height(const CTreeNode* node) {
  if (!node) return -1;
  return 1 + std::max(Height(node->left), Height(node->right));
}

// Checks that every child's parent link names its parent; returns the number of nodes.
int CheckParents(const CTreeNode* node, const CTreeNode* parent) {
  if (!node) return 0;
  EXPECT_EQ(node->parent, parent);
  return 1 + CheckParents(node->left, node) + CheckParents(node->right, node);
}

// NextInOrder hands back the item at pos and moves pos to the following node, null after the last,
// which is why the loop has no step. The three walks below work alike.
std::vector<int> Ascending(const CTree& tree) {
  std::vector<int> keys;
  for (CTreeNode* pos = tree.GetMinNode(); pos;)
    keys.push_back(static_cast<Item*>(tree.NextInOrder(pos))->key);
  return keys;
}

std::vector<int> Descending(const CTree& tree) {
  std::vector<int> keys;
  for (CTreeNode* pos = tree.GetMaxNode(); pos;)
    keys.push_back(static_cast<Item*>(tree.PrevInOrder(pos))->key);
  return keys;
}

std::vector<int> InsertionOrder(const CTree& tree) {
  std::vector<int> keys;
  for (CTreeNode* pos = tree.GetFirstPosition(); pos;)
    keys.push_back(static_cast<Item*>(tree.GetNext(pos))->key);
  return keys;
}

std::vector<int> ReverseInsertionOrder(const CTree& tree) {
  std::vector<int> keys;
  for (CTreeNode* pos = tree.GetLastPosition(); pos;)
    keys.push_back(static_cast<Item*>(tree.GetPrev(pos))->key);
  return keys;
}

std::vector<int> Range(int from, int to) {
  std::vector<int> keys;
  for (int k = from; k <= to; ++k) keys.push_back(k);
  return keys;
}

TEST(Tree, SortedInsertionIntoARebalancingTreeStaysShallow) {
  KeyTree tree(false, true, true);
  for (int k = 1; k <= 100; ++k) ASSERT_NE(tree.Insert(new Item(k), true), nullptr);
  // A hundred takes seven binary digits, so the allowed depth is 2 + 7 = 9.
  EXPECT_LE(Height(tree.GetRoot()), 9);
  EXPECT_EQ(CheckParents(tree.GetRoot(), nullptr), 100);
  EXPECT_EQ(Ascending(tree), Range(1, 100));
  EXPECT_EQ(InsertionOrder(tree), Range(1, 100));
  EXPECT_EQ(tree.GetCount(), 100);
}

TEST(Tree, SortedInsertionWithoutRebalancingMakesAChain) {
  KeyTree tree(false, true, false);
  for (int k = 1; k <= 100; ++k) tree.Insert(new Item(k), true);
  EXPECT_EQ(Height(tree.GetRoot()), 99);
  EXPECT_EQ(Ascending(tree), Range(1, 100));
}

TEST(Tree, TheSeventhSortedInsertionRebuildsOnlyTheLopsidedTail) {
  KeyTree tree(false, true, true);
  for (int k = 0; k <= 5; ++k) tree.Insert(new Item(k), true);
  EXPECT_EQ(Shape(tree.GetRoot()), "0(-,1(-,2(-,3(-,4(-,5)))))");  // depth 5 is within 2 + 3
  // Seven nodes still allow depth 5, as 7 has three binary digits, but 6 lands at depth 6 and sets
  // off a rebuild. Going up from it, node 5 does not qualify: its child 6 holds 1 of 2 nodes,
  // which is 0.5.
  tree.Insert(new Item(6), true);
  // 4 is the lowest node whose child on the path holds more than 0.6 of its nodes (2 of 3).
  EXPECT_EQ(Shape(tree.GetRoot()), "0(-,1(-,2(-,3(-,5(4,6)))))");
  EXPECT_EQ(CheckParents(tree.GetRoot(), nullptr), 7);
}

TEST(Tree, RebuildingAChainOfFiveLeavesTwoNodeChainsOnBothSides) {
  KeyTree tree(false, true, false);
  for (int k = 0; k <= 4; ++k) tree.Insert(new Item(k), true);
  // The middle of 0 to 4 is at (5 - 1) / 2 = 2. The two keys before it, met from 2 downwards,
  // become the chain 1, 0 on the left; 3, 4 stay a chain on the right.
  tree.Rebalance();
  EXPECT_EQ(Shape(tree.GetRoot()), "2(1(0,-),3(-,4))");
  CheckParents(tree.GetRoot(), nullptr);
}

// The shape a chain of keys (listed from its head; ascending when it runs right) takes when it
// is split as a rebuild splits it: the node at (n - 1) / 2 from the head is the root, the nodes
// before it, reversed, form its other side, the rest stay on the chain's side; parts of one or
// two nodes stay chains.
std::string SplitShape(const std::vector<int>& chain, bool ascending) {
  const int n = int(chain.size());
  if (n == 0) return "-";
  const std::string head = std::to_string(chain[0]);
  if (n == 1) return head;
  const std::string second = std::to_string(chain[1]);
  if (n == 2) return head + (ascending ? "(-," + second + ")" : "(" + second + ",-)");
  // Rounding down puts the extra node of an even chain after the root: four nodes give one before
  // it and two after.
  const int before = (n - 1) / 2;
  // These are the nodes before the root, read backwards: for {0, 1, 2, 3, 4} that is {1, 0}. This
  // part runs the other way from its head, hence the flipped direction.
  const std::string other =
      SplitShape(std::vector<int>(chain.rend() - before, chain.rend()), !ascending);
  const std::string own =
      SplitShape(std::vector<int>(chain.begin() + before + 1, chain.end()), ascending);
  // Nodes before the root hold smaller keys in an ascending chain and larger ones in a descending
  // chain, so the side they print on swaps.
  return std::to_string(chain[before]) + "(" + (ascending ? other + "," + own : own + "," + other) +
         ")";
}

TEST(Tree, ARebuiltChainOfAnyLengthIsSplitAtItsMiddles) {
  for (int n = 1; n <= 130; ++n) {
    KeyTree tree(false, true, false);
    for (int k = 0; k < n; ++k) tree.Insert(new Item(k), true);
    tree.Rebalance();
    ASSERT_EQ(Shape(tree.GetRoot()), SplitShape(Range(0, n - 1), true)) << n << " nodes";
    ASSERT_EQ(CheckParents(tree.GetRoot(), nullptr), n);
  }
}

TEST(Tree, RebuildDependsOnlyOnTheItemsNotOnTheShapeBefore) {
  const std::vector<std::vector<int>> orders = {
      {0, 1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1, 0}, {3, 1, 5, 0, 2, 4, 6},
      {0, 6, 1, 5, 2, 4, 3}, {4, 2, 6, 0, 3, 1, 5}};
  // The same seven keys arrive sorted, reversed, balanced from the start, zig-zagged and mixed.
  for (const auto& order : orders) {
    KeyTree tree(false, true, false);
    for (int k : order) tree.Insert(new Item(k), true);
    tree.Rebalance();
    EXPECT_EQ(Shape(tree.GetRoot()), "3(1(0,2),5(4,6))");
    CheckParents(tree.GetRoot(), nullptr);
    EXPECT_EQ(InsertionOrder(tree), order);
  }
}

// The deepest node an insertion may leave behind: 2 + the binary digits of the count.
int DepthLimit(int count) { return 2 + static_cast<int>(std::bit_width(unsigned(count))); }

// What is wrong with the tree, or "" when its parent links match its child links, it holds count
// nodes, no node lies deeper than the limit, and an ascending walk is sorted with equal keys in
// the order they were inserted.
std::string Defect(const CTree& tree) {
  // Upward walks end at a null parent, so a root that still names one would let them run on.
  if (tree.GetRoot() && tree.GetRoot()->parent) return "the root has a parent";
  int nodes = 0;
  int deepest = 0;
  // Preorder with an explicit stack of (node, depth).
  std::vector<std::pair<const CTreeNode*, int>> stack;
  if (tree.GetRoot()) stack.emplace_back(tree.GetRoot(), 0);
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    ++nodes;
    deepest = std::max(deepest, depth);
    for (const CTreeNode* child : {node->left, node->right}) {
      if (!child) continue;
      if (child->parent != node) return "the parent link of " + std::to_string(KeyOf(child));
      stack.emplace_back(child, depth + 1);
    }
  }
  if (nodes != tree.GetCount()) return "count " + std::to_string(tree.GetCount());
  if (deepest > DepthLimit(nodes)) return "a node " + std::to_string(deepest) + " links deep";
  const Item* previous = nullptr;
  for (CTreeNode* pos = tree.GetMinNode(); pos;) {
    const auto* item = static_cast<const Item*>(tree.NextInOrder(pos));
    // Serials have to grow with insertion time for this to hold; the caller uses its loop index.
    if (previous && (previous->key > item->key ||
                     (previous->key == item->key && previous->serial > item->serial)))
      return "the walk puts " + std::to_string(previous->key) + " before " +
             std::to_string(item->key);
    previous = item;
  }
  return "";
}

std::vector<int> ZigZag(int n) {  // smallest, largest, next smallest, next largest, ...
  std::vector<int> keys;
  // For n = 5 this gives 0, 4, 1, 3, 2; where low and high meet, the middle key goes in once.
  for (int low = 0, high = n - 1; low <= high; ++low, --high) {
    keys.push_back(low);
    if (low != high) keys.push_back(high);
  }
  return keys;
}

std::vector<int> Shuffled(int n) {
  std::vector<int> keys = Range(0, n - 1);
  std::shuffle(keys.begin(), keys.end(), std::mt19937(2024));
  return keys;
}

std::vector<int> Repeated(int n) {  // ascending, each key three times, with a random key between
  std::vector<int> keys;
  std::mt19937 random(77);
  // Each round adds four keys, so the result is n rounded up to a multiple of four. The random
  // keys below 200 fall among the triples' keys, which run up to 374 for n = 1500.
  for (int i = 0; int(keys.size()) < n; ++i) {
    keys.insert(keys.end(), {i, i, i});
    keys.push_back(int(random() % 200));
  }
  return keys;
}

TEST(Tree, EveryInsertionOrderLeavesAWholeShallowTree) {
  constexpr int kItems = 1500;
  std::vector<int> descending = Range(0, kItems - 1);
  std::reverse(descending.begin(), descending.end());
  const std::vector<std::pair<const char*, std::vector<int>>> orders = {
      {"ascending", Range(0, kItems - 1)}, {"descending", descending},
      {"zig-zag", ZigZag(kItems)},         {"random", Shuffled(kItems)},
      {"with duplicates", Repeated(kItems)}};
  for (const auto& [name, keys] : orders) {
    SCOPED_TRACE(name);
    // The tree does not own the items: the unique_ptrs delete them, and an owning tree would do so
    // a second time.
    KeyTree tree(true, false, true);
    std::vector<std::unique_ptr<Item>> items;
    for (size_t i = 0; i < keys.size(); ++i) {
      items.push_back(std::make_unique<Item>(keys[i], int(i)));
      ASSERT_NE(tree.Insert(items.back().get(), true), nullptr);
      ASSERT_EQ(Defect(tree), "") << "after inserting " << keys[i] << " at " << i;
    }
    EXPECT_EQ(InsertionOrder(tree), keys);
    for (const auto& item : items) {
      CTreeNode* found = tree.Find(item.get());
      ASSERT_NE(found, nullptr);
      // With duplicates Find may meet another item of the same key, so the key is compared, not
      // the pointer.
      EXPECT_EQ(KeyOf(found), item->key);
    }
  }
}

TEST(Tree, ARefusedDuplicateChangesNothingAndStaysTheCallers) {
  std::vector<int> deaths;
  // Lives outside the tree's scope, since a refused item stays with the caller even when the tree
  // owns the ones it accepts.
  Item* refused = new Item(2, 1, &deaths);
  {
    KeyTree tree(false, true, true);
    for (int k : {3, 2, 5}) tree.Insert(new Item(k, 0, &deaths), true);
    std::string before = Shape(tree.GetRoot());
    EXPECT_EQ(tree.Insert(refused, true), nullptr);
    EXPECT_EQ(tree.Insert(refused, false), nullptr);
    EXPECT_EQ(tree.GetCount(), 3);
    EXPECT_EQ(Shape(tree.GetRoot()), before);
    EXPECT_EQ(InsertionOrder(tree), (std::vector<int>{3, 2, 5}));
    EXPECT_EQ(ReverseInsertionOrder(tree), (std::vector<int>{5, 2, 3}));
    EXPECT_TRUE(deaths.empty());
    EXPECT_EQ(static_cast<Item*>(tree.Find(refused)->item)->serial, 0);
  }
  // The tree's destructor deletes in key order, not in the insertion order 3, 2, 5. A second 2
  // would appear here had the tree kept or deleted the refused item.
  EXPECT_EQ(deaths, (std::vector<int>{2, 3, 5}));
  delete refused;
}

TEST(Tree, EqualItemsWalkInInsertionOrderAndFindMeetsTheUpperMiddleAfterARebuild) {
  KeyTree tree(true, true, true);
  for (int serial = 0; serial < 7; ++serial) tree.Insert(new Item(9, serial), true);
  std::vector<int> serials;
  for (CTreeNode* pos = tree.GetMinNode(); pos;)
    serials.push_back(static_cast<Item*>(tree.NextInOrder(pos))->serial);
  EXPECT_EQ(serials, Range(0, 6));
  Item probe(9);
  // Seven equal items form a right chain; the seventh rebuilds only its tail, the root stays.
  EXPECT_EQ(static_cast<Item*>(tree.Find(&probe)->item)->serial, 0);
  tree.Rebalance();  // the whole chain, around its middle
  // Item (7 - 1) / 2 = 3 of the chain becomes the root, and a search stops at the first equal node
  // it meets, here the root.
  EXPECT_EQ(static_cast<Item*>(tree.Find(&probe)->item)->serial, 3);
}

TEST(Tree, EqualItemsWithoutRebalancingAreFoundAtTheFirstInserted) {
  KeyTree tree(true, true, false);
  for (int serial = 0; serial < 4; ++serial) tree.Insert(new Item(9, serial), true);
  tree.Insert(new Item(1), true);
  Item probe(9);
  EXPECT_EQ(static_cast<Item*>(tree.Find(&probe)->item)->serial, 0);
}

TEST(Tree, FrontInsertionsComeOutBeforeEarlierOnesLatestFirst) {
  KeyTree tree(false, true, true);
  tree.Insert(new Item(10), true);
  tree.Insert(new Item(20), true);
  // The flag picks the end of the insertion list only; the place in the tree follows from the key.
  // Each front insertion becomes the new first, so 7 comes out before 5.
  tree.Insert(new Item(5), false);
  tree.Insert(new Item(7), false);
  tree.Insert(new Item(30), true);
  EXPECT_EQ(InsertionOrder(tree), (std::vector<int>{7, 5, 10, 20, 30}));
  EXPECT_EQ(ReverseInsertionOrder(tree), (std::vector<int>{30, 20, 10, 5, 7}));
  EXPECT_EQ(Ascending(tree), (std::vector<int>{5, 7, 10, 20, 30}));
  EXPECT_EQ(Descending(tree), (std::vector<int>{30, 20, 10, 7, 5}));
}

TEST(Tree, RemovingARootWithBothSubtreesHangsTheRightUnderTheLeftsRightmost) {
  KeyTree tree(false, false, false);
  std::vector<std::unique_ptr<Item>> items;
  for (int k : {50, 30, 70, 20, 40, 60, 80}) {
    items.push_back(std::make_unique<Item>(k));
    tree.Insert(items.back().get(), true);
  }
  Item* removed = static_cast<Item*>(tree.RemoveNode(tree.GetRoot()));
  EXPECT_EQ(removed->key, 50);
  // 30 takes the root's place, and 70 with its subtree goes below 40, the rightmost node on that
  // side. Keys right of 50 are larger than those left of it, so the order holds.
  EXPECT_EQ(Shape(tree.GetRoot()), "30(20,40(-,70(60,80)))");
  CheckParents(tree.GetRoot(), nullptr);
  EXPECT_EQ(Ascending(tree), (std::vector<int>{20, 30, 40, 60, 70, 80}));
  EXPECT_EQ(InsertionOrder(tree), (std::vector<int>{30, 70, 20, 40, 60, 80}));
  EXPECT_EQ(tree.GetCount(), 6);
}

TEST(Tree, RemovalRelinksTheInsertionListAtBothEnds) {
  KeyTree tree(false, false, false);
  Item a(1), b(2), c(3);
  CTreeNode* first = tree.Insert(&b, true);
  tree.Insert(&a, true);
  CTreeNode* last = tree.Insert(&c, true);
  // The list runs 2, 1, 3, so this takes its head and the next line its tail; key 1 then has to be
  // both ends.
  EXPECT_EQ(tree.RemoveNode(first), &b);
  EXPECT_EQ(tree.RemoveNode(last), &c);
  EXPECT_EQ(InsertionOrder(tree), (std::vector<int>{1}));
  EXPECT_EQ(tree.GetFirstPosition(), tree.GetLastPosition());
  EXPECT_EQ(tree.RemoveNode(tree.GetRoot()), &a);
  EXPECT_TRUE(tree.IsEmpty());
  EXPECT_EQ(tree.GetFirstPosition(), nullptr);
  EXPECT_EQ(tree.GetLastPosition(), nullptr);
  EXPECT_EQ(tree.GetMinNode(), nullptr);
  EXPECT_EQ(tree.GetMaxNode(), nullptr);
}

TEST(Tree, AnOwningTreeDeletesWhatItRemoves) {
  // Declared ahead of the tree and so destroyed after it: item 8 still writes here when the tree
  // deletes it at the end.
  std::vector<int> deaths;
  KeyTree tree(false, true, true);
  for (int k : {4, 1, 3, 5, 2}) tree.Insert(new Item(k, 0, &deaths), true);
  Item probe(3);
  // The item has been deleted, so there is no pointer to give back; a tree that does not own
  // returns the item instead.
  EXPECT_EQ(tree.RemoveNode(tree.Find(&probe)), nullptr);
  EXPECT_EQ(deaths, (std::vector<int>{3}));
  tree.RemoveAll();
  EXPECT_EQ(deaths, (std::vector<int>{3, 1, 2, 4, 5}));  // ascending, not insertion order
  EXPECT_EQ(tree.GetCount(), 0);
  EXPECT_EQ(tree.GetRoot(), nullptr);
  tree.Insert(new Item(8, 0, &deaths), true);
  EXPECT_EQ(InsertionOrder(tree), (std::vector<int>{8}));
}

TEST(Tree, NullKeysAndPositionsAnswerNull) {
  KeyTree tree(true, false, true);
  Item a(1);
  tree.Insert(&a, true);
  EXPECT_EQ(tree.Find(nullptr), nullptr);
  EXPECT_EQ(tree.Insert(nullptr, true), nullptr);
  EXPECT_EQ(tree.GetCount(), 1);
  CTreeNode* pos = nullptr;
  EXPECT_EQ(tree.NextInOrder(pos), nullptr);
  EXPECT_EQ(tree.PrevInOrder(pos), nullptr);
  EXPECT_EQ(tree.GetNext(pos), nullptr);
  EXPECT_EQ(tree.RemoveNode(nullptr), nullptr);
  Item missing(2);
  EXPECT_EQ(tree.Find(&missing), nullptr);
}

TEST(Tree, TheDefaultOrderComparesAddressesAsUnsignedNumbers) {
  CTree tree(false, false, true);
  // Made-up addresses that are compared and never followed. Read as signed numbers the high one
  // would be -16 and sort below the low one.
  auto* low = reinterpret_cast<CObject*>(std::uintptr_t{0x10});
  auto* high = reinterpret_cast<CObject*>(~std::uintptr_t{0} - 0xF);
  EXPECT_EQ(tree.Compare(low, high), -1);
  EXPECT_EQ(tree.Compare(high, low), 1);
  EXPECT_EQ(tree.Compare(high, high), 0);

  CObject objects[5];
  for (int i : {3, 0, 4, 1, 2}) tree.Insert(&objects[i], true);
  std::vector<CObject*> walk;
  for (CTreeNode* pos = tree.GetMinNode(); pos;) walk.push_back(tree.NextInOrder(pos));
  EXPECT_EQ(walk, (std::vector<CObject*>{&objects[0], &objects[1], &objects[2], &objects[3],
                                          &objects[4]}));
  EXPECT_EQ(tree.Find(&objects[4])->item, &objects[4]);
  EXPECT_EQ(tree.Insert(&objects[2], true), nullptr);
}

// Random inserts (front and back, with duplicates) and removals against a plain model.
TEST(Tree, RandomOperationsKeepOrderParentsAndInsertionList) {
  std::mt19937 random(12345);
  for (bool rebalance : {false, true}) {
    KeyTree tree(true, false, rebalance);
    std::vector<std::unique_ptr<Item>> items;
    std::vector<Item*> inserted;  // model of the insertion list
    for (int step = 0; step < 3000; ++step) {
      if (!inserted.empty() && random() % 4 == 0) {
        Item* victim = inserted[random() % inserted.size()];
        CTreeNode* node = nullptr;
        // Find could stop at another item of the same key, so the victim's node is looked up by
        // pointer along the list.
        for (CTreeNode* pos = tree.GetFirstPosition(); pos; pos = pos->next) {
          if (pos->item == victim) node = pos;
        }
        ASSERT_EQ(tree.RemoveNode(node), victim);
        inserted.erase(std::find(inserted.begin(), inserted.end(), victim));
      } else {
        // Fifty keys over 3000 steps make duplicates frequent, and the step as serial records the
        // order of entry.
        items.push_back(std::make_unique<Item>(int(random() % 50), step));
        bool append = random() % 3 != 0;
        CTreeNode* node = tree.Insert(items.back().get(), append);
        ASSERT_NE(node, nullptr);
        // Mirrors the list end that was picked. Position among equal keys does not depend on it:
        // the later item walks after the earlier one, as checked below.
        inserted.insert(append ? inserted.end() : inserted.begin(), items.back().get());
        // Removals leave parts deeper than the limit; a rebuild still brings the new node in.
        int depth = 0;
        for (const CTreeNode* up = node->parent; up; up = up->parent) ++depth;
        if (rebalance) {
          ASSERT_LE(depth, DepthLimit(tree.GetCount())) << "at step " << step;
        }
      }
    }
    ASSERT_EQ(tree.GetCount(), int(inserted.size()));
    EXPECT_EQ(CheckParents(tree.GetRoot(), nullptr), tree.GetCount());
    std::vector<Item*> order;
    for (CTreeNode* pos = tree.GetFirstPosition(); pos;)
      order.push_back(static_cast<Item*>(tree.GetNext(pos)));
    EXPECT_EQ(order, inserted);
    // Ascending by key; equal keys in the order they entered the tree.
    std::vector<const Item*> walk;
    for (CTreeNode* pos = tree.GetMinNode(); pos;)
      walk.push_back(static_cast<Item*>(tree.NextInOrder(pos)));
    for (size_t i = 1; i < walk.size(); ++i) {
      ASSERT_LE(walk[i - 1]->key, walk[i]->key);
      if (walk[i - 1]->key == walk[i]->key) {
        ASSERT_LT(walk[i - 1]->serial, walk[i]->serial);
      }
    }
  }
}

}  // namespace
}  // namespace zarn
