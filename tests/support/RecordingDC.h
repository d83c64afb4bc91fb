// A device context for core tests: it keeps every primitive it was asked to draw, in device
// units after the shared mapping, with the state that was set when it was drawn. Its fonts have
// fixed measures (RecordingDC::Metrics), so no test depends on the fonts installed.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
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

// A line of text: its cell's top-left and clip box in device pixels, with the font as the
// context gave it to the device and the colours of the moment.
struct RecordedText {
  CPoint origin;
  std::string text;
  DeviceFont font;
  COLORREF colour;
  bool opaque;
  COLORREF bkColour;
  bool clipped;
  CPoint clipFrom;
  CPoint clipTo;
};

class RecordingDC final : public CDC {
 public:
  explicit RecordingDC(int dotsPerInch = kDefaultDotsPerInch) : CDC(dotsPerInch, dotsPerInch) {}

  // The fixed measures of a font whose characters are e pixels high (a cell font of c pixels
  // has e = c * 4 / 5): ascent e, descent and internal leading e / 4, external leading e / 10,
  // every character e / 2 wide, the widest e.
  static DeviceTextMetrics Metrics(const DeviceFont& font) {
    const int em = font.cellHeight ? std::max(1, font.height * 4 / 5) : font.height;
    return DeviceTextMetrics{em + em / 4, em, em / 4, em / 10, em / 2, em};
  }

  std::vector<RecordedStretch> stretches;
  std::vector<RecordedFigure> figures;
  std::vector<RecordedPixel> pixels;
  std::vector<RecordedFill> fills;
  std::vector<RecordedText> texts;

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

  DeviceTextMetrics MeasureFont(const DeviceFont& font) const override { return Metrics(font); }
  int MeasureText(const DeviceFont& font, std::string_view text) const override {
    return static_cast<int>(text.size()) * Metrics(font).averageCharWidth;
  }
  void DrawDeviceText(const DeviceText& text) override {
    texts.push_back({text.origin, std::string(text.text), *text.font, text.colour, text.opaque,
                     text.bkColour, text.clipped, text.clipFrom, text.clipTo});
  }
};

}  // namespace zarn::testing
