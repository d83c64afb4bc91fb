// The diagram view's scrolling (its own contents move, the rulers stay), the wheel, showing an
// instance, and tooltips.
#include <algorithm>
#include <cstdlib>

#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/Drawable.h"
#include "diagram/WindowDrawable.h"
#include "diagram/view/MxDiagramView.h"
#include "model/MetaKind.h"

namespace zarn {

// Moves the picture, the scroll bars and the embedded controls together by an amount in pixels.
// Bar and wheel events work out a signed amount and pass it through ScrollAlong, which turns it
// into a direction and a size for ScrollBy; ShowInstance calls ScrollBy itself to move both axes
// at once. A positive amount raises the bar position and shifts the contents left or up, while the
// direction flags name the way the contents move. OnToolHitTest shares only the conversion from
// model points to client pixels.
bool CMxDiagramView::ScrollBy(unsigned direction, int dx, int dy) {
  if (direction == 0) return false;
  CRect area = GetClientRect();
  if (rulersOn_) {
    const CSize band = RulerBandPixels();
    // Leaves the ruler band out of the scrolled rectangle, so the rulers' pixels stay where they
    // are.
    area.left += band.cx;
    area.top += band.cy;
  }
  int moveX = 0, moveY = 0;
  if (direction & SCROLL_RIGHT) moveX = dx;
  if (direction & SCROLL_LEFT) moveX = -dx;
  if (direction & SCROLL_DOWN) moveY = dy;
  if (direction & SCROLL_UP) moveY = -dy;
  // The bar runs against the picture: SCROLL_RIGHT with dx 20 shifts the pixels by +20 and takes
  // the bar from 100 to 80.
  if (moveX != 0) SetScrollPos(SB_HORZ, GetScrollPos(SB_HORZ) - moveX);
  if (moveY != 0) SetScrollPos(SB_VERT, GetScrollPos(SB_VERT) - moveY);
  ScrollWindow(moveX, moveY, &area);
  MoveControlsBy(moveX, moveY);
  return true;
}

// The controls keep to their drawables, which moved with the pixels; their next drawing puts
// any that came into or left the clipped area right again.
void CMxDiagramView::MoveControlsBy(int dx, int dy) {
  for (CDrawable* drawable : windowDrawables_) {
    auto* windowDrawable = dynamic_cast<CWindowDrawable*>(drawable);
    IDrawableControl* control = windowDrawable ? windowDrawable->FindControl(this) : nullptr;
    // A drawable with no control in this view has nothing to move.
    if (control == nullptr) continue;
    const CRect at = control->GetWindowRect();
    control->MoveWindow({at.left + dx, at.top + dy, at.right + dx, at.bottom + dy});
  }
}

// An amount of 30 on the horizontal bar becomes SCROLL_LEFT with size 30, so the contents shift by
// -30 and the bar goes from 100 to 130. Zero returns early, without a state change or a repaint.
void CMxDiagramView::ScrollAlong(int bar, int amount) {
  if (amount == 0) return;
  const int size = std::abs(amount);
  const bool moved = bar == SB_HORZ
                         ? ScrollBy(amount > 0 ? SCROLL_LEFT : SCROLL_RIGHT, size, 0)
                         : ScrollBy(amount > 0 ? SCROLL_UP : SCROLL_DOWN, 0, size);
  if (!moved) return;
  // Set before UpdateWindow, which paints at once, so that the paint already sees this state.
  state_ = STATE_REPAINT_AFTER_SCROLL;
  UpdateWindow();
}

namespace {

// The client pixel of a model point through dc at zoom.
CPoint ModelToDevice(const CDC& dc, std::int64_t x, std::int64_t y, float zoom) {
  return dc.LPtoDP(CPoint{ModelToLogicalX(x, zoom), ModelToLogicalY(y, zoom)});
}

// The amount a bar's code asks for: lines and pages clamped to the range, the thumb's
// difference as it is.
int BarAmount(int code, int position, int current, int line, int page, int total, int client) {
  switch (code) {
    case SB_LINEUP: return ClampScrollAmount(current, -line, total, client);
    case SB_LINEDOWN: return ClampScrollAmount(current, line, total, client);
    case SB_PAGEUP: return ClampScrollAmount(current, -page, total, client);
    case SB_PAGEDOWN: return ClampScrollAmount(current, page, total, client);
    case SB_THUMBPOSITION:
    // With the thumb at 250 and the bar at 100 the amount is 150.
    case SB_THUMBTRACK: return position - current;
    default: return 0;
  }
}

}  // namespace

void CMxDiagramView::OnHScroll(int code, int position) {
  ScrollAlong(SB_HORZ, BarAmount(code, position, GetScrollPos(SB_HORZ), GetLineDeviceSize().cx,
                                 GetPageDeviceSize().cx, GetTotalDeviceSize().cx,
                                 GetClientRect().Width()));
}

void CMxDiagramView::OnVScroll(int code, int position) {
  ScrollAlong(SB_VERT, BarAmount(code, position, GetScrollPos(SB_VERT), GetLineDeviceSize().cy,
                                 GetPageDeviceSize().cy, GetTotalDeviceSize().cy,
                                 GetClientRect().Height()));
}

bool CMxDiagramView::OnMouseWheel(unsigned flags, int delta, CPoint /*at*/) {
  // The wheel is swallowed during a placement or any other state but idle, so the picture does not
  // shift under it.
  if (state_ != STATE_IDLE) return true;
  const WheelScroll wheel = WheelScrollOf(flags, delta, GetLineDeviceSize());
  const int bar = wheel.horizontal ? SB_HORZ : SB_VERT;
  const int total = wheel.horizontal ? GetTotalDeviceSize().cx : GetTotalDeviceSize().cy;
  const int client = wheel.horizontal ? GetClientRect().Width() : GetClientRect().Height();
  ScrollAlong(bar, ClampScrollAmount(GetScrollPos(bar), wheel.amount, total, client));
  return true;
}

// Scrolls until the instance's centre is as near the middle of the window as the range allows,
// then selects it if its type permits. Instances of other kinds or of another diagram are ignored.
void CMxDiagramView::ShowInstance(CInstance* instance) {
  if (!instance || !diagram_ || instance->GetKind() < TEXT_DRAWABLE) return;
  auto* drawable = dynamic_cast<CDrawable*>(instance);
  if (!drawable || CDiagram::Enclosing(instance) != diagram_) return;
  std::int32_t x = 0, y = 0;
  drawable->GetCentre(x, y);
  // The result already includes the current scroll position, so its distance from the window's
  // middle is the amount to scroll: a centre at 500 in a window 600 wide gives 500 - 300 = 200,
  // before clamping.
  const CPoint centre = ModelToDevice(CClientDC(*this), x, y, zoom_);
  const CRect client = GetClientRect();
  // Kept within the range, so that the picture and the bars agree.
  const int dx = ClampScrollAmount(GetScrollPos(SB_HORZ), centre.x - client.Width() / 2,
                                   GetTotalDeviceSize().cx, client.Width());
  const int dy = ClampScrollAmount(GetScrollPos(SB_VERT), centre.y - client.Height() / 2,
                                   GetTotalDeviceSize().cy, client.Height());
  unsigned direction = 0;
  if (dx != 0) direction |= dx > 0 ? SCROLL_LEFT : SCROLL_RIGHT;
  if (dy != 0) direction |= dy > 0 ? SCROLL_UP : SCROLL_DOWN;
  // With both amounts zero the direction is 0 and ScrollBy does nothing, but the selection below
  // is still made.
  ScrollBy(direction, std::abs(dx), std::abs(dy));
  if (drawable->GetDrawableType().IsSelectable()) {
    // The old selection is dropped without filling redrawList_, as ClearSelection would; the
    // Invalidate below covers the whole window. Links with an end at the drawable then join the
    // selection.
    selection_.RemoveAll();
    selection_.Add(drawable);
    SelectLinksOfSelection();
  }
  Invalidate(true);
}

// Answers only when idle and over a drawable, taking the first hit. The rectangle returned is that
// drawable's, in client pixels.
bool CMxDiagramView::OnToolHitTest(CPoint point, CRect& rect) {
  if (!diagram_ || state_ != STATE_IDLE) return false;
  std::int32_t x = 0, y = 0;
  DeviceToModel(point, x, y);
  const std::vector<CDrawable*> hits = HitsAt(x, y);
  if (hits.empty()) return false;
  const CDrawable* top = hits.front();
  const CIntRect absolute = top->GetAbsoluteRect();
  CClientDC dc(*this);
  const CPoint a = ModelToDevice(dc, absolute.left, absolute.top, zoom_);
  const CPoint b = ModelToDevice(dc, absolute.right, absolute.bottom, zoom_);
  // Sorting each axis keeps left below right and top below bottom, whichever way the mapping turns
  // the corners.
  rect = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
  const std::string& text = top->GetToolTip();
  // A drawable without a tooltip of its own shows the current status prompt instead.
  toolTipText_ = text.empty() ? statusPrompt_ : text;
  return true;
}

}  // namespace zarn
