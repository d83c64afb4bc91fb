// The registry of loaded meta-models and the owner of the predefined property tables that
// every meta type of a kind falls through to.
#pragma once

#include <array>
#include <memory>

#include "model/PredefinedProperties.h"
#include "model/PropertyTable.h"
#include "platform/ObList.h"

namespace zarn {

// Keeps the loaded meta-models in load order and the 30 predefined tables of built-in
// properties, which are built once by the constructor and shared by every meta-model. Owns
// both: the meta-models are deleted first (their meta types point into the tables).
class CMetaModelRegistry {
 public:
  // Builds the tables; memory exhaustion throws std::bad_alloc.
  CMetaModelRegistry();
  virtual ~CMetaModelRegistry();
  CMetaModelRegistry(const CMetaModelRegistry&) = delete;
  CMetaModelRegistry& operator=(const CMetaModelRegistry&) = delete;

  // The predefined table of that index (PredefinedTable); null outside 0..29.
  CPropertyTable* GetTable(int index) const;
  // The table of the types of a meta kind (the numbers of meta_kind_t); null for a number
  // that is no kind.
  CPropertyTable* GetTableOfKind(int kind) const;

  // The loaded meta-models (CMetaModel objects) in load order. The registry deletes what the
  // list holds when it is destroyed; whoever removes one from the list deletes it.
  CObList& GetMetaModels() { return metaModels_; }
  const CObList& GetMetaModels() const { return metaModels_; }

 private:
  void BuildTables();

  CObList metaModels_;
  std::array<std::unique_ptr<CPropertyTable>, kPredefinedTableCount> tables_;
};

}  // namespace zarn
