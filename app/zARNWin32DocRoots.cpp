// The operations on loaded project roots (save, close, delete, permissions, edit mode),
// making, linking and opening sub-projects, and the consumer of the script message server's
// queue.
#include "app/zARNWin32Doc.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/Relationship.h"
#include "platform/UserInterface.h"

namespace zarn {

// --- Loaded project roots --------------------------------------------------------------------

error_t CzARNWin32Doc::SaveProjectRoot(CInstance* root) {
  // FindRootRecord stands before each operation on a root here: it turns the handle into its
  // record, or refuses an unknown or non-root instance before the store is asked to do anything.
  CLinkRecord* record = nullptr;
  if (const error_t failed = FindRootRecord(root, record); failed != ERR_NONE) return failed;
  return store_.SaveDocument(*record);
}

// Releases without a save question; a caller that wants one has to go through ConfirmSaveBefore
// first.
error_t CzARNWin32Doc::CloseProjectRoot(CInstance* root) {
  CLinkRecord* record = nullptr;
  if (const error_t failed = FindRootRecord(root, record); failed != ERR_NONE) return failed;
  return store_.ReleaseDocument(root);
}

error_t CzARNWin32Doc::DeleteProjectRoot(CInstance* root) {
  CLinkRecord* record = nullptr;
  if (const error_t failed = FindRootRecord(root, record); failed != ERR_NONE) return failed;
  return store_.DeleteDocument(*record);
}

error_t CzARNWin32Doc::ChangeRootPermissions(CInstance* root) {
  CLinkRecord* record = nullptr;
  if (const error_t failed = FindRootRecord(root, record); failed != ERR_NONE) return failed;
  return ChangeRepositoryPermissions(*record);
}

// Asking for the mode the project is already in is an error, not a silent success. newRoot is
// filled only on the way to edit mode; after a downgrade it stays null even though the call
// succeeded.
error_t CzARNWin32Doc::SetProjectMode(CInstance* root, bool edit, CInstance*& newRoot) {
  CWaitCursorScope wait;
  newRoot = nullptr;
  CLinkRecord* record = nullptr;
  if (const error_t failed = FindRootRecord(root, record); failed != ERR_NONE) return failed;
  // An upgrade may reopen the project under a record of its own: only its key and its file
  // stay.
  const CReferenceKey key = record->GetKey();
  const std::string file = record->GetFile();
  bool done = false;
  if (!edit) {
    if (record->IsDocumentReadOnly()) return ERR_DOWNGRADE_FAIL;
    return DowngradeToView(record, done);
  }
  if (!record->IsDocumentReadOnly()) return ERR_UPGRADE_FAIL;
  if (const error_t failed = UpgradeToEdit(record, done); failed != ERR_NONE) return failed;
  // The record found at the start may be gone by now, so the root is looked up afresh by key and
  // file. newRoot stays null when no record matches.
  if (CLinkRecord* current = store_.FindForFile(key, file)) newRoot = current->GetTargetDocument();
  return ERR_NONE;
}

// ERR_NONE alone does not mean that the mode changed: done tells that. With done false no hint is
// sent.
error_t CzARNWin32Doc::UpgradeToEdit(CLinkRecord* record, bool& done) {
  done = false;
  if (record == nullptr) return ERR_ILLEGAL_INSTANCE;
  // Copied before the store runs, because the record may not outlive the switch and the look-up
  // below needs both values.
  const CReferenceKey key = record->GetKey();
  const std::string file = record->GetFile();
  const error_t result = store_.UpgradeToEdit(*record, done);
  if (result != ERR_NONE || !done) return result;
  CLinkRecord* current = store_.FindForFile(key, file);
  // The hint carries the root that is current after the switch, or null when the look-up finds no
  // record.
  BroadcastHint(nullptr, HINT_MODE_CHANGED, current ? current->GetTargetDocument() : nullptr);
  return ERR_NONE;
}

// The counterpart of UpgradeToEdit with the same contract: the record must not be used after the
// store's call, and the hint goes out only when done is true.
error_t CzARNWin32Doc::DowngradeToView(CLinkRecord* record, bool& done) {
  done = false;
  if (record == nullptr) return ERR_ILLEGAL_INSTANCE;
  const CReferenceKey key = record->GetKey();
  const std::string file = record->GetFile();
  const error_t result = store_.DowngradeToView(*record, done);
  if (result != ERR_NONE || !done) return result;
  CLinkRecord* current = store_.FindForFile(key, file);
  BroadcastHint(nullptr, HINT_MODE_CHANGED, current ? current->GetTargetDocument() : nullptr);
  return ERR_NONE;
}

// A null record answers false. With modifiedOnly true, as ConfirmSaveBefore passes it, documents
// without changes do not count.
bool CzARNWin32Doc::HasEditableLinkedDocument(CLinkRecord* record, bool modifiedOnly) {
  return record != nullptr && store_.ReachesEditableFrom(*record, modifiedOnly);
}

// --- Sub-projects ----------------------------------------------------------------------------

error_t CzARNWin32Doc::CheckSubProjectParent(CInstance* parent) const {
  // The root link itself is no parent for a sub-project. The pointer comparison and the validation
  // come before the read-only test, which has to read the instance.
  if (parent == rootLink_.get() || ValidateAttachableInstance(store_, parent, 255) != ERR_NONE)
    return ERR_INVALID_PARENT;
  return parent->IsDocumentReadOnly() ? ERR_PERMISSION_DENIED : ERR_NONE;
}

error_t CzARNWin32Doc::CreateSubProject(CInstance* parent, const char* projectName,
                                        const char* metaModelName, const char* rootTypeName,
                                        CInstance*& out) {
  out = nullptr;
  // Only an invalid parent ends the call here. A read-only one is reported after the name check,
  // so an empty name under a read-only parent answers ERR_PROJECT_NAME_INVALID.
  if (const error_t failed = CheckSubProjectParent(parent); failed == ERR_INVALID_PARENT)
    return failed;
  if (projectName == nullptr || *projectName == '\0') return ERR_PROJECT_NAME_INVALID;
  if (parent->IsDocumentReadOnly()) return ERR_PERMISSION_DENIED;
  // Without a metamodel name the sub-project takes that of its parent, which leads to a
  // REMOTE_HOMO_REL below.
  const std::string metaModel = metaModelName != nullptr
                                    ? std::string(metaModelName)
                                    : parent->GetMetaType()->GetMetaModel()->GetName();
  return MakeSubProject(parent, projectName, metaModel, rootTypeName ? rootTypeName : "", out);
}

error_t CzARNWin32Doc::MakeProjectRelationship(CInstance* parent, const std::string& projectName,
                                               const std::string& metaModelName,
                                               std::uint32_t version,
                                               const std::string& rootTypeName,
                                               CRemoteRelationship*& out) {
  out = nullptr;
  // A project of the parent's own metamodel needs no metamodel name on its link; any other gets
  // the type that stores one. LoadSubProject reads the name back by the same distinction.
  const char* typeName = StrEqual(metaModelName, parent->GetMetaType()->GetMetaModel()->GetName())
                             ? "REMOTE_HOMO_REL"
                             : "REMOTE_HETERO_REL";
  CInstance* made = nullptr;
  if (const error_t failed = CreateInstance(typeName, parent, made, true, false);
      failed != ERR_NONE) {
    return failed;
  }
  // The creation event may have deleted it.
  auto* relationship = dynamic_cast<CRemoteRelationship*>(made);
  if (!CInstance::IsValidPointer(made) || made->IsDeleted() || relationship == nullptr)
    return ERR_CREATION;
  relationship->SetName(projectName);
  relationship->SetRemoteTarget(version, rootTypeName);
  if (auto* hetero = dynamic_cast<CRemoteHeteroRel*>(relationship);
      hetero != nullptr && made->GetKind() == REMOTE_HETERO_REL) {
    hetero->SetMetaModelName(metaModelName);
  }
  out = relationship;
  return ERR_NONE;
}

// Makes the link first and then the document behind it, with its properties and help instance.
// Each step runs only if those before it succeeded, and a failure discards the link, so the parent
// does not keep a link to a half-made project.
error_t CzARNWin32Doc::MakeSubProject(CInstance* parent, const std::string& projectName,
                                      const std::string& metaModelName,
                                      const std::string& rootTypeName, CInstance*& out) {
  out = nullptr;
  CRemoteRelationship* relationship = nullptr;
  if (const error_t failed =
          MakeProjectRelationship(parent, projectName, metaModelName, 0, rootTypeName, relationship);
      failed != ERR_NONE) {
    return failed;
  }
  CLinkRecord* record = nullptr;
  error_t result = store_.CreateRemoteDocument(*relationship, record);
  CInstance* root = result == ERR_NONE ? relationship->GetLinkedDocument() : nullptr;
  // Success without a linked document counts as a failure, because the next steps use root.
  if (result == ERR_NONE && root == nullptr) result = ERR_CREATION;
  if (result == ERR_NONE) result = root->CreatePropertyInstances();
  CInstance* help = nullptr;
  if (result == ERR_NONE) result = CreateHelpInstance(root, help);
  if (result != ERR_NONE) {
    DiscardRelationship(relationship);
    return result;
  }
  out = root;
  // Fired last, so the script finds properties and help in place, and not at all for a project
  // that failed.
  root->FireEvent(root->GetMetaType()->GetOnCreate());
  return ERR_NONE;
}

error_t CzARNWin32Doc::CreateSubProjectViaDialog(CInstance* parent, const char* typeFilter,
                                                 CInstance*& out) {
  out = nullptr;
  if (const error_t failed = CheckSubProjectParent(parent); failed != ERR_NONE) return failed;
  const std::string filter = typeFilter ? typeFilter : "";
  // A failed creation shows its error and opens the chooser again with empty fields. The loop ends
  // when a project is made, when the user cancels, or when the parent no longer qualifies.
  // Cancelling returns ERR_NONE, so only a null out tells it from success.
  for (;;) {
    std::string name;
    std::string metaModelName;
    std::string rootTypeName;
    if (!ProjectChooser().ChooseNewProject(name, metaModelName, rootTypeName, filter))
      return ERR_NONE;
    // The chooser's dialog runs a loop: the parent may have gone meanwhile.
    if (const error_t failed = CheckSubProjectParent(parent); failed != ERR_NONE) return failed;
    const error_t result = MakeSubProject(parent, name, metaModelName, rootTypeName, out);
    if (result == ERR_NONE) return ERR_NONE;
    ShowErrorWithMessage(result, kSubProjectFailure);
  }
}

// Makes only the link: no document is opened, and out is the relationship, not a project root.
// Cancelling the chooser returns ERR_NONE with out null.
error_t CzARNWin32Doc::CreateLinkToProject(CInstance* parent, CInstance*& out) {
  out = nullptr;
  if (const error_t failed = CheckSubProjectParent(parent); failed != ERR_NONE) return failed;
  std::uint32_t projectId = 0;
  std::uint32_t version = 0;
  std::string name;
  std::string metaModelName;
  std::string rootTypeName;
  if (!ProjectChooser().ChooseProjectToLink(projectId, name, metaModelName, rootTypeName,
                                            version)) {
    return ERR_NONE;
  }
  // Checked a second time because the parent may have been deleted or made read-only while the
  // chooser was open.
  if (const error_t failed = CheckSubProjectParent(parent); failed != ERR_NONE) return failed;
  CRemoteRelationship* relationship = nullptr;
  if (const error_t failed =
          MakeProjectRelationship(parent, name, metaModelName, version, rootTypeName, relationship);
      failed != ERR_NONE) {
    return failed;
  }
  relationship->SetProjectId(projectId);
  // A project's root has oid 1; the pointer waits until the project is opened.
  relationship->SetTargetOid(1);
  out = relationship;
  return ERR_NONE;
}

error_t CzARNWin32Doc::OpenSubProject(CInstance* relationship, CInstance*& root,
                                      bool inheritMode, bool edit) {
  root = nullptr;
  // The document's own root link skips these checks and keeps the mode the caller asked for,
  // whatever inheritMode says.
  if (relationship != rootLink_.get()) {
    if (ValidateInstance(store_, relationship, 255) != ERR_NONE ||
        !IsRemoteRelationshipKind(relationship->GetKind())) {
      return ERR_INVALID_FOREIGN_LINK;
    }
    const auto* remote = dynamic_cast<const CRemoteRelationship*>(relationship);
    if (remote == nullptr) return ERR_INVALID_FOREIGN_LINK;
    if (remote->GetTargetRecord() != nullptr) return ERR_PROJECT_ALREADY_OPEN;
    // The inherited mode is that of the document holding the link: a sub-project opened from a
    // read-only one is opened read-only too, and edit is overridden.
    if (inheritMode) edit = !relationship->IsDocumentReadOnly();
  }
  return LoadSubProject(relationship, root, edit);
}

// Serves both the root link, from LoadProject, and links to sub-projects. The store finds the
// project by the link's key. ERR_NONE with a null root is possible; LoadProject reports that as
// not found.
error_t CzARNWin32Doc::LoadSubProject(CInstance* relationship, CInstance*& root, bool edit) {
  CWaitCursorScope wait;
  root = nullptr;
  auto* remote = dynamic_cast<CRemoteRelationship*>(relationship);
  if (remote == nullptr) return ERR_INVALID_FOREIGN_LINK;
  std::string metaModelName;
  if (const auto* hetero = dynamic_cast<const CRemoteHeteroRel*>(remote);
      hetero != nullptr && remote->GetKind() == REMOTE_HETERO_REL) {
    metaModelName = hetero->GetMetaModelName();
  } else {
    metaModelName = remote->GetMetaType()->GetMetaModel()->GetName();
  }
  CLinkRecord* record = nullptr;
  const error_t result = store_.OpenDocumentFile(remote->GetKey(), metaModelName, edit, record,
                                                 remote->GetName());
  store_.ResolveAll();
  // Opening may have deleted the link, so the pointer is checked before anything is read through
  // it.
  if (result == ERR_NONE && CInstance::IsValidPointer(remote) &&
      remote->GetTargetRecord() != nullptr) {
    root = remote->GetLinkedDocument();
  }
  return result;
}

error_t CzARNWin32Doc::OpenLinkedProject(CInstance& relationship) {
  CInstance* root = nullptr;
  // The false for edit has no effect on a link inside a project, since inheritMode takes the mode
  // from its document.
  return OpenSubProject(&relationship, root, true, false);
}

// --- The script message server ---------------------------------------------------------------

error_t CzARNWin32Doc::StartRemoteCommands(const char* port) {
  return server_->Start(port) ? ERR_NONE : ERR_REMOTE_OPEN_FAILED;
}

void CzARNWin32Doc::StopRemoteCommands() { server_->Stop(); }

void CzARNWin32Doc::ProcessServerMessages() {
  // The texts run one after another in queue order: an announcement that a box of a running
  // text lets through leaves the next ones to this loop, which takes them when the box closes.
  if (processingServerMessages_) return;
  // The destructor lowers the flag on every way out, even by an exception; a flag left up would
  // block all later messages.
  struct Running {
    bool& flag;
    explicit Running(bool& running) : flag(running) { flag = true; }
    ~Running() { flag = false; }
  } running(processingServerMessages_);
  // A text may stop the server or close the project: both are looked at again before each.
  // Another program sent them: the system asks nobody on their behalf.
  CUnattendedScope unattended;
  std::string text;
  // The order matters: a text is taken from the queue only once there is a root to run it on and a
  // listening server. With PopMessage first, a text could be removed and then lost.
  while (GetProjectRoot() != nullptr && server_->IsListening() && server_->PopMessage(text))
    GetProjectRoot()->FireEvent(text);
}

void CzARNWin32Doc::BroadcastRootDeleted(CInstance& root) {
  NotifyInstanceDeleted(&root);
  // The root link lets go of its record before the project root closes, and keeps it while
  // a linked project closes or an undo puts a restored root in place: without a project root
  // the server's texts would queue with nothing to run them on.
  if (rootLink_ != nullptr && rootLink_->GetTargetRecord() == nullptr) server_->Stop();
}

}  // namespace zarn
