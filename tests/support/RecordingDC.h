// A device context for core tests: it keeps every primitive it was asked to draw, in device
// units after the shared mapping, with the state that was set when it was drawn.
#pragma once

#include <vector>

#include "platform/DC.h"

namespace zarn::testing {

struct RecordedStretch {
  DeviceStretch destination;
  DibSourceRect source;
  DibView dib;
  int stretchMode;
  const CPalette* palette;
};

// The pen and brush are copied: the drawing code may delete its own once they are deselected.
struct RecordedFigure {
  DeviceFigure::Kind kind;
  std::vector<CPoint> points;
  CSize corner;
  bool continuesLine;
  CPen pen;
  CBrush brush;
  bool stockPen;    // the pen was one of the stock pens
  bool stockBrush;  // the brush was one of the stock brushes
  int bkMode;
  COLORREF bkColour;
  int rop2;
};

// A FillSolidRect in device pixels: two opposite corners as the mapping gave them.
struct RecordedFill {
  CPoint from;
  CPoint to;
  COLORREF colour;
};

struct RecordedPixel {
  CPoint at;
  COLORREF colour;
};

class RecordingDC final : public CDC {
 public:
  explicit RecordingDC(int dotsPerInch = kDefaultDotsPerInch) : CDC(dotsPerInch, dotsPerInch) {}

  std::vector<RecordedStretch> stretches;
  std::vector<RecordedFigure> figures;
  std::vector<RecordedPixel> pixels;
  std::vector<RecordedFill> fills;

 protected:
  void DrawStretchedDib(const DeviceStretch& destination, const DibSourceRect& source,
                        const DibView& dib) override {
    stretches.push_back({destination, source, dib, GetStretchBltMode(), GetCurrentPalette()});
  }

  void DrawFigure(const DeviceFigure& figure) override {
    CPen* pen = GetCurrentPen();
    CBrush* brush = GetCurrentBrush();
    figures.push_back({figure.kind,
                       {figure.points.begin(), figure.points.end()},
                       figure.corner,
                       figure.continuesLine,
                       *pen,
                       *brush,
                       pen == GetStockPen(BLACK_PEN) || pen == GetStockPen(NULL_PEN),
                       brush == GetStockBrush(WHITE_BRUSH) ||
                           brush == GetStockBrush(LTGRAY_BRUSH) ||
                           brush == GetStockBrush(HOLLOW_BRUSH),
                       GetBkMode(),
                       GetBkColor(),
                       GetROP2()});
  }

  void DrawPixel(CPoint at, COLORREF colour) override { pixels.push_back({at, colour}); }
  void FillDeviceRect(CPoint a, CPoint b, COLORREF colour) override {
    fills.push_back({a, b, colour});
  }
};

}  // namespace zarn::testing
