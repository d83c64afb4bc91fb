// What project scripts open in the running program offscreen, each run from a menu option
// chosen in a diagram's context menu with the mouse: a form whose grid the script fills and
// reads back, a report written as HTML and the form closed again; then diagram windows (a new
// one, then only the open one) and a list that the user answers with a double click.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>
#include <algorithm>

#include "app/MessageLines.h"
#include "app/ui/ChildFrame.h"
#include "app/ui/IconMenu.h"
#include "app/ui/MainFrame.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "diagram/Diagram.h"
#include "diagram/view/MxDiagramView.h"
#include "model/Instance.h"

namespace zarn {
namespace {

// Each option's last argument is script text that hands `this` to a procedure defined in kScripts,
// so FillGrid and WindowsAndList must be spelled alike in both texts. The same holds for "Notes",
// "Cells" and "Names", which the procedures pass as plain strings; a name changed on one side
// shows up only when the option runs.
constexpr const char* kDefinition = R"(VAR
  OID sheet, card, menu, form, item, report, band;
  INTEGER r;
BEGIN
  sheet := create_type("Sheet", "DIAGRAM");
  card := create_type("Card", "OBJECT");
  menu := create_menu("SheetMenu");
  create_menu_opt(menu, 1, "Fill a grid", "FillGrid(this);");
  create_menu_opt(menu, 2, "Windows and a list", "WindowsAndList(this);");
  property(sheet, "RootMenu", "SheetMenu");
  form := create_form("Notes");
  r := set_form_geometry(form, 40, 40, 360, 260);
  r := form_property(form, "Caption", 1);
  r := form_property(form, "Text", "Notes");
  item := create_form_item(form, "Cells", "GRID");
  r := set_item_geometry(item, 8, 8, 340, 200);
  report := create_report("Names");
  band := create_band(report, "CONTENT");
  item := create_band_item(band, "DATA");
  r := set_band_item_property(item, "Property", "Name");
END;
)";

// The options' procedures: each line they write to the Message Window is what the test reads.
constexpr const char* kScripts = R"(VAR
  OID view, chosen;
  POS where;
  INTEGER ok;
  CHAR text[];
PROCEDURE FillGrid(OID diagram);
BEGIN
  view := show_form(diagram, "Notes");
  ok := set_grid_cell(view, "Cells", 1, 1, "first note");
  text := get_grid_cell(view, "Cells", 1, 1);
  message("cell: " + text);
  ok := generate_html(diagram, "Names", "@REPORT@");
  IF ok = 1 THEN message("report written");
  ok := delete_form(view);
  IF ok = 1 THEN message("form closed");
END;
PROCEDURE WindowsAndList(OID diagram);
BEGIN
  ok := show_view(diagram, 1);
  IF ok = 1 THEN message("new window");
  ok := show_view(diagram, 0);
  IF ok = 1 THEN message("open window");
  where := create_iterator(diagram, "parent");
  chosen := get_next_instance(where);
  ok := delete_iterator(where);
  chosen := show_list(chosen, "Pick a card", "child", "Card");
  IF NOT is_null(chosen) THEN message("chosen: " + chosen.Name);
END;
BEGIN
END;
)";

// Each test gets its own folder, program and project, holding one sheet with an open diagram
// window and two cards. The tests act only through Choose and then judge by the Message Window's
// lines, the written report and the count of windows.
class ScriptWindowsTest : public ::testing::Test {
 protected:
  // The order matters: both program texts are on disk before the program starts and makes the
  // project, and the sheet exists before a view of it is asked for. The checks here are EXPECTs,
  // because a constructor cannot return early with an ASSERT.
  ScriptWindowsTest() {
    folder.WriteProgram("Board", kDefinition);
    std::string scripts = kScripts;
    // The 8 is the length of "@REPORT@", so the whole placeholder goes and the quotes around it in
    // the script stay. The path differs with each temporary folder, which is why it cannot stand
    // in the constant.
    scripts.replace(scripts.find("@REPORT@"), 8, Report());
    folder.Write("MetaModels/Board/OnInit.tml", scripts);
    program = std::make_unique<CProgramShell>(folder.path);
    EXPECT_TRUE(program->Start({{}, 0}));
    program->MainFrame().resize(1024, 768);
    EXPECT_TRUE(program->Application().NewProject("Board", false));
    document = program->Application().GetCurrentDocument();
    CInstance* root = document->GetProjectRoot();
    CInstance* made = nullptr;
    EXPECT_EQ(document->CreateInstance("Sheet", root, made, false, false), ERR_NONE);
    // Kept now, since the loop below reuses `made` for the cards.
    sheet = made;
    // The names tell the two cards apart in the list: the test picks the second row and expects
    // "Bee", so the order of creation counts.
    for (const char* name : {"Ace", "Bee"}) {
      EXPECT_EQ(document->CreateInstance("Card", root, made, false, false), ERR_NONE);
      made->SetName(name);
    }
    IDocumentView* shown = nullptr;
    EXPECT_EQ(document->ShowView(sheet, shown, 1, false), ERR_NONE);
    view = dynamic_cast<CMxDiagramView*>(shown);
    Settle();
  }

