// Lines, polygons and the convex figures (rectangles, rounded rectangles, ellipses, chords).
// Inverting figures, and those whose styled lines fill their gaps, are rasterised into a mask of
// the figure's pixels first, so that outline and fill share no pixel and no pixel is drawn
// twice, then written through the raster operation; copied ones go straight into the image,
// fill first, which leaves the same pixels.
#include "platform/qt/Rasteriser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <utility>

namespace zarn {
namespace {

enum : std::uint8_t { kUntouched = 0, kFill = 1, kPenOn = 2, kPenGap = 3 };

constexpr double kTwoPi = 2 * std::numbers::pi;

// The length of a dash pattern (device pixels, on and off in turn).
std::int64_t PatternLength(std::span<const int> pattern) {
  std::int64_t length = 0;
  for (int part : pattern) length += part;
  return length;
}

// Whether the pixel at position along the line falls on a dash of pattern, of length
// PatternLength(pattern) > 0.
bool PatternOn(std::span<const int> pattern, std::int64_t length, std::int64_t position) {
  std::int64_t at = position % length;
  if (at < 0) at += length;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (at < pattern[i]) return i % 2 == 0;
    at -= pattern[i];
  }
  return false;
}

// count pixels from first set to colour. Long runs go through the C library's block moves,
// several times faster than a loop of single stores: as bytes for a colour of four equal ones
// (white, black, greys), else by copying the pixels already set onto the rest.
void FillPixels(QRgb* first, std::size_t count, std::uint32_t colour) {
  constexpr std::size_t kShort = 32;
  if ((colour & 0xFFu) * 0x01010101u == colour) {
    std::memset(first, static_cast<int>(colour & 0xFFu), count * sizeof(QRgb));
    return;
  }
  if (count <= kShort) {
    std::fill_n(first, count, colour);
    return;
  }
  std::fill_n(first, kShort, colour);
  for (std::size_t done = kShort; done < count;) {
    const std::size_t block = std::min(done, count - done);
    std::memcpy(first + done, first, block * sizeof(QRgb));
    done += block;
  }
}

// Inverting keeps the pixel's alpha, so that twice restores it too.
void Paint(QRgb& pixel, std::uint32_t colour, bool invert) {
  pixel = invert ? (pixel & 0xFF000000u) | (~(colour ^ pixel) & 0x00FFFFFFu) : colour;
}

// Rounding of doubles that may lie far outside the image, kept inside a range where the
// conversion is defined and the arithmetic on the result cannot overflow.
std::int64_t Bounded(double value) {
  constexpr double kLimit = 1e15;
  if (!(value > -kLimit)) return static_cast<std::int64_t>(-kLimit);
  if (value > kLimit) return static_cast<std::int64_t>(kLimit);
  return static_cast<std::int64_t>(value);
}
std::int64_t Ceil(double value) { return Bounded(std::ceil(value)); }
std::int64_t Floor(double value) { return Bounded(std::floor(value)); }

// Angles as seen on the device (y downward), counter-clockwise positive, in [0, 2 pi).
double DeviceAngle(double dx, double dy) {
  const double angle = std::atan2(-dy, dx);
  return angle < 0 ? angle + kTwoPi : angle;
}

// The columns (x & 7) that a hatch draws in rows with that y & 7, one bit each.
unsigned HatchColumns(int hatch, std::int64_t y) {
  const unsigned row = static_cast<unsigned>(y & 7);
  switch (hatch) {
    case HS_HORIZONTAL: return row == 0 ? 0xFFu : 0u;
    case HS_VERTICAL: return 1u;
    case HS_FDIAGONAL: return 1u << row;
    case HS_BDIAGONAL: return 1u << (7 - row);
    case HS_CROSS: return row == 0 ? 0xFFu : 1u;
    case HS_DIAGCROSS: return (1u << row) | (1u << (7 - row));
    default: return 0u;
  }
}

}  // namespace

// A convex figure given row by row, with the angle about its centre for outline dashes and
// arcs.
class CRasteriser::RegionShape {
 public:
  enum class Kind { kRectangle, kRoundRect, kEllipse, kChord };

