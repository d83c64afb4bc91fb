// Stretching bitmaps and writing text into a QImage.
#include "platform/qt/RasterDC.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/ScreenScale.h"
#include "platform/qt/QtFonts.h"

namespace zarn {
namespace {

// The source index that the k-th of n destination pixels takes from a span of m, sampled at
// the pixel's centre.
int SourceIndex(std::int64_t k, std::int64_t n, std::int64_t m) {
  // The result stays below m while k is below n: with n 4 and m 2, k from 0 to 3 gives 0, 0, 1, 1.
  return static_cast<int>((2 * k + 1) * m / (2 * n));
}

// Device coordinate of the k-th pixel counted from the origin side of a signed extent.
std::int64_t DevicePixel(int origin, int extent, std::int64_t k) {
  // A negative extent runs back from the pixel before the origin: origin 10 and extent -3 give 9,
  // 8, 7.
  return extent > 0 ? origin + k : std::int64_t{origin} - 1 - k;
}

// The k of a signed extent's pixels that fall inside [0, size): [first, last).
void VisibleRange(int origin, int extent, std::int64_t count, int size, std::int64_t& first,
                  std::int64_t& last) {
  // Solves DevicePixel for k: origin -5, count 20 and size 10 give [5, 15), which are pixels 0 to
  // 9.
  if (extent > 0) {
    first = std::max<std::int64_t>(0, -std::int64_t{origin});
    last = std::min<std::int64_t>(count, std::int64_t{size} - origin);
  } else {
    first = std::max<std::int64_t>(0, std::int64_t{origin} - size);
    last = std::min<std::int64_t>(count, origin);
  }
}

}  // namespace

CRasterDC::CRasterDC(QImage& target, int dotsPerInch)
    : CDC(dotsPerInch, dotsPerInch), target_(target), rasteriser_(target) {
  SetDeviceClipBox({0, 0, target.width(), target.height()});
}

void CRasterDC::DrawFigure(const DeviceFigure& figure) {
  // The selections are read afresh for each figure; the dash phase between joined lines stays in
  // the rasteriser.
  RasterState state;
  state.pen = GetCurrentPen();
  state.penWidth = GetDevicePenWidth();
  state.brush = GetCurrentBrush();
  state.bkMode = GetBkMode();
  state.bkColour = GetBkColor();
  state.rop2 = GetROP2();
  rasteriser_.Draw(figure, state);
}

void CRasterDC::DrawPixel(CPoint at, COLORREF colour) { rasteriser_.SetPixel(at, colour); }

void CRasterDC::FillDeviceRect(CPoint a, CPoint b, COLORREF colour) {
  rasteriser_.FillRect(a, b, colour);
}

void CRasterDC::DrawStretchedDib(const DeviceStretch& destination, const DibSourceRect& source,
                                 const DibView& dib) {
  // Widened first, as the most negative int has no positive counterpart.
  const std::int64_t columns = std::llabs(static_cast<long long>(destination.extent.cx));
  const std::int64_t rows = std::llabs(static_cast<long long>(destination.extent.cy));
  // A negative biHeight marks rows stored top-down. In a bottom-up picture of 10 rows, a source at
  // y 2 with height 3 starts at picture row 5.
  const int dibRows = static_cast<int>(std::llabs(static_cast<long long>(dib.header->biHeight)));
  // The source rectangle's top row counted from the picture's top.
  const int top = dib.header->biHeight > 0 ? dibRows - (source.y + source.height) : source.y;
  // Holds one whole decoded row, so the source columns must lie inside the picture; they are not
  // checked here.
  std::vector<std::uint32_t> line(static_cast<std::size_t>(dib.header->biWidth));
  std::int64_t firstRow, lastRow, firstColumn, lastColumn;
  // Clipping limits k, not the rectangle, so visible pixels sample as they would unclipped. A zero
  // extent gives an empty range, which keeps SourceIndex from dividing by zero.
  VisibleRange(destination.origin.y, destination.extent.cy, rows, target_.height(), firstRow,
               lastRow);
  VisibleRange(destination.origin.x, destination.extent.cx, columns, target_.width(),
               firstColumn, lastColumn);
  int decoded = -1;
  for (std::int64_t k = firstRow; k < lastRow; ++k) {
    const std::int64_t y = DevicePixel(destination.origin.y, destination.extent.cy, k);
    const int pictureRow = top + SourceIndex(k, rows, source.height);
    // Enlarging repeats a source row over several destination rows; it is decoded once.
    if (pictureRow != decoded) {
      DecodeDibRow(dib, pictureRow, line.data());
      decoded = pictureRow;
    }
    auto* out = reinterpret_cast<QRgb*>(target_.scanLine(static_cast<int>(y)));
    for (std::int64_t j = firstColumn; j < lastColumn; ++j) {
      const std::int64_t x = DevicePixel(destination.origin.x, destination.extent.cx, j);
      out[x] = line[static_cast<std::size_t>(source.x + SourceIndex(j, columns, source.width))];
    }
  }
}

DeviceTextMetrics CRasterDC::MeasureFont(const DeviceFont& font) const {
  return ScreenFontMetrics(font);
}

int CRasterDC::MeasureText(const DeviceFont& font, std::string_view text) const {
  return ScreenTextWidth(font, text);
}

void CRasterDC::DrawDeviceText(const DeviceText& text) {
  // The painter ends with this scope, before the rasteriser writes to the image again.
  QPainter painter(&target_);
  PaintDeviceText(painter, text, nullptr);
}

namespace {

// The image comes before the context that draws into it.
struct MemoryImage {
  QImage image;
};

// Bases are built in the order listed, so the image exists when CRasterDC takes its reference and
// is destroyed after it.
class CRasterMemoryDC final : private MemoryImage, public CRasterDC {
 public:
  CRasterMemoryDC(CBitmap& section, int dotsPerInch)
      : MemoryImage{QImage(section.GetWidth(), section.GetHeight(), QImage::Format_RGB32)},
        CRasterDC(image, dotsPerInch),
        section_(section) {
    // The section's earlier bits are not read in: whatever is left undrawn becomes white there.
    if (Ready()) image.fill(Qt::white);
  }
  // The section must outlive the context, since the drawing reaches its bits here.
  ~CRasterMemoryDC() override {
    if (Ready()) StoreInSection();
  }
  // False when the image could not be allocated.
  bool Ready() const { return !image.isNull(); }

