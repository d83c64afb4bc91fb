// CDC: the device context that the core draws on. Every backend shares one integer mapping
// from logical to device units, so a figure lands on the same pixels wherever it is drawn.
#pragma once

#include <cstdint>
#include <span>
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
  // A stock pen or brush (GetStockPen, GetStockBrush); null for an unknown index.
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

  // The view whose window this context draws into; null for bitmaps, printers and files.
  IDocumentView* GetOwnerView() const { return ownerView_; }
  void SetOwnerView(IDocumentView* view) { ownerView_ = view; }

  // A size of device pixels in logical units, and back; both answer magnitudes.
  CSize DPtoLP(CSize size) const;
  CSize LPtoDP(CSize size) const;
  // The current pen's width in device pixels: 1 for a cosmetic pen, at least 1 otherwise.
  int GetDevicePenWidth() const;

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

 private:
  bool Figure(DeviceFigure::Kind kind, std::span<const CPoint> logical, CSize corner = {});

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
  CPoint position_;
  IDocumentView* ownerView_ = nullptr;
  bool lineContinues_ = false;   // the last thing drawn was a line ending at position_
  std::vector<CPoint> devicePoints_;
};

}  // namespace zarn
