// Figures, bitmaps and text drawn with a QPainter on the printer. The printer has no pixels to
// read back, so the raster operations that invert are drawn as copies.
#include "platform/qt/PrinterDC.h"

#include <QImage>
#include <QPageLayout>
#include <QPainterPath>
#include <QPolygon>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/DibFormat.h"
#include "platform/ScreenScale.h"
#include "platform/qt/QtColour.h"
#include "platform/qt/QtFonts.h"

namespace zarn {
namespace {

Qt::PenStyle PenStyle(int style) {
  switch (style) {
    case PS_DASH: return Qt::DashLine;
    case PS_DOT: return Qt::DotLine;
    case PS_DASHDOT: return Qt::DashDotLine;
    case PS_NULL: return Qt::NoPen;
    default: return Qt::SolidLine;
  }
}

Qt::BrushStyle HatchStyle(int hatch) {
  switch (hatch) {
    case HS_HORIZONTAL: return Qt::HorPattern;
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
  }
}

QBrush Brush(const CBrush* brush) {
  if (brush == nullptr) return Qt::NoBrush;
  switch (brush->GetKind()) {
    case CBrush::Kind::kSolid: return QBrush(ToQColor(brush->GetColour()));
    case CBrush::Kind::kHatched:
      return QBrush(ToQColor(brush->GetColour()), HatchStyle(brush->GetHatch()));
    case CBrush::Kind::kPattern: {
      const int width = brush->GetPatternWidth(), height = brush->GetPatternHeight();
      const std::vector<std::uint32_t>& pattern = brush->GetPattern();
      if (width <= 0 || height <= 0 ||
          pattern.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        return Qt::NoBrush;
      }
      QImage tile(width, height, QImage::Format_RGB32);
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
          tile.setPixel(x, y, pattern[static_cast<std::size_t>(y) * width + x] | 0xFF000000u);
      }
      return QBrush(tile);
    }
    case CBrush::Kind::kHollow: break;
  }
  return Qt::NoBrush;
}

// Qt's own patterns count a one-pixel pen's dashes in device dots, which at a printer's
// resolution run together into a solid line; the screen's patterns, scaled to the printer's dots,
// print each dash as long as the screen shows it.
void SetScreenDashes(QPen& pen, int style, int dotsPerInch) {
  const std::span<const int> pattern = ScreenDashPattern(style);
  if (pattern.empty()) return;
  int screenDotsPerInch = GetScreenScale().pixelsPerInchX;
  if (screenDotsPerInch <= 0) screenDotsPerInch = kDefaultDotsPerInch;
  QList<qreal> dashes;
  for (int length : pattern)
    dashes << static_cast<qreal>(length) * dotsPerInch / screenDotsPerInch;
  pen.setDashPattern(dashes);
}

// The device's exclusive far edges as a Qt rectangle from two corners.
QRect BoxOf(CPoint a, CPoint b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  return QRect(left, top, std::max(a.x, b.x) - left, std::max(a.y, b.y) - top);
}

// The angle of the ray from the box's centre through point, in Qt's sixteenths of a degree
// (counter-clockwise on the device).
int RayAngle(const QRect& box, CPoint point) {
  const double dx = point.x - (box.left() + box.width() / 2.0);
  const double dy = (box.top() + box.height() / 2.0) - point.y;
  return static_cast<int>(std::lround(std::atan2(dy, dx) * 180.0 / M_PI * 16.0));
}

// From start counter-clockwise to end, a full turn when they meet.
int SweepAngle(int start, int end) {
  int sweep = end - start;
  while (sweep <= 0) sweep += 360 * 16;
  return sweep;
}

}  // namespace

CPrinterDC::CPrinterDC(QPrinter& printer)
    : CDC(printer.resolution(), printer.resolution()), printer_(printer) {
  painter_.begin(&printer_);
  SetDeviceClipBox({0, 0, printer_.width(), printer_.height()});
}

CPrinterDC::~CPrinterDC() {
  if (painter_.isActive()) painter_.end();
}

CRect CPrinterDC::GetPrintableRect() const {
  const QRectF area = printer_.pageLayout().paintRect(QPageLayout::Millimeter);
  return {0, 0, static_cast<int>(area.width() * 10.0), static_cast<int>(area.height() * 10.0)};
}

bool CPrinterDC::NewPage() { return printer_.newPage(); }

