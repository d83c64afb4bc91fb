// A diagram window of the running program offscreen: printing through the print dialog onto
// the program's printer into PDF files, the print commands' states, the print preview over
// the main window's document area, copying, pasting (the copies stacked on top) and selecting
// with the keys of the Edit menu, the scroll keys, and the link rules' box answered with the
// mouse while a link is placed.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QToolBar>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/ChildFrame.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MessageWindow.h"
#include "app/ui/PrintingProgram.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "diagram/Diagram.h"
#include "diagram/DiagramDisplay.h"
#include "diagram/Drawable.h"
#include "diagram/Link.h"
#include "diagram/view/MxDiagramView.h"
#include "model/DocumentInstance.h"
#include "platform/ScreenScale.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/PrintDialog.h"
#include "platform/qt/PrintPreview.h"
#include "support/qt/PdfPages.h"

namespace zarn {
namespace {

using testing::CountPdfPages;
using testing::HasPdfRenderer;
using testing::RenderPdfPage;

// Sheets of boxes joined by flows.
constexpr const char* kPlans = R"(VAR
  OID sheet, box, shape, outline, flow;
  INTEGER ok;
BEGIN
  sheet := create_type("Sheet", "DIAGRAM");
  shape := create_shape("BoxShape", 0);
  outline := create_sub_shape(shape, "RBOX1");
  ok := sub_shape_style(outline, "SOLID", "FILL");
  box := create_type("Box", "NODE");
  ok := property(box, "Shape", "BoxShape");
  flow := create_type("Flow", "LINK");
  ok := add_link_spec(flow, box, box, "feeds");
  ok := version(1);
END;
)";

class DiagramWindowCommandsTest : public ::testing::Test {
 protected:
  DiagramWindowCommandsTest() {
    folder.Write("MetaModels/Plans/Def.tdl", kPlans);
    folder.Write("MetaModels/Plans/OnInit.tml", "BEGIN\nEND;\n");
    folder.Write("MetaModels/Plans/OnLoad.tml", "BEGIN\nEND;\n");
    folder.Write("help/startup.htm", "<html><body>Welcome</body></html>");
    folder.Write("help/help.htm", "<html><body>Help</body></html>");
    PrintIntoPdf(printer, Output());
    program = std::make_unique<CProgramShell>(folder.path);
    EXPECT_TRUE(program->Start({{}, 0}));
    // The start-up page shows before the user does anything.
    Settle();
    printing.emplace(printer, dialog);
    EXPECT_TRUE(program->Application().NewProject("Plans", false));
    document = program->Application().GetCurrentDocument();
    CInstance* made = nullptr;
    EXPECT_EQ(document->CreateInstance("Sheet", document->GetProjectRoot(), made, false, false),
              ERR_NONE);
    sheet = CDiagram::From(made);
    left = AddBox({200, 200, 500, 400});
    right = AddBox({900, 200, 1200, 400});
    EXPECT_EQ(document->CreateInstance("Flow", sheet, made, false, false), ERR_NONE);
    flow = CLink::From(made);
    if (flow) {
      EXPECT_TRUE(flow->SetPoints({{500, 300}, {900, 300}}, left, right));
    }
    IDocumentView* shown = nullptr;
    if (sheet) {
      EXPECT_EQ(document->ShowView(sheet, shown, 1, false), ERR_NONE);
    }
    view = dynamic_cast<CMxDiagramView*>(shown);
    program->MainFrame().activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&program->MainFrame()));
    Settle();
  }
  ~DiagramWindowCommandsTest() override {
    printing.reset();
  }

  CDrawable* AddBox(CIntRect rect) {
    CInstance* made = nullptr;
    EXPECT_EQ(document->CreateInstance("Box", sheet, made, false, false), ERR_NONE);
    CDrawable* box = CDrawable::From(made);
    if (box) box->SetRect(rect);
    return box;
  }
  void Select(std::initializer_list<CDrawable*> drawables) {
    view->GetSelection().RemoveAll();
    for (CDrawable* drawable : drawables) view->GetSelection().Add(drawable);
  }
  // The project as made is the state the undo goes back to. Idle work stores it, which on a
  // loaded machine can take longer than the settling pass after the set-up.
  void WaitForTheFirstState() {
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return document->GetUndoHistory().GetCount() >= 1 && !document->HasChangesSinceState();
        },
        5000));
  }
  // The two boxes and their flow copied and pasted with the keys; the drawables the paste made.
  std::vector<CDrawable*> CopyAndPasteAll() {
    Select({left, right, flow});
    view->setFocus();
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(sheet->GetCount(), 6);
    std::vector<CDrawable*> copies;
    int index = 0;
    for (POSITION pos = sheet->GetHeadPosition(); pos; ++index) {
      CInstance* child = sheet->GetNextChild(pos);
      if (index >= 3) copies.push_back(CDrawable::From(child));
    }
    return copies;
  }
  std::string Output() const { return folder.path + "/print.pdf"; }
  CCommandRouter& Commands() { return program->MainFrame().Commands(); }
  // Runs the command as its menu item or button would; the pages it printed (0 for none).
  int PrintedBy(unsigned id) {
    std::filesystem::remove(Output());
    Commands().Execute(id);
    return CountPdfPages(Output());
  }
  // Whether the menu titled title, opened with a click on the menu bar, showed the item of id
  // enabled; the menu is closed with Escape.
  bool ShownEnabled(const QString& title, unsigned id) {
    QAction* item = OpenMenuAt(program->MainFrame(), title, id);
    auto* menu = item ? qobject_cast<QMenu*>(item->parent()) : nullptr;
    if (menu == nullptr) return false;
    EXPECT_TRUE(menu->isVisible()) << title.toStdString();
    const bool enabled = item->isEnabled();
    QTest::keyClick(menu, Qt::Key_Escape);
    Settle();
    // The window manager gives the main window back its activation; offscreen the closed menu
    // keeps it.
    program->MainFrame().activateWindow();
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return QApplication::activeWindow() == &program->MainFrame(); }));
    view->setFocus();
    return enabled;
  }
  // The view's client point of the model point (x, y).
  QPoint At(std::int32_t x, std::int32_t y) {
    CClientDC dc(*view);
    const CPoint at = dc.LPtoDP(
        CPoint{ModelToLogicalX(x, view->GetZoom()), ModelToLogicalY(y, view->GetZoom())});
    return {at.x, at.y};
  }
  void Click(std::int32_t x, std::int32_t y) {
    const QPoint to = At(x, y);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), view->viewport()->mapToGlobal(QPointF(to)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, to);
    Settle();
  }
  int PrintedByKeys(int key, Qt::KeyboardModifiers modifiers) {
    std::filesystem::remove(Output());
    QTest::keyClick(view, static_cast<Qt::Key>(key), modifiers);
    return CountPdfPages(Output());
  }

  TempFolder folder;
  QPrinter printer{QPrinter::HighResolution};
  ScriptedPrintDialog dialog;
  std::unique_ptr<CProgramShell> program;
  CzARNWin32Doc* document = nullptr;
  CDiagram* sheet = nullptr;
  CDrawable* left = nullptr;
  CDrawable* right = nullptr;
  CLink* flow = nullptr;
  CMxDiagramView* view = nullptr;

 private:
  std::optional<ProgramPrinterScope> printing;
};

