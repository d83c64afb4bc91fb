#include "app/ui/DocumentWindows.h"

#include <algorithm>
#include <memory>

#include <QEventLoop>
#include <QMdiSubWindow>
#include <QMetaObject>
#include <QMdiArea>
#include <QTimer>

#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "diagram/Diagram.h"
#include "diagram/view/MxDiagramView.h"
#include "forms/view/MxHtmlTextView.h"
#include "model/Instance.h"
#include "model/MetaDocumentTypes.h"

namespace zarn {
namespace {

constexpr int kLoopPaceMilliseconds = 10;

// A new frame for the document's window on instance, with the style of the instance's type.
CzARNWin32ChildFrame* MakeFrame(CzARNWin32MainFrame& main, CzARNWin32Doc& document,
                                CInstance& instance, bool maximise) {
  QMdiArea& area = *main.MdiArea();
  auto* frame = new CzARNWin32ChildFrame(area);
  frame->SetDocument(&document);
  // Known before a maximised frame shows, so that the menu bar suits it from the start.
  frame->SetShownInstance(&instance);
  // The usual size of a new document window: three quarters of the area.
  frame->resize(area.viewport()->width() * 3 / 4, area.viewport()->height() * 3 / 4);
  std::uint32_t style = 0, extendedStyle = 0;
  if (const auto* type = dynamic_cast<const CMetaDocument*>(instance.GetMetaType()))
    type->GetWindowStyle(style, extendedStyle);
  if (maximise) style |= kWsMaximize;
  frame->ApplyInstanceStyle(style, extendedStyle, instance.GetName());
  return frame;
}

// Moves the frame, and shrinks it where it is larger than the area, so that all of it, its
// title bar and buttons with it, lies inside the area; a frame that lies inside stays as it is.
void KeepInsideArea(QMdiSubWindow& frame) {
  const QMdiArea* area = frame.mdiArea();
  if (area == nullptr) return;
  const QRect inside = area->viewport()->rect();
  const QRect at = frame.geometry();
  if (inside.contains(at)) return;
  const QSize size = at.size().boundedTo(inside.size());
  const int x = std::clamp(at.x(), inside.left(), inside.right() + 1 - size.width());
  const int y = std::clamp(at.y(), inside.top(), inside.bottom() + 1 - size.height());
  frame.setGeometry(QRect(QPoint(x, y), size));
}

// The area places a new frame where it overlaps the others least, which may be partly outside
// it; a frame opened maximised (as its area's others are) shows its place once restored.
void KeepNewFrameInsideArea(QMdiSubWindow& frame) {
  if ((frame.windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)) == 0) {
    KeepInsideArea(frame);
    return;
  }
  // The connection goes with the frame, or once it has served.
  auto restored = std::make_shared<QMetaObject::Connection>();
  *restored = QObject::connect(
      &frame, &QMdiSubWindow::windowStateChanged, &frame,
      [&frame, restored](Qt::WindowStates, Qt::WindowStates now) {
        if (now & (Qt::WindowMaximized | Qt::WindowMinimized)) return;
        QObject::disconnect(*restored);
        // The frame takes its normal geometry back after telling its new state.
        QTimer::singleShot(0, &frame, [&frame] { KeepInsideArea(frame); });
      });
}

CMDIChildFrame* FrameOf(IDocumentView& view) {
  for (auto* widget = dynamic_cast<QWidget*>(&view); widget; widget = widget->parentWidget()) {
    if (auto* frame = qobject_cast<CMDIChildFrame*>(widget)) return frame;
  }
  return nullptr;
}

}  // namespace

IDocumentView* CDiagramTemplate::OpenWindow(CzARNWin32Doc& document, CInstance& instance,
                                            bool maximise) {
  CDiagram* diagram = CDiagram::From(&instance);
  if (diagram == nullptr) return nullptr;
  CzARNWin32ChildFrame* frame = MakeFrame(main_, document, instance, maximise);
  auto* view = new CMxDiagramView;
  view->Create(*frame, &document);
  if (!frame->CreateToolbars(&instance, false)) {
    frame->DestroyFrame();
    return nullptr;
  }
  view->OnInitialUpdate();
  view->SetDiagram(diagram);
  frame->ActivateFrame();
  KeepNewFrameInsideArea(*frame);
  return view;
}

IDocumentView* CTextBoxTemplate::OpenWindow(CzARNWin32Doc& document, CInstance& instance,
                                            bool maximise) {
  if (instance.GetKind() != TEXTBOX) return nullptr;
  CzARNWin32ChildFrame* frame = MakeFrame(main_, document, instance, maximise);
  auto* view = new CMxHtmlTextView;
  view->Create(*frame, &document);
  if (!frame->CreateToolbars(&instance, true)) {
    frame->DestroyFrame();
    return nullptr;
  }
  view->OnInitialUpdate();
  view->SetObject(&instance);
  frame->ActivateFrame();
  KeepNewFrameInsideArea(*frame);
  return view;
}

IDocumentView* CMainFrameWindows::GetActiveView() {
  CMDIChildFrame* frame = CMDIChildFrame::ActiveFrameOf(*main_.MdiArea());
  return frame ? dynamic_cast<IDocumentView*>(frame->GetView()) : nullptr;
}

void CMainFrameWindows::MaximiseFrame(IDocumentView& view) {
  if (CMDIChildFrame* frame = FrameOf(view)) frame->showMaximized();
}

bool CMainFrameWindows::RunLocalLoop(const std::function<bool()>& done,
                                     const std::function<void()>& idle) {
  QEventLoop loop;
  QTimer pace;
  QObject::connect(&pace, &QTimer::timeout, &loop, [&] {
    if (done()) {
      loop.quit();
      return;
    }
    idle();
    if (done()) loop.quit();
  });
  if (done()) return true;
  pace.start(kLoopPaceMilliseconds);
  loop.exec();
  return true;
}

bool CMainFrameWindows::RunModalLoop(const std::function<bool()>& done) {
  ++modalDepth_;
  QEventLoop loop;
  modalLoops_.push_back(&loop);
  // A wake-up from another form's end looks again and goes on waiting.
  while (!done()) loop.exec();
  modalLoops_.pop_back();
  --modalDepth_;
  return true;
}

void CMainFrameWindows::EndModalLoop(int result) {
  if (!modalLoops_.empty()) modalLoops_.back()->exit(result);
}

CDocumentWindows::CDocumentWindows(CzARNWin32MainFrame& main)
    : diagram_(main), textBox_(main), frames_(main) {
  SetDocumentTemplate(DIAGRAM, &diagram_);
  SetDocumentTemplate(TEXTBOX, &textBox_);
  SetDocumentFrames(&frames_);
}

CDocumentWindows::~CDocumentWindows() {
  if (DocumentTemplate(DIAGRAM) == &diagram_) SetDocumentTemplate(DIAGRAM, nullptr);
  if (DocumentTemplate(TEXTBOX) == &textBox_) SetDocumentTemplate(TEXTBOX, nullptr);
  SetDocumentFrames(nullptr);
}

}  // namespace zarn
