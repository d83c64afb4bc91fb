// Links: construction from the LINK type, the points and their hits, the decorator lists, the
// length and rectangle, the end flags and styles, and the registration of the instance class.
#include "diagram/Link.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "diagram/MetaLink.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaKind.h"

namespace zarn {

std::int64_t CLink::SegmentLength(const CPoint& a, const CPoint& b) {
  const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x;
  const std::int64_t dy = static_cast<std::int64_t>(b.y) - a.y;
  if (dx == 0) return std::llabs(dy);
  if (dy == 0) return std::llabs(dx);
  // Squared in double because coordinate differences can approach 2^32, whose square does not fit
  // in 64 bits. A step of (30, 40) gives 50, and (10, 10) gives 14.
  return static_cast<std::int64_t>(std::sqrt(static_cast<double>(dx) * static_cast<double>(dx) +
                                             static_cast<double>(dy) * static_cast<double>(dy)));
}

namespace {

bool Within(std::int64_t value, std::int64_t low, std::int64_t high) {
  return low <= value && value <= high;
}

CInstance* MakeLink(CMetaType& type, CInstance* parent, CInstance*, IInstanceOwner* owner) {
  return new CLink(&type, parent, owner);
}

}  // namespace

void RegisterLinkInstances() {
  SetInstanceFactory(LINK, &MakeLink);
}

// --- Construction --------------------------------------------------------------------------

CLink::CLink(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CDrawable(metaType, parent, owner), points_(2), source_(parent), destination_(parent) {
  NoteTracksLinkEnds();
  // Both ends start as the parent, so one note covers them.
  NoteLinkEnd(parent);
  SetZ2(0);  // the rectangle follows from the points
  // With any other type the member initialisers stand: pen width 0, all styles 1 and all four end
  // flags on.
  if (const auto* type = dynamic_cast<const CMetaLink*>(metaType)) {
    penWidth_ = type->GetLineWidth();
    type->GetStyles(lineStyle_, sourceStyle_, destinationStyle_);
    sStick_ = type->GetEndDefault(LinkEnd::kSource, LinkEndFlag::kStick);
    sRestrict_ = type->GetEndDefault(LinkEnd::kSource, LinkEndFlag::kRestrict);
    dStick_ = type->GetEndDefault(LinkEnd::kDestination, LinkEndFlag::kStick);
    dRestrict_ = type->GetEndDefault(LinkEnd::kDestination, LinkEndFlag::kRestrict);
  }
}

CLink::~CLink() = default;

std::int32_t CLink::MaxPoints() const {
  const auto* type = dynamic_cast<const CMetaLink*>(GetMetaType());
  return type ? type->GetMaxPoints() : CMetaLink::kDefaultMaxPoints;
}

void CLink::Relayout() {
  // Goes first, because the two layouts place things by distance along the path and need the new
  // length.
  UpdateLength();
  LayoutDecorators();
  LayoutStyleZones();
}

void CLink::FireOnMove() { FireEvent(GetDrawableType().GetOnMove()); }

// --- Points --------------------------------------------------------------------------------

bool CLink::SetPoints(const std::vector<CPoint>& points, CInstance* source,
                      CInstance* destination) {
  if (points.size() < 2) return false;
  try {
    // Copied apart and then swapped in, so that running out of memory leaves the old points whole.
    std::vector<CPoint> copy(points);
    points_.swap(copy);
  } catch (const std::bad_alloc&) {
    return false;
  }
  bool accepted = true;
  // The source is tried first. If it is refused the destination is not looked at, but if the
  // destination is refused the new source stays in place. A null argument keeps the end the link
  // already has.
  for (auto [end, given] : {std::pair{&source_, source}, std::pair{&destination_, destination}}) {
    if (given == nullptr) continue;
    if (given->HasAncestorOfKind(LINK, true)) {
      accepted = false;
      break;
    }
    *end = given;
    NoteLinkEnd(given);
  }
  // Refused or not, the length and layout follow the points now in place.
  Relayout();
  return accepted;
}

void CLink::Connect(CInstance* source, CInstance* destination) {
  // The ends are taken as given, without the test SetPoints makes, so the caller must pass
  // acceptable ones. Both are stored before a point moves, since the end rules work against the
  // shapes at the ends.
  source_ = source;
  destination_ = destination;
  NoteLinkEnd(source);
  NoteLinkEnd(destination);
  // A move by (0, 0) with the end rules on is what puts a point back on its shape. The source goes
  // first, so on a two-point link the destination is placed toward the source point's new
  // position.
  MovePoint(1, 0, 0, nullptr, true, 0, 0);
  MovePoint(GetPointCount(), 0, 0, nullptr, true, 0, 0);
  Relayout();
}

bool CLink::GetPoint(int index, std::int32_t& x, std::int32_t& y) const {
  // The empty case is excluded here so that size() - 1 below cannot wrap around.
  if (index < -1 || points_.empty()) return false;
  const std::size_t at = index == -1 ? points_.size() - 1 : static_cast<std::size_t>(index);
  if (at >= points_.size()) return false;
  x = points_[at].x;
  y = points_[at].y;
  return true;
}

bool CLink::InsertPoint(std::int32_t x, std::int32_t y, int segment, const CGridSteps* grid) {
  const int count = GetPointCount();
  // The lower limit also keeps the clamp below valid, since its upper bound count - 1 must not
  // fall under 1.
  if (count >= MaxPoints() || count < 2) return false;
  // The hit is taken before snapping, so the segment is chosen by the point as given. A miss
  // returns 0, which the clamp turns into segment 1.
  if (segment == -1) segment = HitSegment(x, y);
  segment = std::clamp(segment, 1, count - 1);
  SnapToGrid(x, y, grid);
  try {
    // Segment k joins points k and k + 1, so the vector index k lies between them: in a
    // three-point link, segment 2 inserts before the old third point, and the new one becomes
    // point 3.
    points_.insert(points_.begin() + segment, CPoint{x, y});
  } catch (const std::bad_alloc&) {
    return false;
  }
  Relayout();
  return true;
}

bool CLink::DeletePoint(std::int32_t x, std::int32_t y, int point) {
  const int count = GetPointCount();
  if (point == -1) point = NearestPoint(x, y);
  // An end is never removed, so a two-point link has nothing to lose.
  if (count > 2) {
    // Numbers count from 1, indexes from 0. With five points, a request for point 5 becomes 4 and
    // erases index 3, and a request for point 1 erases point 2.
    point = std::clamp(point, 2, count - 1);
    points_.erase(points_.begin() + (point - 1));
    points_.shrink_to_fit();
  }
  Relayout();
  // True even when a two-point link kept both its points, so the result does not tell whether one
  // was removed.
  return true;
}

// --- Hits ----------------------------------------------------------------------------------

int CLink::HitSegment(std::int32_t x, std::int32_t y) const {
  constexpr std::int64_t t = kHitTolerance;
  // k serves as the index of the segment's later point and as its number from 1. The loop does not
  // run for fewer than two points.
  for (std::size_t k = points_.size(); k-- > 1;) {
    const std::int64_t xa = points_[k - 1].x, ya = points_[k - 1].y;
    const std::int64_t xb = points_[k].x, yb = points_[k].y;
    // The tests below measure against the endless line through both points; this box, widened by
    // the tolerance, limits the hit to the segment itself.
    if (!Within(x, std::min(xa, xb) - t, std::max(xa, xb) + t) ||
        !Within(y, std::min(ya, yb) - t, std::max(ya, yb) + t)) {
      continue;
    }
    // Measures the vertical distance here and the horizontal one below, as either alone misses
    // some slopes. From (0, 0) to (10, 100), the point (9, 50) is 40 away vertically but only 4
    // horizontally, so it hits. The inequality tests also keep the divisors from being 0, and a
    // segment whose two points coincide is never hit.
    if (xa != xb && std::llabs(y - (ya + MulDivTrunc(x - xa, yb - ya, xb - xa))) <= t)
      return static_cast<int>(k);
    if (ya != yb && std::llabs(x - (xa + MulDivTrunc(y - ya, xb - xa, yb - ya))) <= t)
      return static_cast<int>(k);
  }
  return 0;
}

int CLink::HitPoint(std::int32_t x, std::int32_t y) const {
  for (std::size_t k = points_.size(); k-- > 0;) {
    if (std::llabs(static_cast<std::int64_t>(x) - points_[k].x) <= kHitTolerance &&
        std::llabs(static_cast<std::int64_t>(y) - points_[k].y) <= kHitTolerance) {
      // Numbering from 1 leaves 0 free to mean no hit.
      return static_cast<int>(k + 1);
    }
  }
  return 0;
}

int CLink::NearestPoint(std::int32_t x, std::int32_t y) const {
  int nearest = -1;
  std::int64_t best = 0;
  for (std::size_t k = points_.size(); k-- > 0;) {
    const std::int64_t distance = std::llabs(static_cast<std::int64_t>(x) - points_[k].x) +
                                  std::llabs(static_cast<std::int64_t>(y) - points_[k].y);
    // While nearest is -1 the distance in best means nothing, so the first point examined is taken
    // whatever its distance.
    if (nearest == -1 || distance < best) {
      nearest = static_cast<int>(k + 1);
      best = distance;
    }
  }
  return nearest;
}

// --- Decorators ----------------------------------------------------------------------------

bool CLink::AddDecorator(int flags, int style, std::int32_t length, std::int32_t width,
                         std::int32_t gap) {
  try {
    // If either allocation fails the list stays as it was, and the layout is not run.
    ListOf(flags).push_back(
        std::make_unique<CLinkDecorator>(style, length, width, gap, (flags & 2) != 0));
  } catch (const std::bad_alloc&) {
    return false;
  }
  Relayout();
  return true;
}

bool CLink::RemoveDecorator(int flags, int style) {
  DecoratorList& list = ListOf(flags);
  // Both the style and the centred bit must match, and only the match nearest the front of the
  // list goes; removing several alike takes one call each.
  const auto found = std::find_if(list.begin(), list.end(), [&](const auto& decorator) {
    return decorator->Matches(style, (flags & 2) != 0);
  });
  if (found == list.end()) return false;
  list.erase(found);
  Relayout();
  return true;
}

void CLink::CountDecorators(int flags, int style, int& count) const {
  const DecoratorList& list = ListOf(flags);
  count = static_cast<int>(std::count_if(list.begin(), list.end(), [&](const auto& decorator) {
    return decorator->Matches(style, (flags & 2) != 0);
  }));
}

void CLink::ClearDecorators(bool sourceEnd) {
  // Bit 0 alone picks the list, so the centred decorators of that end are cleared along with the
  // others.
  ListOf(sourceEnd ? 1 : 0).clear();
  Relayout();
}

void CLink::ScaleEndDecorators(LinkEnd end, float zoom) {
  for (const auto& decorator : ListOf(end == LinkEnd::kSource ? 1 : 0)) decorator->Scale(zoom);
  // Their widths make the rectangle's margin and their lengths the layout.
  Relayout();
}

// --- Length and rectangle ------------------------------------------------------------------

void CLink::UpdateLength() {
  if (points_.empty()) {
    SetRect({});
    length_ = 0;
    return;
  }
  // Starts from the last point, which the loop does not visit as an earlier one, so all points
  // count toward the box.
  std::int64_t left = points_.back().x, right = left;
  std::int64_t top = points_.back().y, bottom = top;
  std::int64_t length = 0;
  for (std::size_t k = points_.size(); k-- > 1;) {
    const CPoint& earlier = points_[k - 1];
    left = std::min<std::int64_t>(left, earlier.x);
    right = std::max<std::int64_t>(right, earlier.x);
    top = std::min<std::int64_t>(top, earlier.y);
    bottom = std::max<std::int64_t>(bottom, earlier.y);
    // Each segment is truncated before it is added, so the sum can fall short of the true length:
    // (0, 0), (1, 1), (2, 2), (3, 3) measures 3, not 4.
    length += SegmentLength(earlier, points_[k]);
  }
  // The largest margin in either list widens all four sides. With margins 15 and 40, points
  // spanning 100 to 300 in x give a rectangle from 60 to 340.
  std::int64_t margin = 0;
  for (const DecoratorList* list : {&sourceDecorators_, &destinationDecorators_}) {
    for (const auto& decorator : *list)
      margin = std::max<std::int64_t>(margin, decorator->GetMargin());
  }
  SetRect({Saturate(left - margin), Saturate(top - margin), Saturate(right + margin),
           Saturate(bottom + margin)});
  length_ = Saturate(length);
}

// --- Ends, flags and styles ----------------------------------------------------------------

bool CLink::BothEndsSelected(const CSortedPtrSet& selection) const {
  // An end that is not a drawable, such as the diagram itself, makes the answer false.
  const CDrawable* source = CDrawable::From(source_);
  const CDrawable* destination = CDrawable::From(destination_);
  return source && destination && source->IsSelfOrAncestorIn(selection) &&
         destination->IsSelfOrAncestorIn(selection);
}

// Returns a reference so that reading and setting a flag share one choice of byte; whatever is not
// kStick selects the restrict byte.
std::uint8_t& CLink::EndByte(LinkEnd end, LinkEndFlag flag) {
  if (end == LinkEnd::kSource) return flag == LinkEndFlag::kStick ? sStick_ : sRestrict_;
  return flag == LinkEndFlag::kStick ? dStick_ : dRestrict_;
}

bool CLink::GetEndFlag(LinkEnd end, LinkEndFlag flag) const {
  // The cast only lets a const method share EndByte; nothing is written through the reference.
  return const_cast<CLink*>(this)->EndByte(end, flag) != 0;
}

void CLink::SetEndFlag(LinkEnd end, LinkEndFlag flag, bool on) { EndByte(end, flag) = on ? 1 : 0; }

void CLink::GetStyles(int& line, int& source, int& destination) const {
  line = lineStyle_;
  source = sourceStyle_;
  destination = destinationStyle_;
}

void CLink::SetStyles(int line, int source, int destination) {
  lineStyle_ = line;
  sourceStyle_ = source;
  destinationStyle_ = destination;
  // Styles affect neither the points nor the decorators, so the zones alone are laid out again.
  LayoutStyleZones();
}

// --- What the type forwards ----------------------------------------------------------------

bool CLink::GetEndPoint(LinkEnd end, std::int32_t& x, std::int32_t& y) const {
  return GetPoint(end == LinkEnd::kSource ? 0 : -1, x, y);
}

void CLink::GetLabelAnchor(LinkLabelAnchor anchor, std::int32_t& x, std::int32_t& y) {
  // The anchor calls report success through a result that is dropped here, so clearing first gives
  // (0, 0) for an anchor they do not set.
  x = 0;
  y = 0;
  if (anchor == LinkLabelAnchor::kMiddle)
    GetMidLabelAnchor(x, y);
  else
    GetEndLabelAnchor(anchor == LinkLabelAnchor::kStart ? 0 : -1, x, y);
}

// The line is drawn where its points are: a drag is shown by the feedback.
void CLink::DrawLink(CDC& dc, float zoom, std::int32_t, std::int32_t) { Draw(dc, zoom); }

// The proposed rectangle is ignored, since a link's outline follows its points.
void CLink::DrawLinkOutline(CDC& dc, float zoom, const CIntRect&) { DrawOutline(dc, zoom); }

void CLink::DrawLinkSelection(CDC& dc, float zoom, bool full) {
  DrawSelectionMarks(dc, zoom, full);
}

}  // namespace zarn