TEST_F(DiagramWindowCommandsTest, PrintCommandsAskTheDialogAndPrintOnTheProgramsPrinter) {
  ASSERT_NE(view, nullptr);
  AddBox({3300, 200, 3600, 400});  // the second page across, upright or turned
  dialog.orientation = QPageLayout::Landscape;
  EXPECT_EQ(PrintedBy(ID_PRINT_TO_FIT), 1);
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_FALSE(dialog.selectionOffered) << "nothing is selected";
  // The page the dialog turned is the application's page from then on.
  EXPECT_EQ(program->Application().GetPageWidth(), 2970);
  EXPECT_EQ(program->Application().GetPageHeight(), 2100);

  EXPECT_EQ(PrintedBy(ID_FILE_PRINT), 1) << "Print keeps fitting";
  EXPECT_EQ(PrintedByKeys(Qt::Key_P, Qt::ControlModifier), 2) << "Print Diagram... pages";
  EXPECT_EQ(dialog.shown, 3);
  EXPECT_EQ(PrintedBy(ID_FILE_PRINT_DIRECT), 2);
  EXPECT_EQ(dialog.shown, 3) << "print direct asks nothing";

  dialog.accept = false;
  EXPECT_EQ(PrintedBy(ID_PRINT_TO_FIT), 0);
  EXPECT_FALSE(std::filesystem::exists(Output())) << "a cancelled dialog prints nothing";
}

