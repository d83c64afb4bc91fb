// The pens and brushes that a device context draws with, and the stock objects that every
// context shares. A context holds the selected objects by pointer only; the caller keeps them
// alive while they are selected.
#pragma once

#include <cstdint>
#include <vector>

namespace zarn {

class CBitmap;

// A colour as 0x00BBGGRR.
using COLORREF = std::uint32_t;

enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_NULL = 5 };

enum : int {
  HS_HORIZONTAL = 0,  // -----
  HS_VERTICAL = 1,    // |||||
  HS_FDIAGONAL = 2,   // \\\\\ (downward from left to right on the device)
  HS_BDIAGONAL = 3,   // ///// (upward from left to right on the device)
  HS_CROSS = 4,       // +++++
  HS_DIAGCROSS = 5,   // xxxxx
};

// Stock objects: SelectStockObject's indexes.
enum : int { WHITE_BRUSH = 0, LTGRAY_BRUSH = 1, HOLLOW_BRUSH = 5, BLACK_PEN = 7, NULL_PEN = 8 };

class CGdiObject {
 public:
  virtual ~CGdiObject() = default;
};

// A cosmetic pen (width 0: one device pixel) or one whose width is in logical units.
class CPen final : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF colour) { CreatePen(style, width, colour); }

  // False for a style that is none of PS_*, or a negative width.
  bool CreatePen(int style, int width, COLORREF colour);
  bool IsCreated() const { return created_; }

  int GetStyle() const { return style_; }
  int GetWidth() const { return width_; }
  COLORREF GetColour() const { return colour_; }

 private:
  bool created_ = false;
  int style_ = PS_NULL;
  int width_ = 0;
  COLORREF colour_ = 0;
};

class CBrush final : public CGdiObject {
 public:
  enum class Kind { kHollow, kSolid, kHatched, kPattern };

  CBrush() = default;

  bool CreateSolidBrush(COLORREF colour);
  // False for a hatch that is none of HS_*.
  bool CreateHatchBrush(int hatch, COLORREF colour);
  // A brush that tiles the bitmap's pixels from the device origin; false without a bitmap.
  bool CreatePatternBrush(const CBitmap* bitmap);
  // The hollow brush: fills nothing.
  void CreateHollowBrush();
  bool IsCreated() const { return created_; }

  Kind GetKind() const { return kind_; }
  COLORREF GetColour() const { return colour_; }
  int GetHatch() const { return hatch_; }
  // A pattern brush's pixels as 0xFFRRGGBB, top row first.
  int GetPatternWidth() const { return patternWidth_; }
  int GetPatternHeight() const { return patternHeight_; }
  const std::vector<std::uint32_t>& GetPattern() const { return pattern_; }

 private:
  bool created_ = false;
  Kind kind_ = Kind::kHollow;
  COLORREF colour_ = 0;
  int hatch_ = 0;
  int patternWidth_ = 0;
  int patternHeight_ = 0;
  std::vector<std::uint32_t> pattern_;
};

// The shared stock objects; null for an index that names no pen (brush).
CPen* GetStockPen(int index);
CBrush* GetStockBrush(int index);

}  // namespace zarn
