// List shapes on a device context: the background, the lines in the list's font, the painted
// scroll bar with its boxes and thumb, and the frame. Logical units of the low-metric mapping,
// y up, so a rectangle's top has the larger y.
#include <algorithm>

#include "diagram/ListShape.h"
#include "platform/DC.h"

namespace zarn {
namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0;
// How far the thumb's track keeps from the bar's sides and from its boxes, in logical units.
constexpr std::int32_t kTrackInset = 4;

CRect Inset(const CIntRect& rect, std::int64_t horizontal, std::int64_t vertical) {
  return CRect{Saturate(rect.left + horizontal), Saturate(rect.top - vertical),
               Saturate(rect.right - horizontal), Saturate(rect.bottom + vertical)};
}

// Filled with colour and given a raised one-pixel frame.
void DrawRaisedBox(CDC& dc, const CRect& box, COLORREF colour) {
  const std::int32_t width = Saturate(std::int64_t{box.right} - box.left);
  const std::int32_t height = Saturate(std::int64_t{box.bottom} - box.top);
  dc.FillSolidRect(box.left, box.top, width, height, colour);
  dc.Draw3dRect(box.left, box.top, width, height, kWhite, kBlack);
}

// The arrow of a scroll box: its base a quarter of the box in from the side away from the apex,
// its corners a quarter in from the box's left and right.
void DrawArrow(CDC& dc, const CRect& box, bool up) {
  const std::int64_t quarter = (std::int64_t{box.right} - box.left) / 4;
  const std::int64_t apexY = up ? box.top - quarter : box.bottom + quarter;
  const std::int64_t baseY = up ? box.bottom + quarter : box.top - quarter;
  const CPoint points[3] = {
      {Saturate(box.left + quarter), Saturate(baseY)},
      {Saturate(box.right - quarter), Saturate(baseY)},
      {Saturate(box.left + (std::int64_t{box.right} - box.left) / 2), Saturate(apexY)},
  };
  dc.Polygon(points, 3);
}

}  // namespace

void CListShape::LimitScrollOffset() {
  if (contentHeight_ <= 0) {
    scrollOffset_ = 0;
    return;
  }
  const std::int64_t limited = std::min<std::int64_t>(scrollOffset_, ScrollLimit());
  scrollOffset_ = Saturate(std::max<std::int64_t>(limited, 0));
}

void CListShape::Draw(CDC& dc, float zoom, std::int32_t dx, std::int32_t dy) {
  if (!HasFlag(kDrawableVisible)) return;
  LimitScrollOffset();
  std::int32_t ox = 0;
  std::int32_t oy = 0;
  GetParentOffset(ox, oy);
  CIntRect rect;
  GetDeviceRect(rect, zoom, Saturate(std::int64_t{ox} + dx), Saturate(std::int64_t{oy} + dy));
  const std::int64_t bar = HasOption(kListVScroll) ? ZoomUnits(kBarWidth, zoom) : 0;
  dc.FillSolidRect(rect.left, rect.top, Saturate(std::int64_t{rect.right} - bar - rect.left),
                   Saturate(std::int64_t{rect.bottom} - rect.top), GetBg());
  DrawLines(dc, zoom, rect);
  if (HasOption(kListVScroll)) DrawScrollBar(dc, zoom, rect);
  CPen frame(PS_SOLID, 0, GetFg());
  if (HasOption(kListBorder)) {
    dc.SelectObject(&frame);
    dc.SelectStockObject(HOLLOW_BRUSH);
    dc.Rectangle(rect.left, rect.top, rect.right, rect.bottom);
  }
  dc.SelectStockObject(NULL_PEN);
  dc.SelectStockObject(HOLLOW_BRUSH);
  dc.SetBkColor(kWhite);
}