TEST_F(DiagramWindowCommandsTest, TheSelectionIsOfferedWithOneAndPrintedWhenChosen) {
  ASSERT_NE(view, nullptr);
  CDrawable* far = AddBox({3300, 200, 3600, 400});
  Select({left, right});
  struct Case {
    bool chosen;
    int pages;
  } cases[] = {{false, 2}, {true, 1}};
  for (const Case& c : cases) {
    dialog.chooseSelection = c.chosen;
    EXPECT_EQ(PrintedBy(ID_PRINT_DIAGRAM), c.pages) << c.chosen;
    EXPECT_TRUE(dialog.selectionOffered);
  }
  // Shrunk onto one page, the selected box far off comes out alone.
  Select({far});
  EXPECT_EQ(PrintedBy(ID_PRINT_TO_FIT), 1);
}

TEST_F(DiagramWindowCommandsTest, PrintCommandsAreOnOverADiagramEvenWhenReadOnly) {
  ASSERT_NE(view, nullptr);
  const unsigned commands[] = {ID_FILE_PRINT, ID_FILE_PRINT_DIRECT, ID_PRINT_DIAGRAM,
                               ID_PRINT_TO_FIT};
  for (bool readOnly : {false, true}) {
    dynamic_cast<CDocumentInstance*>(sheet->GetTopDocument())->SetReadOnly(readOnly);
    for (unsigned id : commands) EXPECT_TRUE(Commands().Update(id).IsEnabled()) << id;
  }
}

// The lengths of the dark runs that lie wholly inside columns first to last of the rows around
// row y.
std::vector<int> DarkRuns(const QImage& page, int y, int first, int last) {
  std::vector<int> runs;
  int start = -1;
  for (int x = first; x <= last; ++x) {
    bool dark = false;
    for (int row = y - 3; row <= y + 3; ++row) dark = dark || qGray(page.pixel(x, row)) < 128;
    if (dark && start < 0) start = x;
    if (!dark && start >= 0) {
      if (start > first) runs.push_back(x - start);
      start = -1;
    }
  }
  return runs;
}

TEST_F(DiagramWindowCommandsTest, DottedAndDashedLinesPrintTheirDashesAsLongAsTheScreenShowsThem) {
  ASSERT_NE(view, nullptr);
  ASSERT_NE(flow, nullptr);
  if (!HasPdfRenderer()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
  // At 254 dots per inch a page pixel is 0.1 mm, a model unit: the flow runs along row 300 from
  // column 500 to 900. On the screen a one-pixel pen's dash is 18 pixels with a gap of 6, a dot
  // 3 with a gap of 3; on paper each keeps its length in millimetres.
  const double screenPixel = 254.0 / GetScreenScale().pixelsPerInchX;
  const struct {
    int style;
    double on, off;
    const char* name;
  } cases[] = {{4, 18 * screenPixel, 6 * screenPixel, "DASH"},
               {2, 3 * screenPixel, 3 * screenPixel, "DOT"}};
  for (const auto& c : cases) {
    flow->SetStyles(c.style, c.style, c.style);
    ASSERT_EQ(PrintedByKeys(Qt::Key_P, Qt::ControlModifier), 1) << c.name;
    const QImage page = RenderPdfPage(Output(), 1, 254);
    ASSERT_FALSE(page.isNull()) << c.name;
    const std::vector<int> runs = DarkRuns(page, 300, 510, 890);
    EXPECT_GE(runs.size(), 380 / (c.on + c.off) - 2) << c.name << ": dashes with gaps between";
    for (int run : runs) EXPECT_NEAR(run, c.on, 2.5) << c.name;
  }
}

TEST_F(DiagramWindowCommandsTest, CtrlCAndCtrlVPasteTheNodesAndTheirLinkOff) {
  ASSERT_NE(view, nullptr);
  ASSERT_NE(flow, nullptr);
  const std::vector<CDrawable*> copies = CopyAndPasteAll();
  ASSERT_EQ(copies.size(), 3u);
  CLink* link = nullptr;
  std::vector<CIntRect> boxes;
  for (CDrawable* copy : copies) {
    ASSERT_NE(copy, nullptr);
    EXPECT_GE(view->GetSelection().Find(copy), 0) << "the copies are selected";
    if (copy->GetKind() == LINK)
      link = CLink::From(copy);
    else
      boxes.push_back(copy->GetRect());
  }
  std::sort(boxes.begin(), boxes.end(),
            [](const CIntRect& a, const CIntRect& b) { return a.left < b.left; });
  EXPECT_EQ(boxes, (std::vector<CIntRect>{{300, 300, 600, 500}, {1000, 300, 1300, 500}}));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetPoints(), (std::vector<CPoint>{{600, 400}, {1000, 400}}));
  EXPECT_NE(link->GetLinkSource(), left) << "the copy joins the copies";
  EXPECT_EQ(CDrawable::From(link->GetLinkSource())->GetRect(), boxes[0]);
  EXPECT_EQ(CDrawable::From(link->GetLinkDestination())->GetRect(), boxes[1]);
}

