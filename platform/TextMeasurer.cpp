// The measurer slot and the fixed metrics.
#include "platform/TextMeasurer.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>

namespace zarn {
namespace {

ITextMeasurer*& Registered() {
  static ITextMeasurer* measurer = nullptr;
  return measurer;
}

int SaturateInt(std::int64_t value) {
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

}  // namespace

CSize CFixedTextMeasurer::GetTextExtent(const LOGFONT& font, std::string_view text) {
  const std::int64_t height = std::llabs(static_cast<long long>(font.lfHeight));
  return CSize{SaturateInt(static_cast<std::int64_t>(text.size()) * (height / 2)),
               SaturateInt(height)};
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