void CPrinterDC::UsePenAndBrush() {
  const CPen* pen = GetCurrentPen();
  if (pen == nullptr || pen->GetStyle() == PS_NULL) {
    painter_.setPen(Qt::NoPen);
  } else {
    QPen qtPen(ToQColor(pen->GetColour()));
    // A one-pixel pen stays one pixel wherever the page is shown: at a printer's resolution a
    // pen of one printer dot all but vanishes in a preview or a viewer's shrunk page.
    const int width = GetDevicePenWidth();
    qtPen.setWidth(width <= 1 ? 0 : width);
    qtPen.setStyle(PenStyle(pen->GetStyle()));
    if (width <= 1) SetScreenDashes(qtPen, pen->GetStyle(), printer_.resolution());
    qtPen.setCapStyle(Qt::FlatCap);
    qtPen.setJoinStyle(Qt::MiterJoin);
    painter_.setPen(qtPen);
  }
  painter_.setBrush(Brush(GetCurrentBrush()));
  painter_.setBackgroundMode(GetBkMode() == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
  painter_.setBackground(ToQColor(GetBkColor()));
}

void CPrinterDC::DrawFigure(const DeviceFigure& figure) {
  if (!painter_.isActive() || figure.points.empty()) return;
  UsePenAndBrush();
  QPolygon polygon;
  for (const CPoint& point : figure.points) polygon << QPoint(point.x, point.y);
  const auto& p = figure.points;
  switch (figure.kind) {
    case DeviceFigure::Kind::kLine:
    case DeviceFigure::Kind::kPolyline:
      painter_.drawPolyline(polygon);
      break;
    case DeviceFigure::Kind::kPolygon:
      painter_.drawPolygon(polygon, Qt::OddEvenFill);
      break;
    case DeviceFigure::Kind::kRectangle:
      if (p.size() >= 2) painter_.drawRect(BoxOf(p[0], p[1]).adjusted(0, 0, -1, -1));
      break;
    case DeviceFigure::Kind::kRoundRect:
      if (p.size() >= 2) {
        painter_.drawRoundedRect(BoxOf(p[0], p[1]).adjusted(0, 0, -1, -1), figure.corner.cx / 2.0,
                                 figure.corner.cy / 2.0);
      }
      break;
    case DeviceFigure::Kind::kEllipse:
      if (p.size() >= 2) painter_.drawEllipse(BoxOf(p[0], p[1]).adjusted(0, 0, -1, -1));
      break;
    case DeviceFigure::Kind::kArc:
    case DeviceFigure::Kind::kChord:
      if (p.size() >= 4) {
        const QRect box = BoxOf(p[0], p[1]).adjusted(0, 0, -1, -1);
        const int start = RayAngle(box, p[2]);
        const int sweep = SweepAngle(start, RayAngle(box, p[3]));
        if (figure.kind == DeviceFigure::Kind::kArc)
          painter_.drawArc(box, start, sweep);
        else
          painter_.drawChord(box, start, sweep);
      }
      break;
  }
}

void CPrinterDC::DrawPixel(CPoint at, COLORREF colour) {
  if (painter_.isActive()) painter_.fillRect(at.x, at.y, 1, 1, ToQColor(colour));
}

void CPrinterDC::FillDeviceRect(CPoint a, CPoint b, COLORREF colour) {
  if (painter_.isActive()) painter_.fillRect(BoxOf(a, b), ToQColor(colour));
}

void CPrinterDC::DrawStretchedDib(const DeviceStretch& destination, const DibSourceRect& source,
                                  const DibView& dib) {
  if (!painter_.isActive() || source.width <= 0 || source.height <= 0) return;
  QImage picture(source.width, source.height, QImage::Format_RGB32);
  if (picture.isNull()) return;
  const int dibRows = std::abs(dib.header->biHeight);
  // The source rectangle's top row counted from the picture's top.
  const int top = dib.header->biHeight > 0 ? dibRows - (source.y + source.height) : source.y;
  std::vector<std::uint32_t> line(static_cast<std::size_t>(dib.header->biWidth));
  for (int row = 0; row < source.height; ++row) {
    DecodeDibRow(dib, top + row, line.data());
    auto* out = reinterpret_cast<QRgb*>(picture.scanLine(row));
    for (int column = 0; column < source.width; ++column)
      out[column] = line[static_cast<std::size_t>(source.x + column)] | 0xFF000000u;
  }
  // A negative extent mirrors the picture on that axis.
  picture = picture.mirrored(destination.extent.cx < 0, destination.extent.cy < 0);
  const QRect target = BoxOf(destination.origin, {destination.origin.x + destination.extent.cx,
                                                  destination.origin.y + destination.extent.cy});
  painter_.drawImage(target, picture);
}

DeviceTextMetrics CPrinterDC::MeasureFont(const DeviceFont& font) const {
  return ScreenFontMetrics(font, &printer_);
}

int CPrinterDC::MeasureText(const DeviceFont& font, std::string_view text) const {
  return ScreenTextWidth(font, text, &printer_);
}

void CPrinterDC::DrawDeviceText(const DeviceText& text) {
  if (painter_.isActive()) PaintDeviceText(painter_, text, &printer_);
}

}  // namespace zarn
