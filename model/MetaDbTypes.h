// The meta types of the database kinds: every meta-model has one built-in type of each, which
// the database extraction fills; definition scripts cannot derive types from them.
#pragma once

#include <string>
#include <utility>

#include "model/MetaType.h"

namespace zarn {

// The type of the database instance at the top of an extracted schema.
class CMetaDb : public CMetaType {
 public:
  CMetaDb(std::string name, CMetaType* parent, IMetaModel* model, CPropertyTable* table)
      : CMetaType(std::move(name), parent, model, table, DB) {}
};

// The type of an extracted table.
class CMetaDbTable : public CMetaType {
 public:
  CMetaDbTable(std::string name, CMetaType* parent, IMetaModel* model, CPropertyTable* table)
      : CMetaType(std::move(name), parent, model, table, DB_TABLE) {}
};

// The type of an extracted column.
class CMetaDbColumn : public CMetaType {
 public:
  CMetaDbColumn(std::string name, CMetaType* parent, IMetaModel* model, CPropertyTable* table)
      : CMetaType(std::move(name), parent, model, table, DB_COLUMN) {}
};

}  // namespace zarn
