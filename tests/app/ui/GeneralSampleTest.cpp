// The sample meta-model "General" used as a new user uses it, in the running program offscreen:
// a project made in the New Project dialog, its diagram opened from the Navigator, two objects
// placed with the palette's buttons and the mouse and a flow drawn between them, a flow the
// rules forbid refused in its rule box, and the project saved, closed and opened again with the
// same XML export; the outline of every node type while it is placed and moved, the flow's menu
// and label, and the diagram saved as an image; the forms: the project's opened from its menu
// in the Navigator, a block's opened with a double click, the colour dialog, and every form on
// its object closed with OK without an error box; the project report written as HTML and
// printed from the project's menu.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/MessageLines.h"
#include "app/ui/MessageWindow.h"
#include "app/ui/NavigatorBar.h"
#include "app/ui/NavigatorMenu.h"
#include "app/ui/PrintingProgram.h"
#include "app/ui/SampleProgram.h"
#include "diagram/Drawable.h"
#include "diagram/Link.h"
#include "diagram/TextDrawable.h"
#include "diagram/view/MxDiagramView.h"
#include "forms/FormNode.h"
#include "forms/view/FormWindows.h"
#include "forms/view/GridView.h"
#include "model/files/XmlProject.h"
#include "platform/qt/CommandRouter.h"
#include "platform/qt/ScrollView.h"
#include "forms/view/MxHtmlTextView.h"
#include "support/qt/PdfPages.h"
#include "tests/services/SocketFixture.h"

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

  // --- Forms

  // A block placed with the palette; its centre.
  void PlaceBlock(std::int32_t& x, std::int32_t& y) {
    UsePalette("Block: a step", [&] { Click(1400, 600); });
    step = Child(diagram, "Block");
    ASSERT_NE(step, nullptr);
    Centre(step, x, y);
  }

  // A right click on the Navigator's item of instance answered with the entry labelled choose.
  void NavigatorMenu(const QString& name, const std::string& choose) {
    auto* navigator = qobject_cast<CNavigatorBar*>(program->MainFrame().NavigatorBar()->widget());
    ASSERT_NE(navigator, nullptr);
    QTreeView& tree = *navigator->TreeView();
    const QModelIndexList found =
        tree.model()->match(tree.model()->index(0, 0), Qt::DisplayRole, name, 1,
                            Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(found.isEmpty()) << name.toStdString();
    const std::vector<std::string> texts = ChooseFromContextMenu(tree, found.front(), choose);
    Settle();
    EXPECT_NE(std::find(texts.begin(), texts.end(), choose), texts.end()) << "no entry " << choose;
  }
  bool NavigatorShows(const QString& name) {
    auto* navigator = qobject_cast<CNavigatorBar*>(program->MainFrame().NavigatorBar()->widget());
    QAbstractItemModel* tree = navigator->TreeView()->model();
    return !tree->match(tree->index(0, 0), Qt::DisplayRole, name, 1,
                        Qt::MatchExactly | Qt::MatchRecursive)
                .isEmpty();
  }
  std::string Text(CInstance* instance, const char* path) {
    CScriptValue value;
    EXPECT_TRUE(App().GetCurrentDocument()->GetPropertyByPath(instance, path, value)) << path;
    return value.IsString() ? std::string(value.GetString()) : std::to_string(value.GetInteger());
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
  const int children = diagram->GetCount();
  EXPECT_EQ(RefusedLink("Flow", sx - 100, sy, 1600, 1400),
            "'Flow' must link from 'Start or end' to:  \n\nBlock\nDecision")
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
// The newest child of that type.
CInstance* Newest(CInstance* parent, const std::string& type) {
  CInstance* found = nullptr;
  for (POSITION position = parent->GetHeadPosition(); position;) {
    CInstance* child = parent->GetNextChild(position);
    if (child->GetMetaType()->GetTypeName() == type) found = child;
  }
  return found;
}
// Whether the point lies on the rectangle's edge, a unit either side allowed for rounding.
bool OnEdge(const CIntRect& rect, std::int32_t x, std::int32_t y) {
  const auto near = [](std::int32_t a, std::int32_t b) { return a - b <= 1 && b - a <= 1; };
  const bool withinX = x >= rect.left - 1 && x <= rect.right + 1;
  const bool withinY = y >= rect.top - 1 && y <= rect.bottom + 1;
  return ((near(x, rect.left) || near(x, rect.right)) && withinY) ||
         ((near(y, rect.top) || near(y, rect.bottom)) && withinX);
}

// A link's ends meet the outline of a block and of a comment, their rectangles, at every angle:
// flows from a block to blocks all round it, and associations from a comment.
TEST_F(GeneralSampleTest, LinkEndsLieOnTheRectangleOfBlocksAndComments) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  UsePalette("Block: a step", [&] { Click(1100, 750); });
  CInstance* centre = Newest(diagram, "Block");
  ASSERT_NE(centre, nullptr);
  const struct {
    std::int32_t x, y;
  } around[] = {{1100, 250}, {1800, 250}, {1900, 750}, {1800, 1250},
                {1100, 1250}, {400, 1250}, {300, 750}, {400, 250}};
  std::vector<CLink*> flows;
  for (const auto& at : around) {
    UsePalette("Block: a step", [&] { Click(at.x, at.y); });
    UsePalette("Flow", [&] {
      Click(1100, 750);
      Click(at.x, at.y);
    });
    flows.push_back(CLink::From(Newest(diagram, "Flow")));
  }
  UsePalette("Comment", [&] { Click(1100, 1750); });
  CInstance* comment = Newest(diagram, "Comment");
  ASSERT_NE(comment, nullptr);
  std::vector<CLink*> associations;
  for (const auto& to : {std::pair{1100, 1250}, std::pair{400, 1250}, std::pair{1800, 1250}}) {
    UsePalette("Association", [&] {
      Click(1100, 1750);
      Click(to.first, to.second);
    });
    associations.push_back(CLink::From(Newest(diagram, "Association")));
  }
  Fresh().save("/tmp/zarn-general-link-ends.png");

  // Each link starts at source, on the edge of its rectangle.
  const auto startOnTheEdge = [](const std::vector<CLink*>& links, CInstance* source) {
    const CIntRect rect = CDrawable::From(source)->GetAbsoluteRect();
    for (std::size_t i = 0; i < links.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_NE(links[i], nullptr);
      ASSERT_EQ(links[i]->GetLinkSource(), source);
      std::int32_t x = 0, y = 0;
      ASSERT_TRUE(links[i]->GetPoint(0, x, y));
      EXPECT_TRUE(OnEdge(rect, x, y)) << x << "," << y;
    }
  };
  startOnTheEdge(flows, centre);
  startOnTheEdge(associations, comment);
}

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

// The project's form from its menu in the Navigator: it shows the description, and what is
// typed reaches the project with OK and not with Cancel.
TEST_F(GeneralSampleTest, TheProjectsFormEditsItsDescriptionAndAuthor) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  const QString project = QString::fromStdString(Root()->GetName());
  const struct {
    const char* button;
    const char* description;
    const char* author;
  } closings[] = {{"Ok", "Orders and their steps", "Ann"},
                  {"Cancel", "Left as it was", "Nobody"}};
  for (const auto& closing : closings) {
    SCOPED_TRACE(closing.button);
    const std::string before = Text(Root(), "Description");
    NavigatorMenu(project, "Edit project...");
    CUserFormView* form = ShownForm();
    ASSERT_NE(form, nullptr);
    QWidget* window = Activate(*form);
    auto* description = Control<QLineEdit>(*form, "Description");
    ASSERT_NE(description, nullptr);
    EXPECT_EQ(description->text().toStdString(), before) << "the form shows the project";
    TypeInto(description, closing.description);
    TypeInto(Control<QLineEdit>(*form, "Author"), closing.author);
    window->grab().save("/tmp/zarn-general-project-form.png");
    Press(*form, closing.button);
    EXPECT_EQ(ShownForm(), nullptr) << "the form closed";
  }
  EXPECT_EQ(Text(Root(), "Description"), "Orders and their steps");
  EXPECT_EQ(Text(Root(), "Author"), "Ann");
}

