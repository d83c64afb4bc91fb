// Schema extraction in the running program offscreen: a meta-model's Navigator option that
// calls db_extract opens the data-source dialog, where a driver is picked and the database file
// chosen with the file dialog; the schema then shows in the Navigator and the extraction's lines
// in the Message Window; a database file is opened or refused in the dialog, a refused login is
// asked again and any other failure reported with the driver's text. The dialog alone: the
// connection string it makes from what is typed and the settings it shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>
#include <algorithm>
#include <fstream>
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
#include "services/PostgresServer.h"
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

// A data source's item, whatever description the driver manager gives it.
void ClickNamed(QListWidget& list, const QString& name) {
  for (int row = 0; row < list.count(); ++row) {
    if (list.item(row)->data(Qt::UserRole).toString() == name) {
      ClickItem(list, list.item(row)->text());
      return;
    }
  }
  ADD_FAILURE() << "no entry " << name.toStdString();
}

TEST(DataSourceDialogTest, TheConnectionStringBracesValuesThatWouldAddAttributes) {
  CDataSourceDialog dialog({{"Sales", "the sales db", {}}, {"bob;DRIVER={x}", "", {}}},
                           {{"SQLite3", "", {"Driver=x.so"}}}, {}, false);
  dialog.show();
  ClickItem(*dialog.Sources(), "Sales (the sales db)");
  QTest::keyClicks(dialog.User(), "ann");
  QTest::keyClicks(dialog.Password(), "se;cret}");
  EXPECT_EQ(dialog.ConnectionString(), "DSN=Sales;UID=ann;PWD={se;cret}}}");
  EXPECT_EQ(dialog.Password()->echoMode(), QLineEdit::Password);

  // Attempts to add attributes through the source's name, the user and the password.
  ClickItem(*dialog.Sources(), "bob;DRIVER={x}");
  dialog.User()->clear();
  QTest::keyClicks(dialog.User(), "bob;DRIVER={SQLite3}");
  dialog.Password()->clear();
  QTest::keyClicks(dialog.Password(), "};Database=/tmp/x.db;X={");
  EXPECT_EQ(dialog.ConnectionString(),
            "DSN={bob;DRIVER={x}}};UID={bob;DRIVER={SQLite3}}};PWD={}};Database=/tmp/x.db;X={}");

  ClickItem(*dialog.Drivers(), "SQLite3");
  EXPECT_TRUE(dialog.DriverMode()->isChecked());
  dialog.User()->clear();
  dialog.Password()->clear();
  QTest::keyClicks(dialog.Database(), "/tmp/shop.db");
  EXPECT_EQ(dialog.ConnectionString(), "DRIVER={SQLite3};Database=/tmp/shop.db");
  EXPECT_EQ(dialog.findChild<QLabel*>("driverAttributes")->text(), "Driver=x.so");
  EXPECT_EQ(dialog.findChild<QLabel*>("loginRefused"), nullptr);
}

// The SQLite driver takes its database file's path as it stands, braces included: a path goes
// unbraced, and one that cannot is refused with the reason before anything is tried.
TEST(DataSourceDialogTest, ADatabasePathGoesUnbracedOrIsRefusedWithTheReason) {
  struct Case {
    const char* path;
    const char* problem;  // empty: the path goes as typed
  };
  const Case cases[] = {
      {"/tmp/price=cost.db", ""},
      {"/tmp/a}b.db", ""},
      {" lead and trail.db ", ""},
      {"/tmp/a;DSN=other.db",
       "The database file's path holds ';', which the driver cannot be given."},
      {"{/tmp/x.db}",
       "The database file's path starts with '{', which the driver cannot be given."},
  };
  CDataSourceDialog dialog({}, {{"SQLite3", "", {}}}, {}, false);
  dialog.show();
  ClickItem(*dialog.Drivers(), "SQLite3");
  QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
  auto* problem = dialog.findChild<QLabel*>("databaseProblem");
  ASSERT_NE(problem, nullptr);
  for (const Case& c : cases) {
    dialog.Database()->clear();
    QTest::keyClicks(dialog.Database(), c.path);
    const bool refused = *c.problem != '\0';
    EXPECT_EQ(problem->isVisible(), refused) << c.path;
    EXPECT_EQ(problem->text().toStdString(), c.problem) << c.path;
    EXPECT_EQ(ok->isEnabled(), !refused) << c.path;
    if (!refused) {
      EXPECT_EQ(dialog.ConnectionString(), std::string("DRIVER={SQLite3};Database=") + c.path);
    }
  }
  dialog.grab().save("/tmp/zarn-data-source-refused.png");
  // A data source takes no file: its choice is not held back by the path left in the field.
  dialog.SourceMode()->click();
  EXPECT_FALSE(problem->isVisible());
}

