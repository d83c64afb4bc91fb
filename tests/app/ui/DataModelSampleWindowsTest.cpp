// The sample meta-model "DataModel" used as a new user uses it, in the running program
// offscreen: a project made in the New Project dialog, its diagram opened from the Navigator,
// two entities placed with the palette and the mouse and a relationship drawn between them, one
// the rules forbid refused in its rule box, and the project saved, closed and opened again with
// the same XML export; a SQLite schema extracted from the project's menu through a data source
// chosen in the data-source dialog, its tables shown in the Navigator, listed with their
// columns' types, sizes and keys, and drawn in the diagram with the foreign keys between them;
// an entity renamed in the form its double click opens.
#include <gtest/gtest.h>

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <cstdint>
#include <string>
#include <vector>

#include "app/MessageLines.h"
#include "app/ui/MessageWindow.h"
#include "app/ui/NavigatorBar.h"
#include "app/ui/NavigatorMenu.h"
#include "app/ui/SampleProgram.h"
#include "diagram/Link.h"
#include "services/OdbcTestFolder.h"
#include "services/ui/DataSourceDialog.h"

namespace zarn {
namespace {

class DataModelSampleWindowsTest : public SampleProgramTest {
 protected:
  DataModelSampleWindowsTest() : SampleProgramTest("DataModel") {}

  static std::vector<CInstance*> ChildrenOf(CInstance* parent, const std::string& type) {
    std::vector<CInstance*> found;
    for (POSITION position = parent->GetHeadPosition(); position;) {
      CInstance* child = parent->GetNextChild(position);
      if (child->GetMetaType()->GetTypeName() == type) found.push_back(child);
    }
    return found;
  }
  static std::vector<std::string> NamesOf(const std::vector<CInstance*>& instances) {
    std::vector<std::string> names;
    for (CInstance* instance : instances) names.push_back(instance->GetName());
    return names;
  }
  QTreeView& Navigator() {
    auto* navigator = qobject_cast<CNavigatorBar*>(program->MainFrame().NavigatorBar()->widget());
    EXPECT_NE(navigator, nullptr);
    return *navigator->TreeView();
  }
  // The texts of the Navigator's items under parent, expanded first as a user opens it.
  std::vector<std::string> NavigatorChildren(const QModelIndex& parent) {
    QTreeView& tree = Navigator();
    tree.expand(parent);
    Settle();
    std::vector<std::string> texts;
    for (int row = 0; row < tree.model()->rowCount(parent); ++row)
      texts.push_back(tree.model()->index(row, 0, parent).data().toString().toStdString());
    return texts;
  }
  QModelIndex NavigatorItem(const QModelIndex& parent, const std::string& text) {
    QTreeView& tree = Navigator();
    for (int row = 0; row < tree.model()->rowCount(parent); ++row) {
      const QModelIndex item = tree.model()->index(row, 0, parent);
      if (item.data().toString().toStdString() == text) return item;
    }
    return {};
  }
  void SavePicture(const std::string& path) {
    Fresh();
    EXPECT_TRUE(frame->grab().save(QString::fromStdString(path)));
  }