  // box: normalised corners, right and bottom exclusive.
  RegionShape(Kind kind, std::int64_t left, std::int64_t top, std::int64_t right,
              std::int64_t bottom)
      : kind_(kind), left_(left), top_(top), right_(right), bottom_(bottom) {
    ellipse_.rx = (static_cast<double>(right) - static_cast<double>(left)) / 2;
    ellipse_.ry = (static_cast<double>(bottom) - static_cast<double>(top)) / 2;
    ellipse_.cx = static_cast<double>(left) + ellipse_.rx;
    ellipse_.cy = static_cast<double>(top) + ellipse_.ry;
  }

  void SetCorner(double width, double height) {
    cornerX_ = std::min(width, static_cast<double>(right_ - left_)) / 2;
    cornerY_ = std::min(height, static_cast<double>(bottom_ - top_)) / 2;
  }

  // The curve from the ray through start to the ray through end, counter-clockwise; the
  // whole ellipse when both rays are the same.
  void SetArc(CPoint start, CPoint end) {
    startAngle_ = DeviceAngle(start.x - ellipse_.cx, start.y - ellipse_.cy);
    const double endAngle = DeviceAngle(end.x - ellipse_.cx, end.y - ellipse_.cy);
    sweep_ = endAngle - startAngle_;
    if (sweep_ <= 0) sweep_ += kTwoPi;
    hasArc_ = true;
    // The chord runs between the points where the two rays meet the ellipse, and the figure
    // keeps the side of it where the middle of the curve lies.
    const auto onEllipse = [&](double angle) {
      const double dx = std::cos(angle), dy = -std::sin(angle);
      const double k = 1 / std::sqrt((dx * dx) / (ellipse_.rx * ellipse_.rx) +
                                     (dy * dy) / (ellipse_.ry * ellipse_.ry));
      return std::pair{ellipse_.cx + k * dx, ellipse_.cy + k * dy};
    };
    std::tie(chordStartX_, chordStartY_) = onEllipse(startAngle_);
    std::tie(chordEndX_, chordEndY_) = onEllipse(startAngle_ + sweep_);
    const auto [middleX, middleY] = onEllipse(startAngle_ + sweep_ / 2);
    const double middleSide = Side(middleX, middleY);
    chordSign_ = middleSide >= 0 ? 1 : -1;
    wholeEllipse_ = sweep_ >= kTwoPi - 1e-12;
    startX_ = std::cos(startAngle_);
    startY_ = std::sin(startAngle_);
    endX_ = std::cos(startAngle_ + sweep_);
    endY_ = std::sin(startAngle_ + sweep_);
  }

  std::int64_t Top() const { return top_; }
  std::int64_t Bottom() const { return bottom_; }

  Span Row(std::int64_t y) const {
    if (y < top_ || y >= bottom_ || right_ <= left_) return {};
    const double centre = static_cast<double>(y) + 0.5;
    switch (kind_) {
      case Kind::kRectangle:
        return {left_, right_ - 1};
      case Kind::kRoundRect:
        return RoundRow(centre);
      case Kind::kEllipse:
        return EllipseRow(centre);
      case Kind::kChord:
        return ChordRow(centre);
    }
    return {};
  }

  // Whether every outline pixel lies on the curve (OnArc answers true throughout).
  bool WholeOutline() const { return !hasArc_ || wholeEllipse_; }

  // Whether the outline pixel at (x, y) lies on the curve of an arc.
  bool OnArc(std::int64_t x, std::int64_t y) const {
    if (!hasArc_ || wholeEllipse_) return true;
    // Which side of the two rays the pixel lies settles it without an arc tangent, unless it
    // lies so near a ray that only the angles as measured can tell.
    const double px = x + 0.5 - ellipse_.cx, py = ellipse_.cy - (y + 0.5);
    const double fromStart = startX_ * py - startY_ * px;
    const double fromEnd = endX_ * py - endY_ * px;
    const double margin = 1e-9 * (std::abs(px) + std::abs(py));
    if (std::abs(fromStart) > margin && std::abs(fromEnd) > margin) {
      return sweep_ <= std::numbers::pi ? fromStart > 0 && fromEnd < 0
                                        : fromStart > 0 || fromEnd < 0;
    }
    double d = DeviceAngle(x + 0.5 - ellipse_.cx, y + 0.5 - ellipse_.cy) - startAngle_;
    if (d < 0) d += kTwoPi;
    return d <= sweep_;
  }

