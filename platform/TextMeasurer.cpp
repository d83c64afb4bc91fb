// The measurer slot and the fixed metrics.
#include "platform/TextMeasurer.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "platform/Saturate.h"

namespace zarn {
namespace {

// Handed out by reference, so that SetTextMeasurer can swap the pointer in place; null stands for
// the fixed metrics.
ITextMeasurer*& Registered() {
  static ITextMeasurer* measurer = nullptr;
  return measurer;
}

}  // namespace

CSize CFixedTextMeasurer::GetTextExtent(const LOGFONT& font, std::string_view text) {
  // Widened before the sign is dropped, since the lowest 32-bit value has no positive counterpart
  // in 32 bits.
  const std::int64_t height = std::llabs(static_cast<long long>(font.lfHeight));
  // A height of -25 gives 25 / 2 = 12 a byte: three bytes measure 36 by 25.
  return CSize{SaturateToInt(static_cast<std::int64_t>(text.size()) * (height / 2)),
               SaturateToInt(height)};
}

ITextMeasurer& GetTextMeasurer() {
  static CFixedTextMeasurer fixed;
  ITextMeasurer* measurer = Registered();
  return measurer != nullptr ? *measurer : fixed;
}

ITextMeasurer* SetTextMeasurer(ITextMeasurer* measurer) {
  return std::exchange(Registered(), measurer);
}

}  // namespace zarn
