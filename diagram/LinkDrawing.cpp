// Links: drawing the line with its three zone pens and its decorators, the dashed outline, the
// selection marks, and the feedback drawn while points or the shapes at the ends are dragged
// or resized. Coordinates go to the low-metric mapping as (trunc(x * zoom), -trunc(y * zoom)).
#include <utility>
#include <vector>

#include "base/SortedPtrSet.h"
#include "diagram/Link.h"
#include "diagram/MetaLink.h"
#include "diagram/PaintContext.h"

namespace zarn {

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kEndMarkFill = 0x0000BF;    // RGB(191, 0, 0)
constexpr COLORREF kInnerMarkFill = 0x00BF00;  // RGB(0, 191, 0)
// End marks reach this far from their point, in logical units at every zoom.
constexpr int kMarkHalf = 10;

CPoint ToLogical(const CPoint& point, float zoom) {
  return {ModelToLogicalX(point.x, zoom), ModelToLogicalY(point.y, zoom)};
}

// The polyline from the last point to the first.
void DrawBackwards(CDC& dc, const std::vector<CPoint>& points, float zoom) {
  if (points.empty()) return;
  const CPoint last = ToLogical(points.back(), zoom);
  dc.MoveTo(last.x, last.y);
  for (std::size_t k = points.size() - 1; k-- > 0;) {
    const CPoint next = ToLogical(points[k], zoom);
    dc.LineTo(next.x, next.y);
  }
}

// A dashed one-pixel black line on a transparent background for outlines and feedback; the
// null pen and the previous background mode come back with it.
class DashedOutlinePen {
 public:
  explicit DashedOutlinePen(CDC& dc) : dc_(dc), pen_(PS_DASH, 0, kBlack) {
    bkMode_ = dc_.SetBkMode(TRANSPARENT);
    if (pen_.IsCreated()) dc_.SelectObject(&pen_);
  }
  ~DashedOutlinePen() {
    dc_.SelectStockObject(NULL_PEN);
    dc_.SetBkMode(bkMode_);
  }
  DashedOutlinePen(const DashedOutlinePen&) = delete;
  DashedOutlinePen& operator=(const DashedOutlinePen&) = delete;

 private:
  CDC& dc_;
  CPen pen_;
  int bkMode_ = TRANSPARENT;
};

// The rectangles of shape and every drawable below it, to be put back bit for bit.
void SaveRects(CDrawable* shape, std::vector<std::pair<CDrawable*, CIntRect>>& saved) {
  FindInSubtree(shape, [&](CInstance* instance) {
    if (CDrawable* drawable = CDrawable::From(instance))
      saved.emplace_back(drawable, drawable->GetRect());
    return false;
  });
}

}  // namespace

// --- The line ------------------------------------------------------------------------------

void CLink::Draw(CDC& dc, float zoom) {
  if (!HasFlag(kDrawableVisible) || points_.size() < 2) return;
  const int middleStyle = LineStyleToPenStyle(lineStyle_);
  const int sourceStyle = LineStyleToPenStyle(sourceStyle_);
  const int destinationStyle = LineStyleToPenStyle(destinationStyle_);
  // A solid line is as wide as the link says, in logical units; any other is one pixel.
  auto makePen = [&](CPen& pen, int style) {
    if (pen.CreatePen(style, style == PS_SOLID ? penWidth_ : 0, GetBg())) return &pen;
    return GetStockPen(BLACK_PEN);
  };
  CPen middlePen, sourcePen, destinationPen, decoratorPen;
  CBrush fill;
  fill.CreateSolidBrush(GetFg());
  const int bkMode = dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(makePen(destinationPen, destinationStyle));
  const CPoint last = ToLogical(points_.back(), zoom);
  dc.MoveTo(last.x, last.y);
  for (std::size_t k = points_.size() - 1; k-- > 0;) {
    const auto segment = static_cast<std::int32_t>(k);
    if (segment == destinationZone_.segment && middleStyle != destinationStyle) {
      const CPoint zone = ToLogical({destinationZone_.x, destinationZone_.y}, zoom);
      dc.LineTo(zone.x, zone.y);
      dc.SelectObject(makePen(middlePen, middleStyle));
    }
    if (segment == sourceZone_.segment && sourceStyle != middleStyle) {
      const CPoint zone = ToLogical({sourceZone_.x, sourceZone_.y}, zoom);
      dc.LineTo(zone.x, zone.y);
      dc.SelectObject(makePen(sourcePen, sourceStyle));
    }
    const CPoint next = ToLogical(points_[k], zoom);
    dc.LineTo(next.x, next.y);
  }
  // A line leaves out its last pixel, which is the first point's.
  const CPoint first = ToLogical(points_.front(), zoom);
  dc.SetPixel(first.x, first.y, GetBg());

  dc.SelectObject(makePen(decoratorPen, PS_SOLID));
  for (const DecoratorList* list : {&sourceDecorators_, &destinationDecorators_}) {
    for (const auto& decorator : *list) {
      // A dot or a cross leaves the hollow brush selected.
      if (fill.IsCreated()) dc.SelectObject(&fill);
      decorator->Draw(dc, zoom);
    }
  }
  dc.SelectStockObject(NULL_PEN);
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.SetBkMode(bkMode);
}

