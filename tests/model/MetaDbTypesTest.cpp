// Database meta types: the database, table and column rows read from the extracted instances,
// all read-only and kept on no type, and instances made only through their kinds' slots.
#include "model/MetaDbTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "KindTypeFakes.h"

namespace zarn::testing {
namespace {

// Checks that database meta types read their rows from the interfaces an instance implements, and
// that neither an instance nor a type accepts a change to them. Three fakes stand for a database,
// a table and a column, each pairing FakeInstance with one field interface and returning fixed
// values. The fixture builds one type and one fake of each, and the tests go through the property
// rows by name. The last test instead fills the factory slots, to show that instances are created
// from there.
class FakeDb : public FakeInstance, public IDbInstanceFields {
 public:
  using FakeInstance::FakeInstance;
  const std::string& GetDbmsName() const override { return name; }
  const std::string& GetDbmsVersion() const override { return version; }
  const std::string& GetDbmsUser() const override { return user; }
  std::string name = "SQLite", version = "3.45", user = "ann";
};

// The two flags are separate from the names they guard, so a test can switch a flag without
// touching the text and see which one the row obeys.
class FakeTable : public FakeInstance, public IDbTableFields {
 public:
  using FakeInstance::FakeInstance;
  bool HasCatalogueName() const override { return catalogueSet; }
  bool HasSchemaName() const override { return schemaSet; }
  const std::string& GetCatalogueName() const override { return catalogue; }
  const std::string& GetSchemaName() const override { return schema; }
  const std::string& GetRemarks() const override { return remarks; }
  const std::string& GetPrimaryKeyName() const override { return primaryKey; }
  bool catalogueSet = false, schemaSet = true;
  // A catalogue name left over while the flag says none was given.
  std::string catalogue = "stale", schema = "main", remarks = "orders", primaryKey = "pk_orders";
};

// The getters return distinct numbers where they can, such as 3 for the sequence and 4 for the
// foreign key sequence, so a row wired to the wrong getter shows up.
class FakeColumn : public FakeInstance, public IDbColumnFields {
 public:
  using FakeInstance::FakeInstance;
  std::int32_t GetSequence() const override { return 3; }
  std::uint32_t GetSize() const override { return 255; }
  std::int32_t GetDigits() const override { return 2; }
  bool IsNotNull() const override { return true; }
  bool IsUnique() const override { return false; }
  bool IsPrimaryKey() const override { return true; }
  std::int32_t GetPrimaryKeySequence() const override { return 1; }
  bool IsForeignKey() const override { return true; }
  std::int32_t GetForeignKeySequence() const override { return 4; }
  std::string GetDataTypeName() const override { return "VARCHAR"; }
  // One getter serves two rows. The update rule is CASCADE and the delete rule empty, so swapping
  // the argument would fail both.
  std::string GetRuleName(bool update) const override { return update ? "CASCADE" : ""; }
  CInstance* GetReferencedColumn() const override { return referenced; }
  const std::string& GetRemarks() const override { return remarks; }
  const std::string& GetDefault() const override { return defaultText; }
  CInstance* referenced = nullptr;
  std::string remarks = "the name", defaultText = "'none'";
};

class MetaDbTypesTest : public ::testing::Test {
 protected:
  // The row's value as text: texts as they are, integers in decimal.
  static std::string Read(CInstance& instance, const char* row) {
    CScriptValue value;
    EXPECT_EQ(instance.GetPropertyValue(row, value), ERR_NONE) << row;
    // Rows hold either a text or an integer, and turning both into text lets a single table of
    // cases cover them. A flag therefore shows as 1 or 0.
    return value.IsString() ? value.GetString() : std::to_string(value.GetInteger());
  }

