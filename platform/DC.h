// CDC: the device context that the core draws on. Every backend shares one integer mapping
// from logical to device units, so a figure lands on the same pixels wherever it is drawn.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/DibFormat.h"
#include "platform/GdiObject.h"

namespace zarn {

class IDocumentView;

struct CPoint {
  int x = 0;
  int y = 0;
  friend bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
  int cx = 0;
  int cy = 0;
  friend bool operator==(const CSize&, const CSize&) = default;
};

// A rectangle in device pixels (right and bottom exclusive) or in logical units, as its
// producer says; under the y-up mapping a logical top lies above, so is greater than, its bottom.
struct CRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool IsRectEmpty() const { return left == right || top == bottom; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  friend bool operator==(const CRect&, const CRect&) = default;
};

enum : int {
  MM_TEXT = 1,      // one unit a pixel, y down
  MM_LOMETRIC = 2,  // one unit 0.1 mm, y up
};

enum : int { BLACKONWHITE = 1, WHITEONBLACK = 2, COLORONCOLOR = 3, HALFTONE = 4 };

// Background modes: whether the gaps of styled lines and of hatches take the background colour.
enum : int { TRANSPARENT = 1, OPAQUE = 2 };

// How a pen or brush colour meets the pixel already there.
enum : int {
  R2_NOTXORPEN = 10,  // ~(colour ^ pixel): drawing the same figure twice restores the pixels
  R2_COPYPEN = 13,    // the colour
};

// Device capabilities that callers ask for.
enum : int { LOGPIXELSX = 88, LOGPIXELSY = 90 };

// The resolution of a device that knows none better (a display without a screen).
inline constexpr int kDefaultDotsPerInch = 96;

// DrawText's formats. Tabs are always expanded (to stops every eight average character widths)
// and '&' always drawn as it stands, so the last two only name what happens anyway.
enum : unsigned {
  DT_WORDBREAK = 0x10,  // lines break between words at the rectangle's right edge
  DT_EXPANDTABS = 0x40,
  DT_NOCLIP = 0x100,    // the lines are drawn whole, below and beside the rectangle too
  DT_CALCRECT = 0x400,  // nothing is drawn: only the height of the lines is returned
  DT_NOPREFIX = 0x800,
};

// ExtTextOut's options.
enum : unsigned {
  ETO_OPAQUE = 2,   // the rectangle is filled with the background colour first
  ETO_CLIPPED = 4,  // the text is cut at the rectangle
};

// A font's measures in logical units of the context that measured it: the cell is the ascent
// over the descent, and the internal leading the part of the ascent above the characters.
struct TEXTMETRIC {
  int tmHeight = 0;
  int tmAscent = 0;
  int tmDescent = 0;
  int tmInternalLeading = 0;
  int tmExternalLeading = 0;  // the gap the font asks for between lines; never negative
  int tmAveCharWidth = 0;
  int tmMaxCharWidth = 0;
};

// The selected font as a device realises it.
struct DeviceFont {
  std::string face;         // as the font names it; the backend finds its stand-in
  int height = 1;           // device pixels, at least 1
  bool cellHeight = false;  // height is the cell's; else the characters' (the em)
  int weight = FW_NORMAL;
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  int escapement = 0;  // tenths of a degree, counter-clockwise on the device
  friend bool operator==(const DeviceFont&, const DeviceFont&) = default;
};

// DeviceFont's measures in device pixels (TEXTMETRIC's meanings).
struct DeviceTextMetrics {
  int height = 0;
  int ascent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int averageCharWidth = 0;
  int maxCharWidth = 0;
};

// A line of text in device pixels: its cell starts at origin (the top-left of the unturned
// text) and runs along the font's escapement.
struct DeviceText {
  CPoint origin;
  std::string_view text;
  const DeviceFont* font = nullptr;
  COLORREF colour = 0;
  bool opaque = false;  // the glyph cells are filled with bkColour first
  COLORREF bkColour = 0xFFFFFF;
  // Only the pixels of the box from clipFrom to clipTo (exclusive edges, in any order) change.
  bool clipped = false;
  CPoint clipFrom;
  CPoint clipTo;
};

// A destination in device pixels whose extents keep their sign: a negative one mirrors.
struct DeviceStretch {
  CPoint origin;
  CSize extent;
};

// A figure in device pixels, for the backend to draw with the context's pen, brush, background
// and raster operation. Boxes follow the device's exclusive right and bottom edges: a box from
// x0 to x1 covers the columns min(x0, x1) up to max(x0, x1) - 1.
struct DeviceFigure {
  enum class Kind {
    kLine,       // points: from, to; the last pixel is left out
    kPolyline,   // points: the vertices; the last pixel is left out
    kPolygon,    // points: the vertices, closed; alternate fill
    kRectangle,  // points: two corners
    kRoundRect,  // points: two corners; corner: the corner ellipse's size
    kEllipse,    // points: two corners of the bounding box
    kArc,        // points: two corners of the bounding box, the start and the end point
    kChord,      // as kArc, closed by the straight line from the end back to the start
  };
  Kind kind = Kind::kLine;
  std::span<const CPoint> points;
  CSize corner;
  // A line that starts where the last one ended with nothing drawn or moved between: its dash
  // pattern goes on where the last one's stopped.
  bool continuesLine = false;
};

// A rectangle of a bitmap's pixels, its y counted as the bitmap counts its rows: from the
// bottom for a bottom-up bitmap, from the top for a top-down one.
struct DibSourceRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

class CDC {
 public:
  virtual ~CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;

