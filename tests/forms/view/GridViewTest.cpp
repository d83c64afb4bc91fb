// The grid view offscreen under real clicks and typing: which cells open the editor, the
// editor's text stored and CONTROL_UPDATE fired when another cell is clicked while the old
// editor goes only afterwards, cells without a size, tables of any size, and its picture.
#include "forms/view/GridView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "forms/FormContainer.h"
#include "forms/FormGrid.h"
#include "forms/FormNode.h"
#include "forms/FormWindow.h"
#include "forms/view/FormWindows.h"
#include "script/ScriptValue.h"

namespace zarn {
namespace {

// A form's view that records the events its grid fires: the event, and the current cell's
// text and whether the editor was still there when it fired.
class RecordingHost final : public CQtWindow<IControlHost>, public IDocumentView {
 public:
  explicit RecordingHost(QWidget* widget) : CQtWindow(widget, nullptr, 0, true) {}
  ITabControl* CreateTabControl(const CRect&, int) override { return nullptr; }
  IControlWindow* CreatePlainWindow(const std::string&, const CRect&, int) override {
    return nullptr;
  }
  IGridControl* CreateGrid(const CRect& rect, int id, const GridShape& shape,
                           bool visible) override {
    grid = CGridView::CreateGrid(*this, *Widget(), rect, id, shape, visible);
    return grid;
  }
  bool FireNodeEvent(CFormNode* node, int event) override {
    fired.push_back({node, event, grid->GetCell(-1, -1), grid->Editor() != nullptr});
    return true;
  }
  IDocumentView* GetFormView() override { return this; }
  void OnUpdate(IDocumentView*, long, CObject*) override {}

  struct Fired {
    CFormNode* node;
    int event;
    std::string cell;
    bool editorThere;
  };
  std::vector<Fired> fired;
  CGridView* grid = nullptr;
};

// A grid item with the given settings (the defaults otherwise) opened at 10,10 on a shown,
// active window.
class OpenGrid {
 public:
  explicit OpenGrid(std::initializer_list<std::pair<const char*, int>> settings = {},
                    CSize size = {300, 260}) {
    for (const auto& [name, number] : settings) {
      CScriptValue value;
      value.SetInteger(number);
      EXPECT_TRUE(item.Property(name, value, nullptr, nullptr, true)) << name;
    }
    item.SetGeometry(10, 10, size.cx, size.cy);
    window->resize(size.cx + 40, size.cy + 40);
    std::unique_ptr<IControlWindow> control(item.CreateControl(host, kFirstFormControlId, {}));
    grid = host.grid;
    node = std::make_unique<CFormNode>(&item, std::move(control));
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    QApplication::processEvents();
  }

  // The centre of cell (row, col) in the grid's client pixels.
  QPoint CellCentre(int row, int col) const {
    const GridShape& shape = grid->Shape();
    const double perUnit = grid->DotsPerInch() / 254.0;
    return QPoint(static_cast<int>((col * shape.cellWidth + shape.cellWidth / 2) * perUnit),
                  static_cast<int>((row * shape.cellHeight + shape.cellHeight / 2) * perUnit));
  }
  void Click(int row, int col) {
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, CellCentre(row, col));
  }
  std::vector<int> Events() const {
    std::vector<int> events;
    for (const auto& fired : host.fired) events.push_back(fired.event);
    return events;
  }
  bool Fired(int event) const {
    const std::vector<int> events = Events();
    return std::find(events.begin(), events.end(), event) != events.end();
  }