// The settings shown are those of the data source or driver just picked, never the one before.
TEST(DataSourceDialogTest, PickingAnEntryShowsItsOwnSettings) {
  CDataSourceDialog dialog(
      {{"shop", "", {"Driver=SQLite3", "Database=/tmp/shop.db"}}, {"bare", "", {}}},
      {{"SQLite3", "", {"Driver=libsqlite3odbc.so"}}}, {}, false);
  dialog.show();
  auto* settings = dialog.findChild<QLabel*>("driverAttributes");
  ClickItem(*dialog.Drivers(), "SQLite3");
  EXPECT_EQ(settings->text(), "Driver=libsqlite3odbc.so");
  ClickItem(*dialog.Sources(), "shop");
  EXPECT_EQ(settings->text(), "Driver=SQLite3\nDatabase=/tmp/shop.db");
  ClickItem(*dialog.Sources(), "bare");
  EXPECT_EQ(settings->text(), "");
  dialog.DriverMode()->click();
  EXPECT_EQ(settings->text(), "Driver=libsqlite3odbc.so");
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

// The running program with a project of a meta-model whose Navigator option extracts a schema
// under the project root.
class ExtractionWindow {
 public:
  ExtractionWindow() {
    folder_.WriteProgram("Schemas", kSchemas);
    program_ = std::make_unique<CProgramShell>(folder_.path);
    EXPECT_TRUE(program_->Start({{}, 0}));
    Frame().resize(1024, 768);
    Settle();
    EXPECT_TRUE(program_->Application().NewProject("Schemas", false));
    Settle();
  }
  ~ExtractionWindow() { program_.reset(); }

  CzARNWin32MainFrame& Frame() { return program_->MainFrame(); }
  QTreeView& Tree() {
    auto* navigator = qobject_cast<CNavigatorBar*>(Frame().NavigatorBar()->widget());
    EXPECT_NE(navigator, nullptr);
    return *navigator->TreeView();
  }

  // Picks the option from the project root's context menu, as a right click does; returns
  // when the extraction and its dialogs are done.
  void Extract() {
    QTreeView& tree = Tree();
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
  }

  // The Navigator's items under the project root.
  std::vector<std::string> RootItems() {
    QTreeView& tree = Tree();
    const QModelIndex top = tree.model()->index(0, 0);
    std::vector<std::string> items;
    for (int row = 0; row < tree.model()->rowCount(top); ++row)
      items.push_back(tree.model()->index(row, 0, top).data().toString().toStdString());
    return items;
  }
  std::vector<std::string> MessageLines() {
    QListView* lines = Frame().MessageWindow()->List();
    std::vector<std::string> texts;
    for (int row = 0; row < lines->model()->rowCount(); ++row)
      texts.push_back(lines->model()->index(row, 0).data().toString().toStdString());
    return texts;
  }

 private:
  TempFolder folder_;
  std::unique_ptr<CProgramShell> program_;
};

void ClickOk(CDataSourceDialog& dialog) {
  QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                    Qt::LeftButton);
}

