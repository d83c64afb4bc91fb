// The raster backend's own rasteriser: figures in device pixels onto a QImage, without
// antialiasing; in NOT-XOR every pixel of a figure is touched once, so that a figure drawn twice
// leaves the pixels exactly as they were.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <QImage>

#include "platform/DC.h"

namespace zarn {

// What a figure is drawn with, as the device context holds it.
struct RasterState {
  const CPen* pen = nullptr;
  int penWidth = 1;  // in device pixels
  const CBrush* brush = nullptr;
  int bkMode = OPAQUE;
  COLORREF bkColour = 0xFFFFFF;
  int rop2 = R2_COPYPEN;
};

// Coordinates may lie anywhere in the 32-bit range: the work is bounded by the image, never by
// the size of the figure.
class CRasteriser {
 public:
  explicit CRasteriser(QImage& target) : target_(target) {}

  void Draw(const DeviceFigure& figure, const RasterState& state);
  void SetPixel(CPoint at, COLORREF colour);
  // Columns min(a.x, b.x) to max(a.x, b.x) - 1 and the rows likewise, set to colour.
  void FillRect(CPoint a, CPoint b, COLORREF colour);

 private:
  struct Span {
    std::int64_t first = 1;
    std::int64_t last = 0;
    bool IsEmpty() const { return first > last; }
  };
  struct Ellipse {
    double cx = 0, cy = 0, rx = 0, ry = 0;
  };
  class RegionShape;

  // Sets up the figure's pixel marks over its box (grown by the pen) within the image; false
  // when nothing of it can be seen.
  bool BeginMask(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom);
  void MarkPen(std::int64_t x, std::int64_t y, std::int64_t dashPosition);
  void MarkFill(std::int64_t row, Span span);
  // A plain pen's pixels from first to last of image row y, those inside the mask's box.
  void PenRun(std::int64_t y, std::int64_t first, std::int64_t last);
  // Widens the marked columns of a mask row.
  void NoteMarked(std::int64_t row, std::int64_t first, std::int64_t last);
  void StrokeLine(CPoint from, CPoint to);
  void StrokePath(const CPoint* points, std::size_t count, bool closed);
  void FillPolygon(const CPoint* points, std::size_t count);
  // Outline and fill of a convex figure given by its rows; an arc outlines only its curve.
  void DrawRegion(const RegionShape& shape, bool outline, bool fill);
  void Apply();

  bool DashOn(std::int64_t position) const;
  // Columns first to last of image row y in the brush, over what is there.
  void FillRow(std::int64_t y, std::int64_t first, std::int64_t last, bool invert);
  QRgb* PixelRow(std::int64_t y) const { return pixels_ + static_cast<std::size_t>(y) * stride_; }

  QImage& target_;
  RasterState state_;
  // Copying with no background-coloured gaps: a pixel ends in its pen's colour where the pen
  // marks it and its brush's elsewhere whatever the order, so the fill and then the pen go
  // straight into the image. Inverting and opaque gaps need every mark first.
  bool direct_ = false;
  QRgb* pixels_ = nullptr;
  std::size_t stride_ = 0;  // in pixels
  std::uint32_t penColour_ = 0;
  bool solidBrush_ = false;
  std::uint32_t brushColour_ = 0;  // a solid brush's
  bool plainPen_ = false;  // direct, one pixel wide and solid: its pixels go in as they are met
  std::vector<double> crossings_;  // a polygon row's edge crossings, kept to save allocations
  std::int64_t dashPhase_ = 0;  // carried along connected lines
  std::span<const int> dashPattern_;  // the pen's dashes; empty for a solid line
  std::int64_t dashLength_ = 0;
  std::vector<std::uint8_t> mask_;
  std::vector<Span> marked_;  // the columns of each mask row that hold marks, so Apply skips the rest
  std::int64_t maskLeft_ = 0, maskTop_ = 0, maskWidth_ = 0, maskHeight_ = 0;
};

}  // namespace zarn
