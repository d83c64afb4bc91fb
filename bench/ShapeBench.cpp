// 5,000 shapes of mixed kinds drawn through the raster device context, against QPainter drawing
// the same figures (recorded once in device pixels) straight onto a QImage, without
// antialiasing. The anchor is QPainter; the ratio is the cost of our layer and its rasteriser.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include "TimingReporter.h"
#include "diagram/Shape.h"
#include "platform/qt/RasterDC.h"
#include "support/RecordingDC.h"

namespace zarn::bench {
namespace {

// Two benchmarks draw one shared scene. RasterBackend sends its shapes through CRasterDC in each
// iteration, while StraightQPainter replays figures that a RecordingDC captured from the same
// scene, so its timed loop holds no shape code. Scene and figures are built on first use, ahead of
// the loops, and then reused. RatioReporter finally looks up both times by their registered names
// and prints the quotient.
constexpr int kShapes = 5000;
constexpr int kWidth = 1600, kHeight = 1200;

// One shape per kind, drawn in turn over a 1600 by 1200 pixel diagram at 96 dots per inch.
struct Scene {
  std::vector<std::unique_ptr<CShape>> shapes;
  std::vector<CShapeDrawAttrs> boxes;

  Scene() {
    const int styles[] = {SHAPE_SOLID, SHAPE_SOLID | SHAPE_FILL, SHAPE_DASH | SHAPE_FILL | SHAPE_C_HATCH,
                          SHAPE_DOT, SHAPE_FILL};
    for (int kind = RECT1; kind <= NOTE; ++kind) {
      shapes.push_back(std::make_unique<CShape>("S" + std::to_string(kind), 1));
      shapes.back()->AddSubShape(new CSubShape(kind, 0, 0, 0, 0));
    }
    // The fixed seed and plain remainders, instead of a library distribution, give the same boxes
    // in every run. Adding or reordering a call to random() changes all the later ones.
    std::mt19937 random(5000);
    for (int i = 0; i < kShapes; ++i) {
      CShapeDrawAttrs box;
      // Units are tenths of a millimetre with y pointing up, hence the negative tops and bottoms
      // below them. The furthest corner, 4248 by 3248 units, comes to about 1606 by 1228 pixels,
      // just past the image.
      box.left = static_cast<int>(random() % 4000);
      box.top = -static_cast<int>(random() % 3000);
      box.right = box.left + 50 + static_cast<int>(random() % 200);
      box.bottom = box.top - 50 - static_cast<int>(random() % 200);
      box.style = styles[i % 5];
      box.fill = random() & 0xFFFFFF;
      box.line = random() & 0xFFFFFF;
      boxes.push_back(box);
    }
  }