  // A position along the outline in pixels, for its dashes.
  std::int64_t DashPosition(std::int64_t x, std::int64_t y) const {
    double angle = DeviceAngle((x + 0.5 - ellipse_.cx) / std::max(ellipse_.rx, 0.5),
                               (y + 0.5 - ellipse_.cy) / std::max(ellipse_.ry, 0.5));
    if (hasArc_) {
      angle -= startAngle_;
      if (angle < 0) angle += kTwoPi;
    }
    return Floor(angle * (ellipse_.rx + ellipse_.ry) / 2);
  }

 private:
  Span EllipseRow(double centre) const {
    if (ellipse_.rx <= 0 || ellipse_.ry <= 0) return {};
    const double dy = (centre - ellipse_.cy) / ellipse_.ry;
    if (dy < -1 || dy > 1) return {};
    const double half = ellipse_.rx * std::sqrt(1 - dy * dy);
    return {Ceil(ellipse_.cx - half - 0.5), Floor(ellipse_.cx + half - 0.5)};
  }

  Span RoundRow(double centre) const {
    if (cornerX_ <= 0 || cornerY_ <= 0) return {left_, right_ - 1};
    double dy = 0;
    if (centre < top_ + cornerY_) {
      dy = (top_ + cornerY_ - centre) / cornerY_;
    } else if (centre > bottom_ - cornerY_) {
      dy = (centre - (bottom_ - cornerY_)) / cornerY_;
    } else {
      return {left_, right_ - 1};
    }
    const double inset = cornerX_ - cornerX_ * std::sqrt(std::max(0.0, 1 - dy * dy));
    return {Ceil(left_ + inset - 0.5), Floor(right_ - inset - 0.5)};
  }

  Span ChordRow(double centre) const {
    Span span = EllipseRow(centre);
    if (span.IsEmpty() || wholeEllipse_) return span;
    // Side(x) = slope * x + offset along this row; keep chordSign_ * Side(x + 0.5) >= 0.
    const double slope = -(chordEndY_ - chordStartY_) * chordSign_;
    const double offset = Side(0, centre) * chordSign_;
    if (slope == 0) return offset >= 0 ? span : Span{};
    const double bound = -offset / slope - 0.5;
    if (slope > 0) {
      span.first = std::max(span.first, Ceil(bound));
    } else {
      span.last = std::min(span.last, Floor(bound));
    }
    return span;
  }

  double Side(double x, double y) const {
    return (chordEndX_ - chordStartX_) * (y - chordStartY_) -
           (chordEndY_ - chordStartY_) * (x - chordStartX_);
  }

  Kind kind_;
  std::int64_t left_, top_, right_, bottom_;
  Ellipse ellipse_;
  double cornerX_ = 0, cornerY_ = 0;
  bool hasArc_ = false;
  bool wholeEllipse_ = true;
  double startAngle_ = 0, sweep_ = kTwoPi;
  double startX_ = 1, startY_ = 0, endX_ = 1, endY_ = 0;  // unit vectors along the two rays
  double chordStartX_ = 0, chordStartY_ = 0, chordEndX_ = 0, chordEndY_ = 0;
  int chordSign_ = 1;
};

void CRasteriser::SetPixel(CPoint at, COLORREF colour) {
  if (at.x < 0 || at.y < 0 || at.x >= target_.width() || at.y >= target_.height()) return;
  reinterpret_cast<QRgb*>(target_.scanLine(at.y))[at.x] = ToArgb(colour);
}

