// Drawables: the compass angle of a vector, and placing and sliding points on a drawable's
// outline, the rectangle or, for nodes with a rounded shape, the ellipse inscribed in it.
// Coordinates are absolute model units; sums are taken in 64 bits and stored saturated.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "diagram/Drawable.h"
#include "diagram/Shape.h"
#include "model/MetaKind.h"

namespace zarn {

namespace {

// The angles as the outline rules write them, so that results stay where they always were.
constexpr double kHalfPi = 1.570796327;
constexpr double kPi = 3.141592654;
constexpr double kThreeHalfPi = 4.71238898;
constexpr double kTwoPi = 6.283185307;
constexpr double kFoldTwoPi = 6.28318530718;
// How far round the ellipse a slide goes per unit of its half circumference.
constexpr double kSlideFactor = 7.2;

// Rounded half away from zero. A tangent near a right angle is huge for points far off the
// canvas; it is bounded before it becomes an integer, and NaN gives 0.
std::int64_t RoundBounded(double value) {
  constexpr double kBound = 1e15;
  if (std::isnan(value)) return 0;
  return static_cast<std::int64_t>(std::round(std::clamp(value, -kBound, kBound)));
}

// trunc(value + 0.5) as the ellipse correction takes it, bounded.
std::int64_t TruncHalfUp(double value) { return TruncSaturated(value + 0.5); }

// The inscribed ellipse: its centre and half-axes, rounded apart.
struct Ellipse {
  std::int64_t cx = 0, cy = 0, a = 0, b = 0;
};

Ellipse InscribedEllipse(const CIntRect& rect, std::int32_t ox, std::int32_t oy) {
  Ellipse e;
  e.cx = TruncSaturated((static_cast<double>(rect.left) + rect.right) * 0.5 + ox + 0.5);
  e.cy = TruncSaturated((static_cast<double>(rect.top) + rect.bottom) * 0.5 + oy + 0.5);
  e.a = TruncSaturated((static_cast<double>(rect.right) - rect.left) * 0.5 + 0.5);
  e.b = TruncSaturated((static_cast<double>(rect.bottom) - rect.top) * 0.5 + 0.5);
  return e;
}

// The ratio of an offset from the centre to a half-axis for asin and acos: the centre and the
// half-axes are rounded apart, so it can pass 1.
double AxisRatio(std::int64_t offset, std::int64_t halfAxis) {
  if (halfAxis == 0) return -1;  // the caller's angle is then 0
  return std::clamp(static_cast<double>(offset < 0 ? -offset : offset) /
                        static_cast<double>(halfAxis),
                    0.0, 1.0);
}

}  // namespace

double Bearing(double dx, double dy) {
  if (dx == 0) return dy > 0 ? kPi : 0;
  if (dy == 0) return dx > 0 ? kHalfPi : kThreeHalfPi;
  const double angle = std::atan2(dx, -dy);
  return dx < 0 ? angle + kTwoPi : angle;
}

const CShape* CDrawable::ShapeOfNode() const {
  return GetKind() == NODE ? GetNodeShape() : nullptr;
}

void CDrawable::PlaceOnBorder(std::int32_t& px, std::int32_t& py, std::int32_t towardX,
                              std::int32_t towardY, bool keepInside) const {
  const CIntRect box = GetAbsoluteRect();
  const std::int64_t left = box.left, right = box.right, top = box.top, bottom = box.bottom;
  std::int64_t x = px;
  std::int64_t y = py;
  if (x < left) x = left;
  if (x > right) x = right;
  if (y < top) y = top;
  if (y > bottom) y = bottom;
  if (keepInside) {
    px = Saturate(x);
    py = Saturate(y);
    return;
  }
  const std::int64_t tx = towardX;
  const std::int64_t ty = towardY;
  const std::int64_t ex = x < tx ? right - x : x - left;
  const std::int64_t ey = y < ty ? bottom - y : y - top;
  const double phi = Bearing(static_cast<double>(tx - x), static_cast<double>(ty - y));
  double theta = phi;
  if (phi > kHalfPi) {
    if (phi > kThreeHalfPi)
      theta = kFoldTwoPi - phi;
    else if (phi <= kPi)
      theta = kPi - phi;
  }
  const std::int64_t j = theta == kHalfPi || theta == kThreeHalfPi
                             ? ex + 1
                             : RoundBounded(std::tan(theta) * static_cast<double>(ey));
  const bool horizontal = j <= ex;
  if (horizontal) {
    y = y < ty ? bottom : top;
    x = x < tx ? x + j : x - j;
  } else {
    const std::int64_t k = RoundBounded(std::tan(kHalfPi - theta) * static_cast<double>(ex));
    x = x < tx ? right : left;
    y = y < ty ? y + k : y - k;
  }

  const CShape* shape = ShapeOfNode();
  if (shape != nullptr && shape->GetOutline() != 1) {
    std::int32_t ox = 0;
    std::int32_t oy = 0;
    GetParentOffset(ox, oy);
    const CIntRect rect = GetRect();
    const Ellipse e = InscribedEllipse(rect, ox, oy);
    if (horizontal) {
      const double ratio = AxisRatio(x - e.cx, e.a);
      const double v = ratio < 0 ? 0 : std::asin(ratio);
      const double b = static_cast<double>(e.b);
      const std::int64_t w =
          TruncHalfUp(std::fabs((b - b * std::cos(v)) * (1 - std::fabs(std::sin(phi)))));
      y = y < e.cy ? static_cast<std::int64_t>(rect.top) + oy + w
                   : static_cast<std::int64_t>(rect.bottom) + oy - w;
      const std::int64_t along =
          TruncHalfUp(std::fabs(std::cos(phi) * static_cast<double>(x - e.cx)));
      x = x >= e.cx ? e.cx + along : e.cx - along;
    } else {
      const double ratio = AxisRatio(y - e.cy, e.b);
      const double v = ratio < 0 ? 0 : std::acos(ratio);
      const double a = static_cast<double>(e.a);
      const std::int64_t w =
          TruncHalfUp(std::fabs((a - a * std::sin(v)) * (1 - std::fabs(std::cos(phi)))));
      x = x < e.cx ? static_cast<std::int64_t>(rect.left) + ox + w
                   : static_cast<std::int64_t>(rect.right) + ox - w;
      const std::int64_t along =
          TruncHalfUp(std::fabs(std::sin(phi) * static_cast<double>(y - e.cy)));
      y = y >= e.cy ? e.cy + along : e.cy - along;
    }
  }
  px = Saturate(x);
  py = Saturate(y);
}

void CDrawable::SlideAlongBorder(std::int32_t& px, std::int32_t& py,
                                 std::int32_t distance) const {
  const CShape* shape = ShapeOfNode();
  if (shape != nullptr && shape->GetOutline() == 0) {
    std::int32_t ox = 0;
    std::int32_t oy = 0;
    GetParentOffset(ox, oy);
    const Ellipse e = InscribedEllipse(GetRect(), ox, oy);
    const double a = static_cast<double>(e.a);
    const double b = static_cast<double>(e.b);
    const double p = (a * kTwoPi + b * kTwoPi) * 0.5;
    const double phi =
        p > 0 ? Bearing(static_cast<double>(px - e.cx), static_cast<double>(py - e.cy)) -
                    distance / p * kSlideFactor
              : 0;
    px = Saturate(e.cx + TruncSaturated(std::sin(phi) * a));
    py = Saturate(e.cy - TruncSaturated(std::cos(phi) * b));
    return;
  }
  const CIntRect box = GetAbsoluteRect();
  const std::int64_t left = box.left, right = box.right, top = box.top, bottom = box.bottom;
  std::int64_t x = px;
  std::int64_t y = py;
  const std::int64_t d = distance;
  if (y <= top) {
    x += d;
    if (x < left) {
      y += left - x;
      x = left;
    } else if (x > right) {
      y += x - right;
      x = right;
    }
  } else if (y >= bottom) {
    x += d;
    if (x < left) {
      y += x - left;
      x = left;
    } else if (x > right) {
      y += right - x;
      x = right;
    }
  } else if (x <= left) {
    y += d;
    if (y < top) {
      x += top - y;
      y = top;
    } else if (y > bottom) {
      x += y - bottom;
      y = bottom;
    }
  } else {
    y += d;
    if (y < top) {
      x += y - top;
      y = top;
    } else if (y > bottom) {
      x += bottom - y;
      y = bottom;
    }
  }
  px = Saturate(x);
  py = Saturate(y);
}

}  // namespace zarn
