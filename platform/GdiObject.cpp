// Pens, brushes and the stock objects.
#include "platform/GdiObject.h"

#include "platform/Bitmap.h"

namespace zarn {

bool CPen::CreatePen(int style, int width, COLORREF colour) {
  const bool known = style == PS_SOLID || style == PS_DASH || style == PS_DOT ||
                     style == PS_DASHDOT || style == PS_NULL;
  if (!known || width < 0) return false;
  created_ = true;
  style_ = style;
  width_ = width;
  colour_ = colour & 0xFFFFFF;
  return true;
}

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

void CBrush::CreateHollowBrush() {
  created_ = true;
  kind_ = Kind::kHollow;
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

}  // namespace zarn
