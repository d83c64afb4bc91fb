// A device context for core tests: it keeps every primitive it was asked to draw, in device
// units after the shared mapping, with the state that was set when it was drawn.
#pragma once

#include <vector>

#include "platform/DC.h"

namespace zarn::testing {

struct RecordedStretch {
  DeviceStretch destination;
  DibSourceRect source;
  DibView dib;
  int stretchMode;
  const CPalette* palette;
};

class RecordingDC final : public CDC {
 public:
  explicit RecordingDC(int dotsPerInch = kDefaultDotsPerInch) : CDC(dotsPerInch, dotsPerInch) {}

  std::vector<RecordedStretch> stretches;

 protected:
  void DrawStretchedDib(const DeviceStretch& destination, const DibSourceRect& source,
                        const DibView& dib) override {
    stretches.push_back({destination, source, dib, GetStretchBltMode(), GetCurrentPalette()});
  }
};

}  // namespace zarn::testing
