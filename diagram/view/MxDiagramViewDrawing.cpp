// The diagram view's paint pass: what each interaction state draws, the inverted outlines of
// drags, placements and rubber bands, the auto-scroll steps taken from inside the pass, and
// applying a finished move or resize to the model.
#include <QPointer>
#include <cstdlib>
#include <vector>

#include "app/zARNWin32Doc.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/Drawable.h"
#include "diagram/Link.h"
#include "diagram/MetaNode.h"
#include "diagram/PaintContext.h"
#include "diagram/Shape.h"
#include "diagram/view/MxDiagramView.h"
#include "model/MetaKind.h"
#include "platform/GdiObject.h"

namespace zarn {
namespace {

// How far the area painted reaches beyond the clip box, in logical units.
constexpr int kPaintMargin = 10;
// The pace of the loops that go on by invalidating from their own passes.
constexpr int kLoopPaceMs = 10;

// Draws with the inverting operation for its lifetime, so drawing a figure twice removes it;
// the pen, brush and background mode that the outlines select are put back afterwards, so the
// drawables painted later in the pass find the context as they would in a full paint.
class InvertedScope {
 public:
  explicit InvertedScope(CDC& dc)
      : dc_(dc),
        rop2_(dc.SetROP2(R2_NOTXORPEN)),
        pen_(dc.GetCurrentPen()),
        brush_(dc.GetCurrentBrush()),
        bkMode_(dc.GetBkMode()) {}
  ~InvertedScope() {
    dc_.SetBkMode(bkMode_);
    dc_.SelectObject(brush_);
    dc_.SelectObject(pen_);
    dc_.SetROP2(rop2_);
  }
  InvertedScope(const InvertedScope&) = delete;
  InvertedScope& operator=(const InvertedScope&) = delete;

