// Text drawables: their lines, font and angle, the layout of the turned text box, turning by
// handle drags, scaling and the corner hit test.
#include "diagram/TextDrawable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "diagram/MetaText.h"
#include "diagram/TextArea.h"
#include "platform/TextMeasurer.h"

namespace zarn {
namespace {

// Keeps lines of text with a font and an angle, and derives from them a rectangle and four turned
// corners. Setters store their value, rebuild the font description when the face, style or angle
// changed, and then call Layout, which measures the lines and replaces the rectangle. Changes to
// the text or font keep the top-left corner, while turning keeps the centre. The corners are held
// relative to the rectangle's top-left, and the hit test depends on that, so the two must be
// updated together.
constexpr char kCr = '\r';
constexpr char kLf = '\n';
// The largest turn one drag gives, either way, in degrees.
constexpr std::int32_t kMostTurn = 180;
// Snaps above this would divide by zero.
constexpr std::int32_t kMostSnap = 10;

const CMetaTextDrawable& RequireTextDrawableType(const CMetaType* type) {
  const auto* textDrawable = dynamic_cast<const CMetaTextDrawable*>(type);
  if (textDrawable == nullptr) throw CzARNPLError(ERR_CREATION);
  return *textDrawable;
}

// (x, y) turned by phi radians, each coordinate truncated.
CPoint Turned(std::int64_t x, std::int64_t y, double cosine, double sine) {
  // With y growing downward this turns clockwise on the screen: (10, 0) turned by 90 degrees gives
  // (0, 10).
  return {TruncSaturated(x * cosine - y * sine), TruncSaturated(x * sine + y * cosine)};
}

}  // namespace

CTextDrawable::CTextDrawable(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CDrawable(metaType, parent, owner), type_(RequireTextDrawableType(metaType)) {
  const TextTypeDefaults& defaults = type_.GetTextDefaults();
  if (!defaults.text.empty()) lines_.push_back(defaults.text);
  fontName_ = defaults.font;
  fontSize_ = defaults.fontSize;
  style_ = defaults.style;
  angle_ = type_.GetDefaultAngle();
  // The font needs the face, style and angle set above, and Layout measures with the font, so
  // these two calls come last and in this order.
  RebuildFont();
  Layout(false, true);
}

CTextDrawable::~CTextDrawable() = default;

void CTextDrawable::RebuildFont() {
  // The font counts tenths of a degree, so 45 degrees becomes 450. The product is made in 64 bits
  // because the angle accumulates without being normalised.
  font_ = MakeTextFont(fontName_, style_, Saturate(static_cast<std::int64_t>(angle_) * 10));
}

// --- Text and font ---------------------------------------------------------------------------

bool CTextDrawable::SetText(const std::string& text) {
  const std::size_t most = static_cast<std::size_t>(type_.GetLineCount());
  try {
    // Lines are gathered in a local vector, so running out of memory leaves the old lines in
    // place.
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size() && lines.size() < most) {
      // When no CR is left, find gives npos and min turns it into the end of the text.
      const std::size_t end = std::min(text.find(kCr, at), text.size());
      lines.push_back(text.substr(at, end - at));
      // Steps over the CR, or past the end after the last line, which ends the loop. "A\r\nB\rC\r"
      // gives A, B and C, while "A\nB" stays one line because an LF alone does not split.
      at = end + 1;
      // Only the LF of a CR LF pair goes with the CR: after a lone CR the next line starts.
      if (at < text.size() && text[at] == kLf) ++at;
    }
    lines_ = std::move(lines);
  } catch (const std::bad_alloc&) {
    return false;
  }
  Layout(false, true);
  return true;
}

bool CTextDrawable::GetText(std::string& out) const {
  try {
    // out is cleared before it is filled, so after a false result it may hold part of the text and
    // should be discarded.
    out.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      if (i > 0) out += "\r\n";
      out += lines_[i];
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

std::string CTextDrawable::GetText() const {
  std::string text;
  // This form has no way to return failure, so running out of memory is thrown again as an
  // exception.
  if (!GetText(text)) throw std::bad_alloc();
  return text;
}

bool CTextDrawable::SetFontName(const std::string& name) {
  if (!AssignText(fontName_, name)) return false;
  RebuildFont();
  Layout(false, true);
  return true;
}

void CTextDrawable::SetFontSize(std::int32_t size) {
  // The font is not rebuilt, because Layout sets the measuring height from fontSize_ itself.
  fontSize_ = size;
  Layout(false, true);
}

void CTextDrawable::SetFontPointSize(std::int32_t points) {
  SetFontSize(PointsToTenthMillimetres(points));
}

double CTextDrawable::GetFontPointSize() const { return TenthMillimetresToPoints(fontSize_); }

void CTextDrawable::SetStyle(int bits) {
  style_ = bits;
  RebuildFont();
  Layout(false, true);
}

// --- Angle and geometry ------------------------------------------------------------------------

void CTextDrawable::SetAngle(std::int32_t degrees) {
  // Unlike RotateBy, this does not ask whether the type allows rotation.
  angle_ = degrees;
  RebuildFont();
  Layout(true, true);
}

std::int32_t CTextDrawable::SnappedTurn(std::int32_t delta, std::int32_t snap) const {
  if (!type_.MayRotate()) return 0;
  // At angle 10, a delta of 40 with snap 5 has step 15: the target 50 leaves remainder 5, so the
  // turn is 35 and the text ends at 45. From angle 0, a delta of -20 leaves -5 and turns by -15.
  std::int64_t turn = std::clamp(delta, -kMostTurn, kMostTurn);
  const std::int32_t s = std::clamp(snap, 0, kMostSnap);
  if (s != 0) {
    // The division is in whole numbers: snap 1 gives steps of 9 degrees, snap 4 gives 12 and snap
    // 10 gives 90.
    const std::int64_t step = 90 / (11 - s);
    // The remainder truncates toward zero, as the angle it snaps may be negative.
    turn -= (angle_ + turn) % step;
  }
  return static_cast<std::int32_t>(turn);
}

void CTextDrawable::RotateBy(std::int32_t delta, std::int32_t snap) {
  // SnappedTurn would give 0 here as well, but returning early also avoids a new layout and
  // recentring.
  if (!type_.MayRotate()) return;
  angle_ = Saturate(static_cast<std::int64_t>(angle_) + SnappedTurn(delta, snap));
  RebuildFont();
  Layout(true, true);
}

void CTextDrawable::Scale(float zoom, std::int32_t x, std::int32_t y) {
  // As ScaleAbout, a zoom that is not above 0 changes nothing, the font included.
  if (!(zoom > 0)) return;
  // Layout takes the width and height from the new font size, so what it keeps from ScaleAbout is
  // the scaled top-left.
  fontSize_ = ZoomUnits(fontSize_, zoom);
  ScaleAbout(zoom, x, y);
  Layout(false, true);
}

// The code tells where a corner lies after turning, not which corner of the text it was. When two
// corners are within reach, the earlier one in corners_ wins.
int CTextDrawable::HitCorner(std::int32_t x, std::int32_t y) const {
  const CIntRect rect = GetRect();
  const std::int64_t halfWidth = (static_cast<std::int64_t>(rect.right) - rect.left) >> 1;
  const std::int64_t halfHeight = (static_cast<std::int64_t>(rect.bottom) - rect.top) >> 1;
  for (const CPoint& corner : corners_) {
    if (std::llabs(static_cast<std::int64_t>(x) - rect.left - corner.x) > kHitTolerance ||
        std::llabs(static_cast<std::int64_t>(y) - rect.top - corner.y) > kHitTolerance) {
      continue;
    }
    // The offsets for right and bottom add up. In a rectangle of 100 by 40, a corner at (100, 40)
    // is past both halves, 50 and 20, and gives 5 + 1 + 4 = 10.
    int code = kHandleTopLeft;
    if (corner.x >= halfWidth) code += kHandleTopRight - kHandleTopLeft;
    if (corner.y >= halfHeight) code += kHandleBottomLeft - kHandleTopLeft;
    return code;
  }
  return 0;
}

int CTextDrawable::HitHandle(std::int32_t x, std::int32_t y) {
  std::int32_t ox = 0;
  std::int32_t oy = 0;
  GetParentOffset(ox, oy);
  // Corners are tested in the parent's coordinates, so with a parent offset of (100, 20) the point
  // (130, 50) is tested as (30, 30).
  return HitCorner(Saturate(static_cast<std::int64_t>(x) - ox),
                   Saturate(static_cast<std::int64_t>(y) - oy));
}

// Measures the text unturned and unzoomed, turns the box about its own middle, and then places it,
// so zoom never affects the stored rectangle.
void CTextDrawable::Layout(bool keepCentre, bool recentre) {
  LOGFONT measured = font_;
  measured.lfHeight = Saturate(-static_cast<std::int64_t>(fontSize_));
  // The escapement is cleared because the turn is applied to the corners below.
  measured.lfEscapement = 0;
  measured.lfOrientation = 0;
  ITextMeasurer& measurer = GetTextMeasurer();
  std::int64_t width = 0;
  std::int64_t height = 0;
  if (lines_.empty()) {
    const CSize extent = measurer.GetTextExtent(measured, type_.GetTextDefaults().blankText);
    width = extent.cx;
    height = extent.cy;
    lineHeight_ = extent.cy;
  } else {
    // Every line gets the height of the tallest, so three lines whose tallest is 12 make a box 36
    // high.
    std::int32_t lineHeight = 0;
    for (const std::string& line : lines_) {
      const CSize extent = measurer.GetTextExtent(measured, line);
      lineHeight = std::max(lineHeight, extent.cy);
      width = std::max<std::int64_t>(width, extent.cx);
    }
    lineHeight_ = lineHeight;
    height = static_cast<std::int64_t>(lineHeight) * static_cast<std::int64_t>(lines_.size());
  }
  // Halving drops an odd unit: a width of 101 gives corners at -50 and 50.
  const std::int32_t hw = Saturate(width >> 1);
  const std::int32_t hh = Saturate(height >> 1);
  corners_ = {CPoint{-hw, -hh}, CPoint{hw, -hh}, CPoint{hw, hh}, CPoint{-hw, hh}};
  if (angle_ != 0) {
    const double phi = angle_ * 0.01745329251994;
    const double cosine = std::cos(phi);
    const double sine = std::sin(phi);
    for (CPoint& corner : corners_) corner = Turned(corner.x, corner.y, cosine, sine);
  }
  CIntRect rect = GetRect();
  std::int64_t shiftX = 0;
  std::int64_t shiftY = 0;
  // The shift moves the box from around zero to the old rectangle's centre, measured from its
  // top-left.
  if (keepCentre) {
    shiftX = (static_cast<std::int64_t>(rect.right) - rect.left) >> 1;
    shiftY = (static_cast<std::int64_t>(rect.bottom) - rect.top) >> 1;
  }
  std::int64_t minX = INT64_MAX, minY = INT64_MAX, maxX = INT64_MIN, maxY = INT64_MIN;
  for (const CPoint& corner : corners_) {
    minX = std::min<std::int64_t>(minX, corner.x + shiftX);
    maxX = std::max<std::int64_t>(maxX, corner.x + shiftX);
    minY = std::min<std::int64_t>(minY, corner.y + shiftY);
    maxY = std::max<std::int64_t>(maxY, corner.y + shiftY);
  }
  if (keepCentre) {
    // The bounding box of the turned text about the old centre.
    rect.right = Saturate(rect.left + maxX);
    rect.bottom = Saturate(rect.top + maxY);
    // Left and top change last, because right and bottom are worked out from their old values.
    rect.left = Saturate(rect.left + minX);
    rect.top = Saturate(rect.top + minY);
    // Makes the corners relative to the new top-left. For an old span of 100 to 200 and corners at
    // -30 and 30, the shift of 50 gives 20 and 80, the new span is 120 to 180, and the shift
    // becomes 30, which puts the corners at 0 and 60.
    shiftX -= minX;
    shiftY -= minY;
  } else {
    // Opposite corners mirror each other about zero, so twice the maximum is the full width. With
    // a left of 100 and a maximum of 30, the right edge is 160 and the corners are shifted by 30.
    rect.right = Saturate(rect.left + 2 * maxX);
    rect.bottom = Saturate(rect.top + 2 * maxY);
    shiftX = maxX;
    shiftY = maxY;
  }
  for (CPoint& corner : corners_) {
    corner.x = Saturate(corner.x + shiftX);
    corner.y = Saturate(corner.y + shiftY);
  }
  SetRect(rect);
  // Centring comes after the new size is set. Moving the rectangle leaves the corners valid, as
  // they are relative to it.
  if (recentre) ApplyCentring();
}

}  // namespace zarn