// Pasted over the originals, the copies lie on top, in the order they had among themselves: a
// click where a copy covers its original picks the copy.
TEST_F(DiagramWindowCommandsTest, PastedCopiesLieAboveEverythingInTheirOwnOrder) {
  ASSERT_NE(view, nullptr);
  ASSERT_NE(flow, nullptr);
  CDrawable* originals[] = {left, right, flow};
  // The paste comes after the idle work has stored the project as made, as a user's would.
  ASSERT_NO_FATAL_FAILURE(WaitForTheFirstState());
  std::int32_t highest = 0;
  for (CDrawable* original : originals) highest = std::max(highest, original->GetZ1());
  const std::vector<CDrawable*> copies = CopyAndPasteAll();
  ASSERT_EQ(copies.size(), 3u);
  // The copies in the originals' order: the boxes by where they lie, then the link.
  CDrawable* ordered[3] = {nullptr, nullptr, nullptr};
  for (CDrawable* copy : copies) {
    ASSERT_NE(copy, nullptr);
    const int at = copy->GetKind() == LINK ? 2 : copy->GetRect().left == 300 ? 0 : 1;
    ordered[at] = copy;
  }
  for (CDrawable* copy : ordered) ASSERT_NE(copy, nullptr);
  CDrawable* leftCopy = ordered[0];
  std::vector<std::int32_t> pastedZ, expected;
  for (int i = 0; i < 3; ++i) {
    pastedZ.push_back(ordered[i]->GetZ1());
    std::int32_t above = 1;  // stacked as the originals are
    for (CDrawable* other : originals) above += other->GetZ1() < originals[i]->GetZ1() ? 1 : 0;
    expected.push_back(highest + above);
  }
  EXPECT_EQ(pastedZ, expected) << "from the highest value plus one";

  Click(2000, 1500);  // nothing there: the selection goes
  Click(400, 350);    // inside the left box and its copy
  EXPECT_GE(view->GetSelection().Find(leftCopy), 0) << "the copy is on top";
  EXPECT_LT(view->GetSelection().Find(left), 0);
  view->grab().save("/tmp/zarn-pasted-on-top.png");
}

// The menu last showed Copy and Paste grayed (nothing selected, nothing copied); the keys ask
// the commands again when they are pressed, and so do the undo keys.
TEST_F(DiagramWindowCommandsTest, EditKeysWorkWhereTheMenuLastShowedTheirCommandsGrayed) {
  ASSERT_NE(view, nullptr);
  QApplication::clipboard()->clear();
  Select({});
  view->setFocus();
  // Pasted before the first state is stored, the paste would be part of it.
  ASSERT_NO_FATAL_FAILURE(WaitForTheFirstState());
  EXPECT_FALSE(ShownEnabled("&Edit", ID_EDIT_COPY));
  EXPECT_FALSE(ShownEnabled("&Edit", ID_EDIT_PASTE));
  EXPECT_FALSE(ShownEnabled("&Edit", ID_EDIT_UNDO));
  Select({left, right, flow});
  QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
  Settle();
  EXPECT_EQ(sheet->GetCount(), 6) << "copied and pasted";
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  // The project is restored as a new root: the view has found its diagram again. On a loaded
  // machine that can take longer than one settling pass.
  (void)QTest::qWaitFor(
      [&] { return view->GetDiagram() != nullptr && view->GetDiagram()->GetCount() == 3; }, 5000);
  ASSERT_NE(view->GetDiagram(), nullptr);
  EXPECT_EQ(view->GetDiagram()->GetCount(), 3) << "the paste undone";
}

