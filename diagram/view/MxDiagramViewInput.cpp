// The diagram view's mouse and key handling in each interaction state. Scripts run on the way
// (OnClick, OnDblClick) may delete anything the view holds, so each handler checks again what
// it kept once a script has returned; they may also close the window and go on into a loop of
// their own (a placement, a modal form), which frees the view: each handler then stops.
#include <QPointer>
#include <algorithm>
#include <cstdlib>

#include "app/zARNWin32Doc.h"
#include "base/ZOrderSet.h"
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"
#include "diagram/MetaDrawable.h"
#include "diagram/view/MxDiagramView.h"
#include "model/MetaDocumentTypes.h"
#include "model/MetaKind.h"

namespace zarn {

namespace {

constexpr const char* kBandPrompt = "Use mouse to select multiple objects; release button to finish";
constexpr const char* kLinkPointPrompt =
    "Drag link point to re-position; release button to finish";
constexpr const char* kResizePrompt = "Drag handle to resize; release button to finish";
constexpr const char* kMovePrompt = "Use mouse to re-position; release button to finish";

// The sizing cursor of a handle's edge bits.
ViewCursor SizingCursor(int handle) {
  // A middle handle moves one edge: with a top or bottom bit the cursor is vertical, otherwise
  // horizontal. Corners are compared whole, so any other combination, 0 included, falls through to
  // the arrow.
  if (handle & kHandleMiddle) {
    return (handle & (kHandleTop | kHandleBottom)) ? ViewCursor::SizeNS : ViewCursor::SizeWE;
  }
  if (handle == kHandleTopLeft || handle == kHandleBottomRight) return ViewCursor::SizeNWSE;
  if (handle == kHandleTopRight || handle == kHandleBottomLeft) return ViewCursor::SizeNESW;
  return ViewCursor::Arrow;
}

const std::string& DrawableScript(const CDrawable& drawable, bool dbl) {
  // The function returns a reference, so the fallback for a type that is no CMetaDrawable has to
  // be static to outlive the call.
  static const std::string kNone;
  const auto* type = dynamic_cast<const CMetaDrawable*>(drawable.GetMetaType());
  if (!type) return kNone;
  return dbl ? type->GetOnDblClick() : type->GetOnClick();
}

const std::string& DiagramScript(const CDiagram& diagram, bool dbl) {
  static const std::string kNone;
  const auto* type = dynamic_cast<const CMetaDocument*>(diagram.GetMetaType());
  if (!type) return kNone;
  return dbl ? type->GetOnDblClick() : type->GetOnClick();
}

}  // namespace

// Collects the drawables under a model point by walking the set from its largest node down, so
// hits.front() is the one highest in the set's order. Callers rely on that to try the top one
// first.
std::vector<CDrawable*> CMxDiagramView::HitsAt(std::int32_t x, std::int32_t y) {
  std::vector<CDrawable*> hits;
  if (!diagram_) return hits;
  CZOrderSet set;
  diagram_->HitTest(x, y, set);
  // PrevInOrder moves position on itself; the loop has no other step and ends when position
  // becomes null.
  for (CTreeNode* position = set.GetMaxNode(); position;) {
    hits.push_back(CDrawable::From(static_cast<CInstance*>(set.PrevInOrder(position))));
  }
  // CDrawable::From may yield null for an entry, and the callers dereference each hit without a
  // test.
  std::erase(hits, nullptr);
  return hits;
}

// Maps a control parent to its own parent drawable, so that a press on it selects and drags the
// parent. Without a parent the drawable acts for itself, hence the result is not null for a
// drawable passed in.
CDrawable* CMxDiagramView::ActingDrawable(CDrawable* drawable) {
  if (drawable->GetDrawableType().IsControlParent()) {
    if (CDrawable* parent = drawable->GetParentDrawable()) return parent;
  }
  return drawable;
}

// The handlers call this last, when they are done with the raw drawable pointers they gathered. A
// purge placed earlier would come before those uses.
void CMxDiagramView::PurgeDeleted() {
  if (document_) document_->PurgeDeletedInstances();
}

// --- Left button

void CMxDiagramView::OnLButtonDown(unsigned flags, CPoint point) {
  if (!diagram_) return;
  std::int32_t x = 0, y = 0;
  DeviceToModel(point, x, y);
  // The point is recorded before the state is looked at, so it is already set when an OnClick
  // script runs.
  diagram_->SetLastClick(x, y);
  const QPointer<CMxDiagramView> alive(this);
  // A press in a state other than idle or placing only updates the last click.
  if (state_ == STATE_IDLE) {
    LeftPressIdle(flags, x, y);
  } else if (state_ == STATE_PLACING || state_ == STATE_PLACING_AFTER_SCROLL) {
    LeftPressPlacing(flags);
  }
  if (alive) PurgeDeleted();
}

void CMxDiagramView::LeftPressIdle(unsigned flags, std::int32_t x, std::int32_t y) {
  pressX_ = x;
  pressY_ = y;
  const bool shift = (flags & MK_SHIFT) != 0;
  const bool ctrl = (flags & MK_CONTROL) != 0;
  // With no modifier held, a list under the point takes the press before any hit testing, so the
  // selection stays as it is. Shift or Ctrl skips this and treats the list's place like any other.
  if (!shift && !ctrl) {
    if (CDrawable* list = diagram_->ClickListAt(x, y)) {
      target_ = list;
      state_ = STATE_LIST_CLICK_REPEAT;
      clickCountdown_ = 0;
      Invalidate(false);
      return;
    }
  }
  const std::vector<CDrawable*> hits = HitsAt(x, y);
  const bool readOnly = IsReadOnly();
  const QPointer<CMxDiagramView> alive(this);
  if (hits.empty()) {
    if (!selection_.IsEmpty()) {
      ClearSelection();
      Invalidate(false);
    }
    // The state is still idle while the script runs. The band is armed only afterwards, and only
    // if both the view and its diagram are still there.
    diagram_->FireEvent(DiagramScript(*diagram_, false));
    if (!alive || !diagram_) return;
    deltaX_ = deltaY_ = lastDeltaX_ = lastDeltaY_ = 0;
    state_ = STATE_BAND_PRESSED;
    UpdateWindow();
    SetStatusPrompt(kBandPrompt);
    SetCapture();
    return;
  }
  CDrawable* candidate = ActingDrawable(hits.front());
  // Looks for a selected drawable whose handle lies under the point. Grabbing one changes state_,
  // which ends the loop; if none is grabbed, the loop has still settled the candidate to select.
  for (std::size_t i = 0; i < hits.size() && state_ == STATE_IDLE; ++i) {
    CDrawable* hit = ActingDrawable(hits[i]);
    if (selection_.Find(hit) < 0) continue;
    // Shift steps to the hit below the selected one and wraps at the end: with hits A, B, C and B
    // selected the candidate is C, with C selected it is A again.
    candidate = shift ? ActingDrawable(hits[i + 1 < hits.size() ? i + 1 : 0]) : hit;
    if (readOnly) continue;
    const int handle = hit->HitHandle(x, y);
    if (handle == 0) continue;
    if (hit->IsLink()) {
      // A link that may not be moved offers no handle, and the search goes on with the hits below
      // it.
      if (!hit->HasFlag(kDrawableMoveable)) continue;
      state_ = STATE_PRESSED;
      draggedLink_ = hit;
      SetStatusPrompt(kLinkPointPrompt);
    } else {
      state_ = STATE_RESIZE_PRESSED;
      SetStatusPrompt(kResizePrompt);
    }
    handle_ = handle;
    firstOutlineDrawn_ = 0;
  }
  if (state_ == STATE_IDLE) {
    // Without Ctrl the press reduces the selection to the candidate, even if it was one of several
    // selected. With Ctrl it is added, and one already selected stays selected.
    if (!ctrl) ClearSelection();
    if (selection_.Find(candidate) < 0) {
      selection_.Add(candidate);
      SelectLinksOfSelection();
    }
    candidate->FireEvent(DrawableScript(*candidate, false));
    if (!alive) return;
    firstOutlineDrawn_ = 0;
    // The script may have taken the candidate or the diagram away.
    if (!IsLiveInDiagram(candidate)) {
      PruneSelection();
      Invalidate(false);
      return;
    }
    // In a read-only view the click selects and runs its script, but the state stays idle and no
    // drag can begin.
    if (!readOnly) {
      state_ = STATE_PRESSED;
      // STATE_PRESSED serves both drags; a null draggedLink_ marks a move of the selection rather
      // than of a link point.
      draggedLink_ = nullptr;
      SetStatusPrompt(kMovePrompt);
    }
  }
  // Cleared so that a release before the first mouse move does not see the offsets of an earlier
  // drag.
  deltaX_ = deltaY_ = lastDeltaX_ = lastDeltaY_ = 0;
  SetCapture();
  Invalidate(false);
}

void CMxDiagramView::OnLButtonUp(unsigned /*flags*/, CPoint /*point*/) {
  // While placing, the press does the work, so its release must change nothing.
  if (state_ == STATE_PLACING || state_ == STATE_PLACING_AFTER_SCROLL) return;
  ReleaseCapture();
  bool invalidate = true;
  // An ordinary move or resize is not applied here: the state turns into a released one, with
  // nothingMoved_ telling whether the drag had really begun. The autoscroll states apply their
  // last offsets at once.
  switch (state_) {
    case STATE_PRESSED:
      state_ = STATE_MOVE_RELEASED;
      nothingMoved_ = 1;
      break;
    case STATE_MOVING:
    case STATE_MOVING_AFTER_SCROLL:
      state_ = STATE_MOVE_RELEASED;
      nothingMoved_ = 0;
      break;
    case STATE_RESIZE_PRESSED:
      state_ = STATE_RESIZE_RELEASED;
      nothingMoved_ = 1;
      break;
    case STATE_RESIZING:
    case STATE_RESIZING_AFTER_SCROLL:
      state_ = STATE_RESIZE_RELEASED;
      nothingMoved_ = 0;
      break;
    case STATE_MOVING_AUTOSCROLL:
      // On false the handler returns without touching another member or asking for a repaint or
      // purge.
      if (!ApplyMove(lastDeltaX_, lastDeltaY_)) return;
      ShowDefaultPrompt();
      break;
    case STATE_RESIZING_AUTOSCROLL:
      if (!ApplyResize(lastDeltaX_, lastDeltaY_)) return;
      ShowDefaultPrompt();
      break;
    case STATE_BAND_DRAGGING:
      SelectBand();
      state_ = STATE_BAND_RELEASED;
      break;
    case STATE_BAND_AFTER_SCROLL:
    case STATE_BAND_AUTOSCROLL:
      SelectBand();
      ShowDefaultPrompt();
      break;
    case STATE_LIST_CLICK_REPEAT:
      ShowDefaultPrompt();
      // Drops the pending repaint unless the countdown stands at kClickRepeatPasses; clearing
      // invalidate keeps the common end from requesting a new one.
      if (clickCountdown_ != kClickRepeatPasses) ValidateRect(nullptr);
      invalidate = false;
      break;
    default:
      ShowDefaultPrompt();
      break;
  }
  if (invalidate) Invalidate(false);
  PurgeDeleted();
}

void CMxDiagramView::SelectBand() {
  if (!diagram_) return;
  // The band may be dragged in any direction, so its corners are sorted first. A press at (100,
  // 80) with last offsets (-30, 20) gives x from 70 to 100 and y from 80 to 100.
  const std::int32_t x2 = pressX_ + lastDeltaX_;
  const std::int32_t y2 = pressY_ + lastDeltaY_;
  diagram_->SelectInRect(std::min(pressX_, x2), std::min(pressY_, y2), std::max(pressX_, x2),
                         std::max(pressY_, y2), selection_);
  SelectLinksOfSelection();
}

void CMxDiagramView::OnLButtonDblClk(unsigned /*flags*/, CPoint point) {
  if (!diagram_) return;
  std::int32_t x = 0, y = 0;
  DeviceToModel(point, x, y);
  diagram_->SetLastClick(x, y);
  const std::vector<CDrawable*> hits = HitsAt(x, y);
  const QPointer<CMxDiagramView> alive(this);
  if (hits.empty()) {
    diagram_->FireEvent(DiagramScript(*diagram_, true));
  } else {
    // The topmost hit that has a script gets the event. If there are hits but none has a script,
    // nothing is fired, not even the diagram's own script.
    for (CDrawable* hit : hits) {
      const std::string& script = DrawableScript(*hit, true);
      if (script.empty()) continue;
      hit->FireEvent(script);
      // The loop must stop after firing, since the script may have deleted the remaining hits.
      break;
    }
  }
  if (alive) PurgeDeleted();
}

// --- Right button

void CMxDiagramView::OnRButtonDown(unsigned flags, CPoint point) {
  if (!diagram_) return;
  std::int32_t x = 0, y = 0;
  DeviceToModel(point, x, y);
  diagram_->SetLastClick(x, y);
  target_ = nullptr;
  if (state_ == STATE_PLACING) {
    if (PlacedLinkType()) AddPlacementBendPoint();
    return;
  }
  if (state_ != STATE_IDLE) return;
  // The link point commands of the menu use this position later, in ChangeTargetPoints.
  pressX_ = x;
  pressY_ = y;
  const std::vector<CDrawable*> hits = HitsAt(x, y);
  if (hits.empty()) target_ = diagram_;
  // A hit that is already selected becomes the target and leaves the selection whole, so that
  // Delete in the menu applies to all of it.
  for (CDrawable* hit : hits) {
    if (selection_.Find(hit) >= 0) {
      target_ = hit;
      break;
    }
  }
  if (!target_) {
    // Reached only with at least one hit, as an empty list has made the diagram the target above;
    // front() is therefore valid.
    CDrawable* drawable = ActingDrawable(hits.front());
    target_ = drawable;
    if (!(flags & MK_CONTROL)) ClearSelection();
    if (selection_.Find(drawable) < 0) selection_.Add(drawable);
    SelectLinksOfSelection();
    Invalidate(false);
  }
  ShowContextMenu(point);
}

// --- Mouse moves

void CMxDiagramView::OnMouseMove(unsigned flags, CPoint point) {
  if (!diagram_) {
    SetViewCursor(ViewCursor::Arrow);
    return;
  }
  std::int32_t x = 0, y = 0;
  DeviceToModel(point, x, y);
  switch (state_) {
    case STATE_IDLE:
      MouseMoveIdle(x, y);
      return;
    case STATE_MOVING:
      SetViewCursor(ViewCursor::SizeAll);
      break;
    case STATE_RESIZE_PRESSED:
    case STATE_RESIZING:
      SetViewCursor(SizingCursor(handle_));
      break;
    case STATE_PLACING:
    case STATE_PLACING_AFTER_SCROLL:
      SetViewCursor(ViewCursor::Cross);
      break;
    default:
      SetViewCursor(ViewCursor::Arrow);
      break;
  }
  switch (state_) {
    case STATE_PRESSED:
    case STATE_MOVING:
    case STATE_RESIZE_PRESSED:
    case STATE_RESIZING:
      deltaX_ = x - pressX_;
      deltaY_ = y - pressY_;
      // The drag counts as begun only once firstOutlineDrawn_, cleared by the press, is set. Until
      // then the offsets are kept up to date but the state stays pressed, and a release reports
      // that nothing moved.
      if (firstOutlineDrawn_) {
        if (state_ == STATE_PRESSED) state_ = STATE_MOVING;
        if (state_ == STATE_RESIZE_PRESSED) state_ = STATE_RESIZING;
      }
      Invalidate(false);
      break;
    case STATE_PLACING:
    case STATE_PLACING_AFTER_SCROLL:
      MovePlacement(flags, x, y);
      break;
    case STATE_BAND_PRESSED:
    case STATE_BAND_DRAGGING:
      deltaX_ = x - pressX_;
      deltaY_ = y - pressY_;
      // Unlike a move, the band starts with the first mouse move, however short. A release before
      // that selects nothing.
      state_ = STATE_BAND_DRAGGING;
      Invalidate(false);
      break;
    default:
      break;
  }
}

void CMxDiagramView::MouseMoveIdle(std::int32_t x, std::int32_t y) {
  if (!IsReadOnly()) {
    // The first selected hit that can be dragged decides cursor and prompt. One that offers
    // nothing here, such as a link away from its handles or a handle of a drawable that cannot be
    // resized, lets the search go on below it.
    for (CDrawable* hit : HitsAt(x, y)) {
      CDrawable* drawable = ActingDrawable(hit);
      if (selection_.Find(drawable) < 0) continue;
      const int handle = drawable->HitHandle(x, y);
      if (handle != 0) {
        if (drawable->IsLink()) {
          SetViewCursor(ViewCursor::SizeAll);
          SetStatusPrompt("Left click to begin re-positioning");
          return;
        }
        if (drawable->HasFlag(kDrawableResizeable)) {
          SetViewCursor(SizingCursor(handle));
          SetStatusPrompt("Left click to begin resizing");
          return;
        }
      } else if (!drawable->IsLink() && drawable->HasFlag(kDrawableMoveable)) {
        SetViewCursor(ViewCursor::Arrow);
        SetStatusPrompt("Left click to begin re-positioning");
        return;
      }
    }
  }
  SetViewCursor(ViewCursor::Arrow);
  SetStatusPrompt(kDefaultPrompt);
}

// --- Keys

bool CMxDiagramView::OnKeyDown(unsigned key) {
  if (!diagram_) return false;
  // Deleting asks first and runs scripts, either of which may close this window.
  const QPointer<CMxDiagramView> alive(this);
  // A listed key counts as handled even where the state gives it no effect; only the other keys
  // return false.
  switch (key) {
    case VK_DELETE:
      if (state_ == STATE_IDLE) DeleteSelection(true);
      else if (state_ == STATE_PLACING) CancelPlacement();
      break;
    case VK_ESCAPE:
      if (state_ == STATE_PLACING) CancelPlacement();
      break;
    case VK_SPACE:
      // Needs a link type being placed and a first point already set, as a bend point has to
      // follow one.
      if (state_ == STATE_PLACING && PlacedLinkType() && !placementPoints_.empty()) {
        AddPlacementBendPoint();
      }
      break;
    case VK_PRIOR:
    case VK_NEXT:
      if (state_ == STATE_IDLE) OnVScroll(key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0);
      break;
    case VK_UP:
    case VK_DOWN:
      if (state_ == STATE_IDLE) OnVScroll(key == VK_UP ? SB_LINEUP : SB_LINEDOWN, 0);
      break;
    case VK_LEFT:
    case VK_RIGHT:
      // The line codes are shared by both bars: SB_LINEUP equals SB_LINELEFT and SB_LINEDOWN
      // equals SB_LINERIGHT.
      if (state_ == STATE_IDLE) OnHScroll(key == VK_LEFT ? SB_LINEUP : SB_LINEDOWN, 0);
      break;
    case VK_HOME:
      if (state_ == STATE_IDLE) {
        // Scrolls each bar back by its own position, for example by -120 from 120, which ends at
        // 0.
        ScrollAlong(SB_HORZ, -GetScrollPos(SB_HORZ));
        ScrollAlong(SB_VERT, -GetScrollPos(SB_VERT));
      }
      break;
    default:
      return false;
  }
  if (alive) PurgeDeleted();
  return true;
}

}  // namespace zarn
