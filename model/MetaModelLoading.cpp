// Loading meta-models: the registry's look-up by name, the load of a definition script into a
// new meta-model, its users, the purge of released ones and the Navigator's icons.
#include <memory>
#include <new>

#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "platform/ProgramFolder.h"
#include "platform/UserInterface.h"
#include "script/ScriptInterpreter.h"

namespace zarn {
namespace {

// The start-up project's meta-model has no files: only its built-in types.
constexpr char kStartupDefinition[] = "VAR OID tmp;\nBEGIN\nEND;\n";

void ShowCannotCreate() {
  AppMessageBox("Unable to create Meta-Model", MB_ICONEXCLAMATION | MB_OK, BoxOwner::MainWindow);
}

}  // namespace

// The name becomes one path component, so anything that could lead out of the meta-models folder
// fails: ".." by its first character, "a/b" and "C:x" inside the loop. A dot further in is
// allowed, as in "a.b".
bool IsValidMetaModelName(std::string_view name) {
  if (name.empty() || name.front() == '.') return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  }
  return true;
}

CMetaModel* CMetaModelRegistry::FindMetaModel(std::string_view name) const {
  for (POSITION position = metaModels_.GetHeadPosition(); position != nullptr;) {
    auto* metaModel = static_cast<CMetaModel*>(metaModels_.GetNext(position));
    // A released meta-model stays in the list until a purge deletes it. Skipping it lets the same
    // name be loaded afresh beside the old entry.
    if (!metaModel->IsReleased() && metaModel->GetName() == name) return metaModel;
  }
  return nullptr;
}

CMetaModel* CMetaModelRegistry::CreateMetaModel(std::string_view name, bool& created) {
  created = false;
  if (!IsValidMetaModelName(name) || interpreter_ == nullptr) return nullptr;
  // An already loaded meta-model is shared: it gains a user, its definition script does not run
  // again, and created stays false.
  if (CMetaModel* loaded = FindMetaModel(name)) {
    loaded->AddUser();
    return loaded;
  }
  std::unique_ptr<CMetaModel> metaModel;
  std::unique_ptr<CScriptProgram> definition;
  try {
    metaModel = std::make_unique<CMetaModel>(std::string(name), *this, interpreter_);
    definition = std::make_unique<CScriptProgram>();
  } catch (const std::bad_alloc&) {
    ShowCannotCreate();
    return nullptr;
  }
  // TDL mode: the definition builtins act on the new meta-model.
  definition->SetMetaModel(metaModel.get());
  int result = 0;
  if (name == CMetaModel::kStartupName) {
    result = interpreter_->RunScript(kStartupDefinition, "__Startup", *definition, false);
  } else {
    const std::string path = JoinPath(metaModel->GetFolder(), "Def.tdl.enc");
    result = interpreter_->RunScriptFile(path.c_str(), *definition, false);
  }
  // The definition run's globals do not survive it.
  definition.reset();
  // A failed definition is dropped before it was ever listed, so no look-up can find a half-built
  // meta-model; the unique_ptr deletes it.
  if (result != 0) return nullptr;
  // The list keeps a plain pointer, so ownership is given up only once the append has succeeded.
  // Until then each early return still frees the meta-model.
  if (AddTailNoThrow(metaModels_, metaModel.get()) == nullptr) {
    ShowCannotCreate();
    return nullptr;
  }
  created = true;
  CMetaModel* loaded = metaModel.release();
  HandImageListToNavigator(*loaded);
  loaded->AddUser();
  return loaded;
}

void CMetaModelRegistry::HandImageListToNavigator(CMetaModel& metaModel) {
  // A project the Navigator shows keeps its icons while linked projects come and go.
  if (navigatorMetaModel_ != nullptr) return;
  navigatorMetaModel_ = &metaModel;
  if (navigatorHost_ != nullptr) navigatorHost_->SetNavigatorImageList(metaModel.GetImageList());
}

void CMetaModelRegistry::MetaModelReleased(const CMetaModel& metaModel) {
  // Compared by address: releasing any other meta-model leaves the icons as they are. Clearing the
  // pointer is what lets HandImageListToNavigator accept a new one.
  if (navigatorMetaModel_ != &metaModel) return;
  navigatorMetaModel_ = nullptr;
  if (navigatorHost_ != nullptr) navigatorHost_->SetNavigatorImageList(nullptr);
}

void CMetaModelRegistry::PurgeReleasedMetaModels() {
  for (POSITION position = metaModels_.GetHeadPosition(); position != nullptr;) {
    const POSITION current = position;
    // GetNext moves position on before the entry is removed, so the walk continues from a node
    // that still exists.
    auto* metaModel = static_cast<CMetaModel*>(metaModels_.GetNext(position));
    if (!metaModel->IsReleased() || metaModel->IsHeld()) continue;
    metaModels_.RemoveAt(current);
    delete metaModel;
  }
}

// OnInit runs once per meta-model, OnLoad on every call and always after it. The done mark is set
// whatever OnInit returned, so a failing script is not tried again.
void CMetaModel::RunStartupScripts(CScriptInterpreter& interpreter) {
  if (GetName() == kStartupName) return;
  if (!IsOnInitDone()) {
    const std::string onInit = JoinPath(GetFolder(), "OnInit.tml.enc");
    interpreter.RunScriptFile(onInit.c_str(), GetScriptProgram(), true);
    SetOnInitDone();
  }
  const std::string onLoad = JoinPath(GetFolder(), "OnLoad.tml.enc");
  interpreter.RunScriptFile(onLoad.c_str(), GetScriptProgram(), true);
}

bool CMetaModelRegistry::OwnsStandardForm(const CObject* form) const {
  for (POSITION position = metaModels_.GetHeadPosition(); position != nullptr;) {
    auto* metaModel = static_cast<CMetaModel*>(metaModels_.GetNext(position));
    // Forms of released meta-models do not count, even while those still wait in the list for a
    // purge.
    if (!metaModel->IsReleased() && metaModel->HasStandardForm(form)) return true;
  }
  return false;
}

}  // namespace zarn
