// Drawables: selection marks, the dashed outlines of drags and of the children that follow,
// erasing a drawable's area, and hiding the controls of window drawables.
#include <cstdint>

#include "diagram/Drawable.h"
#include "model/MetaKind.h"
#include "platform/DC.h"

namespace zarn {

namespace {

// Handle squares reach this far from their centres, and brackets from the corners, in logical
// units at every zoom.
constexpr int kHandleHalf = 10;
// The right and bottom arms of a bracket are shorter.
constexpr int kBracketFar = 8;

// Drawn with the brush already selected in dc, so the caller decides whether the square is filled.
// The 64-bit centre keeps the offset from wrapping before it is saturated.
void DrawHandleSquare(CDC& dc, std::int64_t x, std::int64_t y) {
  dc.Rectangle(Saturate(x - kHandleHalf), Saturate(y - kHandleHalf), Saturate(x + kHandleHalf),
               Saturate(y + kHandleHalf));
}

void DrawBracket(CDC& dc, std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1,
                 std::int64_t x2, std::int64_t y2) {
  const CPoint points[3] = {{Saturate(x0), Saturate(y0)},
                            {Saturate(x1), Saturate(y1)},
                            {Saturate(x2), Saturate(y2)}};
  dc.Polyline(points, 3);
}

}  // namespace

// With full and corners the marks follow the four given points and rect plays no part; corners
// without full are ignored and rect gets brackets. The pen and the last brush stay selected in dc
// on return.
void DrawHandles(CDC& dc, const CIntRect& rect, bool full, const CPoint* corners) {
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.SelectStockObject(BLACK_PEN);
  const std::int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
  if (full && corners != nullptr) {
    dc.MoveTo(corners[0].x, corners[0].y);
    for (int i = 1; i < 4; ++i) dc.LineTo(corners[i].x, corners[i].y);
    dc.LineTo(corners[0].x, corners[0].y);
    dc.SelectStockObject(LTGRAY_BRUSH);
    for (int i = 0; i < 4; ++i) DrawHandleSquare(dc, corners[i].x, corners[i].y);
    return;
  }
  if (full) {
    // Drawn while the hollow brush is still selected, so the drawable stays visible inside the
    // frame; the grey brush that follows fills only the squares.
    dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
    dc.SelectStockObject(LTGRAY_BRUSH);
    // The sum of two edges can exceed 32 bits, hence the 64-bit copies. The shift rounds down:
    // edges -5 and 0 give -3.
    const std::int64_t middleX = (left + right) >> 1;
    const std::int64_t middleY = (top + bottom) >> 1;
    const std::int64_t centres[8][2] = {{left, top},     {middleX, top},    {right, top},
                                        {right, middleY}, {right, bottom},  {middleX, bottom},
                                        {left, bottom},   {left, middleY}};
    for (const auto& centre : centres) DrawHandleSquare(dc, centre[0], centre[1]);
    return;
  }
  const int h = kHandleHalf;
  const int f = kBracketFar;
  // The signs take y as growing upward, which puts each elbow outside the rectangle. With left 100
  // and top -50 the points are (110,-40), (90,-40), (90,-60).
  DrawBracket(dc, left + h, top + h, left - h, top + h, left - h, top - h);
  DrawBracket(dc, right - h, top + h, right + f, top + h, right + f, top - h);
  DrawBracket(dc, left - h, bottom + h, left - h, bottom - f, left + h, bottom - f);
  DrawBracket(dc, right - h, bottom - f, right + f, bottom - f, right + f, bottom + h);
}

// Depends on the order of the kinds: WIN_BUTTON and every value after it count as window
// drawables, so where a new kind is inserted decides whether its control gets hidden here.
bool CDrawable::IsWindowDrawable() const { return GetKind() >= WIN_BUTTON; }

void CDrawable::EraseArea(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy,
                          std::uint32_t colour) {
  // A control is a window of its own, so filling the view's area would not remove it; it has to be
  // hidden.
  if (IsWindowDrawable()) {
    if (IDocumentView* view = dc.GetOwnerView()) HideControl(view);
  }
  const std::int64_t left = ZoomUnits(static_cast<std::int64_t>(x1_) + dx, zoom);
  const std::int64_t top = ZoomUnits(static_cast<std::int64_t>(y1_) + dy, zoom);
  const std::int64_t width = ZoomUnits(Width(), zoom);
  const std::int64_t height = ZoomUnits(-Height(), zoom);
  // Logical y runs against model y, so the fill starts at the negated top and has a negative
  // height. With a zoomed top of 50 and a margin m, it starts at m - 50 and goes down.
  dc.FillSolidRect(Saturate(left - kDrawnMargin), Saturate(kDrawnMargin - top),
                   Saturate(width + 2 * kDrawnMargin), Saturate(height - 2 * kDrawnMargin),
                   colour);
  // Children are stored relative to this top-left, so the offset grows by it, still unzoomed. With
  // dx 10 and x1_ 40 a child at 5 is erased from 55, then zoomed.
  const std::int32_t childDx = Saturate(static_cast<std::int64_t>(dx) + x1_);
  const std::int32_t childDy = Saturate(static_cast<std::int64_t>(dy) + y1_);
  for (CDrawable* child : DrawableChildren())
    child->EraseArea(dc, zoom, childDx, childDy, colour);
}

void CDrawable::HideControls(IDocumentView* view) {
  if (IsWindowDrawable()) HideControl(view);
  for (CDrawable* child : DrawableChildren()) child->HideControls(view);
}

void CDrawable::DrawSelectionMarks(CDC& dc, float zoom, bool full) {
  if (!HasFlag(kDrawableVisible)) return;
  std::int32_t ox = 0;
  std::int32_t oy = 0;
  GetParentOffset(ox, oy);
  CIntRect rect;
  GetDeviceRect(rect, zoom, ox, oy);
  DrawHandles(dc, rect, full);
}

// rect is in the parent's frame, like the stored rectangle; the parent offset makes it absolute
// before zooming.
void CDrawable::DrawTrackingRect(CDC& dc, float zoom, const CIntRect& rect) {
  if (!HasFlag(kDrawableVisible)) return;
  std::int32_t ox = 0;
  std::int32_t oy = 0;
  GetParentOffset(ox, oy);
  // Width 0 gives a one-pixel line at any zoom, which a dashed GDI pen needs; the transparent mode
  // keeps the gaps from being painted.
  CPen pen(PS_DASH, 0, 0);
  const int bkMode = dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(&pen);
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.Rectangle(ModelToLogicalX(static_cast<std::int64_t>(rect.left) + ox, zoom),
               ModelToLogicalY(static_cast<std::int64_t>(rect.top) + oy, zoom),
               ModelToLogicalX(static_cast<std::int64_t>(rect.right) + ox, zoom),
               ModelToLogicalY(static_cast<std::int64_t>(rect.bottom) + oy, zoom));
  // The local pen must be out of the context before its destructor runs, since GDI does not delete
  // a selected pen.
  dc.SelectStockObject(NULL_PEN);
  dc.SetBkMode(bkMode);
}

void CDrawable::DrawMoveFeedback(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy,
                                 const CGridSteps* grid, bool clamp) {
  // A link's outline is its own line; its type draws it whatever the rectangle.
  if (!IsLink() && (grid != nullptr || clamp)) CorrectMoveDelta(dx, dy, grid, clamp);
  drawableType_->DrawInstanceOutline(*this, dc, zoom, Shifted(GetRect(), dx, dy));
  // Children take the delta as already corrected, without grid or clamp; snapping each one by
  // itself would pull them out of place relative to their parent.
  for (CDrawable* child : DrawableChildren())
    child->DrawMoveFeedback(dc, zoom, dx, dy, nullptr, false);
}

void CDrawable::DrawResizeFeedback(CDC& dc, float zoom, int code, std::int32_t dx,
                                   std::int32_t dy, const CGridSteps* grid) {
  // Dragging a text drawable's handle turns it, so the rotation outline replaces the resized one.
  // The resized rectangle is still computed, because the attached children follow it.
  if (IsTextDrawable()) {
    std::int32_t delta = 0;
    std::int32_t snap = 0;
    RotationOfDrag(code, dx, dy, grid, delta, snap);
    DrawRotationOutline(dc, zoom, delta, snap);
  }
  CIntRect resized;
  GetResizedRect(resized, code, dx, dy, grid);
  if (!IsTextDrawable()) drawableType_->DrawInstanceOutline(*this, dc, zoom, resized);
  DrawAttachedOutlines(dc, zoom, resized);
}

void CDrawable::DrawAttachedOutlines(CDC& dc, float zoom, const CIntRect& newRect) {
  for (CDrawable* child : DrawableChildren()) {
    if (child->IsLink()) continue;
    CIntRect out;
    child->ComputeAttachedRect(newRect, out);
    // Back into the frame of this drawable's current top-left, which the outline is drawn from.
    const CIntRect moved = Shifted(out, static_cast<std::int64_t>(newRect.left) - x1_,
                                  static_cast<std::int64_t>(newRect.top) - y1_);
    // With x1_ 100, a new left of 80 and an attached left of 10, moved.left is -10; drawn from 100
    // that lands on 90, which is 80 + 10. The recursion passes moved on, so the same correction
    // holds one level down.
    child->drawableType_->DrawInstanceOutline(*child, dc, zoom, moved);
    child->DrawAttachedOutlines(dc, zoom, moved);
  }
}

}  // namespace zarn