// A double click on a block opens its form; its name, category, priority, done state and a
// note are set there and shown in the diagram and the Navigator after OK.
TEST_F(GeneralSampleTest, ADoubleClickOnABlockOpensItsFormAndOkNamesIt) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  std::int32_t x = 0, y = 0;
  ASSERT_NO_FATAL_FAILURE(PlaceBlock(x, y));
  DoubleClick(x, y);
  CUserFormView* form = ShownForm();
  ASSERT_NE(form, nullptr) << "the double click opened the block's form";
  QWidget* window = Activate(*form);
  auto* name = Control<QLineEdit>(*form, "Name");
  auto* category = Control<QListWidget>(*form, "Category");
  auto* priority = Control<QComboBox>(*form, "Priority");
  auto* done = Control<QCheckBox>(*form, "Done");
  auto* notes = Control<CGridView>(*form, "Notes");
  ASSERT_TRUE(name && category && priority && done && notes);
  EXPECT_EQ(name->text(), "Block");
  ASSERT_NE(category->currentItem(), nullptr);
  EXPECT_EQ(category->currentItem()->text(), "Task");
  EXPECT_EQ(priority->count(), 3);
  EXPECT_EQ(priority->currentText(), "2 (normal)");
  EXPECT_FALSE(done->isChecked());
  EXPECT_EQ(notes->GetCell(0, 0), "Notes");

  TypeInto(name, "Check the order");
  QTest::mouseClick(category->viewport(), Qt::LeftButton, Qt::NoModifier,
                    category->visualItemRect(category->item(1)).center());
  priority->setFocus();
  QTest::keyClick(priority, Qt::Key_Down);
  // On its box: a check button answers clicks on its box and its text only.
  QTest::mouseClick(done, Qt::LeftButton, Qt::NoModifier, QPoint(8, done->height() / 2));
  EXPECT_TRUE(done->isChecked());
  const double perUnit = notes->DotsPerInch() / 254.0;
  const GridShape& shape = notes->Shape();
  QTest::mouseClick(notes->viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(static_cast<int>(shape.cellWidth / 2 * perUnit),
                           static_cast<int>(shape.cellHeight * 3 / 2 * perUnit)));
  ASSERT_NE(notes->Editor(), nullptr) << "the first note's cell is edited in place";
  QTest::keyClicks(notes->Editor(), "Ask Ann first");
  window->grab().save("/tmp/zarn-general-block-form.png");
  Press(*form, "Ok");
  EXPECT_EQ(ShownForm(), nullptr);

  EXPECT_EQ(step->GetName(), "Check the order");
  EXPECT_EQ(Text(step, "Category"), "Check");
  EXPECT_EQ(Text(step, "Priority"), "3");
  EXPECT_EQ(Text(step, "Done"), "1");
  EXPECT_EQ(Text(step, "Note1"), "Ask Ann first");
  EXPECT_EQ(CaptionOf(step), "Check the order (priority 3) done");
  EXPECT_TRUE(NavigatorShows("Check the order"));
  Fresh().save("/tmp/zarn-general-named-block.png");
}

