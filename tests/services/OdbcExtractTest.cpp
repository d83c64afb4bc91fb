// The extraction of a schema into the project: real SQLite databases through unixODBC and the
// SQLite ODBC driver, and a fake data source behind the same layer for what SQLite never
// reports (Oracle's schema, missing positions, NULLABLE 2, failures part-way, refused logins).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "DbProjectFixture.h"
#include "FakeOdbc.h"
#include "PostgresServer.h"
#include "OdbcTestFolder.h"
#include "app/TmlBuiltins.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaKind.h"
#include "services/DbServices.h"
#include "services/OdbcExtract.h"

namespace zarn::testing {
namespace {

const std::string kStart = "DB meta-data extraction started";
const std::string kDashes31(31, '-');
const std::string kDashes32(32, '-');

// The schema below an instance, one line per table, column, index and relationship; the
// structure alone leaves out type codes, defaults and indexes, whose names drivers choose.
std::vector<std::string> Outline(CInstance* db, bool structureOnly = false) {
  std::vector<std::string> lines;
  FindInSubtree(db, [&](CInstance* instance) {
    const std::string& type = instance->GetMetaType()->GetTypeName();
    if (auto* column = dynamic_cast<CDbColumnInstance*>(instance)) {
      const auto n = [](std::int64_t number) { return std::to_string(number); };
      std::string line = "  " + column->GetName() + " seq=" + n(column->GetSequence());
      if (!structureOnly) line += " type=" + n(column->GetTypeId());
      if (column->IsNotNull()) line += " not_null";
      if (column->IsUnique()) line += " unique";
      if (column->IsPrimaryKey()) line += " pk" + n(column->GetPrimaryKeySequence());
      if (column->IsForeignKey()) {
        line += " fk" + n(column->GetForeignKeySequence()) + " " + column->GetRuleName(true) +
                "/" + column->GetRuleName(false);
      }
      if (!column->GetDefault().empty() && !structureOnly)
        line += " default=" + column->GetDefault();
      lines.push_back(line);
    } else if (auto* link = dynamic_cast<CRelationship*>(instance)) {
      if (structureOnly && type == "DB_INDEX_REL") return false;
      CInstance* target = link->GetTarget();
      lines.push_back("    " + type + " -> " +
                      (target ? target->GetParent()->GetName() + "." + target->GetName()
                              : "(none)"));
    } else if (dynamic_cast<CDbTableInstance*>(instance) != nullptr) {
      lines.push_back(instance->GetName());
    } else if (type == "DB_INDEX" && !structureOnly) {
      lines.push_back("  index " + instance->GetName());
    }
    return false;
  });
  return lines;
}

class OdbcExtractTest : public DbProjectFixture {
 protected:
  OdbcExtractTest() { previousExtractor_ = SetDbMetaDataExtractor(&ExtractOdbcMetaData); }
  ~OdbcExtractTest() override { SetDbMetaDataExtractor(previousExtractor_); }

  std::vector<std::string> Lines() const {
    std::vector<std::string> texts;
    for (int i = 0; i < messages.lines.GetCount(); ++i)
      texts.push_back(messages.lines.GetLine(i)->text);
    return texts;
  }
  int ChildCount(CInstance* parent) const {
    int count = 0;
    for (POSITION position = parent->GetHeadPosition(); position; parent->GetNextChild(position))
      ++count;
    return count;
  }
  // The whole extraction under the project root, as db_extract runs it.
  error_t Extract(CInstance*& out) { return ExtractDbMetaData(*Document(), Root(), out); }
  error_t ExtractFake(FakeSource& source, CInstance*& out) {
    FakeConnection connection(source);
    return COdbcExtraction(*Document()).ExtractDbMetaData(connection, Root(), out);
  }

  OdbcTestFolder odbc;

