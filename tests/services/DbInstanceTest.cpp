// The schema instances in a real project document: lookups, keys and indexes, the type and rule
// names, and the stored forms through save and open, export and import, with damaged files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DbProjectFixture.h"
#include "model/Relationship.h"
#include "model/files/XmlProject.h"
#include "services/DbInstance.h"

namespace zarn::testing {
namespace {

// Each test grows its own tree of database, tables and columns under the root of the project that
// the fixture has already made, by hand or through MakeSchema. The first group questions the live
// instances: a lookup, a key or index added by column name, a name derived from a number. The
// second group sends the tree through a file and reads it back, so after an open or import the
// instances are looked up again through ProjectDb. Failing input is tested for its return value
// and also for leaving nothing half made behind.
class DbInstanceTest : public DbProjectFixture {
 protected:
  // A schema of two tables with every field set, a foreign key and an index.
  CDbInstance* MakeSchema() {
    CDbInstance* db = NewDb();
    db->SetName("shop.db");
    db->SetDbmsName("SQLite");
    db->SetDbmsVersion("3.40.1");
    // The ampersand and quotes here, the angle brackets and the line break below would break an
    // XML attribute if the export wrote them raw.
    db->SetDbmsUser("clerk & \"co\"");
    CDbTableInstance* customer = NewTable(db, "customer");
    customer->SetCatalogueName("main");
    customer->SetTableTypeName("TABLE");
    customer->SetRemarks("<people>");
    customer->SetPrimaryKeyName("pk_customer");
    CDbColumnInstance* id = NewColumn(customer, "id");
    id->SetSequence(1);
    id->SetTypeId(4);
    id->SetSize(10);
    id->SetNotNull(true);
    id->SetTypeName("INTEGER");
    EXPECT_TRUE(customer->SetPrimaryKeyColumn("id", 1));
    CDbTableInstance* orders = NewTable(db, "orders");
    // An empty schema name is set on purpose while the catalogue is left unset, so that the stored
    // forms must keep "empty" and "not reported" apart; DescribeOne prints the difference.
    orders->SetSchemaName("");
    CDbColumnInstance* who = NewColumn(orders, "customer_id");
    who->SetSequence(2);
    who->SetTypeId(-9);
    // Above 2147483647, so a signed 32-bit reading would turn it into -294967296.
    who->SetSize(4000000000u);
    who->SetDigits(-3);
    who->SetTypeName("NVARCHAR");
    who->SetRemarks("line one\nline two");
    who->SetDefault("'none'");
    who->SetIcon(3);
    // Customer and its id must exist by now, since the key is resolved by name. The empty schema
    // matches customer, whose schema was not set. The numbers are sequence 1, update rule 0
    // (CASCADE) and delete rule 2 (SET NULL).
    EXPECT_TRUE(orders->AddForeignKey("customer_id", "main", "", "customer", "id", 1, 0, 2));
    EXPECT_TRUE(orders->AddIndexColumn("ix_customer", "customer_id"));
    return db;
  }
};

// --- Lookups, keys and indexes ---------------------------------------------------------------

TEST_F(DbInstanceTest, ANewDatabaseIsNamedDatabaseWithEmptyFieldsAndColumnsStartWithoutRules) {
  CDbInstance* db = NewDb();
  ASSERT_NE(db, nullptr);
  // NewDb passes an empty name, for which Make skips SetName, so this is the name the instance
  // gave itself.
  EXPECT_EQ(db->GetName(), "Database");
  EXPECT_EQ(db->GetDbmsName() + db->GetDbmsVersion() + db->GetDbmsUser(), "");
  CDbColumnInstance* column = NewColumn(NewTable(db, "t"), "c");
  ASSERT_NE(column, nullptr);
  // No rule has to be -1, because 0 already means CASCADE.
  EXPECT_EQ(column->GetUpdateRule(), -1);
  EXPECT_EQ(column->GetDeleteRule(), -1);
  EXPECT_FALSE(column->IsForeignKey());
}

TEST_F(DbInstanceTest, FindTableComparesExactlyWithNullAndUnreportedNamesCountingAsEmpty) {
  CDbInstance* db = NewDb();
  // Two tables share the name "plain", so only catalogue and schema can tell them apart.
  CDbTableInstance* unreported = NewTable(db, "plain");
  CDbTableInstance* empty = NewTable(db, "blank");
  empty->SetCatalogueName("");
  empty->SetSchemaName("");
  CDbTableInstance* named = NewTable(db, "plain");
  named->SetCatalogueName("main");
  named->SetSchemaName("sales");
  NewColumn(db, "plain");  // not a table, though named like one

  struct Case {
    const char* catalog;
    const char* schema;
    const char* name;
    CDbTableInstance* found;
  };
  // A half-given name finds nothing: with "main" and a null schema, the first "plain" fails on the
  // catalogue and the other on the schema, as null equals "" but not "sales".
  const Case cases[] = {
      {nullptr, nullptr, "plain", unreported},
      {"", "", "plain", unreported},
      {nullptr, nullptr, "blank", empty},
      {"main", "sales", "plain", named},
      {"main", nullptr, "plain", nullptr},
      {"MAIN", "sales", "plain", nullptr},
      {nullptr, nullptr, "Plain", nullptr},
      {nullptr, nullptr, "missing", nullptr},
  };
  for (const Case& c : cases) {
    // A null char pointer must not be streamed, so the message puts the word null in its place.
    EXPECT_EQ(db->FindTable(c.catalog, c.schema, c.name), c.found)
        << (c.catalog ? c.catalog : "null") << "/" << (c.schema ? c.schema : "null") << "/"
        << c.name;
  }
}

TEST_F(DbInstanceTest, TwoIndexesOnOneColumnEachGetTheirOwnIndexAndLink) {
  CDbInstance* db = NewDb();
  CDbTableInstance* table = NewTable(db, "t");
  CDbColumnInstance* code = NewColumn(table, "code");
  CDbColumnInstance* other = NewColumn(table, "other");
  EXPECT_TRUE(table->AddIndexColumn("ix_a", "code"));
  EXPECT_TRUE(table->AddIndexColumn("ix_b", "code"));
  EXPECT_TRUE(table->AddIndexColumn("ix_a", "other"));
  // The column is looked for before an index is kept: the call fails, and ix_c must not be found
  // afterwards.
  EXPECT_FALSE(table->AddIndexColumn("ix_c", "nothing"));

  // Nothing here sets the flag directly; being put into an index is what makes a column unique.
  EXPECT_TRUE(code->IsUnique());
  EXPECT_TRUE(other->IsUnique());
  CInstance* a = table->FindIndex("ix_a");
  CInstance* b = table->FindIndex("ix_b");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  EXPECT_EQ(table->FindIndex("ix_c"), nullptr) << "no index is made for a missing column";
  EXPECT_EQ(table->FindIndex("code"), nullptr) << "a column is no index";
  // Collects the columns an index points at, in child order. GetNextChild moves the position on,
  // so the loop needs no step of its own and the continue cannot repeat a child. EXPECT is used
  // since ASSERT cannot return from a lambda that yields a value.
  const auto targets = [](CInstance* index) {
    std::vector<CInstance*> found;
    for (POSITION position = index->GetHeadPosition(); position;) {
      auto* link = dynamic_cast<CRelationship*>(index->GetNextChild(position));
      EXPECT_NE(link, nullptr);
      if (link == nullptr) continue;
      EXPECT_EQ(link->GetMetaType()->GetTypeName(), "DB_INDEX_REL");
      found.push_back(link->GetTarget());
    }
    return found;
  };
  // The order counts: ix_a was given code first and other second, and its links must keep that
  // order.
  EXPECT_EQ(targets(a), (std::vector<CInstance*>{code, other}));
  EXPECT_EQ(targets(b), (std::vector<CInstance*>{code}));
  EXPECT_EQ(a->GetMetaType()->GetTypeName(), "DB_INDEX");
}

TEST_F(DbInstanceTest, AForeignKeyLinksTheColumnsOnlyWhenEveryPartIsFound) {
  CDbInstance* db = NewDb();
  CDbTableInstance* customer = NewTable(db, "customer");
  customer->SetSchemaName("sales");
  CDbColumnInstance* id = NewColumn(customer, "id");
  CDbTableInstance* orders = NewTable(db, "orders");
  CDbColumnInstance* who = NewColumn(orders, "who");

  struct Case {
    const char* fkColumn;
    const char* schema;
    const char* table;
    const char* pkColumn;
  };
  // Each row has one wrong part and is otherwise the key that succeeds below, so a failure can be
  // put down to that part alone.
  const Case failing[] = {
      {"nobody", "sales", "customer", "id"},
      {"who", "", "customer", "id"},  // the table lies in another schema
      {"who", "sales", "client", "id"},
      {"who", "sales", "customer", "number"},
  };
  for (const Case& c : failing) {
    EXPECT_FALSE(orders->AddForeignKey(c.fkColumn, "", c.schema, c.table, c.pkColumn, 1, 0, 2))
        << c.fkColumn << " " << c.schema << " " << c.table << " " << c.pkColumn;
  }
  EXPECT_FALSE(who->IsForeignKey());
  // The link is stored as a child of the referring column, so a column without children proves
  // that no link was left by the failed calls.
  EXPECT_EQ(who->GetHeadPosition(), nullptr) << "nothing made";
  EXPECT_EQ(who->GetReferencedColumn(), nullptr);

  // Sequence 3 differs from both rules, 0 and 2, so numbers stored in the wrong field would show.
  ASSERT_TRUE(orders->AddForeignKey("who", "", "sales", "customer", "id", 3, 0, 2));
  EXPECT_TRUE(who->IsForeignKey());
  EXPECT_EQ(who->GetForeignKeySequence(), 3);
  EXPECT_EQ(who->GetReferencedColumn(), id);
  auto* link = dynamic_cast<CRelationship*>(FirstChild(who));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->GetMetaType()->GetTypeName(), "DB_FK_REL");
  EXPECT_EQ(link->GetTarget(), id);
  // The argument picks the rule: true for update, here 0, and false for delete, here 2.
  EXPECT_EQ(who->GetRuleName(true), "CASCADE");
  EXPECT_EQ(who->GetRuleName(false), "SET NULL");
}

TEST_F(DbInstanceTest, RuleNamesOnlyForForeignKeysAndRestrictShowsEmpty) {
  CDbColumnInstance* column = NewColumn(NewTable(NewDb(), "t"), "c");
  EXPECT_EQ(column->GetRuleName(true), "") << "no foreign key";
  // Rule 1 is a known rule that still gives an empty name, just like the unknown 5 and the unset
  // -1.
  const std::pair<std::int32_t, const char*> rules[] = {
      {0, "CASCADE"}, {1, ""},  {2, "SET NULL"}, {3, "NO ACTION"}, {4, "SET DEFAULT"},
      {5, ""},        {-1, ""},
  };
  for (const auto& [rule, name] : rules) {
    // The delete rule is set to a different number wherever possible, so that reading the wrong
    // one shows: update 0 comes with delete 4, CASCADE against SET DEFAULT. Only rule 2 meets
    // itself.
    column->SetForeignKey(1, rule, 4 - rule);
    EXPECT_EQ(column->GetRuleName(true), name) << rule;
    // With update held at 0, a name taken from the wrong rule would read CASCADE on every row
    // after the first.
    column->SetForeignKey(1, 0, rule);
    EXPECT_EQ(column->GetRuleName(false), name) << rule;
  }
}

TEST_F(DbInstanceTest, DataTypeNamesCoverTheOdbcCodes) {
  CDbColumnInstance* column = NewColumn(NewTable(NewDb(), "t"), "c");
  // Dates and times have two codes each, such as 9 and 91 for DATE. The rows with empty names lie
  // just outside the known ranges, for example 90 and 94 around 91 to 93, to catch a range that is
  // one too wide.
  const std::pair<std::int32_t, const char*> names[] = {
      {1, "CHAR"},
      {2, "NUMERIC"},
      {3, "DECIMAL"},
      {4, "INTEGER"},
      {5, "SMALLINT"},
      {6, "FLOAT"},
      {7, "REAL"},
      {8, "DOUBLE PRECISION"},
      {9, "DATE"},
      {91, "DATE"},
      {10, "TIME"},
      {92, "TIME"},
      {11, "TIMESTAMP"},
      {93, "TIMESTAMP"},
      {12, "VARCHAR"},
      {-1, "LONG VARCHAR"},
      {-2, "BINARY"},
      {-3, "VARBINARY"},
      {-4, "LONG VARBINARY"},
      {-5, "BIGINT"},
      {-6, "TINYINT"},
      {-7, "BIT"},
      {-8, "WCHAR"},
      {-9, "VARWCHAR"},
      {-10, "LONGWVARCHAR"},
      {-11, "GUID"},
      {101, "INTERVAL YEAR"},
      {102, "INTERVAL MONTH"},
      {103, "INTERVAL DAY"},
      {104, "INTERVAL HOUR"},
      {105, "INTERVAL MINUTE"},
      {106, "INTERVAL SECOND"},
      {107, "INTERVAL YEAR TO MONTH"},
      {108, "INTERVAL DAY TO HOUR"},
      {109, "INTERVAL DAY TO MINUTE"},
      {110, "INTERVAL DAY TO SECOND"},
      {111, "INTERVAL HOUR TO MINUTE"},
      {112, "INTERVAL HOUR TO SECOND"},
      {113, "INTERVAL MINUTE TO SECOND"},
      {0, ""},
      {13, ""},
      {90, ""},
      {94, ""},
      {100, ""},
      {114, ""},
      {-12, ""},
  };
  for (const auto& [code, name] : names) {
    // One column serves all rows, so the name must follow the current type id and not be kept from
    // an earlier call.
    column->SetTypeId(code);
    EXPECT_EQ(column->GetDataTypeName(), name) << code;
  }
}

// --- Stored forms ----------------------------------------------------------------------------

TEST_F(DbInstanceTest, AColumnWithoutKeysWritesNoKeyNumbersAndReadsBackTheirDefaults) {
  CDbColumnInstance* column = NewColumn(NewTable(NewDb(), "t"), "plain");
  column->SetSequence(7);
  const std::string exported = folder + "/plain.xml";
  ASSERT_EQ(WriteProjectXmlFile(*Root(), exported), ERR_NONE);
  const std::string text = ReadAll(exported);
  const std::size_t at = text.find("<child metatype=\"DB_COLUMN\"");
  ASSERT_NE(at, std::string::npos) << text;
  // Cuts the start tag just before its closing bracket, which is why the expected text ends at the
  // icon's quote.
  const std::string element = text.substr(at, text.find('>', at) - at);
  // The whole tag is compared, so an extra attribute fails too: with pk and fk at 0, no pk_seq,
  // fk_seq, fk_update or fk_delete may appear.
  EXPECT_EQ(element,
            "<child metatype=\"DB_COLUMN\" seq=\"7\" type_id=\"0\" size=\"0\" digits=\"0\" "
            "not_null=\"0\" unique=\"0\" pk=\"0\" fk=\"0\" type_name=\"\" remarks=\"\" "
            "default=\"\" oid=\"" +
                std::to_string(column->GetOid()) + "\" version=\"" +
                std::to_string(column->GetVersion()) + "\" name=\"plain\" icon=\"" +
                std::to_string(static_cast<std::uint32_t>(column->GetIcon())) + "\"");

  ScriptedOpenDialog dialog;
  dialog.answer = exported;
  app->OnImportProject();
  CInstance* db = ProjectDb();
  ASSERT_NE(db, nullptr);
  auto* read = dynamic_cast<CDbColumnInstance*>(
      static_cast<CDbTableInstance*>(FirstChild(db))->FindColumn("plain"));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetSequence(), 7);
  EXPECT_EQ(read->GetPrimaryKeySequence(), 0);
  EXPECT_EQ(read->GetForeignKeySequence(), 0);
  // A missing rule must come back as -1; a plain zero default would turn it into CASCADE.
  EXPECT_EQ(read->GetUpdateRule(), -1);
  EXPECT_EQ(read->GetDeleteRule(), -1);
}

