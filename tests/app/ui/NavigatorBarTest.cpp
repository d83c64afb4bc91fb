// The Navigator bar as the user sees it: the tree of the project with its items made as they
// are expanded, a double click that shows without toggling, the context menu and its commands,
// and the images of the image list.
#include "app/ui/NavigatorBar.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QDockWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTreeView>
#include <string>
#include <vector>

#include "app/DocumentFixture.h"
#include "app/ui/IconMenu.h"
#include "app/ui/MainFrame.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "diagram/DibFixture.h"
#include "diagram/ImageList.h"
#include "model/MetaModel.h"
#include "support/BmpBytes.h"

namespace zarn {
namespace {

// Tests the Navigator in two settings: a bar on its own over a fixture document, and the bar
// inside a started program. Input goes as Qt events to the tree view's viewport, and results are
// read from the view's model. The bar on its own has its tree registered as document navigator and
// instance observer, so changes reach it without a main frame. A static tracker answers the
// context menu in the user's place. The class here replaces the DIAGRAM template while it lives
// and records the instances it is asked to open.
class RecordingTemplate final : public IDocumentTemplate {
 public:
  // Registering hands back the template it displaces, which the destructor puts in place again.
  RecordingTemplate() : previous_(SetDocumentTemplate(DIAGRAM, this)) {}
  ~RecordingTemplate() override { SetDocumentTemplate(DIAGRAM, previous_); }
  IDocumentView* OpenWindow(CzARNWin32Doc&, CInstance& instance, bool) override {
    opened.push_back(&instance);
    // No window is made, so a test sees what was asked for without a main window to hold it.
    return nullptr;
  }
  std::vector<CInstance*> opened;

 private:
  IDocumentTemplate* previous_;
};

// Presses, releases and double-clicks the item at index as the mouse would.
void DoubleClickAt(QTreeView& view, const QModelIndex& index) {
  QApplication::processEvents();
  view.scrollTo(index);
  const QPointF at = view.visualRect(index).center();
  QWidget* viewport = view.viewport();
  // The whole sequence matters: plain clicks come before the double click, and none of the four
  // events may toggle the item.
  for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                            QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
  }
}

// A right click on the item at index; the menu answers with the entry at offset (none: it is
// dismissed). The menu's texts.
std::vector<std::string> RightClickAt(QTreeView& view, const QModelIndex& index, int offset) {
  QApplication::processEvents();
  std::vector<std::string> texts;
  // The tracker runs while sendEvent is still on the stack, so it may capture the local texts and
  // offset by reference.
  CNavigatorBar::SetContextMenuTracker([&](CIconMenu& menu, const QPoint&) -> unsigned {
    for (QAction* action : menu.Menu().actions())
      texts.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    // The offset counts commands, while the returned texts also hold "-" for separators. The two
    // agree for entries before the first separator: in the menu "Locate and Show", "Delete", "-"
    // offset 1 chooses Delete.
    return offset < 0 ? 0 : CNavigatorTree::kFirstCommand + offset;
  });
  const QPoint at = view.visualRect(index).center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &event);
  // The tracker refers to locals of this call and has to be removed before they go.
  CNavigatorBar::SetContextMenuTracker(nullptr);
  return texts;
}

class NavigatorBarTest : public testing::DocumentFixture {
 protected:
  NavigatorBarTest() {
    root = NewProject();
    // The project's help instance is a child of the root; with its type out of the tree, the row
    // counts below are just the things a test adds.
    document->FindHelpInstance()->GetMetaType()->SetInTree(false);
    root->SetName("Orders");
    // The setters return what was registered before, kept for the destructor to restore.
    previousNavigator_ = SetDocumentNavigator(&bar.Tree());
    previousObserver_ = SetInstanceObserver(&bar.Tree());
    bar.resize(300, 400);
    bar.show();
  }
  // The body runs before the members are destroyed, so nothing points at the bar's tree once bar
  // is gone. Clearing the tracker also covers a test that leaves its own set.
  ~NavigatorBarTest() override {
    CNavigatorBar::SetContextMenuTracker(nullptr);
    SetInstanceObserver(previousObserver_);
    SetDocumentNavigator(previousNavigator_);
  }

  QTreeView& View() { return *bar.TreeView(); }
  // Walks down from the invisible top, one row per level: {0, 0, 1} is the second child of the
  // root's first child.
  QModelIndex At(std::initializer_list<int> rows) {
    QModelIndex index;
    for (int row : rows) index = View().model()->index(row, 0, index);
    return index;
  }
  std::string Text(const QModelIndex& index) {
    return index.data(Qt::DisplayRole).toString().toStdString();
  }
  void DoubleClick(const QModelIndex& index) { DoubleClickAt(View(), index); }
  std::vector<std::string> RightClick(const QModelIndex& index, int offset = -1) {
    return RightClickAt(View(), index, offset);
  }