 private:
  DbMetaDataExtractor previousExtractor_ = nullptr;
};

#define REQUIRE_SQLITE_DRIVER()                                                  \
  if (!odbc.HasDriver()) GTEST_SKIP() << "the SQLite ODBC driver (libsqliteodbc) is not installed"

// --- SQLite ------------------------------------------------------------------------------------

TEST_F(OdbcExtractTest, ASqliteSchemaBecomesTablesColumnsKeysAndIndexes) {
  REQUIRE_SQLITE_DRIVER();
  const std::string path = odbc.MakeDatabase(
      "shop.db",
      {"CREATE TABLE customer (id INTEGER PRIMARY KEY, code TEXT NOT NULL UNIQUE, name TEXT)",
       "CREATE TABLE orders (no INTEGER, line INTEGER, customer_id INTEGER REFERENCES "
       "customer(id) ON UPDATE CASCADE ON DELETE SET NULL, placed DATE DEFAULT '2000-01-01', "
       "PRIMARY KEY (no, line))",
       "CREATE TABLE note (body TEXT)",
       "CREATE TABLE my_t (a INTEGER)",
       "CREATE TABLE myXt (b INTEGER, c INTEGER)",
       "CREATE VIEW names AS SELECT name FROM customer"});
  ScriptedPrompt prompt({OdbcTestFolder::ConnectionString(path)});
  CInstance* db = nullptr;
  ASSERT_EQ(Extract(db), ERR_NONE);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db, ProjectDb());
  EXPECT_EQ(db->GetName(), path) << "the data source's database name";
  EXPECT_EQ(static_cast<CDbInstance*>(db)->GetDbmsName(), "SQLite");
  EXPECT_FALSE(static_cast<CDbInstance*>(db)->GetDbmsVersion().empty());

  // The driver reports a column without default as the text NULL.
  EXPECT_EQ(Outline(db), (std::vector<std::string>{
                             "customer",
                             "  id seq=1 type=4 unique pk1 default=NULL",
                             "  code seq=2 type=-1 not_null unique default=NULL",
                             "  name seq=3 type=-1 default=NULL",
                             "  index sqlite_autoindex_0",
                             "    DB_INDEX_REL -> customer.id",
                             "  index sqlite_autoindex_customer_1",
                             "    DB_INDEX_REL -> customer.code",
                             "orders",
                             "  no seq=1 type=4 unique pk1 default=NULL",
                             "  line seq=2 type=4 unique pk2 default=NULL",
                             "  customer_id seq=3 type=4 fk1 CASCADE/SET NULL default=NULL",
                             "    DB_FK_REL -> customer.id",
                             "  placed seq=4 type=91 default=2000-01-01",
                             "  index sqlite_autoindex_orders_1",
                             "    DB_INDEX_REL -> orders.no",
                             "    DB_INDEX_REL -> orders.line",
                             "note",
                             "  body seq=1 type=-1 default=NULL",
                             "my_t",
                             "  a seq=1 type=4 default=NULL",
                             "myXt",
                             "  b seq=1 type=4 default=NULL",
                             "  c seq=2 type=4 default=NULL",
                         }));
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         kStart,
                         kDashes31,
                         "Extracting table names",
                         "Extracting column information for 'customer' Table",
                         "Extracting column information for 'orders' Table",
                         "Extracting column information for 'note' Table",
                         "Extracting column information for 'my_t' Table",
                         "Extracting column information for 'myXt' Table",
                         "Extracting key information for 'customer' Table",
                         "Extracting key information for 'orders' Table",
                         "Extracting key information for 'note' Table",
                         "Extracting key information for 'my_t' Table",
                         "Extracting key information for 'myXt' Table",
                         "DB meta-data extraction complete",
                         kDashes32,
                     }));
  EXPECT_EQ(navigator.refreshed.empty(), false) << "the rename relabels the Navigator";
}

