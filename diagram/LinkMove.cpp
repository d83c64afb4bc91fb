// Links: moving points by the grid, the canvas and the end rules, the labels that follow the
// ends, following the shapes at the ends as they move, resize and scale, and finding the ends
// again after a read.
#include <tuple>
#include <utility>

#include "base/SortedPtrSet.h"
#include "diagram/Link.h"
#include "model/MetaKind.h"
#include "model/OidIndex.h"

namespace zarn {

namespace {

// end is instance or lies inside it.
bool EndIsIn(const CInstance* end, const CInstance* instance) {
  return end != nullptr && instance != nullptr && (end == instance || instance->HasDescendant(end));
}

}  // namespace

CDrawable* CLink::SelectedShapeWith(CInstance* end, const CSortedPtrSet& selection,
                                    std::uint8_t flag) {
  CDrawable* drawable = CDrawable::From(end);
  CDrawable* outermost = drawable ? drawable->FindOutermostIn(selection) : nullptr;
  return outermost && outermost->HasFlag(flag) ? outermost : nullptr;
}

// --- Moving points -------------------------------------------------------------------------

void CLink::ApplyEndRules(std::size_t index, std::int32_t& x, std::int32_t& y) const {
  const bool first = index == 0;
  const CDrawable* shape = CDrawable::From(first ? source_ : destination_);
  const bool stick = (first ? sStick_ : dStick_) != 0;
  const bool restrict = (first ? sRestrict_ : dRestrict_) != 0;
  if (shape == nullptr || !(stick || restrict)) return;
  const CPoint& toward = first ? points_[1] : points_[points_.size() - 2];
  shape->PlaceOnBorder(x, y, toward.x, toward.y, !stick);
}

CPoint CLink::MovedPoint(std::size_t index, std::int32_t dx, std::int32_t dy, std::int32_t ex,
                         std::int32_t ey, const CGridSteps* grid, bool endRules) const {
  const std::size_t last = points_.size() - 1;
  std::int64_t x = static_cast<std::int64_t>(points_[index].x) + dx;
  std::int64_t y = static_cast<std::int64_t>(points_[index].y) + dy;
  if (index == last) {
    x += ex;
    y += ey;
  }
  CPoint moved{Saturate(x), Saturate(y)};
  SnapToGrid(moved.x, moved.y, grid);
  if (endRules && (index == 0 || index == last)) ApplyEndRules(index, moved.x, moved.y);
  ClampToCanvas(moved.x, moved.y, 0, 0);
  return moved;
}

bool CLink::MovePoint(int point, std::int32_t dx, std::int32_t dy, const CGridSteps* grid,
                      bool endRules, std::int32_t ex, std::int32_t ey) {
  const int count = GetPointCount();
  if (point < -1 || point == 0 || point > count || count < 2) return false;
  const std::size_t last = points_.size() - 1;
  const std::size_t from = point == -1 ? last : static_cast<std::size_t>(point - 1);
  const std::size_t to = point == -1 ? 0 : from;
  const CPoint oldFirst = points_.front();
  const CPoint oldLast = points_.back();
  const CIntRect oldRect = GetRect();
  for (std::size_t k = from + 1; k-- > to;)
    points_[k] = MovedPoint(k, dx, dy, ex, ey, grid, endRules);
  Relayout();
  MoveLabels(static_cast<std::int64_t>(points_.front().x) - oldFirst.x,
             static_cast<std::int64_t>(points_.front().y) - oldFirst.y,
             static_cast<std::int64_t>(points_.back().x) - oldLast.x,
             static_cast<std::int64_t>(points_.back().y) - oldLast.y, oldRect.left, oldRect.top);
  return true;
}

void CLink::MoveLabels(std::int64_t sourceDx, std::int64_t sourceDy, std::int64_t destinationDx,
                       std::int64_t destinationDy, std::int32_t oldLeft, std::int32_t oldTop) {
  // Labels sit relative to the link's top-left, which the new points may have moved.
  const std::int64_t shiftX = static_cast<std::int64_t>(GetRect().left) - oldLeft;
  const std::int64_t shiftY = static_cast<std::int64_t>(GetRect().top) - oldTop;
  std::vector<CDrawable*> labels;
  for (POSITION pos = GetHeadPosition(); pos;) {
    if (CDrawable* label = CDrawable::From(GetNextChild(pos))) labels.push_back(label);
  }
  for (CDrawable* label : labels) {
    std::int64_t x = (sourceDx + destinationDx) >> 1;
    std::int64_t y = (sourceDy + destinationDy) >> 1;
    if (label->GetLinkMove() == 0) {
      x = sourceDx;
      y = sourceDy;
    } else if (label->GetLinkMove() == 1) {
      x = destinationDx;
      y = destinationDy;
    }
    label->MoveBy(Saturate(x - shiftX), Saturate(y - shiftY), nullptr, false, false);
  }
  // The scripts run after every label moved, so none sees a half-moved set.
  for (CDrawable* label : labels) {
    if (CInstance::IsValidPointer(label)) label->FireEvent(label->GetDrawableType().GetOnMove());
  }
}

bool CLink::MovePointTo(int point, std::int32_t x, std::int32_t y) {
  const int count = GetPointCount();
  if (point == -1) point = count;
  if (point < 1 || point > count) return false;
  const CPoint& at = points_[static_cast<std::size_t>(point - 1)];
  MovePoint(point, Saturate(static_cast<std::int64_t>(x) - at.x),
            Saturate(static_cast<std::int64_t>(y) - at.y), nullptr, false, 0, 0);
  FireOnMove();
  return true;
}

// --- Following the shapes at the ends ------------------------------------------------------

void CLink::MoveEndsWithShape(std::int32_t dx, std::int32_t dy, CInstance* instance) {
  const bool source = EndIsIn(source_, instance);
  const bool destination = EndIsIn(destination_, instance);
  if (source && destination)
    MovePoint(-1, dx, dy, nullptr, false, 0, 0);
  else if (source)
    MovePoint(1, dx, dy, nullptr, false, 0, 0);
  else if (destination)
    MovePoint(GetPointCount(), dx, dy, nullptr, false, 0, 0);
  else
    return;
  FireOnMove();
}

bool CLink::Reattach(bool source, bool destination) {
  if (source) MovePoint(1, 0, 0, nullptr, true, 0, 0);
  if (destination) MovePoint(GetPointCount(), 0, 0, nullptr, true, 0, 0);
  return source || destination;
}

void CLink::ReattachToShape(CInstance& shape) {
  if (Reattach(EndIsIn(source_, &shape), EndIsIn(destination_, &shape))) FireOnMove();
}

void CLink::ReattachResizedEnds(const CSortedPtrSet& selection) {
  const bool source = SelectedShapeWith(source_, selection, kDrawableResizeable) != nullptr;
  const bool destination =
      SelectedShapeWith(destination_, selection, kDrawableResizeable) != nullptr;
  if (Reattach(source, destination)) FireOnMove();
}

void CLink::FollowMovedShapes(std::int32_t dx, std::int32_t dy, const CGridSteps* grid,
                              const CSortedPtrSet& selection) {
  CDrawable* sourceShape = SelectedShapeWith(source_, selection, kDrawableMoveable);
  CDrawable* destinationShape = SelectedShapeWith(destination_, selection, kDrawableMoveable);
  if (sourceShape == nullptr && destinationShape == nullptr) return;
  std::int32_t sdx = dx, sdy = dy, ddx = dx, ddy = dy;
  if (sourceShape) sourceShape->SnapDragPosition(sdx, sdy, grid, true);
  if (destinationShape) destinationShape->SnapDragPosition(ddx, ddy, grid, true);
  if (sourceShape && destinationShape) {
    MovePoint(-1, sdx, sdy, nullptr, false, Saturate(static_cast<std::int64_t>(ddx) - sdx),
              Saturate(static_cast<std::int64_t>(ddy) - sdy));
  } else if (sourceShape) {
    MovePoint(1, sdx, sdy, nullptr, false, 0, 0);
  } else {
    MovePoint(GetPointCount(), ddx, ddy, nullptr, false, 0, 0);
  }
  FireOnMove();
  // The decorators are laid out against the shapes where the view is about to put them; the
  // saved rectangles come back exactly, since moving back could meet the canvas or the grid.
  if (!CInstance::IsValidPointer(this)) return;
  std::vector<std::pair<CDrawable*, CIntRect>> saved;
  for (auto [shape, x, y] :
       {std::tuple{sourceShape, sdx, sdy}, std::tuple{destinationShape, ddx, ddy}}) {
    if (shape == nullptr || !CInstance::IsValidPointer(shape)) continue;
    if (!saved.empty() && saved.front().first == shape) continue;
    saved.emplace_back(shape, shape->GetRect());
    shape->MoveBy(x, y, nullptr, false, false);
  }
  Relayout();
  for (const auto& [shape, rect] : saved) shape->SetRect(rect);
}

// --- Scaling -------------------------------------------------------------------------------

void CLink::Scale(float zoom, std::int32_t x, std::int32_t y) {
  if (!(zoom > 0)) return;  // as for every drawable: 0 would collapse the link, below 0 turn it
  auto scale = [zoom](std::int32_t coordinate, std::int64_t about) {
    return Saturate(about + ZoomUnits(coordinate - about, zoom));
  };
  for (CPoint& point : points_) point = {scale(point.x, x), scale(point.y, y)};
  for (const DecoratorList* list : {&sourceDecorators_, &destinationDecorators_}) {
    for (const auto& decorator : *list) decorator->Scale(zoom);
  }
  Relayout();
  const CIntRect rect = GetRect();
  std::vector<CDrawable*> labels;
  for (POSITION pos = GetHeadPosition(); pos;) {
    if (CDrawable* label = CDrawable::From(GetNextChild(pos))) labels.push_back(label);
  }
  for (CDrawable* label : labels)
    label->GetDrawableType().ScaleInstance(*label, zoom, rect.left, rect.top);
  FireEvent(GetDrawableType().GetOnRescale());
}

// --- Resolving the ends --------------------------------------------------------------------

bool CLink::IsAcceptableEnd(const CInstance* end) const {
  const CInstance* diagram = Diagram();
  if (end == nullptr || diagram == nullptr) return false;
  if (end == diagram) return true;
  // Only a link directly in its diagram is found again when one of its ends is deleted.
  if (GetParent() != diagram || diagram->GetKind() != DIAGRAM) return false;
  return CDrawable::From(end) != nullptr && end->GetEnclosingDocument() == diagram &&
         !end->HasAncestorOfKind(LINK, true);
}

CInstance* CLink::FindEnd(std::uint32_t oid, int flags) const {
  CInstance* diagram = Diagram();
  if (diagram == nullptr) return nullptr;
  CInstance* found = nullptr;
  if (flags & 2) {
    found = diagram->FindByOldOid(oid);
  } else if (CInstance* top = diagram->GetTopDocument(); top && HasResolvePass(*top)) {
    // A walk of the diagram per link end would make resolving a diagram quadratic. Oids are
    // the project's, so the first of the project's walk lies in the diagram whenever the
    // diagram's own walk has one; only an oid repeated elsewhere first needs the walk.
    found = FindByOidIn(*top, oid);
    if (found && found != diagram && !found->IsDescendantOf(diagram, false))
      found = diagram->FindByOid(oid);
  } else {
    found = diagram->FindByOid(oid);
  }
  return IsAcceptableEnd(found) ? found : diagram;
}

int CLink::ResolveEnds(int flags) {
  for (auto [oid, end] :
       {std::pair{&sourceOid_, &source_}, std::pair{&destinationOid_, &destination_}}) {
    if (*oid != 0)
      *end = FindEnd(*oid, flags);
    else if (*end == nullptr)
      *end = Diagram();
    NoteLinkEnd(*end);
    *oid = 0;
  }
  Relayout();
  return 0;
}

}  // namespace zarn
