// CDC: the device context that the core draws on. Every backend shares one integer mapping
// from logical to device units, so a figure lands on the same pixels wherever it is drawn.
#pragma once

#include <cstdint>

#include "platform/Bitmap.h"
#include "platform/DibFormat.h"

namespace zarn {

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

// Device capabilities that callers ask for.
enum : int { LOGPIXELSX = 88, LOGPIXELSY = 90 };

// The resolution of a device that knows none better (a display without a screen).
inline constexpr int kDefaultDotsPerInch = 96;

// A destination in device pixels whose extents keep their sign: a negative one mirrors.
struct DeviceStretch {
  CPoint origin;
  CSize extent;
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

 protected:
  CDC(int dotsPerInchX, int dotsPerInchY);

  // The backend's half of StretchDIBits: dib is drawable and the source lies inside it.
  virtual void DrawStretchedDib(const DeviceStretch& destination, const DibSourceRect& source,
                                const DibView& dib) = 0;

 private:
  int dotsPerInchX_;
  int dotsPerInchY_;
  int mapMode_ = MM_TEXT;
  CPoint windowOrg_;
  CPoint viewportOrg_;
  int stretchMode_ = BLACKONWHITE;
  CPalette* palette_ = nullptr;
};

}  // namespace zarn
