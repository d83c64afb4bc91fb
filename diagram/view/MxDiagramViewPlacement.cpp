// Placing a new object or link that a script asked for: following the cursor, the link rules
// at each end, bend points, and the result handed to the document. The rule boxes run a modal
// loop, so what the placement holds is checked again after each, and the view itself, which a
// window closed meanwhile frees in there.
#include <QPointer>
#include <new>

#include "app/zARNWin32Doc.h"
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"
#include "diagram/MetaLink.h"
#include "diagram/view/MxDiagramView.h"

namespace zarn {

namespace {

// Runs one placement from a script's request to the result passed to the document. StartPlacement
// enters STATE_PLACING, MovePlacement keeps the adjusted cursor position in deltaX_ and deltaY_,
// and the presses act on that position. An object is finished by one left press; a link takes one
// press for its source, optional bend points, and one for its destination, after which FinishLink
// settles both ends. placementPoints_ holds flat x, y pairs starting with the source point, so an
// empty list means that no source is chosen yet. Finishing and cancelling both return the view to
// STATE_IDLE before they call SetPlacementResult.
constexpr const char* kLinkPlacementPrompt =
    "Use mouse to position; left click to finish; right click to add link point; escape to "
    "cancel";
constexpr const char* kPlacementPrompt =
    "Use mouse to position; left click to finish; escape to cancel";

}  // namespace

// Null both for an object type and when nothing is being placed, since the cast of a null pointer
// is null; callers use it to tell links from objects.
CMetaLink* CMxDiagramView::PlacedLinkType() const { return dynamic_cast<CMetaLink*>(placedType_); }

// Refuses while anything but idle is going on, so a running placement is never overwritten. True
// means the placement has begun, even if the given source was refused; the link then waits for a
// press to pick one.
bool CMxDiagramView::StartPlacement(CMetaType& type, CInstance* source, int usePressPoint) {
  if (!diagram_ || state_ != STATE_IDLE) return false;
  state_ = STATE_PLACING;
  placedType_ = &type;
  placementPoints_.clear();
  placementSource_ = nullptr;
  placementDestination_ = nullptr;
  CMetaLink* link = PlacedLinkType();
  SetStatusPrompt(link ? kLinkPlacementPrompt : kPlacementPrompt);
  if (source && link) {
    if (link->MayStartAt(source->GetMetaType())) {
      std::int32_t x = 0, y = 0;
      const CDrawable* drawable = CDrawable::From(source);
      // The last press point counts only when asked for and when neither coordinate is negative;
      // otherwise the source's centre is used. A source that is not a drawable, with no press
      // point, starts from 0, 0.
      if (usePressPoint && pressX_ >= 0 && pressY_ >= 0) {
        x = pressX_;
        y = pressY_;
      } else if (drawable) {
        drawable->GetCentre(x, y);
      }
      SnapToGrid(x, y, grid_);
      placementPoints_ = {x, y};
      placementSource_ = source;
    } else {
      const QPointer<CMxDiagramView> alive(this);
      const bool retry = link->ReportStartRules(source->GetMetaType());
      if (!alive) return false;
      // The key is posted and the setup below still runs, so the escape finds a placement that is
      // fully set up.
      if (!retry) PostKeyDown(VK_ESCAPE);
    }
  }
  deltaX_ = deltaY_ = lastDeltaX_ = lastDeltaY_ = 0;
  placementOutlineDrawn_ = 0;
  placementFullRepaint_ = 1;
  placementScrollArmed_ = 0;
  SetCapture();
  setFocus();
  Invalidate(false);
  return true;
}

// For an object, deltaX_ and deltaY_ become its corner, not the cursor: a width of 101 at x 200
// gives 200 - 50 = 150 before snapping. A type that is not an IDrawableType counts as size zero
// and sits at the cursor itself.
void CMxDiagramView::MovePlacement(unsigned flags, std::int32_t x, std::int32_t y) {
  SetCapture();
  CMetaLink* link = PlacedLinkType();
  std::int32_t width = 0, height = 0;
  if (!link) {
    if (const auto* type = dynamic_cast<const IDrawableType*>(placedType_)) {
      width = type->GetWidth();
      height = type->GetHeight();
    }
    x -= static_cast<std::int32_t>(static_cast<std::uint32_t>(width) / 2);
    y -= static_cast<std::int32_t>(static_cast<std::uint32_t>(height) / 2);
    SnapToGrid(x, y, grid_);
  } else if ((flags & (MK_SHIFT | MK_CONTROL)) && placementPoints_.size() >= 2) {
    // The new segment stays horizontal or vertical.
    const std::int32_t lastX = placementPoints_[placementPoints_.size() - 2];
    const std::int32_t lastY = placementPoints_.back();
    // The shorter of the two distances is dropped. From a last point of 100, 100 with the cursor
    // at 130, 180, 30 is less than 80, so x becomes 100 and the segment is vertical; a tie gives a
    // horizontal one. The 64-bit differences cannot overflow, and this branch does not snap, which
    // could pull the point off the line.
    if (std::abs(static_cast<std::int64_t>(x) - lastX) <
        std::abs(static_cast<std::int64_t>(y) - lastY)) {
      x = lastX;
    } else {
      y = lastY;
    }
  } else {
    SnapToGrid(x, y, grid_);
  }
  ClampToCanvas(x, y, width, height);
  deltaX_ = x;
  deltaY_ = y;
  Invalidate(false);
}

void CMxDiagramView::LeftPressPlacing(unsigned /*flags*/) {
  if (!PlacedLinkType()) {
    EndPlacementFeedback();
    ClearSelection();
    ReleaseCapture();
    // The position is copied and the view made idle before the document is told, so a new
    // StartPlacement made from within that call is not refused for the state.
    const CPoint at{deltaX_, deltaY_};
    state_ = STATE_IDLE;
    placedType_ = nullptr;
    SetStatusPrompt(kDefaultPrompt);
    if (document_) document_->SetPlacementResult(&at, nullptr, nullptr, nullptr);
    Invalidate(false);
    return;
  }
  if (placementPoints_.empty()) {
    PickLinkSource(deltaX_, deltaY_);
  } else if (PickLinkDestination(deltaX_, deltaY_)) {
    FinishLink();
  }
}

void CMxDiagramView::AddPlacementBendPoint() {
  CMetaLink* link = PlacedLinkType();
  if (!link || placementPoints_.empty()) return;
  const auto placed = static_cast<std::int32_t>(placementPoints_.size() / 2);
  // The source point is included in placed, and one place is kept for the end point. With a
  // maximum of 4, bends are accepted at 1 and 2 placed points and refused at 3; with a maximum of
  // 2 there are none.
  if (placed >= link->GetMaxPoints() - 1) return;
  try {
    placementPoints_.push_back(deltaX_);
    placementPoints_.push_back(deltaY_);
  } catch (const std::bad_alloc&) {
    // If only the y failed to go in, this drops the lone x, so the list stays made of whole pairs.
    placementPoints_.resize(static_cast<std::size_t>(placed) * 2);
  }
  Invalidate(false);
}

// The first hit whose type may start the link wins. The diagram itself is a possible source only
// where nothing was hit, so a refused object does not fall through to the diagram behind it.
bool CMxDiagramView::PickLinkSource(std::int32_t x, std::int32_t y) {
  CMetaLink* link = PlacedLinkType();
  if (!link || !diagram_) return false;
  const std::vector<CDrawable*> hits = HitsAt(x, y);
  CInstance* source = nullptr;
  for (CDrawable* hit : hits) {
    if (link->MayStartAt(hit->GetMetaType())) {
      source = hit;
      break;
    }
  }
  if (hits.empty() && link->MayStartAt(diagram_->GetMetaType())) source = diagram_;
  if (source) {
    try {
      placementPoints_ = {x, y};
    } catch (const std::bad_alloc&) {
      CancelPlacement();
      return false;
    }
    placementSource_ = source;
    Invalidate(false);
    return true;
  }
  const CMetaType* refused = hits.empty() ? diagram_->GetMetaType() : hits.front()->GetMetaType();
  const QPointer<CMxDiagramView> alive(this);
  const bool retry = link->ReportStartRules(refused);
  // The box's loop may have ended the placement, taken the diagram or freed the view.
  if (!alive || !diagram_ || state_ == STATE_IDLE) return false;
  if (!retry) PostKeyDown(VK_ESCAPE);
  // The modal box may have taken the mouse capture, which the placement needs to go on following
  // the cursor.
  SetCapture();
  return false;
}

// True means placementDestination_ is set and the link can be finished. False leaves the source
// and points in place for another try, unless the placement was cancelled or ended meanwhile.
bool CMxDiagramView::PickLinkDestination(std::int32_t x, std::int32_t y) {
  CMetaLink* link = PlacedLinkType();
  if (!link || !diagram_) return false;
  // The source was stored at an earlier time and may have been deleted since, so it is tested
  // before its type is read.
  if (placementSource_ != diagram_ && !IsLiveInDiagram(placementSource_)) {
    CancelPlacement();
    return false;
  }
  const CMetaType* sourceType = placementSource_->GetMetaType();
  std::vector<CInstance*> candidates;
  for (CDrawable* hit : HitsAt(x, y)) candidates.push_back(hit);
  if (candidates.empty()) candidates.push_back(diagram_);
  bool recursion = false;
  for (CInstance* candidate : candidates) {
    if (!link->MayLink(sourceType, candidate->GetMetaType())) continue;
    // Hitting the source again does not end the search: another instance under the same point may
    // still be accepted. The flag only decides which box is shown when none is.
    if (candidate == placementSource_ && !link->IsRecursive()) {
      recursion = true;
      continue;
    }
    placementDestination_ = candidate;
    return true;
  }
  const QPointer<CMxDiagramView> alive(this);
  const bool retry = recursion ? link->ConfirmRecursive(sourceType)
                               : link->ReportDestRules(sourceType);
  if (!alive || !diagram_ || state_ == STATE_IDLE) return false;
  SetCapture();
  if (!retry) PostKeyDown(VK_ESCAPE);
  return false;
}

void CMxDiagramView::FinishLink() {
  CMetaLink* link = PlacedLinkType();
  if (!link || placementPoints_.size() < 2) return;
  ClearSelection();
  std::int32_t endX = deltaX_, endY = deltaY_;
  const std::size_t count = placementPoints_.size();
  // The destination goes first because a link without bends aims its source end at endX, endY,
  // which this step may move.
  if (const CDrawable* destination = CDrawable::From(placementDestination_)) {
    const bool stick = link->GetEndDefault(LinkEnd::kDestination, LinkEndFlag::kStick);
    if (stick || link->GetEndDefault(LinkEnd::kDestination, LinkEndFlag::kRestrict)) {
      destination->PlaceOnBorder(endX, endY, placementPoints_[count - 2],
                                 placementPoints_[count - 1], !stick);
    }
  }
  if (const CDrawable* source = CDrawable::From(placementSource_)) {
    const bool stick = link->GetEndDefault(LinkEnd::kSource, LinkEndFlag::kStick);
    if (stick || link->GetEndDefault(LinkEnd::kSource, LinkEndFlag::kRestrict)) {
      // Four numbers are two points, the source and a first bend, so the source end faces that
      // bend; with only two numbers it faces the link's end.
      const bool bend = count >= 4;
      source->PlaceOnBorder(placementPoints_[0], placementPoints_[1],
                            bend ? placementPoints_[2] : endX, bend ? placementPoints_[3] : endY,
                            !stick);
    }
  }
  EndPlacementFeedback();
  ReleaseCapture();
  const CPoint end{endX, endY};
  // The points and both ends move into locals so that the members can be reset before the document
  // is called. The list holds the source and the bends; the end point is passed separately.
  const std::vector<std::int32_t> points = std::move(placementPoints_);
  CInstance* source = placementSource_;
  CInstance* destination = placementDestination_;
  placementPoints_.clear();
  placedType_ = nullptr;
  placementSource_ = placementDestination_ = nullptr;
  state_ = STATE_IDLE;
  SetStatusPrompt(kDefaultPrompt);
  if (document_) document_->SetPlacementResult(&end, &points, source, destination);
  Invalidate(false);
}

void CMxDiagramView::EndPlacementFeedback() {
  if (!placementOutlineDrawn_) return;
  CClientDC dc(*this);
  DrawPlacementFeedback(dc, false);
}

void CMxDiagramView::CancelPlacement() {
  EndPlacementFeedback();
  state_ = STATE_IDLE;
  SetStatusPrompt(kDefaultPrompt);
  placementPoints_.clear();
  placedType_ = nullptr;
  placementSource_ = placementDestination_ = nullptr;
  ReleaseCapture();
  // All null pointers, above all the missing point, set a cancelled placement apart from a
  // finished one, which passes a point.
  if (document_) document_->SetPlacementResult(nullptr, nullptr, nullptr, nullptr);
  Invalidate(false);
}

}  // namespace zarn