TEST_F(OdbcExtractTest, ANamedDataSourceIsListedAndConnects) {
  REQUIRE_SQLITE_DRIVER();
  const std::string path = odbc.MakeDatabase("named.db", {"CREATE TABLE t (x INTEGER)"});
  OdbcTestFolder::WriteDataSources("[shop]\nDriver=SQLite3\nDescription=the shop\nDatabase=" +
                                    path + "\nPWD=kept-secret\n");
  std::vector<std::string> sources, drivers;
  for (const OdbcSourceEntry& entry : ListOdbcDataSources()) {
    sources.push_back(entry.name);
    if (entry.name == "shop") {
      EXPECT_EQ(entry.attributes,
                (std::vector<std::string>{"Driver=SQLite3", "Description=the shop",
                                          "Database=" + path}))
          << "its settings, the password left out";
    }
  }
  for (const OdbcSourceEntry& entry : ListOdbcDrivers()) drivers.push_back(entry.name);
  EXPECT_NE(std::find(sources.begin(), sources.end(), "shop"), sources.end());
  EXPECT_NE(std::find(drivers.begin(), drivers.end(), "SQLite3"), drivers.end());

  ScriptedPrompt prompt({"DSN=shop"});
  CInstance* db = nullptr;
  ASSERT_EQ(Extract(db), ERR_NONE);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(Outline(db), (std::vector<std::string>{"t", "  x seq=1 type=4 default=NULL"}));
}

TEST_F(OdbcExtractTest, ATableNameLongerThanTheBufferArrivesCut) {
  REQUIRE_SQLITE_DRIVER();
  const std::string name(200, 'n');
  const std::string path = odbc.MakeDatabase("long.db", {"CREATE TABLE " + name + " (x INTEGER)"});
  ScriptedPrompt prompt({OdbcTestFolder::ConnectionString(path)});
  CInstance* db = nullptr;
  ASSERT_EQ(Extract(db), ERR_NONE);
  ASSERT_NE(db, nullptr);
  ASSERT_NE(FirstChild(db), nullptr);
  EXPECT_EQ(FirstChild(db)->GetName(), name.substr(0, COdbcExtraction::kTextBuffer - 1));
}

TEST_F(OdbcExtractTest, CancellingOrAFailedConnectionMakesNothing) {
  REQUIRE_SQLITE_DRIVER();
  const int before = ChildCount(Root());
  std::filesystem::create_directories(odbc.folder + "/a folder");
  struct Case {
    const char* what;
    std::vector<std::string> answers;
    error_t result;
  };
  const Case cases[] = {
      {"cancel", {}, ERR_NONE},
      {"unknown driver", {"DRIVER={No Such Driver};Database=" + odbc.folder + "/x.db"},
       ERR_DATABASE_ACCESS},
      {"database path is a folder", {OdbcTestFolder::ConnectionString(odbc.folder + "/a folder")},
       ERR_DATABASE_ACCESS},
  };
  for (const Case& c : cases) {
    messages.lines.Clear();
    ScriptedPrompt prompt(c.answers);
    CInstance* db = reinterpret_cast<CInstance*>(1);
    EXPECT_EQ(Extract(db), c.result) << c.what;
    EXPECT_EQ(db, nullptr) << c.what;
    EXPECT_EQ(ChildCount(Root()), before) << c.what;
    EXPECT_TRUE(Lines().empty()) << c.what;
    EXPECT_EQ(prompt.refusedFlags, std::vector<bool>{false}) << c.what << ": asked once";
    if (c.answers.empty()) {
      EXPECT_TRUE(prompt.told.empty()) << c.what;
    } else {
      ASSERT_EQ(prompt.told.size(), 1u) << c.what;
      EXPECT_GT(prompt.told[0].size(), std::string("failed: ").size())
          << c.what << ": the driver's text";
      EXPECT_EQ(prompt.told[0].rfind("failed: ", 0), 0u) << c.what;
    }
  }
}

TEST_F(OdbcExtractTest, TheServicesRegisterTheInstanceClassesAndTheExtractor) {
  SetDbMetaDataExtractor(nullptr);
  for (int kind : {DB, DB_TABLE, DB_COLUMN}) SetInstanceFactory(kind, nullptr);
  RegisterDbServices();
  for (int kind : {DB, DB_TABLE, DB_COLUMN}) EXPECT_NE(GetInstanceFactory(kind), nullptr) << kind;
  EXPECT_EQ(SetDbMetaDataExtractor(nullptr), &ExtractOdbcMetaData);
}

// --- PostgreSQL ---------------------------------------------------------------------------------