// Undone, the project is read back as a new tree: the window shows the restored boxes with the
// flow between them, the Navigator the restored children with the items the user expanded still
// expanded, and the tree that was let go is freed at once, not kept until a later command.
TEST_F(DiagramWindowCommandsTest, UndoShowsTheRestoredDrawablesWithTheNavigatorsExpansionKept) {
  ASSERT_NE(view, nullptr);
  QApplication::clipboard()->clear();
  auto* navigator = program->MainFrame().NavigatorBar()->findChild<QTreeView*>();
  ASSERT_NE(navigator, nullptr);
  QAbstractItemModel& items = *navigator->model();
  // The sheet's item under the project's, expanded; rows as "text" plus " +" when expanded.
  const std::string sheetName = sheet->GetName();
  const auto sheetItem = [&] {
    const QModelIndex top = items.index(0, 0);
    for (int row = 0; row < items.rowCount(top); ++row) {
      const QModelIndex child = items.index(row, 0, top);
      if (child.data().toString().toStdString() == sheetName) return child;
    }
    return QModelIndex();
  };
  const auto rows = [&](const QModelIndex& index) {
    std::vector<std::string> shown;
    for (int row = 0; row < items.rowCount(index); ++row) {
      const QModelIndex child = items.index(row, 0, index);
      shown.push_back(child.data().toString().toStdString() +
                      (navigator->isExpanded(child) ? " +" : ""));
    }
    return shown;
  };
  // A second window, on a second sheet: each window finds its own diagram again.
  CInstance* made = nullptr;
  ASSERT_EQ(document->CreateInstance("Sheet", document->GetProjectRoot(), made, false, false),
            ERR_NONE);
  made->SetName("Annex");
  CInstance* box = nullptr;
  ASSERT_EQ(document->CreateInstance("Box", made, box, false, false), ERR_NONE);
  const std::uint32_t annexOid = made->GetOid();
  IDocumentView* shown = nullptr;
  ASSERT_EQ(document->ShowView(made, shown, 2, false), ERR_NONE);
  auto* annexView = dynamic_cast<CMxDiagramView*>(shown);
  ASSERT_NE(annexView, nullptr);
  ASSERT_NE(annexView, view);
  // The set-up made the drawables without telling the Navigator.
  ASSERT_EQ(document->NotifyInstanceChanged(document->GetProjectRoot(), true, nullptr), ERR_NONE);
  ASSERT_TRUE(sheetItem().isValid());
  // The user expands the sheet's item with the arrow key.
  navigator->setCurrentIndex(sheetItem());
  QTest::keyClick(navigator, Qt::Key_Right);
  ASSERT_TRUE(navigator->isExpanded(sheetItem()));
  const std::vector<std::string> before = rows(items.index(0, 0));
  const std::vector<std::string> sheetRows = rows(sheetItem());
  ASSERT_EQ(sheetRows.size(), 3u);
  const std::uint32_t leftOid = left->GetOid(), rightOid = right->GetOid();
  ASSERT_NO_FATAL_FAILURE(WaitForTheFirstState());
  CopyAndPasteAll();
  ASSERT_EQ(rows(sheetItem()).size(), 6u) << "the Navigator shows the pasted copies";

  view->setFocus();
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  (void)QTest::qWaitFor(
      [&] { return view->GetDiagram() != nullptr && view->GetDiagram()->GetCount() == 3; }, 5000);
  CDiagram* restored = view->GetDiagram();
  ASSERT_NE(restored, nullptr);
  ASSERT_NE(restored, sheet) << "a new tree was read back";
  EXPECT_FALSE(CInstance::IsValidPointer(sheet)) << "the tree let go of is freed";
  EXPECT_FALSE(CInstance::IsValidPointer(left));
  std::vector<CInstance*> drawables;
  for (POSITION position = restored->GetHeadPosition(); position;)
    drawables.push_back(restored->GetNextChild(position));
  ASSERT_EQ(drawables.size(), 3u);
  CLink* link = CLink::From(drawables[2]);
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetLinkSource(), drawables[0]) << "the flow starts on the restored box";
  EXPECT_EQ(link->GetLinkDestination(), drawables[1]) << "and ends on the other";
  EXPECT_EQ(drawables[0]->GetOid(), leftOid);
  EXPECT_EQ(drawables[1]->GetOid(), rightOid);
  // The restored window paints from the restored drawables only.
  EXPECT_FALSE(view->grab().isNull());
  CDiagram* annex = annexView->GetDiagram();
  ASSERT_NE(annex, nullptr);
  EXPECT_EQ(annex->GetOid(), annexOid);
  EXPECT_EQ(annex->GetParent(), restored->GetParent()) << "in the restored tree";
  EXPECT_EQ(annex->GetCount(), 1);
  EXPECT_FALSE(annexView->grab().isNull());

  EXPECT_EQ(rows(items.index(0, 0)), before) << "the sheet's item is still expanded";
  ASSERT_TRUE(sheetItem().isValid());
  EXPECT_EQ(rows(sheetItem()), sheetRows) << "the restored children";
}

