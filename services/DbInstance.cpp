// The schema instances: their lookups, the key and index operations, the type and rule names
// and the binary records.
#include "services/DbInstance.h"

#include <array>
#include <string_view>

#include "app/zARNWin32Doc.h"
#include "base/DataStream.h"
#include "model/KindInstanceSeams.h"
#include "model/MetaKind.h"
#include "model/Relationship.h"

namespace zarn {
namespace {

// AddForeignKey makes relationships under this name and GetReferencedColumn finds them again by
// it, so both must use the same constant. The index names below tie AddIndexColumn to FindIndex in
// the same way.
constexpr const char* kForeignKeyRelName = "DB_FK_REL";
constexpr const char* kIndexTypeName = "DB_INDEX";
constexpr const char* kIndexRelName = "DB_INDEX_REL";

struct TypeCodeName {
  std::int32_t code;
  const char* name;
};

// Dates and times appear twice because ODBC 2 and ODBC 3 number them differently: 9 and 91 both
// give "DATE". The count must equal the number of rows: a larger one would add entries of code 0
// with a null name, and 0 is the typeId_ of a column whose type was not set.
constexpr std::array<TypeCodeName, 39> kTypeNames{{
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
}};

// Rule 1 (restrict) has no name here.
constexpr std::array<TypeCodeName, 4> kRuleNames{{
    {0, "CASCADE"},
    {2, "SET NULL"},
    {3, "NO ACTION"},
    {4, "SET DEFAULT"},
}};

// A linear search that gives an empty string for a code without a row, so rule 1 and kNoRule (-1)
// both come back empty from kRuleNames.
template <std::size_t Count>
std::string NameOfCode(const std::array<TypeCodeName, Count>& names, std::int32_t code) {
  for (const TypeCodeName& entry : names) {
    if (entry.code == code) return entry.name;
  }
  return {};
}

// The view does not own its characters, so text must outlive it.
std::string_view TextOrEmpty(const char* text) { return text ? std::string_view(text) : ""; }

// Indexes and foreign-key relationships are told apart by the name of their meta type, which the
// kind alone does not give.
bool IsOfType(const CInstance& instance, const char* typeName) {
  return instance.GetMetaType()->GetTypeName() == typeName;
}

// The first child for which match answers true, or null.
template <typename Match>
CInstance* FirstChild(const CInstance& parent, Match match) {
  // GetNextChild moves position on before match runs, and a null position ends the loop, so a
  // parent without children gives null.
  for (POSITION position = parent.GetHeadPosition(); position;) {
    CInstance* child = parent.GetNextChild(position);
    if (match(*child)) return child;
  }
  return nullptr;
}

// Null when the instance has no owner or its owner is not a project document; callers must test
// for it before they make instances or relationships.
CzARNWin32Doc* DocumentOf(const CInstance& instance) {
  return dynamic_cast<CzARNWin32Doc*>(instance.GetOwner());
}

// One factory body for the three schema classes; the unnamed third argument is part of the factory
// signature and is ignored here.
template <class DbClass>
CInstance* MakeDbInstance(CMetaType& type, CInstance* parent, CInstance*, IInstanceOwner* owner) {
  return new DbClass(&type, parent, owner);
}

}  // namespace

// --- CDbInstance -------------------------------------------------------------------------------

CDbInstance::CDbInstance(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CInstance(metaType, parent, owner) {
  SetName(kDefaultName);
}

CDbInstance::~CDbInstance() = default;

CDbTableInstance* CDbInstance::FindTable(const char* catalog, const char* schema,
                                         const std::string& name) const {
  const std::string_view wantedCatalog = TextOrEmpty(catalog);
  const std::string_view wantedSchema = TextOrEmpty(schema);
  // The static_cast relies on the match below, which accepts a child only after its dynamic_cast
  // to CDbTableInstance has succeeded.
  return static_cast<CDbTableInstance*>(FirstChild(*this, [&](const CInstance& child) {
    const auto* table = dynamic_cast<const CDbTableInstance*>(&child);
    if (table == nullptr || child.GetMetaType()->GetKind() != DB_TABLE) return false;
    // The view points into the table's own string, which works because GetCatalogueName returns a
    // reference; a getter returning by value would leave it dangling.
    const std::string_view tableCatalog =
        table->HasCatalogueName() ? std::string_view(table->GetCatalogueName()) : "";
    const std::string_view tableSchema =
        table->HasSchemaName() ? std::string_view(table->GetSchemaName()) : "";
    // All three parts must agree. A table "ORDERS" with schema "APP" is not found with a null
    // schema, nor as "orders", since case counts.
    return child.GetName() == name && tableCatalog == wantedCatalog &&
           tableSchema == wantedSchema;
  }));
}

void CDbInstance::SerializeBinary(CDataStream& stream) {
  // The base record comes first in both directions. The fields after it carry no names or tags, so
  // the reads below must follow the order of the writes exactly.
  CInstance::SerializeBinary(stream);
  if (stream.IsStoring()) {
    stream.WriteString(dbmsName_);
    stream.WriteString(dbmsVersion_);
    stream.WriteString(dbmsUser_);
    return;
  }
  stream.ReadString(dbmsName_);
  stream.ReadString(dbmsVersion_);
  stream.ReadString(dbmsUser_);
}

// --- CDbTableInstance --------------------------------------------------------------------------

CDbTableInstance::CDbTableInstance(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner)
    : CInstance(metaType, parent, owner) {}

CDbTableInstance::~CDbTableInstance() = default;

CDbColumnInstance* CDbTableInstance::FindColumn(const std::string& name) const {
  // Both the kind and the class are tested: the kind selects columns among the table's children,
  // and the class test is what the static_cast rests on.
  return static_cast<CDbColumnInstance*>(FirstChild(*this, [&](const CInstance& child) {
    return child.GetMetaType()->GetKind() == DB_COLUMN &&
           dynamic_cast<const CDbColumnInstance*>(&child) != nullptr && child.GetName() == name;
  }));
}

// An index has no class of its own here, so it is handled as a plain CInstance and recognised by
// type name.
CInstance* CDbTableInstance::FindIndex(const std::string& name) const {
  return FirstChild(*this, [&](const CInstance& child) {
    return IsOfType(child, kIndexTypeName) && child.GetName() == name;
  });
}

bool CDbTableInstance::SetPrimaryKeyColumn(const std::string& columnName, std::int32_t sequence) {
  CDbColumnInstance* column = FindColumn(columnName);
  if (column == nullptr) return false;
  // Only this column is touched. A key of several columns takes one call for each with its own
  // sequence, and a repeated call replaces the sequence.
  column->SetPrimaryKey(sequence);
  return true;
}

bool CDbTableInstance::AddForeignKey(const std::string& fkColumnName, const std::string& pkCatalog,
                                     const std::string& pkSchema, const std::string& pkTableName,
                                     const std::string& pkColumnName, std::int32_t sequence,
                                     std::int32_t updateRule, std::int32_t deleteRule) {
  // Every lookup comes before the first change, so a missing column or table leaves the schema as
  // it was.
  CDbColumnInstance* fkColumn = FindColumn(fkColumnName);
  if (fkColumn == nullptr) return false;
  // The referenced table is looked up among this table's siblings, so the table must sit directly
  // under a CDbInstance.
  const auto* database = dynamic_cast<const CDbInstance*>(GetParent());
  if (database == nullptr) return false;
  // The referenced table and its column must exist already, so tables and columns have to be added
  // before the keys that join them. A key that refers to its own table works too, since the search
  // covers this table as well.
  CDbTableInstance* pkTable =
      database->FindTable(pkCatalog.c_str(), pkSchema.c_str(), pkTableName);
  if (pkTable == nullptr) return false;
  CDbColumnInstance* pkColumn = pkTable->FindColumn(pkColumnName);
  if (pkColumn == nullptr) return false;
  CzARNWin32Doc* document = DocumentOf(*this);
  CInstance* relationship = nullptr;
  // The fk column is the source and the pk column the target, the direction that
  // GetReferencedColumn follows. Both the error code and the returned pointer must be good.
  if (document == nullptr ||
      document->CreateRelationship(fkColumn, pkColumn, kForeignKeyRelName, relationship) !=
          ERR_NONE ||
      relationship == nullptr) {
    return false;
  }
  // Marked only once the relationship exists, so a false return leaves the column's fk fields
  // unchanged.
  fkColumn->SetForeignKey(sequence, updateRule, deleteRule);
  return true;
}

bool CDbTableInstance::AddIndexColumn(const std::string& indexName, const std::string& columnName) {
  CDbColumnInstance* column = FindColumn(columnName);
  if (column == nullptr) return false;
  CzARNWin32Doc* document = DocumentOf(*this);
  if (document == nullptr) return false;
  // Called once for each column of an index: for "IX" over A and B, the call for A makes and names
  // the instance, and the call for B finds it here and only adds its link.
  CInstance* index = FindIndex(indexName);
  if (index == nullptr) {
    if (document->CreateInstance(kIndexTypeName, this, index, true, false) != ERR_NONE ||
        index == nullptr) {
      return false;
    }
    // The name must be set at once, because FindIndex goes by it; without it the next column would
    // make a second index.
    index->SetName(indexName);
  }
  CInstance* relationship = nullptr;
  // The column is unique whether or not the link to it could be made.
  document->CreateRelationship(index, column, kIndexRelName, relationship);
  column->SetUnique(true);
  return true;
}

void CDbTableInstance::SerializeBinary(CDataStream& stream) {
  CInstance::SerializeBinary(stream);
  if (stream.IsStoring()) {
    // The two flags keep a catalog or schema reported as empty apart from one that was not
    // reported, which the strings alone could not do.
    stream.WriteBool(catalogSet_);
    stream.WriteBool(schemaSet_);
    stream.WriteString(catalogName_);
    stream.WriteString(schemaName_);
    stream.WriteString(typeName_);
    stream.WriteString(remarks_);
    stream.WriteString(primaryKeyName_);
    return;
  }
  catalogSet_ = stream.ReadBool();
  schemaSet_ = stream.ReadBool();
  stream.ReadString(catalogName_);
  stream.ReadString(schemaName_);
  stream.ReadString(typeName_);
  stream.ReadString(remarks_);
  stream.ReadString(primaryKeyName_);
}

// --- CDbColumnInstance -------------------------------------------------------------------------

CDbColumnInstance::CDbColumnInstance(CMetaType* metaType, CInstance* parent,
                                     IInstanceOwner* owner)
    : CInstance(metaType, parent, owner) {}

CDbColumnInstance::~CDbColumnInstance() = default;

// foreignKey_ is the switch for the rest: GetRuleName and GetReferencedColumn answer empty or null
// until it is set. A further call overwrites the sequence and both rules.
void CDbColumnInstance::SetForeignKey(std::int32_t sequence, std::int32_t updateRule,
                                      std::int32_t deleteRule) {
  foreignKey_ = true;
  foreignKeySequence_ = sequence;
  updateRule_ = updateRule;
  deleteRule_ = deleteRule;
}

// Works from the numeric code, not from typeName_: -9 gives "VARWCHAR" whatever type name was
// stored.
std::string CDbColumnInstance::GetDataTypeName() const { return NameOfCode(kTypeNames, typeId_); }

std::string CDbColumnInstance::GetRuleName(bool update) const {
  if (!foreignKey_) return {};
  // With update rule 0 and delete rule 2, true gives "CASCADE" and false gives "SET NULL".
  return NameOfCode(kRuleNames, update ? updateRule_ : deleteRule_);
}

CInstance* CDbColumnInstance::GetReferencedColumn() const {
  if (!foreignKey_) return nullptr;
  CInstance* found = FirstChild(*this, [&](const CInstance& child) {
    if (!IsRelationshipKind(child.GetMetaType()->GetKind())) return false;
    if (!IsOfType(child, kForeignKeyRelName)) return false;
    const auto* relationship = dynamic_cast<const CRelationship*>(&child);
    const CInstance* target = relationship ? relationship->GetTarget() : nullptr;
    // Meta types are compared by address, so the target must share this column's very CMetaType
    // object.
    return target != nullptr && target->GetMetaType() == GetMetaType();
  });
  // The match accepted a child only with a non-null target, which needs a successful cast to
  // CRelationship, so this static_cast holds.
  return found ? static_cast<CRelationship*>(found)->GetTarget() : nullptr;
}

void CDbColumnInstance::SerializeBinary(CDataStream& stream) {
  CInstance::SerializeBinary(stream);
  if (stream.IsStoring()) {
    stream.WriteInt(sequence_);
    stream.WriteInt(typeId_);
    // The cast keeps the 32 bits, and ReadDword takes them back unsigned: 4294967295 is stored as
    // -1 and read as 4294967295.
    stream.WriteInt(static_cast<std::int32_t>(size_));
    stream.WriteInt(digits_);
    stream.WriteBool(notNull_);
    stream.WriteBool(unique_);
    stream.WriteBool(primaryKey_);
    // The key numbers are written even when their flag is false, so the record has a fixed
    // sequence of fields and the reader needs no branches.
    stream.WriteInt(primaryKeySequence_);
    stream.WriteBool(foreignKey_);
    stream.WriteInt(foreignKeySequence_);
    stream.WriteInt(updateRule_);
    stream.WriteInt(deleteRule_);
    stream.WriteString(typeName_);
    stream.WriteString(remarks_);
    stream.WriteString(default_);
    return;
  }
  sequence_ = stream.ReadInt();
  typeId_ = stream.ReadInt();
  size_ = stream.ReadDword();
  digits_ = stream.ReadInt();
  notNull_ = stream.ReadBool();
  unique_ = stream.ReadBool();
  primaryKey_ = stream.ReadBool();
  primaryKeySequence_ = stream.ReadInt();
  foreignKey_ = stream.ReadBool();
  foreignKeySequence_ = stream.ReadInt();
  updateRule_ = stream.ReadInt();
  deleteRule_ = stream.ReadInt();
  stream.ReadString(typeName_);
  stream.ReadString(remarks_);
  stream.ReadString(default_);
}

// --- Registration ------------------------------------------------------------------------------

void RegisterDbInstanceFactories() {
  // The lookups depend on these pairings: FindTable and FindColumn test the class as well as the
  // kind, and would pass over a DB_TABLE or DB_COLUMN child made as another class.
  SetInstanceFactory(DB, &MakeDbInstance<CDbInstance>);
  SetInstanceFactory(DB_TABLE, &MakeDbInstance<CDbTableInstance>);
  SetInstanceFactory(DB_COLUMN, &MakeDbInstance<CDbColumnInstance>);
}

}  // namespace zarn
