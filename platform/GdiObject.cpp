// Pens, brushes, fonts and the stock objects.
#include "platform/GdiObject.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/Saturate.h"
#include "platform/ScreenScale.h"

namespace zarn {
namespace {

// Pens, brushes and fonts are kept here as plain descriptions that a device context reads when it
// draws. A Create function that can refuse its arguments does so before it changes a member, so a
// failed call leaves the object as it was, and a later successful one may turn it into something
// else. Point sizes become pixel heights through a resolution, then logical heights through the
// context's mapping. The stock getters each build their objects once and hand out pointers to
// those shared instances.
constexpr int kHalftoneSide = 8;
constexpr int kPointTenthsPerInch = 720;
// The stock font: a plain face of the backend's choosing, its cell this many pixels high.
constexpr int kStockFontPixels = 16;

// Each pattern has an even number of entries, so on and off stay in step when it repeats: 9 on, 6
// off, 3 on, 6 off, then 9 on again.
constexpr int kDash[] = {18, 6};
constexpr int kDot[] = {3, 3};
constexpr int kDashDot[] = {9, 6, 3, 6};

}  // namespace

// The spans point at constants that last as long as the program, so callers may keep them.
std::span<const int> ScreenDashPattern(int style) {
  switch (style) {
    case PS_DASH: return kDash;
    case PS_DOT: return kDot;
    case PS_DASHDOT: return kDashDot;
    default: return {};
  }
}

void SetFaceName(LOGFONT& font, std::string_view face) {
  const std::size_t length = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
  // Clearing the whole array first supplies the terminating NUL: a face of 40 bytes is cut to 31
  // and the last byte stays 0. For the same reason face must not point into this array.
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  std::memcpy(font.lfFaceName, face.data(), length);
}

bool CPen::CreatePen(int style, int width, COLORREF colour) {
  // The styles are not one unbroken range: 4 lies between PS_DASHDOT and PS_NULL and is refused.
  const bool known = style == PS_SOLID || style == PS_DASH || style == PS_DOT ||
                     style == PS_DASHDOT || style == PS_NULL;
  if (!known || width < 0) return false;
  created_ = true;
  style_ = style;
  width_ = width;
  colour_ = colour & 0xFFFFFF;
  return true;
}

// Only kind_ tells which other members count; a hatch or pattern from an earlier creation stays
// stored.
bool CBrush::CreateSolidBrush(COLORREF colour) {
  created_ = true;
  kind_ = Kind::kSolid;
  colour_ = colour & 0xFFFFFF;
  return true;
}

bool CBrush::CreateHatchBrush(int hatch, COLORREF colour) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return false;
  created_ = true;
  kind_ = Kind::kHatched;
  hatch_ = hatch;
  colour_ = colour & 0xFFFFFF;
  return true;
}

bool CBrush::CreatePatternBrush(const CBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->GetWidth() <= 0 || bitmap->GetHeight() <= 0) return false;
  std::vector<std::uint32_t> pixels = bitmap->GetPixels();
  // Readers index the pattern by width and height, so the pixel count must match exactly. The
  // product is taken in size_t, where two large sides do not overflow an int.
  if (pixels.size() != static_cast<std::size_t>(bitmap->GetWidth()) *
                           static_cast<std::size_t>(bitmap->GetHeight())) {
    return false;
  }
  created_ = true;
  kind_ = Kind::kPattern;
  patternWidth_ = bitmap->GetWidth();
  patternHeight_ = bitmap->GetHeight();
  pattern_ = std::move(pixels);
  return true;
}

void CBrush::CreateHalftoneBrush(COLORREF first, COLORREF second) {
  created_ = true;
  kind_ = Kind::kPattern;
  patternWidth_ = kHalftoneSide;
  patternHeight_ = kHalftoneSide;
  pattern_.resize(kHalftoneSide * kHalftoneSide);
  for (int row = 0; row < kHalftoneSide; ++row) {
    for (int column = 0; column < kHalftoneSide; ++column) {
      // Row 0 runs first, second, first and so on, ending with second at column 7. The side being
      // even, the next tile starts with first again and the checker has no seam.
      pattern_[row * kHalftoneSide + column] = ToArgb((row + column) % 2 == 0 ? first : second);
    }
  }
}

void CBrush::CreateHollowBrush() {
  created_ = true;
  kind_ = Kind::kHollow;
}

bool CFont::CreateFontIndirect(const LOGFONT& font) {
  if (std::memchr(font.lfFaceName, 0, sizeof font.lfFaceName) == nullptr) return false;
  created_ = true;
  inDevicePixels_ = false;
  font_ = font;
  return true;
}

bool CFont::CreatePointFont(int pointSize, std::string_view face, const CDC* dc) {
  const int dotsPerInch = dc != nullptr ? dc->GetDeviceCaps(LOGPIXELSY)
                                        : GetScreenScale().pixelsPerInchY;
  // Widened before abs, since the lowest int has no positive counterpart in 32 bits. A negative
  // size counts as its magnitude.
  const std::int64_t tenths = std::min<std::int64_t>(std::abs(std::int64_t{pointSize}), INT32_MAX);
  // For example, 120 tenths (12 points) at 96 dots per inch give 120 * 96 / 720 = 16 pixels.
  const int pixels = MulDivRound(tenths, std::max(dotsPerInch, 0), kPointTenthsPerInch);
  LOGFONT font;
  // Negative, so that the height is that of the characters and not of the cell.
  font.lfHeight = -(dc != nullptr ? dc->DPtoLP(CSize{0, pixels}).cy : pixels);
  font.lfCharSet = 1;  // the default character set
  SetFaceName(font, face);
  return CreateFontIndirect(font);
}

CPen* GetStockPen(int index) {
  static CPen black(PS_SOLID, 0, 0);
  static CPen none(PS_NULL, 0, 0);
  switch (index) {
    case BLACK_PEN:
      return &black;
    case NULL_PEN:
      return &none;
    default:
      return nullptr;
  }
}

CBrush* GetStockBrush(int index) {
  static CBrush white = [] {
    CBrush brush;
    brush.CreateSolidBrush(0xFFFFFF);
    return brush;
  }();
  static CBrush lightGrey = [] {
    CBrush brush;
    brush.CreateSolidBrush(0xC0C0C0);
    return brush;
  }();
  static CBrush hollow = [] {
    CBrush brush;
    brush.CreateHollowBrush();
    return brush;
  }();
  switch (index) {
    case WHITE_BRUSH:
      return &white;
    case LTGRAY_BRUSH:
      return &lightGrey;
    case HOLLOW_BRUSH:
      return &hollow;
    default:
      return nullptr;
  }
}

CFont* GetStockFont(int index) {
  static CFont system = [] {
    CFont font;
    font.created_ = true;
    // Set directly through friendship, because CreateFontIndirect would clear this flag.
    font.inDevicePixels_ = true;
    font.font_.lfHeight = kStockFontPixels;
    font.font_.lfWeight = FW_NORMAL;
    return font;
  }();
  return index == SYSTEM_FONT ? &system : nullptr;
}

}  // namespace zarn