void CRasteriser::FillRect(CPoint a, CPoint b, COLORREF colour) {
  const std::int64_t left = std::max<std::int64_t>(0, std::min(a.x, b.x));
  const std::int64_t right = std::min<std::int64_t>(target_.width(), std::max(a.x, b.x));
  const std::int64_t top = std::max<std::int64_t>(0, std::min(a.y, b.y));
  const std::int64_t bottom = std::min<std::int64_t>(target_.height(), std::max(a.y, b.y));
  const std::uint32_t rgb = ToArgb(colour);
  for (std::int64_t y = top; y < bottom; ++y) {
    auto* pixels = reinterpret_cast<QRgb*>(target_.scanLine(static_cast<int>(y)));
    if (right > left) FillPixels(pixels + left, static_cast<std::size_t>(right - left), rgb);
  }
}

void CRasteriser::Draw(const DeviceFigure& figure, const RasterState& state) {
  using Kind = DeviceFigure::Kind;
  state_ = state;
  // Wide pens draw solid, whatever their style.
  dashPattern_ = state_.pen->GetWidth() > 1 ? std::span<const int>{}
                                             : ScreenDashPattern(state_.pen->GetStyle());
  // A pattern without gaps is on everywhere.
  dashLength_ = PatternLength(dashPattern_);
  if (dashLength_ <= 0) dashPattern_ = {};
  if (!figure.continuesLine) dashPhase_ = 0;
  const std::span<const CPoint> points = figure.points;
  if (points.empty()) return;
  std::int64_t left = points[0].x, right = points[0].x, top = points[0].y, bottom = points[0].y;
  for (const CPoint& point : points.first(figure.kind == Kind::kArc || figure.kind == Kind::kChord
                                               ? 2
                                               : points.size())) {
    left = std::min<std::int64_t>(left, point.x);
    right = std::max<std::int64_t>(right, point.x);
    top = std::min<std::int64_t>(top, point.y);
    bottom = std::max<std::int64_t>(bottom, point.y);
  }
  const bool pen = state_.pen->GetStyle() != PS_NULL;
  const bool fill = state_.brush->GetKind() != CBrush::Kind::kHollow;
  direct_ = state_.rop2 != R2_NOTXORPEN && (dashPattern_.empty() || state_.bkMode != OPAQUE);
  if (!BeginMask(left, top, right, bottom)) {
    // Unseen lines still move the dashes on.
    if (figure.kind == Kind::kLine && points.size() == 2) {
      dashPhase_ += std::max(std::llabs(std::int64_t{points[1].x} - points[0].x),
                             std::llabs(std::int64_t{points[1].y} - points[0].y));
    }
    return;
  }
  pixels_ = reinterpret_cast<QRgb*>(target_.bits());  // detaches once, not at every row
  stride_ = static_cast<std::size_t>(target_.bytesPerLine()) / sizeof(QRgb);
  penColour_ = ToArgb(state_.pen->GetColour());
  solidBrush_ = state_.brush->GetKind() == CBrush::Kind::kSolid;
  brushColour_ = solidBrush_ ? ToArgb(state_.brush->GetColour()) : 0;
  plainPen_ = direct_ && state_.penWidth == 1 && dashPattern_.empty();
  // Fills go before outlines, which a direct figure needs and the marks do not mind.
  switch (figure.kind) {
    case Kind::kLine:
      if (pen && points.size() == 2) StrokeLine(points[0], points[1]);
      break;
    case Kind::kPolyline:
      if (pen) StrokePath(points.data(), points.size(), false);
      break;
    case Kind::kPolygon:
      if (fill) FillPolygon(points.data(), points.size());
      if (pen) StrokePath(points.data(), points.size(), true);
      break;
    case Kind::kRectangle: {
      // Without a pen the filled part is a pixel narrower and shorter, as on every GDI device.
      const std::int64_t inset = pen ? 0 : 1;
      if (right - left - inset <= 0 || bottom - top - inset <= 0) break;
      if (fill) {
        DrawRegion(RegionShape(RegionShape::Kind::kRectangle, left, top, right - inset,
                               bottom - inset),
                   false, true);
      }
      if (pen) {
        const CPoint corners[4] = {
            {static_cast<int>(left), static_cast<int>(top)},
            {static_cast<int>(right - 1), static_cast<int>(top)},
            {static_cast<int>(right - 1), static_cast<int>(bottom - 1)},
            {static_cast<int>(left), static_cast<int>(bottom - 1)}};
        StrokePath(corners, 4, true);
      }
      break;
    }
    case Kind::kRoundRect: {
      RegionShape shape(RegionShape::Kind::kRoundRect, left, top, right, bottom);
      shape.SetCorner(figure.corner.cx, figure.corner.cy);
      DrawRegion(shape, pen, fill);
      break;
    }
    case Kind::kEllipse:
      DrawRegion(RegionShape(RegionShape::Kind::kEllipse, left, top, right, bottom), pen, fill);
      break;
    case Kind::kArc:
    case Kind::kChord: {
      if (points.size() != 4) break;
      const bool chord = figure.kind == Kind::kChord;
      RegionShape shape(chord ? RegionShape::Kind::kChord : RegionShape::Kind::kEllipse, left,
                        top, right, bottom);
      shape.SetArc(points[2], points[3]);
      DrawRegion(shape, pen, chord && fill);
      break;
    }
  }
  if (!direct_) Apply();
}