  CNavigatorBar bar;
  CInstance* root = nullptr;

 private:
  IDocumentNavigator* previousNavigator_;
  IInstanceObserver* previousObserver_;
};

TEST_F(NavigatorBarTest, ShowsTheRootExpandedAndMakesDeeperItemsWhenExpanded) {
  CInstance* a = AddThing(root, "A");
  AddThing(a, "A1");
  AddThing(root, "B");
  bar.SetRoot(document->GetRootLink());
  EXPECT_EQ(View().objectName(), QString::number(0x8000));
  ASSERT_EQ(View().model()->rowCount(), 1);
  EXPECT_EQ(Text(At({0})), "Orders");
  EXPECT_TRUE(View().isExpanded(At({0})));
  EXPECT_EQ(View().currentIndex(), At({0}));
  ASSERT_EQ(View().model()->rowCount(At({0})), 2);
  // A has a button before its child item is made.
  EXPECT_TRUE(View().model()->hasChildren(At({0, 0})));
  EXPECT_FALSE(View().model()->hasChildren(At({0, 1})));
  // No rows yet although hasChildren is true: the button comes from the instance, the rows from
  // expanding.
  EXPECT_EQ(View().model()->rowCount(At({0, 0})), 0);
  View().expand(At({0, 0}));
  ASSERT_EQ(View().model()->rowCount(At({0, 0})), 1);
  EXPECT_EQ(Text(At({0, 0, 0})), "A1");
  // A change below A lists its children again and keeps it open.
  AddThing(a, "A2");
  document->NotifyInstanceChanged(a, true, nullptr);
  ASSERT_EQ(View().model()->rowCount(At({0, 0})), 2);
  EXPECT_EQ(Text(At({0, 0, 1})), "A2");
  EXPECT_TRUE(View().isExpanded(At({0, 0})));
}

TEST_F(NavigatorBarTest, ADoubleClickShowsTheInstanceAndLeavesTheItemAsItWas) {
  RecordingTemplate diagrams;
  // Sheet is made as a type of the DIAGRAM kind, the one RecordingTemplate answers for.
  Type("DIAGRAM", "Sheet");
  CInstance* sheet = Add("Sheet", root, "sheet");
  // Without a child the sheet could not be expanded at all, and the last check would prove
  // nothing.
  AddThing(sheet, "inside");
  bar.SetRoot(document->GetRootLink());
  const QModelIndex item = At({0, 0});
  ASSERT_EQ(Text(item), "sheet");
  DoubleClick(item);
  // Comparing the whole vector also shows that the sheet was opened once, not once per mouse
  // event.
  EXPECT_EQ(diagrams.opened, std::vector<CInstance*>{sheet});
  EXPECT_FALSE(View().isExpanded(item));
}

TEST_F(NavigatorBarTest, RenamesRelabelAndTheContextMenuDeletes) {
  CInstance* thing = AddThing(root, "thing");
  bar.SetRoot(document->GetRootLink());
  // SetName alone must relabel the item, through the observer registered by the fixture; nothing
  // refreshes the tree here.
  thing->SetName("renamed");
  EXPECT_EQ(Text(At({0, 0})), "renamed");

  // This menu is dismissed, so the row is still there on the next line.
  EXPECT_EQ(RightClick(At({0, 0})), (std::vector<std::string>{"Locate and Show", "Delete", "-"}));
  EXPECT_EQ(View().model()->rowCount(At({0})), 1);
  // The answer has to be ready beforehand, as the question comes up inside RightClick.
  ui.Answer(IDYES);
  RightClick(At({0, 0}), 1);
  EXPECT_EQ(View().model()->rowCount(At({0})), 0);
  EXPECT_FALSE(CInstance::IsValidPointer(thing));
}

TEST_F(NavigatorBarTest, NoItemUnderTheMouseShowsNoMenu) {
  bar.SetRoot(document->GetRootLink());
  bool shown = false;
  CNavigatorBar::SetContextMenuTracker([&](CIconMenu&, const QPoint&) -> unsigned {
    shown = true;
    return 0;
  });
  // The root is the one item, at the top of a bar 400 pixels high, so a point 5 pixels above the
  // lower edge has no item under it.
  const QPoint below(10, View().viewport()->height() - 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, below, View().viewport()->mapToGlobal(below));
  QApplication::sendEvent(View().viewport(), &event);
  EXPECT_FALSE(shown);
}