TEST_F(OdbcExtractTest, AServerSchemaGivesTheInstancesOfSqliteAndKeepsItsSchemasApart) {
  if (!odbc.HasPostgresDriver())
    GTEST_SKIP() << "the PostgreSQL ODBC driver (odbc-postgresql) is not installed";
  PostgresServer server;
  if (!server.IsRunning()) GTEST_SKIP() << server.why;
  const std::vector<std::string> common = {
      // Key columns are declared NOT NULL: SQLite would report them nullable.
      "CREATE TABLE customer (id INTEGER NOT NULL PRIMARY KEY, code VARCHAR(10) NOT NULL "
      "UNIQUE)",
      "CREATE TABLE orders (no INTEGER NOT NULL, line INTEGER NOT NULL, customer_id INTEGER "
      "REFERENCES "
      "customer(id) ON UPDATE CASCADE ON DELETE SET NULL, PRIMARY KEY (no, line))"};
  std::vector<std::string> onServer = common;
  onServer.insert(onServer.end(),
                  {"CREATE SCHEMA a", "CREATE SCHEMA b",
                   "CREATE TABLE a.item (id INTEGER, part INTEGER, name TEXT NOT NULL, "
                   "PRIMARY KEY (id, part))",
                   "CREATE TABLE b.item (code TEXT PRIMARY KEY, a_id INTEGER, a_part INTEGER, "
                   "FOREIGN KEY (a_id, a_part) REFERENCES a.item(id, part) ON DELETE CASCADE)"});
  OdbcTestFolder::RunSql(server.ConnectionString(), onServer);
  const std::string file = odbc.MakeDatabase("common.db", common);

  ScriptedPrompt prompt({server.ConnectionString(), OdbcTestFolder::ConnectionString(file)});
  CInstance* fromServer = nullptr;
  CInstance* fromFile = nullptr;
  ASSERT_EQ(Extract(fromServer), ERR_NONE);
  ASSERT_EQ(Extract(fromFile), ERR_NONE);
  auto* server_db = dynamic_cast<CDbInstance*>(fromServer);
  auto* file_db = dynamic_cast<CDbInstance*>(fromFile);
  ASSERT_NE(server_db, nullptr);
  ASSERT_NE(file_db, nullptr);
  EXPECT_EQ(server_db->GetDbmsName(), "PostgreSQL");
  EXPECT_EQ(server_db->GetDbmsUser(), "postgres");

  for (const char* name : {"customer", "orders"}) {
    CDbTableInstance* onServerTable = server_db->FindTable("postgres", "public", name);
    CDbTableInstance* inFileTable = file_db->FindTable(nullptr, nullptr, name);
    ASSERT_NE(onServerTable, nullptr) << name;
    ASSERT_NE(inFileTable, nullptr) << name;
    EXPECT_EQ(Outline(onServerTable, true), Outline(inFileTable, true)) << name;
  }
  CDbTableInstance* a = server_db->FindTable("postgres", "a", "item");
  CDbTableInstance* b = server_db->FindTable("postgres", "b", "item");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Outline(a, true), (std::vector<std::string>{"item", "  id seq=1 not_null unique pk1",
                                                        "  part seq=2 not_null unique pk2",
                                                        "  name seq=3 not_null"}));
  EXPECT_EQ(Outline(b, true),
            (std::vector<std::string>{"item", "  code seq=1 not_null unique pk1",
                                      "  a_id seq=2 fk1 NO ACTION/CASCADE",
                                      "    DB_FK_REL -> item.id",
                                      "  a_part seq=3 fk2 NO ACTION/CASCADE",
                                      "    DB_FK_REL -> item.part"}));
  EXPECT_EQ(b->FindColumn("a_id")->GetReferencedColumn(), a->FindColumn("id"))
      << "the key reaches across schemas to the table of the named one";
}

// --- A fake data source ------------------------------------------------------------------------

FakeRow TableRow(const char* schema, const char* name) {
  FakeRow row{{3, std::string(name)}, {4, std::string("TABLE")}};
  if (schema) row[2] = std::string(schema);
  return row;
}
FakeRow ColumnRow(const char* table, const char* name, long type, std::optional<long> position,
                  long nullable) {
  FakeRow row{{3, std::string(table)}, {4, std::string(name)}, {5, type}, {11, nullable}};
  if (position) row[17] = *position;
  return row;
}

