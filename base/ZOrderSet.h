// The drawables of a diagram in drawing order: ascending z-order key, equal keys in the order
// they were collected.
#pragma once

#include "base/Tree.h"

namespace zarn {

// What a z-order set asks of its items; drawables implement it.
class IZOrderKeyed {
 public:
  // The key the drawable is drawn by: lower keys are drawn first, so they lie behind.
  virtual int GetZOrderKey() const = 0;

 protected:
  ~IZOrderKeyed() = default;
};

// A tree of drawables (objects that are also IZOrderKeyed) ordered by z-order key. It keeps
// duplicates and owns nothing. It rebalances: a paint collects its drawables in about the
// order of their keys, which would make an unbalanced tree a list. Each item's key is read
// once, as it goes in: finding the interface costs a cross-cast, too dear for every comparison
// of a paint.
class CZOrderSet : public CTree {
 public:
  CZOrderSet() : CTree(true, false, true, OrderedByKey{}) {}

 protected:
  // Items that have no key order as key 0.
  int ItemKey(const CObject* item) const override;
};

}  // namespace zarn
