// The pens, brushes and fonts that a device context draws with, and the stock objects that
// every context shares. A context holds the selected objects by pointer only; the caller keeps them
// alive while they are selected.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace zarn {

class CBitmap;
class CDC;

// A colour as 0x00BBGGRR.
using COLORREF = std::uint32_t;

// colour as the 0xFFRRGGBB pixels of patterns and bitmaps.
constexpr std::uint32_t ToArgb(COLORREF colour) {
  return 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

enum : int { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_NULL = 5 };

// The dashes of a one-pixel pen of style as the screen draws them: lengths in screen pixels, on
// and off in turn, starting with on; empty for a style without gaps. Other devices scale them by
// their resolution, so that a dash is as long on paper as on the screen.
std::span<const int> ScreenDashPattern(int style);

enum : int {
  HS_HORIZONTAL = 0,  // -----
  HS_VERTICAL = 1,    // |||||
  HS_FDIAGONAL = 2,   // \\\\\ (downward from left to right on the device)
  HS_BDIAGONAL = 3,   // ///// (upward from left to right on the device)
  HS_CROSS = 4,       // +++++
  HS_DIAGCROSS = 5,   // xxxxx
};

// Stock objects: SelectStockObject's indexes.
enum : int {
  WHITE_BRUSH = 0,
  LTGRAY_BRUSH = 1,
  HOLLOW_BRUSH = 5,
  BLACK_PEN = 7,
  NULL_PEN = 8,
  SYSTEM_FONT = 13,
};

enum : int { FW_DONTCARE = 0, FW_NORMAL = 400, FW_BOLD = 700 };

// The face name's room, its terminating NUL included.
inline constexpr int LF_FACESIZE = 32;

// A font as its creator describes it. Heights and widths are logical units of the context the
// font is selected into.
struct LOGFONT {
  int lfHeight = 0;       // negative: the characters' height; positive: the cell's; 0: smallest
  int lfWidth = 0;        // kept; glyphs keep their own widths
  int lfEscapement = 0;   // tenths of a degree, counter-clockwise on the device: the text's slope
  int lfOrientation = 0;  // kept; the glyphs turn with the escapement
  int lfWeight = FW_DONTCARE;  // FW_DONTCARE draws as FW_NORMAL
  std::uint8_t lfItalic = 0;
  std::uint8_t lfUnderline = 0;
  std::uint8_t lfStrikeOut = 0;
  std::uint8_t lfCharSet = 0;
  std::uint8_t lfOutPrecision = 0;
  std::uint8_t lfClipPrecision = 0;
  std::uint8_t lfQuality = 0;
  std::uint8_t lfPitchAndFamily = 0;
  char lfFaceName[LF_FACESIZE] = {};
};

// Stores face as font's face name, cut to LF_FACESIZE - 1 bytes.
void SetFaceName(LOGFONT& font, std::string_view face);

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
  // The halftone brush: an 8 by 8 checker tiled from the device origin, first on the pixels
  // whose x + y is even, second on the others.
  void CreateHalftoneBrush(COLORREF first, COLORREF second);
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

class CFont final : public CGdiObject {
 public:
  CFont() = default;

  // False for a face name without its terminating NUL.
  bool CreateFontIndirect(const LOGFONT& font);
  // A font of pointSize tenths of a point, its characters' height taken through dc's vertical
  // resolution and mapping (the screen's resolution in pixels without a dc); face cut as for
  // SetFaceName.
  bool CreatePointFont(int pointSize, std::string_view face, const CDC* dc = nullptr);
  bool IsCreated() const { return created_; }

  const LOGFONT& GetLogFont() const { return font_; }
  // The stock font's height is device pixels whatever the mapping.
  bool IsInDevicePixels() const { return inDevicePixels_; }

 private:
  friend CFont* GetStockFont(int index);

  bool created_ = false;
  bool inDevicePixels_ = false;
  LOGFONT font_;
};

// The shared stock objects; null for an index that names no pen (brush, font).
CPen* GetStockPen(int index);
CBrush* GetStockBrush(int index);
CFont* GetStockFont(int index);

}  // namespace zarn