TEST_F(OdbcExtractTest, OracleListsOnlyTheUsersSchemaAndNamesIt) {
  FakeSource source;
  source.info = {{kOdbcInfoDbmsName, "Oracle"}, {kOdbcInfoUserName, "SC_TT"},
                 {kOdbcInfoSearchPatternEscape, "\\"}};
  source.answers["Tables(null,'SC\\_TT',null,'TABLE')"] = {
      kOdbcSuccess, {TableRow("SC_TT", "EMP"), TableRow("SCXTT", "DEPT")}};
  source.answers["Columns(null,'SC\\_TT','EMP')"] = {
      kOdbcSuccess,
      {ColumnRow("EMP", "ENAME", 12, std::nullopt, 1),
       ColumnRow("EMP", "SAL", 3, std::nullopt, 2),
       ColumnRow("EMP", "EMPNO", 2, std::nullopt, 0)}};
  source.answers["ForeignKeys(null,null,null,null,'SC_TT','EMP')"] = {
      kOdbcSuccess,
      {{{3, std::string("DEPT")}, {4, std::string("DEPTNO")}, {8, std::string("ENAME")}}}};
  ScriptedPrompt prompt({"DSN=orcl"});
  CInstance* db = nullptr;
  ASSERT_EQ(ExtractFake(source, db), ERR_NONE);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->GetName(), "Database") << "no database name reported";
  // No positions: numbered in fetch order. NULLABLE 1 and 2 both allow nulls. The foreign key
  // into a table not extracted makes nothing and says nothing.
  EXPECT_EQ(Outline(db), (std::vector<std::string>{"EMP", "  ENAME seq=1 type=12",
                                                   "  SAL seq=2 type=3",
                                                   "  EMPNO seq=3 type=2 not_null"}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         kStart, kDashes31, "Extracting tables from 'SC_TT' Schema",
                         "Extracting column information for 'EMP' Table",
                         "Extracting key information for 'EMP' Table",
                         "DB meta-data extraction complete", kDashes32}));
}

TEST_F(OdbcExtractTest, AFailureAfterSomeTablesLeavesNoDatabase) {
  const auto fakeWith = [](FakeSource& source) {
    source.info = {{kOdbcInfoDbmsName, "Fake"}};
    source.answers["Tables(null,null,null,'TABLE')"] = {
        kOdbcSuccess, {TableRow(nullptr, "a"), TableRow(nullptr, "b")}};
    source.answers["Columns(null,null,'a')"] = {kOdbcSuccess,
                                                 {ColumnRow("a", "x", 4, 1, 1)}};
  };
  struct Case {
    const char* what;
    void (*damage)(FakeSource&);
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"SQLColumns fails",
       [](FakeSource& s) { s.answers["Columns(null,null,'b')"] = {kOdbcError, {}}; },
       {"Extracting column information for 'a' Table",
        "Extracting column information for 'b' Table"}},
      {"a column fetch fails",
       [](FakeSource& s) {
         s.answers["Columns(null,null,'b')"] = {kOdbcSuccess, {ColumnRow("b", "y", 4, 1, 1)}, 1};
       },
       {"Extracting column information for 'a' Table",
        "Extracting column information for 'b' Table"}},
      {"SQLTables fails",
       [](FakeSource& s) { s.answers["Tables(null,null,null,'TABLE')"] = {kOdbcError, {}}; },
       {"Unable to read table names"}},
      {"a table fetch fails",
       [](FakeSource& s) { s.answers["Tables(null,null,null,'TABLE')"].errorAfter = 1; }, {}},
  };
  for (const Case& c : cases) {
    messages.lines.Clear();
    const int before = ChildCount(Root());
    FakeSource source;
    fakeWith(source);
    c.damage(source);
    ScriptedPrompt prompt({"DSN=fake"});
    CInstance* db = reinterpret_cast<CInstance*>(1);
    EXPECT_EQ(ExtractFake(source, db), ERR_DATABASE_ACCESS) << c.what;
    EXPECT_EQ(db, nullptr) << c.what;
    EXPECT_EQ(ChildCount(Root()), before) << c.what;
    std::vector<std::string> expected = {kStart, kDashes31, "Extracting table names"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    expected.push_back("DB meta-data extraction failed!");
    expected.push_back(kDashes32);
    EXPECT_EQ(Lines(), expected) << c.what;
  }
}

