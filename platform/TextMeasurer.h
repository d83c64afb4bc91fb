// Measuring text where nothing is being drawn: the model lays out text on an information
// context of the display, in the low-metric mapping (0.1 mm). The window layer registers the
// display's measurer at start-up; until then (core tests, a program without a display) fixed
// metrics answer, the same on every machine.
#pragma once

#include <string_view>

#include "platform/DC.h"
#include "platform/GdiObject.h"

namespace zarn {

class ITextMeasurer {
 public:
  virtual ~ITextMeasurer() = default;
  // The extent of text as one line in font, in 0.1 mm: its advance width and the height of a
  // line of the font (an empty text has that height too). The font's escapement is ignored.
  virtual CSize GetTextExtent(const LOGFONT& font, std::string_view text) = 0;
};

// Every byte is half the character height wide (truncated) and a line is the character height
// high; the character height is the font's height without its sign.
class CFixedTextMeasurer final : public ITextMeasurer {
 public:
  CSize GetTextExtent(const LOGFONT& font, std::string_view text) override;
};

// The registered measurer, or the fixed metrics.
ITextMeasurer& GetTextMeasurer();
// Registers measurer (not owned; null restores the fixed metrics); returns the previous one.
ITextMeasurer* SetTextMeasurer(ITextMeasurer* measurer);

}  // namespace zarn
