// The device context's state and its one logical-to-device mapping.
#include "platform/DC.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/Saturate.h"

namespace zarn {
namespace {

// MM_LOMETRIC counts in 0.1 mm and an inch is 25.4 mm, hence 254 units.
constexpr std::int64_t kTenthMillimetresPerInch = 254;

// Widened first because the magnitude of the lowest int does not fit an int.
int Magnitude(int value) { return SaturateToInt(std::llabs(static_cast<long long>(value))); }

}  // namespace

// A resolution of zero or less is replaced by the default, because DPtoLP divides by these values.
CDC::CDC(int dotsPerInchX, int dotsPerInchY)
    : dotsPerInchX_(dotsPerInchX > 0 ? dotsPerInchX : kDefaultDotsPerInch),
      dotsPerInchY_(dotsPerInchY > 0 ? dotsPerInchY : kDefaultDotsPerInch) {}

int CDC::GetDeviceCaps(int index) const {
  switch (index) {
    case LOGPIXELSX:
      return dotsPerInchX_;
    case LOGPIXELSY:
      return dotsPerInchY_;
    default:
      return 0;
  }
}

int CDC::SetMapMode(int mode) { return std::exchange(mapMode_, mode); }

CPoint CDC::SetWindowOrg(int x, int y) { return std::exchange(windowOrg_, CPoint{x, y}); }

CPoint CDC::SetViewportOrg(int x, int y) { return std::exchange(viewportOrg_, CPoint{x, y}); }

// Takes the offset from the window origin, scales it in MM_LOMETRIC only, and applies it to the
// viewport origin. Logical y grows upward in that mode, so its offset is subtracted: at 96 dpi
// with both origins at 0, logical (254, 254) becomes device (96, -96). Every other mode maps one
// unit to one pixel. The differences are 64-bit so that distant origins cannot overflow.
CPoint CDC::LPtoDP(CPoint point) const {
  const std::int64_t dx = std::int64_t{point.x} - windowOrg_.x;
  const std::int64_t dy = std::int64_t{point.y} - windowOrg_.y;
  if (mapMode_ != MM_LOMETRIC) {
    return CPoint{SaturateToInt(dx + viewportOrg_.x), SaturateToInt(dy + viewportOrg_.y)};
  }
  return CPoint{
      SaturateToInt(std::int64_t{viewportOrg_.x} + MulDivRound(dx, dotsPerInchX_, kTenthMillimetresPerInch)),
      SaturateToInt(std::int64_t{viewportOrg_.y} - MulDivRound(dy, dotsPerInchY_, kTenthMillimetresPerInch))};
}

// The corners are converted as they are, not sorted. In MM_LOMETRIC the top is therefore greater
// than the bottom: at 96 dpi with origins at 0, a box from y 0 to 96 comes back as top 0, bottom
// -254.
CRect CDC::GetClipBox() const {
  if (clipBox_.left >= clipBox_.right || clipBox_.top >= clipBox_.bottom) return {};
  const CPoint topLeft = DPtoLP(CPoint{clipBox_.left, clipBox_.top});
  const CPoint bottomRight = DPtoLP(CPoint{clipBox_.right, clipBox_.bottom});
  return {topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

// The mapped corners are sorted before they are cut to the clip box, because MM_LOMETRIC turns a
// rectangle upside down. Rectangles that only touch do not count: device x 0 to 10 against a clip
// box starting at 10 leaves left 10, right 10, so the result is false.
bool CDC::RectVisible(const CRect& rect) const {
  const CPoint a = LPtoDP(CPoint{rect.left, rect.top});
  const CPoint b = LPtoDP(CPoint{rect.right, rect.bottom});
  const int left = std::max(std::min(a.x, b.x), clipBox_.left);
  const int right = std::min(std::max(a.x, b.x), clipBox_.right);
  const int top = std::max(std::min(a.y, b.y), clipBox_.top);
  const int bottom = std::min(std::max(a.y, b.y), clipBox_.bottom);
  return left < right && top < bottom;
}

void CDC::LPtoDP(CPoint* points, int count) const {
  for (int i = 0; i < count; ++i) points[i] = LPtoDP(points[i]);
}

// The inverse of the point mapping, but only up to rounding: at 96 dpi in MM_LOMETRIC, logical 1
// falls on pixel 0 and comes back as 0.
CPoint CDC::DPtoLP(CPoint point) const {
  const std::int64_t dx = std::int64_t{point.x} - viewportOrg_.x;
  const std::int64_t dy = std::int64_t{point.y} - viewportOrg_.y;
  if (mapMode_ != MM_LOMETRIC) {
    return CPoint{SaturateToInt(dx + windowOrg_.x), SaturateToInt(dy + windowOrg_.y)};
  }
  return CPoint{
      SaturateToInt(std::int64_t{windowOrg_.x} + MulDivRound(dx, kTenthMillimetresPerInch, dotsPerInchX_)),
      SaturateToInt(std::int64_t{windowOrg_.y} - MulDivRound(dy, kTenthMillimetresPerInch, dotsPerInchY_))};
}

int CDC::SetStretchBltMode(int mode) { return std::exchange(stretchMode_, mode); }

CPalette* CDC::SelectPalette(CPalette* palette, bool) { return std::exchange(palette_, palette); }

unsigned CDC::RealizePalette() { return 0; }

int CDC::StretchDIBits(int x, int y, int width, int height, const DibSourceRect& source,
                       const DibView& dib) {
  if (!IsDrawableDib(dib)) return 0;
  const std::int64_t dibWidth = dib.header->biWidth;
  const std::int64_t dibHeight = std::llabs(static_cast<long long>(dib.header->biHeight));
  // The source rectangle must lie wholly inside the DIB. The sums are 64-bit so that a large
  // offset plus a large size cannot wrap round and pass the test.
  if (source.x < 0 || source.y < 0 || source.width <= 0 || source.height <= 0 ||
      source.x + std::int64_t{source.width} > dibWidth ||
      source.y + std::int64_t{source.height} > dibHeight) {
    return 0;
  }
  const CPoint from = LPtoDP(CPoint{x, y});
  // The far corner is mapped as a point, not the size by itself, so the extent keeps its sign and
  // both edges round as any other point does. In MM_LOMETRIC at 96 dpi, a height of 254 from y 0
  // gives an extent of -96.
  const CPoint to = LPtoDP(CPoint{SaturateToInt(std::int64_t{x} + width), SaturateToInt(std::int64_t{y} + height)});
  const DeviceStretch destination{
      from, CSize{SaturateToInt(std::int64_t{to.x} - from.x), SaturateToInt(std::int64_t{to.y} - from.y)}};
  // A destination that shrinks to no pixels draws nothing, yet still reports the source rows as a
  // success.
  if (destination.extent.cx != 0 && destination.extent.cy != 0) {
    DrawStretchedDib(destination, source, dib);
  }
  return source.height;
}

// A null pen leaves the selection unchanged. Selecting a pen, even the same one, ends the run of
// joined lines, so the next LineTo starts afresh; selecting a brush or a font does not.
CPen* CDC::SelectObject(CPen* pen) {
  if (pen == nullptr) return nullptr;
  lineContinues_ = false;
  return std::exchange(pen_, pen);
}

CBrush* CDC::SelectObject(CBrush* brush) {
  if (brush == nullptr) return nullptr;
  return std::exchange(brush_, brush);
}

// The pointer type picks the SelectObject overload, so the result is the previous object of the
// same kind as the stock one, ready to be selected back.
CGdiObject* CDC::SelectStockObject(int index) {
  if (CPen* pen = GetStockPen(index)) return SelectObject(pen);
  if (CBrush* brush = GetStockBrush(index)) return SelectObject(brush);
  if (CFont* font = GetStockFont(index)) return SelectObject(font);
  return nullptr;
}

int CDC::SetBkMode(int mode) { return std::exchange(bkMode_, mode); }

COLORREF CDC::SetBkColor(COLORREF colour) { return std::exchange(bkColour_, colour & 0xFFFFFF); }

int CDC::SetROP2(int mode) { return std::exchange(rop2_, mode); }

CPoint CDC::MoveTo(int x, int y) {
  lineContinues_ = false;
  return std::exchange(position_, CPoint{x, y});
}

// Does not go through Figure, which would clear lineContinues_. The flag tells the device that
// this segment joins the one before: false for the first LineTo after a MoveTo, true for the next.
// position_ stays in logical units, so a mapping changed between two calls also moves the start of
// the next line.
bool CDC::LineTo(int x, int y) {
  const CPoint points[2] = {position_, CPoint{x, y}};
  const bool continues = lineContinues_;
  devicePoints_.assign({LPtoDP(points[0]), LPtoDP(points[1])});
  DeviceFigure figure;
  figure.kind = DeviceFigure::Kind::kLine;
  figure.points = devicePoints_;
  figure.continuesLine = continues;
  DrawFigure(figure);
  position_ = points[1];
  lineContinues_ = true;
  return true;
}

bool CDC::Polyline(const CPoint* points, int count) {
  if (points == nullptr || count < 2) return false;
  return Figure(DeviceFigure::Kind::kPolyline, {points, static_cast<std::size_t>(count)});
}

bool CDC::Polygon(const CPoint* points, int count) {
  if (points == nullptr || count < 2) return false;
  return Figure(DeviceFigure::Kind::kPolygon, {points, static_cast<std::size_t>(count)});
}

bool CDC::Rectangle(int left, int top, int right, int bottom) {
  const CPoint corners[2] = {{left, top}, {right, bottom}};
  return Figure(DeviceFigure::Kind::kRectangle, corners);
}

bool CDC::RoundRect(int left, int top, int right, int bottom, int cornerWidth,
                    int cornerHeight) {
  const CPoint corners[2] = {{left, top}, {right, bottom}};
  // The corner is converted as a size: origins do not shift it and its sign is dropped.
  return Figure(DeviceFigure::Kind::kRoundRect, corners, LPtoDP(CSize{cornerWidth, cornerHeight}));
}

bool CDC::Ellipse(int left, int top, int right, int bottom) {
  const CPoint corners[2] = {{left, top}, {right, bottom}};
  return Figure(DeviceFigure::Kind::kEllipse, corners);
}

bool CDC::Arc(int left, int top, int right, int bottom, int startX, int startY, int endX,
              int endY) {
  // DrawFigure receives the points in this order: two corners of the bounding box, then the start
  // and end points. Chord uses the same order.
  const CPoint points[4] = {{left, top}, {right, bottom}, {startX, startY}, {endX, endY}};
  return Figure(DeviceFigure::Kind::kArc, points);
}

bool CDC::Chord(int left, int top, int right, int bottom, int startX, int startY, int endX,
                int endY) {
  const CPoint points[4] = {{left, top}, {right, bottom}, {startX, startY}, {endX, endY}};
  return Figure(DeviceFigure::Kind::kChord, points);
}

COLORREF CDC::SetPixel(int x, int y, COLORREF colour) {
  lineContinues_ = false;
  DrawPixel(LPtoDP(CPoint{x, y}), colour & 0xFFFFFF);
  // The colour asked for, without its top byte; it is not read back from the device.
  return colour & 0xFFFFFF;
}

void CDC::FillSolidRect(int x, int y, int width, int height, COLORREF colour) {
  lineContinues_ = false;
  const CPoint from = LPtoDP(CPoint{x, y});
  const CPoint to =
      LPtoDP(CPoint{SaturateToInt(std::int64_t{x} + width), SaturateToInt(std::int64_t{y} + height)});
  FillBox(from, to, colour & 0xFFFFFF);
}

// Draws a penless rectangle with the given brush by lending it the context's pen, brush and raster
// mode for one DrawFigure call. The far corner is moved out by one pixel to make up for the
// missing pen: device x 10 to 20 is passed as 10 to 21 and fills pixels 10 to 19.
void CDC::FillRect(const CRect& rect, CBrush* brush) {
  lineContinues_ = false;
  if (brush == nullptr) return;
  const CPoint a = LPtoDP(CPoint{rect.left, rect.top});
  const CPoint b = LPtoDP(CPoint{rect.right, rect.bottom});
  // Tested before the extra pixel is added, which would turn an empty rectangle into a visible
  // line.
  if (a.x == b.x || a.y == b.y) return;
  // A rectangle without a pen fills one pixel short of its right and bottom edges.
  const CPoint corners[2] = {{std::min(a.x, b.x), std::min(a.y, b.y)},
                             {SaturateToInt(std::int64_t{std::max(a.x, b.x)} + 1),
                              SaturateToInt(std::int64_t{std::max(a.y, b.y)} + 1)}};
  // The members are swapped directly and must be put back after the draw, so that the caller's
  // selection is unchanged.
  CPen* const pen = std::exchange(pen_, GetStockPen(NULL_PEN));
  CBrush* const previousBrush = std::exchange(brush_, brush);
  const int rop2 = std::exchange(rop2_, R2_COPYPEN);
  DeviceFigure figure;
  figure.kind = DeviceFigure::Kind::kRectangle;
  figure.points = corners;
  DrawFigure(figure);
  pen_ = pen;
  brush_ = previousBrush;
  rop2_ = rop2;
}

void CDC::Draw3dRect(int x, int y, int width, int height, COLORREF topLeft,
                     COLORREF bottomRight) {
  lineContinues_ = false;
  const CPoint a = LPtoDP(CPoint{x, y});
  const CPoint b =
      LPtoDP(CPoint{SaturateToInt(std::int64_t{x} + width), SaturateToInt(std::int64_t{y} + height)});
  const int left = std::min(a.x, b.x), right = std::max(a.x, b.x);
  const int top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
  if (left == right || top == bottom) return;
  topLeft &= 0xFFFFFF;
  bottomRight &= 0xFFFFFF;
  // The first two strips stop one pixel short, so the top right and bottom left corners take the
  // bottomRight colour. In a box from 0 to 10, the top strip covers x 0 to 8 and the right strip
  // is column 9 at full height.
  FillBox({left, top}, {right - 1, top + 1}, topLeft);
  FillBox({left, top}, {left + 1, bottom - 1}, topLeft);
  FillBox({right - 1, top}, {right, bottom}, bottomRight);
  FillBox({left, bottom - 1}, {right, bottom}, bottomRight);
}

CFont* CDC::SelectObject(CFont* font) {
  if (font == nullptr) return nullptr;
  return std::exchange(font_, font);
}

COLORREF CDC::SetTextColor(COLORREF colour) {
  return std::exchange(textColour_, colour & 0xFFFFFF);
}

DeviceFont CDC::GetDeviceFont() const {
  const LOGFONT& logical = font_->GetLogFont();
  DeviceFont device;
  // A face name that fills the whole array has no terminator, so the length is bounded.
  device.face.assign(logical.lfFaceName, strnlen(logical.lfFaceName, LF_FACESIZE));
  const int height = Magnitude(logical.lfHeight);
  // A font already in device pixels skips the mapping. Otherwise a height of 120 in MM_LOMETRIC at
  // 96 dpi becomes 45 pixels, and a tiny one is kept at 1.
  device.height =
      std::max(1, font_->IsInDevicePixels() ? height : LPtoDP(CSize{0, height}).cy);
  // A positive lfHeight gives the cell height, a negative one the character height. Magnitude has
  // dropped the sign, so it is read from the logical font.
  device.cellHeight = logical.lfHeight > 0;
  device.weight = logical.lfWeight == FW_DONTCARE ? FW_NORMAL : logical.lfWeight;
  device.italic = logical.lfItalic != 0;
  device.underline = logical.lfUnderline != 0;
  device.strikeOut = logical.lfStrikeOut != 0;
  device.escapement = logical.lfEscapement;
  return device;
}

bool CDC::GetTextMetrics(TEXTMETRIC* metrics) const {
  if (metrics == nullptr) return false;
  const DeviceTextMetrics device = MeasureFont(GetDeviceFont());
  const CSize height = DPtoLP(CSize{device.averageCharWidth, device.height});
  metrics->tmHeight = height.cy;
  metrics->tmAscent = std::min(height.cy, DPtoLP(CSize{0, device.ascent}).cy);
  // Taken as the remainder so that ascent and descent add up to the height despite rounding. In
  // MM_LOMETRIC at 96 dpi, 16 pixels with an ascent of 12 give 42, 32 and 10; converting the 4
  // left over would give 11.
  metrics->tmDescent = height.cy - metrics->tmAscent;
  metrics->tmInternalLeading = DPtoLP(CSize{0, device.internalLeading}).cy;
  metrics->tmExternalLeading = DPtoLP(CSize{0, std::max(0, device.externalLeading)}).cy;
  metrics->tmAveCharWidth = height.cx;
  metrics->tmMaxCharWidth = DPtoLP(CSize{device.maxCharWidth, 0}).cx;
  return true;
}

CSize CDC::GetTextExtent(std::string_view text) const {
  const DeviceFont font = GetDeviceFont();
  const DeviceTextMetrics metrics = MeasureFont(font);
  // Empty text has no width but still the height of a line.
  return DPtoLP(CSize{text.empty() ? 0 : MeasureText(font, text), metrics.height});
}

bool CDC::TextOut(int x, int y, std::string_view text) {
  return ExtTextOut(x, y, 0, nullptr, text);
}

bool CDC::ExtTextOut(int x, int y, unsigned options, const CRect* rect, std::string_view text) {
  lineContinues_ = false;
  const DeviceFont font = GetDeviceFont();
  DeviceText out;
  out.origin = LPtoDP(CPoint{x, y});
  out.text = text;
  // The font is a local and the text is the caller's, so the DeviceText holds good only during the
  // DrawDeviceText call.
  out.font = &font;
  out.colour = textColour_;
  out.opaque = bkMode_ == OPAQUE;
  out.bkColour = bkColour_;
  if (rect != nullptr) {
    const CPoint a = LPtoDP(CPoint{rect->left, rect->top});
    const CPoint b = LPtoDP(CPoint{rect->right, rect->bottom});
    // Filled before the text is drawn over it, with the background colour whatever the background
    // mode, and even when the text is empty or clipped away.
    if ((options & ETO_OPAQUE) != 0) FillBox(a, b, bkColour_);
    if ((options & ETO_CLIPPED) != 0) {
      if (a.x == b.x || a.y == b.y) return true;
      out.clipped = true;
      out.clipFrom = a;
      out.clipTo = b;
    }
  }
  if (!text.empty()) DrawDeviceText(out);
  return true;
}

// The corners may come in either order, as MM_LOMETRIC swaps top and bottom, and are passed on
// unsorted.
void CDC::FillBox(CPoint a, CPoint b, COLORREF colour) {
  if (a.x == b.x || a.y == b.y) return;
  FillDeviceRect(a, b, colour);
}

// The common path of all figures but LineTo and FillRect. devicePoints_ is a buffer reused from
// call to call, so figure.points is valid only until the next figure. The corner arrives already
// in device pixels.
bool CDC::Figure(DeviceFigure::Kind kind, std::span<const CPoint> logical, CSize corner) {
  lineContinues_ = false;
  devicePoints_.resize(logical.size());
  for (std::size_t i = 0; i < logical.size(); ++i) devicePoints_[i] = LPtoDP(logical[i]);
  DeviceFigure figure;
  figure.kind = kind;
  figure.points = devicePoints_;
  figure.corner = corner;
  DrawFigure(figure);
  return true;
}

// Sizes ignore both origins and come out as magnitudes, so the upward y axis of MM_LOMETRIC does
// not make a height negative.
CSize CDC::DPtoLP(CSize size) const {
  if (mapMode_ != MM_LOMETRIC) return CSize{Magnitude(size.cx), Magnitude(size.cy)};
  return CSize{Magnitude(MulDivRound(size.cx, kTenthMillimetresPerInch, dotsPerInchX_)),
               Magnitude(MulDivRound(size.cy, kTenthMillimetresPerInch, dotsPerInchY_))};
}

CSize CDC::LPtoDP(CSize size) const {
  if (mapMode_ != MM_LOMETRIC) return CSize{Magnitude(size.cx), Magnitude(size.cy)};
  return CSize{Magnitude(MulDivRound(size.cx, dotsPerInchX_, kTenthMillimetresPerInch)),
               Magnitude(MulDivRound(size.cy, dotsPerInchY_, kTenthMillimetresPerInch))};
}

// Width 0 means one pixel under any mapping. Other widths are scaled but never vanish: width 1 in
// MM_LOMETRIC at 96 dpi rounds to 0 and is raised to 1.
int CDC::GetDevicePenWidth() const {
  if (pen_->GetWidth() == 0) return 1;
  return std::max(1, LPtoDP(CSize{pen_->GetWidth(), 0}).cx);
}

}  // namespace zarn
