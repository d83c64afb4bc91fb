// The sample meta-model "General" used as a new user uses it, in the running program offscreen:
// a project made in the New Project dialog, its diagram opened from the Navigator, two objects
// placed with the palette's buttons and the mouse and a flow drawn between them, a flow the
// rules forbid refused in its rule box, and the project saved, closed and opened again with the
// same XML export; the outline of every node type while it is placed and moved, the flow's menu
// and label, and the diagram saved as an image.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/ui/NavigatorBar.h"
#include "app/ui/NavigatorMenu.h"
#include "app/ui/PrintingProgram.h"
#include "app/ui/SampleProgram.h"
#include "diagram/Drawable.h"
#include "diagram/Link.h"
#include "diagram/TextDrawable.h"
#include "diagram/view/MxDiagramView.h"
#include "support/qt/PdfPages.h"

namespace zarn {
namespace {

class GeneralSampleTest : public SampleProgramTest {
 protected:
  GeneralSampleTest() : SampleProgramTest("General") {}

  void OpenMainDiagram() { OpenDiagram("Main diagram"); }
  // A start point and a block placed with the palette and a flow drawn between them.
  void DrawFlow() {
    UsePalette("Start or end", [&] { Click(800, 600); });
    UsePalette("Block: a step", [&] { Click(2400, 600); });
    start = Child(diagram, "Terminal");
    step = Child(diagram, "Block");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(step, nullptr);
    std::int32_t sx = 0, sy = 0, bx = 0, by = 0;
    Centre(start, sx, sy);
    Centre(step, bx, by);
    UsePalette("Flow", [&] {
      Click(sx, sy);
      Click(bx, by);
    });
    flow = CLink::From(Child(diagram, "Flow"));
    ASSERT_NE(flow, nullptr);
  }

  CInstance* start = nullptr;
  CInstance* step = nullptr;
  CLink* flow = nullptr;
};

// The box of the pixels that differ between two pictures of the view, from column first on.
QRect Changed(const QImage& before, const QImage& after, int first = 0) {
  QRect box;
  for (int y = 0; y < after.height(); ++y) {
    for (int x = first; x < after.width(); ++x) {
      if (before.pixel(x, y) != after.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

TEST_F(GeneralSampleTest, ANewUserDrawsAProcessSavesItAndOpensItAgain) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  ASSERT_NO_FATAL_FAILURE(DrawFlow());
  std::int32_t sx = 0, sy = 0;
  Centre(start, sx, sy);
  EXPECT_EQ(sx, 800) << "placed where the user clicked";
  EXPECT_EQ(flow->GetLinkSource(), start);
  EXPECT_EQ(flow->GetLinkDestination(), step);

  // A flow from the start point to nowhere is refused by the rules; Cancel ends it.
  QString refusal;
  WhenModal<QMessageBox>([&](QMessageBox& box) {
    refusal = box.text();
    box.button(QMessageBox::Cancel)->click();
  });
  const int children = diagram->GetCount();
  UsePalette("Flow", [&] {
    Click(sx - 100, sy);
    Click(1600, 1400);
  });
  EXPECT_EQ(refusal.toStdString(), "'Flow' must link from 'Start or end' to:  \n\nBlock\nDecision")
      << "the box names what a start point may be joined to";
  EXPECT_EQ(diagram->GetCount(), children) << "nothing was made";
  EXPECT_EQ(view->GetState(), STATE_IDLE);

  std::string before, after;
  ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen("process.zarn", before, after));
  EXPECT_EQ(after, before);
}

// The outline that follows the mouse is drawn inverted, so a figure drawn twice (once filled,
// once outlined) would cancel itself out: each node type's outline shows its whole figure while
// it is placed and while it is moved.
TEST_F(GeneralSampleTest, EveryNodeTypesOutlineShowsWhilePlacedAndWhileMoved) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  const struct {
    const char* tip;
    const char* type;
  } nodes[] = {{"Block: a step", "Block"},
               {"Decision", "Decision"},
               {"Start or end", "Terminal"},
               {"Comment", "Comment"}};
  for (const auto& node : nodes) {
    QImage before = Fresh();
    QRect placing;
    UsePalette(node.tip, [&] {
      Move(400, 500);
      Paint();
      placing = Changed(before, view->BackBuffer());
      QTest::keyClick(view, Qt::Key_Escape);
    });
    ASSERT_EQ(Child(diagram, node.type), nullptr) << node.type << ": Escape placed nothing";
    UsePalette(node.tip, [&] { Click(400, 500); });
    CInstance* placed = Child(diagram, node.type);
    ASSERT_NE(placed, nullptr) << node.type;
    const CIntRect rect = CDrawable::From(placed)->GetRect();
    const int width = At(rect.right, 0).x() - At(rect.left, 0).x();
    const int height = At(0, rect.bottom).y() - At(0, rect.top).y();
    EXPECT_NEAR(placing.width(), width, 2) << node.type << " placed";
    EXPECT_NEAR(placing.height(), height, 2) << node.type << " placed";

    // Moved well clear of where it was, whose marks and erased picture are left out.
    Click(400, 500);
    before = Fresh();
    QRect moving;
    Drag(400, 500, 1000, 500, [&] {
      moving = Changed(before, view->BackBuffer(), At(rect.right + 50, 0).x());
    });
    EXPECT_NEAR(moving.width(), width, 2) << node.type << " moved";
    EXPECT_NEAR(moving.height(), height, 2) << node.type << " moved";
  }
}

// An empty label in the middle of a flow, drawn as nothing, would take the right click and the
// rubber band there: the label is made only when the flow is first given a text.
TEST_F(GeneralSampleTest, AFlowsMiddleAnswersForTheFlowUntilItIsLabelled) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  ASSERT_NO_FATAL_FAILURE(DrawFlow());
  const std::vector<CPoint>& points = flow->GetPoints();
  ASSERT_GE(points.size(), 2u);
  const std::int32_t mx = (points.front().x + points.back().x) / 2;
  const std::int32_t my = (points.front().y + points.back().y) / 2;

  Drag(mx - 150, my - 150, mx + 150, my + 150);
  EXPECT_TRUE(view->GetSelection().IsEmpty()) << "a band around the middle encloses nothing";

  const std::vector<std::string> items = RightClick(mx, my, "Label \"yes\"");
  EXPECT_NE(std::find(items.begin(), items.end(), "Label \"no\""), items.end())
      << "the flow's own menu";
  auto* label = dynamic_cast<CTextDrawable*>(Child(flow, "Label"));
  ASSERT_NE(label, nullptr) << "the first text makes the label";
  EXPECT_EQ(label->GetText(), "yes");
}

// A comment's frame lies on its rectangle's right and bottom edges, which its figure includes:
// the bitmap of the diagram keeps them when the comment is the right-most and lowest object.
TEST_F(GeneralSampleTest, SaveImageAsKeepsTheRightmostObjectsOutline) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  UsePalette("Block: a step", [&] { Click(600, 500); });
  UsePalette("Comment", [&] { Click(1500, 800); });
  CInstance* comment = Child(diagram, "Comment");
  ASSERT_NE(comment, nullptr);
  const std::string path = folder.path + "/process.bmp";
  ChooseFile(path);
  RightClick(1000, 1200, "Save &Image As...");
  const QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());

