// Database meta types: the rows of the database, table and column tables, each read from the
// extracted instance, and the factory hand-off of new database instances.
#include "model/MetaDbTypes.h"

#include <cstddef>
#include <optional>

#include "model/Instance.h"
#include "model/KindAccessors.h"
#include "model/KindInstanceSeams.h"

namespace zarn {
namespace {

// The reference also takes temporaries: GetDataTypeName and GetRuleName return by value, and their
// strings live until this call is over.
error_t PutText(CScriptValue& value, const std::string& text) {
  return PutStringValue(value, text);
}
// The result of storing the number becomes the result of the row, so a failure there reaches the
// caller of InvokeAccessor.
error_t PutNumber(CScriptValue& value, std::int32_t number) {
  return static_cast<error_t>(value.SetInteger(number));
}
// Flags reach the script as integers, 1 for true and 0 for false.
error_t PutFlag(CScriptValue& value, bool flag) { return PutNumber(value, flag ? 1 : 0); }
// A null instance is passed on as it is; the row for the referenced column does so when there is
// no foreign key.
error_t PutOid(CScriptValue& value, CInstance* instance) {
  return static_cast<error_t>(value.SetOid(instance));
}

// One row: reads the property of an instance whose class has Fields.
template <typename Fields>
struct DbRow {
  PropertyAccessor id;
  // Both references are the same object seen through two types. A plain function pointer is enough
  // because the lambdas in the tables capture nothing, which also lets the tables be constexpr.
  error_t (*read)(const CInstance& instance, const Fields& fields, CScriptValue& value);
};

// Every database row is read-only on an instance and keeps nothing on the type. Empty for a
// definition that rows do not hold.
template <typename Fields, std::size_t Count>
std::optional<error_t> AccessDbRow(const DbRow<Fields> (&rows)[Count],
                                   const CPropertyDef& definition, CScriptValue& value,
                                   CInstance* instance, bool set) {
  // Empty and ERR_NONE mean different things: empty sends the caller on to its base class, while
  // ERR_NONE says the access was handled here.
  if (!definition.IsBuiltin()) return std::nullopt;
  for (const DbRow<Fields>& row : rows) {
    if (row.id != definition.GetAccessor()) continue;
    // Null stands for an access on the type itself. It is tested before set, so a write there
    // succeeds without effect, and value is left untouched.
    if (instance == nullptr) return ERR_NONE;
    if (set) return ERR_SET_CONSTANT_PROPERTY;
    // The fields are checked before the row runs, so the lambdas can use their references without
    // a test of their own.
    const auto* fields = dynamic_cast<const Fields*>(instance);
    if (fields == nullptr) return ERR_ILLEGAL_TYPE;
    return row.read(*instance, *fields, value);
  }
  // No row matched, so the definition belongs to the base class or to no one here.
  return std::nullopt;
}

using A = PropertyAccessor;
using Db = IDbInstanceFields;
using Table = IDbTableFields;
using Column = IDbColumnFields;

// AccessDbRow takes the row count from the array type, so adding a row needs no other change.
constexpr DbRow<Db> kDbRows[] = {
    {A::kDatabaseDBMSName,
     [](const CInstance&, const Db& f, CScriptValue& v) { return PutText(v, f.GetDbmsName()); }},
    {A::kDatabaseDBMSVersion,
     [](const CInstance&, const Db& f, CScriptValue& v) { return PutText(v, f.GetDbmsVersion()); }},
    {A::kDatabaseUserName,
     [](const CInstance&, const Db& f, CScriptValue& v) { return PutText(v, f.GetDbmsUser()); }},
};

// A function-local static gives a reference that stays valid. With a plain literal in its place,
// the conditional expressions below would build a new string each time.
const std::string& NoText() {
  static const std::string empty;
  return empty;
}

constexpr DbRow<Table> kTableRows[] = {
    {A::kDbTableCatalogueName,
     [](const CInstance&, const Table& f, CScriptValue& v) {
       // The flag decides, not the name: a table without a catalogue reads as an empty text even
       // if a name is stored.
       return PutText(v, f.HasCatalogueName() ? f.GetCatalogueName() : NoText());
     }},
    {A::kDbTableSchemaName,
     [](const CInstance&, const Table& f, CScriptValue& v) {
       return PutText(v, f.HasSchemaName() ? f.GetSchemaName() : NoText());
     }},
    // The meta type's name; the table type the data source reported is not shown.
    {A::kDbTableTypeName,
     [](const CInstance& i, const Table&, CScriptValue& v) {
       // The only row that needs the instance itself and not its fields. It relies on the instance
       // having a meta type, as the pointer is not tested.
       return PutText(v, i.GetMetaType()->GetTypeName());
     }},
    {A::kDbTableRemarks,
     [](const CInstance&, const Table& f, CScriptValue& v) { return PutText(v, f.GetRemarks()); }},
    {A::kDbTablePKName,
     [](const CInstance&, const Table& f, CScriptValue& v) {
       return PutText(v, f.GetPrimaryKeyName());
     }},
};

constexpr DbRow<Column> kColumnRows[] = {
    {A::kDbColumnSeqNo,
     [](const CInstance&, const Column& f, CScriptValue& v) {
       return PutNumber(v, f.GetSequence());
     }},
    // Stored unsigned; the language has signed integers only.
    {A::kDbColumnSize,
     [](const CInstance&, const Column& f, CScriptValue& v) {
       // Sizes up to 2147483647 read unchanged; larger ones come out negative, so 4294967295 reads
       // as -1.
       return PutNumber(v, static_cast<std::int32_t>(f.GetSize()));
     }},
    {A::kDbColumnDigits,
     [](const CInstance&, const Column& f, CScriptValue& v) {
       return PutNumber(v, f.GetDigits());
     }},
    {A::kDbColumnNotNull,
     [](const CInstance&, const Column& f, CScriptValue& v) { return PutFlag(v, f.IsNotNull()); }},
    {A::kDbColumnUnique,
     [](const CInstance&, const Column& f, CScriptValue& v) { return PutFlag(v, f.IsUnique()); }},
    {A::kDbColumnPK,
     [](const CInstance&, const Column& f, CScriptValue& v) {
       return PutFlag(v, f.IsPrimaryKey());
     }},
    {A::kDbColumnPKSeqNo,
     [](const CInstance&, const Column& f, CScriptValue& v) {
       // The number is given as recorded, without asking IsPrimaryKey. A script has to read the
       // flag to know whether it counts.
       return PutNumber(v, f.GetPrimaryKeySequence());
     }},
    {A::kDbColumnFK,
     [](const CInstance&, const Column& f, CScriptValue& v) {
       return PutFlag(v, f.IsForeignKey());
     }},
    {A::kDbColumnFKInstance,
     [](const CInstance&, const Column& f, CScriptValue& v) {
       // The script gets the referenced column as an instance, so it can go on to read that
       // column's own rows.
       return PutOid(v, f.GetReferencedColumn());
     }},
    {A::kDbColumnFKSeqNo,
     [](const CInstance&, const Column& f, CScriptValue& v) {
       return PutNumber(v, f.GetForeignKeySequence());
     }},
    {A::kDbColumnDataType,
     [](const CInstance&, const Column& f, CScriptValue& v) {
       return PutText(v, f.GetDataTypeName());
     }},
    {A::kDbColumnRemarks,
     [](const CInstance&, const Column& f, CScriptValue& v) { return PutText(v, f.GetRemarks()); }},
    {A::kDbColumnDefault,
     [](const CInstance&, const Column& f, CScriptValue& v) { return PutText(v, f.GetDefault()); }},
    {A::kDbColumnUpdateRule,
     [](const CInstance&, const Column& f, CScriptValue& v) {
       // The argument picks the rule: true here for update, false in the next row for delete. A
       // column without a rule reads as an empty text.
       return PutText(v, f.GetRuleName(true));
     }},
    {A::kDbColumnDeleteRule,
     [](const CInstance&, const Column& f, CScriptValue& v) {
       return PutText(v, f.GetRuleName(false));
     }},
};

}  // namespace

// --- CMetaDb ------------------------------------------------------------------------------------

CInstance* CMetaDb::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

error_t CMetaDb::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                CInstance* instance, bool set) {
  // The condition tests whether a row answered, not whether it succeeded. ERR_NONE therefore
  // returns here too and the base class is not asked.
  if (const auto result = AccessDbRow(kDbRows, definition, value, instance, set))
    return *result;
  return CMetaType::InvokeAccessor(definition, value, instance, set);
}

// --- CMetaDbTable -------------------------------------------------------------------------------

CInstance* CMetaDbTable::CreateInstance(CInstance* parent, CInstance* home) {
  // A null from the factory goes straight to the caller.
  return MakeKindInstance(*this, parent, home);
}

error_t CMetaDbTable::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                     CInstance* instance, bool set) {
  // Only the table rows are searched here. A column property asked of a table finds no row and
  // goes to CMetaType.
  if (const auto result = AccessDbRow(kTableRows, definition, value, instance, set))
    return *result;
  return CMetaType::InvokeAccessor(definition, value, instance, set);
}

// --- CMetaDbColumn ------------------------------------------------------------------------------

CInstance* CMetaDbColumn::CreateInstance(CInstance* parent, CInstance* home) {
  return MakeKindInstance(*this, parent, home);
}

error_t CMetaDbColumn::InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                                      CInstance* instance, bool set) {
  // Writing the size of a column instance, for example, matches the second row and returns
  // ERR_SET_CONSTANT_PROPERTY without reaching the base class.
  if (const auto result = AccessDbRow(kColumnRows, definition, value, instance, set))
    return *result;
  return CMetaType::InvokeAccessor(definition, value, instance, set);
}

}  // namespace zarn
