// Printing the diagram view: into PDF files shrunk onto one page or page by page with the
// pages on which nothing lies left out, and where a page's drawing lands on the device.
#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>

#include "DiagramViewFixture.h"
#include "platform/qt/PrinterDC.h"
#include "platform/qt/RasterDC.h"
#include "support/qt/PdfPages.h"

namespace zarn::testing {
namespace {

// One pixel a logical unit under the low-metric mapping.
constexpr int kUnitDotsPerInch = 254;

class MxDiagramViewPrintingTest : public DiagramViewFixture {
 protected:
  // Prints into a PDF of A4 portrait pages without margins (2100 by 2970 units printable);
  // the pages it has.
  int PrintPages(bool fit) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath("print.pdf"));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                      QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    view->SetFitToPage(fit);
    EXPECT_TRUE(view->PrintDiagram(printer, false));
    return CountPdfPages(folder.filePath("print.pdf").toStdString());
  }

  // The box of the pixels that are not white after printing page 1 onto a printable square of
  // side units; continuing tells whether the job would go on to page 2.
  QRect PrintedBox(bool fit, int side, bool& continuing) {
    QImage page(side, side, QImage::Format_RGB32);
    page.fill(Qt::white);
    CRasterDC dc(page, kUnitDotsPerInch);
    CPrintInfo info;
    info.printable = {0, 0, side, side};
    view->SetFitToPage(fit);
    QPrinter unused;
    EXPECT_TRUE(view->OnPreparePrinting(info, unused, false));
    view->OnPrepareDC(dc, &info);
    EXPECT_TRUE(info.continuePrinting);
    view->OnPrint(dc, info);
    ++info.currentPage;
    view->OnPrepareDC(dc, &info);
    continuing = info.continuePrinting;
    QRect box;
    for (int y = 0; y < side; ++y) {
      for (int x = 0; x < side; ++x) {
        if ((page.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) box |= QRect(x, y, 1, 1);
      }
    }
    return box;
  }

  QTemporaryDir folder;
};

TEST_F(MxDiagramViewPrintingTest, FitPageGivesOnePageWherePagesAtTrueSizeGiveOneEach) {
  // Page 1, page 2 of the first row, and page 2 of the second row (10 columns of 2100).
  AddBox(nullptr, {200, 200, 500, 400});
  AddBox(nullptr, {2300, 200, 2600, 400});
  AddBox(nullptr, {2300, 3200, 2600, 3400});
  EXPECT_EQ(PrintPages(true), 1);
  EXPECT_EQ(PrintPages(false), 3);
}

TEST_F(MxDiagramViewPrintingTest, AnEmptyDiagramPrintsOneBlankPage) {
  EXPECT_EQ(PrintPages(false), 1);
  EXPECT_EQ(PrintPages(true), 1);
}

TEST_F(MxDiagramViewPrintingTest, TheDrawingLandsAtThePrintableOrigin) {
  AddBox(nullptr, {5000, 5000, 7000, 6000});
  bool continuing = true;
  // Shrunk by (400 - 10) / 2000 onto the page's corner; the job ends after one page.
  const QRect fitted = PrintedBox(true, 400, continuing);
  EXPECT_LE(fitted.left(), 1);
  EXPECT_LE(fitted.top(), 1);
  EXPECT_NEAR(fitted.right(), 390, 2);
  EXPECT_NEAR(fitted.bottom(), 195, 2);
  EXPECT_FALSE(continuing);
  // At true size the first page with something on it starts at (5000, 5000), where the box
  // starts, and the pages beside it have more of the box, so the job goes on.
  const QRect paged = PrintedBox(false, 1000, continuing);
  EXPECT_EQ(paged.left(), 0);
  EXPECT_EQ(paged.top(), 0);
  EXPECT_TRUE(continuing);
}

TEST_F(MxDiagramViewPrintingTest, PagesStartAtTheCanvasCornerOfTheirColumnAndRow) {
  const CRect printable{0, 0, 1900, 2700};
  EXPECT_EQ(CMxDiagramView::GetPageOrigin(11, printable), (CPoint{19000, 0}));
  EXPECT_EQ(CMxDiagramView::GetPageOrigin(12, printable), (CPoint{0, 2700}));
  AddBox(nullptr, {100, 3000, 300, 3200});
  EXPECT_EQ(view->FindNextNonEmptyPage(1, printable, nullptr), 12);
  EXPECT_EQ(view->FindNextNonEmptyPage(1, CRect{0, 0, 0, 2700}, nullptr), 0);
}

}  // namespace
}  // namespace zarn::testing
