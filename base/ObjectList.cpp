// The element-by-element order of collections.
#include "base/ObjectList.h"

#include <cstdint>

namespace zarn {

// At the first differing element the collection with the lower address comes first; a
// collection that ends first comes first; two that end together are equal.
int CObjectList::Compare(const CObject* a, const CObject* b) const {
  const auto* left = static_cast<const CTree*>(a);
  const auto* right = static_cast<const CTree*>(b);
  CTreeNode* x = left->GetFirstPosition();
  CTreeNode* y = right->GetFirstPosition();
  while (x && y) {
    auto p = reinterpret_cast<std::uintptr_t>(left->GetNext(x));
    auto q = reinterpret_cast<std::uintptr_t>(right->GetNext(y));
    if (p != q) return p < q ? -1 : 1;
  }
  if (x) return 1;
  if (y) return -1;
  return 0;
}

}  // namespace zarn
