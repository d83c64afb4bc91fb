// The meta-model registry: building the predefined tables and releasing what it owns.
#include "model/MetaModelRegistry.h"

#include <cassert>

#include "platform/ProgramFolder.h"

namespace zarn {

CMetaModelRegistry::CMetaModelRegistry(CScriptInterpreter* interpreter)
    : interpreter_(interpreter), metaModelsFolder_(JoinPath(ProgramFolder(), "MetaModels")) {
  BuildTables();
  RegisterModelTypeFactories();
}

CMetaModelRegistry::~CMetaModelRegistry() {
  // Cleared before the deletions, so a MetaModelReleased call arriving during them matches nothing
  // and does not reach the image host.
  navigatorMetaModel_ = nullptr;
  while (!metaModels_.IsEmpty()) delete metaModels_.RemoveHead();
  for (auto& table : tables_) table.reset();
}

// Works in two passes: first all tables, each linked to its parent, then the rows. A parent index
// below 0 makes a root table; a parent not yet built would come back from GetTable as null, and
// the child would silently become a root too.
void CMetaModelRegistry::BuildTables() {
  // Index order puts every parent before its children.
  for (int index = 0; index < kPredefinedTableCount; ++index) {
    const int parent = PredefinedTableParent(index);
    tables_[static_cast<std::size_t>(index)] =
        std::make_unique<CPropertyTable>(parent < 0 ? nullptr : GetTable(parent));
  }
  for (const PredefinedProperty& row : PredefinedProperties()) {
    value_type_t type = 0;
    const bool known = ParseValueTypeName(row.valueType, type, true);
    assert(known && "a predefined row names an unknown value type");
    (void)known;
    GetTable(row.table)->AddBuiltin(row.name, type, row.accessor, row.readOnly);
  }
}

CPropertyTable* CMetaModelRegistry::GetTable(int index) const {
  // GetTableOfKind relies on this check to turn an out-of-range table index into null.
  if (index < 0 || index >= kPredefinedTableCount) return nullptr;
  return tables_[static_cast<std::size_t>(index)].get();
}

CPropertyTable* CMetaModelRegistry::GetTableOfKind(int kind) const {
  return GetTable(PredefinedTableOfKind(kind));
}

}  // namespace zarn
