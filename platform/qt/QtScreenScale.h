// The primary screen's scale, for the platform's screen-scale slot.
#pragma once

#include "platform/ScreenScale.h"

namespace zarn {

// The primary screen's logical pixels, physical size and logical DPI; the default scale when
// there is no screen.
ScreenScale PrimaryScreenScale();

}  // namespace zarn