// The scroll keys pressed in the diagram window move the picture by lines and pages, never
// past the canvas's edges, and Home goes back to the origin; each leaves the picture a fresh
// repaint gives, with the view idle again.
TEST_F(DiagramWindowCommandsTest, ScrollKeysMoveByLinesAndPagesAndHomeGoesBackToTheOrigin) {
  ASSERT_NE(view, nullptr);
  AddBox({600, 500, 1500, 1400});
  AddBox({2000, 300, 2600, 2600});
  view->setFocus();
  view->Invalidate(true);
  Settle();
  const int line = view->GetLineDeviceSize().cy, column = view->GetLineDeviceSize().cx;
  const int page = view->GetPageDeviceSize().cy;
  ASSERT_GT(line, 0);
  ASSERT_GT(page, line);
  const struct Case {
    Qt::Key key;
    int x, y;  // the scroll position after it
  } cases[] = {
      {Qt::Key_Up, 0, 0},  // at the top already
      {Qt::Key_Left, 0, 0},
      {Qt::Key_PageUp, 0, 0},
      {Qt::Key_Down, 0, line},
      {Qt::Key_Down, 0, 2 * line},
      {Qt::Key_Right, column, 2 * line},
      {Qt::Key_PageDown, column, 2 * line + page},
      {Qt::Key_Up, column, line + page},
      {Qt::Key_Left, 0, line + page},
      {Qt::Key_PageUp, 0, line},
      {Qt::Key_PageDown, 0, line + page},
      {Qt::Key_Right, column, line + page},
      {Qt::Key_Home, 0, 0},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << index++ << " (Qt key " << c.key << ")");
    QTest::keyClick(view, c.key);
    Settle();
    EXPECT_EQ(view->GetScrollPos(SB_HORZ), c.x);
    EXPECT_EQ(view->GetScrollPos(SB_VERT), c.y);
    EXPECT_EQ(view->horizontalScrollBar()->value(), c.x) << "the bar shows it";
    EXPECT_EQ(view->verticalScrollBar()->value(), c.y);
    EXPECT_EQ(view->GetState(), STATE_IDLE);
    const QImage shown = view->BackBuffer().copy();
    view->Invalidate(true);
    view->UpdateWindow();
    EXPECT_TRUE(shown == view->BackBuffer()) << "the picture a fresh repaint gives";
  }
  view->grab().save("/tmp/zarn-scroll-keys-home.png");
}

TEST_F(DiagramWindowCommandsTest, CtrlASelectsEveryDrawable) {
  ASSERT_NE(view, nullptr);
  Select({});
  view->setFocus();
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(view->GetSelection().GetSize(), 3);
}

// A left click where no flow may start shows the start rules' box while the view holds the
// pointer; the box's buttons are clicked through its window, as the pointer's clicks come.
TEST_F(DiagramWindowCommandsTest, TheRuleBoxTakesAClickOnRetryOrCancelWhileALinkIsPlaced) {
  ASSERT_NE(view, nullptr);
  for (const QMessageBox::StandardButton answer : {QMessageBox::Retry, QMessageBox::Cancel}) {
    SCOPED_TRACE(answer == QMessageBox::Retry ? "Retry" : "Cancel");
    bool grabbedMeanwhile = true;
    bool unanswered = false;
    // A box that the click did not reach is closed, so that the failure ends.
    QTimer rescue;
    rescue.setInterval(200);
    QObject::connect(&rescue, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        unanswered = true;
        box->reject();
      }
    });
    WhenModal<QMessageBox>([&](QMessageBox& box) {
      grabbedMeanwhile = QWidget::mouseGrabber() != nullptr;
      QAbstractButton* button = box.button(answer);
      ASSERT_NE(button, nullptr);
      rescue.start();
      QTest::mouseClick(box.windowHandle(), Qt::LeftButton, Qt::NoModifier,
                        button->mapTo(&box, button->rect().center()));
    });
    bool placingAfter = false;
    bool grabbedAfter = false;
    QTimer::singleShot(0, [&] {
      Settle();
      // Above and left of every box: the diagram, where no flow starts.
      const QPointF empty(3, 3);
      QMouseEvent move(QEvent::MouseMove, empty, view->viewport()->mapToGlobal(empty),
                       Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(view->viewport(), &move);
      QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, empty.toPoint());
      Settle();
      placingAfter = view->GetState() == STATE_PLACING;
      grabbedAfter = QWidget::mouseGrabber() == view->viewport();
      if (placingAfter) QTest::keyClick(view, Qt::Key_Escape);
    });
    CInstance* made = nullptr;
    EXPECT_EQ(document->CreateViaDiagram("Flow", sheet, nullptr, 0, made), ERR_NONE);
    rescue.stop();
    EXPECT_FALSE(unanswered) << "the click reached the box";
    EXPECT_FALSE(grabbedMeanwhile) << "nothing holds the pointer while the box is up";
    EXPECT_EQ(placingAfter, answer == QMessageBox::Retry);
    EXPECT_EQ(grabbedAfter, answer == QMessageBox::Retry) << "the placement takes it back";
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(view->GetState(), STATE_IDLE);
  }
}