void CLink::DrawOutline(CDC& dc, float zoom) {
  if (!HasFlag(kDrawableVisible)) return;
  DashedOutlinePen pen(dc);
  DrawBackwards(dc, points_, zoom);
}

void CLink::DrawSelectionMarks(CDC& dc, float zoom, bool full) {
  if (!HasFlag(kDrawableVisible) || points_.size() < 2) return;
  CBrush endFill, innerFill;
  dc.SelectStockObject(BLACK_PEN);
  if (full && endFill.CreateSolidBrush(kEndMarkFill))
    dc.SelectObject(&endFill);
  else
    dc.SelectStockObject(HOLLOW_BRUSH);
  for (const CPoint& end : {points_.front(), points_.back()}) {
    const CPoint at = ToLogical(end, zoom);
    dc.Rectangle(at.x - kMarkHalf, at.y - kMarkHalf, at.x + kMarkHalf, at.y + kMarkHalf);
  }
  if (points_.size() > 2) {
    if (full && innerFill.CreateSolidBrush(kInnerMarkFill)) dc.SelectObject(&innerFill);
    for (std::size_t k = 1; k + 1 < points_.size(); ++k) {
      const CPoint at = ToLogical(points_[k], zoom);
      dc.Ellipse(at.x - 9, at.y + 9, at.x + 11, at.y - 11);
    }
  }
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.SelectStockObject(NULL_PEN);
}

// --- Feedback ------------------------------------------------------------------------------

void CLink::DrawDragFeedback(CPaintContext& context, int point, std::int32_t ex, std::int32_t ey) {
  if (!HasFlag(kDrawableVisible) || points_.size() < 2) return;
  const std::size_t last = points_.size() - 1;
  std::vector<CPoint> shown = points_;
  for (std::size_t k = 0; k <= last; ++k) {
    if (point != -1 && static_cast<std::size_t>(point) != k + 1) continue;
    // The end rules take the neighbour where it stands in the model.
    shown[k] = MovedPoint(k, context.dx, context.dy, ex, ey, context.grid, context.clamp != 0);
  }
  {
    DashedOutlinePen pen(context.dc);
    DrawBackwards(context.dc, shown, context.zoom);
  }
  // Labels follow the ends that were offset, and the middle the average of both.
  const int count = GetPointCount();
  const bool sourceMoves = point == -1 || point == 1;
  const bool destinationMoves = point == -1 || point == count;
  if (!sourceMoves && !destinationMoves) return;
  const std::int64_t sx = sourceMoves ? context.dx : 0;
  const std::int64_t sy = sourceMoves ? context.dy : 0;
  const std::int64_t tx = destinationMoves ? static_cast<std::int64_t>(context.dx) + ex : 0;
  const std::int64_t ty = destinationMoves ? static_cast<std::int64_t>(context.dy) + ey : 0;
  for (POSITION pos = GetHeadPosition(); pos;) {
    CDrawable* label = CDrawable::From(GetNextChild(pos));
    if (label == nullptr) continue;
    std::int64_t x = (sx + tx) >> 1;
    std::int64_t y = (sy + ty) >> 1;
    if (label->GetLinkMove() == 0) {
      if (!sourceMoves) continue;
      x = sx;
      y = sy;
    } else if (label->GetLinkMove() == 1) {
      if (!destinationMoves) continue;
      x = tx;
      y = ty;
    }
    label->DrawMoveFeedback(context.dc, context.zoom, Saturate(x), Saturate(y), nullptr, false);
  }
}