  QWidget* window = new QWidget;
  // Owns the window, with the grid's frame and the grid.
  RecordingHost host{window};
  CFormGrid item{nullptr, "Cells"};
  std::unique_ptr<CFormNode> node;
  CGridView* grid = nullptr;
};

TEST(GridViewTest, OnlyCellsOutsideTheHeadersOpenTheEditor) {
  OpenGrid open;
  ASSERT_NE(open.grid, nullptr);
  const struct {
    int row;
    int col;
    bool editor;
  } kClicks[] = {
      {0, 0, false}, {0, 1, false},  // the header row
      {5, 0, false},                 // the header column
      {1, 1, true},  {9, 1, true},  {4, 1, true},
      {10, 1, false},  // below the table
  };
  for (const auto& click : kClicks) {
    SCOPED_TRACE(::testing::Message() << click.row << "," << click.col);
    open.host.fired.clear();
    const QPointer<QLineEdit> before = open.grid->Editor();
    open.Click(click.row, click.col);
    EXPECT_EQ(open.grid->GetCurrentRow(), click.row);
    EXPECT_EQ(open.grid->GetCurrentCol(), click.col);
    EXPECT_TRUE(open.Fired(FORM_EVENT_CLICK));
    for (const auto& fired : open.host.fired) EXPECT_EQ(fired.node, open.node.get());
    // Elsewhere the editor of the last editable cell stays.
    QLineEdit* editor = open.grid->Editor();
    EXPECT_EQ(editor != before.data(), click.editor);
    if (click.editor) {
      ASSERT_NE(editor, nullptr);
      EXPECT_TRUE(editor->hasFocus());
      EXPECT_TRUE(editor->geometry().contains(open.CellCentre(click.row, click.col)));
    }
  }
  // The current cell lies outside the table now: nothing is stored through it.
  open.grid->SetCell(-1, -1, "lost");
  EXPECT_EQ(open.grid->GetCell(10, 1), "");
  open.grid->SetCell(10, 1, "lost");
  EXPECT_EQ(open.grid->GetCell(10, 1), "");
  open.grid->SetCell(9, 1, "kept");
  EXPECT_EQ(open.grid->GetCell(9, 1), "kept");
  EXPECT_EQ(open.grid->GetCell(9, 0), "") << "a row written only in another column";

  open.host.fired.clear();
  QTest::mouseDClick(open.grid->viewport(), Qt::LeftButton, {}, open.CellCentre(1, 1));
  EXPECT_TRUE(open.Fired(FORM_EVENT_D_CLICK));
}

TEST(GridViewTest, TypedTextIsStoredWhenAnotherCellIsClickedAndTheOldEditorGoesAfterwards) {
  OpenGrid open;
  ASSERT_NE(open.grid, nullptr);
  open.grid->SetCell(2, 1, "old");
  open.grid->clearFocus();
  open.host.fired.clear();
  open.Click(2, 1);
  // The grid takes the focus, reports the click, and gives the focus to its editor.
  EXPECT_EQ(open.Events(),
            (std::vector<int>{FORM_EVENT_IN_FOCUS, FORM_EVENT_CLICK, FORM_EVENT_OUT_FOCUS}));
  QPointer<QLineEdit> first = open.grid->Editor();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->text(), "old");
  first->selectAll();
  QTest::keyClicks(first, "Bolts");
  open.host.fired.clear();
  open.Click(3, 1);
  EXPECT_EQ(open.grid->GetCell(2, 1), "Bolts");
  // CONTROL_UPDATE came first, with the text already in the cell it was typed for and its
  // editor still there; the click followed.
  ASSERT_GE(open.host.fired.size(), 2u);
  EXPECT_EQ(open.host.fired.front().event, FORM_EVENT_CONTROL_UPDATE);
  EXPECT_EQ(open.host.fired.front().cell, "Bolts");
  EXPECT_TRUE(open.host.fired.front().editorThere);
  const std::vector<int> events = open.Events();
  const auto update = std::find(events.begin(), events.end(), FORM_EVENT_CONTROL_UPDATE);
  const auto click = std::find(events.begin(), events.end(), FORM_EVENT_CLICK);
  EXPECT_LT(update, click);
  EXPECT_EQ(std::count(events.begin(), events.end(), FORM_EVENT_CONTROL_UPDATE), 1);

  QLineEdit* second = open.grid->Editor();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, first.data());
  EXPECT_TRUE(second->hasFocus());
  EXPECT_EQ(second->text(), "");
  ASSERT_NE(first, nullptr) << "deleted only once the event loop is back";
  EXPECT_FALSE(first->isVisible());
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(first, nullptr) << "the old editor is gone";

  // Leaving without typing still writes the cell again, with what the editor shows, and fires.
  open.grid->SetCell(3, 1, "set meanwhile");
  open.host.fired.clear();
  open.Click(0, 0);
  EXPECT_EQ(open.grid->GetCell(3, 1), "");
  ASSERT_FALSE(open.host.fired.empty());
  EXPECT_EQ(open.host.fired.front().event, FORM_EVENT_CONTROL_UPDATE);
  EXPECT_NE(open.grid->Editor(), nullptr) << "a header click leaves the editor";
}

