/*
 * Turns zoom commands, wheel turns and scroll requests into numbers, and draws the rulers, grid
 * points and page breaks over the diagram. The zoom is passed in wherever it is needed; the only
 * state kept here is the registered page size source. The three drawing functions work alike: a
 * model length becomes a whole logical step, the first multiple of it inside the area is found,
 * and the loop adds steps in 64 bits, so a sum near the int limits cannot wrap.
 */
#include "diagram/DiagramDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/GdiObject.h"
#include "platform/Input.h"

namespace zarn {
namespace {

// A step in logical units of a model length at the zoom, as the grid, the pages and the
// rulers take it: trunc(length * zoom + 0.1), the product in single precision.
int StepAt(std::int32_t length, float zoom) {
  // The 0.1 absorbs a product that lands just under a whole number: 73.99999 gives 74, while 37.5
  // still gives 37.
  return TruncSaturated(static_cast<double>(static_cast<float>(length) * zoom) + 0.1);
}

// The first multiple of step at or after value.
std::int64_t FirstMultiple(std::int64_t value, std::int64_t step) {
  // Division truncates toward zero, which already rounds a negative value up: -7 with step 5 gives
  // -5, while 7 first gives 5 and needs the increment to reach 10. The step must be positive.
  std::int64_t k = value / step;
  if (k * step < value) ++k;
  return k * step;
}

CSize NoPageSize() { return {}; }
PageSizeSource pageSizeSource = &NoPageSize;

// Tick lengths from the band's edge: labelled ticks leave room for their label.
constexpr int kTickBase = 48, kLabelledTickEnd = 35, kPlainTickEnd = 22;

// A label's offset by its number of digits: left of its tick along the top, from the band's
// edge down the left.
int TopLabelOffset(std::size_t digits) { return digits == 1 ? 6 : digits == 2 ? 12 : 20; }
int LeftLabelX(std::size_t digits) { return digits == 1 ? 18 : digits == 2 ? 8 : -2; }

}  // namespace

bool IsZoomCommand(unsigned id) {
  switch (id) {
    case ID_VIEW_ZOOM_IN:
    case ID_VIEW_ZOOM_OUT:
    case ID_VIEW_ZOOM_50:
    case ID_VIEW_ZOOM_75:
    case ID_VIEW_ZOOM_100:
    case ID_VIEW_ZOOM_150:
      return true;
    default:
      return false;
  }
}

// The limits lie between the steps 0.5, 0.74, 1.0 and 1.5, so the outcome at a step does not hang
// on float rounding.
bool ZoomCommandActs(unsigned id, float zoom) {
  if (id == ID_VIEW_ZOOM_IN) return zoom <= 1.4f;
  if (id == ID_VIEW_ZOOM_OUT) return zoom >= 0.6f;
  return IsZoomCommand(id);
}

float ZoomAfterCommand(unsigned id, float zoom) {
  switch (id) {
    case ID_VIEW_ZOOM_IN:
      if (zoom > 1.4f) return zoom;
      if (zoom < 0.6f) return 0.74f;
      if (zoom < 0.75f) return 1.0f;
      if (zoom < 1.1f) return 1.5f;
      return zoom;
    case ID_VIEW_ZOOM_OUT:
      if (zoom < 0.6f) return zoom;
      if (zoom > 1.4f) return 1.0f;
      if (zoom > 0.9f) return 0.74f;
      if (zoom > 0.73f) return 0.5f;
      return zoom;
    case ID_VIEW_ZOOM_50: return 0.5f;
    // At 0.75, Zoom In would fail its zoom < 0.75f test and go straight to 1.5, skipping 1.0.
    case ID_VIEW_ZOOM_75: return 0.74f;  // not 0.75
    case ID_VIEW_ZOOM_100: return 1.0f;
    case ID_VIEW_ZOOM_150: return 1.5f;
    default: return zoom;
  }
}

// The check ranges do not overlap, so at most one of the four fixed zooms is checked.
void UpdateZoomCommand(CCmdUI& ui, float zoom) {
  switch (ui.GetID()) {
    case ID_VIEW_ZOOM_IN: ui.Enable(zoom < 1.4f); break;
    case ID_VIEW_ZOOM_OUT: ui.Enable(zoom > 0.6f); break;
    case ID_VIEW_ZOOM_50: ui.SetCheck(zoom < 0.6f); break;
    case ID_VIEW_ZOOM_75: ui.SetCheck(zoom > 0.73f && zoom < 0.76f); break;
    case ID_VIEW_ZOOM_100: ui.SetCheck(zoom > 0.9f && zoom < 1.1f); break;
    case ID_VIEW_ZOOM_150: ui.SetCheck(zoom > 1.4f); break;
    default: break;
  }
}

DiagramScrollSizes ScrollSizesAt(float zoom) {
  // Page and line are cut from the scaled total, so a total of 10000 gives 500 and 25.
  const int total = ZoomUnits(kCanvasSize, zoom);
  return {{total, total}, {total / 20, total / 20}, {total / 400, total / 400}};
}

WheelScroll WheelScrollOf(unsigned flags, int delta, CSize linePixels) {
  WheelScroll scroll;
  scroll.horizontal = (flags & MK_SHIFT) != 0;
  // Integer division drops a partial notch. Two notches toward the user with a line of 5 pixels
  // give 2 * 5 * 4 = 40, or 80 with Control.
  const int notches = delta / kWheelDelta;
  const int line = scroll.horizontal ? linePixels.cx : linePixels.cy;
  // A turn away from the user (a positive delta) scrolls up, or left.
  scroll.amount = -notches * line * ((flags & MK_CONTROL) ? 8 : 4);
  return scroll;
}

int ClampScrollAmount(int position, int amount, int total, int client) {
  // A client larger than the total leaves 0 as the only position. Otherwise position 90, amount
  // 50, total 200 and client 100 give limit 100 and a result of 10.
  const std::int64_t limit = std::max<std::int64_t>(0, std::int64_t{total} - client);
  const std::int64_t target = std::clamp<std::int64_t>(std::int64_t{position} + amount, 0, limit);
  return static_cast<int>(target - position);
}

CSize PrintablePageSize() { return pageSizeSource(); }

PageSizeSource SetPageSizeSource(PageSizeSource source) {
  // Null is never stored, so PrintablePageSize can call the pointer unchecked.
  return std::exchange(pageSizeSource, source ? source : &NoPageSize);
}

void DrawRulers(CDC& dc, const CRect& client, float zoom) {
  CPen* oldPen = dc.SelectObject(GetStockPen(BLACK_PEN));
  CBrush* oldBrush = dc.SelectObject(GetStockBrush(LTGRAY_BRUSH));
  dc.Rectangle(client.left, client.top, client.right, client.top - kRulerBand);
  dc.Rectangle(client.left, client.top, client.left + kRulerBand, client.bottom);
  LOGFONT face;
  face.lfHeight = kRulerFontHeight;
  face.lfWeight = FW_NORMAL;
  SetFaceName(face, "Arial");
  CFont font;
  font.CreateFontIndirect(face);
  CFont* oldFont = dc.SelectObject(&font);
  const COLORREF oldText = dc.SetTextColor(0x000000);
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  // At least 1, since a zero step would divide by zero in FirstMultiple.
  const int step = std::max(1, StepAt(100, zoom));
  // Ticks at every centimetre from the scroll position on: the even centimetres labelled.
  for (std::int64_t x = FirstMultiple(client.left, step); x <= client.right; x += step) {
    // Parity comes from the distance to the origin, not from a count of drawn ticks, so labels
    // stay with their ticks while scrolling.
    const bool labelled = (x / step) % 2 == 0;
    const int tickX = static_cast<int>(x);
    dc.MoveTo(tickX, client.top - kTickBase);
    dc.LineTo(tickX, client.top - (labelled ? kLabelledTickEnd : kPlainTickEnd));
    if (labelled && x != 0) {
      const std::string label = std::to_string(x / step);
      dc.TextOut(tickX - TopLabelOffset(label.size()), client.top - 2, label);
    }
  }
  // Downward: logical y runs from 0 to minus the canvas.
  for (std::int64_t y = FirstMultiple(-std::int64_t{client.top}, step); -y >= client.bottom;
       y += step) {
    const bool labelled = (y / step) % 2 == 0;
    // y is a depth below the canvas top: with client.top -100 and step 74 the first tick has y
    // 148, is drawn at -148 and is labelled 2.
    const int tickY = static_cast<int>(-y);
    dc.MoveTo(client.left + kTickBase, tickY);
    dc.LineTo(client.left + (labelled ? kLabelledTickEnd : kPlainTickEnd), tickY);
    if (labelled && y != 0) {
      const std::string label = std::to_string(y / step);
      dc.TextOut(client.left + LeftLabelX(label.size()), tickY + 16, label);
    }
  }
  // The old font must be selected again before the local one is destroyed on return.
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldText);
  dc.SelectObject(oldFont);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);
}

