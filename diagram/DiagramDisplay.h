// What the diagram view shows and how it scrolls and zooms, apart from its window: the commands
// of the diagram window's menu, the zoom steps and the states of their items, the scroll sizes,
// the wheel's scroll, and the grid points, page breaks and rulers drawn over the diagram.
#pragma once

#include <cstdint>

#include "diagram/Geometry.h"
#include "platform/Command.h"
#include "platform/DC.h"

namespace zarn {

// The commands of the diagram window's menu that its view handles.
enum : unsigned {
  ID_VIEW_ZOOM_100 = 32778,
  ID_VIEW_ZOOM_150 = 32779,
  ID_VIEW_ZOOM_50 = 32782,
  ID_VIEW_ZOOM_75 = 32783,
  ID_GRID_SNAP = 32784,
  ID_RESCALE_SELECTION = 32787,
  ID_VIEW_RULERS = 32790,
  ID_PRINT_DIAGRAM = 32792,
  ID_GRID_POINTS = 32819,
  ID_PRINT_TO_FIT = 32822,
  ID_PRINT_PREVIEW_FIT = 32823,
  ID_VIEW_ZOOM_IN = 32833,
  ID_VIEW_ZOOM_OUT = 32834,
  // The options of the view's context menus.
  ID_CONTEXT_FIRST = 34816,
  ID_CONTEXT_LAST = 36863,
};

bool IsZoomCommand(unsigned id);
// Whether a zoom command acts at zoom: Zoom In only up to 1.4, Zoom Out only from 0.6.
bool ZoomCommandActs(unsigned id, float zoom);
// The zoom after a zoom command at zoom; zoom itself when the command does not act.
float ZoomAfterCommand(unsigned id, float zoom);
// Enables or checks a zoom command's items for zoom (compared in single precision).
void UpdateZoomCommand(CCmdUI& ui, float zoom);

// The view's scroll sizes in logical units (0.1 mm): the canvas at the zoom, a twentieth of it
// a page, a four-hundredth a line.
struct DiagramScrollSizes {
  CSize total;
  CSize page;
  CSize line;
};
DiagramScrollSizes ScrollSizesAt(float zoom);

// The scroll of a wheel turn (delta in 1/120 notches, flags MK_SHIFT and MK_CONTROL as the
// window layer gives them) for a line of linePixels: an amount in pixels by which the position
// grows, horizontal with Shift. 0 for less than a notch.
struct WheelScroll {
  bool horizontal = false;
  int amount = 0;
};
WheelScroll WheelScrollOf(unsigned flags, int delta, CSize linePixels);
// amount cut so that position + amount stays within 0 and total - client.
int ClampScrollAmount(int position, int amount, int total, int client);

// The printable page size in model units, whose multiples the page breaks mark; (0, 0), which
// shows none, until the application registers what its printer gives.
using PageSizeSource = CSize (*)();
CSize PrintablePageSize();
// Registers source (null restores the default) and returns the previous one.
PageSizeSource SetPageSizeSource(PageSizeSource source);

// The ruler bands' width and the height of their labels' "Arial", in logical units.
inline constexpr int kRulerBand = 52;
inline constexpr int kRulerFontHeight = 30;

// The rulers along the top and the left of client (the visible client rectangle in logical
// units, y up: top above bottom): grey bands with a tick every centimetre at the zoom, the
// even ones short and labelled with their number (0 left out).
void DrawRulers(CDC& dc, const CRect& client, float zoom);
// A black pixel at every logical point of area whose coordinates are multiples of twice the
// grid steps at the zoom.
void DrawGridPoints(CDC& dc, const CRect& area, const CGridSteps& steps, float zoom);
// Dotted grey lines at every multiple of the page size (model units) at the zoom across area;
// the context's pen, background colour and mode are put back.
void DrawPageBreaks(CDC& dc, const CRect& area, CSize page, float zoom, COLORREF background);

}  // namespace zarn