TEST_F(NavigatorBarTest, ItemsShowTheImagesOfTheImageList) {
  CInstance* thing = AddThing(root, "thing");
  thing->SetIcon(1);
  bar.SetRoot(document->GetRootLink());
  testing::BmpSpec spec;
  spec.width = 4;
  spec.height = 2;
  // Four pixels of three bytes make 12 bytes a row, a multiple of four that needs no padding, and
  // there are two rows. Cut into images 2 wide, the strip gives images 0 and 1; the thing's icon
  // is the second.
  spec.bits.assign(2 * 12, 0x40);
  CDib strip;
  ASSERT_EQ(testing::ReadBmpBytes(strip, testing::MakeBmp(spec)), ERR_NONE);
  CImageList images(2, 2, 24, 2);
  // Each byte is 0x40, so no pixel matches the white mask colour.
  ASSERT_TRUE(images.AddMasked(strip, 0x00FFFFFF));
  EXPECT_EQ(bar.SetImageList(&images), nullptr);
  EXPECT_FALSE(At({0, 0}).data(Qt::DecorationRole).isNull());
  // The root shows the root's icon, -1: no image.
  EXPECT_TRUE(At({0}).data(Qt::DecorationRole).isNull());
  // The setter returns the list it replaces. Taking images out again also matters for lifetime: it
  // is a local and goes before the fixture's bar.
  EXPECT_EQ(bar.SetImageList(nullptr), &images);
  EXPECT_TRUE(At({0, 0}).data(Qt::DecorationRole).isNull());
}

// The program over a folder holding one meta-model and the help pages.
class NavigatorInTheProgram : public ::testing::Test {
 protected:
  NavigatorInTheProgram() {
    // Each of the three scripts has an empty body, enough for a project to be made from the Test
    // meta-model.
    for (const char* file : {"Def.tdl", "OnInit.tml", "OnLoad.tml"})
      folder.Write(std::string("MetaModels/Test/") + file, "BEGIN\nEND;\n");
    folder.Write("help/startup.htm", "<html><body>Welcome</body></html>");
    folder.Write("help/help.htm", "<html><body>Help</body></html>");
  }
  TempFolder folder;
};

TEST_F(NavigatorInTheProgram, ShowsTheProjectOpensDiagramsRelabelsAndDeletes) {
  CProgramShell program(folder.path);
  ASSERT_TRUE(program.Start({{}, 0}));
  CzARNWin32App& app = program.Application();
  ASSERT_TRUE(app.NewProject(nullptr, false));
  Settle();
  // The main frame's NavigatorBar() is the dock; the bar itself is the widget inside it.
  auto* bar = qobject_cast<CNavigatorBar*>(program.MainFrame().NavigatorBar()->widget());
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->isVisible());
  QTreeView& view = *bar->TreeView();
  CzARNWin32Doc& document = *app.GetCurrentDocument();
  CInstance* root = document.GetProjectRoot();
  const QModelIndex top = view.model()->index(0, 0);
  EXPECT_EQ(top.data().toString().toStdString(), root->GetName());
  EXPECT_TRUE(view.isExpanded(top));

  // A diagram made by a script shows under the root once the root reports the change.
  auto* metaModel = dynamic_cast<CMetaModel*>(root->GetMetaType()->GetMetaModel());
  ASSERT_NE(metaModel, nullptr);
  CMetaType* sheetType = nullptr;
  ASSERT_EQ(metaModel->CreateType("DIAGRAM", "Sheet", sheetType), ERR_NONE);
  CInstance* sheet = nullptr;
  ASSERT_EQ(document.CreateInstance("Sheet", root, sheet, true, false), ERR_NONE);
  sheet->SetName("sheet");
  document.NotifyInstanceChanged(root, true, nullptr);
  QModelIndex item;
  // The row is looked up by its text because the help instance is not taken out of the tree here,
  // so the sheet's position is not assumed.
  for (int row = 0; row < view.model()->rowCount(top); ++row) {
    if (view.model()->index(row, 0, top).data().toString() == "sheet")
      item = view.model()->index(row, 0, top);
  }
  ASSERT_TRUE(item.isValid());

  QMdiArea& mdi = *program.MainFrame().MdiArea();
  // Counted first, so that windows the program already has open do not matter.
  const auto windowsBefore = mdi.subWindowList().size();
  DoubleClickAt(view, item);
  Settle();
  EXPECT_EQ(mdi.subWindowList().size(), windowsBefore + 1);

  sheet->FireEvent("set_property(this, \"Name\", \"plan\");");
  // The index found before the rename is still good: the row is relabelled, not made again.
  EXPECT_EQ(item.data().toString().toStdString(), "plan");

  const int rows = view.model()->rowCount(top);
  // Set up before the right click, since the message box is modal and blocks inside RightClickAt
  // until its Yes button is clicked.
  WhenModal<QMessageBox>([](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); });
  // One more entry stands before Delete here than in the bar on its own, hence offset 2 instead of
  // 1. The texts are checked afterwards to confirm which entry was chosen.
  const std::vector<std::string> menu = RightClickAt(view, item, 2);
  ASSERT_GE(menu.size(), 3u);
  EXPECT_EQ(menu[2], "Delete");
  Settle();
  EXPECT_EQ(view.model()->rowCount(top), rows - 1);
  EXPECT_FALSE(CInstance::IsValidPointer(sheet));
}

