// The "DataModel" meta-model that ships with the program (data/MetaModels/DataModel): its
// definitions, relationships whose ends show their cardinality, a schema extracted from a
// SQLite database through the project's menu, an entity drawn for each of its tables, and
// every option run on the objects it is meant for without a script error.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "FakeOdbc.h"
#include "OdbcTestFolder.h"
#include "app/SampleMetaModelFixture.h"
#include "app/TmlBuiltins.h"
#include "diagram/Link.h"
#include "forms/Report.h"
#include "model/define/MetaModelDefinition.h"
#include "services/DbServices.h"
#include "support/RecordingDC.h"

namespace zarn::testing {
namespace {

// The path comes from the one the compiler recorded for this source file, so the expected output
// is read from the source tree, which must still be there when the tests run.
const std::string kGolden =
    (std::filesystem::path(__FILE__).parent_path() / "golden").string();

// Each test builds its own project from the sample model, then drives it as a user would: an
// answer is prepared (a point, a link's ends, a connection string), a menu option runs, and the
// resulting instances, captions or output lines are read back. The answer has to be set before
// Run, because the option asks for it while running.
class DataModelSampleTest : public SampleMetaModelFixture {
 protected:
  // SetDbMetaDataExtractor hands back the extractor it replaces. That one is saved here and put
  // back by the destructor, since the setting is not part of the fixture and would otherwise carry
  // over into later tests.
  DataModelSampleTest() : SampleMetaModelFixture("DataModel") {
    previousExtractor_ = SetDbMetaDataExtractor(nullptr);
    RegisterDbServices();
  }
  ~DataModelSampleTest() override { SetDbMetaDataExtractor(previousExtractor_); }

  // Looks at direct children only and keeps their order, so callers compare the order of the
  // tables as well as their names. GetNextChild advances the position, and the loop ends when it
  // becomes null.
  std::vector<std::string> ChildrenOf(CInstance* parent, const char* type) {
    std::vector<std::string> names;
    for (POSITION position = parent->GetHeadPosition(); position;) {
      CInstance* child = parent->GetNextChild(position);
      if (child->GetMetaType()->GetTypeName() == type) names.push_back(child->GetName());
    }
    return names;
  }
  // Searches by type where Child searches by name: the name of an extracted database is not known
  // to the test beforehand. Gives nullptr when no direct child has the type.
  CInstance* FirstOf(CInstance* parent, const char* type) {
    for (POSITION position = parent->GetHeadPosition(); position;) {
      CInstance* child = parent->GetNextChild(position);
      if (child->GetMetaType()->GetTypeName() == type) return child;
    }
    return nullptr;
  }
  // The texts are copied, so a result stays valid after a later lines.Clear().
  std::vector<std::string> Lines() const {
    std::vector<std::string> texts;
    for (int i = 0; i < lines.GetCount(); ++i) texts.push_back(lines.GetLine(i)->text);
    return texts;
  }
  // End 1 is the link's source and end 0 its target. The count starts at -1 so that a call which
  // fails without setting it cannot pass for an expected 0 or 1; EXPECT_EQ reports the error but
  // lets the test go on.
  int Decorators(CInstance* link, const char* style, int end) {
    int count = -1;
    EXPECT_EQ(Document()->CountDecorators(link, end, style, count), ERR_NONE);
    return count;
  }

  OdbcTestFolder odbc;

