// Schema extraction in the running program offscreen: a meta-model's Navigator option that
// calls db_extract opens the data-source dialog, where a driver is picked and the database file
// chosen with the file dialog; the schema then shows in the Navigator and the extraction's lines
// in the Message Window. The dialog alone: the connection string it makes from what is typed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/IconMenu.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MessageWindow.h"
#include "app/ui/NavigatorBar.h"
#include "app/ui/RunningProgram.h"
#include "app/ui/Startup.h"
#include "app/zARNWin32Doc.h"
#include "services/OdbcTestFolder.h"
#include "services/ui/DataSourceDialog.h"

namespace zarn {
namespace {

constexpr const char* kSchemas = R"(VAR
  OID project, menu;
  INTEGER ok;
BEGIN
  ok := version(1);
  project := get_type_id("Project");
  menu := create_menu("ProjectMenu");
  create_menu_opt(menu, 1, "Extract schema", "db_extract(this);", 1);
  property(project, "TreeMenu", "ProjectMenu");
END;
)";

void ClickItem(QListWidget& list, const QString& text) {
  const QList<QListWidgetItem*> found = list.findItems(text, Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1) << text.toStdString();
  list.scrollToItem(found[0]);
  QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                    list.visualItemRect(found[0]).center());
}

TEST(DataSourceDialogTest, TheConnectionStringBracesValuesThatWouldAddAttributes) {
  CDataSourceDialog dialog({{"Sales", "the sales db", {}}}, {{"SQLite3", "", {"Driver=x.so"}}},
                           {}, false);
  dialog.show();
  ClickItem(*dialog.Sources(), "Sales (the sales db)");
  QTest::keyClicks(dialog.User(), "ann");
  QTest::keyClicks(dialog.Password(), "se;cret}");
  EXPECT_EQ(dialog.ConnectionString(), "DSN=Sales;UID=ann;PWD={se;cret}}}");
  EXPECT_EQ(dialog.Password()->echoMode(), QLineEdit::Password);

  ClickItem(*dialog.Drivers(), "SQLite3");
  EXPECT_TRUE(dialog.DriverMode()->isChecked());
  QTest::keyClicks(dialog.Database(), "/tmp/a;DSN=other.db");
  dialog.Password()->clear();
  EXPECT_EQ(dialog.ConnectionString(),
            "DRIVER={SQLite3};Database={/tmp/a;DSN=other.db};UID=ann");
  EXPECT_EQ(dialog.findChild<QLabel*>("driverAttributes")->text(), "Driver=x.so");
  EXPECT_EQ(dialog.findChild<QLabel*>("loginRefused"), nullptr);
}

TEST(DataSourceDialogTest, ARefusedLoginAsksAgainWithTheLastChoice) {
  DataSourceChoice last;
  last.useDriver = true;
  last.source = "SQLite3";
  last.database = "/tmp/x.db";
  last.user = "ann";
  CDataSourceDialog dialog({}, {{"SQLite3", "", {}}}, last, true);
  EXPECT_NE(dialog.findChild<QLabel*>("loginRefused"), nullptr);
  EXPECT_TRUE(dialog.DriverMode()->isChecked());
  EXPECT_EQ(dialog.Drivers()->currentItem()->text(), "SQLite3");
  EXPECT_EQ(dialog.Database()->text(), "/tmp/x.db");
  EXPECT_EQ(dialog.User()->text(), "ann");
  EXPECT_TRUE(dialog.Password()->text().isEmpty()) << "the password is typed again";
}

TEST(DataSourceDialogTest, AMetaModelOptionExtractsASchemaChosenInTheDialog) {
  testing::OdbcTestFolder odbc;
  if (!odbc.HasDriver()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  const std::string database = odbc.MakeDatabase(
      "shop.db", {"CREATE TABLE customer (id INTEGER PRIMARY KEY, name TEXT)",
                  "CREATE TABLE orders (no INTEGER, customer_id INTEGER REFERENCES customer(id))"});
  TempFolder folder;
  folder.WriteProgram("Schemas", kSchemas);
  auto program = std::make_unique<CProgramShell>(folder.path);
  ASSERT_TRUE(program->Start({{}, 0}));
  CzARNWin32MainFrame& frame = program->MainFrame();
  frame.resize(1024, 768);
  Settle();
  ASSERT_TRUE(program->Application().NewProject("Schemas", false));
  Settle();

  bool dialogSeen = false;
  WhenModal<CDataSourceDialog>([&](CDataSourceDialog& dialog) {
    dialogSeen = true;
    ClickItem(*dialog.Drivers(), "SQLite3");
    ChooseFile(database);
    QTest::mouseClick(dialog.Browse(), Qt::LeftButton);
    EXPECT_EQ(dialog.Database()->text().toStdString(), database);
    dialog.grab().save("/tmp/zarn-data-source-dialog.png");
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
  });
  auto* navigator = qobject_cast<CNavigatorBar*>(frame.NavigatorBar()->widget());
  ASSERT_NE(navigator, nullptr);
  QTreeView& tree = *navigator->TreeView();
  const QModelIndex top = tree.model()->index(0, 0);
  CNavigatorBar::SetContextMenuTracker([](CIconMenu& menu, const QPoint&) -> unsigned {
    for (const QAction* action : menu.Menu().actions())
      if (action->text() == "Extract schema") return menu.CommandOf(action);
    ADD_FAILURE() << "no option to extract";
    return 0;
  });
  const QPoint at = tree.visualRect(top).center();
  // A right click reaches the tree as its context-menu event.
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
  QApplication::sendEvent(tree.viewport(), &event);
  CNavigatorBar::SetContextMenuTracker(nullptr);
  Settle();
  ASSERT_TRUE(dialogSeen);

  std::vector<std::string> items;
  for (int row = 0; row < tree.model()->rowCount(top); ++row)
    items.push_back(tree.model()->index(row, 0, top).data().toString().toStdString());
  EXPECT_NE(std::find(items.begin(), items.end(), database), items.end())
      << "the schema shows in the Navigator under its database name";

  QListView* lines = frame.MessageWindow()->List();
  std::vector<std::string> texts;
  for (int row = 0; row < lines->model()->rowCount(); ++row)
    texts.push_back(lines->model()->index(row, 0).data().toString().toStdString());
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "DB meta-data extraction started");
  EXPECT_EQ(texts[texts.size() - 2], "DB meta-data extraction complete");
  EXPECT_NE(std::find(texts.begin(), texts.end(),
                      "Extracting key information for 'orders' Table"),
            texts.end());
  program.reset();
}

}  // namespace
}  // namespace zarn
