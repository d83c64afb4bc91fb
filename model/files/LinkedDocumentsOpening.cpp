// Opening project files and creating new projects into the registry, the meta-models' start-up
// scripts, and the changes between view and edit mode that reopen a project.
#include <memory>
#include <vector>

#include "model/DocumentInstance.h"
#include "model/MetaModel.h"
#include "model/MetaModelRegistry.h"
#include "model/Relationship.h"
#include "model/files/LinkedDocuments.h"
#include "model/files/ProjectFile.h"
#include "platform/File.h"
#include "script/ScriptInterpreter.h"

namespace zarn {
namespace {

// The meta type that names a project's root: 89 when the meta-model has none of that name,
// 93 when it is no document type.
error_t FindRootType(const CMetaModel& metaModel, const std::string& name, CMetaType*& out) {
  out = metaModel.FindType(name);
  if (out == nullptr) return ERR_INVALID_META_NAME;
  if (!IsDocumentKind(out->GetKind())) {
    out = nullptr;
    return ERR_NON_ROOT_TYPE;
  }
  return ERR_NONE;
}

bool CanReadFile(const std::string& path) {
  CFile file;
  return !path.empty() && file.Open(path, CFile::modeRead | CFile::shareDenyWrite);
}

void SetReadOnly(CInstance& root, bool readOnly) {
  if (auto* document = dynamic_cast<CDocumentInstance*>(&root)) document->SetReadOnly(readOnly);
}

void SetTouched(CInstance& root) {
  if (IDocumentRole* role = root.GetDocumentRole()) role->SetTouched(true);
}

// Gives the meta-model back when an open or create fails.
class MetaModelUse {
 public:
  explicit MetaModelUse(CMetaModel& metaModel) : metaModel_(&metaModel) {}
  ~MetaModelUse() {
    if (metaModel_) metaModel_->Release();
  }
  MetaModelUse(const MetaModelUse&) = delete;
  MetaModelUse& operator=(const MetaModelUse&) = delete;
  CMetaModel& Get() const { return *metaModel_; }
  // The document keeps the use from now on.
  void Keep() { metaModel_ = nullptr; }

 private:
  CMetaModel* metaModel_;
};

}  // namespace

error_t CLinkedDocuments::AcquireMetaModel(const std::string& name, CMetaModel*& out) {
  out = nullptr;
  CMetaModelRegistry* registry = owner_ ? owner_->GetMetaModelRegistry() : nullptr;
  if (registry == nullptr) return ERR_MISSING_META_MODEL;
  // The registry refuses every name that is not one plain folder name: names come from files.
  bool created = false;
  out = registry->CreateMetaModel(name, created);
  if (out == nullptr) return ERR_MISSING_META_MODEL;
  if (created) out->GetScriptProgram().SetModel(owner_->GetScriptModel());
  return ERR_NONE;
}

void CLinkedDocuments::RunMetaModelScripts(CMetaModel& metaModel) {
  CScriptInterpreter* interpreter = metaModel.GetRegistry().GetInterpreter();
  if (interpreter == nullptr) interpreter = EventInterpreter();
  if (interpreter != nullptr) metaModel.RunStartupScripts(*interpreter);
}

error_t CLinkedDocuments::OpenDocumentFile(const CReferenceKey& key,
                                           const std::string& metaModelName, bool edit,
                                           CLinkRecord*& out, const std::string& path) {
  justRead_ = nullptr;
  out = FindForFile(key, path, true);
  if (out != nullptr) return ERR_NONE;
  CMetaModel* loaded = nullptr;
  if (const error_t failed = AcquireMetaModel(metaModelName, loaded); failed != ERR_NONE)
    return failed;
  MetaModelUse use(*loaded);
  CMetaType* rootType = nullptr;
  if (const error_t failed = FindRootType(use.Get(), key.GetRootTypeName(), rootType);
      failed != ERR_NONE) {
    return failed;
  }
  RunMetaModelScripts(use.Get());
  std::unique_ptr<CInstance> root(
      rootType->CreateInstance(nullptr, owner_ ? owner_->GetRootLink() : nullptr));
  if (root == nullptr) return ERR_CREATION;
  CFile file;
  if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite)) return ERR_CANT_OPEN_FILE;
  std::vector<COidIndex::Entry> walkOrder;
  if (const error_t failed = ReadProject(file, *root, walkOrder); failed != ERR_NONE)
    return failed;
  file.Abort();
  root->SetName(path);
  SetReadOnly(*root, !edit);
  CLinkRecord* record = AddRecord(key, root.get(), 1, true, path);
  if (record == nullptr) return ERR_CREATION;
  root.release();
  use.Keep();
  // The read's walk stands for the tree until something can change it: nothing runs before
  // the projects to load are opened.
  const std::vector<CInstance*> remote = record->ResolveReferences(walkOrder);
  if (remote.empty()) TakeAsBound(*record);
  record->SetHasFile(true);
  SetTouched(*record->GetTargetDocument());
  out = record;
  return record->AutoLoadLinkedDocuments(remote);
}

