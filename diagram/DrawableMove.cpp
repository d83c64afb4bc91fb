// Drawables: moving with clamping, restriction and the grid; resizing by handles with ratio,
// limits and bounds; children following a resized parent by their attachment; scaling.
// Edges are computed in 64 bits and stored saturated, since stored coordinates are unchecked.
#include "diagram/Drawable.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "model/MetaKind.h"

namespace zarn {

namespace {

// One axis of a parent's resize, as the attachment rule reads it: the parent's old and new
// edges, its new size, and the type values behind proportional edges.
struct AxisChange {
  // Child rectangles are stored relative to the parent's top-left, so when this edge moves to
  // newNear, a child that is to stay put on the canvas needs its stored value changed by oldNear -
  // newNear.
  std::int64_t oldNear = 0;
  std::int64_t newNear = 0;
  std::int64_t farDelta = 0;  // new far edge - old far edge
  std::int64_t newSize = 0;
  std::int64_t typePosition = 0;    // the child type's X or Y
  std::int64_t typeSize = 0;        // the child type's Width or Height
  std::int64_t parentTypeSize = 0;  // the parent type's Width or Height
  unsigned nearNibble = 0;          // the attachment of the top or left edge
  unsigned farNibble = 0;           // of the bottom or right edge
  bool centred = false;
};

// These bits can be combined in one nibble. Both edge functions test far first, then ratio, then
// near, so the first match decides.
constexpr unsigned kToNear = 0x1;
constexpr unsigned kToFar = 0x2;
constexpr unsigned kRatio = 0x4;

// The far edge after steps that leave it relative to the parent's old top-left.
std::int64_t AttachFarEdge(std::int64_t edge, const AxisChange& c) {
  // Keeps the gap to the parent's far edge once AttachAxis has subtracted the near edge's
  // movement. With a parent going from 0..100 to 20..100, farDelta is 0, a far edge of 90 stays 90
  // here and becomes 70 there, still 10 short of the new width of 80.
  if (c.farNibble & kToFar) return edge + c.farDelta;
  if (c.farNibble & kRatio) {
    // Signed: a negative type position gives a nearby edge, not a huge one.
    if (c.parentTypeSize == 0) return edge;
    // Scales the type's layout, not the current edge, so repeated resizes do not add up rounding
    // errors. Position 10 plus size 30 in a parent type of 100 gives 80 when the new size is 200.
    // The result is already in the parent's new frame.
    return MulDivTrunc(c.typePosition + c.typeSize, c.newSize, c.parentTypeSize);
  }
  // Adds the near edge's movement only for AttachAxis to take it off again, which leaves the
  // stored value as it was. Without a bit set, that subtraction instead keeps the edge's place on
  // the canvas.
  if (c.farNibble & kToNear) return edge + (c.newNear - c.oldNear);
  return edge;
}

// The near edge, already relative to the parent's new top-left.
std::int64_t AttachNearEdge(std::int64_t edge, const AxisChange& c) {
  // The sum is the parent's change in size: growing from 100 to 150 with the near edge fixed moves
  // a child edge from 60 to 110.
  if (c.nearNibble & kToFar) return edge + (c.oldNear - c.newNear) + c.farDelta;
  if (c.nearNibble & kRatio) {
    if (c.parentTypeSize == 0) return edge;
    return MulDivTrunc(c.newSize, c.typePosition, c.parentTypeSize);
  }
  // The stored value is already an offset from the parent's near edge, so holding that distance
  // means no change.
  if (c.nearNibble & kToNear) return edge;
  return edge + (c.oldNear - c.newNear);  // keeps its place on the canvas
}

// Applies one axis of the attachment rule to a child's edges. A text drawable keeps its size.
void AttachAxis(std::int64_t& nearEdge, std::int64_t& farEdge, const AxisChange& c,
                bool keepSize) {
  // Taken before farEdge is changed below, because centring and keepSize both need the old extent.
  const std::int64_t size = farEdge - nearEdge;
  if (!c.centred && !keepSize) farEdge = AttachFarEdge(farEdge, c);
  // A child larger than the parent gets a negative near edge and sticks out on both sides. Size 50
  // in a new size of 200 starts at 75.
  std::int64_t newNear = c.centred ? (c.newSize - size) >> 1 : AttachNearEdge(nearEdge, c);
  if (keepSize || c.centred) {
    // Must come before nearEdge is overwritten: the far edge travels the same distance as the near
    // one, which preserves the size.
    farEdge += newNear - nearEdge;
    nearEdge = newNear;
    return;
  }
  nearEdge = newNear;
  // Brings the far edge into the parent's new frame. A proportional edge was computed in that
  // frame, and shifting it again would displace it.
  if (!(c.farNibble & kRatio)) farEdge += c.oldNear - c.newNear;
  // A parent shrinking past the child's margins can push the far edge below the near one; the
  // child then collapses to size 0 instead of turning inside out.
  farEdge = std::max(farEdge, nearEdge);
}

std::int64_t WidthOf(const CIntRect& rect) {
  return static_cast<std::int64_t>(rect.right) - rect.left;
}
std::int64_t HeightOf(const CIntRect& rect) {
  return static_cast<std::int64_t>(rect.bottom) - rect.top;
}

}  // namespace

void CDrawable::ShiftBy(std::int64_t dx, std::int64_t dy) { SetRect(Shifted(GetRect(), dx, dy)); }

// --- Moving --------------------------------------------------------------------------------

void CDrawable::CorrectTopLeft(std::int32_t& x, std::int32_t& y, const CGridSteps* grid,
                               bool clamp) const {
  // Restriction follows the canvas clamp, so the parent's box wins where the two disagree. Without
  // clamp only the grid is applied.
  if (clamp) {
    ClampToCanvas(x, y, Saturate(Width()), Saturate(Height()));
    RestrictPosition(x, y);
  }
  SnapToGrid(x, y, grid);
}

// Turns the delta into an absolute top-left, corrects that and turns it back, since the limits are
// absolute positions. At x 95 with width 50 in a restricting parent that ends at 150, a dx of 10
// leads to 105, is held at 100 and comes back as 5.
void CDrawable::CorrectMoveDelta(std::int32_t& dx, std::int32_t& dy, const CGridSteps* grid,
                                 bool clamp) const {
  std::int32_t x = 0;
  std::int32_t y = 0;
  GetAbsoluteOrigin(x, y);
  std::int32_t movedX = Saturate(static_cast<std::int64_t>(x) + dx);
  std::int32_t movedY = Saturate(static_cast<std::int64_t>(y) + dy);
  CorrectTopLeft(movedX, movedY, grid, clamp);
  dx = Saturate(static_cast<std::int64_t>(movedX) - x);
  dy = Saturate(static_cast<std::int64_t>(movedY) - y);
}

// Without clamp and grid the delta is applied as given. Centring runs after the shift, as it works
// on the position just stored.
void CDrawable::MoveBy(std::int32_t dx, std::int32_t dy, const CGridSteps* grid, bool clamp,
                       bool recentre) {
  if (clamp || grid != nullptr) CorrectMoveDelta(dx, dy, grid, clamp);
  ShiftBy(dx, dy);
  if (recentre) ApplyCentring();
}

void CDrawable::SnapDragPosition(std::int32_t& dx, std::int32_t& dy, const CGridSteps* grid,
                                 bool recentre) const {
  CorrectMoveDelta(dx, dy, grid, true);
  const CDrawable* parent = GetParentDrawable();
  if (!recentre || parent == nullptr) return;
  // On a centred axis the drag is replaced by the delta that leads to the centre: height 40 in a
  // parent of 100 belongs at 30, so from y1_ 20 the result is 10 wherever the pointer went.
  if (drawableType_->IsCentreY()) dy = Saturate(((parent->Height() - Height()) >> 1) - y1_);
  if (drawableType_->IsCentreX()) dx = Saturate(((parent->Width() - Width()) >> 1) - x1_);
}

void CDrawable::RestrictPosition(std::int32_t& x, std::int32_t& y) const {
  const CDrawable* parent = GetParentDrawable();
  if (!drawableType_->IsRestricted() || parent == nullptr) return;
  const CIntRect box = parent->GetAbsoluteRect();
  const std::int64_t width = Width();
  const std::int64_t height = Height();
  std::int64_t left = box.left;
  std::int64_t top = box.top;
  std::int64_t right = box.right;
  std::int64_t bottom = box.bottom;
  if (parent->IsLink()) {  // a label may stray around its link's bounding box
    // Adding the label's own size lets it lie wholly outside the link's box, with a gap of up to
    // kLabelMargin.
    left -= width + kLabelMargin;
    right += width + kLabelMargin;
    top -= height + kLabelMargin;
    bottom += height + kLabelMargin;
  }
  std::int64_t newX = x;
  std::int64_t newY = y;
  // The far limits come first so that the near ones have the last word. A drawable 120 wide in a
  // box 0..100 is first put at -20 and then at 0, flush with the left edge.
  if (newX + width > right) newX = right - width;
  if (newY + height > bottom) newY = bottom - height;
  if (newX < left) newX = left;
  if (newY < top) newY = top;
  x = Saturate(newX);
  y = Saturate(newY);
}

// --- Resizing ------------------------------------------------------------------------------

void CDrawable::RotationOfDrag(int code, std::int32_t dx, std::int32_t dy,
                               const CGridSteps* grid, std::int32_t& delta,
                               std::int32_t& snap) {
  // Positive for drags that run clockwise round the drawable: left handle up, right handle down,
  // top to the right, bottom to the left. A corner handle adds both parts.
  std::int64_t turn = 0;
  if (code & kHandleLeft)
    turn = -static_cast<std::int64_t>(dy);
  else if (code & kHandleRight)
    turn = dy;
  if (code & kHandleTop) turn += dx;
  if (code & kHandleBottom) turn -= dx;
  // Halving averages the two parts of a corner drag: top right with dx 10 and dy 6 gives 8. The
  // shift rounds down, so -3 becomes -2.
  delta = Saturate(turn >> 1);
  // The rotation snap divides by 11 - snap: a grid step of 176 or more must not reach 11.
  snap = grid ? std::clamp(grid->x >> 4, 0, 10) : 0;
}

void CDrawable::ResizeByHandle(int code, std::int32_t dx, std::int32_t dy,
                               const CGridSteps* grid) {
  // The handles of a text drawable rotate it, so its rectangle is not resized here.
  if (IsTextDrawable()) {
    std::int32_t delta = 0;
    std::int32_t snap = 0;
    RotationOfDrag(code, dx, dy, grid, delta, snap);
    RotateBy(delta, snap);
  } else {
    CIntRect resized;
    ComputeResizedRect(resized, code, dx, dy, grid);
    // Must precede SetRect: the children work out the change by comparing the new rectangle with
    // the one this drawable still holds.
    ChildrenFollow(resized, true);
    SetRect(resized);
  }
  // Done once the new size is stored, since the centre depends on it. The event comes last, after
  // the geometry has been updated.
  ApplyCentring();
  FireEvent(drawableType_->GetOnResize());
}

// Gives the rectangle a drag would lead to and changes nothing. Text reports its current one, as
// its handles only turn it.
void CDrawable::GetResizedRect(CIntRect& rect, int code, std::int32_t dx, std::int32_t dy,
                               const CGridSteps* grid) const {
  if (IsTextDrawable()) {
    rect = GetRect();
    return;
  }
  ComputeResizedRect(rect, code, dx, dy, grid);
}

void CDrawable::ComputeResizedRect(CIntRect& rect, int code, std::int32_t dx, std::int32_t dy,
                                   const CGridSteps* grid) const {
  rect = GetRect();
  // Half a step added up front makes the truncating snap round to the nearest line. With step 10,
  // an edge at 104 dragged by 3 becomes 112 and snaps to 110.
  const std::int64_t halfWidth = grid ? grid->x >> 1 : 0;
  const std::int64_t halfHeight = grid ? grid->y >> 1 : 0;
  std::int64_t dl = 0, dr = 0, dt = 0, db = 0;
  if (code & kHandleLeft)
    dl = dx + halfWidth;
  else if (code & kHandleRight)
    dr = dx + halfWidth;
  if (code & kHandleTop)
    dt = dy + halfHeight;
  else if (code & kHandleBottom)
    db = dy + halfHeight;
  rect = {Saturate(rect.left + dl), Saturate(rect.top + dt), Saturate(rect.right + dr),
          Saturate(rect.bottom + db)};
  if (grid != nullptr) SnapResizedEdges(rect, dl, dr, dt, db, *grid);
  // A side or corner handle derives the height from the width, so the vertical part of a corner
  // drag is overruled. A pure top or bottom handle derives the width and moves the right edge.
  if (HasFlag(kDrawableKeepRatio)) {
    if (code & (kHandleLeft | kHandleRight))
      KeepRatio(rect, true, (code & kHandleTop) != 0);
    else
      KeepRatio(rect, false, false);
  }
  // Parent bounds are applied after the size limits and so take precedence over them.
  ApplySizeLimits(rect, code);
  ApplyParentBounds(rect, code);
}

void CDrawable::SnapResizedEdges(CIntRect& rect, std::int64_t dl, std::int64_t dr,
                                 std::int64_t dt, std::int64_t db,
                                 const CGridSteps& grid) const {
  // Edges are relative to the parent but the grid is absolute. With origin 3 and step 10, edge 112
  // stands at 115 and becomes 107, which is 110 on the canvas.
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  GetParentOffset(originX, originY);
  // The remainder truncates, so an edge left of or above the canvas moves toward zero.
  auto snap = [](std::int32_t& edge, std::int64_t origin, std::int32_t step) {
    // A step of 0 leaves the axis unsnapped and must not reach the remainder.
    if (step != 0) edge = Saturate(edge - (edge + origin) % step);
  };
  if (dl != 0)
    snap(rect.left, originX, grid.x);
  else if (dr != 0)
    snap(rect.right, originX, grid.x);
  if (dt != 0)
    snap(rect.top, originY, grid.y);
  else if (db != 0)
    snap(rect.bottom, originY, grid.y);
}

void CDrawable::KeepRatio(CIntRect& rect, bool byWidth, bool fromStart) const {
  // The ratio is real: an integer quotient is 0 for most shapes and would turn this off.
  const std::int64_t along = byWidth ? Width() : Height();
  // Width() and Height() are still those from before the drag, while rect holds the resized edges.
  // A 200 by 100 drawable has ratio 0.5, so a dragged width of 300 gives height 150.
  const std::int64_t across = byWidth ? Height() : Width();
  const std::int32_t typeAlong = byWidth ? drawableType_->GetWidth() : drawableType_->GetHeight();
  const std::int32_t typeAcross = byWidth ? drawableType_->GetHeight() : drawableType_->GetWidth();
  double ratio = 0;
  if (along != 0)
    ratio = static_cast<double>(across) / static_cast<double>(along);
  else if (typeAlong != 0)
    ratio = static_cast<double>(typeAcross) / static_cast<double>(typeAlong);
  // A flat drawable, say 200 by 0, has ratio 0, and applying it would force the other side to 0
  // for good.
  if (!(ratio > 0)) return;
  if (byWidth) {
    const std::int64_t height = TruncSaturated(static_cast<double>(WidthOf(rect)) * ratio);
    if (fromStart)
      rect.top = Saturate(rect.bottom - height);
    else
      rect.bottom = Saturate(rect.top + height);
  } else {
    const std::int64_t width = TruncSaturated(static_cast<double>(HeightOf(rect)) * ratio);
    if (fromStart)
      rect.left = Saturate(rect.right - width);
    else
      rect.right = Saturate(rect.left + width);
  }
}

void CDrawable::ApplySizeLimits(CIntRect& rect, int code) const {
  const bool keepRatio = HasFlag(kDrawableKeepRatio);
  // The dragged edge gives way, never the other one.
  auto limitWidth = [&](std::int32_t limit) {
    if (code & kHandleLeft)
      rect.left = Saturate(static_cast<std::int64_t>(rect.right) - limit);
    else
      rect.right = Saturate(static_cast<std::int64_t>(rect.left) + limit);
  };
  auto limitHeight = [&](std::int32_t limit) {
    if (code & kHandleTop)
      rect.top = Saturate(static_cast<std::int64_t>(rect.bottom) - limit);
    else
      rect.bottom = Saturate(static_cast<std::int64_t>(rect.top) + limit);
  };
  // Set in advance and cleared only when neither limit applies, so the ratio is reapplied just
  // where a side was changed.
  bool corrected = true;
  if (WidthOf(rect) < minW_)
    limitWidth(minW_);
  else if (WidthOf(rect) > maxW_)
    limitWidth(maxW_);
  else
    corrected = false;
  // Precedes the height test, so a height derived from a limited width is still checked against
  // its own limits.
  if (corrected && keepRatio) KeepRatio(rect, true, (code & kHandleTop) != 0);
  corrected = true;
  if (HeightOf(rect) < minH_)
    limitHeight(minH_);
  else if (HeightOf(rect) > maxH_)
    limitHeight(maxH_);
  else
    corrected = false;
  if (corrected && keepRatio) KeepRatio(rect, false, (code & kHandleLeft) != 0);
}

void CDrawable::ApplyParentBounds(CIntRect& rect, int code) const {
  const CDrawable* parent = GetParentDrawable();
  if (!drawableType_->IsRestricted() || parent == nullptr) return;
  const bool keepRatio = HasFlag(kDrawableKeepRatio);
  bool corrected = true;
  // The rectangle is relative to the parent, hence 0 and the parent's size as bounds. Only the
  // offending edge moves, which cuts the size instead of shifting the drawable.
  if (rect.left < 0)
    rect.left = 0;
  else if (rect.right > parent->Width())
    rect.right = Saturate(parent->Width());
  else
    corrected = false;
  if (corrected && keepRatio) KeepRatio(rect, true, (code & kHandleTop) != 0);
  corrected = true;
  if (rect.top < 0)
    rect.top = 0;
  else if (rect.bottom > parent->Height())
    rect.bottom = Saturate(parent->Height());
  else
    corrected = false;
  if (corrected && keepRatio) KeepRatio(rect, false, (code & kHandleLeft) != 0);
}

// --- Children following a resized parent ---------------------------------------------------

void CDrawable::ChildrenFollow(const CIntRect& newRect, bool fire) {
  // Call this while the drawable still has its old rectangle. Links among the children are passed
  // over.
  for (CDrawable* child : DrawableChildren()) {
    if (!child->IsLink()) child->FollowParentResize(newRect, fire);
  }
}

// Swaps rectangles: the caller's rect comes back holding the former one. No resize or move events
// are fired for the children.
void CDrawable::SetRectWithChildren(CIntRect& rect) {
  const CIntRect previous = GetRect();
  ChildrenFollow(rect, false);
  SetRect(rect);
  rect = previous;
}

void CDrawable::ComputeAttachedRect(const CIntRect& newParent, CIntRect& out) const {
  out = GetRect();
  const CDrawable* parent = GetParentDrawable();
  if (parent == nullptr) return;
  const CIntRect old = parent->GetRect();
  // Equal rectangles mean there is nothing to follow. This is also the outcome if the parent has
  // already taken its new rectangle, so the order of calls matters.
  if (newParent == old) return;
  const IDrawableType& type = *drawableType_;
  const IDrawableType& parentType = parent->GetDrawableType();
  const std::uint32_t attach = type.GetAttachWord();
  const bool keepSize = IsTextDrawable();

  AxisChange vertical;
  vertical.oldNear = old.top;
  vertical.newNear = newParent.top;
  vertical.farDelta = static_cast<std::int64_t>(newParent.bottom) - old.bottom;
  vertical.newSize = HeightOf(newParent);
  vertical.typePosition = type.GetY();
  vertical.typeSize = type.GetHeight();
  vertical.parentTypeSize = parentType.GetHeight();
  // The attach word holds four bits per edge, from the lowest: top, bottom, left, right. 0x2111
  // ties top, bottom and left to the near side and right to the far side, so the child widens with
  // its parent and keeps its height.
  vertical.nearNibble = attach & 0xF;
  vertical.farNibble = (attach >> 4) & 0xF;
  vertical.centred = type.IsCentreY();

  AxisChange horizontal;
  horizontal.oldNear = old.left;
  horizontal.newNear = newParent.left;
  horizontal.farDelta = static_cast<std::int64_t>(newParent.right) - old.right;
  horizontal.newSize = WidthOf(newParent);
  horizontal.typePosition = type.GetX();
  horizontal.typeSize = type.GetWidth();
  horizontal.parentTypeSize = parentType.GetWidth();
  horizontal.nearNibble = (attach >> 8) & 0xF;
  horizontal.farNibble = (attach >> 12) & 0xF;
  horizontal.centred = type.IsCentreX();

  std::int64_t top = out.top, bottom = out.bottom, left = out.left, right = out.right;
  AttachAxis(top, bottom, vertical, keepSize);
  AttachAxis(left, right, horizontal, keepSize);
  out = {Saturate(left), Saturate(top), Saturate(right), Saturate(bottom)};
}

void CDrawable::FollowParentResize(const CIntRect& newParent, bool fire) {
  const CDrawable* parent = GetParentDrawable();
  if (parent == nullptr) return;
  const CIntRect old = parent->GetRect();
  CIntRect out;
  // The result is relative to the parent's new top-left. If the parent's left goes from 0 to 20, a
  // child staying at 50 on the canvas gets 30; shifted back by 20 it equals its current 50, and
  // its own children see no change.
  ComputeAttachedRect(newParent, out);
  // The children compare with this drawable's current rectangle, which is in the old frame.
  ChildrenFollow(Shifted(out, static_cast<std::int64_t>(newParent.left) - old.left,
                         static_cast<std::int64_t>(newParent.top) - old.top),
                 fire);
  SetRect(out);
  // Text keeps its size when following and therefore reports a move. Descendants have fired before
  // this, as they were handled first.
  if (fire) FireEvent(IsTextDrawable() ? drawableType_->GetOnMove() : drawableType_->GetOnResize());
}

// --- Scaling -------------------------------------------------------------------------------

void CDrawable::ScaleAbout(float zoom, std::int32_t x, std::int32_t y) {
  if (!(zoom > 0)) return;  // 0 would collapse the drawable, a negative zoom invert it
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  GetParentOffset(originX, originY);
  // The fixed point arrives in absolute units while the edges are relative to the parent, so it is
  // brought into the parent's frame first.
  const std::int64_t baseX = static_cast<std::int64_t>(x) - originX;
  const std::int64_t baseY = static_cast<std::int64_t>(y) - originY;
  // Only the distance from the fixed point is scaled: base 100, edge 150 and zoom 2 give 200.
  auto scale = [zoom](std::int32_t edge, std::int64_t base) {
    return Saturate(base + ZoomUnits(edge - base, zoom));
  };
  SetRect({scale(x1_, baseX), scale(y1_, baseY), scale(x2_, baseX), scale(y2_, baseY)});
  std::int32_t newX = 0;
  std::int32_t newY = 0;
  // Read after SetRect, so the children are scaled about this drawable's new top-left and not
  // about the point passed in.
  GetAbsoluteOrigin(newX, newY);
  for (CDrawable* child : DrawableChildren())
    child->GetDrawableType().ScaleInstance(*child, zoom, newX, newY);
  FireEvent(drawableType_->GetOnRescale());
}

}  // namespace zarn
