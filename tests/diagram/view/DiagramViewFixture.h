// A diagram view on a real window for tests: a sub-window of the main window's MDI area
// showing a diagram; the fixture shows one of stand-in boxes (drawn as ellipses) on a light
// green background.
#pragma once

#include <QApplication>
#include <QMdiArea>

#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableFixture.h"
#include "diagram/Geometry.h"
#include "diagram/view/MxDiagramView.h"

namespace zarn::testing {

inline constexpr QRgb kViewBackground = 0xFFE0FFE0;

// The main window with one child frame whose view shows diagram, painted once.
class DiagramWindow {
 public:
  explicit DiagramWindow(CDiagram& diagram) {
    main.resize(900, 700);
    main.show();
    frame = new CzARNWin32ChildFrame(*main.MdiArea());
    view = new CMxDiagramView;
    view->Create(*frame, nullptr);
    view->SetDiagram(&diagram);
    frame->SetShownInstance(&diagram);
    frame->ActivateFrame();
    frame->resize(520, 420);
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

  CMainFrame main;
  CzARNWin32ChildFrame* frame = nullptr;
  CMxDiagramView* view = nullptr;
};

class DiagramViewFixture : public DrawableFixture, public DiagramWindow {
 protected:
  DiagramViewFixture() : DiagramWindow(Styled(*diagram)) {}

 private:
  static CDiagram& Styled(CDiagram& diagram) {
    diagram.SetBackgroundColour(0xE0FFE0);
    diagram.SetName("Plan");
    return diagram;
  }
};

}  // namespace zarn::testing