TEST_F(DbInstanceTest, ASchemaKeepsEveryFieldThroughSaveAndOpenAndThroughExportAndImport) {
  // The description is plain text taken before saving, so it can be compared after the document it
  // came from has been replaced.
  const std::vector<std::string> before = Describe(*MakeSchema());
  ASSERT_GE(before.size(), 7u);
  // Parents come before their children: database, customer, id, orders, and then customer_id at
  // index 4.
  EXPECT_NE(before[4].find("type=-9 size=4000000000 digits=-3"), std::string::npos)
      << before[4];

  const std::string saved = folder + "/shop.zarn";
  SaveTo(saved);
  const std::string exported = folder + "/shop.xml";
  ASSERT_EQ(WriteProjectXmlFile(*Root(), exported), ERR_NONE);
  // The 32-bit pattern is written as an unsigned number: 4294967296 - 9 = 4294967287.
  EXPECT_NE(ReadAll(exported).find("type_id=\"4294967287\""), std::string::npos)
      << "-9 is written unsigned";

  ASSERT_NE(app->OpenDocumentFile(saved), nullptr);
  ASSERT_NE(ProjectDb(), nullptr);
  // The lines hold object ids and versions as well, so reading must restore the same identities
  // and not create new ones.
  EXPECT_EQ(Describe(*ProjectDb()), before) << "save and open";

  ScriptedOpenDialog dialog;
  dialog.answer = exported;
  app->OnImportProject();
  ASSERT_NE(ProjectDb(), nullptr);
  EXPECT_EQ(Describe(*ProjectDb()), before) << "export and import";
  auto* db = dynamic_cast<CDbInstance*>(ProjectDb());
  ASSERT_NE(db, nullptr);
  CDbTableInstance* customer = db->FindTable("main", nullptr, "customer");
  CDbTableInstance* orders = db->FindTable(nullptr, nullptr, "orders");
  ASSERT_NE(customer, nullptr);
  ASSERT_NE(orders, nullptr);
  // Goes beyond the text comparison: the stored target id must resolve to the live id column of
  // the newly read customer table.
  EXPECT_EQ(orders->FindColumn("customer_id")->GetReferencedColumn(), customer->FindColumn("id"));
}