TEST(GridViewTest, TheEditorKeepsItsTextLimit) {
  OpenGrid open({{"Chars", 3}});
  ASSERT_NE(open.grid, nullptr);
  open.Click(1, 1);
  ASSERT_NE(open.grid->Editor(), nullptr);
  QTest::keyClicks(open.grid->Editor(), "abcdef");
  open.Click(2, 1);
  EXPECT_EQ(open.grid->GetCell(1, 1), "abc");
}

TEST(GridViewTest, ACellWithoutASizeFiresTheClickButPicksNothing) {
  for (const char* size : {"CellWidth", "CellHeight"}) {
    SCOPED_TRACE(size);
    OpenGrid open({{size, 0}});
    ASSERT_NE(open.grid, nullptr);
    QTest::mouseClick(open.grid->viewport(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_TRUE(open.Fired(FORM_EVENT_CLICK));
    EXPECT_EQ(open.grid->GetCurrentRow(), 0);
    EXPECT_EQ(open.grid->GetCurrentCol(), 0);
    EXPECT_EQ(open.grid->Editor(), nullptr);
    open.grid->SetCell(1, 1, "x");
    open.grid->grab();  // draws without dividing by the size
  }
}

TEST(GridViewTest, HeaderCountsAreClampedAndAnyTableSizeScrollsAndDraws) {
  OpenGrid open({{"HeaderRows", 2}, {"HeaderCols", 40}, {"Rows", 5}});
  ASSERT_NE(open.grid, nullptr);
  EXPECT_EQ(open.grid->Shape().headerCols, 2) << "both columns are headers";
  EXPECT_EQ(open.grid->Shape().headerRows, 5);
  open.Click(4, 1);
  EXPECT_EQ(open.grid->Editor(), nullptr) << "no cell is editable";

  const struct {
    int rows;
    int cols;
    int height;
    int width;
  } kTables[] = {
      {-3, -7, 50, 150},                                 // no cells
      {2000000000, 2000000000, 2000000000, 2000000000},  // beyond any scroll range
      {100000, 3, -50, 150},                             // rows above the table
  };
  for (const auto& table : kTables) {
    GridShape shape{table.rows, table.cols, table.height, table.width, 1, 1, 256};
    QWidget frame;
    CGridView grid(shape, open.host, nullptr, &frame, 1);
    EXPECT_GE(grid.Shape().rows, 0);
    EXPECT_GE(grid.Shape().cols, 0);
    EXPECT_GE(grid.GetTotalDeviceSize().cx, 0);
    EXPECT_GE(grid.GetTotalDeviceSize().cy, 0);
    grid.resize(200, 150);
    grid.SetCell(1, 1, "x");
    grid.grab();
  }
}

TEST(GridViewTest, TheGridShowsItsHeadersLinesAndTexts) {
  OpenGrid open({{"Rows", 6}, {"Cols", 3}, {"CellWidth", 200}});
  ASSERT_NE(open.grid, nullptr);
  const char* texts[][3] = {{"", "Name", "Count"},
                            {"1", "Bolts", "12"},
                            {"2", "A rather long name that is cut", "7"}};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) open.grid->SetCell(row, col, texts[row][col]);
  }
  QApplication::processEvents();
  const QImage picture = open.grid->parentWidget()->grab().toImage();
  picture.save("/tmp/zarn-grid.png");
  // A grey line runs along the top of row 2, across the window-coloured cells.
  const int lineY = static_cast<int>(2 * 50 * open.grid->DotsPerInch() / 254.0 + 0.5);
  bool grey = false;
  for (int dy = -1; dy <= 1; ++dy) {
    const QColor colour = picture.pixelColor(open.CellCentre(4, 1).x(), lineY + dy);
    grey = grey || colour == QColor(0x80, 0x80, 0x80);
  }
  EXPECT_TRUE(grey);

  // The background is the node's live Bg.
  const QPoint outside(picture.width() - 5, picture.height() - 5);
  EXPECT_EQ(picture.pixelColor(outside), QColor(Qt::white)) << "the window colour";
  open.node->SetBg(0x00FFFF);  // yellow
  QApplication::processEvents();
  EXPECT_EQ(open.grid->parentWidget()->grab().toImage().pixelColor(outside), QColor(Qt::yellow));
}

// How tall what is written in box is: the rows from the first to the last with a dark pixel.
int InkHeight(const QImage& picture, const QRect& box) {
  int top = -1;
  int bottom = -1;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    for (int x = box.left(); x <= box.right(); ++x) {
      if (qGray(picture.pixel(x, y)) >= 96) continue;
      if (top < 0) top = y;
      bottom = y;
      break;
    }
  }
  return top < 0 ? 0 : bottom - top + 1;
}