 private:
  DbMetaDataExtractor previousExtractor_ = nullptr;
};

TEST_F(DataModelSampleTest, EveryDefinitionLoadsWithoutAScriptError) {
  // A fatal assertion inside a helper only returns from that helper. The wrapper ends the test as
  // well, so nothing below runs on a project that was not made.
  ASSERT_NO_FATAL_FAILURE(NewSampleProject());
  EXPECT_EQ(model->GetVersion(), 1);
  const struct {
    const char* name;
    int kind;
    int icon;
    const char* help;
  } types[] = {{"Project", PROJECT, 0, "/tool.htm"},   {"DataDiagram", DIAGRAM, 1, ""},
               {"Entity", NODE, 2, "/entity.htm"},     {"Relationship", LINK, 3, "/entity.htm"},
               {"DB", DB, 4, "/schema.htm"},           {"DB_TABLE", DB_TABLE, 5, "/schema.htm"},
               {"DB_COLUMN", DB_COLUMN, 6, "/schema.htm"}, {"Caption", TEXT_DRAWABLE, 7, ""}};
  for (const auto& expected : types) {
    CMetaType* type = Type(expected.name);
    ASSERT_NE(type, nullptr) << expected.name;
    EXPECT_EQ(type->GetKind(), expected.kind) << expected.name;
    EXPECT_EQ(type->GetIcon(), expected.icon) << expected.name;
    EXPECT_EQ(type->GetHelpUrl(), expected.help) << expected.name;
  }
  // Here options is the exact number of entries. For Palette with 2, index 1 must exist and index
  // 2 must give null, so adding or removing an option in the model requires changing its count
  // here.
  const struct {
    const char* name;
    int options;
  } menus[] = {{"Palette", 2},      {"DiagramMenu", 3},      {"ProjectMenu", 4},
               {"TreeMenu", 2},     {"DatabaseMenu", 2},     {"EntityMenu", 3},
               {"RelationshipMenu", 6}};
  for (const auto& expected : menus) {
    CMenuDef* menu = Menu(expected.name);
    ASSERT_NE(menu, nullptr) << expected.name;
    EXPECT_NE(menu->GetOption(expected.options - 1), nullptr) << expected.name;
    EXPECT_EQ(menu->GetOption(expected.options), nullptr) << expected.name;
  }
  EXPECT_EQ(model->GetReports().GetCount(), 1) << "the report of tables and columns";
  CInstance* diagram = Child(Root(), "Data model");
  ASSERT_NE(diagram, nullptr) << "a new project starts with its diagram";
  EXPECT_EQ(diagram->GetMetaType(), Type("DataDiagram"));
}

TEST_F(DataModelSampleTest, ARelationshipShowsTheCardinalityOfEachEnd) {
  ASSERT_NO_FATAL_FAILURE(NewSampleProject());
  CInstance* diagram = Child(Root(), "Data model");
  ASSERT_NE(diagram, nullptr);
  PlaceAt({200, 300});
  Run("Palette", 0, diagram);
  CInstance* customer = Child(diagram, "Entity");
  ASSERT_NE(customer, nullptr);
  // New entities are all called "Entity" and Child finds by name. Renaming the first lets the next
  // lookup reach the second one.
  customer->SetName("Customer");
  PlaceAt({2000, 300});
  Run("DiagramMenu", 0, diagram);
  CInstance* order = Child(diagram, "Entity");
  ASSERT_NE(order, nullptr);
  CScriptValue name;
  name.SetString("Order");
  // The final true makes this a write. The name goes in through the property path here, not
  // through SetName as for the customer, and the caption is checked after that route.
  ASSERT_EQ(Document()->AccessPropertyByPath(order, "Name", name, true), ERR_NONE);
  EXPECT_EQ(Caption(order), "Order") << "the caption follows the name";

  PlaceLink(customer, {500, 400}, order, {2000, 400});
  Run("EntityMenu", 0, customer);
  CLink* link = CLink::From(Child(diagram, "Relationship"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetLinkSource(), customer);
  EXPECT_EQ(link->GetLinkDestination(), order);

  // A new relationship is one to many; each option sets one end, and checks the end it shows.
  const struct {
    int option;  // -1: none, as made
    int sourceCrows, sourceBars, targetCrows, targetBars;
    std::vector<int> checked;
  } steps[] = {{-1, 0, 1, 1, 0, {0, 3}},
               {1, 1, 0, 1, 0, {1, 3}},
               {2, 1, 0, 0, 1, {1, 2}},
               {0, 0, 1, 0, 1, {0, 2}}};
  for (const auto& step : steps) {
    if (step.option >= 0) Run("RelationshipMenu", step.option, link);
    EXPECT_EQ(Decorators(link, "CROW", 1), step.sourceCrows) << step.option;
    EXPECT_EQ(Decorators(link, "LINE", 1), step.sourceBars) << step.option;
    EXPECT_EQ(Decorators(link, "CROW", 0), step.targetCrows) << step.option;
    EXPECT_EQ(Decorators(link, "LINE", 0), step.targetBars) << step.option;
    // Only the first four of the menu's six options describe an end. State gives 3 for an enabled
    // option with a check mark and 1 for an enabled one without.
    for (int option = 0; option < 4; ++option) {
      const bool checked = std::find(step.checked.begin(), step.checked.end(), option) !=
                           step.checked.end();
      EXPECT_EQ(State("RelationshipMenu", option, link), checked ? 3 : 1)
          << "after " << step.option << ", option " << option;
    }
  }
}

TEST_F(DataModelSampleTest, AnExtractedSchemaIsDrawnAndListed) {
  if (!odbc.HasDriver()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed";
  // The foreign key and the unique index are there for the later checks: the key must show up in
  // the column listing, the index must stay out of the HTML report.
  const std::string path = odbc.MakeDatabase(
      "shop.db", {"CREATE TABLE customer (id INTEGER, name TEXT)",
                  "CREATE TABLE orders (no INTEGER, customer_id INTEGER REFERENCES customer(id))",
                  "CREATE UNIQUE INDEX customer_by_name ON customer (name)"});
  ASSERT_NO_FATAL_FAILURE(NewSampleProject());
  CInstance* diagram = Child(Root(), "Data model");
  ASSERT_NE(diagram, nullptr);
  EXPECT_EQ(State("DiagramMenu", 2, diagram), 0) << "nothing extracted: grayed";

  // The connection string answers the prompt that the extraction opens, so this object must exist
  // before the option runs.
  ScriptedPrompt prompt({OdbcTestFolder::ConnectionString(path)});
  lines.Clear();
  Run("ProjectMenu", 1, Root());
  CInstance* database = FirstOf(Root(), "DB");
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(ChildrenOf(database, "DB_TABLE"), (std::vector<std::string>{"customer", "orders"}));
  const std::vector<std::string> extracted = Lines();
  ASSERT_FALSE(extracted.empty());
  EXPECT_EQ(extracted.back(), "Extracted \"" + database->GetName() + "\": 2 tables");

  EXPECT_EQ(State("DiagramMenu", 2, diagram), 1);
  Run("DiagramMenu", 2, diagram);
  EXPECT_EQ(ChildrenOf(diagram, "Entity"), (std::vector<std::string>{"customer", "orders"}));
  EXPECT_EQ(Property(Child(diagram, "orders"), "TableName").GetString(), std::string("orders"));
  EXPECT_EQ(Caption(Child(diagram, "orders")), "orders");
  Run("DiagramMenu", 2, diagram);
  EXPECT_EQ(ChildrenOf(diagram, "Entity").size(), 2u) << "a table already drawn is not again";

  // The whole list is compared next, so the lines left by the extraction have to go first.
  lines.Clear();
  Run("DatabaseMenu", 0, database);
  // Types appear as the extraction recorded them, not as the CREATE TABLE statements spell them:
  // TEXT is listed as LONG VARCHAR.
  EXPECT_EQ(Lines(), (std::vector<std::string>{"Table customer", "  id INTEGER(9)",
                                               "  name LONG VARCHAR", "Table orders",
                                               "  no INTEGER(9)",
                                               "  customer_id INTEGER(9) FK customer.id"}));

  // The report of tables and columns, written as HTML: a table's unique index, a child of the
  // table beside its columns, is not listed among them.
  const std::string html = folder + "/tables.htm";
  ASSERT_EQ(Document()->GenerateHtml(database, "Tables", html), ERR_NONE);
  EXPECT_EQ(ReadWholeFile(html), ReadWholeFile(kGolden + "/datamodel-tables.htm"));

  // Printed, its summary after the last table counts the tables.
  auto* report = dynamic_cast<CReport*>(CMetaModelDefinition(*model).FindReport("Tables"));
  // The cast gives null both for a missing definition and for one that is not a report.
  ASSERT_NE(report, nullptr);
  RecordingDC dc;
  // One unit is a tenth of a millimetre in this mode, so the page rectangle below measures 200 by
  // 280 mm.
  dc.SetMapMode(MM_LOMETRIC);
  int pages = 1;
  // PrintReportPage returns true while another page is to follow. A report that ends on page 1
  // leaves pages at 1, and one that never ends stops at 10 and fails the check below instead of
  // hanging.
  while (pages < 10 &&
         PrintReportPage(dc, CRect{0, 0, 2000, 2800}, *report, database, pages))
    ++pages;
  EXPECT_EQ(pages, 1) << "two small tables fit on one page";
  std::vector<std::string> texts;
  for (const RecordedText& text : dc.texts) texts.push_back(text.text);
  const auto summary = std::find(texts.begin(), texts.end(), "Tables:");
  ASSERT_NE(summary, texts.end());
  // Ensures that the two texts after the label exist before they are indexed.
  ASSERT_LT(summary + 2, texts.end());
  EXPECT_EQ(summary[1], "2");
  EXPECT_EQ(summary[2].rfind("Page ", 0), 0u) << "the last page's footer follows";
}

TEST_F(DataModelSampleTest, EveryOptionAndPreConditionRunsOnItsObjects) {
  ASSERT_NO_FATAL_FAILURE(NewSampleProject());
  CInstance* diagram = Child(Root(), "Data model");
  ASSERT_NE(diagram, nullptr);
  CInstance* first = Make("Entity", diagram);
  CInstance* second = Make("Entity", diagram);
  PlaceLink(first, {100, 100}, second, {400, 100});
  Run("EntityMenu", 0, first);
  CInstance* relationship = Child(diagram, "Relationship");
  ASSERT_NE(relationship, nullptr);
  // The database and its table are made by hand, so this test needs no ODBC driver.
  CInstance* database = Make("DB", Root());
  Make("DB_TABLE", database);
  const struct {
    const char* menu;
    CInstance* instance;
  } uses[] = {{"Palette", diagram},      {"DiagramMenu", diagram},
              {"ProjectMenu", Root()},   {"TreeMenu", diagram},
              {"DatabaseMenu", database}, {"EntityMenu", first},
              {"RelationshipMenu", relationship}};
  // Every placement an option starts is cancelled, and so is the choice of a data source.
  ScriptedPrompt prompt({});
  // Set only now, because the placement that made the relationship above had to succeed.
  frames.steps = {[this] { Document()->SetPlacementResult(nullptr, nullptr, nullptr, nullptr); }};
  for (const auto& use : uses) RunEveryOption(use.menu, use.instance);
}

TEST_F(DataModelSampleTest, ASavedProjectReopensWithTheSameExport) {
  ASSERT_NO_FATAL_FAILURE(NewSampleProject());
  CInstance* diagram = Child(Root(), "Data model");
  ASSERT_NE(diagram, nullptr);
  PlaceAt({200, 300});
  Run("Palette", 0, diagram);
  PlaceAt({2000, 300});
  Run("Palette", 0, diagram);
  CInstance* entity = Child(diagram, "Entity");
  ASSERT_NE(entity, nullptr);
  // Without the new name, the lookup two lines down could return this same entity and link it to
  // itself.
  entity->SetName("Customer");
  PlaceLink(entity, {500, 400}, Child(diagram, "Entity"), {2000, 400});
  Run("EntityMenu", 0, entity);
  ASSERT_NE(Child(diagram, "Relationship"), nullptr);

  const std::string path = folder + "/data.zarn";
  SaveTo(path);
  const std::string before = Export("before.xml");
  // Views recorded for the project being closed are dropped, so they do not mix with those of the
  // reopened one. The instance pointers above are not used after the close.
  frames.views.clear();
  ASSERT_TRUE(app->CloseCurrentProject());
  ASSERT_NE(app->OpenDocumentFile(path), nullptr);
  // Export returns the exported text, so the differing file names play no part in the comparison.
  EXPECT_EQ(Export("after.xml"), before);
}

}  // namespace
}  // namespace zarn::testing
