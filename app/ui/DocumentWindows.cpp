#include "app/ui/DocumentWindows.h"

#include <QEventLoop>
#include <QMdiArea>
#include <QTimer>

#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "diagram/Diagram.h"
#include "diagram/view/MxDiagramView.h"

namespace zarn {
namespace {

constexpr int kLoopPaceMilliseconds = 10;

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
  QMdiArea& area = *main_.MdiArea();
  auto* frame = new CzARNWin32ChildFrame(area);
  // The usual size of a new document window: three quarters of the area.
  frame->resize(area.viewport()->width() * 3 / 4, area.viewport()->height() * 3 / 4);
  auto* view = new CMxDiagramView;
  view->Create(*frame, &document);
  frame->ApplyInstanceStyle(instance, maximise);
  view->OnInitialUpdate();
  view->SetDiagram(diagram);
  frame->SetShownInstance(&instance);
  frame->ActivateFrame();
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

CDocumentWindows::CDocumentWindows(CzARNWin32MainFrame& main) : diagram_(main), frames_(main) {
  SetDocumentTemplate(DIAGRAM, &diagram_);
  SetDocumentFrames(&frames_);
}

CDocumentWindows::~CDocumentWindows() {
  if (DocumentTemplate(DIAGRAM) == &diagram_) SetDocumentTemplate(DIAGRAM, nullptr);
  SetDocumentFrames(nullptr);
}

}  // namespace zarn
