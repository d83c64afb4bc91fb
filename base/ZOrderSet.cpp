// Ordering drawables by their z-order key.
#include "base/ZOrderSet.h"

namespace zarn {
namespace {

int KeyOf(const CObject* item) {
  const auto* keyed = dynamic_cast<const IZOrderKeyed*>(item);
  return keyed ? keyed->GetZOrderKey() : 0;
}

}  // namespace

int CZOrderSet::Compare(const CObject* a, const CObject* b) const {
  int x = KeyOf(a);
  int y = KeyOf(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

}  // namespace zarn
