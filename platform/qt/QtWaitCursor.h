// The wait cursor over long operations as Qt's override cursor; calls nest as Qt's do.
#pragma once

#include "model/InstanceSeams.h"

namespace zarn {

class QtWaitCursor final : public IWaitCursor {
 public:
  void Begin() override;
  void End() override;
};

}  // namespace zarn