bool CRasteriser::BeginMask(std::int64_t left, std::int64_t top, std::int64_t right,
                            std::int64_t bottom) {
  const std::int64_t margin = state_.penWidth + 1;
  const std::int64_t x0 = std::max<std::int64_t>(0, left - margin);
  const std::int64_t y0 = std::max<std::int64_t>(0, top - margin);
  const std::int64_t x1 = std::min<std::int64_t>(target_.width(), right + margin + 1);
  const std::int64_t y1 = std::min<std::int64_t>(target_.height(), bottom + margin + 1);
  if (x0 >= x1 || y0 >= y1) return false;
  maskLeft_ = x0;
  maskTop_ = y0;
  maskWidth_ = x1 - x0;
  maskHeight_ = y1 - y0;
  if (direct_) return true;
  mask_.assign(static_cast<std::size_t>(maskWidth_ * maskHeight_), kUntouched);
  marked_.assign(static_cast<std::size_t>(maskHeight_), Span{maskWidth_, -1});
  return true;
}

void CRasteriser::NoteMarked(std::int64_t row, std::int64_t first, std::int64_t last) {
  Span& marked = marked_[static_cast<std::size_t>(row)];
  marked.first = std::min(marked.first, first);
  marked.last = std::max(marked.last, last);
}

bool CRasteriser::DashOn(std::int64_t position) const {
  return dashPattern_.empty() || PatternOn(dashPattern_, dashLength_, position);
}

void CRasteriser::MarkPen(std::int64_t x, std::int64_t y, std::int64_t dashPosition) {
  const bool on = DashOn(dashPosition);
  if (!on && state_.bkMode != OPAQUE) return;
  const std::uint8_t mark = on ? kPenOn : kPenGap;
  const int width = state_.penWidth;
  if (width == 1) {  // most lines: one cell, no tip to shape
    const std::int64_t row = y - maskTop_, column = x - maskLeft_;
    if (row < 0 || row >= maskHeight_ || column < 0 || column >= maskWidth_) return;
    if (direct_) {
      PixelRow(y)[x] = penColour_;
      return;
    }
    std::uint8_t& cell = mask_[static_cast<std::size_t>(row * maskWidth_ + column)];
    if (cell != kPenOn) cell = mark;
    NoteMarked(row, column, column);
    return;
  }
  const std::int64_t half = width / 2;
  for (std::int64_t dy = -half; dy < width - half; ++dy) {
    const std::int64_t row = y + dy - maskTop_;
    if (row < 0 || row >= maskHeight_) continue;
    for (std::int64_t dx = -half; dx < width - half; ++dx) {
      const std::int64_t column = x + dx - maskLeft_;
      if (column < 0 || column >= maskWidth_) continue;
      if (width > 2) {
        // A round pen tip.
        const double centre = width / 2.0 - static_cast<double>(half);
        const double ox = static_cast<double>(dx) + 0.5 - centre;
        const double oy = static_cast<double>(dy) + 0.5 - centre;
        if (ox * ox + oy * oy > width * width / 4.0) continue;
      }
      if (direct_) {
        PixelRow(y + dy)[x + dx] = penColour_;
        continue;
      }
      std::uint8_t& cell = mask_[static_cast<std::size_t>(row * maskWidth_ + column)];
      if (cell != kPenOn) cell = mark;
      NoteMarked(row, column, column);
    }
  }
}

