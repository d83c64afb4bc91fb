// The position-stable object list.
#include "platform/ObList.h"

#include <new>

#include "platform/SmallBlocks.h"

namespace zarn {

namespace {

// A doubly linked list whose nodes come from the small-block allocator and serve as the positions
// callers hold. Each node records its owning list, and Checked compares that record before a
// caller's position is used. NewNode does the linking for all insertions, and Unlink for all
// single removals. The list owns its nodes but not the elements; only DeleteMembers destroys
// those.
void FreeNode(CObListNode* node) noexcept { FreeSmallBlock(node, sizeof(CObListNode)); }

}  // namespace

CObList::~CObList() {
  if (head_ != nullptr) RemoveAll();
}

CObListNode* CObList::NewNode(CObject* element, CObListNode* prev, CObListNode* next) {
  void* block = AllocateSmallBlock(sizeof(CObListNode));
  // The block is had before any link changes, so an exception from the allocation leaves the list
  // intact. A null prev or next marks an end of the list, where head_ or tail_ is updated instead
  // of a neighbour.
  auto* node = new (block) CObListNode{next, prev, element, this};
  (prev ? prev->next : head_) = node;
  (next ? next->prev : tail_) = node;
  ++count_;
  return node;
}

CObListNode* CObList::Checked(POSITION position) const {
  // This reads the node, so the position must belong to a node that has not been removed.
  if (position == nullptr || position->owner != this) throw CInvalidArgException();
  return position;
}

POSITION CObList::AddHead(CObject* element) { return NewNode(element, nullptr, head_); }

POSITION CObList::AddTail(CObject* element) { return NewNode(element, tail_, nullptr); }

POSITION CObList::InsertBefore(POSITION position, CObject* element) {
  // A null position means the head here, but the tail in InsertAfter.
  if (position == nullptr) return AddHead(element);
  CObListNode* node = Checked(position);
  return NewNode(element, node->prev, node);
}

POSITION CObList::InsertAfter(POSITION position, CObject* element) {
  if (position == nullptr) return AddTail(element);
  CObListNode* node = Checked(position);
  return NewNode(element, node, node->next);
}

void CObList::Unlink(CObListNode* node) noexcept {
  (node->prev ? node->prev->next : head_) = node->next;
  (node->next ? node->next->prev : tail_) = node->prev;
  --count_;
  FreeNode(node);
}

void CObList::RemoveAt(POSITION position) { Unlink(Checked(position)); }

// The head and the tail are this list's own nodes: no position check is needed, only the
// empty one. A tree is freed through its lists' heads, one node an instance.
CObject* CObList::UnlinkEnd(CObListNode* end) {
  if (end == nullptr) throw CInvalidArgException();
  // Read first, because Unlink frees the node.
  CObject* element = end->data;
  Unlink(end);
  return element;
}

CObject* CObList::RemoveHead() { return UnlinkEnd(head_); }

CObject* CObList::RemoveTail() { return UnlinkEnd(tail_); }

void CObList::RemoveAll() {
  CObListNode* node = head_;
  // The list is already empty and consistent before the first node is freed.
  head_ = tail_ = nullptr;
  count_ = 0;
  while (node) {
    CObListNode* next = node->next;
    FreeNode(node);
    node = next;
  }
}

// On an empty list head_ is null and Checked throws. The reference is to the node's own slot, so
// assigning to it replaces the element.
CObject*& CObList::GetHead() { return Checked(head_)->data; }
CObject* CObList::GetHead() const { return Checked(head_)->data; }
CObject*& CObList::GetTail() { return Checked(tail_)->data; }
CObject* CObList::GetTail() const { return Checked(tail_)->data; }

CObject*& CObList::GetNext(POSITION& position) {
  CObListNode* node = Checked(position);
  // Stepping on before returning lets the caller remove the node just visited and carry on; after
  // the last node the position is null.
  position = node->next;
  return node->data;
}

CObject* CObList::GetNext(POSITION& position) const {
  CObListNode* node = Checked(position);
  position = node->next;
  return node->data;
}

CObject*& CObList::GetPrev(POSITION& position) {
  CObListNode* node = Checked(position);
  position = node->prev;
  return node->data;
}

CObject* CObList::GetPrev(POSITION& position) const {
  CObListNode* node = Checked(position);
  position = node->prev;
  return node->data;
}

CObject*& CObList::GetAt(POSITION position) { return Checked(position)->data; }
CObject* CObList::GetAt(POSITION position) const { return Checked(position)->data; }
void CObList::SetAt(POSITION position, CObject* element) { Checked(position)->data = element; }

POSITION CObList::Find(const CObject* element, POSITION startAfter) const {
  // The search starts behind startAfter, so passing the last result finds the next duplicate.
  // Elements are compared by address.
  CObListNode* node = startAfter ? Checked(startAfter)->next : head_;
  for (; node; node = node->next) {
    if (node->data == element) return node;
  }
  return nullptr;
}

POSITION CObList::FindIndex(int index) const {
  // With three elements, 0 to 2 are valid and 3 gives null.
  if (index < 0 || index >= count_) return nullptr;
  CObListNode* node = head_;
  while (index-- > 0) node = node->next;
  return node;
}

bool CObList::IsValidPosition(POSITION position) const {
  if (position == nullptr) return false;
  // Compares addresses without reading the position's node, so it can also be asked about a node
  // already removed, at the cost of a walk.
  for (CObListNode* node = head_; node; node = node->next) {
    if (node == position) return true;
  }
  return false;
}

// Only exhausted memory becomes null; other exceptions still reach the caller.
POSITION AddTailNoThrow(CObList& list, CObject* element) {
  try {
    return list.AddTail(element);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

// An element listed twice would be deleted twice, so each may appear only once. The list is asked
// again after each deletion, so a destructor may itself change it.
void DeleteMembers(CObList& list) {
  // One at a time, so that a member's destructor never sees itself still listed.
  while (!list.IsEmpty()) delete list.RemoveHead();
}

}  // namespace zarn
