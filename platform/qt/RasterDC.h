// CRasterDC: the device context over a QImage, the back buffer that views and exports draw
// into, so that pixels stay put between passes and inverting drawing is exact.
#pragma once

#include <QImage>
#include <memory>

#include "platform/DC.h"
#include "platform/qt/Rasteriser.h"

namespace zarn {

class CRasterDC : public CDC {
 public:
  // target (Format_RGB32 or Format_ARGB32) must outlive the context.
  explicit CRasterDC(QImage& target, int dotsPerInch = kDefaultDotsPerInch);

 protected:
  // Nearest source pixel for each destination pixel: the colour-on-colour stretch.
  void DrawStretchedDib(const DeviceStretch& destination, const DibSourceRect& source,
                        const DibView& dib) override;
  void DrawFigure(const DeviceFigure& figure) override;
  void DrawPixel(CPoint at, COLORREF colour) override;
  void FillDeviceRect(CPoint a, CPoint b, COLORREF colour) override;
  DeviceTextMetrics MeasureFont(const DeviceFont& font) const override;
  int MeasureText(const DeviceFont& font, std::string_view text) const override;
  void DrawDeviceText(const DeviceText& text) override;

 private:
  QImage& target_;
  CRasteriser rasteriser_;
};

class CBitmap;

// The memory context of the raster backend (the factory that MemoryDC.h registers): a context
// over an image of the section's size whose pixels go into the section's bits when it is
// destroyed; 24 and 32 bits per pixel, at the screen's resolution.
std::unique_ptr<CDC> CreateRasterMemoryDC(CBitmap& section);

}  // namespace zarn