void DrawGridPoints(CDC& dc, const CRect& area, const CGridSteps& steps, float zoom) {
  const int sx = StepAt(2 * steps.x, zoom);
  const int sy = StepAt(2 * steps.y, zoom);
  // A zero step would stop the loops from advancing, so a grid too fine for the zoom draws
  // nothing.
  if (sx <= 0 || sy <= 0) return;
  const int left = std::min(area.left, area.right), right = std::max(area.left, area.right);
  const int low = std::min(area.top, area.bottom), high = std::max(area.top, area.bottom);
  for (std::int64_t y = FirstMultiple(low, sy); y <= high; y += sy) {
    for (std::int64_t x = FirstMultiple(left, sx); x <= right; x += sx) {
      dc.SetPixel(static_cast<int>(x), static_cast<int>(y), 0x000000);
    }
  }
}

void DrawPageBreaks(CDC& dc, const CRect& area, CSize page, float zoom, COLORREF background) {
  const int width = StepAt(page.cx, zoom);
  const int height = StepAt(page.cy, zoom);
  // The default (0, 0) page size leaves here, before the context is touched.
  if (width <= 0 || height <= 0) return;
  // Opaque mode fills the gaps between the dots with the background colour.
  const int oldMode = dc.SetBkMode(OPAQUE);
  const COLORREF oldColour = dc.SetBkColor(background);
  CPen dotted(PS_DOT, 0, 0xC0C0C0);
  CPen* oldPen = dc.SelectObject(&dotted);
  const int left = std::min(area.left, area.right), right = std::max(area.left, area.right);
  const int low = std::min(area.top, area.bottom), high = std::max(area.top, area.bottom);
  for (std::int64_t x = FirstMultiple(left, width); x <= right; x += width) {
    dc.MoveTo(static_cast<int>(x), area.top);
    dc.LineTo(static_cast<int>(x), area.bottom);
  }
  // Pages run downward from the top of the canvas, at logical y 0, -height, ...
  for (std::int64_t y = FirstMultiple(-std::int64_t{high}, height); -y >= low; y += height) {
    dc.MoveTo(area.left, static_cast<int>(-y));
    dc.LineTo(area.right, static_cast<int>(-y));
  }
  dc.SelectObject(oldPen);
  dc.SetBkColor(oldColour);
  dc.SetBkMode(oldMode);
}

}  // namespace zarn