void CRasteriser::PenRun(std::int64_t y, std::int64_t first, std::int64_t last) {
  first = std::max(first, maskLeft_);
  last = std::min(last, maskLeft_ + maskWidth_ - 1);
  if (first > last || y < maskTop_ || y >= maskTop_ + maskHeight_) return;
  FillPixels(PixelRow(y) + first, static_cast<std::size_t>(last + 1 - first), penColour_);
}

void CRasteriser::MarkFill(std::int64_t row, Span span) {
  const std::int64_t y = row - maskTop_;
  if (y < 0 || y >= maskHeight_) return;
  const std::int64_t first = std::max<std::int64_t>(span.first - maskLeft_, 0);
  const std::int64_t last = std::min<std::int64_t>(span.last - maskLeft_, maskWidth_ - 1);
  if (first > last) return;
  if (direct_) {
    FillRow(row, maskLeft_ + first, maskLeft_ + last, false);
    return;
  }
  std::uint8_t* cells = mask_.data() + y * maskWidth_;
  for (std::int64_t x = first; x <= last; ++x) {
    if (cells[x] == kUntouched) cells[x] = kFill;
  }
  NoteMarked(y, first, last);
}

// Every pixel from `from` up to, not including, `to`: the major axis steps one pixel at a time
// and the minor one follows the nearest pixel. Only the steps that can reach the mask are
// walked, while the dashes count every step.
void CRasteriser::StrokeLine(CPoint from, CPoint to) {
  const std::int64_t dx = std::int64_t{to.x} - from.x;
  const std::int64_t dy = std::int64_t{to.y} - from.y;
  const std::int64_t adx = std::llabs(dx), ady = std::llabs(dy);
  const std::int64_t steps = std::max(adx, ady);
  if (steps == 0) return;
  const bool xMajor = adx >= ady;
  const std::int64_t majorFrom = xMajor ? from.x : from.y;
  const std::int64_t minorFrom = xMajor ? from.y : from.x;
  const std::int64_t majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
  const std::int64_t minorStep = (xMajor ? dy : dx) < 0 ? -1 : 1;
  const std::int64_t minorSpan = xMajor ? ady : adx;
  const std::int64_t margin = state_.penWidth;
  const std::int64_t low = (xMajor ? maskLeft_ : maskTop_) - margin;
  const std::int64_t high = (xMajor ? maskLeft_ + maskWidth_ : maskTop_ + maskHeight_) + margin;
  std::int64_t first = 0, last = steps - 1;
  if (majorStep > 0) {
    first = std::max(first, low - majorFrom);
    last = std::min(last, high - majorFrom);
  } else {
    first = std::max(first, majorFrom - high);
    last = std::min(last, majorFrom - low);
  }
  if (first > last) {
    dashPhase_ += steps;
    return;
  }
  // The minor offset at step i is the nearest whole to i * minorSpan / steps, that is
  // (2 i minorSpan + steps) / (2 steps) rounded down, carried from step to step.
  const std::int64_t twoSteps = 2 * steps, twoMinor = 2 * minorSpan;
  std::int64_t offset, remainder;
  if (first < (std::int64_t{1} << 30) && minorSpan < (std::int64_t{1} << 30)) {
    // Screen-sized lines: the 128-bit division is a library call.
    const std::int64_t start = 2 * first * minorSpan + steps;
    offset = start / twoSteps;
    remainder = start % twoSteps;
  } else {
    const __int128 start = static_cast<__int128>(2) * first * minorSpan + steps;
    offset = static_cast<std::int64_t>(start / twoSteps);
    remainder = static_cast<std::int64_t>(start % twoSteps);
  }
  for (std::int64_t i = first; i <= last; ++i) {
    const std::int64_t major = majorFrom + majorStep * i;
    const std::int64_t minor = minorFrom + minorStep * offset;
    if (plainPen_) {
      const std::int64_t x = xMajor ? major : minor, y = xMajor ? minor : major;
      if (x >= maskLeft_ && x < maskLeft_ + maskWidth_ && y >= maskTop_ &&
          y < maskTop_ + maskHeight_) {
        PixelRow(y)[x] = penColour_;
      }
    } else if (xMajor) {
      MarkPen(major, minor, dashPhase_ + i);
    } else {
      MarkPen(minor, major, dashPhase_ + i);
    }
    remainder += twoMinor;
    if (remainder >= twoSteps) {
      remainder -= twoSteps;
      ++offset;
    }
  }
  dashPhase_ += steps;
}