 private:
  void StoreInSection() {
    const BITMAPINFOHEADER& header = section_.GetSectionInfo()->header;
    const int bytesPerPixel = header.biBitCount / 8;
    const std::uint64_t stride = DibStride(header.biWidth, header.biBitCount);
    unsigned char* bits = section_.GetDibBits();
    const int rows = image.height();
    for (int row = 0; row < rows; ++row) {
      // A bottom-up section stores the last row first: of 4 rows, image row 0 goes to stored row
      // 3.
      const int stored = header.biHeight > 0 ? rows - 1 - row : row;
      unsigned char* out = bits + static_cast<std::size_t>(stored) * stride;
      const auto* in = reinterpret_cast<const QRgb*>(image.constScanLine(row));
      for (int column = 0; column < image.width(); ++column, out += bytesPerPixel) {
        out[0] = static_cast<unsigned char>(qBlue(in[column]));
        out[1] = static_cast<unsigned char>(qGreen(in[column]));
        out[2] = static_cast<unsigned char>(qRed(in[column]));
        if (bytesPerPixel == 4) out[3] = 0;
      }
    }
  }

  CBitmap& section_;
};

}  // namespace

std::unique_ptr<CDC> CreateRasterMemoryDC(CBitmap& section) {
  const DibInfo* info = section.GetSectionInfo();
  // StoreInSection relies on these checks: it uses the header and bits without testing them and
  // writes whole bytes per channel.
  if (info == nullptr || info->header.biCompression != BI_RGB ||
      (info->header.biBitCount != 24 && info->header.biBitCount != 32) ||
      section.GetDibBits() == nullptr) {
    return nullptr;
  }
  int dotsPerInch = GetScreenScale().pixelsPerInchX;
  if (dotsPerInch <= 0) dotsPerInch = kDefaultDotsPerInch;
  auto dc = std::make_unique<CRasterMemoryDC>(section, dotsPerInch);
  // Destroying the context here leaves the section untouched, as the destructor stores nothing
  // without an image.
  if (!dc->Ready()) return nullptr;
  return dc;
}

}  // namespace zarn
