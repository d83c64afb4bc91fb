// The meta types of the database kinds: every meta-model has one built-in type of each, which
// the database extraction fills; definition scripts cannot derive types from them. Their rows
// read what the extraction recorded through the interfaces below, which the database instance
// classes implement; until those classes register their factory slots the types make no
// instances, and a row read on an instance of another class gives 87.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "model/MetaType.h"

namespace zarn {

// The database instance at the top of an extracted schema.
class IDbInstanceFields {
 public:
  virtual ~IDbInstanceFields() = default;
  virtual const std::string& GetDbmsName() const = 0;
  virtual const std::string& GetDbmsVersion() const = 0;
  virtual const std::string& GetDbmsUser() const = 0;
};

// An extracted table. The catalogue and schema names count only while the data source gave one.
class IDbTableFields {
 public:
  virtual ~IDbTableFields() = default;
  virtual bool HasCatalogueName() const = 0;
  virtual bool HasSchemaName() const = 0;
  virtual const std::string& GetCatalogueName() const = 0;
  virtual const std::string& GetSchemaName() const = 0;
  virtual const std::string& GetRemarks() const = 0;
  virtual const std::string& GetPrimaryKeyName() const = 0;
};

// An extracted column.
class IDbColumnFields {
 public:
  virtual ~IDbColumnFields() = default;
  virtual std::int32_t GetSequence() const = 0;  // position in the table
  virtual std::uint32_t GetSize() const = 0;
  virtual std::int32_t GetDigits() const = 0;
  virtual bool IsNotNull() const = 0;
  virtual bool IsUnique() const = 0;
  virtual bool IsPrimaryKey() const = 0;
  virtual std::int32_t GetPrimaryKeySequence() const = 0;
  virtual bool IsForeignKey() const = 0;
  virtual std::int32_t GetForeignKeySequence() const = 0;
  // The name of the column's data type code; empty for a code without one.
  virtual std::string GetDataTypeName() const = 0;
  // The name of the foreign key's update (true) or delete rule; empty when none.
  virtual std::string GetRuleName(bool update) const = 0;
  // The column the foreign key references; null when none.
  virtual CInstance* GetReferencedColumn() const = 0;
  virtual const std::string& GetRemarks() const = 0;
  virtual const std::string& GetDefault() const = 0;
};

// DB: the type of the database instance at the top of an extracted schema.
class CMetaDb : public CMetaType {
 public:
  CMetaDb(std::string name, CMetaType* parent, IMetaModel* model, CPropertyTable* table)
      : CMetaType(std::move(name), parent, model, table, DB) {}

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;
};

// DB_TABLE: the type of an extracted table.
class CMetaDbTable : public CMetaType {
 public:
  CMetaDbTable(std::string name, CMetaType* parent, IMetaModel* model, CPropertyTable* table)
      : CMetaType(std::move(name), parent, model, table, DB_TABLE) {}

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;
};

// DB_COLUMN: the type of an extracted column.
class CMetaDbColumn : public CMetaType {
 public:
  CMetaDbColumn(std::string name, CMetaType* parent, IMetaModel* model, CPropertyTable* table)
      : CMetaType(std::move(name), parent, model, table, DB_COLUMN) {}

  CInstance* CreateInstance(CInstance* parent, CInstance* home) override;
  error_t InvokeAccessor(const CPropertyDef& definition, CScriptValue& value,
                         CInstance* instance, bool set) override;
};

}  // namespace zarn