// --- The print preview


TEST_F(DiagramWindowCommandsTest, APreviewShowsThePagesWithSomethingOnThemAndNoMore) {
  ASSERT_NE(view, nullptr);
  CInstance* made = nullptr;
  ASSERT_EQ(document->CreateInstance("Sheet", document->GetProjectRoot(), made, false, false),
            ERR_NONE);
  IDocumentView* shown = nullptr;
  ASSERT_EQ(document->ShowView(made, shown, 1, false), ERR_NONE);
  auto* empty = dynamic_cast<CMxDiagramView*>(shown);
  ASSERT_NE(empty, nullptr);
  // Pages 1, 2 and 11 of the portrait page's ten columns.
  AddBox({3300, 200, 3600, 400});
  AddBox({200, 3200, 500, 3400});
  struct Case {
    CMxDiagramView* shown;
    unsigned command;
    int pages;
  } cases[] = {{empty, ID_FILE_PRINT_PREVIEW, 1},
               {empty, ID_PRINT_PREVIEW_FIT, 1},
               {view, ID_FILE_PRINT_PREVIEW, 3},
               {view, ID_PRINT_PREVIEW_FIT, 1}};
  // Of the one fitted page of each diagram on the screen, the pixels a reader sees as lines.
  std::vector<int> fittedDarkPixels;
  for (const Case& c : cases) {
    c.shown->GetParentFrame()->ActivateFrame();
    Settle();
    ASSERT_TRUE(Commands().Execute(c.command)) << c.command;
    Settle();
    CPrintPreview* preview = c.shown->GetPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->PageCount(), c.pages) << c.command;
    if (c.command == ID_PRINT_PREVIEW_FIT) {
      const QImage shot = preview->grab().toImage();
      int dark = 0;
      for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) dark += qGray(shot.pixel(x, y)) < 128;
      fittedDarkPixels.push_back(dark);
    }
    preview->EndPreview();
    Settle();
  }
  EXPECT_EQ(dialog.shown, 0) << "a preview asks nothing";
  // Hairlines a thousandth of an inch wide would vanish when the page is shown shrunk.
  ASSERT_EQ(fittedDarkPixels.size(), 2u);
  EXPECT_GT(fittedDarkPixels[1], fittedDarkPixels[0] + 20) << "the boxes' outlines show";
}

TEST_F(DiagramWindowCommandsTest, APreviewHidesTheBarsAndTakesThePrintCommandsUntilItEnds) {
  ASSERT_NE(view, nullptr);
  CzARNWin32MainFrame& frame = program->MainFrame();
  ASSERT_TRUE(frame.menuBar()->isVisible());
  ASSERT_TRUE(Commands().Execute(ID_FILE_PRINT_PREVIEW));
  Settle();
  CPrintPreview* preview = view->GetPreview();
  ASSERT_NE(preview, nullptr);
  EXPECT_TRUE(preview->isVisible());
  EXPECT_EQ(preview->geometry(), frame.centralWidget()->geometry()) << "over the windows";
  EXPECT_TRUE(frame.IsPrintPreview());
  EXPECT_FALSE(frame.menuBar()->isVisible());
  EXPECT_FALSE(frame.MessageWindow()->isVisible());
  const unsigned taken[] = {ID_FILE_PRINT, ID_PRINT_DIAGRAM, ID_FILE_PRINT_PREVIEW,
                            ID_PRINT_PREVIEW_FIT};
  for (unsigned id : taken)
    EXPECT_FALSE(Commands().Update(id).IsEnabled()) << id;
  EXPECT_TRUE(Commands().Update(ID_PREVIEW_CLOSE).IsEnabled());

  ASSERT_TRUE(Commands().Execute(ID_PREVIEW_CLOSE));
  Settle();
  EXPECT_EQ(view->GetPreview(), nullptr);
  EXPECT_FALSE(frame.IsPrintPreview());
  EXPECT_TRUE(frame.menuBar()->isVisible());
  EXPECT_TRUE(frame.MessageWindow()->isVisible());
  EXPECT_TRUE(Commands().Update(ID_FILE_PRINT).IsEnabled());
  EXPECT_FALSE(Commands().Update(ID_PREVIEW_CLOSE).IsEnabled());
}

