// A diagram view on a real window for tests and benchmarks: a sub-window of the main window's
// MDI area showing a diagram.
#pragma once

#include <QApplication>
#include <QMdiArea>

#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "diagram/Diagram.h"
#include "diagram/Geometry.h"
#include "diagram/view/MxDiagramView.h"

namespace zarn::testing {

// The main window with one child frame whose view shows diagram, painted once.
class DiagramWindow {
 public:
  // The frame of width by height pixels in a main window that is larger.
  explicit DiagramWindow(CDiagram& diagram, int width = 520, int height = 420) {
    main.resize(width + 380, height + 280);
    main.show();
    frame = new CzARNWin32ChildFrame(*main.MdiArea());
    view = new CMxDiagramView;
    view->Create(*frame, nullptr);
    view->SetDiagram(&diagram);
    frame->SetShownInstance(&diagram);
    frame->ActivateFrame();
    frame->resize(width, height);
    view->OnInitialUpdate();
    Settle();
  }

  void Settle() {
    QApplication::processEvents();
    view->UpdateWindow();
  }
  QRgb Pixel(int x, int y) const { return view->BackBuffer().pixel(x, y); }
  // The client pixel of a model point.
  QPoint DevicePixel(std::int32_t x, std::int32_t y) {
    CClientDC dc(*view);
    const CPoint at = dc.LPtoDP(CPoint{ModelToLogicalX(x, view->GetZoom()),
                                        ModelToLogicalY(y, view->GetZoom())});
    return {at.x, at.y};
  }
  // The buffer after painting everything afresh.
  QImage FreshRepaint() {
    view->Invalidate(true);
    view->UpdateWindow();
    return view->BackBuffer().copy();
  }

  CzARNWin32MainFrame main;
  CzARNWin32ChildFrame* frame = nullptr;
  CMxDiagramView* view = nullptr;
};

}  // namespace zarn::testing