void CLink::DrawFeedbackForMovedShapes(CPaintContext& context) {
  if (!HasFlag(kDrawableVisible)) return;
  const CGridSteps* grid = context.grid;
  const std::uint8_t clamp = context.clamp;
  const std::int32_t dx = context.dx, dy = context.dy;
  context.grid = nullptr;
  context.clamp = 0;
  CDrawable* sourceShape = nullptr;
  CDrawable* destinationShape = nullptr;
  if (context.selection) {
    sourceShape = SelectedShapeWith(source_, *context.selection, kDrawableMoveable);
    destinationShape = SelectedShapeWith(destination_, *context.selection, kDrawableMoveable);
  }
  std::int32_t sdx = dx, sdy = dy, ddx = dx, ddy = dy;
  if (sourceShape) sourceShape->SnapDragPosition(sdx, sdy, grid, false);
  if (destinationShape) destinationShape->SnapDragPosition(ddx, ddy, grid, false);
  if (sourceShape && destinationShape) {
    context.dx = sdx;
    context.dy = sdy;
    DrawDragFeedback(context, -1, Saturate(static_cast<std::int64_t>(ddx) - sdx),
                     Saturate(static_cast<std::int64_t>(ddy) - sdy));
  } else if (sourceShape || destinationShape) {
    context.dx = sourceShape ? sdx : ddx;
    context.dy = sourceShape ? sdy : ddy;
    DrawDragFeedback(context, sourceShape ? 1 : GetPointCount(), 0, 0);
  } else {
    context.dx = 0;
    context.dy = 0;
    DrawDragFeedback(context, 1, 0, 0);
  }
  context.grid = grid;
  context.clamp = clamp;
  context.dx = dx;
  context.dy = dy;
}

void CLink::DrawFeedbackForResizedShape(CPaintContext& context, int code) {
  if (!HasFlag(kDrawableVisible)) return;
  const CGridSteps* grid = context.grid;
  const std::uint8_t clamp = context.clamp;
  const std::int32_t dx = context.dx, dy = context.dy;
  context.grid = nullptr;
  CDrawable* sourceShape = nullptr;
  CDrawable* destinationShape = nullptr;
  if (context.selection) {
    sourceShape = SelectedShapeWith(source_, *context.selection, kDrawableResizeable);
    destinationShape = SelectedShapeWith(destination_, *context.selection, kDrawableResizeable);
  }
  // The shapes take their resized rectangles for the drawing only: every rectangle they and
  // their descendants had comes back exactly, which re-applying the old one would not give
  // where the attachment of children truncates.
  std::vector<std::pair<CDrawable*, CIntRect>> saved;
  for (CDrawable* shape :
       {sourceShape, destinationShape != sourceShape ? destinationShape : nullptr}) {
    if (shape == nullptr) continue;
    SaveRects(shape, saved);
    CIntRect resized;
    shape->GetResizedRect(resized, code, dx, dy, grid);
    shape->SetRectWithChildren(resized);
  }
  // Unmoved but clamped, the concerned end points go onto the resized shapes.
  context.dx = 0;
  context.dy = 0;
  context.clamp = sourceShape || destinationShape ? 1 : 0;
  if (sourceShape || destinationShape) {
    const int point = sourceShape && destinationShape ? -1 : sourceShape ? 1 : GetPointCount();
    DrawDragFeedback(context, point, 0, 0);
  } else {
    DrawDragFeedback(context, 1, 0, 0);
  }
  for (auto it = saved.rbegin(); it != saved.rend(); ++it) it->first->SetRect(it->second);
  context.grid = grid;
  context.clamp = clamp;
  context.dx = dx;
  context.dy = dy;
}

}  // namespace zarn
