// The ordered search tree under the model's tables and sets: a binary tree ordered by a virtual
// comparison, with a doubly linked insertion-order list through the same nodes.
#pragma once

#include "platform/Object.h"

namespace zarn {

// One item of a CTree. Node addresses stay fixed while the node is in the tree, so callers keep
// node pointers as positions.
struct CTreeNode {
  CObject* item = nullptr;
  CTreeNode* left = nullptr;
  CTreeNode* right = nullptr;
  CTreeNode* parent = nullptr;
  CTreeNode* prev = nullptr;  // insertion order
  CTreeNode* next = nullptr;  // insertion order
  int key = 0;                // the item's key in a tree ordered by one (CTree::ItemKey)
};

// An ordered binary search tree of CObject pointers. Subclasses define the order by overriding
// Compare; the default orders by address. Depending on its flags the tree refuses items that
// compare equal to one it holds, deletes its items when they leave it, and, when an insertion
// lands too deep, rebuilds balanced the smallest lopsided part above the new node (the whole
// tree when no part is). Equal items (when allowed) keep their insertion order in the tree. An
// owning tree must not hold the same object twice.
class CTree : public CObject {
 public:
  enum : int { kAllowDuplicates = 1, kOwnsItems = 2, kRebalance = 4, kOrderedByKey = 8 };

  // Inline: every instance holds a tree, and a large project's read makes them by the hundred
  // thousand.
  CTree(bool allowDuplicates, bool ownsItems, bool rebalance)
      : flags_((allowDuplicates ? kAllowDuplicates : 0) | (ownsItems ? kOwnsItems : 0) |
               (rebalance ? kRebalance : 0)) {}
  ~CTree() override;
  CTree(const CTree&) = delete;
  CTree& operator=(const CTree&) = delete;

  // The order of the tree: -1 when a comes before b, 0 when they are equal, 1 when after. A
  // tree ordered by key compares the items' keys.
  virtual int Compare(const CObject* a, const CObject* b) const;

  // Places item in the search tree and in the insertion list (at its end when append is true,
  // at its front otherwise). Null, with nothing changed, for a null item, a refused duplicate
  // or a failed allocation; a refused item stays the caller's, even in an owning tree.
  CTreeNode* Insert(CObject* item, bool append);
  // The node whose item compares equal to key (with duplicates, the first met on the way down
  // from the root); null when there is none or key is null.
  CTreeNode* Find(const CObject* key) const;
  // Unlinks and frees node. Returns its item, or null after deleting it in an owning tree.
  CObject* RemoveNode(CTreeNode* node);
  // Empties the tree; an owning tree deletes its items in ascending order first.
  void RemoveAll();
  // Rebuilds the whole search tree balanced; insertions into a rebalancing tree rebuild the
  // part they need themselves.
  void Rebalance();

  int GetCount() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  bool AllowsDuplicates() const { return (flags_ & kAllowDuplicates) != 0; }
  bool OwnsItems() const { return (flags_ & kOwnsItems) != 0; }
  bool Rebalances() const { return (flags_ & kRebalance) != 0; }
  bool IsOrderedByKey() const { return (flags_ & kOrderedByKey) != 0; }

  CTreeNode* GetRoot() const { return root_; }

  // Walks in ascending order.
  CTreeNode* GetMinNode() const;
  CTreeNode* GetMaxNode() const;
  // The item at position; position moves to its in-order successor (predecessor), null past
  // the end. A null position gives null.
  CObject* NextInOrder(CTreeNode*& position) const;
  CObject* PrevInOrder(CTreeNode*& position) const;

  // Walks in insertion order.
  CTreeNode* GetFirstPosition() const { return first_; }
  CTreeNode* GetLastPosition() const { return last_; }
  // The item at position; position moves to the next (previous) node in insertion order.
  CObject* GetNext(CTreeNode*& position) const;
  CObject* GetPrev(CTreeNode*& position) const;

 protected:
  // A tree ordered by the integer key ItemKey gives each item: the key is read once, when the
  // item goes in, and kept in its node, so searches compare integers (the key must not change
  // while the item is in the tree).
  struct OrderedByKey {};
  CTree(bool allowDuplicates, bool ownsItems, bool rebalance, OrderedByKey);
  virtual int ItemKey(const CObject* item) const;

  // Insert, except that a failed allocation throws std::bad_alloc instead of answering null.
  CTreeNode* InsertOrThrow(CObject* item, bool append);

 private:
  void LinkInsertionOrder(CTreeNode* node, bool append);
  void RebuildAbove(CTreeNode* node, int depth, int limit);
  void RebuildSubtree(CTreeNode* top, int size);
  static void Flatten(CTreeNode** link);
  static CTreeNode* BuildBalanced(CTreeNode*& next, int n, bool ascending, CTreeNode* parent);

  int count_ = 0;
  CTreeNode* root_ = nullptr;
  int flags_ = 0;
  CTreeNode* first_ = nullptr;
  CTreeNode* last_ = nullptr;
};

}  // namespace zarn
