// Collections of collections: a tree whose items are collections of instances.
#pragma once

#include "base/Tree.h"

namespace zarn {

// A collection whose members are collections (CTree objects), ordered member by member: the
// collections are compared element by element in insertion order by element address. It owns
// nothing and rebalances; duplicates are kept or refused as asked.
class CObjectList : public CTree {
 public:
  explicit CObjectList(bool allowDuplicates) : CTree(allowDuplicates, false, true) {}

  int Compare(const CObject* a, const CObject* b) const override;
};

}  // namespace zarn