// Ended by its Close button or by Escape, the preview gives the activation and the menus back
// to the window it was opened from, not to another document window.
TEST_F(DiagramWindowCommandsTest, TheEndedPreviewActivatesTheWindowItWasOpenedFrom) {
  ASSERT_NE(view, nullptr);
  CzARNWin32MainFrame& frame = program->MainFrame();
  QMdiArea& area = *frame.MdiArea();
  const auto windowOf = [&area](QWidget* widget) {
    for (QMdiSubWindow* window : area.subWindowList())
      if (window->isAncestorOf(widget)) return window;
    return static_cast<QMdiSubWindow*>(nullptr);
  };
  // The help page's window made before the diagram's, as when the start-up page shows first.
  windowOf(view)->close();
  Settle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_EQ(document->ShowHelp("/help.htm", false), ERR_NONE);
  IDocumentView* shown = nullptr;
  ASSERT_EQ(document->ShowView(sheet, shown, 1, false), ERR_NONE);
  view = dynamic_cast<CMxDiagramView*>(shown);
  ASSERT_NE(view, nullptr);
  Settle();
  QMdiSubWindow* diagramWindow = windowOf(view);
  ASSERT_NE(diagramWindow, nullptr);
  ASSERT_GE(area.subWindowList().size(), 2);
  const auto menuTitles = [&frame] {
    QStringList titles;
    for (QAction* entry : frame.menuBar()->actions()) titles << entry->text();
    return titles;
  };
  const char* endings[] = {"&Close", "Escape"};
  for (const char* ending : endings) {
    SCOPED_TRACE(ending);
    area.setActiveSubWindow(diagramWindow);
    view->setFocus();
    Settle();
    const QStringList diagramMenus = menuTitles();
    ASSERT_TRUE(diagramMenus.contains("&Diagram"));
    ASSERT_TRUE(Commands().Execute(ID_FILE_PRINT_PREVIEW));
    Settle();
    CPrintPreview* preview = view->GetPreview();
    ASSERT_NE(preview, nullptr);
    if (std::string(ending) == "Escape") {
      ASSERT_NE(QApplication::focusWidget(), nullptr);
      ASSERT_TRUE(preview->isAncestorOf(QApplication::focusWidget()));
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    } else {
      ClickPreviewItem(*preview, ending);
    }
    Settle();
    EXPECT_EQ(view->GetPreview(), nullptr) << "the preview ended";
    EXPECT_EQ(area.activeSubWindow(), diagramWindow);
    EXPECT_EQ(menuTitles(), diagramMenus);
    frame.grab().save(QString("/tmp/zarn-preview-ended-%1.png").arg(ending[0] == '&' ? "close" : "escape"));
  }
}

TEST_F(DiagramWindowCommandsTest, ClosingTheMainWindowDuringAPreviewEndsOnlyThePreview) {
  ASSERT_NE(view, nullptr);
  CzARNWin32MainFrame& frame = program->MainFrame();
  frame.SetReportPreview(true);
  ASSERT_TRUE(Commands().Execute(ID_PRINT_PREVIEW_FIT));
  EXPECT_FALSE(frame.IsReportPreview()) << "a diagram's preview is no report's";
  ASSERT_NE(view->GetPreview(), nullptr);
  EXPECT_FALSE(frame.close());
  Settle();
  EXPECT_EQ(view->GetPreview(), nullptr);
  EXPECT_FALSE(frame.IsPrintPreview());
  EXPECT_TRUE(frame.isVisible());
  EXPECT_EQ(program->Application().GetCurrentDocument(), document) << "the project stays open";
  EXPECT_TRUE(frame.menuBar()->isVisible());
}

TEST_F(DiagramWindowCommandsTest, ThePreviewsPrintEndsItAndPrintsWhatItShowed) {
  ASSERT_NE(view, nullptr);
  AddBox({3300, 200, 3600, 400});
  ASSERT_TRUE(Commands().Execute(ID_FILE_PRINT_PREVIEW));
  Settle();
  ASSERT_NE(view->GetPreview(), nullptr);
  QAction* print = PreviewItem(*view->GetPreview(), "&Print...");
  ASSERT_NE(print, nullptr);
  std::filesystem::remove(Output());
  print->trigger();
  EXPECT_EQ(view->GetPreview(), nullptr);
  EXPECT_EQ(dialog.shown, 1);
  EXPECT_EQ(CountPdfPages(Output()), 2) << "page by page, as previewed";
}

}  // namespace
}  // namespace zarn