// The rows under index: their texts, "+" after an expanded one.
std::vector<std::string> Rows(QTreeView& view, const QModelIndex& index) {
  std::vector<std::string> rows;
  for (int row = 0; row < view.model()->rowCount(index); ++row) {
    const QModelIndex child = view.model()->index(row, 0, index);
    rows.push_back(child.data().toString().toStdString() + (view.isExpanded(child) ? " +" : ""));
  }
  return rows;
}

TEST_F(NavigatorInTheProgram, AScriptsCreatesDeletesAndRenamesShowWhenItEndsAndUndoShowsTheOldOnes) {
  // Replaces the empty script of the fixture, which has to happen before the program is started
  // over the folder.
  folder.Write("MetaModels/Test/Def.tdl",
               "VAR OID t;\nBEGIN\n  t := create_type(\"Card\", \"OBJECT\");\nEND;\n");
  // The variables outlive a single script: Fill(5) names its cards "card 1" to "card 5" and leaves
  // the second in doomed and the third in renamed for the later script to delete and rename.
  folder.Write("MetaModels/Test/OnInit.tml", R"(VAR
  OID box, card, doomed, renamed;
  INTEGER i, ok;
PROCEDURE Fill(INTEGER count);
BEGIN
  FOR i := 1 TO count DO BEGIN
    card := create(box, "Card");
    card.Name := "card " + string(i);
    IF i = 2 THEN doomed := card;
    IF i = 3 THEN renamed := card;
  END;
END;
BEGIN
END;
)");
  CProgramShell program(folder.path);
  ASSERT_TRUE(program.Start({{}, 0}));
  CzARNWin32App& app = program.Application();
  ASSERT_TRUE(app.NewProject(nullptr, false));
  Settle();
  auto* bar = qobject_cast<CNavigatorBar*>(program.MainFrame().NavigatorBar()->widget());
  ASSERT_NE(bar, nullptr);
  QTreeView& view = *bar->TreeView();
  CzARNWin32Doc& document = *app.GetCurrentDocument();
  document.FindHelpInstance()->GetMetaType()->SetInTree(false);
  document.GetProjectRoot()->FireEvent("box := create(root, \"Card\"); box.Name := \"box\";");
  QModelIndex top = view.model()->index(0, 0);
  ASSERT_EQ(Rows(view, top), std::vector<std::string>{"box"});

  // Read at once, as soon as each script has ended: no event loop in between.
  document.GetProjectRoot()->FireEvent("Fill(5);");
  const QModelIndex box = view.model()->index(0, 0, top);
  // The cards have no rows until box is expanded, and Rows lists just what the model holds.
  view.expand(box);
  EXPECT_EQ(Rows(view, box),
            (std::vector<std::string>{"card 1", "card 2", "card 3", "card 4", "card 5"}));
  // The undo further down comes back to the state at this idle pass, with five cards and the name
  // "box".
  ASSERT_FALSE(document.IdleWork(3)) << "the state before the next script";

  // One script mixes the kinds of change: "card 2" goes, "card 3" becomes "third", box becomes
  // "crate", and "late" is added. The inner script run by exec adds "nested" with box as its this,
  // so it lands last in the same list.
  document.GetProjectRoot()->FireEvent(
      "card := create(box, \"Card\"); card.Name := \"late\";"
      "ok := delete_instance(doomed); renamed.Name := \"third\"; box.Name := \"crate\";"
      "exec(box, \"card := create(this, \\\"Card\\\"); card.Name := \\\"nested\\\";\");");
  ASSERT_EQ(Rows(view, top), std::vector<std::string>{"crate +"});
  EXPECT_EQ(Rows(view, view.model()->index(0, 0, top)),
            (std::vector<std::string>{"card 1", "third", "card 4", "card 5", "late", "nested"}));
  ASSERT_FALSE(document.IdleWork(3));

  app.OnUndo();
  // The top index is fetched again after the undo instead of trusting the one from before it.
  top = view.model()->index(0, 0);
  ASSERT_EQ(Rows(view, top), std::vector<std::string>{"box +"}) << "still expanded";
  EXPECT_EQ(Rows(view, view.model()->index(0, 0, top)),
            (std::vector<std::string>{"card 1", "card 2", "card 3", "card 4", "card 5"}));
}

}  // namespace
}  // namespace zarn
