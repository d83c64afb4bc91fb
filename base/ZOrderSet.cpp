// Ordering drawables by their z-order key.
#include "base/ZOrderSet.h"

namespace zarn {

int CZOrderSet::ItemKey(const CObject* item) const {
  const auto* keyed = dynamic_cast<const IZOrderKeyed*>(item);
  return keyed ? keyed->GetZOrderKey() : 0;
}

}  // namespace zarn