TEST_F(DbInstanceTest, XmlAttributesReadInAnyOrderAndUnknownOnesArePassedOver) {
  CDbColumnInstance* column = NewColumn(NewTable(NewDb(), "t"), "c");
  const std::uint32_t oid = column->GetOid();
  const std::string exported = folder + "/plain.xml";
  ASSERT_EQ(WriteProjectXmlFile(*Root(), exported), ERR_NONE);
  std::string text = ReadAll(exported);
  const std::size_t at = text.find("<child metatype=\"DB_COLUMN\"");
  ASSERT_NE(at, std::string::npos);
  // The closing bracket stays outside the replaced range, so the new text must not bring its own.
  const std::size_t end = text.find('>', at);
  // Attributes are shuffled, one is unknown and several are left out. The values probe conversion:
  // 4294967295 has to become -1 as a delete rule but stay 4294967295 as a size.
  text.replace(at, end - at,
               "<child metatype=\"DB_COLUMN\" name=\"moved\" default=\"x &amp; y\" "
               "fk_delete=\"4294967295\" colour=\"blue\" oid=\"" +
                   std::to_string(oid) +
                   "\" fk=\"1\" fk_update=\"3\" pk_seq=\"2\" pk=\"7\" seq=\"5\" "
                   "type_id=\"4294967287\" size=\"4294967295\"");
  Write("moved.xml", text);

  ScriptedOpenDialog dialog;
  dialog.answer = folder + "/moved.xml";
  app->OnImportProject();
  ASSERT_NE(ProjectDb(), nullptr);
  auto* read =
      static_cast<CDbTableInstance*>(FirstChild(ProjectDb()))->FindColumn("moved");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->GetOid(), oid);
  EXPECT_EQ(read->GetDefault(), "x & y");
  EXPECT_EQ(read->GetSequence(), 5);
  EXPECT_EQ(read->GetTypeId(), -9);
  EXPECT_EQ(read->GetSize(), 4294967295u);
  EXPECT_TRUE(read->IsPrimaryKey()) << "any number but 0 is true";
  EXPECT_EQ(read->GetPrimaryKeySequence(), 2);
  EXPECT_TRUE(read->IsForeignKey());
  EXPECT_EQ(read->GetUpdateRule(), 3);
  EXPECT_EQ(read->GetDeleteRule(), -1);
  EXPECT_EQ(read->GetRuleName(true), "NO ACTION");
}

