// Drawables: point and handle hits, clicked list shapes, rubber-band selection and the
// collections for selecting and painting. The walks recurse as deep as the drawables nest,
// which the stored-instance readers bound.
#include "diagram/Drawable.h"

#include <cstdlib>
#include <new>

#include "base/SortedPtrSet.h"
#include "model/MetaKind.h"

namespace zarn {

namespace {

// Both bounds are inclusive. The 64-bit parameters let callers widen a coordinate by the tolerance
// without overflow.
bool Within(std::int64_t value, std::int64_t low, std::int64_t high) {
  return low <= value && value <= high;
}

// An absolute rectangle misses the area only when both its edges of one axis lie beyond the
// same side of it.
bool Overlaps(std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
              const CIntRect& area) {
  return !((y1 < area.top && y2 < area.top) || (y1 > area.bottom && y2 > area.bottom) ||
           (x1 < area.left && x2 < area.left) || (x1 > area.right && x2 > area.right));
}

}  // namespace

// x and y are in the frame of this drawable's parent. Every drawable under the point is collected,
// not just the first, and HitsLine is asked only once the widened box holds the point.
void CDrawable::HitTest(std::int32_t x, std::int32_t y, CZOrderSet& hits) {
  constexpr std::int64_t t = kHitTolerance;
  if (HasFlag(kDrawableSelectable) && HasFlag(kDrawableVisible) &&
      Within(x, x1_ - t, x2_ + t) && Within(y, y1_ - t, y2_ + t) && HitsLine(x, y)) {
    hits.Insert(this, true);  // a failed insertion leaves the hit out; the walk goes on
  }
  // The walk goes down even when this drawable is missed, hidden or not selectable, so children
  // that stick out of it can still be hit. A point at 130 over x1_ 100 becomes 30 for the
  // children.
  const std::int32_t childX = Saturate(static_cast<std::int64_t>(x) - x1_);
  const std::int32_t childY = Saturate(static_cast<std::int64_t>(y) - y1_);
  for (POSITION pos = GetHeadPosition(); pos;) {
    if (CDrawable* child = From(GetNextChild(pos))) child->HitTest(childX, childY, hits);
  }
}

// Takes an absolute point, unlike HitTest, and returns a handle code or 0. The edge tests have no
// outer limit: a point far right of and below the drawable still gives the bottom right handle, so
// nearness is for the caller to establish.
int CDrawable::HitHandle(std::int32_t x, std::int32_t y) {
  constexpr std::int64_t t = kHitTolerance;
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  GetParentOffset(originX, originY);
  const std::int64_t px = static_cast<std::int64_t>(x) - originX;
  const std::int64_t py = static_cast<std::int64_t>(y) - originY;
  const std::int64_t xm = x1_ + (Width() >> 1);
  const std::int64_t ym = y1_ + (Height() >> 1);
  const bool nearBottom = py >= y2_ - t;
  const bool nearTop = py <= y1_ + t;
  const bool nearMiddleY = std::llabs(py - ym) <= t;
  // The right column is tested first, so on a narrow drawable it wins over the left one.
  if (px >= x2_ - t) {
    // Bottom is tested before top, so on a very flat drawable the bottom handle wins; the corners
    // likewise win over the middle handle.
    if (nearBottom) return kHandleBottomRight;
    if (nearTop) return kHandleTopRight;
    return nearMiddleY ? kHandleRightMiddle : 0;
  }
  if (px <= x1_ + t) {
    if (nearBottom) return kHandleBottomLeft;
    if (nearTop) return kHandleTopLeft;
    return nearMiddleY ? kHandleLeftMiddle : 0;
  }
  if (std::llabs(px - xm) <= t) {
    if (nearBottom) return kHandleBottomMiddle;
    if (nearTop) return kHandleTopMiddle;
  }
  return 0;
}

// Depth first, a parent before its children, and it stops at the first list whose ClickAt accepts
// the point. The order is that of the child list, not the z-order. Null means no list took the
// click.
CDrawable* CDrawable::FindClickedList(std::int32_t x, std::int32_t y) {
  if (GetKind() == LISTBOX && HasFlag(kDrawableVisible) && ClickAt(x, y)) return this;
  const std::int32_t childX = Saturate(static_cast<std::int64_t>(x) - x1_);
  const std::int32_t childY = Saturate(static_cast<std::int64_t>(y) - y1_);
  for (POSITION pos = GetHeadPosition(); pos;) {
    CDrawable* child = From(GetNextChild(pos));
    if (child == nullptr) continue;
    if (CDrawable* clicked = child->FindClickedList(childX, childY)) return clicked;
  }
  return nullptr;
}

// Selects only what lies wholly inside, edges included and without tolerance, where CollectInArea
// takes any overlap. The edges must come ordered, left to right and top to bottom, in the parent's
// frame.
void CDrawable::SelectInRect(std::int32_t left, std::int32_t top, std::int32_t right,
                             std::int32_t bottom, CSortedPtrSet& set) {
  if (HasFlag(kDrawableSelectable) && HasFlag(kDrawableVisible) && left <= x1_ &&
      top <= y1_ && x2_ <= right && y2_ <= bottom) {
    CDrawable* parent = GetParentDrawable();
    // For a type that answers IsControlParent the parent is selected in its place, although the
    // parent's own flags and rectangle are not tested here.
    CDrawable* chosen = drawableType_->IsControlParent() && parent ? parent : this;
    set.Add(chosen);  // -1 when memory runs out: left out, the walk goes on
  }
  // Saturating keeps an edge at the limit of the range from wrapping to the other side when it is
  // moved into the children's frame.
  auto shift = [](std::int32_t edge, std::int32_t by) {
    return Saturate(static_cast<std::int64_t>(edge) - by);
  };
  for (POSITION pos = GetHeadPosition(); pos;) {
    if (CDrawable* child = From(GetNextChild(pos))) {
      child->SelectInRect(shift(left, x1_), shift(top, y1_), shift(right, x1_),
                          shift(bottom, y1_), set);
    }
  }
}

// Takes hidden and unselectable drawables too. On false the set keeps what was added before the
// failure, so it may hold part of the tree.
bool CDrawable::AddWithDescendants(CSortedPtrSet& set) {
  if (set.Add(this) < 0) return false;
  for (POSITION pos = GetHeadPosition(); pos;) {
    CDrawable* child = From(GetNextChild(pos));
    if (child != nullptr && !child->AddWithDescendants(set)) return false;
  }
  return true;
}

void CDrawable::CollectInArea(std::int32_t left, std::int32_t top, std::int32_t right,
                              std::int32_t bottom, CZOrderSet& set,
                              const CInstance* leaveOut) {
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  GetParentOffset(originX, originY);
  // The area is absolute, so the walk starts from the parent's offset. A failed insertion loses
  // just that drawable.
  CollectAt(originX, originY, {left, top, right, bottom},
            [&set](CDrawable* drawable) { set.Insert(drawable, true); }, leaveOut);
}

void CDrawable::CollectInArea(std::int32_t left, std::int32_t top, std::int32_t right,
                              std::int32_t bottom, std::vector<CDrawable*>& list,
                              const CInstance* leaveOut) {
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  GetParentOffset(originX, originY);
  // Unlike the set version, running out of memory ends the walk: the list keeps what it had so
  // far, parents before their children, and the caller is not told.
  try {
    CollectAt(originX, originY, {left, top, right, bottom},
              [&list](CDrawable* drawable) { list.push_back(drawable); }, leaveOut);
  } catch (const std::bad_alloc&) {
  }
}

// One walk serves both collections through add. The template is defined in this source file, so it
// can be instantiated only from here.
template <class Add>
void CDrawable::CollectAt(std::int64_t originX, std::int64_t originY, const CIntRect& area,
                          const Add& add, const CInstance* leaveOut) {
  // Leaves out the whole subtree below leaveOut, not just that one drawable.
  if (this == leaveOut) return;
  const std::int64_t ax1 = originX + x1_;
  const std::int64_t ay1 = originY + y1_;
  // A hidden drawable is not added, but its children are still visited. Origins add up in 64 bits,
  // so deep nesting needs no clamping.
  if (HasFlag(kDrawableVisible) && Overlaps(ax1, ay1, originX + x2_, originY + y2_, area))
    add(this);
  for (POSITION pos = GetHeadPosition(); pos;) {
    if (CDrawable* child = From(GetNextChild(pos))) child->CollectAt(ax1, ay1, area, add, leaveOut);
  }
}

bool CDrawable::AnyInArea(std::int32_t left, std::int32_t top, std::int32_t right,
                          std::int32_t bottom) const {
  std::int32_t originX = 0;
  std::int32_t originY = 0;
  GetParentOffset(originX, originY);
  return AnyInAreaAt(originX, originY, {left, top, right, bottom});
}

// Visibility is not asked, unlike in CollectAt, so a hidden drawable counts as well. The first
// overlap ends the search.
bool CDrawable::AnyInAreaAt(std::int64_t originX, std::int64_t originY,
                            const CIntRect& area) const {
  const std::int64_t ax1 = originX + x1_;
  const std::int64_t ay1 = originY + y1_;
  if (Overlaps(ax1, ay1, originX + x2_, originY + y2_, area)) return true;
  for (POSITION pos = GetHeadPosition(); pos;) {
    const CDrawable* child = From(GetNextChild(pos));
    if (child != nullptr && child->AnyInAreaAt(ax1, ay1, area)) return true;
  }
  return false;
}

}  // namespace zarn
