#include "diagram/RescaleSelection.h"

#include <cmath>
#include <limits>

#include "diagram/Geometry.h"
#include "platform/Format.h"
#include "platform/UserInterface.h"
#include "script/GeneralBuiltinsConversions.h"

namespace zarn {
namespace {

constexpr int kAxisEdit[2] = {kRescaleXAxisId, kRescaleYAxisId};
constexpr std::uint32_t kLargestSize = static_cast<std::uint32_t>(kCanvasSize);

CRescaleSelection::Axis Other(CRescaleSelection::Axis axis) {
  return axis == CRescaleSelection::kWidth ? CRescaleSelection::kHeight : CRescaleSelection::kWidth;
}

// trunc(size * numerator / denominator) in 64 bits, saturated. A selection without width or
// height gives 0 rather than dividing by it, which OK then refuses.
std::uint32_t Scaled(std::uint32_t size, std::uint32_t numerator, std::uint32_t denominator) {
  if (denominator == 0) return 0;
  const std::uint64_t result = std::uint64_t{size} * numerator / denominator;
  return result > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                            : static_cast<std::uint32_t>(result);
}

// text without its last character, a whole UTF-8 sequence as the edit handed it over.
std::string WithoutLastCharacter(const std::string& text) {
  std::size_t end = text.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

CRescaleSelection::CRescaleSelection(std::uint32_t current_width, std::uint32_t current_height,
                                     std::uint32_t page_width, std::uint32_t page_height)
    : new_{current_width, current_height},
      current_{current_width, current_height},
      page_{page_width, page_height},
      pages_(page_width != 0 && page_height != 0) {
  // The larger axis may grow to the whole canvas; the other keeps the ratio.
  if (current_height < current_width) {
    maximum_[kWidth] = kLargestSize;
    maximum_[kHeight] = Scaled(current_height, kLargestSize, current_width);
  } else {
    maximum_[kHeight] = kLargestSize;
    maximum_[kWidth] = current_height == 0 ? kLargestSize : Scaled(current_width, kLargestSize, current_height);
  }
}

void CRescaleSelection::SetUnit(bool pages) {
  pages_ = pages && PagesAvailable();
  ShowFields();
}

void CRescaleSelection::ShowFields() {
  Show(kRescaleCurrentWidthId, current_[kWidth], kWidth);
  Show(kRescaleCurrentHeightId, current_[kHeight], kHeight);
  Show(kRescaleXAxisId, new_[kWidth], kWidth);
  Show(kRescaleYAxisId, new_[kHeight], kHeight);
}

void CRescaleSelection::SetNewSize(std::optional<std::uint32_t> width,
                                   std::optional<std::uint32_t> height) {
  if (width) SetAxis(kWidth, *width);
  if (height) SetAxis(kHeight, *height);
}

void CRescaleSelection::AxisTextChanged(Axis axis, const std::string& text) {
  if (text.empty()) return;
  const char last = text.back();
  if ((last < '0' || last > '9') && last != '.') {
    // Only the character just typed is filtered: a pasted text keeps what precedes its end.
    if (fields_) fields_->SetFieldText(kAxisEdit[axis], WithoutLastCharacter(text));
    return;
  }
  double value = TextToReal(text.c_str());
  // A pasted "nan" is no number; it must not reach the conversion below.
  if (std::isnan(value)) value = 0;
  const std::uint32_t unit = Unit(axis);
  // The quotient is a real one: in pages, 10.3 pages of 1900 units fit below 20000.
  if (value < 0 || static_cast<double>(maximum_[axis]) / unit < value) {
    SetNewSize(maximum_[kWidth], maximum_[kHeight]);
    return;
  }
  SetAxis(axis, static_cast<std::uint32_t>(std::trunc(unit * value)));
}

void CRescaleSelection::AxisLeft(Axis axis) { SetAxis(Other(axis), new_[Other(axis)]); }

bool CRescaleSelection::Accept() {
  if (new_[kWidth] != 0 && new_[kHeight] != 0) return true;
  AppMessageBox("Both axis must be more than 0", MB_OK | MB_ICONSTOP);
  return false;
}

void CRescaleSelection::SetAxis(Axis axis, std::uint32_t size) {
  const Axis other = Other(axis);
  new_[axis] = size;
  new_[other] = Scaled(size, current_[other], current_[axis]);
  Show(kAxisEdit[other], new_[other], other);
}

void CRescaleSelection::Show(int id, std::uint32_t size, Axis axis) {
  if (fields_) fields_->SetFieldText(id, Format("%.2f", static_cast<double>(size) / Unit(axis)));
}

}  // namespace zarn
