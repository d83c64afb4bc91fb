// Printing the diagram view into PDF files: shrunk onto one page, or page by page with the
// pages on which nothing lies left out.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <fstream>
#include <iterator>

#include "app/DocumentFixture.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/DocumentWindows.h"
#include "app/ui/MainFrame.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/Drawable.h"
#include "diagram/DrawableTypeFactories.h"
#include "diagram/Link.h"
#include "diagram/view/MxDiagramView.h"
#include "model/KindInstanceSeams.h"
#include "platform/qt/PrinterDC.h"

namespace zarn::testing {
namespace {

CInstance* MakePlainDrawable(CMetaType& type, CInstance* parent, CInstance*,
                             IInstanceOwner* owner) {
  return new CDrawable(&type, parent, owner);
}

class MxDiagramViewPrintingTest : public DocumentFixture {
 protected:
  MxDiagramViewPrintingTest()
      : previousReader_(SetLinkEndsReader(nullptr)), previousStacker_(SetDrawableStacker(nullptr)) {
    RegisterDiagramInstances();
    RegisterLinkInstances();
    SetInstanceFactory(NODE, &MakePlainDrawable);
    RegisterDrawableTypeFactories(registry);
    root = NewProject();
    Type("DIAGRAM", "Sheet");
    Type("NODE", "Box");
    sheet = CDiagram::From(Add("Sheet", root, "Plan"));
    main.resize(900, 700);
    main.show();
    IDocumentView* shown = nullptr;
    EXPECT_EQ(document->ShowView(sheet, shown, 1, false), ERR_NONE);
    view = dynamic_cast<CMxDiagramView*>(shown);
    QApplication::processEvents();
  }
  ~MxDiagramViewPrintingTest() override {
    SetLinkEndsReader(previousReader_);
    SetDrawableStacker(previousStacker_);
  }

  CDrawable* AddBox(CIntRect rect) {
    CDrawable* box = CDrawable::From(Add("Box", sheet, "box"));
    EXPECT_NE(box, nullptr);
    box->SetRect(rect);
    return box;
  }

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
    return CountPdfPages(folder.filePath("print.pdf"));
  }

  static int CountPdfPages(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    static const QRegularExpression page(R"(/Type\s*/Page(?!s))");
    int pages = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(bytes.data(), bytes.size())); it.hasNext();
         it.next()) {
      ++pages;
    }
    return pages;
  }

  QTemporaryDir folder;
  CMainFrame main;
  CDocumentWindows windows{main};
  CInstance* root = nullptr;
  CDiagram* sheet = nullptr;
  CMxDiagramView* view = nullptr;

 private:
  LinkEndsReader previousReader_;
  DrawableStacker previousStacker_;
};

TEST_F(MxDiagramViewPrintingTest, FitPageGivesOnePageWherePagesAtTrueSizeGiveOneEach) {
  ASSERT_NE(view, nullptr);
  // Page 1, page 2 of the first row, and page 2 of the second row (8 columns of 2100).
  AddBox({200, 200, 500, 400});
  AddBox({2300, 200, 2600, 400});
  AddBox({2300, 3200, 2600, 3400});
  EXPECT_EQ(PrintPages(true), 1);
  EXPECT_EQ(PrintPages(false), 3);
}

TEST_F(MxDiagramViewPrintingTest, AnEmptyDiagramPrintsOneBlankPage) {
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(PrintPages(false), 1);
  EXPECT_EQ(PrintPages(true), 1);
}

TEST_F(MxDiagramViewPrintingTest, PagesStartAtTheCanvasCornerOfTheirColumnAndRow) {
  ASSERT_NE(view, nullptr);
  const CRect printable{0, 0, 1900, 2700};
  EXPECT_EQ(CMxDiagramView::GetPageOrigin(11, printable), (CPoint{19000, 0}));
  EXPECT_EQ(CMxDiagramView::GetPageOrigin(12, printable), (CPoint{0, 2700}));
  AddBox({100, 3000, 300, 3200});
  EXPECT_EQ(view->FindNextNonEmptyPage(1, printable, nullptr), 12);
  EXPECT_EQ(view->FindNextNonEmptyPage(1, CRect{0, 0, 0, 2700}, nullptr), 0);
}

}  // namespace
}  // namespace zarn::testing