// A note typed into a cell of the block's form is kept however the cell's edit ends: Enter
// ends the edit and closes nothing, Tab ends it and leaves the grid; Enter then presses OK.
TEST_F(GeneralSampleTest, ANoteTypedIntoTheBlocksGridIsKeptWhenEnterOrTabEndsItsEdit) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  std::int32_t x = 0, y = 0;
  ASSERT_NO_FATAL_FAILURE(PlaceBlock(x, y));
  const struct {
    Qt::Key key;
    const char* note;
  } endings[] = {{Qt::Key_Return, "Ask Ann first"}, {Qt::Key_Tab, "Then call Bob"}};
  for (const auto& ending : endings) {
    SCOPED_TRACE(ending.note);
    DoubleClick(x, y);
    CUserFormView* form = ShownForm();
    ASSERT_NE(form, nullptr);
    QWidget* window = Activate(*form);
    auto* notes = Control<CGridView>(*form, "Notes");
    ASSERT_NE(notes, nullptr);
    const double perUnit = notes->DotsPerInch() / 254.0;
    const GridShape& shape = notes->Shape();
    QTest::mouseClick(notes->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(static_cast<int>(shape.cellWidth / 2 * perUnit),
                             static_cast<int>(shape.cellHeight * 3 / 2 * perUnit)));
    QLineEdit* editor = notes->Editor();
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, ending.note);
    QTest::keyClick(editor, ending.key);
    Settle();
    ASSERT_EQ(ShownForm(), form) << "the key closed no form";
    EXPECT_EQ(notes->Editor(), nullptr) << "the cell's edit ended";
    EXPECT_EQ(notes->GetCell(1, 0), ending.note);
    window->grab().save(QString("/tmp/zarn-general-note-%1.png").arg(int(ending.key)));
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    if (ending.key == Qt::Key_Tab) {
      EXPECT_TRUE(focus != notes && !notes->isAncestorOf(focus)) << "Tab left the grid";
    } else {
      EXPECT_EQ(focus, notes) << "Enter left the focus on the grid";
    }
    QTest::keyClick(focus, Qt::Key_Return);
    Settle();
    EXPECT_EQ(ShownForm(), nullptr) << "Enter outside the cells presses OK";
    EXPECT_EQ(Text(step, "Note1"), ending.note);
  }
}