  testing::OdbcTestFolder odbc;
};

TEST_F(DataModelSampleWindowsTest, ANewUserRelatesTwoEntitiesSavesTheModelAndOpensItAgain) {
  ASSERT_NO_FATAL_FAILURE(OpenDiagram("Data model"));
  UsePalette("Entity", [&] { Click(500, 700); });
  UsePalette("Entity", [&] { Click(1700, 700); });
  const std::vector<CInstance*> entities = ChildrenOf(diagram, "Entity");
  ASSERT_EQ(entities.size(), 2u);
  std::int32_t fx = 0, fy = 0, tx = 0, ty = 0;
  Centre(entities[0], fx, fy);
  Centre(entities[1], tx, ty);
  EXPECT_EQ(fx, 500) << "placed where the user clicked";
  UsePalette("Relationship", [&] {
    Click(fx, fy);
    Click(tx, ty);
  });
  const std::vector<CInstance*> made = ChildrenOf(diagram, "Relationship");
  ASSERT_EQ(made.size(), 1u);
  CLink* relationship = CLink::From(made[0]);
  ASSERT_NE(relationship, nullptr);
  EXPECT_EQ(relationship->GetLinkSource(), entities[0]);
  EXPECT_EQ(relationship->GetLinkDestination(), entities[1]);

  // A relationship from an entity to the bare diagram is refused by the rules.
  const int children = diagram->GetCount();
  EXPECT_EQ(RefusedLink("Relationship", fx - 200, fy + 80, 1600, 1400),
            "'Relationship' must link from 'Entity' to:  \n\nEntity");
  EXPECT_EQ(diagram->GetCount(), children) << "nothing was made";
  SavePicture("/tmp/zarn-datamodel-diagram.png");

  std::string before, after;
  ASSERT_NO_FATAL_FAILURE(SaveCloseAndReopen("shop.zarn", before, after));
  EXPECT_EQ(after, before);
  EXPECT_NE(before.find("Relationship"), std::string::npos) << "the export holds the model";
}

TEST_F(DataModelSampleWindowsTest, ADoubleClickOnAnEntityOpensItsFormAndOkRenamesIt) {
  ASSERT_NO_FATAL_FAILURE(OpenDiagram("Data model"));
  UsePalette("Entity", [&] { Click(800, 700); });
  const std::vector<CInstance*> entities = ChildrenOf(diagram, "Entity");
  ASSERT_EQ(entities.size(), 1u);
  std::int32_t x = 0, y = 0;
  Centre(entities[0], x, y);
  DoubleClick(x, y);
  CUserFormView* form = ShownForm();
  ASSERT_NE(form, nullptr) << "the double click opened the entity's form";
  QWidget* window = Activate(*form);
  auto* name = Control<QLineEdit>(*form, "Name");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text().toStdString(), entities[0]->GetName()) << "the form shows the entity";
  TypeInto(name, "Customer");
  window->grab().save("/tmp/zarn-datamodel-name-form.png");
  Press(*form, "Ok");
  EXPECT_EQ(ShownForm(), nullptr);
  EXPECT_EQ(entities[0]->GetName(), "Customer");
  EXPECT_EQ(CaptionOf(entities[0]), "Customer") << "the diagram shows the new name";
  SavePicture("/tmp/zarn-datamodel-renamed.png");
}

TEST_F(DataModelSampleWindowsTest, ASchemaExtractedFromTheProjectsMenuShowsItsTables) {
  if (!odbc.HasDriver()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  const std::string database = odbc.MakeDatabase(
      "shop.db", {"CREATE TABLE customer (id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL)",
                  "CREATE TABLE orders (no INTEGER, customer_id INTEGER REFERENCES customer(id))"});
  // The test's data source, named in the driver manager's list of data sources.
  testing::OdbcTestFolder::WriteDataSources("[Shop]\nDriver=SQLite3\nDatabase=" + database + "\n");
  ASSERT_NO_FATAL_FAILURE(OpenDiagram("Data model"));

  bool asked = false;
  WhenModal<CDataSourceDialog>([&](CDataSourceDialog& dialog) {
    asked = true;
    const QList<QListWidgetItem*> found =
        dialog.Sources()->findItems("Shop (SQLite3)", Qt::MatchExactly);
    if (found.size() != 1) {
      std::string listed;
      for (int row = 0; row < dialog.Sources()->count(); ++row)
        listed += dialog.Sources()->item(row)->text().toStdString() + "\n";
      ADD_FAILURE() << "the data source is not listed once among:\n" << listed;
      dialog.reject();
      return;
    }
    QTest::mouseClick(dialog.Sources()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      dialog.Sources()->visualItemRect(found[0]).center());
    dialog.grab().save("/tmp/zarn-datamodel-data-source.png");
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                      Qt::LeftButton);
  });
  QTreeView& tree = Navigator();
  const QModelIndex top = tree.model()->index(0, 0);
  const std::vector<std::string> shown =
      ChooseFromContextMenu(tree, top, "Extract Database Schema");
  Settle();
  ASSERT_TRUE(asked) << "the option asks for the data source; it offered:\n"
                     << ::testing::PrintToString(shown);

  const std::vector<CInstance*> databases = ChildrenOf(Root(), "DB");
  ASSERT_EQ(databases.size(), 1u);
  const QModelIndex item = NavigatorItem(top, databases[0]->GetName());
  ASSERT_TRUE(item.isValid()) << "the schema shows in the Navigator";
  EXPECT_EQ(NavigatorChildren(item), (std::vector<std::string>{"customer", "orders"}));
  EXPECT_TRUE(Navigator().grab().save("/tmp/zarn-datamodel-navigator.png"));

  // The database's menu lists every column with its type, size, keys and NOT NULL.
  CMessageLines* lines = MessageWindowLines();
  ASSERT_NE(lines, nullptr);
  lines->Clear();
  ChooseFromContextMenu(tree, item, "List tables and columns");
  Settle();
  std::vector<std::string> listed;
  for (int i = 0; i < lines->GetCount(); ++i) listed.push_back(lines->GetLine(i)->text);
  EXPECT_EQ(listed, (std::vector<std::string>{"Table customer", "  id INTEGER(9) PK",
                                              "  name VARCHAR(40) NOT NULL", "Table orders",
                                              "  no INTEGER(9)",
                                              "  customer_id INTEGER(9) FK customer.id"}));

  // The diagram's own menu draws an entity for each table and the foreign key between them:
  // many orders to one customer.
  RightClick(1600, 1400, "Draw extracted tables");
  const std::vector<CInstance*> entities = ChildrenOf(diagram, "Entity");
  EXPECT_EQ(NamesOf(entities), (std::vector<std::string>{"customer", "orders"}));
  const std::vector<CInstance*> keys = ChildrenOf(diagram, "Relationship");
  ASSERT_EQ(keys.size(), 1u);
  CLink* key = CLink::From(keys[0]);
  ASSERT_NE(key, nullptr);
  ASSERT_EQ(entities.size(), 2u);
  EXPECT_EQ(key->GetLinkSource(), entities[1]);
  EXPECT_EQ(key->GetLinkDestination(), entities[0]);
  for (const char* end : {"SourceMany", "TargetMany"}) {
    CScriptValue many;
    ASSERT_TRUE(App().GetCurrentDocument()->GetPropertyByPath(keys[0], end, many)) << end;
    EXPECT_EQ(many.GetInteger(), std::string(end) == "SourceMany" ? 1 : 0) << end;
  }
  EXPECT_EQ(key->GetDecorators(true).size(), 1u);
  EXPECT_EQ(key->GetDecorators(false).size(), 1u);
  SavePicture("/tmp/zarn-datamodel-tables.png");
  // Drawn again, nothing new is drawn.
  RightClick(1600, 1400, "Draw extracted tables");
  EXPECT_EQ(ChildrenOf(diagram, "Relationship").size(), 1u);
}

}  // namespace
}  // namespace zarn
