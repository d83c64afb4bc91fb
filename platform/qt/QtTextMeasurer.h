// The text measurer of the display: an information context of the raster backend at the
// registered screen scale, in the low-metric mapping, so that text is laid out exactly as the
// views draw it. Registered at start-up once the application exists.
#pragma once

#include "platform/TextMeasurer.h"

namespace zarn {

class CQtTextMeasurer final : public ITextMeasurer {
 public:
  CSize GetTextExtent(const LOGFONT& font, std::string_view text) override;
};

}  // namespace zarn