TEST_F(OdbcExtractTest, KeyQueryFailuresAreWarningsAndARefusedLoginIsAskedAgain) {
  FakeSource source;
  source.refusals = 1;
  source.answers["Tables(null,null,null,'TABLE')"] = {kOdbcSuccess, {TableRow(nullptr, "t")}};
  source.answers["Columns(null,null,'t')"] = {kOdbcSuccess, {ColumnRow("t", "x", 4, 1, 1)}};
  source.answers["PrimaryKeys(null,null,'t')"] = {kOdbcError, {}};
  source.answers["ForeignKeys(null,null,null,null,null,'t')"] = {kOdbcError, {}};
  source.answers["UniqueIndexes(null,null,'t')"] = {kOdbcError, {}};
  ScriptedPrompt prompt({"DSN=fake;UID=u;PWD=wrong", "DSN=fake;UID=u;PWD=right"});
  CInstance* db = nullptr;
  ASSERT_EQ(ExtractFake(source, db), ERR_NONE);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(prompt.refusedFlags, (std::vector<bool>{false, true}));
  EXPECT_EQ(source.openedWith.size(), 2u);
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::vector<std::string>(lines.begin() + 4, lines.end()),
            (std::vector<std::string>{
                "Extracting key information for 't' Table",
                "Warning: Unable to read primary key information for 't' Table",
                "Warning: Unable to read foreign key information for 't' Table",
                "DB meta-data extraction complete", kDashes32}));
  for (const std::string& line : lines)
    EXPECT_EQ(line.find("PWD"), std::string::npos) << "no connection string is shown";
}

// PostgreSQL's driver refuses a wrong password with 08001: asked again like 28000, with the
// driver's text; any other state ends the extraction with the text told once. A driver's text
// that quotes the connection string or the password has them masked.
TEST_F(OdbcExtractTest, ARefusedLoginIsAskedAgainWithTheDriversTextAndOtherFailuresEnd) {
  const std::string attempt = "DSN=fake;UID=u;PWD={pa;ss}}}";
  struct Case {
    const char* what;
    std::vector<OdbcDiagnostic> failures;
    error_t result;
    std::vector<bool> refusedFlags;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"a wrong password on PostgreSQL",
       {{"08001", "FATAL:  password authentication failed for user \"u\""}},
       ERR_NONE,
       {false, true},
       {"refused: FATAL:  password authentication failed for user \"u\""}},
      {"refused twice",
       {{"28000", "bad login"}, {"08001", "no"}},
       ERR_NONE,
       {false, true, true},
       {"refused: bad login", "refused: no"}},
      {"no such data source",
       {{"IM002", "Data source name not found"}},
       ERR_DATABASE_ACCESS,
       {false},
       {"failed: Data source name not found"}},
      {"a driver quoting what it was given",
       {{"HY000", "cannot use " + attempt + " (password pa;ss})"}},
       ERR_DATABASE_ACCESS,
       {false},
       {"failed: cannot use **** (password ****)"}},
  };
  for (const Case& c : cases) {
    messages.lines.Clear();
    const int before = ChildCount(Root());
    FakeSource source;
    source.failures = c.failures;
    source.answers["Tables(null,null,null,'TABLE')"] = {kOdbcSuccess, {}};
    ScriptedPrompt prompt({attempt, attempt, attempt});
    CInstance* db = reinterpret_cast<CInstance*>(1);
    EXPECT_EQ(ExtractFake(source, db), c.result) << c.what;
    EXPECT_EQ(prompt.refusedFlags, c.refusedFlags) << c.what;
    EXPECT_EQ(prompt.told, c.told) << c.what;
    if (c.result != ERR_NONE) {
      EXPECT_EQ(db, nullptr) << c.what;
      EXPECT_EQ(ChildCount(Root()), before) << c.what;
      EXPECT_TRUE(Lines().empty()) << c.what;
    } else {
      EXPECT_NE(db, nullptr) << c.what;
    }
  }
}

}  // namespace
}  // namespace zarn::testing