// Escape does what the form's close box does: the form goes and writes nothing back, from an
// entry, a multi-line entry and a cell's editor alike.
TEST_F(GeneralSampleTest, EscapeClosesAFormAsItsCloseBoxWithoutWritingBack) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  std::int32_t x = 0, y = 0;
  ASSERT_NO_FATAL_FAILURE(PlaceBlock(x, y));
  UsePalette("Comment", [&] { Click(2400, 1600); });
  CInstance* comment = Child(diagram, "Comment");
  ASSERT_NE(comment, nullptr);
  const struct {
    CInstance* object;
    const char* form;
    bool inGrid;
  } uses[] = {{step, "Block", false}, {step, "Block", true}, {comment, "Comment", false}};
  for (const auto& use : uses) {
    SCOPED_TRACE(use.form + std::string(use.inGrid ? " grid" : ""));
    const std::string name = use.object->GetName();
    ASSERT_EQ(App().GetCurrentDocument()->ExecScript(
                  use.object, std::string("OpenForm(this, \"") + use.form + "\");"),
              ERR_NONE);
    Settle();
    CUserFormView* form = ShownForm();
    ASSERT_NE(form, nullptr);
    Activate(*form);
    QWidget* typed = nullptr;
    if (use.inGrid) {
      auto* notes = Control<CGridView>(*form, "Notes");
      ASSERT_NE(notes, nullptr);
      const double perUnit = notes->DotsPerInch() / 254.0;
      QTest::mouseClick(notes->viewport(), Qt::LeftButton, Qt::NoModifier,
                        QPoint(static_cast<int>(notes->Shape().cellWidth / 2 * perUnit),
                               static_cast<int>(notes->Shape().cellHeight * 3 / 2 * perUnit)));
      typed = notes->Editor();
      ASSERT_NE(typed, nullptr);
    } else {
      typed = Control<QWidget>(*form, "Name");
      TypeInto(typed, "Not kept");
    }
    QTest::keyClicks(typed, "x");
    QTest::keyClick(typed, Qt::Key_Escape);
    Settle();
    // The frame goes as a closed window goes, once the event loop is back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(ShownForm(), nullptr) << "Escape closed the form";
    EXPECT_EQ(App().GetCurrentDocument()->GetScriptFormViews().size(), 0u) << "and it is gone";
    EXPECT_EQ(use.object->GetName(), name) << "nothing written back";
    EXPECT_EQ(Text(step, "Note1"), "") << "nor the note, which only OK writes";
  }
}

