// The meta-model registry: the predefined property tables, their chains and the loaded
// meta-models it owns.
#include "model/MetaModelRegistry.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zarn {
namespace {

// Meta kind numbers, as meta_kind_t numbers them.
enum : int {
  // The numbers 4, 9, 19 and 26 are left out on purpose of the numbering: the test for numbers
  // that are no kind expects no table for them.
  PROJECT = 0, DIAGRAM = 1, TEXTBOX = 2, BLOB = 3, REMOTE_HETERO_REL = 5, REMOTE_HOMO_REL = 6,
  RELATIONSHIP = 7, EMBEDDED_REL = 8, VALUE = 10, TEXT = 11, TEXT_TAG = 12, RICHTEXT = 13,
  URL = 14, OBJECT = 15, DB = 16, DB_TABLE = 17, DB_COLUMN = 18, TEXT_DRAWABLE = 20,
  TEXT_AREA = 21, PICTURE = 22, NODE = 23, LINK = 24, LISTBOX = 25, WIN_BUTTON = 27, FORM = 28,
  ANIMATION = 29,
};

using A = PropertyAccessor;

// The registry is built without an interpreter. That is enough for the predefined tables, which
// exist as soon as it is constructed.
class MetaModelRegistryTest : public ::testing::Test {
 protected:
  CMetaModelRegistry registry;
};

// Find tries the kind's own table and then its parents, so a NODE gets "Shape" from its own rows,
// "X" from the drawable ones and "Name" from the root. The same name can lead to different
// accessors: "Font" gives another one for each text-bearing kind here. The lower-case "name" is
// not found, since the match is exact.
TEST_F(MetaModelRegistryTest, AKindFindsItsPropertiesThroughItsTablesParents) {
  struct Case {
    int kind;
    const char* name;
    PropertyAccessor expected;  // kNone: not found
  };
  const Case cases[] = {
      {NODE, "Shape", A::kNodeShape},
      {NODE, "X", A::kDrawableX},
      {NODE, "Name", A::kName},
      {PROJECT, "Resize", A::kDocumentResize},
      {PROJECT, "Icon", A::kIcon},
      {PROJECT, "Bg", A::kNone},
      {DIAGRAM, "Bg", A::kDiagramBg},
      {TEXT, "Text", A::kTextText},
      {TEXT_TAG, "Text", A::kTextTagText},
      {TEXT_TAG, "Size", A::kTextTagSize},
      {TEXTBOX, "Font", A::kTextBoxFont},
      {LISTBOX, "Font", A::kListBoxFont},
      {TEXT_DRAWABLE, "Font", A::kTextDrawableFont},
      {TEXT_AREA, "Font", A::kTextAreaFont},
      {EMBEDDED_REL, "Font", A::kEmbeddedRelFont},
      {EMBEDDED_REL, "Instance", A::kRelationshipInstance},
      {EMBEDDED_REL, "AutoLoad", A::kNone},
      {REMOTE_HOMO_REL, "AutoLoad", A::kRemoteRelationshipAutoLoad},
      {REMOTE_HETERO_REL, "OnRefDelete", A::kRelationshipOnRefDelete},
      {WIN_BUTTON, "Visible", A::kDrawableVisible},
      {WIN_BUTTON, "Form", A::kNone},
      {FORM, "Form", A::kFormForm},
      {PICTURE, "Bg", A::kDrawableBg},
      {ANIMATION, "Loop", A::kAnimationLoop},
      {RICHTEXT, "Name", A::kName},
      {OBJECT, "X", A::kNone},
      {OBJECT, "IsProperty", A::kIsProperty},
      {BLOB, "Caption", A::kDocumentCaption},
      {VALUE, "ValueType", A::kValueValueType},
      {URL, "Valid", A::kUrlValid},
      {DB, "DBMSName", A::kDatabaseDBMSName},
      {DB_TABLE, "Remarks", A::kDbTableRemarks},
      {DB_COLUMN, "Remarks", A::kDbColumnRemarks},
      {DB_COLUMN, "Size", A::kDbColumnSize},
      {NODE, "name", A::kNone},
  };
  for (const Case& c : cases) {
    const CPropertyTable* table = registry.GetTableOfKind(c.kind);
    ASSERT_NE(table, nullptr) << c.kind;
    const CPropertyDef* def = table->Find(c.name);
    // kNone is only a marker in this table. Such a property must give no definition at all, not a
    // definition carrying kNone.
    if (c.expected == A::kNone) {
      EXPECT_EQ(def, nullptr) << c.kind << " " << c.name;
    } else {
      ASSERT_NE(def, nullptr) << c.kind << " " << c.name;
      EXPECT_EQ(def->GetAccessor(), c.expected) << c.kind << " " << c.name;
      EXPECT_EQ(def->GetName(), c.name);
    }
  }
}

// Kinds and tables are numbered separately, so both look-ups have their bounds tested. The parent
// test below relies on GetTable(-1) being null.
TEST_F(MetaModelRegistryTest, NumbersThatAreNoKindHaveNoTable) {
  for (int kind : {4, 9, 19, 26, -1, 30, 255}) EXPECT_EQ(registry.GetTableOfKind(kind), nullptr);
  EXPECT_EQ(registry.GetTable(-1), nullptr);
  EXPECT_EQ(registry.GetTable(kPredefinedTableCount), nullptr);
}

TEST_F(MetaModelRegistryTest, EachTableHasItsRowsAndItsFixedParent) {
  struct Case {
    int rows;
    int parent;
  };
  // The position in this array is the table's index, and the parent is another index, with -1 for
  // the root table. For example, the last entry of the third line is table 23, with 9 rows and
  // table 19 as its parent.
  const Case tables[kPredefinedTableCount] = {
      {22, -1}, {9, 0},  {0, 1},  {7, 1},  {5, 1},   {1, 1},   {2, 0},  {3, 0},
      {36, 0},  {4, 8},  {19, 8}, {8, 8},  {0, 8},   {2, 8},   {13, 8}, {10, 8},
      {0, 8},   {0, 16}, {1, 16}, {3, 0},  {1, 19},  {0, 20},  {0, 20}, {9, 19},
      {3, 0},   {0, 0},  {1, 0},  {3, 0},  {5, 0},   {15, 0},
  };
  int total = 0;
  for (int index = 0; index < kPredefinedTableCount; ++index) {
    const CPropertyTable* table = registry.GetTable(index);
    ASSERT_NE(table, nullptr) << index;
    EXPECT_EQ(table->GetCount(), tables[index].rows) << "table " << index;
    // For the root table the right side is GetTable(-1), which is null, so no special case is
    // needed.
    EXPECT_EQ(table->GetParent(), registry.GetTable(tables[index].parent)) << "table " << index;
    EXPECT_EQ(table->GetValueSlotCount(), 0) << "table " << index;
    total += table->GetCount();
  }
  // The four lines of the array add up to 49 + 92 + 14 + 27 = 182 rows.
  EXPECT_EQ(total, 182);
}

TEST_F(MetaModelRegistryTest, RowsCarryTheirValueTypesAndReadOnlyFlags) {
  struct Case {
    int table;
    const char* name;
    value_type_t type;
    bool readOnly;
  };
  const Case cases[] = {
      {kRootTable, "Name", 0x10400, false},
      {kRootTable, "Root", 0x8, true},
      {kRootTable, "OnCreate", 0x10400, true},
      {kRootTable, "Icon", 0x1, false},
      {kDocumentTable, "RootToolBar", 0x10400, true},
      {kDrawableTable, "Side", 0x4, false},
      {kDrawableTable, "Z", 0x1, true},
      {kLinkTable, "Source", 0x8, true},
      {kListBoxTable, "Selection", 0x10400, true},
      {kTextDrawableTable, "LineCount", 0x1, true},
      {kTextAreaTable, "Text", 0x10400, false},
      {kEmbeddedRelTable, "FontSize", 0x1, false},
      {kDbColumnTable, "FKInstance", 0x8, true},
  };
  for (const Case& c : cases) {
    const CPropertyDef* def = registry.GetTable(c.table)->Find(c.name);
    ASSERT_NE(def, nullptr) << c.name;
    EXPECT_TRUE(def->IsBuiltin()) << c.name;
    EXPECT_EQ(def->GetValueType(), c.type) << c.name;
    EXPECT_EQ(def->IsReadOnly(), c.readOnly) << c.name;
    // A built-in row has flag value 1, and being read-only adds 4, so a read-only row shows 5.
    EXPECT_EQ(def->GetFlags(), c.readOnly ? 5u : 1u) << c.name;
  }
}

TEST_F(MetaModelRegistryTest, RowsStandInTheirFixedOrder) {
  // Each name is followed by a space, the last one too, which is why the expected strings end in a
  // space.
  auto names = [&](int index) {
    std::string joined;
    const CPropertyTable* table = registry.GetTable(index);
    // GetNext returns the current node and moves the position on, so the loop header needs no step
    // of its own.
    for (CTreeNode* pos = table->GetFirstPosition(); pos;)
      joined += static_cast<const CPropertyDef*>(table->GetNext(pos))->GetName() + " ";
    return joined;
  };
  EXPECT_EQ(names(kTextBoxTable), "Font Url Body Title Script ");
  EXPECT_EQ(names(kDbTableTable), "CatalogueName SchemaName TypeName Remarks PKName ");
  EXPECT_EQ(names(kEmbeddedRelTable),
            "Start End Font FontSize Fg Bold Underline Italic Strike ");
}

// The set proves that no accessor is used twice, and the final count proves that none is left
// over. A new accessor without a row, or a row reusing an accessor, fails here.
TEST_F(MetaModelRegistryTest, EveryAccessorIdNamesExactlyOneRow) {
  std::set<PropertyAccessor> seen;
  int rows = 0;
  for (int index = 0; index < kPredefinedTableCount; ++index) {
    const CPropertyTable* table = registry.GetTable(index);
    // The loop step counts rows, while GetNext inside the body advances the position.
    for (CTreeNode* pos = table->GetFirstPosition(); pos; ++rows) {
      const auto* def = static_cast<const CPropertyDef*>(table->GetNext(pos));
      EXPECT_NE(def->GetAccessor(), A::kNone) << def->GetName();
      EXPECT_LT(def->GetAccessor(), A::kCount) << def->GetName();
      EXPECT_TRUE(seen.insert(def->GetAccessor()).second) << def->GetName();
    }
  }
  EXPECT_EQ(static_cast<int>(seen.size()), rows);
  // One is taken off because kNone uses up an id without having a row. With 182 rows, kCount has
  // to be 183.
  EXPECT_EQ(static_cast<int>(A::kCount) - 1, rows);
}

TEST(PredefinedPropertiesTest, EveryRowNamesAValueTypeThatParses) {
  for (const PredefinedProperty& row : PredefinedProperties()) {
    value_type_t type = 0;
    EXPECT_TRUE(ParseValueTypeName(row.valueType, type, true)) << row.name;
  }
}

// Stands in for a loaded meta-model: it reads a predefined table while it is deleted, as the
// meta types of a real one may.
class FakeMetaModel : public CObject {
 public:
  // The counter and the flag are references to the test's locals, so they can be read after the
  // object is gone.
  FakeMetaModel(const CPropertyTable* table, int& deleted, bool& tableAlive)
      : table_(table), deleted_(deleted), tableAlive_(tableAlive) {}
  ~FakeMetaModel() override {
    ++deleted_;
    // "Name" stands in the root table, so finding it from the NODE table walks the parent chain,
    // and the parents must be alive as well as the table itself.
    tableAlive_ = table_->Find("Name") != nullptr;
  }

 private:
  const CPropertyTable* table_;
  int& deleted_;
  bool& tableAlive_;
};

// The result variables live outside the inner block because the destructors write to them when the
// registry goes out of scope. The registry must delete the meta-models it lists before its tables,
// or they would read freed tables.
TEST(MetaModelRegistryOwnershipTest, LoadedMetaModelsAreDeletedBeforeTheTables) {
  int deleted = 0;
  bool tableAlive = false;
  {
    CMetaModelRegistry registry;
    for (int i = 0; i < 3; ++i)
      registry.GetMetaModels().AddTail(
          new FakeMetaModel(registry.GetTableOfKind(NODE), deleted, tableAlive));
    EXPECT_EQ(registry.GetMetaModels().GetCount(), 3);
  }
  EXPECT_EQ(deleted, 3);
  EXPECT_TRUE(tableAlive);
}

}  // namespace
}  // namespace zarn
