// The document side of the project lifecycle: new, load and import, closing with its save
// question, mailing, and the help instance.
#include <cstddef>
#include <new>
#include <string>
#include <vector>

#include "app/MessageLines.h"
#include "app/zARNWin32Doc.h"
#include "model/Instance.h"
#include "model/MetaModel.h"
#include "model/Relationship.h"
#include "model/files/ProjectFile.h"
#include "model/files/XmlProject.h"
#include "platform/Archive.h"
#include "platform/DesktopText.h"
#include "platform/Mailer.h"
#include "platform/TemporaryFolder.h"
#include "platform/UserInterface.h"

namespace zarn {
namespace {

// Takes a project through its life in one document: created, loaded or imported, then closed after
// a save question, or mailed as an attachment. rootLink_ is the shared state: MakeRootLink builds
// it, the store then creates or opens the root document behind it, and DiscardRootLink takes it
// down when a later step fails. rootMetaModelHeld_ becomes true only at the end of a successful
// start, so that ReleaseRootMetaModel gives the use back once while CloseProject runs. Mailing
// borrows the document's path and modified flag, and Serialize writes only during that time.
constexpr std::string_view kProjectSuffix = ".zarn";

// The size test comes first because the subtraction is unsigned: a text shorter than the suffix
// would otherwise wrap round to a huge offset.
bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The most characters of a name the save question shows whole; a script may give a root
// any length of name, which would run off the box.
constexpr std::size_t kLongestQuestionName = 60;

// name, or, when longer than the question shows, its start and end around an ellipsis, as
// many characters as the question shows. A UTF-8 name is cut between characters and takes
// the UTF-8 ellipsis; any other is read one byte a character and takes the Windows-1252 one.
std::string QuestionName(const std::string& name) {
  const bool utf8 = IsValidUtf8(name);
  std::vector<std::size_t> starts;  // of each character
  for (std::size_t at = 0; at < name.size(); ++at) {
    // In UTF-8 a byte of the form 10xxxxxx continues a character, so it starts none: the two bytes
    // C3 A9 add one entry. Without valid UTF-8 each byte counts as a character.
    if (!utf8 || (static_cast<unsigned char>(name[at]) & 0xC0) != 0x80) starts.push_back(at);
  }
  if (starts.size() <= kLongestQuestionName) return name;
  // With a limit of 60 the head gets 29 characters and the tail 30; the ellipsis is the sixtieth.
  const std::size_t head = (kLongestQuestionName - 1) / 2;
  const std::size_t tail = kLongestQuestionName - 1 - head;
  // The entries of starts are byte offsets, so both cuts fall on a character's first byte. A name
  // of 70 ASCII letters keeps bytes 0 to 28 and 40 to 69.
  return name.substr(0, starts[head]) + (utf8 ? "\xE2\x80\xA6" : "\x85") +
         name.substr(starts[starts.size() - tail]);
}

}  // namespace

// --- The entry link --------------------------------------------------------------------------

error_t CzARNWin32Doc::MakeRootLink(CMetaModel& metaModel, const char* projectName) {
  // The former link and the metamodel flag go first, so a failure below leaves no link at all and
  // the callers can return at once without discarding anything.
  rootLink_.reset();
  rootMetaModelHeld_ = false;
  try {
    rootLink_ = std::make_unique<CRemoteHeteroRel>(metaModel.GetRootLinkType(), nullptr, this);
    rootLink_->SetName(projectName ? projectName : "");
    rootLink_->SetMetaModelName(metaModel.GetName());
  } catch (const std::bad_alloc&) {
    rootLink_.reset();
    return ERR_CREATION;
  } catch (const CzARNPLError&) {
    rootLink_.reset();
    return ERR_CREATION;
  }
  return ERR_NONE;
}

// Undoes a start that failed after MakeRootLink. A root that was loaded is released while the link
// still stands; then the link lets go of its record and is destroyed. Without a link it does
// nothing, so a second call is harmless.
void CzARNWin32Doc::DiscardRootLink() {
  if (rootLink_ == nullptr) return;
  if (CInstance* root = GetProjectRoot()) store_.ReleaseDocument(root);
  rootLink_->DetachLinkRecord();
  rootLink_.reset();
}

// --- New, load and import --------------------------------------------------------------------

error_t CzARNWin32Doc::InitNewProject(const char* projectName, CMetaModel* metaModel,
                                      const char* rootTypeName, int, bool withHelp) {
  if (metaModel == nullptr || !OnNewDocument()) return ERR_CREATION;
  if (const error_t failed = MakeRootLink(*metaModel, projectName); failed != ERR_NONE)
    return failed;
  rootLink_->SetRemoteTarget(0, rootTypeName ? rootTypeName : "");
  undo_.Clear();
  commandView_ = nullptr;
  CLinkRecord* record = nullptr;
  error_t result = store_.CreateRemoteDocument(*rootLink_, record);
  // A 193 answers with the record of another project: this one holds none.
  if (result != ERR_NONE || record == nullptr || GetProjectRoot() == nullptr) {
    DiscardRootLink();
    // The store's own error wins; ERR_CREATION stands for the case where it reported success but
    // left no record or no root.
    return result != ERR_NONE ? result : ERR_CREATION;
  }
  CInstance* root = GetProjectRoot();
  root->SetName(projectName ? projectName : "");
  if (withHelp) {
    // Properties and the help instance are made before the creation event, so a script run by that
    // event finds them. ImportProject passes withHelp as false and gets none of this, as its
    // content comes from the stream.
    result = root->CreatePropertyInstances();
    CInstance* help = nullptr;
    if (result == ERR_NONE) result = CreateHelpInstance(root, help);
    root->FireEvent(root->GetMetaType()->GetOnCreate());
    // The event's script may have deleted the root, so the root is validated again before it is
    // touched.
    if (ValidateInstance(store_, root, 255) == ERR_NONE) root->SetDocumentModified(false);
    if (result != ERR_NONE) {
      DiscardRootLink();
      return result;
    }
  }
  SetModifiedFlag(false);
  SetPathName(projectName ? projectName : "", false);
  // Set only here, past the last failing step: a project that did not start has no metamodel use
  // to give back.
  rootMetaModelHeld_ = true;
  return ERR_NONE;
}

error_t CzARNWin32Doc::LoadProject(std::uint32_t projectId, const char* projectName,
                                   CMetaModel* metaModel, const char* rootTypeName,
                                   std::uint32_t version, bool edit, bool& notFound) {
  notFound = false;
  // The old contents go before the argument is checked, so even a load refused for a null
  // metamodel leaves the document empty.
  DeleteContents();
  if (metaModel == nullptr) return ERR_CREATION;
  if (const error_t failed = MakeRootLink(*metaModel, projectName); failed != ERR_NONE)
    return failed;
  rootLink_->SetRemoteTarget(version, rootTypeName ? rootTypeName : "");
  rootLink_->SetProjectId(projectId);
  rootLink_->SetTargetOid(1);
  undo_.Clear();
  commandView_ = nullptr;
  CInstance* root = nullptr;
  const error_t result = LoadSubProject(rootLink_.get(), root, edit);
  if (result == ERR_NONE && root != nullptr) {
    SetModifiedFlag(false);
    SetPathName(projectName ? projectName : "", true);
    rootMetaModelHeld_ = true;
    return ERR_NONE;
  }
  DiscardRootLink();
  // The store reported no error, yet no root came back. The result is then ERR_NONE with notFound
  // true, so a caller must look at both before it uses the project.
  if (result == ERR_NONE) notFound = true;
  return result;
}

error_t CzARNWin32Doc::ImportProject(CXmlStream& stream, const char* projectName,
                                     CMetaModel* metaModel, const char* rootTypeName,
                                     int ignoredFlag) {
  if (const error_t failed =
          InitNewProject(projectName, metaModel, rootTypeName, ignoredFlag, false);
      failed != ERR_NONE) {
    return failed;
  }
  // InitNewProject has just set this flag, but the import can still fail. It stays false until the
  // content is read, so the failing path ends as a failed InitNewProject does.
  rootMetaModelHeld_ = false;
  auto* record = dynamic_cast<CLinkRecord*>(rootLink_->GetTargetRecord());
  const error_t result =
      record ? ReadProjectXmlRoot(stream, *record) : static_cast<error_t>(ERR_ILLEGAL_INSTANCE);
  // A null record gives ERR_ILLEGAL_INSTANCE above, so the branch for success can use record
  // without a test of its own.
  if (result != ERR_NONE)
    LinkRepository().ReleaseProject(rootLink_->GetKey().GetProjectId());
  else
    record->ResolveReferences();
  // Clearing after the read keeps the import itself from being undone step by step.
  undo_.Clear();
  commandView_ = nullptr;
  store_.ResolveAll();
  if (result != ERR_NONE) {
    DiscardRootLink();
    return result;
  }
  rootMetaModelHeld_ = true;
  return ERR_NONE;
}

// --- Closing ---------------------------------------------------------------------------------

void CzARNWin32Doc::ClearWindowsAfterRelease() {
  DropClosedForms();
  DocumentNavigator().SetRoot(nullptr);
  ClearMessageLines();
  undo_.Clear();
}

// Relies on rootLink_ to reach the metamodel, so it has to run before the link is reset. The flag
// falls before the release, and a call without a held use returns early.
void CzARNWin32Doc::ReleaseRootMetaModel() {
  // A second close must not give back a use the first one gave back already.
  if (!rootMetaModelHeld_ || rootLink_ == nullptr) return;
  rootMetaModelHeld_ = false;
  if (auto* metaModel = dynamic_cast<CMetaModel*>(rootLink_->GetMetaType()->GetMetaModel()))
    metaModel->Release();
}

// Returns true once the project is closed and the message server stopped. It returns false while a
// placement or script is in progress, when the user cancels, and when saving or releasing fails.
// An answer of No goes on like a finished save: declined is not looked at here.
bool CzARNWin32Doc::CloseProject() {
  // A placement's loop holds the diagram, its view and the new instance's parent; a waiting
  // script holds what it returns to.
  if (placing_ || IsScriptWaiting()) return false;
  PurgeDeletedInstances();
  if (rootLink_) {
    CInstance* root = GetProjectRoot();
    if (root != nullptr && rootLink_->GetTargetRecord() != nullptr) {
      bool cancelled = false;
      bool declined = false;
      if (const error_t failed = ConfirmSaveBefore(root, kClosingAction, cancelled, declined);
          failed != ERR_NONE) {
        ShowErrorWithMessage(failed, kSaveAndCloseFailure);
        return false;
      }
      if (cancelled) return false;
      const error_t released = store_.ReleaseDocument(root);
      // The windows are cleared even when the release failed, before the error box appears.
      ClearWindowsAfterRelease();
      if (released != ERR_NONE) {
        ShowErrorWithMessage(released, kCloseFailure);
        return false;
      }
    } else {
      ClearWindowsAfterRelease();
    }
    // Reached only when the release succeeded or there was no root to release; after a failed one
    // the use stays held for the next attempt to close.
    ReleaseRootMetaModel();
  }
  PurgeDeletedInstances();
  server_->Stop();
  commandView_ = nullptr;
  return true;
}

error_t CzARNWin32Doc::FindRootRecord(CInstance* root, CLinkRecord*& record) const {
  // The look-up compares pointers only, so a stale handle is never read.
  record = store_.FindByTarget(root);
  if (record == nullptr) return ERR_ILLEGAL_INSTANCE;
  // The root is read only after the look-up has found it. A known instance that is no top-level
  // document sets record back to null, so record is non-null exactly when the answer is ERR_NONE.
  if (!root->IsTopLevelDocument()) {
    record = nullptr;
    return ERR_NON_ROOT_TYPE;
  }
  return ERR_NONE;
}

// ERR_NONE covers three outcomes, told apart by the flags: cancelled means stop, declined means go
// on unsaved, and neither means that nothing needed saving or the save succeeded. An error comes
// from the record look-up or from the save.
error_t CzARNWin32Doc::ConfirmSaveBefore(CInstance* rootDocument, const char* action,
                                         bool& cancelled, bool& declined) {
  cancelled = false;
  declined = false;
  CLinkRecord* record = nullptr;
  if (const error_t failed = FindRootRecord(rootDocument, record); failed != ERR_NONE)
    return failed;
  // An unmodified root still leads to the question when an editable, modified document can be
  // reached through its links.
  if (!rootDocument->IsDocumentModified() && !HasEditableLinkedDocument(record, true))
    return ERR_NONE;
  std::string question = "Save";
  // A read-only root is not named, and the question then runs straight from "Save" to "before".
  if (!rootDocument->IsDocumentReadOnly()) question += " '" + QuestionName(rootDocument->GetName()) + "'";
  question += " before ";
  question += action ? action : "";
  switch (UserInterface().MessageBox(question, "Confirm", MB_YESNOCANCEL | MB_ICONQUESTION,
                                     BoxOwner::MainWindow)) {
    case IDCANCEL:
      cancelled = true;
      return ERR_NONE;
    case IDYES:
      return store_.SaveDocument(*record);
    default:
      declined = true;
      return ERR_NONE;
  }
}

// Forgets the link and the metamodel flag without releasing the root document or the metamodel's
// use; that is the work of CloseProject.
void CzARNWin32Doc::DeleteContents() {
  rootLink_.reset();
  rootMetaModelHeld_ = false;
  PurgeDeletedInstances();
  undo_.Clear();
  CDocument::DeleteContents();
  commandView_ = nullptr;
}

// --- Mail ------------------------------------------------------------------------------------

error_t CzARNWin32Doc::MailProject(CLinkRecord& record) {
  CInstance* root = record.GetTargetDocument();
  if (root == nullptr) return ERR_ILLEGAL_INSTANCE;
  const std::string folder = PrivateTemporaryFolder();
  if (folder.empty()) return ERR_CANT_OPEN_FILE;
  // Serialize looks at this pointer to know which record to write, so it has to be set before the
  // file is written. The early returns above come before it and leave nothing to restore.
  mailing_ = &record;
  const std::string pathName = GetPathName();
  const bool modified = IsModified();
  std::string name = root->GetName();
  if (!EndsWith(name, kProjectSuffix)) name += kProjectSuffix;
  // The attachment is named after the last part of the root's name.
  SetPathName(name, false);
  SetModifiedFlag(true);
  // GetTitle reflects the path name set just above, so this line must follow SetPathName.
  const std::string attachment = folder + "/" + GetTitle();
  error_t result = ReplaceFile(attachment, [&](CFile& file) {
    CArchive archive(&file, CArchive::store, kProjectFileBufferSize);
    Serialize(archive);
    archive.CloseOrThrow();
  });
  // Mail is sent only with a completely written attachment; a write error goes to the caller as it
  // is.
  if (result == ERR_NONE) {
    MailMessage message;
    message.attachment = attachment;
    switch (Mailer().Send(message)) {
      case MailResult::Sent:
        break;
      case MailResult::Unavailable:
        result = ERR_MAIL_INIT_FAILED;
        break;
      case MailResult::Failed:
        result = ERR_MAIL_SEND_FAILED;
        break;
    }
  }
  // Path, modified flag and mailing_ are put back whether or not the mail went out, so the open
  // project looks as it did before.
  SetPathName(pathName, false);
  SetModifiedFlag(modified);
  mailing_ = nullptr;
  return result;
}

// Loading, and storing outside MailProject, leave the archive untouched.
void CzARNWin32Doc::Serialize(CArchive& archive) {
  if (archive.IsStoring() && mailing_ != nullptr) store_.WriteToArchive(*mailing_, archive);
}

// --- The help instance -----------------------------------------------------------------------

error_t CzARNWin32Doc::CreateHelpInstance(CInstance* parent, CInstance*& out) {
  out = nullptr;
  CInstance* help = nullptr;
  if (const error_t failed = CreateInstance(kHelpTypeName, parent, help, true, false);
      failed != ERR_NONE) {
    return failed;
  }
  // Its creation event may have deleted it.
  if (!CInstance::IsValidPointer(help)) return ERR_CREATION;
  help->SetName(kHelpInstanceName);
  out = help;
  return ERR_NONE;
}

// Looks among the root's direct children only and returns the first of the help type. If there is
// none, it creates one, so a look-up can change the project. The result is null without a root or
// when the creation fails.
CInstance* CzARNWin32Doc::FindHelpInstance() {
  CInstance* root = GetProjectRoot();
  if (root == nullptr) return nullptr;
  for (POSITION position = root->GetHeadPosition(); position;) {
    CInstance* child = root->GetNextChild(position);
    if (child->GetMetaType()->GetTypeName() == kHelpTypeName) return child;
  }
  CInstance* help = nullptr;
  CreateHelpInstance(root, help);
  return help;
}

}  // namespace zarn
