// The registry of loaded meta-models and the owner of the predefined property tables that
// every meta type of a kind falls through to. Loading, finding, releasing and purging
// meta-models are in MetaModelLoading.cpp, the type factory's table in MetaTypeFactory.cpp.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "model/PredefinedProperties.h"
#include "model/PropertyTable.h"
#include "platform/ObList.h"

namespace zarn {

class CMetaModel;
class CMetaType;
class CScriptInterpreter;
class IMetaModel;

// Builds the meta-type class of one kind for the type factory, with (name, parent type or
// null, meta-model, predefined table of the kind). May throw std::bad_alloc.
using MetaTypeFactory = std::unique_ptr<CMetaType> (*)(const std::string& name,
                                                        CMetaType* parent, IMetaModel* model,
                                                        CPropertyTable* table);

// The factory of a kind class whose constructor takes (name, parent, meta-model, table).
template <class MetaTypeClass>
std::unique_ptr<CMetaType> MakeMetaType(const std::string& name, CMetaType* parent,
                                        IMetaModel* model, CPropertyTable* table) {
  return std::make_unique<MetaTypeClass>(name, parent, model, table);
}

// The main frame's side of the Navigator's icons: a meta-model's image list, or the frame's
// own icons for null. The shell registers itself; until then nobody is told.
class INavigatorImageHost {
 public:
  virtual ~INavigatorImageHost() = default;
  virtual void SetNavigatorImageList(CObject* imageList) = 0;
};

// Whether name can be a meta-model's name: one plain folder name (not empty, no "/", "\",
// ":" or NUL, not starting with "."). Names come from project files, and the name picks the
// folder whose scripts run.
bool IsValidMetaModelName(std::string_view name);

// Keeps the loaded meta-models in load order and the 30 predefined tables of built-in
// properties, which are built once by the constructor and shared by every meta-model. Owns
// both: the meta-models are deleted first (their meta types point into the tables).
class CMetaModelRegistry {
 public:
  // Builds the tables and registers the type factories of the model's own kinds; memory
  // exhaustion throws std::bad_alloc. Without an interpreter nothing can be loaded; the
  // interpreter's TDL builtins come from RegisterTdlBuiltins (model/define/), which the
  // program registers at start-up.
  explicit CMetaModelRegistry(CScriptInterpreter* interpreter = nullptr);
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

  // --- Loading

  CScriptInterpreter* GetInterpreter() const { return interpreter_; }
  // The folder that holds one folder per meta-model: the program's folder plus "MetaModels"
  // unless set otherwise.
  const std::string& GetMetaModelsFolder() const { return metaModelsFolder_; }
  void SetMetaModelsFolder(std::string folder) { metaModelsFolder_ = std::move(folder); }

  // The first loaded meta-model not marked released whose name is name byte for byte.
  CMetaModel* FindMetaModel(std::string_view name) const;
  // A loaded meta-model with one user more, or a new one loaded from its definition script
  // (created then true); null when the name is no plain folder name, the script fails, or
  // memory runs out ("Unable to create Meta-Model" shown).
  CMetaModel* CreateMetaModel(std::string_view name, bool& created);
  // Deletes every meta-model marked released, except those held while one of their menu
  // option scripts runs (they go at a later purge).
  void PurgeReleasedMetaModels();
  // Some loaded meta-model not released has this standard dialog form.
  bool OwnsStandardForm(const CObject* form) const;

  // --- The Navigator's icons. Only the meta-model of the project the Navigator shows hands
  // its image list over and takes it back, so a linked project of another meta-model loaded
  // or released meanwhile leaves the icons alone.

  void SetNavigatorImageHost(INavigatorImageHost* host) { navigatorHost_ = host; }
  INavigatorImageHost* GetNavigatorImageHost() const { return navigatorHost_; }
  // The meta-model whose image list the Navigator has; null when none.
  const CMetaModel* GetNavigatorMetaModel() const { return navigatorMetaModel_; }
  // Called by a meta-model whose last user released it.
  void MetaModelReleased(const CMetaModel& metaModel);

  // --- Type factory: one slot per kind. The model's kinds are registered by the constructor;
  // the kinds whose classes live in later layers are registered by those layers at start-up.

  void RegisterTypeFactory(int kind, MetaTypeFactory factory);
  // Null for a kind that has no class (yet).
  MetaTypeFactory GetTypeFactory(int kind) const;

 private:
  void BuildTables();
  void RegisterModelTypeFactories();
  void HandImageListToNavigator(CMetaModel& metaModel);

  CObList metaModels_;
  std::array<std::unique_ptr<CPropertyTable>, kPredefinedTableCount> tables_;
  CScriptInterpreter* interpreter_;
  std::string metaModelsFolder_;
  INavigatorImageHost* navigatorHost_ = nullptr;
  const CMetaModel* navigatorMetaModel_ = nullptr;
  // Indexed by kind number (0 to 29).
  std::array<MetaTypeFactory, 30> factories_{};
};

}  // namespace zarn