  void Draw(CDC& dc) const {
    dc.SetMapMode(MM_LOMETRIC);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      // The scene is const and shared, so the device context goes into a copy of the attributes.
      CShapeDrawAttrs attrs = boxes[i];
      attrs.dc = &dc;
      shapes[i % shapes.size()]->Draw(attrs);
    }
  }
};

const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

QColor ToQColor(COLORREF colour) {
  // A COLORREF keeps red in its low byte: 0xFF8000 becomes red 0, green 128, blue 255.
  return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

QPen ToQPen(const CPen& pen) {
  if (pen.GetStyle() == PS_NULL) return Qt::NoPen;
  QPen made(ToQColor(pen.GetColour()));
  // Width 0 is a cosmetic pen, one pixel wide under any transform; the recorded pen's own width is
  // not read.
  made.setWidth(0);
  switch (pen.GetStyle()) {
    case PS_DASH: made.setStyle(Qt::DashLine); break;
    case PS_DOT: made.setStyle(Qt::DotLine); break;
    case PS_DASHDOT: made.setStyle(Qt::DashDotLine); break;
    default: break;
  }
  return made;
}

QBrush ToQBrush(const CBrush& brush) {
  switch (brush.GetKind()) {
    case CBrush::Kind::kSolid: return QBrush(ToQColor(brush.GetColour()));
    // Every hatched brush becomes the same cross pattern, whatever its hatch style.
    case CBrush::Kind::kHatched: return QBrush(ToQColor(brush.GetColour()), Qt::CrossPattern);
    default: return Qt::NoBrush;
  }
}

// QPainter's angles: sixteenths of a degree, counter-clockwise on the device.
int Angle16(const QRect& box, CPoint point) {
  // Device y grows downwards, so the y difference is taken in reverse. With the centre at (10,
  // 10), the point (10, 0) gives 90 degrees, returned as 1440.
  const double angle = std::atan2(box.center().y() - point.y, point.x - box.center().x());
  return static_cast<int>(std::lround(angle * 180 / std::numbers::pi * 16));
}

// The scene's figures once, in device pixels with their pens and brushes.
const std::vector<testing::RecordedFigure>& Figures() {
  static const std::vector<testing::RecordedFigure> figures = [] {
    testing::RecordingDC dc;
    TheScene().Draw(dc);
    return dc.figures;
  }();
  return figures;
}

void Replay(QPainter& painter, const testing::RecordedFigure& figure) {
  using Kind = DeviceFigure::Kind;
  painter.setPen(ToQPen(figure.pen));
  painter.setBrush(ToQBrush(figure.brush));
  const auto& p = figure.points;
  QPolygon polygon;
  for (const CPoint& point : p) polygon << QPoint(point.x, point.y);
  // The second corner is exclusive, but a QRect built from two points includes both, hence the
  // subtraction: (10, 10) and (20, 20) give a width of 10.
  const QRect box = p.size() >= 2 ? QRect(QPoint(p[0].x, p[0].y), QPoint(p[1].x - 1, p[1].y - 1)).normalized()
                                  : QRect();
  switch (figure.kind) {
    case Kind::kLine: painter.drawLine(polygon[0], polygon[1]); break;
    case Kind::kPolyline: painter.drawPolyline(polygon); break;
    case Kind::kPolygon: painter.drawPolygon(polygon, Qt::OddEvenFill); break;
    case Kind::kRectangle: painter.drawRect(box); break;
    case Kind::kRoundRect:
      // The recorded corner is the full size of the rounding ellipse and Qt wants radii, so 16
      // becomes 8.
      painter.drawRoundedRect(box, figure.corner.cx / 2.0, figure.corner.cy / 2.0);
      break;
    case Kind::kEllipse: painter.drawEllipse(box); break;
    case Kind::kArc:
    case Kind::kChord: {
      // Arcs and chords need four points: two box corners, then the start and the end.
      const int start = Angle16(box, p[2]);
      int span = Angle16(box, p[3]) - start;
      // The sweep must run counter-clockwise. From 1440 to 0 the difference is -1440, which
      // becomes 4320, or 270 degrees; equal ends give the whole ellipse.
      if (span <= 0) span += 360 * 16;
      if (figure.kind == Kind::kArc) {
        painter.drawArc(box, start, span);
      } else {
        painter.drawChord(box, start, span);
      }
      break;
    }
  }
}

void RasterBackend(benchmark::State& state) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  const Scene& scene = TheScene();
  for (auto _ : state) {
    // Clearing the image and setting up the drawing object are timed in both benchmarks, so
    // neither side gains from them.
    image.fill(Qt::white);
    CRasterDC dc(image);
    scene.Draw(dc);
    benchmark::DoNotOptimize(image.constBits());
  }
}

void StraightQPainter(benchmark::State& state) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  const auto& figures = Figures();
  for (auto _ : state) {
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const auto& figure : figures) Replay(painter, figure);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

class RatioReporter : public TimingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double ours = Seconds("RasterBackend"), anchor = Seconds("StraightQPainter");
    // Seconds returns 0 for a benchmark that did not run, for instance one filtered out on the
    // command line; then no ratio is printed.
    if (ours <= 0 || anchor <= 0) return;
    std::printf("\n%d shapes (%zu figures); anchor: QPainter straight onto the image\n", kShapes,
                Figures().size());
    std::printf("%-20s %10.2f ms\n%-20s %10.2f ms\n%-20s %10.2f\n", "raster backend",
                ours * 1e3, "QPainter", anchor * 1e3, "backend / QPainter", ours / anchor);
  }
};

}  // namespace
}  // namespace zarn::bench

int main(int argc, char** argv) {
  using namespace zarn::bench;
  // This name and the next must match the strings looked up in RatioReporter::Finalize, or the
  // ratio is silently left out.
  benchmark::RegisterBenchmark("RasterBackend", RasterBackend)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("StraightQPainter", StraightQPainter)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