  // Members are initialised in the order declared. The model must come first because it makes the
  // types, and the types must precede the fakes, which take their addresses.
  ToolBarMetaModel model;
  CMetaDb& dbType = model.Make<CMetaDb>("DB", DB);
  CMetaDbTable& tableType = model.Make<CMetaDbTable>("DB_TABLE", DB_TABLE);
  CMetaDbColumn& columnType = model.Make<CMetaDbColumn>("DB_COLUMN", DB_COLUMN);
  FakeDb db{&dbType, nullptr, nullptr, nullptr};
  FakeTable table{&tableType, nullptr, nullptr, nullptr};
  FakeColumn column{&columnType, nullptr, nullptr, nullptr};
};

TEST_F(MetaDbTypesTest, EachRowReadsWhatTheExtractionRecorded) {
  // CatalogueName is expected to be empty although the fake holds a text for it, since its flag
  // starts false.
  const struct {
    CInstance* instance;
    const char* row;
    const char* expected;
  } cases[] = {
      {&db, "DBMSName", "SQLite"},        {&db, "DBMSVersion", "3.45"},
      {&db, "UserName", "ann"},           {&table, "CatalogueName", ""},
      {&table, "SchemaName", "main"},     {&table, "TypeName", "DB_TABLE"},
      {&table, "Remarks", "orders"},      {&table, "PKName", "pk_orders"},
      {&column, "SeqNo", "3"},            {&column, "Size", "255"},
      {&column, "Digits", "2"},           {&column, "NotNull", "1"},
      {&column, "Unique", "0"},           {&column, "PK", "1"},
      {&column, "PKSeqNo", "1"},          {&column, "FK", "1"},
      {&column, "FKSeqNo", "4"},          {&column, "DataType", "VARCHAR"},
      {&column, "Remarks", "the name"},   {&column, "Default", "'none'"},
      {&column, "UpdateRule", "CASCADE"}, {&column, "DeleteRule", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(*c.instance, c.row), c.expected) << c.row;

  // Switching both flags reverses the result: the leftover catalogue name appears and the schema
  // name disappears, though neither text has changed.
  table.catalogueSet = true;
  table.schemaSet = false;
  EXPECT_EQ(Read(table, "CatalogueName"), "stale");
  EXPECT_EQ(Read(table, "SchemaName"), "");

  CScriptValue value;
  // Without a referenced column the read still succeeds and yields an object value holding null,
  // so callers must test the pointer and not the status.
  ASSERT_EQ(column.GetPropertyValue("FKInstance", value), ERR_NONE);
  EXPECT_EQ(value.Type(), SV_OID);
  EXPECT_EQ(value.GetOid(), nullptr);
  FakeColumn referenced(&columnType, nullptr, nullptr, nullptr);
  column.referenced = &referenced;
  ASSERT_EQ(column.GetPropertyValue("FKInstance", value), ERR_NONE);
  EXPECT_EQ(value.GetOid(), &referenced);
}

TEST_F(MetaDbTypesTest, EveryRowIsReadOnlyAndTheTypeKeepsNothing) {
  const struct {
    CMetaType* type;
    CInstance* instance;
    const char* row;
    CScriptValue value;
  } cases[] = {
      {&dbType, &db, "DBMSName", Text("Other")},
      {&tableType, &table, "TypeName", Text("VIEW")},
      {&columnType, &column, "Size", Integer(9)},
      {&columnType, &column, "DataType", Text("INTEGER")},
  };
  for (const auto& c : cases) {
    // Read before the writes, so the last check compares with the row's real earlier value.
    const std::string before = Read(*c.instance, c.row);
    // The two levels answer differently: the instance refuses the write with an error, while the
    // type reports success and the row still reads as before.
    EXPECT_EQ(c.instance->SetPropertyValue(c.row, c.value), ERR_SET_CONSTANT_PROPERTY) << c.row;
    EXPECT_EQ(c.type->SetTypeProperty(c.row, c.value), ERR_NONE) << c.row;
    EXPECT_EQ(Read(*c.instance, c.row), before) << c.row;
  }
  // The rows of the base table still answer.
  EXPECT_EQ(Read(column, "Type"), "DB_COLUMN");
}

TEST_F(MetaDbTypesTest, AnInstanceOfAnotherClassGives87) {
  // Both instances have the proper meta type, so their rows are found, but they do not implement
  // the field interfaces that the rows read.
  FakeInstance plainTable(&tableType, nullptr, nullptr, nullptr);
  FakeInstance plainColumn(&columnType, nullptr, nullptr, nullptr);
  CScriptValue value;
  EXPECT_EQ(plainTable.GetPropertyValue("TypeName", value), ERR_ILLEGAL_TYPE);
  EXPECT_EQ(plainColumn.GetPropertyValue("FKInstance", value), ERR_ILLEGAL_TYPE);
}

TEST_F(MetaDbTypesTest, InstancesComeOnlyFromTheKindsFactorySlots) {
  // The casts give the list one element type. Pointers to three different classes would not let
  // the compiler deduce it.
  for (CMetaType* type : {static_cast<CMetaType*>(&dbType), static_cast<CMetaType*>(&tableType),
                          static_cast<CMetaType*>(&columnType)}) {
    // With a null factory in the slot, the type has no other way to make an instance and returns
    // null.
    ScopedFactory empty(type->GetKind(), nullptr);
    EXPECT_EQ(type->CreateInstance(nullptr, nullptr), nullptr) << type->GetTypeName();
  }
  ScopedFactory dbs(DB, MakeFake<FakeDb>);
  ScopedFactory tables(DB_TABLE, MakeFake<FakeTable>);
  ScopedFactory columns(DB_COLUMN, MakeFake<FakeColumn>);
  std::unique_ptr<CInstance> made(dbType.CreateInstance(nullptr, nullptr));
  EXPECT_NE(dynamic_cast<FakeDb*>(made.get()), nullptr);
  // The reset frees the previous fake. Each cast names a different fake class, so a type that used
  // another kind's slot would fail here.
  made.reset(tableType.CreateInstance(nullptr, nullptr));
  EXPECT_NE(dynamic_cast<FakeTable*>(made.get()), nullptr);
  made.reset(columnType.CreateInstance(nullptr, nullptr));
  EXPECT_NE(dynamic_cast<FakeColumn*>(made.get()), nullptr);
  EXPECT_EQ(made->GetMetaType(), &columnType);
}

}  // namespace
}  // namespace zarn::testing