TEST_F(DbInstanceTest, DamagedRecordsFailAndLeaveNoProject) {
  MakeSchema();
  const std::string saved = folder + "/shop.zarn";
  SaveTo(saved);
  const std::string exported = folder + "/shop.xml";
  ASSERT_EQ(WriteProjectXmlFile(*Root(), exported), ERR_NONE);
  // Closed first, so that a null Document below shows that the failed open left nothing, not even
  // the old project.
  ASSERT_TRUE(app->CloseCurrentProject());

  // The binary file cut inside the last column's default text: the stream's end of data.
  const std::string bytes = ReadAll(saved);
  const std::size_t cut = bytes.find("'none'");
  ASSERT_NE(cut, std::string::npos);
  // Keeps three of the six characters of the default, so the data ends in the middle of a text
  // whose beginning is intact.
  Write("cut.zarn", bytes.substr(0, cut + 3));
  ui.boxes.clear();
  EXPECT_EQ(app->OpenDocumentFile(folder + "/cut.zarn"), nullptr);
  EXPECT_EQ(Document(), nullptr);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text, "Unable to open file: \"" + folder + "/cut.zarn\"\n" +
                                 GetErrorText(ERR_END_OF_FILE));

  // A column number too large for 32 bits, and one that is no number.
  const std::string text = ReadAll(exported);
  // The first value exceeds even the unsigned limit of 4294967295; the second has no digits at
  // all. Both must fail the import and not be read as some other number.
  for (const char* damage : {"seq=\"99999999999\"", "seq=\"many\""}) {
    std::string damaged = text;
    const std::size_t at = damaged.find(" seq=\"1\"") + 1;
    ASSERT_NE(at, std::string::npos);
    // Seven characters is the full length of the attribute with its one-digit value, so the rest
    // of the tag stays well formed and only the number is at fault.
    damaged.replace(at, 7, damage);
    Write("damaged.xml", damaged);
    ScriptedOpenDialog dialog;
    dialog.answer = folder + "/damaged.xml";
    ui.boxes.clear();
    app->OnImportProject();
    EXPECT_EQ(Document(), nullptr) << damage;
    ASSERT_FALSE(ui.boxes.empty()) << damage;
    // Only the last box is checked, and only for containing the error text, so other words around
    // it do not matter.
    EXPECT_NE(ui.boxes.back().text.find(GetErrorText(ERR_INVALID_XML)), std::string::npos)
        << damage << ": " << ui.boxes.back().text;
  }
}

}  // namespace
}  // namespace zarn::testing