void CListShape::DrawLines(CDC& dc, float zoom, const CIntRect& rect) {
  const std::vector<CInstance*> items = GetItems();
  if (items.empty()) {
    deviceLineHeight_ = deviceContentHeight_ = lineHeight_ = contentHeight_ = 0;
    return;
  }
  CFont font;
  font.CreatePointFont(ZoomUnits(fontSize_, zoom), fontName_, &dc);
  CFont* const previousFont = dc.SelectObject(&font);
  TEXTMETRIC metrics;
  dc.GetTextMetrics(&metrics);
  const std::int64_t lineHeight = std::int64_t{metrics.tmHeight} + metrics.tmExternalLeading;
  const std::int64_t margin = ZoomUnits(kMargin, zoom);
  CRect text = Inset(rect, margin, margin);
  if (HasOption(kListVScroll))
    text.right = Saturate(text.right - std::int64_t{ZoomUnits(kBarWidth, zoom)});
  dc.SetBkMode(OPAQUE);
  dc.SetTextColor(GetFg());
  dc.SetBkColor(GetBg());
  std::int64_t top = std::int64_t{text.top} + ZoomUnits(scrollOffset_, zoom);
  const std::int64_t count = static_cast<std::int64_t>(items.size());
  for (std::int64_t index = 0; index < count && top > text.bottom; ++index) {
    if (top - text.top < lineHeight) {
      const bool chosen = index == selected_;
      if (chosen) {
        dc.SetBkColor(selectionColour_);
        dc.SetTextColor(GetBg());
      }
      dc.ExtTextOut(text.left, Saturate(top), ETO_CLIPPED, &text,
                    ItemText(items[static_cast<std::size_t>(index)]));
      if (chosen) {
        dc.SetBkColor(GetBg());
        dc.SetTextColor(GetFg());
      }
    }
    top -= lineHeight;
  }
  if (selected_ >= count) selected_ = -1;
  deviceLineHeight_ = Saturate(lineHeight);
  deviceContentHeight_ = Saturate(count * lineHeight);
  lineHeight_ = UnzoomUnits(deviceLineHeight_, zoom);
  contentHeight_ = UnzoomUnits(deviceContentHeight_, zoom);
  dc.SelectObject(previousFont);
}

void CListShape::DrawScrollBar(CDC& dc, float zoom, const CIntRect& rect) {
  const std::int64_t side = ZoomUnits(kBarWidth, zoom);
  const std::int64_t margin = ZoomUnits(kMargin, zoom);
  const CRect bar{Saturate(rect.right - side), Saturate(rect.top - margin), rect.right,
                  Saturate(rect.bottom + margin)};
  CBrush halftone;
  halftone.CreateHalftoneBrush(kWhite, barColour_);
  dc.FillRect(bar, &halftone);
  const CRect up{bar.left, bar.top, Saturate(bar.left + side), Saturate(bar.top - side)};
  const CRect down{bar.left, Saturate(bar.bottom + side), Saturate(bar.left + side), bar.bottom};
  DrawRaisedBox(dc, up, barColour_);
  DrawRaisedBox(dc, down, barColour_);
  CBrush black;
  black.CreateSolidBrush(kBlack);
  dc.SelectObject(&black);
  dc.SelectStockObject(BLACK_PEN);
  DrawArrow(dc, up, true);
  DrawArrow(dc, down, false);
  dc.SelectStockObject(HOLLOW_BRUSH);
  const CRect track{Saturate(bar.left + std::int64_t{kTrackInset}),
                    Saturate(bar.top - side - kTrackInset),
                    Saturate(bar.right - std::int64_t{kTrackInset}),
                    Saturate(bar.bottom + side + kTrackInset)};
  const std::int64_t visible = std::int64_t{rect.top} - rect.bottom - 2 * margin;
  DrawThumb(dc, track, visible);
}

// The thumb's share of the track is the visible share of the content, and its place the
// scrolled share; both are kept inside the track, whose last drawing's heights may lag behind
// a change of zoom.
void CListShape::DrawThumb(CDC& dc, const CRect& track, std::int64_t visible) {
  const std::int64_t trackHeight = std::int64_t{track.top} - track.bottom;
  CRect thumb = track;
  if (deviceContentHeight_ > visible) {
    const double shown = std::clamp(static_cast<double>(visible) / deviceContentHeight_, 0.0, 1.0);
    const std::int64_t height = TruncSaturated(shown * static_cast<double>(trackHeight));
    const std::int64_t divisor = ScrollLimit();
    double scrolled = 0;
    if (contentHeight_ != 0 && divisor > 0)
      scrolled = std::clamp(static_cast<double>(scrollOffset_) / divisor, 0.0, 1.0);
    const std::int64_t below = TruncSaturated(scrolled * static_cast<double>(trackHeight - height));
    thumb.top = Saturate(track.top - below);
    thumb.bottom = Saturate(thumb.top - height);
  } else {
    scrollOffset_ = 0;
  }
  if (trackHeight <= 0 || thumb.top <= thumb.bottom || thumb.right <= thumb.left) return;
  DrawRaisedBox(dc, thumb, barColour_);
}

}  // namespace zarn