  // The frame is dotted, in the sample's ink (0xBBGGRR there): a pixel in three at least.
  const QRgb ink = qRgb(0x33, 0x44, 0x66);
  auto inked = [&](int x, int y) { return (image.pixel(x, y) | 0xFF000000u) == ink ? 1 : 0; };
  int right = 0, bottom = 0;
  for (int y = 0; y < image.height(); ++y) right += inked(image.width() - 1, y);
  for (int x = 0; x < image.width(); ++x) bottom += inked(x, image.height() - 1);
  const CIntRect rect = CDrawable::From(comment)->GetRect();
  EXPECT_GE(right, (At(0, rect.bottom).y() - At(0, rect.top).y()) / 3) << "its right edge";
  EXPECT_GE(bottom, (At(rect.right, 0).x() - At(rect.left, 0).x()) / 3) << "its bottom edge";
}

// --- Reports ---------------------------------------------------------------------------------

// The project's menu in the Navigator asks for a file in the save dialog, where the user types a
// name, and writes the report there.
TEST_F(GeneralSampleTest, TheProjectsMenuWritesTheReportAsHtmlToATypedFileName) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  ASSERT_NO_FATAL_FAILURE(DrawFlow());
  auto* navigator = qobject_cast<CNavigatorBar*>(program->MainFrame().NavigatorBar()->widget());
  ASSERT_NE(navigator, nullptr);
  QTreeView& tree = *navigator->TreeView();

  const std::string picture = "/tmp/zarn-general-report-dialog.png";
  std::filesystem::remove(picture);
  TypeFileName(folder.path, "report.htm", picture);
  const std::vector<std::string> shown =
      ChooseFromContextMenu(tree, tree.model()->index(0, 0), "Write the report as HTML...");
  for (const char* option : {"Print the report", "Preview the report"})
    EXPECT_NE(std::find(shown.begin(), shown.end(), option), shown.end()) << option;
  EXPECT_TRUE(std::filesystem::exists(picture)) << "the save dialog was shown";
  const std::filesystem::path golden = kSourceFolder / "tests/app/golden/general-report.htm";
  EXPECT_EQ(ReadFile(folder.path + "/report.htm"), ReadFile(golden.string()));

  // Printed from the same menu, after the print dialog, on one page.
  QPrinter printer{QPrinter::HighResolution};
  ScriptedPrintDialog dialog;
  const std::string pdf = folder.path + "/report.pdf";
  PrintIntoPdf(printer, pdf);
  {
    ProgramPrinterScope printing(printer, dialog);
    ChooseFromContextMenu(tree, tree.model()->index(0, 0), "Print the report");
    Settle();
  }
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(testing::CountPdfPages(pdf), 1);
  if (!testing::HasPdfRenderer()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  const QImage page = testing::RenderPdfPage(pdf, 1, 100);
  ASSERT_FALSE(page.isNull());
  // Looked at: the header, the diagram with its block and their counts, the page number.
  page.save("/tmp/zarn-general-report-page.png");
}

}  // namespace
}  // namespace zarn