// A comment typed on two lines shows them as two lines in the diagram, keeps them in the file
// and shows them again in its form.
TEST_F(GeneralSampleTest, ACommentTypedOnTwoLinesKeepsItsLines) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  UsePalette("Comment", [&] { Click(1200, 800); });
  CInstance* comment = Child(diagram, "Comment");
  ASSERT_NE(comment, nullptr);
  std::int32_t x = 0, y = 0;
  Centre(comment, x, y);
  auto captionHeight = [&] {
    CScriptValue value;
    EXPECT_TRUE(App().GetCurrentDocument()->GetPropertyByPath(comment, "Caption", value));
    auto* caption = dynamic_cast<CTextDrawable*>(static_cast<CInstance*>(value.GetOid()));
    return caption != nullptr ? std::abs(caption->GetRect().bottom - caption->GetRect().top) : 0;
  };
  const int oneLine = captionHeight();
  DoubleClick(x, y);
  CUserFormView* form = ShownForm();
  ASSERT_NE(form, nullptr);
  Activate(*form);
  auto* text = Control<QPlainTextEdit>(*form, "Name");
  ASSERT_NE(text, nullptr);
  TypeInto(text, "Check the stock list");
  QTest::keyClick(text, Qt::Key_Return);
  QTest::keyClicks(text, "every morning");
  Press(*form, "Ok");
  ASSERT_EQ(ShownForm(), nullptr);
  const std::string lines = "Check the stock list\r\nevery morning";
  EXPECT_EQ(comment->GetName(), lines);
  EXPECT_EQ(CaptionOf(comment), lines) << "both lines in the diagram";
  EXPECT_GT(captionHeight(), oneLine * 3 / 2) << "drawn on two lines";
  Paint();
  view->grab().save("/tmp/zarn-general-two-line-comment.png");

  std::string before, after;
  ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen("stock.zarn", before, after));
  EXPECT_EQ(after, before);
  CInstance* reopened = Child(Child(Root(), "Main diagram"), lines);
  ASSERT_NE(reopened, nullptr) << "the file kept both lines";
  EXPECT_EQ(CaptionOf(reopened), lines);
  ASSERT_EQ(App().GetCurrentDocument()->ExecScript(reopened, "OpenForm(this, \"Comment\");"),
            ERR_NONE);
  Settle();
  form = ShownForm();
  ASSERT_NE(form, nullptr);
  Activate(*form)->grab().save("/tmp/zarn-general-two-line-form.png");
  text = Control<QPlainTextEdit>(*form, "Name");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->toPlainText(), "Check the stock list\nevery morning") << "shown as two lines";
  EXPECT_EQ(text->document()->blockCount(), 2);
  Press(*form, "Cancel");
}

// The colour dialog from a block's menu starts with its fill and fills it with the colour
// chosen.
TEST_F(GeneralSampleTest, TheColourDialogFillsABlock) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  std::int32_t x = 0, y = 0;
  ASSERT_NO_FATAL_FAILURE(PlaceBlock(x, y));
  QColor shown;
  WhenModal<QColorDialog>([&](QColorDialog& dialog) {
    shown = dialog.currentColor();
    TypeColour(dialog, "#00ccff");
    dialog.grab().save("/tmp/zarn-general-colour.png");
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
  });
  RightClick(x, y, "Colour...");
  EXPECT_EQ(shown, QColor(0xDD, 0xEE, 0xFF)) << "the block's own fill";
  EXPECT_EQ(Text(step, "Fg"), std::to_string(0xFFCC00));
  const QImage after = Fresh();
  after.save("/tmp/zarn-general-coloured-block.png");
  const CIntRect rect = CDrawable::From(step)->GetRect();
  const QPoint inside = At(rect.right - 40, (rect.top + rect.bottom) / 2);
  EXPECT_EQ(after.pixelColor(inside), QColor(0x00, 0xCC, 0xFF)) << "drawn in the new fill";
}