 private:
  CDC& dc_;
  int rop2_;
  CPen* pen_;
  CBrush* brush_;
  int bkMode_;
};

// The selection's members from its last element to its first, taken before any script of a
// walk can change it.
std::vector<CDrawable*> SelectionFromEnd(CSortedPtrSet& selection) {
  std::vector<CDrawable*> members;
  members.reserve(static_cast<std::size_t>(selection.GetSize()));
  for (int i = selection.GetSize() - 1; i >= 0; --i) {
    members.push_back(static_cast<CDrawable*>(static_cast<CInstance*>(selection.GetAt(i))));
  }
  return members;
}

}  // namespace

void CMxDiagramView::OnDraw(CDC& dc) {
  if (!diagram_) return;
  const CRect clip = dc.GetClipBox();
  if (clip.IsRectEmpty()) return;
  const CIntRect area{
      UnzoomUnits(std::int64_t{clip.left} - kPaintMargin, zoom_),
      Saturate(-std::int64_t{UnzoomUnits(std::int64_t{clip.top} + kPaintMargin, zoom_)}),
      UnzoomUnits(std::int64_t{clip.right} + kPaintMargin, zoom_),
      Saturate(-std::int64_t{UnzoomUnits(std::int64_t{clip.bottom} - kPaintMargin, zoom_)})};
  CPaintContext context(dc, &area, zoom_, &selection_, grid_);
  if (!redrawList_.empty()) {
    for (CDrawable* drawable : redrawList_) {
      std::int32_t ox = 0, oy = 0;
      drawable->GetParentOffset(ox, oy);
      drawable->EraseArea(dc, zoom_, ox, oy, diagram_->GetBackgroundColour());
    }
    redrawList_.clear();
  }
  switch (state_) {
    case STATE_LIST_CLICK_REPEAT:
      RepeatListClick(dc);
      break;
    case STATE_REPAINT_AFTER_SCROLL:
      ShowDefaultPrompt();
      FullPaint(context);
      if (rulersOn_) {
        // The rulers were scrolled with the rest: the next pass draws them afresh.
        const CSize band = RulerBandPixels();
        const CRect client = GetClientRect();
        const CRect left{0, 0, band.cx, client.bottom};
        const CRect top{0, 0, client.right, band.cy};
        InvalidateRect(&left, false);
        InvalidateRect(&top, false);
        UpdateWindow();
      }
      break;
    case STATE_PRESSED:
    case STATE_RESIZE_PRESSED:
      BeginDragFeedback(context);
      DrawRulers(dc);
      break;
    case STATE_MOVING:
    case STATE_RESIZING:
      DrawRulers(dc);
      TrackDrag(context);
      break;
    case STATE_MOVING_AUTOSCROLL:
    case STATE_RESIZING_AUTOSCROLL:
      RedrawDuringAutoScroll(context);
      break;
    case STATE_MOVING_AFTER_SCROLL:
    case STATE_RESIZING_AFTER_SCROLL:
      ResumeAfterAutoScroll(context);
      break;
    case STATE_MOVE_RELEASED:
    case STATE_RESIZE_RELEASED: {
      const bool move = state_ == STATE_MOVE_RELEASED;
      // Only an outline on the screen is erased: a release handled before the drag's first
      // pass, or after an auto-scroll step took the outline away, has none.
      if (firstOutlineDrawn_) {
        InvertedScope inverted(dc);
        DrawDragOutlines(context, lastDeltaX_, lastDeltaY_);
        firstOutlineDrawn_ = 0;
      }
      if (!nothingMoved_) {
        // The pass holds the window, so a script that closes it leaves the view standing.
        if (!move) {
          ApplyResize(lastDeltaX_, lastDeltaY_);
        } else if (lastDeltaX_ != 0 || lastDeltaY_ != 0) {
          ApplyMove(lastDeltaX_, lastDeltaY_);
        }
      }
      // A script run by the change may have taken the diagram away.
      if (!diagram_) return;
      FullPaint(context);
      ShowDefaultPrompt();
      DrawRulers(dc);
      break;
    }
    case STATE_PLACING: {
      unsigned direction = GetAutoScrollDirection();
      if (direction == 0) {
        placementScrollArmed_ = 1;
      } else if (!placementScrollArmed_) {
        direction = 0;  // not before the cursor has been inside once
      }
      if (placementFullRepaint_) {
        FullPaint(context);
        placementFullRepaint_ = 0;
      }
      DrawPlacementFeedback(dc, direction == 0);
      DrawRulers(dc);
      if (direction != 0) {
        ScrollBy(direction, autoScrollStepX_, autoScrollStepY_);
        state_ = STATE_PLACING_AFTER_SCROLL;
        UpdateWindow();
      }
      break;
    }
    case STATE_PLACING_AFTER_SCROLL:
      FullPaint(context);
      state_ = STATE_PLACING;
      placementOutlineDrawn_ = 0;
      InvalidateRectAfter(kLoopPaceMs, nullptr, false);
      break;
    case STATE_BAND_PRESSED:
      FullPaint(context);
      DrawBand(dc, deltaX_, deltaY_);
      lastDeltaX_ = deltaX_;
      lastDeltaY_ = deltaY_;
      DrawRulers(dc);
      break;
    case STATE_BAND_DRAGGING: {
      const unsigned direction = GetAutoScrollDirection();
      DrawBand(dc, lastDeltaX_, lastDeltaY_);
      if (direction == 0) DrawBand(dc, deltaX_, deltaY_);
      lastDeltaX_ = deltaX_;
      lastDeltaY_ = deltaY_;
      DrawRulers(dc);
      if (direction != 0) {
        ScrollBy(direction, autoScrollStepX_, autoScrollStepY_);
        state_ = STATE_BAND_AUTOSCROLL;
        UpdateWindow();
      }
      break;
    }
    case STATE_BAND_RELEASED:
      DrawBand(dc, lastDeltaX_, lastDeltaY_);
      DrawRulers(dc);
      ShowDefaultPrompt();
      Invalidate(false);
      break;
    case STATE_BAND_AFTER_SCROLL:
      UpdateDragPoint(dc);
      DrawBand(dc, deltaX_, deltaY_);
      DrawRulers(dc);
      state_ = STATE_BAND_DRAGGING;
      InvalidateRectAfter(kLoopPaceMs, nullptr, false);
      break;
    case STATE_BAND_AUTOSCROLL:
      FullPaint(context);
      state_ = STATE_BAND_AFTER_SCROLL;
      Invalidate(false);
      break;
    default:
      FullPaint(context);
      DrawRulers(dc);
      break;
  }
}

void CMxDiagramView::PaintGridAndPages(CDC& dc) {
  // The clip box with the margin that the drawables get too: its conversion to logical units
  // rounds, and a point just inside its edge must not be left out.
  const CRect clip = dc.GetClipBox();
  const CRect area{clip.left - kPaintMargin, clip.top + kPaintMargin, clip.right + kPaintMargin,
                   clip.bottom - kPaintMargin};
  if (gridPointsOn_) DrawGridPoints(dc, area, gridSteps_, zoom_);
  const CSize page = PrintablePageSize();
  if (page.cx > 0 && page.cy > 0) {
    DrawPageBreaks(dc, area, page, zoom_, diagram_->GetBackgroundColour());
  }
}

void CMxDiagramView::FullPaint(CPaintContext& context) {
  PaintGridAndPages(context.dc);
  diagram_->RedrawArea(context, true);
}

void CMxDiagramView::DrawRulers(CDC& dc) {
  if (!rulersOn_) return;
  const CRect client = GetClientRect();
  const CPoint topLeft = dc.DPtoLP(CPoint{client.left, client.top});
  const CPoint bottomRight = dc.DPtoLP(CPoint{client.right, client.bottom});
  ::zarn::DrawRulers(dc, {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y}, zoom_);
}

// --- Drags

void CMxDiagramView::BeginDragFeedback(CPaintContext& context) {
  CDC& dc = context.dc;
  firstOutlineDrawn_ = 1;
  const bool linkPoint = state_ == STATE_PRESSED && draggedLink_ != nullptr;
  const std::uint32_t background = diagram_->GetBackgroundColour();
  std::int32_t ox = 0, oy = 0;
  if (linkPoint) {
    draggedLink_->GetParentOffset(ox, oy);
    draggedLink_->EraseArea(dc, zoom_, ox, oy, background);
  } else {
    for (CDrawable* drawable : SelectionFromEnd(selection_)) {
      drawable->GetParentOffset(ox, oy);
      drawable->EraseArea(dc, zoom_, ox, oy, background);
    }
  }
  PaintGridAndPages(dc);
  if (linkPoint) {
    context.leaveOut = draggedLink_;
    diagram_->RedrawArea(context, true);
    context.leaveOut = nullptr;
  } else {
    diagram_->RedrawArea(context, false);
  }
  InvertedScope inverted(dc);
  DrawDragOutlines(context, 0, 0);
}

void CMxDiagramView::TrackDrag(CPaintContext& context) {
  const unsigned direction = GetAutoScrollDirection();
  {
    InvertedScope inverted(context.dc);
    if (firstOutlineDrawn_) DrawDragOutlines(context, lastDeltaX_, lastDeltaY_);
    if (direction == 0) DrawDragOutlines(context, deltaX_, deltaY_);
  }
  // The byte now says whether an outline is on the screen, which is what the release erases.
  firstOutlineDrawn_ = direction == 0 ? 1 : 0;
  lastDeltaX_ = deltaX_;
  lastDeltaY_ = deltaY_;
  if (direction == 0) return;
  ScrollBy(direction, autoScrollStepX_, autoScrollStepY_);
  state_ = state_ == STATE_MOVING ? STATE_MOVING_AUTOSCROLL : STATE_RESIZING_AUTOSCROLL;
  UpdateWindow();
}

void CMxDiagramView::RedrawDuringAutoScroll(CPaintContext& context) {
  PaintGridAndPages(context.dc);
  if (state_ == STATE_MOVING_AUTOSCROLL && draggedLink_) {
    context.leaveOut = draggedLink_;
    diagram_->RedrawArea(context, true);
    context.leaveOut = nullptr;
  } else {
    diagram_->RedrawArea(context, false);
  }
  state_ = state_ == STATE_MOVING_AUTOSCROLL ? STATE_MOVING_AFTER_SCROLL
                                             : STATE_RESIZING_AFTER_SCROLL;
  Invalidate(false);
  UpdateWindow();
}

void CMxDiagramView::ResumeAfterAutoScroll(CPaintContext& context) {
  UpdateDragPoint(context.dc);
  {
    InvertedScope inverted(context.dc);
    DrawDragOutlines(context, deltaX_, deltaY_);
  }
  firstOutlineDrawn_ = 1;
  state_ = state_ == STATE_MOVING_AFTER_SCROLL ? STATE_MOVING : STATE_RESIZING;
  InvalidateRectAfter(kLoopPaceMs, nullptr, false);
}

void CMxDiagramView::DrawDragOutlines(CPaintContext& context, std::int32_t dx, std::int32_t dy) {
  switch (state_) {
    case STATE_RESIZE_PRESSED:
    case STATE_RESIZING:
    case STATE_RESIZE_RELEASED:
    case STATE_RESIZING_AUTOSCROLL:
    case STATE_RESIZING_AFTER_SCROLL:
      DrawResizeOutlines(context, dx, dy);
      break;
    default:
      DrawMoveOutlines(context, dx, dy);
      break;
  }
}

CLink* CMxDiagramView::DraggedLinkPoint() const {
  return draggedLink_ ? CLink::From(draggedLink_) : nullptr;
}

void CMxDiagramView::DrawMoveOutlines(CPaintContext& context, std::int32_t dx,
                                      std::int32_t dy) {
  context.dx = dx;
  context.dy = dy;
  if (CLink* link = DraggedLinkPoint()) {
    // The dragged end keeps to its shape as the release will keep it.
    context.clamp = 1;
    link->DrawDragFeedback(context, handle_, 0, 0);
    context.clamp = 0;
  } else {
    for (CDrawable* drawable : SelectionFromEnd(selection_)) {
      if (drawable->IsLink()) {
        if (CLink* link = CLink::From(drawable)) link->DrawFeedbackForMovedShapes(context);
        continue;
      }
      if (drawable->HasAncestorIn(selection_)) continue;
      if (drawable->HasFlag(kDrawableMoveable)) {
        drawable->DrawMoveFeedback(context.dc, zoom_, dx, dy, grid_, true);
      } else {
        drawable->DrawMoveFeedback(context.dc, zoom_, 0, 0, nullptr, false);
      }
    }
  }
  context.dx = 0;
  context.dy = 0;
}

void CMxDiagramView::DrawResizeOutlines(CPaintContext& context, std::int32_t dx,
                                        std::int32_t dy) {
  context.dx = dx;
  context.dy = dy;
  for (CDrawable* drawable : SelectionFromEnd(selection_)) {
    if (drawable->IsLink()) {
      if (CLink* link = CLink::From(drawable)) link->DrawFeedbackForResizedShape(context, handle_);
      continue;
    }
    if (drawable->HasAncestorIn(selection_)) continue;
    if (drawable->HasFlag(kDrawableResizeable)) {
      drawable->DrawResizeFeedback(context.dc, zoom_, handle_, dx, dy, grid_);
    } else {
      drawable->DrawResizeFeedback(context.dc, zoom_, handle_, 0, 0, nullptr);
    }
  }
  context.dx = 0;
  context.dy = 0;
}

unsigned CMxDiagramView::GetAutoScrollDirection() {
  const CPoint cursor = GetCursorClientPos();
  const CRect client = GetClientRect();
  const int w = client.Width(), h = client.Height();
  const CPoint position = GetDeviceScrollPosition();
  const CSize total = GetTotalDeviceSize();
  autoScrollStepX_ = w >> 6;
  autoScrollStepY_ = h >> 6;
  unsigned direction = 0;
  if (cursor.x < 0) {
    autoScrollStepX_ += -cursor.x / 16;
    if (position.x >= autoScrollStepX_) direction |= SCROLL_RIGHT;
  } else if (cursor.x > w) {
    autoScrollStepX_ += (cursor.x - w) / 16;
    if (position.x + w <= total.cx - autoScrollStepX_) direction |= SCROLL_LEFT;
  }
  if (cursor.y < 0) {
    autoScrollStepY_ += -cursor.y / 16;
    if (position.y >= autoScrollStepY_) direction |= SCROLL_DOWN;
  } else if (cursor.y > h) {
    autoScrollStepY_ += (cursor.y - h) / 16;
    if (position.y + h <= total.cy - autoScrollStepY_) direction |= SCROLL_UP;
  }
  return direction;
}

void CMxDiagramView::UpdateDragPoint(CDC& dc) {
  std::int32_t x = 0, y = 0;
  DeviceToModel(dc, GetCursorClientPos(), x, y);
  deltaX_ = lastDeltaX_ = Saturate(std::int64_t{x} - pressX_);
  deltaY_ = lastDeltaY_ = Saturate(std::int64_t{y} - pressY_);
}

void CMxDiagramView::CheckAutoScroll() {
  if (state_ != STATE_PLACING) return;
  if (GetAutoScrollDirection() == 0) {
    placementScrollArmed_ = 1;
  } else if (placementScrollArmed_) {
    InvalidateRectAfter(kLoopPaceMs, nullptr, false);
  }
}

// --- Placement and the rubber band

void CMxDiagramView::DrawPlacementFeedback(CDC& dc, bool draw) {
  auto* type = dynamic_cast<IDrawableType*>(placedType_);
  if (!placedType_ || !type) return;
  CPen dashed(PS_DASH, 0, 0x000000);  // outlives the scope that deselects it
  InvertedScope inverted(dc);
  const auto* node = dynamic_cast<CMetaNode*>(placedType_);
  const CShape* shape = node ? node->GetDefaultShape() : nullptr;
  if (!shape) {
    dc.SelectObject(&dashed);
    dc.SetBkMode(TRANSPARENT);
    dc.SelectStockObject(HOLLOW_BRUSH);
  }
  // outline: a link's polyline, or the two corners of a node's rectangle (logical units).
  auto drawOutline = [&](const std::vector<CPoint>& outline) {
    if (placedType_->GetKind() == LINK) {
      dc.Polyline(outline.data(), static_cast<int>(outline.size()));
    } else if (shape) {
      CShapeDrawAttrs attrs;
      attrs.left = outline[0].x;
      attrs.top = outline[0].y;
      attrs.right = outline[1].x;
      attrs.bottom = outline[1].y;
      attrs.depth2 = type->GetSecondDepth();
      attrs.style = SHAPE_DASH;
      attrs.fill = type->GetFg();
      attrs.line = type->GetBg();
      attrs.dc = &dc;
      shape->Draw(attrs);
    } else {
      dc.Rectangle(outline[0].x, outline[0].y, outline[1].x, outline[1].y);
    }
  };
  // The erase inverts what was drawn, not an outline made now: a point picked since (the
  // link's source, a bend) would otherwise leave a segment on the screen.
  if (placementOutlineDrawn_ && !placementOutline_.empty()) drawOutline(placementOutline_);
  placementOutline_.clear();
  if (draw) {
    placementOutline_ = PlacementOutlineAt(deltaX_, deltaY_);
    drawOutline(placementOutline_);
  }
  // The byte says whether an outline is on the screen, so a later erase finds one there.
  placementOutlineDrawn_ = draw ? 1 : 0;
  lastDeltaX_ = deltaX_;
  lastDeltaY_ = deltaY_;
}

std::vector<CPoint> CMxDiagramView::PlacementOutlineAt(std::int32_t x, std::int32_t y) const {
  auto logical = [&](std::int64_t px, std::int64_t py) {
    return CPoint{ModelToLogicalX(px, zoom_), ModelToLogicalY(py, zoom_)};
  };
  if (placedType_->GetKind() == LINK) {
    // From the position back through the placed points, the last one first.
    std::vector<CPoint> points{logical(x, y)};
    for (std::size_t i = placementPoints_.size(); i >= 2; i -= 2) {
      points.push_back(logical(placementPoints_[i - 2], placementPoints_[i - 1]));
    }
    return points;
  }
  const auto* type = dynamic_cast<IDrawableType*>(placedType_);
  return {logical(x, y), logical(std::int64_t{x} + type->GetWidth(),
                                 std::int64_t{y} + type->GetHeight())};
}

void CMxDiagramView::DrawBand(CDC& dc, std::int32_t dx, std::int32_t dy) {
  InvertedScope inverted(dc);
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.SelectStockObject(BLACK_PEN);
  const std::int32_t left = ModelToLogicalX(pressX_, zoom_);
  const std::int32_t top = ModelToLogicalY(pressY_, zoom_);
  dc.Rectangle(left, top, Saturate(std::int64_t{left} + ModelToLogicalX(dx, zoom_)),
               Saturate(std::int64_t{top} + ModelToLogicalY(dy, zoom_)));
}

void CMxDiagramView::RepeatListClick(CDC& dc) {
  // A right press clears the target, and a script may have deleted it: the repeat ends.
  CDrawable* list = IsLiveInDiagram(target_) ? CDrawable::From(target_) : nullptr;
  if (!list) {
    target_ = nullptr;
    ShowDefaultPrompt();
    ValidateRect(nullptr);
    return;
  }
  if (--clickCountdown_ > 0) {
    InvalidateRectAfter(kLoopPaceMs, nullptr, false);
    return;
  }
  const bool repeat = clickCountdown_ == 0;
  list->GetDrawableType().DrawInstance(*list, dc, zoom_, 0, 0);
  clickCountdown_ = kClickRepeatPasses;
  if (repeat && !diagram_->ClickListAt(pressX_, pressY_)) {
    ShowDefaultPrompt();
    ValidateRect(nullptr);
    return;
  }
  InvalidateRectAfter(kLoopPaceMs, nullptr, false);
}

// --- Applying a drag

bool CMxDiagramView::ApplyMove(std::int32_t dx, std::int32_t dy) {
  if (!diagram_) return true;
  // A script run on the way may close the window and go on into a loop that frees the view.
  const QPointer<CMxDiagramView> alive(this);
  if (draggedLink_) {
    CLink* link = IsLiveInDiagram(draggedLink_) ? DraggedLinkPoint() : nullptr;
    if (link && link->MovePoint(handle_, dx, dy, grid_, true, 0, 0)) {
      link->FireEvent(link->GetDrawableType().GetOnMove());
      if (!alive) return false;
    }
    EndApply();
    return alive;
  }
  applying_ = 1;
  // The scripts run on the way may delete or move what the walk holds, or the diagram. The
  // links go first, while their shapes still stand where the drag started.
  const std::vector<CDrawable*> members = SelectionFromEnd(selection_);
  for (CDrawable* drawable : members) {
    if (!diagram_) break;
    CLink* link = IsLiveInDiagram(drawable) ? CLink::From(drawable) : nullptr;
    if (link) link->FollowMovedShapes(dx, dy, grid_, selection_);
    if (!alive) return false;
  }
  for (CDrawable* drawable : members) {
    if (!diagram_) break;
    if (!IsLiveInDiagram(drawable) || drawable->IsLink()) continue;
    if (drawable->HasAncestorIn(selection_) || !drawable->HasFlag(kDrawableMoveable)) continue;
    drawable->MoveBy(dx, dy, grid_, true, true);
    drawable->FireEvent(drawable->GetDrawableType().GetOnMove());
    if (!alive) return false;
  }
  EndApply();
  return alive;
}

bool CMxDiagramView::ApplyResize(std::int32_t dx, std::int32_t dy) {
  if (!diagram_) return true;
  const QPointer<CMxDiagramView> alive(this);
  applying_ = 1;
  const std::vector<CDrawable*> members = SelectionFromEnd(selection_);
  for (CDrawable* drawable : members) {
    if (!diagram_) break;
    if (!IsLiveInDiagram(drawable) || drawable->IsLink()) continue;
    if (drawable->HasAncestorIn(selection_) || !drawable->HasFlag(kDrawableResizeable)) continue;
    drawable->ResizeByHandle(handle_, dx, dy, grid_);
    if (!alive) return false;
  }
  // The ends go back onto the shapes at their new sizes.
  for (CDrawable* drawable : members) {
    if (!diagram_) break;
    CLink* link = IsLiveInDiagram(drawable) ? CLink::From(drawable) : nullptr;
    if (link) link->ReattachResizedEnds(selection_);
    if (!alive) return false;
  }
  EndApply();
  return alive;
}

void CMxDiagramView::EndApply() {
  applying_ = 0;
  if (!diagram_) return;
  PruneSelection();
  diagram_->SetDocumentModified(true);
  if (document_) document_->NotifyInstanceChanged(diagram_, false, this);
}

}  // namespace zarn
