// The document's windows on the real main window offscreen: ShowView's modes open and find MDI
// sub-windows whose diagram views show the diagram, a drawable brings its diagram's window up
// scrolled to it, kinds without a template open nothing, a new window lies inside the area of a
// maximised main window; and a diagram image is the picture that the view shows, whatever scale
// below 1 is asked for.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QScrollBar>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/DocumentFixture.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/DocumentWindows.h"
#include "app/ui/MainFrame.h"
#include "diagram/Diagram.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/Link.h"
#include "diagram/MetaNode.h"
#include "diagram/view/MxDiagramView.h"
#include "forms/view/MxHtmlTextView.h"
#include "platform/MemoryDC.h"
#include "platform/qt/RasterDC.h"

namespace zarn::testing {
namespace {

// Nodes drawn as filled ellipses in their own colours, so that a picture shows them.
class PaintedNodeType final : public CMetaNode {
 public:
  using CMetaNode::CMetaNode;
  void DrawInstance(CDrawable& drawable, CDC& dc, float zoom, std::int32_t dx,
                    std::int32_t dy) override {
    std::int32_t ox = 0, oy = 0;
    drawable.GetParentOffset(ox, oy);
    CIntRect rect;
    drawable.GetDeviceRect(rect, zoom, ox + dx, oy + dy);
    CBrush brush;
    brush.CreateSolidBrush(drawable.GetFg());
    CBrush* previous = dc.SelectObject(&brush);
    dc.Ellipse(rect.left, rect.top, rect.right, rect.bottom);
    dc.SelectObject(previous);
  }
};

CInstance* MakePlainDrawable(CMetaType& type, CInstance* parent, CInstance*, IInstanceOwner* owner) {
  return new CDrawable(&type, parent, owner);
}

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DocumentWindowsTest : public DocumentFixture {
 protected:
  DocumentWindowsTest() : previousMemoryDC_(SetMemoryDCFactory(&CreateRasterMemoryDC)) {
    RegisterDrawableTypeFactories(registry);
    registry.RegisterTypeFactory(NODE, MakeMetaType<PaintedNodeType>);
    RegisterDiagramInstances();
    SetInstanceFactory(NODE, &MakePlainDrawable);
    root = NewProject();
    Type("DIAGRAM", "Sheet");
    Type("NODE", "Box");
    sheet = Add("Sheet", root, "Plan");
    CDiagram::From(sheet)->SetBackgroundColour(0xE0FFE0);
    // Edges at multiples of 127 units fall on whole pixels at 96 DPI.
    first = AddBox({254, 254, 762, 635}, 0x0000FF);
    second = AddBox({508, 381, 1016, 889}, 0xFF8000);
    main.resize(900, 700);
    main.show();
  }
  ~DocumentWindowsTest() override { SetMemoryDCFactory(previousMemoryDC_); }

  CDrawable* AddBox(CIntRect rect, std::uint32_t colour) {
    CDrawable* box = CDrawable::From(Add("Box", sheet, "Box"));
    EXPECT_NE(box, nullptr);
    box->SetRect(rect);
    box->SetFg(colour);
    return box;
  }
  CMxDiagramView* Show(CInstance* instance, int mode, bool maximise = false) {
    IDocumentView* view = nullptr;
    EXPECT_EQ(document->ShowView(instance, view, mode, maximise), ERR_NONE);
    QApplication::processEvents();
    return dynamic_cast<CMxDiagramView*>(view);
  }
  int Windows() const { return static_cast<int>(main.MdiArea()->subWindowList().size()); }

  CzARNWin32MainFrame main;
  CDocumentWindows windows{main};
  CInstance* root = nullptr;
  CInstance* sheet = nullptr;
  CDrawable* first = nullptr;
  CDrawable* second = nullptr;

 private:
  MemoryDCFactory previousMemoryDC_;
};

TEST_F(DocumentWindowsTest, ShowViewFindsOrOpensSubWindowsByItsMode) {
  EXPECT_EQ(Show(sheet, 0), nullptr) << "mode 0 opens nothing";
  EXPECT_EQ(Windows(), 0);

  CMxDiagramView* view = Show(sheet, 1);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Windows(), 1);
  EXPECT_EQ(view->GetDiagram(), CDiagram::From(sheet));
  CzARNWin32ChildFrame* frame = view->GetParentFrame();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->GetCaption(), "Plan");
  EXPECT_EQ(frame->GetShownInstance(), sheet);
  EXPECT_EQ(main.MdiArea()->currentSubWindow(), frame);
  EXPECT_EQ(Show(sheet, 0), view) << "found again";
  EXPECT_EQ(Show(sheet, 1), view);
  EXPECT_EQ(Windows(), 1);