  // LOGPIXELSX or LOGPIXELSY; 0 for anything else.
  int GetDeviceCaps(int index) const;

  // Each returns the previous setting.
  int SetMapMode(int mode);
  int GetMapMode() const { return mapMode_; }
  CPoint SetWindowOrg(int x, int y);
  CPoint GetWindowOrg() const { return windowOrg_; }
  CPoint SetViewportOrg(int x, int y);
  CPoint GetViewportOrg() const { return viewportOrg_; }

  // Logical to device and back. Under MM_LOMETRIC a length of n units is n * dpi / 254 pixels,
  // rounded half away from zero, and y changes sign.
  CPoint LPtoDP(CPoint point) const;
  void LPtoDP(CPoint* points, int count) const;
  CPoint DPtoLP(CPoint point) const;

  int SetStretchBltMode(int mode);
  int GetStretchBltMode() const { return stretchMode_; }

  // Selects palette (not owned; it must outlive its selection) and returns the previous one.
  CPalette* SelectPalette(CPalette* palette, bool forceBackground);
  CPalette* GetCurrentPalette() const { return palette_; }
  // The number of entries mapped into the system palette: 0 on true-colour devices.
  unsigned RealizePalette();

  // Copies the source rectangle of dib into the logical rectangle at (x, y) of that signed
  // size, stretched as the stretch mode says. Extents keep their sign through the mapping: a
  // negative logical height under the y-up mapping is an upright picture, and only a negative
  // device extent mirrors it. Returns the source rows copied, 0 when dib cannot be drawn.
  int StretchDIBits(int x, int y, int width, int height, const DibSourceRect& source,
                    const DibView& dib);

  // Selecting returns the previous object; a null argument selects nothing and returns null.
  // The context starts with the black pen and the white brush.
  CPen* SelectObject(CPen* pen);
  CBrush* SelectObject(CBrush* brush);
  // A stock pen, brush or font (GetStockPen, GetStockBrush, GetStockFont); null for an unknown
  // index.
  CGdiObject* SelectStockObject(int index);
  CPen* GetCurrentPen() const { return pen_; }
  CBrush* GetCurrentBrush() const { return brush_; }

  int SetBkMode(int mode);
  int GetBkMode() const { return bkMode_; }
  COLORREF SetBkColor(COLORREF colour);
  COLORREF GetBkColor() const { return bkColour_; }
  int SetROP2(int mode);
  int GetROP2() const { return rop2_; }

  // The current position, in logical units: LineTo draws from it and moves it, and it stays
  // where it is when pens change.
  CPoint MoveTo(int x, int y);
  CPoint GetCurrentPosition() const { return position_; }
  bool LineTo(int x, int y);
  bool Polyline(const CPoint* points, int count);
  bool Polygon(const CPoint* points, int count);
  bool Rectangle(int left, int top, int right, int bottom);
  bool RoundRect(int left, int top, int right, int bottom, int cornerWidth, int cornerHeight);
  bool Ellipse(int left, int top, int right, int bottom);
  // Curves of the ellipse in the box, from the ray through the start point to the ray through
  // the end point, counter-clockwise as seen on the device.
  bool Arc(int left, int top, int right, int bottom, int startX, int startY, int endX,
           int endY);
  bool Chord(int left, int top, int right, int bottom, int startX, int startY, int endX,
             int endY);
  // Sets one pixel whatever the raster operation; returns the colour set.
  COLORREF SetPixel(int x, int y, COLORREF colour);
  // Fills the logical rectangle at (x, y) of that signed size with colour, whatever the raster
  // operation, the pen and the brush; the edges at x + width and y + height are left out.
  void FillSolidRect(int x, int y, int width, int height, COLORREF colour);
  // Fills the rectangle that FillSolidRect would fill with brush (a hollow one fills nothing),
  // whatever the raster operation and the pen.
  void FillRect(const CRect& rect, CBrush* brush);
  // A frame one device pixel wide just inside the rectangle that FillSolidRect would fill: its
  // top row and left column in topLeft, its bottom row and right column in bottomRight (a
  // raised frame with a light topLeft), whatever the raster operation.
  void Draw3dRect(int x, int y, int width, int height, COLORREF topLeft, COLORREF bottomRight);

