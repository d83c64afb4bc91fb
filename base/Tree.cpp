// The ordered search tree: placement with its depth test, the balanced rebuild (flatten to an
// ascending right-linked chain, then split chains at their middles), removal and the walks.
#include "base/Tree.h"

#include <bit>
#include <cstdint>
#include <new>

namespace zarn {
namespace {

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

}  // namespace

CTree::CTree(bool allowDuplicates, bool ownsItems, bool rebalance)
    : flags_((allowDuplicates ? kAllowDuplicates : 0) | (ownsItems ? kOwnsItems : 0) |
             (rebalance ? kRebalance : 0)) {}

CTree::~CTree() { RemoveAll(); }

int CTree::Compare(const CObject* a, const CObject* b) const {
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
  while (*link) {
    parent = *link;
    int order = Compare(item, parent->item);
    ++depth;
    if (order < 0) {
      link = &parent->left;
    } else if (order == 0 && !AllowsDuplicates()) {
      return nullptr;
    } else {
      link = &parent->right;  // an equal item goes after those already present
    }
  }
  auto* node = new CTreeNode;
  node->item = item;
  node->parent = parent;
  *link = node;
  LinkInsertionOrder(node, append);
  ++count_;
  // A path past about twice the ideal height means sorted input: rebuild rather than degrade.
  int limit = 2 + static_cast<int>(std::bit_width(static_cast<unsigned>(count_)));
  if (Rebalances() && depth > limit) Rebalance();
  return node;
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
  CTreeNode* node = root_;
  while (node) {
    int order = Compare(key, node->item);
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
  delete node;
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
    delete node;
    node = next;
  }
}

void CTree::Rebalance() {
  Flatten();
  root_ = BuildBalanced(root_, count_, true, nullptr);
}

// Turns the tree into an ascending chain through right links. Walking down the right spine,
// a node with a left subtree gives its place to that subtree's leftmost node; the nodes on the
// path back up to it follow, each trailed by its own right subtree. Parent links are left
// stale here; the rebuild sets them all.
void CTree::Flatten() {
  CTreeNode** link = &root_;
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

// Builds a balanced part from a chain of n nodes starting at head: ascending through right
// links, or descending through left links. The node at (n - 1) / 2 from the head becomes the
// part's root; the nodes before it, reversed, hang on its other side and are built by
// recursion; the rest stay a chain on the chain's own side and are split by the same loop.
// Parts of one or two nodes stay chains.
CTreeNode* CTree::BuildBalanced(CTreeNode* head, int n, bool ascending, CTreeNode* parent) {
  auto own = [ascending](CTreeNode* node) -> CTreeNode*& {
    return ascending ? node->right : node->left;
  };
  auto other = [ascending](CTreeNode* node) -> CTreeNode*& {
    return ascending ? node->left : node->right;
  };
  CTreeNode* top = nullptr;
  CTreeNode** slot = &top;
  while (n > 2) {
    int before = (n - 1) / 2;
    CTreeNode* reversed = nullptr;
    CTreeNode* node = head;
    for (int i = 0; i < before; ++i) {
      CTreeNode* next = own(node);
      own(node) = nullptr;
      other(node) = reversed;
      reversed = node;
      node = next;
    }
    CTreeNode* middle = node;
    *slot = middle;
    middle->parent = parent;
    other(middle) = BuildBalanced(reversed, before, !ascending, middle);
    head = own(middle);
    n -= before + 1;
    slot = &own(middle);
    parent = middle;
  }
  *slot = head;
  if (head) {
    head->parent = parent;
    if (n == 2) own(head)->parent = head;
  }
  return top;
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