  CMxDiagramView* another = Show(sheet, 2, true);
  ASSERT_NE(another, nullptr);
  EXPECT_NE(another, view);
  EXPECT_EQ(Windows(), 2);
  EXPECT_TRUE(another->GetParentFrame()->isMaximized());

  // A window that is not the active one is found and restored from its icon.
  another->GetParentFrame()->DestroyFrame();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  frame->showMinimized();
  EXPECT_EQ(Show(sheet, 0), view);
  EXPECT_FALSE(frame->isMinimized());

  // Kinds without a template open no window; a TEXTBOX opens a text window.
  EXPECT_EQ(document->OpenInstanceWindow(root, false), nullptr);
  EXPECT_EQ(Show(root, 1), nullptr);
  EXPECT_EQ(Windows(), 1);
  EXPECT_NE(dynamic_cast<CMxHtmlTextView*>(
                document->OpenInstanceWindow(document->FindHelpInstance(), false)),
            nullptr);
  EXPECT_EQ(Windows(), 2);
}

// Restores a maximised frame through its system menu's Restore item, as a user clicks it.
void RestoreBySystemMenu(QMdiSubWindow& frame) {
  QMenu* menu = frame.systemMenu();
  ASSERT_NE(menu, nullptr);
  frame.showSystemMenu();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
  QAction* restore = nullptr;
  for (QAction* action : menu->actions()) {
    if (action->text().remove('&') == "Restore") restore = action;
  }
  ASSERT_NE(restore, nullptr);
  QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(restore).center());
  QApplication::processEvents();
}

// In a maximised main window, with windows already there (maximised or not), a new diagram
// window keeps the size it is given where that fits and lies wholly inside the area, its title
// bar's buttons within reach, also once a window opened maximised is restored.
TEST_F(DocumentWindowsTest, ANewWindowLiesInsideTheAreaOfAMaximisedMainWindow) {
  main.showMaximized();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
  QApplication::processEvents();
  const QRect inside = main.MdiArea()->viewport()->rect();
  const QSize given(inside.width() * 3 / 4, inside.height() * 3 / 4);
  for (bool helpMaximised : {true, false}) {
    SCOPED_TRACE(helpMaximised ? "beside a maximised window" : "beside a normal one");
    for (QMdiSubWindow* open : main.MdiArea()->subWindowList()) {
      if (auto* shown = qobject_cast<CMDIChildFrame*>(open)) shown->DestroyFrame();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(document->OpenInstanceWindow(document->FindHelpInstance(), helpMaximised), nullptr);
    QApplication::processEvents();
    for (int opened = 1; opened <= 3; ++opened) {
      CMxDiagramView* view = Show(sheet, 2);
      ASSERT_NE(view, nullptr);
      CzARNWin32ChildFrame* frame = view->GetParentFrame();
      ASSERT_NE(frame, nullptr);
      if (frame->isMaximized()) RestoreBySystemMenu(*frame);
      QApplication::processEvents();
      ASSERT_FALSE(frame->isMaximized());
      EXPECT_TRUE(inside.contains(frame->geometry()))
          << "window " << opened << " at " << frame->geometry().x() << ","
          << frame->geometry().y() << " sized " << frame->width() << "x" << frame->height();
      EXPECT_EQ(frame->size(), given) << "window " << opened;
    }
  }
  main.grab().save("/tmp/zarn-new-windows-inside.png");
}

TEST_F(DocumentWindowsTest, ADrawableBringsUpItsDiagramScrolledToIt) {
  CDrawable* far = AddBox({15000, 16000, 15400, 16300}, 0x00FF00);
  CMxDiagramView* view = Show(far, 1);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Windows(), 1) << "the diagram's window, not one of the node";
  EXPECT_GT(view->horizontalScrollBar()->value(), 0);
  EXPECT_GT(view->verticalScrollBar()->value(), 0);
  ASSERT_EQ(view->GetSelection().GetSize(), 1);
  EXPECT_EQ(view->GetSelection()[0], far);
  const int across = view->horizontalScrollBar()->value();
  EXPECT_EQ(Show(first, 0), view);
  EXPECT_LT(view->horizontalScrollBar()->value(), across) << "back toward the first box";
}

