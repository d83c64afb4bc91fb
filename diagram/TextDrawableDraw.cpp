// Text drawables: the turned lines, the outline of the turned box, its selection frame and the
// feedback of a turning drag.
#include <cmath>

#include "diagram/MetaText.h"
#include "diagram/TextArea.h"
#include "diagram/TextDrawable.h"
#include "platform/DC.h"

namespace zarn {

// Draws a text drawable and the dashed or handled frames around it, working in model coordinates
// that become logical ones at the last step. The methods share corners_, the corners of the turned
// box as offsets from the top left of the unturned rectangle. The text starts at corner 0 and
// moves down the turned box line by line. DrawOutline and DrawRotationFeedback both end in
// DrawDashedBox, the first with the stored corners, the second with corners turned further for the
// drag. The stored corners stay as they are, so each feedback starts from the same box.
void CTextDrawable::Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) {
  if (!HasFlag(kDrawableVisible)) return;
  std::int32_t ox = 0;
  std::int32_t oy = 0;
  GetParentOffset(ox, oy);
  const CIntRect r = GetRect();
  // Widened to 64 bits before adding, so that large offsets cannot overflow the 32-bit
  // coordinates.
  const std::int64_t x0 = static_cast<std::int64_t>(r.left) + ox + dx + corners_[0].x;
  const std::int64_t y0 = static_cast<std::int64_t>(r.top) + oy + dy + corners_[0].y;
  // The zoomed height and the reversed escapement go into a copy, so font_ keeps its own values
  // for the next draw at another zoom.
  LOGFONT font = font_;
  font.lfHeight = DrawnFontHeight(fontSize_, zoom);
  // The box is turned in model coordinates, whose y grows downward, so a positive angle turns
  // clockwise on the screen; the device's escapement turns the other way.
  font.lfEscapement = Saturate(-static_cast<std::int64_t>(font_.lfEscapement));
  const CTextDrawingScope scope(dc, font, style_, GetFg(), GetBg());
  if (lines_.empty()) {
    dc.TextOut(ModelToLogicalX(x0, zoom), ModelToLogicalY(y0, zoom),
               type_.GetTextDefaults().blankText);
    return;
  }
  const double phi = angle_ * 0.017453292;
  const double sine = std::sin(phi);
  const double cosine = std::cos(phi);
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    // Lines advance at right angles to the text: with a step of 100 and an angle of 45, a line
    // starts about 71 left of and 71 below the first. At angle 0 no sine or cosine enters the sum.
    const double step = static_cast<double>(i) * lineHeight_;
    const std::int64_t x = angle_ == 0 ? x0 : x0 + TruncSaturated(-step * sine);
    const std::int64_t y = angle_ == 0 ? y0 + static_cast<std::int64_t>(step)
                                       : y0 + TruncSaturated(step * cosine);
    dc.TextOut(ModelToLogicalX(x, zoom), ModelToLogicalY(y, zoom), lines_[i]);
  }
}

void CTextDrawable::DrawDashedBox(CDC& dc, float zoom, std::int64_t x, std::int64_t y,
                                  const std::array<CPoint, 4>& corners) const {
  CPen pen;
  // Without its pen the outline is left out; nothing else depends on it.
  if (!pen.CreatePen(PS_DASH, 0, 0)) return;
  CPoint points[5];
  // The fifth point repeats corner 0, because Polyline does not close the figure itself.
  for (int i = 0; i < 5; ++i) {
    const CPoint& corner = corners[static_cast<std::size_t>(i % 4)];
    points[i] = {ModelToLogicalX(x + corner.x, zoom), ModelToLogicalY(y + corner.y, zoom)};
  }
  const int bkMode = dc.SetBkMode(TRANSPARENT);
  dc.SelectObject(&pen);
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.Polyline(points, 5);
  // Takes the local pen out of the context before its destructor runs on return.
  dc.SelectStockObject(NULL_PEN);
  dc.SetBkMode(bkMode);
}

void CTextDrawable::DrawOutline(CDC& dc, float zoom, const CIntRect& rect) {
  if (!HasFlag(kDrawableVisible)) return;
  std::int32_t ox = 0;
  std::int32_t oy = 0;
  GetParentOffset(ox, oy);
  // rect gives the position and corners_ the shape, so the size of rect has no effect.
  DrawDashedBox(dc, zoom, static_cast<std::int64_t>(rect.left) + ox,
                static_cast<std::int64_t>(rect.top) + oy, corners_);
}

void CTextDrawable::DrawSelection(CDC& dc, float zoom, bool full) {
  if (!full || !HasFlag(kDrawableVisible)) return;
  std::int32_t x = 0;
  std::int32_t y = 0;
  GetAbsoluteOrigin(x, y);
  CPoint corners[4];
  for (std::size_t i = 0; i < 4; ++i) {
    corners[i] = {ModelToLogicalX(static_cast<std::int64_t>(x) + corners_[i].x, zoom),
                  ModelToLogicalY(static_cast<std::int64_t>(y) + corners_[i].y, zoom)};
  }
  std::int32_t ox = 0;
  std::int32_t oy = 0;
  GetParentOffset(ox, oy);
  CIntRect rect;
  GetDeviceRect(rect, zoom, ox, oy);
  DrawHandles(dc, rect, true, corners);
}

void CTextDrawable::DrawRotationFeedback(CDC& dc, float zoom, std::int32_t delta,
                                         std::int32_t snap) {
  if (!HasFlag(kDrawableVisible)) return;
  const double phi = SnappedTurn(delta, snap) * 0.017453292;
  const double cosine = std::cos(phi);
  const double sine = std::sin(phi);
  const CIntRect rect = GetRect();
  const std::int64_t hw = (static_cast<std::int64_t>(rect.right) - rect.left) >> 1;
  const std::int64_t hh = (static_cast<std::int64_t>(rect.bottom) - rect.top) >> 1;
  std::array<CPoint, 4> turned;
  for (std::size_t i = 0; i < 4; ++i) {
    // The corners turn about the middle of the box. For a 100 by 40 box, corner (0, 0) lies at
    // (-50, -20) from the middle; a turn of 90 brings it to about (70, -30).
    const double x = corners_[i].x - hw;
    const double y = corners_[i].y - hh;
    turned[i] = {Saturate(hw + TruncSaturated(cosine * x - sine * y)),
                 Saturate(hh + TruncSaturated(cosine * y + sine * x))};
  }
  std::int32_t ax = 0;
  std::int32_t ay = 0;
  GetAbsoluteOrigin(ax, ay);
  DrawDashedBox(dc, zoom, ax, ay, turned);
}

}  // namespace zarn
