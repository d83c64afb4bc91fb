// The diagram view's paint pass over a sheet of the diagram layer's test meta-model: 5,000
// boxes in a grid, 5,000 flows (each from a box to the next, with an arrowhead) and a label on
// every flow, all inside the picture at zoom 0.74 and about half of it at zoom 1. Anchor:
// QGraphicsView painting the same figures (rounded rectangles, lines, arrowheads and texts at
// the same scale) into an image of the view's size. Then one drag frame: the outlines of 100
// selected boxes and of their links erased and drawn at the next mouse position. Last, a
// window of an everyday size on a sheet of 250 boxes with their flows: Select All, a page of
// scrolling and a zoom step, each with the repaint that follows it.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include "TimingReporter.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/Link.h"
#include "diagram/ShapeDefinitions.h"
#include "diagram/TextDrawable.h"
#include "diagram/view/DiagramWindow.h"
#include "diagram/view/MxDiagramView.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/define/TdlBuiltins.h"
#include "platform/qt/CommandRouter.h"
#include "script/GeneralBuiltins.h"
#include "script/ScriptInterpreter.h"

namespace zarn {

// Drives the view's drag states as the mouse handlers do.
class MxDiagramViewProbe {
 public:
  static void Press(CMxDiagramView& view, std::int32_t x, std::int32_t y) {
    view.state_ = STATE_PRESSED;
    view.pressX_ = x;
    view.pressY_ = y;
    view.draggedLink_ = nullptr;
    view.deltaX_ = view.deltaY_ = view.lastDeltaX_ = view.lastDeltaY_ = 0;
    view.firstOutlineDrawn_ = 0;
    view.Invalidate(false);
  }
  static void Drag(CMxDiagramView& view, std::int32_t dx, std::int32_t dy) {
    view.deltaX_ = dx;
    view.deltaY_ = dy;
    if (view.state_ == STATE_PRESSED && view.firstOutlineDrawn_) view.state_ = STATE_MOVING;
    view.Invalidate(false);
  }
  static void Idle(CMxDiagramView& view) { view.state_ = STATE_IDLE; }
  static void Scroll(CMxDiagramView& view, int code) { view.OnVScroll(code, 0); }
};

namespace bench {
namespace {

constexpr int kColumns = 100, kRows = 50;
constexpr std::int32_t kPitchX = 85, kPitchY = 125, kBoxWidth = 45, kBoxHeight = 55;
constexpr int kWidth = 2400, kHeight = 1800;
constexpr int kDragged = 100;
// The everyday diagram: two pages tall in a window of an everyday size.
constexpr int kSmallColumns = 25, kSmallRows = 10;
constexpr int kSmallWidth = 1024, kSmallHeight = 700;

// The meta-model, loaded as the program loads one, and the sheet with its drawables.
struct Sheet {
  CScriptInterpreter interpreter;
  CMetaModelRegistry registry{&interpreter};
  CMetaModel* model = nullptr;
  std::unique_ptr<CDiagram> diagram;
  std::vector<CDrawable*> boxes;
  std::vector<CLink*> flows;

