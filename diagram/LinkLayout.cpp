// Links: positions along the path, the layout of the decorators of both ends and of the
// centred ones, the three line-style zones, and the anchors of labels.
#include <cmath>
#include <cstdlib>

#include "diagram/Link.h"

namespace zarn {

namespace {

// A style with this bit set gives its end zone a quarter of the path instead of half: on a length
// of 100 that is 25 rather than 50.
constexpr int kShortZoneBit = 0x10;

std::int64_t Sign(std::int64_t value) { return (value > 0) - (value < 0); }

// Differences are taken in 64 bits, since two 32-bit coordinates far apart can differ by more than
// 32 bits hold.
double SegmentBearing(const CPoint& from, const CPoint& to) {
  return Bearing(static_cast<double>(static_cast<std::int64_t>(to.x) - from.x),
                 static_cast<double>(static_cast<std::int64_t>(to.y) - from.y));
}

}  // namespace

// Gives the point a units from the first point toward the second, without stopping at the second.
// A level or upright segment needs no trigonometry and stays exact, and two equal points give the
// first one back. On a slant the cosine and sine parts are truncated as magnitudes and then get
// the sign of the direction: 12 units from (0,0) toward (30,40) are 7.2 and 9.6, which gives
// (7,9).
void PointAlong(const CPoint& from, const CPoint& to, std::int64_t a, std::int32_t& x,
                std::int32_t& y) {
  const std::int64_t dx = static_cast<std::int64_t>(to.x) - from.x;
  const std::int64_t dy = static_cast<std::int64_t>(to.y) - from.y;
  if (dx == 0 || dy == 0) {
    x = Saturate(from.x + Sign(dx) * a);
    y = Saturate(from.y + Sign(dy) * a);
    return;
  }
  const double theta = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
  const double along = static_cast<double>(a);
  x = Saturate(from.x + Sign(dx) * std::llabs(TruncSaturated(along * std::cos(theta))));
  y = Saturate(from.y + Sign(dy) * std::llabs(TruncSaturated(along * std::sin(theta))));
}

// Adds up segment lengths until they reach d, then steps back from that segment's end by the
// excess. With segments of 100 and 50, d = 120 stops at a sum of 150 and lies 30 back from the
// third point, so the result is segment 1. A distance that falls exactly on a corner belongs to
// the earlier segment. On -1, x and y are left untouched.
int CLink::PointAtDistance(std::int64_t d, std::int32_t& x, std::int32_t& y) const {
  if (d < 0 || d > length_) return -1;
  std::int64_t sum = 0;
  for (std::size_t k = 1; k < points_.size(); ++k) {
    sum += SegmentLength(points_[k - 1], points_[k]);
    if (sum >= d) {
      PointAlong(points_[k], points_[k - 1], sum - d, x, y);
      return static_cast<int>(k - 1);
    }
  }
  return -1;
}

// --- Decorators ----------------------------------------------------------------------------

bool CLink::PlaceAt(CLinkDecorator& decorator, std::int64_t distance, bool reversed,
                    std::int64_t& room) const {
  std::int32_t x = 0;
  std::int32_t y = 0;
  const int segment = PointAtDistance(distance, x, y);
  // On failure room keeps the caller's value, and the decorator is marked so that no old position
  // stays in force.
  if (segment < 0) {
    decorator.MarkNotPlaced();
    return false;
  }
  const CPoint& earlier = points_[static_cast<std::size_t>(segment)];
  const CPoint& later = points_[static_cast<std::size_t>(segment) + 1];
  // Decorators of the destination end look back along the path, so their bearing is taken from the
  // later point to the earlier one.
  room = decorator.Place(
      x, y, reversed ? SegmentBearing(later, earlier) : SegmentBearing(earlier, later));
  return true;
}

// For a crow decorator on a stuck end, two copies of the end point slide along the shape's border,
// one width each way, and become the toes. Other styles, loose ends and ends without a drawable
// are left as placed.
void CLink::PutToesOnOutline(CLinkDecorator& decorator, bool sourceEnd) const {
  const CDrawable* shape = CDrawable::From(sourceEnd ? source_ : destination_);
  const bool stuck = (sourceEnd ? sStick_ : dStick_) != 0;
  if (decorator.GetStyle() != DECOR_CROW || !stuck || shape == nullptr) return;
  const CPoint& end = sourceEnd ? points_.front() : points_.back();
  std::int32_t x1 = end.x, y1 = end.y, x2 = end.x, y2 = end.y;
  shape->SlideAlongBorder(x1, y1, Saturate(-static_cast<std::int64_t>(decorator.GetWidth())));
  shape->SlideAlongBorder(x2, y2, decorator.GetWidth());
  decorator.SetToes(x1, y1, x2, y2);
  decorator.SetOnOutline(true);
}

// The outline marks are cleared before the point check, so a link too short to lay out does not
// keep old ones.
void CLink::LayoutDecorators() {
  for (DecoratorList* list : {&sourceDecorators_, &destinationDecorators_}) {
    for (const auto& decorator : *list) decorator->SetOnOutline(false);
  }
  if (points_.size() < 2) return;
  const std::int64_t length = length_;
  // Centred ones stack from the middle toward their end, end ones from their end inward.
  std::int64_t centre = length >> 1;
  std::int64_t along = 0;
  bool first = true;
  for (const auto& decorator : sourceDecorators_) {
    std::int64_t room = 0;
    if (decorator->IsCentre()) {
      centre -= decorator->GetGap();
      // The space a decorator takes counts only when it was placed; its gap stays used either way.
      if (PlaceAt(*decorator, centre, false, room)) centre -= room;
      continue;
    }
    along += decorator->GetGap();
    // Only the first end decorator is also moved in by its own length. With gap 5, length 10 and
    // room 8 it sits at 15, and a second one with gap 5 sits at 15 + 8 + 5 = 28.
    if (first) along += decorator->GetLength();
    first = false;
    if (!PlaceAt(*decorator, along, false, room)) continue;
    along += room;
    PutToesOnOutline(*decorator, true);
  }
  // The destination side mirrors the source: the same middle, but growing toward the far end, and
  // end decorators counting down from the full length.
  centre = length >> 1;
  along = length;
  first = true;
  for (const auto& decorator : destinationDecorators_) {
    std::int64_t room = 0;
    if (decorator->IsCentre()) {
      centre += decorator->GetGap();
      if (PlaceAt(*decorator, centre, true, room)) centre += room;
      continue;
    }
    along -= decorator->GetGap();
    if (first) along -= decorator->GetLength();
    first = false;
    if (!PlaceAt(*decorator, along, true, room)) continue;
    along -= room;
    PutToesOnOutline(*decorator, false);
  }
}

// --- Line-style zones ----------------------------------------------------------------------

void CLink::LayoutStyleZones() {
  if (length_ < 0) return;
  const std::int64_t length = length_;
  // With length 100 two plain styles meet at 50, while two short ones leave a middle zone from 25
  // to 75.
  const std::int64_t sourceEnds = (sourceStyle_ & kShortZoneBit) ? length >> 2 : length >> 1;
  const std::int64_t destinationStarts =
      length - ((destinationStyle_ & kShortZoneBit) ? length >> 2 : length >> 1);
  // A distance with no point on the path stores -1 as the segment and leaves the old coordinates.
  sourceZone_.segment = PointAtDistance(sourceEnds, sourceZone_.x, sourceZone_.y);
  destinationZone_.segment =
      PointAtDistance(destinationStarts, destinationZone_.x, destinationZone_.y);
}

// --- Label anchors -------------------------------------------------------------------------

bool CLink::GetEndLabelAnchor(int index, std::int32_t& x, std::int32_t& y) const {
  const int count = GetPointCount();
  // With no points -1 stays -1 and is refused by the next check.
  if (index == -1) index = count - 1;
  if (index < 0 || index >= count || count < 2) return false;
  const CPoint& point = points_[static_cast<std::size_t>(index)];
  const CPoint& neighbour =
      points_[static_cast<std::size_t>(index == count - 1 ? index - 1 : index + 1)];
  // The anchor lies on the neighbour's side of the point; an equal x goes right and an equal y
  // goes up. Point (500,300) with its neighbour at (100,300) gives (300,230), before the link's
  // top-left is subtracted.
  const std::int64_t ax = neighbour.x < point.x ? point.x - 200LL : point.x + 20LL;
  const std::int64_t ay = neighbour.y > point.y ? point.y + 20LL : point.y - 70LL;
  x = Saturate(ax - GetRect().left);
  y = Saturate(ay - GetRect().top);
  return true;
}

// The middle is found by point count, not by length: five points use the third one, four use the
// midpoint between the second and third.
bool CLink::GetMidLabelAnchor(std::int32_t& x, std::int32_t& y) const {
  const std::size_t count = points_.size();
  if (count < 2) return false;
  std::int64_t ax = 0;
  std::int64_t ay = 0;
  if (count % 2 == 1) {
    ax = points_[count / 2].x;
    ay = points_[count / 2].y;
  } else {
    const CPoint& a = points_[count / 2 - 1];
    const CPoint& b = points_[count / 2];
    // One operand is widened first, so the sum of two large coordinates cannot overflow.
    ax = (static_cast<std::int64_t>(a.x) + b.x) >> 1;
    ay = (static_cast<std::int64_t>(a.y) + b.y) >> 1;
  }
  x = Saturate(ax - GetRect().left);
  y = Saturate(ay - GetRect().top);
  return true;
}

}  // namespace zarn