  // A right click on the diagram's background whose menu is answered with the item labelled
  // choose.
  void Choose(const std::string& choose) {
    // A failed ASSERT leaves only this function, so the calling test goes on and then fails on the
    // lines it misses.
    ASSERT_NE(view, nullptr);
    // The tracker stands in for the user's choice: it gets the menu that the right click built and
    // returns a command. It holds `choose` by reference, so it must not outlive this call.
    const CMxDiagramView::ContextMenuTracker previous =
        CMxDiagramView::SetContextMenuTracker([&](CIconMenu& menu, const QPoint&) {
          for (const QAction* action : menu.Menu().actions())
            if (action->text().toStdString() == choose) return menu.CommandOf(action);
          ADD_FAILURE() << "no item " << choose;
          // Zero stands for no choice, so a missing label fails the test without running another
          // option.
          return 0u;
        });
    const QPoint at(300, 250);
    QTest::mouseMove(view->viewport(), at);
    QTest::mouseClick(view->viewport(), Qt::RightButton, Qt::NoModifier, at);
    Settle();
    // Put back before returning, since the tracker is set through the class and not on this one
    // view; left in place it would refer to a string that is gone.
    CMxDiagramView::SetContextMenuTracker(previous);
  }
  // Used both for the path put into the script and for reading the file, so the two cannot differ.
  std::string Report() const { return folder.path + "/names.htm"; }
  std::vector<std::string> Lines() const {
    std::vector<std::string> texts;
    CMessageLines* lines = MessageWindowLines();
    // With no Message Window the result is empty, and the searches in the tests fail instead of a
    // null pointer being followed.
    for (int i = 0; lines != nullptr && i < lines->GetCount(); ++i)
      texts.push_back(lines->GetLine(i)->text);
    return texts;
  }
  // Counts only frames that show the sheet; other windows in the area fail the cast or the
  // comparison and are passed over.
  int DiagramWindows() const {
    int count = 0;
    for (QMdiSubWindow* window : program->MainFrame().MdiArea()->subWindowList()) {
      auto* frame = qobject_cast<CzARNWin32ChildFrame*>(window);
      if (frame != nullptr && frame->GetShownInstance() == sheet) ++count;
    }
    return count;
  }

  // Declared before the program so that it is destroyed after it: members go in reverse order, and
  // the program runs on this folder. The raw pointers below are not owned here.
  TempFolder folder;
  std::unique_ptr<CProgramShell> program;
  CzARNWin32Doc* document = nullptr;
  CInstance* sheet = nullptr;
  CMxDiagramView* view = nullptr;
};

TEST_F(ScriptWindowsTest, AnOptionFillsAFormsGridReadsItBackWritesTheReportAndClosesTheForm) {
  Choose("Fill a grid");
  const std::vector<std::string> lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "cell: first note"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "report written"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "form closed"), lines.end());
  // Both states count as closed: the view may already be dropped from the document's list, or
  // still be there and marked closed.
  EXPECT_TRUE(document->GetScriptFormViews().empty() ||
              document->GetScriptFormViews().front()->IsClosed());
  std::ifstream html(Report(), std::ios::binary);
  ASSERT_TRUE(html.good());
  std::stringstream text;
  text << html.rdbuf();
  EXPECT_NE(text.str().find("Sheet"), std::string::npos) << "the report names its object";
}

TEST_F(ScriptWindowsTest, AnOptionOpensANewDiagramWindowFindsTheOpenOneAndAsksForACard) {
  // The fixture's own window is the starting count. The script's show_view with 1 adds a window
  // and the one with 0 adds none, so 1 becomes 2.
  ASSERT_EQ(DiagramWindows(), 1);
  QString title;
  // Set up before Choose, because the list is modal and the script waits in it until this handler
  // answers. The title is copied out here to be checked once the dialog is gone.
  WhenModal<QDialog>([&](QDialog& dialog) {
    title = dialog.windowTitle();
    auto* list = dialog.findChild<QListWidget*>("list");
    // The script steps from the sheet to its parent, the project's root, and lists that object's
    // children of type Card. The sheet is a child too but of another type, which leaves Ace and
    // Bee.
    EXPECT_TRUE(list != nullptr && list->count() == 2);
    if (list == nullptr || list->count() != 2) {
      dialog.reject();  // so that the option's run ends
      return;
    }
    dialog.grab().save("/tmp/zarn-script-list.png");
    // Rows count from 0, so this is the second card. The point is in viewport coordinates, which
    // is why the clicks go to the viewport and not to the list.
    const QPoint at = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
  });
  Choose("Windows and a list");
  EXPECT_EQ(DiagramWindows(), 2) << "mode 2 opened a second window; mode 0 opened none";
  const std::vector<std::string> lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "new window"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "open window"), lines.end());
  EXPECT_EQ(title, "Pick a card");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "chosen: Bee"), lines.end());
  program->MainFrame().grab().save("/tmp/zarn-script-windows.png");
}

}  // namespace
}  // namespace zarn