// Every form opens on the objects it is meant for and closes with OK without a box; a flow's
// label is made by the first text typed into its form.
TEST_F(GeneralSampleTest, EveryFormOpensOnItsObjectsAndClosesWithoutAnError) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  ASSERT_NO_FATAL_FAILURE(DrawFlow());
  UsePalette("Decision", [&] { Click(800, 1600); });
  UsePalette("Comment", [&] { Click(2400, 1600); });
  UsePalette("Heading", [&] { Click(1600, 2200); });
  // Looked at: every node's shape with its picture.
  Fresh().save("/tmp/zarn-general-nodes.png");
  std::vector<std::string> boxes;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      boxes.push_back(box->text().toStdString());
      box->done(0);
    }
  });
  watch.start(10);
  const struct {
    CInstance* object;
    const char* form;
  } uses[] = {{Root(), "Project"},
              {step, "Block"},
              {start, "Name"},
              {Child(diagram, "Decision"), "Name"},
              {diagram, "Name"},
              {Child(diagram, "Comment"), "Comment"},
              {Child(diagram, "Heading"), "Heading"},
              {flow, "Flow"}};
  for (const auto& use : uses) {
    SCOPED_TRACE(use.form);
    ASSERT_NE(use.object, nullptr);
    ASSERT_EQ(App().GetCurrentDocument()->ExecScript(
                  use.object, std::string("OpenForm(this, \"") + use.form + "\");"),
              ERR_NONE);
    Settle();
    CUserFormView* form = ShownForm();
    ASSERT_NE(form, nullptr);
    if (use.object == flow) TypeInto(Control<QLineEdit>(*form, "Label"), "yes");
    Activate(*form)->grab().save(QString("/tmp/zarn-general-form-%1.png").arg(use.form));
    Press(*form, "Ok");
    EXPECT_EQ(ShownForm(), nullptr);
  }
  watch.stop();
  EXPECT_EQ(boxes, std::vector<std::string>{});
  auto* label = dynamic_cast<CTextDrawable*>(Child(flow, "Label"));
  ASSERT_NE(label, nullptr) << "the label's first text made it";
  EXPECT_EQ(label->GetText(), "yes");
  EXPECT_EQ(CaptionOf(step), "Block (priority 2)") << "OK with nothing changed keeps the block";
}

// --- Notes ---------------------------------------------------------------------------------

// The window that shows the instance; null when none does.
CzARNWin32ChildFrame* WindowOf(CzARNWin32MainFrame& main, CInstance* shown) {
  for (QMdiSubWindow* window : main.MdiArea()->subWindowList()) {
    auto* frame = qobject_cast<CzARNWin32ChildFrame*>(window);
    if (frame && !frame->IsBeingDestroyed() && frame->GetShownInstance() == shown) return frame;
  }
  return nullptr;
}
std::string PageText(CzARNWin32ChildFrame* frame) {
  auto* view = frame != nullptr ? qobject_cast<CMxHtmlTextView*>(frame->GetView()) : nullptr;
  return view != nullptr ? view->Browser()->toPlainText().toStdString() : "(no text window)";
}