  explicit Sheet(int columns = kColumns, int rows = kRows) {
    RegisterShapeDefinitions();
    RegisterDrawableInstanceFactories();
    RegisterGeneralBuiltins(interpreter);
    RegisterTdlBuiltins(interpreter);
    RegisterDrawableTypeFactories(registry);
    registry.SetMetaModelsFolder(ZARN_BENCH_META_MODELS);
    bool created = false;
    model = registry.CreateMetaModel("Definitions", created);
    if (!model) return;
    diagram.reset(CDiagram::From(model->FindType("Sheet")->CreateInstance(nullptr, nullptr)));
    CMetaType* box = model->FindType("Box");
    CMetaType* flow = model->FindType("Flow");
    CMetaType* label = model->FindType("Label");
    for (int i = 0; i < columns * rows; ++i) {
      const std::int32_t x = 20 + (i % columns) * kPitchX, y = 20 + (i / columns) * kPitchY;
      auto* drawable = CDrawable::From(box->CreateInstance(diagram.get(), diagram.get()));
      diagram->AddTail(drawable);
      drawable->SetRect({x, y, x + kBoxWidth, y + kBoxHeight});
      boxes.push_back(drawable);
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      CDrawable* from = boxes[i];
      CDrawable* to = boxes[(i + 1) % boxes.size()];
      auto* link = CLink::From(flow->CreateInstance(diagram.get(), diagram.get()));
      diagram->AddTail(link);
      const CIntRect a = from->GetRect(), b = to->GetRect();
      link->SetPoints({{a.right, (a.top + a.bottom) / 2}, {b.left, (b.top + b.bottom) / 2}}, from,
                      to);
      link->SetStyles(1, 1, 1);
      link->AddDecorator(0, DECOR_ARROW, 20, 16, 0);
      link->Connect(from, to);
      auto* text = dynamic_cast<CTextDrawable*>(label->CreateInstance(link, diagram.get()));
      link->AddTail(text);
      text->SetFontPointSize(5);
      text->SetText("f");
      text->MoveTo(0, -35);
      flows.push_back(link);
    }
  }
};

Sheet& TheSheet() {
  static Sheet* sheet = new Sheet;
  return *sheet;
}

testing::DiagramWindow& TheWindow() {
  static auto* window = new testing::DiagramWindow(*TheSheet().diagram, kWidth, kHeight);
  return *window;
}

Sheet& TheSmallSheet() {
  static Sheet* sheet = new Sheet(kSmallColumns, kSmallRows);
  return *sheet;
}

testing::DiagramWindow& TheSmallWindow() {
  static auto* window =
      new testing::DiagramWindow(*TheSmallSheet().diagram, kSmallWidth, kSmallHeight);
  return *window;
}

void Zoom(unsigned command) {
  testing::DiagramWindow& window = TheWindow();
  window.main.Commands().Execute(command);
  window.Settle();
}

void ViewFullPaint(benchmark::State& state, unsigned zoom) {
  if (!TheSheet().diagram) {
    state.SkipWithError("the test meta-model did not load");
    return;
  }
  Zoom(zoom);
  CMxDiagramView& view = *TheWindow().view;
  for (auto _ : state) {
    view.Invalidate(true);
    view.UpdateWindow();
    benchmark::DoNotOptimize(view.BackBuffer().constBits());
  }
}

// The same figures as QGraphicsView items, in model units scaled as the view scales them.
struct GraphicsScene {
  QGraphicsScene scene;
  GraphicsScene() {
    const QPen line(Qt::black, 0);
    const QBrush fill(Qt::white);
    QFont font("Arial");
    font.setPixelSize(18);  // 5 points in model units
    for (const CDrawable* box : TheSheet().boxes) {
      const CIntRect r = box->GetRect();
      QPainterPath path;
      path.addRoundedRect(QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top), 10, 10);
      scene.addPath(path, line, fill);
    }
    for (const CLink* link : TheSheet().flows) {
      const CPoint a = link->GetPoints().front(), b = link->GetPoints().back();
      scene.addLine(a.x, a.y, b.x, b.y, line);
      QPainterPath head;  // open, as the link's arrow is
      head.moveTo(b.x - 20, b.y - 8);
      head.lineTo(b.x, b.y);
      head.lineTo(b.x - 20, b.y + 8);
      scene.addPath(head, line);
      auto* text = scene.addSimpleText("f", font);
      text->setPos((a.x + b.x) / 2.0, a.y - 35);
    }
  }
};

GraphicsScene& TheGraphicsScene() {
  static GraphicsScene* scene = new GraphicsScene;
  return *scene;
}

void GraphicsViewPaint(benchmark::State& state, float zoom) {
  QGraphicsView graphics(&TheGraphicsScene().scene);
  const QSize size = TheWindow().view->BackBuffer().size();
  graphics.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  graphics.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  graphics.setFrameShape(QFrame::NoFrame);
  graphics.setAlignment(Qt::AlignLeft | Qt::AlignTop);
  graphics.resize(size);
  graphics.show();  // so that its viewport takes the size
  QApplication::processEvents();
  const double scale = 96.0 / 254.0 * zoom;
  graphics.setTransform(QTransform::fromScale(scale, scale));
  graphics.setSceneRect(0, 0, size.width() / scale, size.height() / scale);
  graphics.horizontalScrollBar()->setValue(0);
  graphics.verticalScrollBar()->setValue(0);
  QImage image(size, QImage::Format_RGB32);
  for (auto _ : state) {
    image.fill(0xC0C0C0);
    QPainter painter(&image);
    graphics.render(&painter, QRectF(image.rect()), graphics.viewport()->rect());
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
  }
}

// 100 boxes of the top rows with the flows at them, dragged back and forth by 30 units.
void DragFrame(benchmark::State& state) {
  if (!TheSheet().diagram) {
    state.SkipWithError("the test meta-model did not load");
    return;
  }
  Zoom(ID_VIEW_ZOOM_100);
  CMxDiagramView& view = *TheWindow().view;
  view.GetSelection().RemoveAll();
  for (int i = 0; i < kDragged; ++i) view.GetSelection().Add(TheSheet().boxes[i]);
  view.SelectLinksOfSelection();
  const CIntRect first = TheSheet().boxes[0]->GetRect();
  MxDiagramViewProbe::Press(view, first.left + 10, first.top + 10);
  view.UpdateWindow();
  std::int32_t step = 0;
  for (auto _ : state) {
    ++step;
    MxDiagramViewProbe::Drag(view, 30 * (step % 4), 20 * (step % 3));
    view.UpdateWindow();
  }
  state.counters["selected"] = view.GetSelection().GetSize();
  MxDiagramViewProbe::Idle(view);
  view.GetSelection().RemoveAll();
}

// Select All and its repaint; the selection is dropped again outside the timing.
void SmallSelectAll(benchmark::State& state) {
  if (!TheSmallSheet().diagram) {
    state.SkipWithError("the test meta-model did not load");
    return;
  }
  testing::DiagramWindow& window = TheSmallWindow();
  CMxDiagramView& view = *window.view;
  for (auto _ : state) {
    window.main.Commands().Execute(ID_EDIT_SELECT_ALL);
    view.UpdateWindow();
    state.PauseTiming();
    state.counters["selected"] = view.GetSelection().GetSize();
    view.GetSelection().RemoveAll();
    view.Invalidate(true);
    view.UpdateWindow();
    state.ResumeTiming();
  }
}

// A page down, then a page up, each with its repaint.
void SmallPageScroll(benchmark::State& state) {
  if (!TheSmallSheet().diagram) {
    state.SkipWithError("the test meta-model did not load");
    return;
  }
  CMxDiagramView& view = *TheSmallWindow().view;
  bool down = true;
  for (auto _ : state) {
    MxDiagramViewProbe::Scroll(view, down ? SB_PAGEDOWN : SB_PAGEUP);
    view.UpdateWindow();
    down = !down;
  }
}

// Zoom 100 % and 75 % in turn, each with its repaint.
void SmallZoomStep(benchmark::State& state) {
  if (!TheSmallSheet().diagram) {
    state.SkipWithError("the test meta-model did not load");
    return;
  }
  testing::DiagramWindow& window = TheSmallWindow();
  bool full = false;
  for (auto _ : state) {
    window.main.Commands().Execute(full ? ID_VIEW_ZOOM_100 : ID_VIEW_ZOOM_75);
    window.Settle();
    full = !full;
  }
}

class PaintReporter : public TimingReporter {
 public:
  void Finalize() override {
    ConsoleReporter::Finalize();
    const QSize size = TheWindow().view->BackBuffer().size();
    std::printf("\n%d boxes, %zu flows with arrowheads and labels, picture %d x %d pixels\n",
                kColumns * kRows, TheSheet().flows.size(), size.width(), size.height());
    for (const char* zoom : {"1", "0.74"}) {
      const double ours = Seconds(std::string("ViewFullPaint/") + zoom);
      const double anchor = Seconds(std::string("GraphicsViewPaint/") + zoom);
      if (ours <= 0 || anchor <= 0) continue;
      std::printf("zoom %-5s view %8.2f ms  QGraphicsView %8.2f ms  view / QGraphicsView %5.2f\n",
                  zoom, ours * 1e3, anchor * 1e3, ours / anchor);
    }
    if (const double frame = Seconds("DragFrame"); frame > 0)
      std::printf("drag frame of %d boxes with their flows: %.2f ms\n", kDragged, frame * 1e3);
    const QSize small = TheSmallWindow().view->BackBuffer().size();
    std::printf("\n%d boxes with their flows in a window of %d x %d pixels (one frame: 16 ms)\n",
                kSmallColumns * kSmallRows, small.width(), small.height());
    for (const char* name : {"SmallSelectAll", "SmallPageScroll", "SmallZoomStep"}) {
      if (const double time = Seconds(name); time > 0)
        std::printf("%-16s %8.2f ms\n", name, time * 1e3);
    }
  }
};

}  // namespace
}  // namespace bench
}  // namespace zarn

int main(int argc, char** argv) {
  using namespace zarn;
  using namespace zarn::bench;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  for (auto* run :
       {benchmark::RegisterBenchmark("ViewFullPaint/1", ViewFullPaint, ID_VIEW_ZOOM_100),
        benchmark::RegisterBenchmark("GraphicsViewPaint/1", GraphicsViewPaint, 1.0f),
        benchmark::RegisterBenchmark("ViewFullPaint/0.74", ViewFullPaint, ID_VIEW_ZOOM_75),
        benchmark::RegisterBenchmark("GraphicsViewPaint/0.74", GraphicsViewPaint, 0.74f),
        benchmark::RegisterBenchmark("DragFrame", DragFrame),
        benchmark::RegisterBenchmark("SmallSelectAll", SmallSelectAll),
        benchmark::RegisterBenchmark("SmallPageScroll", SmallPageScroll),
        benchmark::RegisterBenchmark("SmallZoomStep", SmallZoomStep)})
    run->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PaintReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
