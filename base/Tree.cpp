// The ordered search tree: placement with its depth test, the balanced rebuild of a part or of
// the whole (flatten to an ascending right-linked chain, then split it at middles), removal and
// the walks.
#include "base/Tree.h"

#include <bit>
#include <cstdint>
#include <new>

#include "platform/SmallBlocks.h"

namespace zarn {
namespace {

// Nodes come from small blocks: every instance's referrer set is a tree, and a large project
// makes and frees them by the hundred thousand.
void FreeNode(CTreeNode* node) noexcept {
  node->~CTreeNode();
  FreeSmallBlock(node, sizeof(CTreeNode));
}

CTreeNode* Leftmost(CTreeNode* node) {
  if (node) {
    while (node->left) node = node->left;
  }
  return node;
}

CTreeNode* Rightmost(CTreeNode* node) {
  if (node) {
    while (node->right) node = node->right;
  }
  return node;
}

CTreeNode* Successor(CTreeNode* node) {
  if (node->right) return Leftmost(node->right);
  while (node->parent && node->parent->right == node) node = node->parent;
  return node->parent;
}

CTreeNode* Predecessor(CTreeNode* node) {
  if (node->left) return Rightmost(node->left);
  while (node->parent && node->parent->left == node) node = node->parent;
  return node->parent;
}

// The nodes of the subtree under top, counted in preorder through the parent links: no stack,
// so nothing can fail once an insertion has linked its node.
int CountNodes(const CTreeNode* top) {
  if (top == nullptr) return 0;
  int count = 0;
  const CTreeNode* node = top;
  for (;;) {
    ++count;
    if (node->left) {
      node = node->left;
    } else if (node->right) {
      node = node->right;
    } else {
      for (;;) {  // up to the nearest ancestor whose right side is still to count
        if (node == top) return count;
        const CTreeNode* up = node->parent;
        if (up->left == node && up->right) {
          node = up->right;
          break;
        }
        node = up;
      }
    }
  }
}

int CompareKeys(int x, int y) { return x < y ? -1 : (x > y ? 1 : 0); }

// The height of a part of n nodes rebuilt balanced: its deepest node lies this many links below
// the part's root.
int BalancedHeight(int n) { return static_cast<int>(std::bit_width(static_cast<unsigned>(n))) - 1; }

}  // namespace

CTree::CTree(bool allowDuplicates, bool ownsItems, bool rebalance, OrderedByKey)
    : CTree(allowDuplicates, ownsItems, rebalance) {
  flags_ |= kOrderedByKey;
}

CTree::~CTree() {
  // Most trees an instance holds (its referrers) stay empty all its life.
  if (first_ != nullptr || root_ != nullptr) RemoveAll();
}

int CTree::ItemKey(const CObject*) const { return 0; }

int CTree::Compare(const CObject* a, const CObject* b) const {
  if (IsOrderedByKey()) return CompareKeys(ItemKey(a), ItemKey(b));
  auto x = reinterpret_cast<std::uintptr_t>(a);
  auto y = reinterpret_cast<std::uintptr_t>(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

CTreeNode* CTree::Insert(CObject* item, bool append) {
  try {
    return InsertOrThrow(item, append);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

CTreeNode* CTree::InsertOrThrow(CObject* item, bool append) {
  if (item == nullptr) return nullptr;
  CTreeNode* parent = nullptr;
  CTreeNode** link = &root_;
  int depth = 0;
  const bool keyed = IsOrderedByKey();
  const int key = keyed ? ItemKey(item) : 0;
  while (*link) {
    parent = *link;
    int order = keyed ? CompareKeys(key, parent->key) : Compare(item, parent->item);
    ++depth;
    if (order < 0) {
      link = &parent->left;
    } else if (order == 0 && !AllowsDuplicates()) {
      return nullptr;
    } else {
      link = &parent->right;  // an equal item goes after those already present
    }
  }
  auto* node = new (AllocateSmallBlock(sizeof(CTreeNode))) CTreeNode;
  node->item = item;
  node->key = key;
  node->parent = parent;
  *link = node;
  LinkInsertionOrder(node, append);
  ++count_;
  // A path past about twice the ideal height means sorted input: rebuild rather than degrade.
  int limit = 2 + static_cast<int>(std::bit_width(static_cast<unsigned>(count_)));
  if (Rebalances() && depth > limit) RebuildAbove(node, depth, limit);
  return node;
}

// Rebuilds balanced the subtree of the lowest ancestor of node whose child on the path to node
// holds more than 0.6 of its nodes, or the whole tree when none does. Sorted input keeps
// lengthening one path, and rebuilding the whole tree each time would cost all n nodes every few
// insertions; the lopsided part is mostly small. The part must also bring node back within the
// limit, which after removals (never rebalanced) a lopsided part can fail to do: then a higher
// one is taken.
void CTree::RebuildAbove(CTreeNode* node, int depth, int limit) {
  int size = 1;  // the nodes under child
  for (CTreeNode *child = node, *up = node->parent; up; child = up, up = up->parent) {
    --depth;  // up's
    const int total = size + 1 + CountNodes(up->left == child ? up->right : up->left);
    const bool lopsided = 5 * std::int64_t{size} > 3 * std::int64_t{total};
    if (lopsided && depth + BalancedHeight(total) <= limit) {
      RebuildSubtree(up, total);
      return;
    }
    size = total;
  }
  Rebalance();
}

void CTree::LinkInsertionOrder(CTreeNode* node, bool append) {
  if (append) {
    node->prev = last_;
    (last_ ? last_->next : first_) = node;
    last_ = node;
  } else {
    node->next = first_;
    (first_ ? first_->prev : last_) = node;
    first_ = node;
  }
}

CTreeNode* CTree::Find(const CObject* key) const {
  if (key == nullptr) return nullptr;
  const bool keyed = IsOrderedByKey();
  const int keyOfKey = keyed ? ItemKey(key) : 0;
  CTreeNode* node = root_;
  while (node) {
    int order = keyed ? CompareKeys(keyOfKey, node->key) : Compare(key, node->item);
    if (order == 0) return node;
    node = order < 0 ? node->left : node->right;
  }
  return nullptr;
}

CObject* CTree::RemoveNode(CTreeNode* node) {
  if (node == nullptr) return nullptr;
  CTreeNode* replacement = node->right;
  if (node->left) {
    CTreeNode* hook = Rightmost(node->left);
    hook->right = node->right;
    if (node->right) node->right->parent = hook;
    replacement = node->left;
  }
  if (replacement) replacement->parent = node->parent;
  if (node->parent == nullptr) {
    root_ = replacement;
  } else if (node->parent->left == node) {
    node->parent->left = replacement;
  } else {
    node->parent->right = replacement;
  }
  (node->prev ? node->prev->next : first_) = node->next;
  (node->next ? node->next->prev : last_) = node->prev;
  --count_;
  CObject* item = node->item;
  FreeNode(node);
  if (OwnsItems()) {
    delete item;
    return nullptr;
  }
  return item;
}

void CTree::RemoveAll() {
  // Detach first, so that an item's destructor finds the tree already empty.
  CTreeNode* root = root_;
  CTreeNode* node = first_;
  root_ = first_ = last_ = nullptr;
  count_ = 0;
  if (OwnsItems()) {
    for (CTreeNode* n = Leftmost(root); n; n = Successor(n)) delete n->item;
  }
  while (node) {
    CTreeNode* next = node->next;
    FreeNode(node);
    node = next;
  }
}

void CTree::Rebalance() {
  if (root_) RebuildSubtree(root_, count_);
}

// Rebuilds the size nodes under top balanced in top's place.
void CTree::RebuildSubtree(CTreeNode* top, int size) {
  CTreeNode* parent = top->parent;
  CTreeNode** link =
      parent == nullptr ? &root_ : (parent->left == top ? &parent->left : &parent->right);
  Flatten(link);
  CTreeNode* chain = *link;
  *link = BuildBalanced(chain, size, true, parent);
}

// Turns the subtree at *link into an ascending chain through right links. Walking down the
// right spine, a node with a left subtree gives its place to that subtree's leftmost node; the
// nodes on the path back up to it follow, each trailed by its own right subtree. Parent links
// are left stale here; the rebuild sets them all.
void CTree::Flatten(CTreeNode** link) {
  while (CTreeNode* node = *link) {
    if (node->left) {
      CTreeNode* leftmost = Leftmost(node->left);
      for (CTreeNode* path = leftmost; path != node;) {
        CTreeNode* up = path->parent;  // path is up's left child
        up->left = nullptr;
        Rightmost(path)->right = up;
        path = up;
      }
      *link = leftmost;
      node = leftmost;
    }
    link = &node->right;
  }
}

// Builds balanced the n nodes that follow next on an ascending chain, moving next past them.
// The split is the chain's own: a chain of n running right (ascending) has its node at
// (n - 1) / 2 from the head as the part's root, the (n - 1) / 2 before it going left as a chain
// running the other way and the n / 2 after it right, still running right; a chain running left
// counts its middle from the largest, so n / 2 go left, still running left, and (n - 1) / 2
// right. Parts of one or two nodes stay the chains they are. Taking the nodes in one ascending
// pass builds exactly this in linear time; splitting the chain itself walks it once per level.
CTreeNode* CTree::BuildBalanced(CTreeNode*& next, int n, bool ascending, CTreeNode* parent) {
  if (n == 0) return nullptr;
  const int smaller = ascending ? (n - 1) / 2 : n / 2;
  CTreeNode* left = BuildBalanced(next, smaller, false, nullptr);
  CTreeNode* middle = next;
  next = middle->right;
  middle->parent = parent;
  middle->left = left;
  if (left) left->parent = middle;
  middle->right = BuildBalanced(next, n - 1 - smaller, true, middle);
  return middle;
}

CTreeNode* CTree::GetMinNode() const { return Leftmost(root_); }

CTreeNode* CTree::GetMaxNode() const { return Rightmost(root_); }

CObject* CTree::NextInOrder(CTreeNode*& position) const {
  if (position == nullptr) return nullptr;
  CObject* item = position->item;
  position = Successor(position);
  return item;
}

CObject* CTree::PrevInOrder(CTreeNode*& position) const {
  if (position == nullptr) return nullptr;
  CObject* item = position->item;
  position = Predecessor(position);
  return item;
}

CObject* CTree::GetNext(CTreeNode*& position) const {
  if (position == nullptr) return nullptr;
  CObject* item = position->item;
  position = position->next;
  return item;
}

CObject* CTree::GetPrev(CTreeNode*& position) const {
  if (position == nullptr) return nullptr;
  CObject* item = position->item;
  position = position->prev;
  return item;
}

}  // namespace zarn
