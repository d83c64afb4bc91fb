// The device context's text in a rectangle: wrapped, tabs expanded, cut at the rectangle unless
// told otherwise, or only measured.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/DC.h"
#include "platform/Saturate.h"
#include "platform/TextWrap.h"

namespace zarn {
namespace {

// The corners and the font are turned into device terms before anything is measured, so WrapText
// breaks lines by the same advances that the backend draws with. ForEachTabRun then places each
// run of a line, and one DeviceText is reused for them all with only its origin and text changing.
// Only the height returns to logical units.
constexpr int kTabStopCharacters = 8;

}  // namespace

int CDC::DrawText(std::string_view text, const CRect& rect, unsigned format) {
  lineContinues_ = false;
  DeviceFont font = GetDeviceFont();
  font.escapement = 0;
  const DeviceTextMetrics metrics = MeasureFont(font);
  const CPoint a = LPtoDP(CPoint{rect.left, rect.top});
  const CPoint b = LPtoDP(CPoint{rect.right, rect.bottom});
  const int left = std::min(a.x, b.x);
  const int top = std::min(a.y, b.y);
  const int bottom = std::max(a.y, b.y);
  const TextAdvance advance = [&](std::string_view run) {
    return run.empty() ? 0 : MeasureText(font, run);
  };
  // An average width of 7 puts the stops 56 pixels apart; the minimum of 1 keeps the distance
  // above zero.
  const int tabStop = std::max(1, metrics.averageCharWidth * kTabStopCharacters);
  const int width = (format & DT_WORDBREAK) != 0 ? std::max(a.x, b.x) - left
                                                 : std::numeric_limits<int>::max();
  const std::vector<std::string> lines = WrapText(text, width, advance, tabStop);
  // At least one pixel, so y advances with each line; 64 bits keep the sums from overflowing
  // before they are saturated.
  const std::int64_t lineHeight = std::max(metrics.height, 1);
  const bool noClip = (format & DT_NOCLIP) != 0;
  if ((format & DT_CALCRECT) == 0 && (noClip || (a.x != b.x && a.y != b.y))) {
    DeviceText out;
    out.font = &font;
    out.colour = textColour_;
    out.opaque = bkMode_ == OPAQUE;
    out.bkColour = bkColour_;
    out.clipped = !noClip;
    out.clipFrom = a;
    out.clipTo = b;
    std::int64_t y = top;
    for (const std::string& line : lines) {
      // Lines below the rectangle would be cut away whole.
      if (y >= bottom && !noClip) break;
      ForEachTabRun(line, advance, tabStop, [&](int x, std::string_view run) {
        out.origin = {SaturateToInt(std::int64_t{left} + x), SaturateToInt(y)};
        out.text = run;
        DrawDeviceText(out);
      });
      y += lineHeight;
    }
  }
  // Counts every wrapped line, including those the loop left undrawn below the rectangle.
  return DPtoLP(CSize{0, SaturateToInt(lineHeight * static_cast<std::int64_t>(lines.size()))}).cy;
}

}  // namespace zarn