void CRasteriser::StrokePath(const CPoint* points, std::size_t count, bool closed) {
  for (std::size_t i = 0; i + 1 < count; ++i) StrokeLine(points[i], points[i + 1]);
  if (closed && count > 1) StrokeLine(points[count - 1], points[0]);
}

// Alternate fill: a pixel is inside when a ray from its centre crosses the edges an odd
// number of times.
void CRasteriser::FillPolygon(const CPoint* points, std::size_t count) {
  std::vector<double>& crossings = crossings_;
  for (std::int64_t row = maskTop_; row < maskTop_ + maskHeight_; ++row) {
    const double y = static_cast<double>(row) + 0.5;
    crossings.clear();
    for (std::size_t i = 0; i < count; ++i) {
      const CPoint& a = points[i];
      const CPoint& b = points[(i + 1) % count];
      if ((a.y <= y) == (b.y <= y)) continue;
      const double t = (y - a.y) / (static_cast<double>(b.y) - a.y);
      crossings.push_back(a.x + t * (static_cast<double>(b.x) - a.x));
    }
    std::sort(crossings.begin(), crossings.end());
    for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
      MarkFill(row, Span{Ceil(crossings[i] - 0.5), Ceil(crossings[i + 1] - 0.5) - 1});
    }
  }
}

// The outline is every pixel of the figure with a neighbour above, below, left or right that
// is not in it; the fill is the rest, and the outline's gaps when the pen is styled.
void CRasteriser::DrawRegion(const RegionShape& shape, bool outline, bool fill) {
  const std::int64_t first = std::max(shape.Top(), maskTop_);
  const std::int64_t last = std::min(shape.Bottom() - 1, maskTop_ + maskHeight_ - 1);
  if (first > last) return;
  // A wide pen reaches into the rows around it, which a direct fill must not paint over later.
  if (direct_ && outline && fill && state_.penWidth > 1) {
    DrawRegion(shape, false, true);
    DrawRegion(shape, true, false);
    return;
  }
  // Only styled pens need the position along the outline, which costs an arc tangent a pixel.
  const bool styled = state_.pen->GetWidth() <= 1 && state_.pen->GetStyle() != PS_SOLID;
  Span above = shape.Row(first - 1);
  Span here = shape.Row(first);
  for (std::int64_t row = first; row <= last; ++row) {
    const Span below = shape.Row(row + 1);
    if (!here.IsEmpty()) {
      if (fill) MarkFill(row, here);
      if (outline) {
        Span inner{here.first + 1, here.last - 1};
        if (above.IsEmpty() || below.IsEmpty()) {
          inner = Span{};
        } else {
          inner.first = std::max({inner.first, above.first, below.first});
          inner.last = std::min({inner.last, above.last, below.last});
        }
        const std::int64_t from = std::max(here.first, maskLeft_ - state_.penWidth);
        const std::int64_t to = std::min(here.last, maskLeft_ + maskWidth_ + state_.penWidth);
        if (plainPen_ && shape.WholeOutline()) {
          // The outline's pixels either side of the inside are two runs of the pen's colour.
          PenRun(row, from, inner.IsEmpty() ? to : std::min(to, inner.first - 1));
          if (!inner.IsEmpty()) PenRun(row, std::max(from, inner.last + 1), to);
          above = here;
          here = below;
          continue;
        }
        for (std::int64_t x = from; x <= to; ++x) {
          if (!inner.IsEmpty() && x >= inner.first && x <= inner.last) {
            x = inner.last;
            continue;
          }
          if (shape.OnArc(x, row)) MarkPen(x, row, styled ? shape.DashPosition(x, row) : 0);
        }
      }
    }
    above = here;
    here = below;
  }
}

