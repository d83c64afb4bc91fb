// The instances of an extracted database schema: the data source, its tables and their
// columns, with the lookups and key operations through which the extraction links them. Keys
// and indexes are instances of the meta-model's built-in "DB_FK_REL", "DB_INDEX" and
// "DB_INDEX_REL" types, made through the project document.
#pragma once

#include <cstdint>
#include <string>

#include "model/Instance.h"
#include "model/MetaDbTypes.h"

namespace zarn {

class CDataStream;
class CDbColumnInstance;
class CDbTableInstance;
class CXmlStream;

// DB: the data source at the top of a schema; its children are the tables.
class CDbInstance : public CInstance, public IDbInstanceFields {
 public:
  static constexpr const char* kDefaultName = "Database";

  CDbInstance(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CDbInstance() override;

  const std::string& GetDbmsName() const override { return dbmsName_; }
  const std::string& GetDbmsVersion() const override { return dbmsVersion_; }
  const std::string& GetDbmsUser() const override { return dbmsUser_; }
  void SetDbmsName(const std::string& text) { dbmsName_ = text; }
  void SetDbmsVersion(const std::string& text) { dbmsVersion_ = text; }
  void SetDbmsUser(const std::string& text) { dbmsUser_ = text; }

  // The first DB_TABLE child of that name, catalog and schema, compared exactly; a null
  // argument counts as empty, and so does a table's catalog or schema that was not reported.
  CDbTableInstance* FindTable(const char* catalog, const char* schema,
                              const std::string& name) const;

  // The instance record, then dbms_name, dbms_ver, dbms_user (strings).
  void SerializeBinary(CDataStream& stream) override;
  // dbms_name, dbms_ver, dbms_user, then the instance's body.
  void SerializeXml(CXmlStream& stream) override;

 protected:
  void ReadXmlClassAttribute(const CXmlStream& stream, const std::string& name,
                             const std::string& value) override;

 private:
  std::string dbmsName_;
  std::string dbmsVersion_;
  std::string dbmsUser_;
};

// DB_TABLE: a table; its children are its columns and its unique indexes.
class CDbTableInstance : public CInstance, public IDbTableFields {
 public:
  CDbTableInstance(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CDbTableInstance() override;

  bool HasCatalogueName() const override { return catalogSet_; }
  bool HasSchemaName() const override { return schemaSet_; }
  const std::string& GetCatalogueName() const override { return catalogName_; }
  const std::string& GetSchemaName() const override { return schemaName_; }
  const std::string& GetTableTypeName() const { return typeName_; }
  const std::string& GetRemarks() const override { return remarks_; }
  const std::string& GetPrimaryKeyName() const override { return primaryKeyName_; }
  void SetCatalogueName(const std::string& text) {
    catalogName_ = text;
    catalogSet_ = true;
  }
  void SetSchemaName(const std::string& text) {
    schemaName_ = text;
    schemaSet_ = true;
  }
  void SetTableTypeName(const std::string& text) { typeName_ = text; }
  void SetRemarks(const std::string& text) { remarks_ = text; }
  void SetPrimaryKeyName(const std::string& text) { primaryKeyName_ = text; }

  // The first DB_COLUMN child of that name, or null.
  CDbColumnInstance* FindColumn(const std::string& name) const;
  // The first "DB_INDEX" child of that name, or null.
  CInstance* FindIndex(const std::string& name) const;
  // Marks the column part of the primary key at sequence; false without such a column.
  bool SetPrimaryKeyColumn(const std::string& columnName, std::int32_t sequence);
  // A "DB_FK_REL" from this table's fk column to the pk column of the table that this table's
  // DB instance finds by catalog, schema and name, and the fk marks on the column; false when
  // a column or table is missing or the relationship cannot be made.
  bool AddForeignKey(const std::string& fkColumnName, const std::string& pkCatalog,
                     const std::string& pkSchema, const std::string& pkTableName,
                     const std::string& pkColumnName, std::int32_t sequence,
                     std::int32_t updateRule, std::int32_t deleteRule);
  // The column joins the index of that name ("DB_INDEX", made under the table when new) by a
  // "DB_INDEX_REL" and becomes unique; false without the column or when no index is made.
  bool AddIndexColumn(const std::string& indexName, const std::string& columnName);

  // The instance record, cat_set and schema_set (bools), then cat_name, schema_name,
  // type_name, remarks, pk_name (strings).
  void SerializeBinary(CDataStream& stream) override;
  void SerializeXml(CXmlStream& stream) override;

 protected:
  void ReadXmlClassAttribute(const CXmlStream& stream, const std::string& name,
                             const std::string& value) override;

 private:
  bool catalogSet_ = false;
  bool schemaSet_ = false;
  std::string catalogName_;
  std::string schemaName_;
  std::string typeName_;
  std::string remarks_;
  std::string primaryKeyName_;
};

// DB_COLUMN: a column; under a foreign key its "DB_FK_REL" relationships.
class CDbColumnInstance : public CInstance, public IDbColumnFields {
 public:
  // The foreign-key rule of a column that is no foreign key.
  static constexpr std::int32_t kNoRule = -1;