error_t CLinkedDocuments::CreateRemoteDocument(CRemoteRelationship& relationship,
                                               CLinkRecord*& out) {
  out = FindByKey(relationship.GetKey());
  if (out != nullptr) return ERR_PROJECT_NAME_IN_USE;
  CMetaModel* metaModel = nullptr;
  if (relationship.GetKind() == REMOTE_HETERO_REL) {
    const auto* hetero = dynamic_cast<const CRemoteHeteroRel*>(&relationship);
    if (const error_t failed =
            AcquireMetaModel(hetero ? hetero->GetMetaModelName() : std::string(), metaModel);
        failed != ERR_NONE) {
      return failed;
    }
  } else {
    metaModel = dynamic_cast<CMetaModel*>(relationship.GetMetaType()->GetMetaModel());
    if (metaModel == nullptr) return ERR_MISSING_META_MODEL;
    metaModel->AddUser();
  }
  MetaModelUse use(*metaModel);
  CMetaType* rootType = nullptr;
  if (const error_t failed = FindRootType(use.Get(), relationship.GetKey().GetRootTypeName(),
                                          rootType);
      failed != ERR_NONE) {
    return failed;
  }
  // Projects made here have no repository number of their own.
  relationship.SetProjectId(1);
  RunMetaModelScripts(use.Get());
  std::unique_ptr<CInstance> root(
      rootType->CreateInstance(nullptr, relationship.GetHomeDocument()));
  CLinkRecord* record = nullptr;
  if (root != nullptr) {
    SetReadOnly(*root, false);
    root->SetDocumentModified(true);
    record = AddRecord(relationship.GetKey(), root.get(), 1, true);
  }
  if (record == nullptr) {
    LinkRepository().ReleaseProject(relationship.GetKey().GetProjectId());
    return ERR_CREATION;
  }
  CInstance* document = root.release();
  use.Keep();
  relationship.SetLinkRecord(record);  // takes its reference itself
  relationship.BindTarget(document);
  SetTouched(*document);
  out = record;
  return ERR_NONE;
}

// --- Edit mode -------------------------------------------------------------------------------

error_t CLinkedDocuments::ReopenInViewMode(CLinkRecord& record, CLinkRecord*& out) {
  out = nullptr;
  CInstance* root = record.GetTargetDocument();
  if (root == nullptr) return ERR_ILLEGAL_INSTANCE;
  // The file the project came from or went to, not its root's name: a rename not saved is one
  // of the changes that the reopen drops. Released first, a project whose file cannot be read
  // would be lost.
  const std::string path = record.GetFile();
  if (!CanReadFile(path)) return ERR_CANT_OPEN_FILE;
  // The record goes with the release: only copies are used from here on.
  const CReferenceKey key = record.GetKey();
  const std::string metaModelName = root->GetMetaType()->GetMetaModel()->GetName();
  CRemoteHeteroRel* link = owner_ ? owner_->GetRootLink() : nullptr;
  const bool entry = link != nullptr && link->GetTargetRecord() == &record;
  ReleaseDocument(root);
  const error_t result = OpenDocumentFile(key, metaModelName, false, out, path);
  // The entry link is named as the project was when it was made or first read, not after
  // the file it was saved to since.
  if (result == ERR_NONE && out != nullptr && entry && link->GetTargetRecord() == nullptr) {
    link->SetLinkRecord(out);
    link->ResolveInRecord();
  }
  ResolveAll();
  return result;
}

error_t CLinkedDocuments::UpgradeToEdit(CLinkRecord& record, bool& done) {
  done = false;
  CInstance* root = record.GetTargetDocument();
  if (root == nullptr) return ERR_ILLEGAL_INSTANCE;
  bool readOnly = false;
  bool newerOnServer = false;
  if (const error_t failed = LinkRepository().OpenForEdit(record, readOnly, newerOnServer);
      failed != ERR_NONE) {
    return failed;
  }
  if (readOnly) return ERR_NONE;
  if (!newerOnServer) {
    SetReadOnly(*root, false);
    root->SetDocumentModified(false);
    done = true;
    return ERR_NONE;
  }
  const CReferenceKey key = record.GetKey();
  bool cancelled = false;
  bool declined = false;
  const error_t asked =
      owner_ ? owner_->ConfirmSaveBefore(*root, "upgrading to edit ?", cancelled, declined)
             : ERR_NONE;
  if (asked != ERR_NONE || cancelled) {
    LinkRepository().ReturnEditLock(key);
    return asked;
  }
  CLinkRecord* reopened = nullptr;
  const error_t result = ReopenInViewMode(record, reopened);
  if (result != ERR_NONE || reopened == nullptr || reopened->GetTargetDocument() == nullptr) {
    LinkRepository().ReturnEditLock(key);
    return result != ERR_NONE ? result : ERR_CREATION;
  }
  SetReadOnly(*reopened->GetTargetDocument(), false);
  reopened->GetTargetDocument()->SetDocumentModified(false);
  done = true;
  return ERR_NONE;
}

error_t CLinkedDocuments::DowngradeToView(CLinkRecord& record, bool& done) {
  done = false;
  CInstance* root = record.GetTargetDocument();
  if (root == nullptr) return ERR_ILLEGAL_INSTANCE;
  bool cancelled = false;
  bool declined = false;
  const error_t asked =
      owner_ ? owner_->ConfirmSaveBefore(*root, "downgrading to view ?", cancelled, declined)
             : ERR_NONE;
  if (asked != ERR_NONE || cancelled) return asked;
  // Dropping the changes reads the file again: while it cannot be read the project stays as
  // it is, editable and changed.
  if (declined && !CanReadFile(record.GetFile())) return ERR_CANT_OPEN_FILE;
  const CReferenceKey key = record.GetKey();
  LinkRepository().ReturnEditLock(key);
  SetReadOnly(*root, true);
  root->SetDocumentModified(false);
  // The views and forms are told of the change of mode.
  done = true;
  if (!declined) return ERR_NONE;
  // Unsaved changes are dropped: the project comes back as its file has it.
  CLinkRecord* reopened = nullptr;
  return ReopenInViewMode(record, reopened);
}

}  // namespace zarn