// A note's text is written in the form of its Navigator menu, over two lines and with the
// characters that mark up a page; its open window shows it as typed, a rename titles the window,
// and both come back with the project.
TEST_F(GeneralSampleTest, ANotesTextIsWrittenInItsFormAndKeptWithTheProject) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  NavigatorMenu(QString::fromStdString(Root()->GetName()), "New notes");
  CInstance* note = Child(Root(), "Notes");
  ASSERT_NE(note, nullptr);
  ASSERT_TRUE(DoubleClickNavigatorItem(program->MainFrame(), "Notes"));
  Settle();
  EXPECT_EQ(PageText(WindowOf(program->MainFrame(), note)), "Notes about the project.");

  NavigatorMenu("Notes", "Edit text...");
  CUserFormView* form = ShownForm();
  ASSERT_NE(form, nullptr);
  QWidget* window = Activate(*form);
  auto* entry = Control<QPlainTextEdit>(*form, "Text");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->toPlainText(), "Notes about the project.");
  TypeInto(entry, "Check <stock> & list");
  QTest::keyClick(entry, Qt::Key_Return);
  QTest::keyClicks(entry, "every morning");
  window->grab().save("/tmp/zarn-general-notes-form.png");
  Press(*form, "Ok");
  EXPECT_EQ(ShownForm(), nullptr);
  EXPECT_EQ(Text(note, "Body"), "Check &lt;stock&gt; &amp; list<BR>every morning");
  CzARNWin32ChildFrame* shown = WindowOf(program->MainFrame(), note);
  EXPECT_EQ(PageText(shown), "Check <stock> & list\nevery morning");
  if (shown != nullptr) shown->grab().save("/tmp/zarn-general-notes-window.png");

  NavigatorMenu("Notes", "Rename...");
  form = ShownForm();
  ASSERT_NE(form, nullptr);
  Activate(*form);
  TypeInto(Control<QLineEdit>(*form, "Name"), "Stock checks");
  Press(*form, "Ok");
  EXPECT_EQ(Text(note, "Title"), "Stock checks");
  const std::string typed = Text(note, "Text");
  EXPECT_NE(typed.find("every morning"), std::string::npos);

  std::string before, after;
  ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen("notes.zarn", before, after));
  EXPECT_EQ(after, before);
  CInstance* reopened = Child(Root(), "Stock checks");
  ASSERT_NE(reopened, nullptr);
  EXPECT_EQ(Text(reopened, "Text"), typed);
  EXPECT_EQ(Text(reopened, "Body"), "Check &lt;stock&gt; &amp; list<BR>every morning");
  ASSERT_TRUE(DoubleClickNavigatorItem(program->MainFrame(), "Stock checks"));
  Settle();
  CzARNWin32ChildFrame* again = WindowOf(program->MainFrame(), reopened);
  EXPECT_EQ(PageText(again), "Check <stock> & list\nevery morning");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->windowTitle().toStdString().find("Stock checks"), 0u)
      << again->windowTitle().toStdString();
}

// --- The message server ----------------------------------------------------------------------

bool MessageWindowHas(const std::string& part) {
  const CMessageLines* lines = MessageWindowLines();
  for (int i = 0; lines != nullptr && i < lines->GetCount(); ++i)
    if (lines->GetLine(i)->text.find(part) != std::string::npos) return true;
  return false;
}

// The project's menu starts the message server, a script a local program sends runs on the
// project, and the menu stops the server again.
TEST_F(GeneralSampleTest, TheProjectsMenuStartsTheMessageServerThatRunsASentScript) {
  ASSERT_NO_FATAL_FAILURE(OpenMainDiagram());
  EXPECT_EQ(Text(Root(), "ServerPort"), "2311") << "the default port";
  // A free port in its place, so that the test never meets another's server.
  const std::string port = testing::FreeLoopbackPort();
  ASSERT_EQ(App().GetCurrentDocument()->ExecScript(Root(), "this.ServerPort := \"" + port + "\";"),
            ERR_NONE);
  const QString project = QString::fromStdString(Root()->GetName());
  NavigatorMenu(project, "Start the message server");
  EXPECT_TRUE(QTest::qWaitFor([&] { return MessageWindowHas("listening on 127.0.0.1 port " + port); }));

  const int client = testing::ConnectRaw(port);
  ASSERT_GE(client, 0);
  const std::string script = "message(\"Sent to \" + this.Name);";
  ASSERT_TRUE(testing::SendRaw(client, std::string("\x01", 1) +
                                           testing::Int32Bytes(static_cast<std::int32_t>(script.size())) +
                                           script + std::string("\0", 1)));
  EXPECT_TRUE(QTest::qWaitFor([&] { return MessageWindowHas("Sent to " + Root()->GetName()); }));
  ::close(client);

  NavigatorMenu(project, "Stop the message server");
  EXPECT_TRUE(QTest::qWaitFor([&] { return MessageWindowHas("stopped listening"); }));
  EXPECT_EQ(testing::ConnectRaw(port), -1) << "nothing listens any more";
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