  // Text. The context starts with the stock SYSTEM_FONT and black text. Text ignores the raster
  // operation; with the OPAQUE background mode its cells take the background colour.
  CFont* SelectObject(CFont* font);
  CFont* GetCurrentFont() const { return font_; }
  COLORREF SetTextColor(COLORREF colour);
  COLORREF GetTextColor() const { return textColour_; }
  // The selected font's measures; a height that comes to less than a pixel on the device is
  // drawn and measured one pixel high.
  bool GetTextMetrics(TEXTMETRIC* metrics) const;
  // text's width and the font's cell height, unturned, in logical units.
  CSize GetTextExtent(std::string_view text) const;
  // text with the top-left of its cell at (x, y), turned about that point by the escapement.
  bool TextOut(int x, int y, std::string_view text);
  // TextOut with the options ETO_OPAQUE and ETO_CLIPPED, which work on rect (ignored without
  // either option; both are ignored without rect).
  bool ExtTextOut(int x, int y, unsigned options, const CRect* rect, std::string_view text);
  // text in the rectangle from its top-left, line under line (CR LF, CR and LF end lines),
  // unturned and cut at the rectangle (not with DT_NOCLIP), broken between words with
  // DT_WORDBREAK, or only measured with DT_CALCRECT. Returns the
  // height of the lines in logical units. DCDrawText.cpp.
  int DrawText(std::string_view text, const CRect& rect, unsigned format);
  // The selected font as this device realises it.
  DeviceFont GetDeviceFont() const;

  // The box of what drawing may change, in device pixels: a paint pass sets it to the box of
  // the area it paints; a bitmap's context starts with the whole bitmap, any other with none.
  // The context does not stop drawing outside it: a window's back buffer keeps its pixels
  // outside the area of a pass.
  void SetDeviceClipBox(const CRect& box) { clipBox_ = box; }
  const CRect& GetDeviceClipBox() const { return clipBox_; }
  // The same box in logical units (its corners converted); all 0 when the box is empty.
  CRect GetClipBox() const;
  // Whether any part of the logical rectangle (its corners in either order) lies inside the
  // device clip box. Every backend keeps that box: a paint pass's area, a bitmap's or a page's
  // whole surface, a metafile's unlimited one.
  bool RectVisible(const CRect& rect) const;

  // The view whose window this context draws into; null for bitmaps, printers and files.
  IDocumentView* GetOwnerView() const { return ownerView_; }
  void SetOwnerView(IDocumentView* view) { ownerView_ = view; }

  // A size of device pixels in logical units, and back; both answer magnitudes.
  CSize DPtoLP(CSize size) const;
  CSize LPtoDP(CSize size) const;
  // The current pen's width in device pixels: 1 for a cosmetic pen, at least 1 otherwise.
  int GetDevicePenWidth() const;

  // The device's own measures, for a context that records for this one (a metafile made with a
  // window's context as its reference).
  DeviceTextMetrics MeasureOnDevice(const DeviceFont& font) const { return MeasureFont(font); }
  int MeasureOnDevice(const DeviceFont& font, std::string_view text) const {
    return MeasureText(font, text);
  }

 protected:
  CDC(int dotsPerInchX, int dotsPerInchY);

  // The backend's half of StretchDIBits: dib is drawable and the source lies inside it.
  virtual void DrawStretchedDib(const DeviceStretch& destination, const DibSourceRect& source,
                                const DibView& dib) = 0;
  virtual void DrawFigure(const DeviceFigure& figure) = 0;
  virtual void DrawPixel(CPoint at, COLORREF colour) = 0;
  // Device pixels from min(a, b) up to max(a, b) - 1 on each axis, in colour; never called
  // for an empty box.
  virtual void FillDeviceRect(CPoint a, CPoint b, COLORREF colour) = 0;
  virtual DeviceTextMetrics MeasureFont(const DeviceFont& font) const = 0;
  // The advance of text in font along its line, in device pixels.
  virtual int MeasureText(const DeviceFont& font, std::string_view text) const = 0;
  virtual void DrawDeviceText(const DeviceText& text) = 0;

 private:
  bool Figure(DeviceFigure::Kind kind, std::span<const CPoint> logical, CSize corner = {});
  // FillDeviceRect for a box that may be empty.
  void FillBox(CPoint a, CPoint b, COLORREF colour);

  int dotsPerInchX_;
  int dotsPerInchY_;
  int mapMode_ = MM_TEXT;
  CPoint windowOrg_;
  CPoint viewportOrg_;
  int stretchMode_ = BLACKONWHITE;
  CPalette* palette_ = nullptr;
  CPen* pen_ = GetStockPen(BLACK_PEN);
  CBrush* brush_ = GetStockBrush(WHITE_BRUSH);
  int bkMode_ = OPAQUE;
  COLORREF bkColour_ = 0xFFFFFF;
  int rop2_ = R2_COPYPEN;
  CFont* font_ = GetStockFont(SYSTEM_FONT);
  COLORREF textColour_ = 0;
  CPoint position_;
  IDocumentView* ownerView_ = nullptr;
  CRect clipBox_;
  bool lineContinues_ = false;   // the last thing drawn was a line ending at position_
  std::vector<CPoint> devicePoints_;
};

}  // namespace zarn
