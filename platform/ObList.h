// A doubly linked list of CObject pointers whose positions stay valid while other elements are
// added or removed, and the helpers that owning lists share.
#pragma once

#include "platform/Object.h"

namespace zarn {

class CObList;

// One element of a CObList; callers only hold it as a POSITION.
struct CObListNode {
  CObListNode* next = nullptr;
  CObListNode* prev = nullptr;
  CObject* data = nullptr;
  const CObList* owner = nullptr;
};

// Names one element of one list; null means "none" (before the head, after the tail).
using POSITION = CObListNode*;

// A list of object pointers; it does not own them. Appending throws std::bad_alloc when memory
// runs out; a null position, or one of another list, raises CInvalidArgException.
class CObList : public CObject {
 public:
  CObList() = default;
  ~CObList() override;
  CObList(const CObList&) = delete;
  CObList& operator=(const CObList&) = delete;

  int GetCount() const { return count_; }
  int GetSize() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }

  POSITION AddHead(CObject* element);
  POSITION AddTail(CObject* element);
  // A null position inserts at the head (before) or at the tail (after).
  POSITION InsertBefore(POSITION position, CObject* element);
  POSITION InsertAfter(POSITION position, CObject* element);

  void RemoveAt(POSITION position);
  // Both raise CInvalidArgException on an empty list.
  CObject* RemoveHead();
  CObject* RemoveTail();
  // Forgets every element (not deleting them).
  void RemoveAll();

  POSITION GetHeadPosition() const { return head_; }
  POSITION GetTailPosition() const { return tail_; }
  CObject*& GetHead();
  CObject* GetHead() const;
  CObject*& GetTail();
  CObject* GetTail() const;

  // The element at position; position moves to the next (previous) one, null past the end.
  CObject*& GetNext(POSITION& position);
  CObject* GetNext(POSITION& position) const;
  CObject*& GetPrev(POSITION& position);
  CObject* GetPrev(POSITION& position) const;

  CObject*& GetAt(POSITION position);
  CObject* GetAt(POSITION position) const;
  void SetAt(POSITION position, CObject* element);

  // The first position holding element after startAfter (from the head when null); null if none.
  POSITION Find(const CObject* element, POSITION startAfter = nullptr) const;
  // The position of the element at a 0-based index; null when out of range.
  POSITION FindIndex(int index) const;
  // Whether position is a live element of this list; a linear walk, for checking handles that
  // come from scripts before they are used.
  bool IsValidPosition(POSITION position) const;

 private:
  CObListNode* NewNode(CObject* element, CObListNode* prev, CObListNode* next);
  CObListNode* Checked(POSITION position) const;
  // Takes node, one of this list's own, out of the list and frees it.
  void Unlink(CObListNode* node) noexcept;
  // The same for the head or the tail, given as end; its element. Throws when end is null.
  CObject* UnlinkEnd(CObListNode* end);

  CObListNode* head_ = nullptr;
  CObListNode* tail_ = nullptr;
  int count_ = 0;
};

// Appends element; null instead of an exception when memory runs out.
POSITION AddTailNoThrow(CObList& list, CObject* element);

// Deletes every element through its virtual destructor and empties the list.
void DeleteMembers(CObList& list);

}  // namespace zarn
