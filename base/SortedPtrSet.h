// A sorted array of object pointers without duplicates: the diagram selection and other sets of
// instances that are tested for membership more often than they change.
#pragma once

#include <vector>

#include "platform/Object.h"

namespace zarn {

// Pointers in ascending address order (compared as unsigned numbers), each at most once.
class CSortedPtrSet {
 public:
  // The storage grows by at least growBy elements at a time.
  explicit CSortedPtrSet(int growBy);

  int GetSize() const { return static_cast<int>(elements_.size()); }
  bool IsEmpty() const { return elements_.empty(); }
  // Raises CInvalidArgException for an index outside the set.
  CObject* GetAt(int index) const;
  CObject* operator[](int index) const { return GetAt(index); }

  // The index of p when present, else the one's complement of the index where it would go.
  int Find(const CObject* p) const;
  // Inserts p unless present and returns its index; -1 when memory runs out.
  int Add(CObject* p);
  // The element at index, index then one less, for walking backwards; raises
  // CInvalidArgException for an index outside the set.
  CObject* GetPrev(int& index) const;
  // Removes and returns the element with the highest address; null when empty.
  CObject* RemoveLast();
  // Raises CInvalidArgException unless index .. index + count - 1 lie in the set.
  void RemoveAt(int index, int count = 1);
  // Empties the set and frees its storage.
  void RemoveAll();
  // Frees the storage beyond the elements held.
  void FreeExtra();

 private:
  int growBy_;
  std::vector<CObject*> elements_;
};

}  // namespace zarn
