// The device context's state and its one logical-to-device mapping.
#include "platform/DC.h"

#include <cstdlib>
#include <utility>

namespace zarn {
namespace {

constexpr std::int64_t kTenthMillimetresPerInch = 254;

// value * numerator / denominator, rounded half away from zero, saturated to int.
int MulDivRound(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
  const std::int64_t product = value * numerator;
  const std::int64_t half = denominator / 2;
  std::int64_t result = product >= 0 ? (product + half) / denominator
                                     : -((-product + half) / denominator);
  if (result > INT32_MAX) result = INT32_MAX;
  if (result < INT32_MIN) result = INT32_MIN;
  return static_cast<int>(result);
}

int Saturate(std::int64_t value) {
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<int>(value);
}

}  // namespace

CDC::CDC(int dotsPerInchX, int dotsPerInchY)
    : dotsPerInchX_(dotsPerInchX > 0 ? dotsPerInchX : kDefaultDotsPerInch),
      dotsPerInchY_(dotsPerInchY > 0 ? dotsPerInchY : kDefaultDotsPerInch) {}

int CDC::GetDeviceCaps(int index) const {
  switch (index) {
    case LOGPIXELSX:
      return dotsPerInchX_;
    case LOGPIXELSY:
      return dotsPerInchY_;
    default:
      return 0;
  }
}

int CDC::SetMapMode(int mode) { return std::exchange(mapMode_, mode); }

CPoint CDC::SetWindowOrg(int x, int y) { return std::exchange(windowOrg_, CPoint{x, y}); }

CPoint CDC::SetViewportOrg(int x, int y) { return std::exchange(viewportOrg_, CPoint{x, y}); }

CPoint CDC::LPtoDP(CPoint point) const {
  const std::int64_t dx = std::int64_t{point.x} - windowOrg_.x;
  const std::int64_t dy = std::int64_t{point.y} - windowOrg_.y;
  if (mapMode_ != MM_LOMETRIC) {
    return CPoint{Saturate(dx + viewportOrg_.x), Saturate(dy + viewportOrg_.y)};
  }
  return CPoint{
      Saturate(std::int64_t{viewportOrg_.x} + MulDivRound(dx, dotsPerInchX_, kTenthMillimetresPerInch)),
      Saturate(std::int64_t{viewportOrg_.y} - MulDivRound(dy, dotsPerInchY_, kTenthMillimetresPerInch))};
}

void CDC::LPtoDP(CPoint* points, int count) const {
  for (int i = 0; i < count; ++i) points[i] = LPtoDP(points[i]);
}

CPoint CDC::DPtoLP(CPoint point) const {
  const std::int64_t dx = std::int64_t{point.x} - viewportOrg_.x;
  const std::int64_t dy = std::int64_t{point.y} - viewportOrg_.y;
  if (mapMode_ != MM_LOMETRIC) {
    return CPoint{Saturate(dx + windowOrg_.x), Saturate(dy + windowOrg_.y)};
  }
  return CPoint{
      Saturate(std::int64_t{windowOrg_.x} + MulDivRound(dx, kTenthMillimetresPerInch, dotsPerInchX_)),
      Saturate(std::int64_t{windowOrg_.y} - MulDivRound(dy, kTenthMillimetresPerInch, dotsPerInchY_))};
}

int CDC::SetStretchBltMode(int mode) { return std::exchange(stretchMode_, mode); }

CPalette* CDC::SelectPalette(CPalette* palette, bool) { return std::exchange(palette_, palette); }

unsigned CDC::RealizePalette() { return 0; }

int CDC::StretchDIBits(int x, int y, int width, int height, const DibSourceRect& source,
                       const DibView& dib) {
  if (!IsDrawableDib(dib)) return 0;
  const std::int64_t dibWidth = dib.header->biWidth;
  const std::int64_t dibHeight = std::llabs(static_cast<long long>(dib.header->biHeight));
  if (source.x < 0 || source.y < 0 || source.width <= 0 || source.height <= 0 ||
      source.x + std::int64_t{source.width} > dibWidth ||
      source.y + std::int64_t{source.height} > dibHeight) {
    return 0;
  }
  const CPoint from = LPtoDP(CPoint{x, y});
  const CPoint to = LPtoDP(CPoint{Saturate(std::int64_t{x} + width), Saturate(std::int64_t{y} + height)});
  const DeviceStretch destination{
      from, CSize{Saturate(std::int64_t{to.x} - from.x), Saturate(std::int64_t{to.y} - from.y)}};
  if (destination.extent.cx != 0 && destination.extent.cy != 0) {
    DrawStretchedDib(destination, source, dib);
  }
  return source.height;
}

}  // namespace zarn
