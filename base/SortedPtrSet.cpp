// The sorted pointer set: binary search and ordered insertion.
#include "base/SortedPtrSet.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace zarn {
namespace {

// Keeps object pointers in one vector sorted by address, so that membership is a binary search.
// Add relies on Find: a hit gives the existing index, a miss the insertion point that preserves
// the order. Insertions and removals shift the elements behind them, so indexes obtained earlier
// may then name other elements.
std::uintptr_t Address(const CObject* p) { return reinterpret_cast<std::uintptr_t>(p); }

}  // namespace

CSortedPtrSet::CSortedPtrSet(int growBy) : growBy_(std::max(growBy, 1)) {}

CObject* CSortedPtrSet::GetAt(int index) const {
  if (index < 0 || index >= GetSize()) throw CInvalidArgException();
  return elements_[index];
}

int CSortedPtrSet::Find(const CObject* p) const {
  int low = 0;
  int high = GetSize() - 1;
  while (low <= high) {
    int middle = low + (high - low) / 2;  // the first probe is (n - 1) / 2
    std::uintptr_t probe = Address(elements_[middle]);
    if (probe == Address(p)) return middle;
    if (probe < Address(p)) {
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  // With addresses 10, 20 and 30, a search for 25 ends with low at 2 and returns -3. The
  // complement keeps even a miss at index 0 negative (-1).
  return ~low;
}

int CSortedPtrSet::Add(CObject* p) {
  int index = Find(p);
  if (index >= 0) return index;
  index = ~index;
  try {
    if (elements_.size() == elements_.capacity()) {
      // The caller's step, widened for large sets so that filling stays linear.
      size_t step = std::max<size_t>(growBy_, elements_.size() / 8);
      elements_.reserve(elements_.size() + step);
    }
    // Room is already reserved, so running out of memory can only happen before any element moves.
    elements_.insert(elements_.begin() + index, p);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return index;
}

CObject* CSortedPtrSet::GetPrev(int& index) const {
  CObject* element = GetAt(index);
  --index;
  return element;
}

CObject* CSortedPtrSet::RemoveLast() {
  if (elements_.empty()) return nullptr;
  CObject* last = elements_.back();
  elements_.pop_back();
  return last;
}

void CSortedPtrSet::RemoveAt(int index, int count) {
  if (index < 0 || count < 0 || index > GetSize() - count) throw CInvalidArgException();
  elements_.erase(elements_.begin() + index, elements_.begin() + index + count);
}

void CSortedPtrSet::RemoveAll() {
  elements_.clear();
  elements_.shrink_to_fit();
}

void CSortedPtrSet::FreeExtra() { elements_.shrink_to_fit(); }

}  // namespace zarn