bool Holds(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

TEST(DataSourceDialogTest, AMetaModelOptionExtractsASchemaChosenInTheDialog) {
  testing::OdbcTestFolder odbc;
  if (!odbc.HasDriver()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  const std::string database = odbc.MakeDatabase(
      "shop.db", {"CREATE TABLE customer (id INTEGER PRIMARY KEY, name TEXT)",
                  "CREATE TABLE orders (no INTEGER, customer_id INTEGER REFERENCES customer(id))"});
  ExtractionWindow window;

  bool dialogSeen = false;
  WhenModal<CDataSourceDialog>([&](CDataSourceDialog& dialog) {
    dialogSeen = true;
    ClickItem(*dialog.Drivers(), "SQLite3");
    ChooseFile(database);
    QTest::mouseClick(dialog.Browse(), Qt::LeftButton);
    EXPECT_EQ(dialog.Database()->text().toStdString(), database);
    dialog.grab().save("/tmp/zarn-data-source-dialog.png");
    ClickOk(dialog);
  });
  window.Extract();
  ASSERT_TRUE(dialogSeen);

  EXPECT_TRUE(Holds(window.RootItems(), database))
      << "the schema shows in the Navigator under its database name";
  const std::vector<std::string> texts = window.MessageLines();
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts.front(), "DB meta-data extraction started");
  EXPECT_EQ(texts[texts.size() - 2], "DB meta-data extraction complete");
  EXPECT_TRUE(Holds(texts, "Extracting key information for 'orders' Table"));
}

// Files whose names hold what a connection string uses are opened; one that the driver cannot
// be given is refused in the dialog, and nothing is tried.
TEST(DataSourceDialogTest, ADatabaseFileNamedWithConnectionStringMarksOpensOrIsRefused) {
  testing::OdbcTestFolder odbc;
  if (!odbc.HasDriver()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  struct Case {
    const char* name;
    bool typed;  // typed into the field, else chosen with the file dialog
    bool opens;
  };
  // The driver manager keeps a blank at the end, so the driver gets the name as it is.
  const Case cases[] = {
      {"price=cost.db", false, true}, {"a}b c.db ", true, true}, {"a;b.db", false, false}};
  ExtractionWindow window;
  for (const Case& c : cases) {
    // A name the driver cannot be given is made as a file alone: the dialog never opens it.
    const std::string database = c.opens
                                     ? odbc.MakeDatabase(c.name, {"CREATE TABLE t (x INTEGER)"})
                                     : odbc.folder + "/" + c.name;
    if (!c.opens) std::ofstream(database) << "";
    bool dialogSeen = false;
    WhenModal<CDataSourceDialog>([&](CDataSourceDialog& dialog) {
      dialogSeen = true;
      ClickItem(*dialog.Drivers(), "SQLite3");
      if (c.typed) {
        // Over the last extraction's path, which the dialog shows again.
        QTest::keyClick(dialog.Database(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog.Database(), QString::fromStdString(database));
      } else {
        ChooseFile(database);
        QTest::mouseClick(dialog.Browse(), Qt::LeftButton);
      }
      EXPECT_EQ(dialog.Database()->text().toStdString(), database);
      auto* problem = dialog.findChild<QLabel*>("databaseProblem");
      EXPECT_EQ(problem->isVisible(), !c.opens) << c.name;
      if (c.opens) {
        ClickOk(dialog);
        return;
      }
      EXPECT_EQ(problem->text(),
                "The database file's path holds ';', which the driver cannot be given.");
      dialog.grab().save("/tmp/zarn-data-source-file-refused.png");
      // The refused path cannot be confirmed, by click or by key.
      ClickOk(dialog);
      QTest::keyClick(dialog.Database(), Qt::Key_Return);
      EXPECT_TRUE(dialog.isVisible()) << c.name;
      dialog.reject();
    });
    window.Extract();
    ASSERT_TRUE(dialogSeen) << c.name;
    EXPECT_EQ(Holds(window.RootItems(), database), c.opens) << c.name;
  }
}

// A wrong password on the server is asked again, with the driver's own text of the refusal; the
// password shows nowhere.
TEST(DataSourceDialogTest, AWrongPasswordOnTheServerIsAskedAgainWithTheDriversText) {
  testing::OdbcTestFolder odbc;
  if (!odbc.HasPostgresDriver())
    GTEST_SKIP() << "the PostgreSQL ODBC driver (odbc-postgresql) is not installed";
  testing::PostgresServer server("right-pw");
  if (!server.IsRunning()) GTEST_SKIP() << server.why;
  testing::OdbcTestFolder::WriteDataSources(
      "[pg]\nDriver=PostgreSQL ANSI\nServername=" + server.folder +
      "\nPort=" + std::to_string(server.port) + "\nDatabase=postgres\n");
  ExtractionWindow window;

  std::vector<std::string> refusals;
  std::string settings;
  WhenModal<CDataSourceDialog>([&](CDataSourceDialog& first) {
    ClickNamed(*first.Sources(), "pg");
    settings = first.findChild<QLabel*>("driverAttributes")->text().toStdString();
    QTest::keyClicks(first.User(), "postgres");
    QTest::keyClicks(first.Password(), "wrong-pw");
    WhenModal<CDataSourceDialog>([&](CDataSourceDialog& again) {
      auto* refused = again.findChild<QLabel*>("loginRefused");
      ASSERT_NE(refused, nullptr) << "asked again as a refused login";
      refusals.push_back(refused->text().toStdString());
      again.grab().save("/tmp/zarn-data-source-login-refused.png");
      EXPECT_EQ(again.Sources()->currentItem()->data(Qt::UserRole).toString(), "pg");
      EXPECT_EQ(again.User()->text(), "postgres");
      QTest::keyClicks(again.Password(), "right-pw");
      ClickOk(again);
    });
    ClickOk(first);
  });
  window.Extract();

  EXPECT_NE(settings.find("Servername=" + server.folder), std::string::npos) << settings;
  ASSERT_EQ(refusals.size(), 1u);
  EXPECT_NE(refusals[0].find("password authentication failed"), std::string::npos)
      << refusals[0];
  EXPECT_EQ(refusals[0].find("wrong-pw"), std::string::npos);
  EXPECT_TRUE(Holds(window.RootItems(), "postgres")) << "extracted once the login holds";
}

// Any other failed connection shows the driver's text in a box of its own before the builtin's
// box, and leaves nothing: neither the project nor the Message Window is changed.
TEST(DataSourceDialogTest, AFailedConnectionShowsTheDriversTextThenTheBuiltinsBox) {
  testing::OdbcTestFolder odbc;
  if (!odbc.HasDriver()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  ExtractionWindow window;
  const std::vector<std::string> itemsBefore = window.RootItems();
  const std::vector<std::string> linesBefore = window.MessageLines();
  std::vector<std::string> boxes;
  int asked = 0;
  WhenModal<CDataSourceDialog>([&](CDataSourceDialog& dialog) {
    ++asked;
    ClickItem(*dialog.Drivers(), "SQLite3");
    QTest::keyClicks(dialog.Database(), QString::fromStdString(odbc.folder + "/no/such/x.db"));
    QTest::keyClicks(dialog.User(), "ann");
    QTest::keyClicks(dialog.Password(), "secret-pw");
    WhenModal<QMessageBox>([&](QMessageBox& driverBox) {
      boxes.push_back(driverBox.text().toStdString());
      WhenModal<QMessageBox>([&](QMessageBox& builtinBox) {
        boxes.push_back(builtinBox.text().toStdString());
        builtinBox.accept();
      });
      driverBox.accept();
    });
    ClickOk(dialog);
  });
  window.Extract();
  Settle();

  EXPECT_EQ(asked, 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], "[SQLite]connect failed") << "the driver's own text";
  EXPECT_EQ(boxes[1], "An error occurred during the data extraction process");
  for (const std::string& box : boxes) {
    EXPECT_EQ(box.find("secret-pw"), std::string::npos);
    EXPECT_EQ(box.find("Database="), std::string::npos);
  }
  EXPECT_EQ(window.RootItems(), itemsBefore);
  EXPECT_EQ(window.MessageLines(), linesBefore);
}

}  // namespace
}  // namespace zarn