void CRasteriser::FillRow(std::int64_t y, std::int64_t first, std::int64_t last,
                          bool invert) {
  QRgb* const pixels = PixelRow(y);
  const CBrush& brush = *state_.brush;
  switch (brush.GetKind()) {
    case CBrush::Kind::kSolid:
      if (invert) {
        for (std::int64_t x = first; x <= last; ++x) Paint(pixels[x], brushColour_, true);
      } else {
        FillPixels(pixels + first, static_cast<std::size_t>(last + 1 - first), brushColour_);
      }
      return;
    case CBrush::Kind::kHatched: {
      const unsigned columns = HatchColumns(brush.GetHatch(), y);
      const std::uint32_t colour = ToArgb(brush.GetColour());
      const std::uint32_t gap = ToArgb(state_.bkColour);
      const bool gaps = state_.bkMode == OPAQUE;
      for (std::int64_t x = first; x <= last; ++x) {
        if ((columns >> (x & 7)) & 1u) {
          Paint(pixels[x], colour, invert);
        } else if (gaps) {
          Paint(pixels[x], gap, invert);
        }
      }
      return;
    }
    case CBrush::Kind::kPattern: {
      const std::int64_t width = brush.GetPatternWidth();
      const std::uint32_t* tiles =
          brush.GetPattern().data() + static_cast<std::size_t>(y % brush.GetPatternHeight() * width);
      std::int64_t column = first % width;
      for (std::int64_t x = first; x <= last; ++x) {
        Paint(pixels[x], tiles[column], invert);
        if (++column == width) column = 0;
      }
      return;
    }
    case CBrush::Kind::kHollow:
      return;
  }
}

void CRasteriser::Apply() {
  const std::uint32_t penColour = penColour_;
  const std::uint32_t gapColour = ToArgb(state_.bkColour);
  const bool invert = state_.rop2 == R2_NOTXORPEN;
  // A solid brush has one colour; the others depend on the pixel.
  const bool solid = solidBrush_;
  const std::uint32_t solidColour = brushColour_;
  for (std::int64_t row = 0; row < maskHeight_; ++row) {
    const Span marked = marked_[static_cast<std::size_t>(row)];
    if (marked.IsEmpty()) continue;
    const std::uint8_t* cells = mask_.data() + row * maskWidth_;
    QRgb* pixels = PixelRow(maskTop_ + row) + maskLeft_;
    // Runs of one mark take one colour, except a fill whose brush depends on the pixel.
    for (std::int64_t column = marked.first; column <= marked.last;) {
      const std::uint8_t cell = cells[column];
      std::int64_t end = column + 1;
      while (end <= marked.last && cells[end] == cell) ++end;
      if (cell == kFill && !solid) {
        FillRow(maskTop_ + row, maskLeft_ + column, maskLeft_ + end - 1, invert);
        column = end;
      }
      if (cell != kUntouched && column < end) {
        const std::uint32_t colour =
            cell == kPenOn ? penColour : (cell == kPenGap ? gapColour : solidColour);
        if (invert) {
          for (; column < end; ++column) Paint(pixels[column], colour, true);
        } else {
          FillPixels(pixels + column, static_cast<std::size_t>(end - column), colour);
        }
      }
      column = end;
    }
  }
}

}  // namespace zarn