// The letters of a cell keep their height when its editor opens over it.
TEST(GridViewTest, TheEditorWritesInTheFontOfTheCells) {
  OpenGrid open({{"CellWidth", 400}, {"CellHeight", 80}});
  ASSERT_NE(open.grid, nullptr);
  open.grid->SetCell(1, 1, "HHHH");
  QApplication::processEvents();
  const double perUnit = open.grid->DotsPerInch() / 254.0;
  const QRect cell(static_cast<int>(400 * perUnit), static_cast<int>(80 * perUnit),
                   static_cast<int>(400 * perUnit), static_cast<int>(80 * perUnit));
  // The cell's left quarter, inside the lines and the editor's frame, before its cursor.
  const QRect letters(cell.left() + 3, cell.top() + 3, cell.width() / 4, cell.height() - 6);
  const int drawn = InkHeight(open.grid->viewport()->grab().toImage(), letters);
  open.Click(1, 1);
  ASSERT_NE(open.grid->Editor(), nullptr);
  QApplication::processEvents();
  const QImage edited = open.grid->viewport()->grab().toImage();
  edited.save("/tmp/zarn-grid-editor-font.png");
  EXPECT_GT(drawn, 5) << "the letters were found";
  EXPECT_EQ(InkHeight(edited, letters), drawn);
}

TEST(GridViewTest, TheEditorMovesWithTheContents) {
  OpenGrid open({{"Rows", 200}}, {300, 120});
  ASSERT_NE(open.grid, nullptr);
  open.Click(1, 1);
  ASSERT_NE(open.grid->Editor(), nullptr);
  const QPoint before = open.grid->Editor()->pos();
  open.grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  const int moved = open.grid->GetDeviceScrollPosition().y;
  ASSERT_GT(moved, 0);
  EXPECT_EQ(open.grid->Editor()->pos(), before - QPoint(0, moved));
}

// The form's host makes the grid's frame "Grid" on its widget at the item's box, the grid
// filling it; the node moves both, and the grid's events find the host as the form's view.
TEST(GridViewTest, TheHostMakesTheGridInItsFrameAndTheNodeMovesBoth) {
  CFormWindow form(nullptr, "Form");
  form.SetGeometry(0, 0, 400, 300);
  std::unique_ptr<CFormItem> made = std::make_unique<CFormGrid>(nullptr, "Cells");
  CFormItem& item = *made;
  item.SetGeometry(20, 30, 200, 100);
  ASSERT_TRUE(item.SetAttach("right", "right"));
  ASSERT_TRUE(form.AddChild(made));

  QWidget top;
  top.resize(400, 300);
  CQtFormFrame frame(&top);
  auto* widget = new CFormViewWidget(&top);
  widget->setGeometry(0, 0, 400, 300);
  CUserFormView host(widget, frame, {400, 300});
  ASSERT_TRUE(host.LoadForm(form));
  CFormNode* node = host.GetRoot()->FindByName("Cells");
  ASSERT_NE(node, nullptr);
  auto* grid = dynamic_cast<CGridView*>(node->GetControl());
  ASSERT_NE(grid, nullptr);
  QWidget* gridFrame = grid->parentWidget();
  EXPECT_EQ(gridFrame->parentWidget(), widget);
  EXPECT_EQ(gridFrame->windowTitle(), "Grid");
  EXPECT_EQ(gridFrame->geometry(), QRect(20, 30, 200, 100));
  EXPECT_EQ(grid->geometry(), QRect(0, 0, 200, 100));
  EXPECT_EQ(grid->GetDlgCtrlID(), kFirstFormControlId + 1 + kGridIdBase);
  EXPECT_EQ(item.FindFormView(*node), &host);
  EXPECT_FALSE(host.FireNodeEvent(node, FORM_EVENT_CLICK)) << "the host holds no object";

  top.show();
  widget->resize(500, 300);
  EXPECT_EQ(gridFrame->geometry(), QRect(20, 30, 300, 100));
  EXPECT_EQ(grid->geometry(), QRect(0, 0, 300, 100));
  node->Show(false);
  EXPECT_FALSE(gridFrame->isVisibleTo(&top));
}

}  // namespace
}  // namespace zarn
