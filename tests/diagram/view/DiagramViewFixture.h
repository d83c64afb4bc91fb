// A diagram view on a real window for tests: a sub-window of the main window's MDI area
// showing a diagram of stand-in boxes (drawn as ellipses) on a light green background.
#pragma once

#include <QApplication>
#include <QMdiArea>

#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableFixture.h"
#include "diagram/view/MxDiagramView.h"

namespace zarn::testing {

inline constexpr QRgb kViewBackground = 0xFFE0FFE0;

class DiagramViewFixture : public DrawableFixture {
 protected:
  DiagramViewFixture() {
    diagram->SetBackgroundColour(0xE0FFE0);
    diagram->SetName("Plan");
    main.resize(900, 700);
    main.show();
    frame = new CzARNWin32ChildFrame(*main.MdiArea());
    view = new CMxDiagramView;
    view->Create(*frame, nullptr);
    view->SetDiagram(diagram.get());
    frame->SetShownInstance(diagram.get());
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

}  // namespace zarn::testing