  CDbColumnInstance(CMetaType* metaType, CInstance* parent, IInstanceOwner* owner);
  ~CDbColumnInstance() override;

  std::int32_t GetSequence() const override { return sequence_; }
  std::int32_t GetTypeId() const { return typeId_; }
  std::uint32_t GetSize() const override { return size_; }
  std::int32_t GetDigits() const override { return digits_; }
  bool IsNotNull() const override { return notNull_; }
  bool IsUnique() const override { return unique_; }
  bool IsPrimaryKey() const override { return primaryKey_; }
  std::int32_t GetPrimaryKeySequence() const override { return primaryKeySequence_; }
  bool IsForeignKey() const override { return foreignKey_; }
  std::int32_t GetForeignKeySequence() const override { return foreignKeySequence_; }
  std::int32_t GetUpdateRule() const { return updateRule_; }
  std::int32_t GetDeleteRule() const { return deleteRule_; }
  const std::string& GetTypeName() const { return typeName_; }
  const std::string& GetRemarks() const override { return remarks_; }
  const std::string& GetDefault() const override { return default_; }

  void SetSequence(std::int32_t sequence) { sequence_ = sequence; }
  void SetTypeId(std::int32_t typeId) { typeId_ = typeId; }
  void SetSize(std::uint32_t size) { size_ = size; }
  void SetDigits(std::int32_t digits) { digits_ = digits; }
  void SetNotNull(bool notNull) { notNull_ = notNull; }
  void SetUnique(bool unique) { unique_ = unique; }
  void SetPrimaryKey(std::int32_t sequence) {
    primaryKey_ = true;
    primaryKeySequence_ = sequence;
  }
  void SetForeignKey(std::int32_t sequence, std::int32_t updateRule, std::int32_t deleteRule);
  void SetTypeName(const std::string& text) { typeName_ = text; }
  void SetRemarks(const std::string& text) { remarks_ = text; }
  void SetDefault(const std::string& text) { default_ = text; }

  // The name of the ODBC SQL type code; empty for a code without one.
  std::string GetDataTypeName() const override;
  // The name of the update (true) or delete rule; empty when no foreign key, and for restrict.
  std::string GetRuleName(bool update) const override;
  // The target of the first "DB_FK_REL" child whose target is a column of this column's
  // type; null when no foreign key.
  CInstance* GetReferencedColumn() const override;

  // The instance record; seq, type_id, size, digits (32-bit); not_null, unique, pk (bools);
  // pk_seq; fk (bool); fk_seq, fk_update, fk_delete; type_name, remarks, default (strings).
  void SerializeBinary(CDataStream& stream) override;
  // As the record, but pk_seq only with pk and the three fk numbers only with fk.
  void SerializeXml(CXmlStream& stream) override;

 protected:
  void ReadXmlClassAttribute(const CXmlStream& stream, const std::string& name,
                             const std::string& value) override;

 private:
  std::int32_t sequence_ = 0;
  std::int32_t typeId_ = 0;
  std::uint32_t size_ = 0;
  std::int32_t digits_ = 0;
  bool notNull_ = false;
  bool unique_ = false;
  bool primaryKey_ = false;
  std::int32_t primaryKeySequence_ = 0;
  bool foreignKey_ = false;
  std::int32_t foreignKeySequence_ = 0;
  std::int32_t updateRule_ = kNoRule;
  std::int32_t deleteRule_ = kNoRule;
  std::string typeName_;
  std::string remarks_;
  std::string default_;
};

// Fills the DB, DB_TABLE and DB_COLUMN instance slots (model/KindInstanceSeams.h). Start-up
// (the application, the script drivers, the fuzz targets) calls it once.
void RegisterDbInstanceFactories();

}  // namespace zarn