TEST_F(DocumentWindowsTest, ADiagramImageIsThePictureTheViewShows) {
  CMxDiagramView* view = Show(sheet, 1);
  ASSERT_NE(view, nullptr);
  view->UpdateWindow();

  const std::string scaled = folder + "/scaled.bmp", plain = folder + "/plain.bmp";
  ASSERT_EQ(document->OutputDiagram(sheet, scaled, -2.0f), ERR_NONE);
  ASSERT_EQ(document->OutputDiagram(sheet, plain, 1.0f), ERR_NONE);
  EXPECT_EQ(Bytes(scaled), Bytes(plain)) << "a scale below 0 draws at 1";

  QImage image(QString::fromStdString(plain), "BMP");
  ASSERT_FALSE(image.isNull());
  // The extent from (254, 254) to (1016, 889): 288 by 240 pixels from pixel (96, 96).
  ASSERT_EQ(image.size(), QSize(288, 240));
  const QImage shown = view->BackBuffer().copy(96, 96, 288, 240).convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(image.convertToFormat(QImage::Format_RGB32) == shown);
  EXPECT_EQ(image.pixel(20, 200), 0xFFE0FFE0) << "the diagram's background";
  EXPECT_EQ(image.pixel(96, 72), 0xFFFF0000) << "the first box's fill";

  const std::string one = folder + "/one.bmp";
  ASSERT_EQ(document->OutputDiagram(second, one, 0.5f), ERR_NONE);
  EXPECT_EQ(QImage(QString::fromStdString(one), "BMP").size(), QSize(96, 96));
  EXPECT_EQ(document->OutputDiagram(sheet, folder + "/no/such/folder.bmp", 1.0f),
            ERR_CANT_OPEN_FILE);
}

// A line is drawn along its link's points, which are all the link's rectangle holds: a wide one
// reaches past the extent, and the image keeps all of it.
TEST_F(DocumentWindowsTest, ADiagramImageKeepsAWideLineWhole) {
  Type("LINK", "Flow");
  CLink* line = CLink::From(Add("Flow", sheet, "Flow"));
  ASSERT_NE(line, nullptr);
  ASSERT_TRUE(line->SetPoints({{254, 1270}, {1524, 1270}}, nullptr, nullptr));
  line->SetLineWidth(127);  // 48 pixels at 96 DPI

  const std::string path = folder + "/wide.bmp";
  ASSERT_EQ(document->OutputDiagram(sheet, path, 1.0f), ERR_NONE);
  const QImage image(QString::fromStdString(path), "BMP");
  ASSERT_FALSE(image.isNull());
  // A column right of the boxes, short of the line's round end.
  const int x = image.width() - 60;
  int rows = 0;
  for (int y = 0; y < image.height(); ++y) rows += (image.pixel(x, y) & 0xFFFFFF) == 0 ? 1 : 0;
  EXPECT_EQ(rows, 48) << "the line's whole width, below the extent's bottom too";
}

}  // namespace
}  // namespace zarn::testing
