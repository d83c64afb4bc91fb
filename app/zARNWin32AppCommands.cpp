// The project commands that act on the open project, and the rules that enable them.
#include "app/zARNWin32App.h"
#include "app/zARNWin32Doc.h"
#include "model/Instance.h"
#include "platform/Mailer.h"
#include "platform/UserInterface.h"

namespace zarn {
namespace {

void ShowIfFailed(error_t result, const char* action) {
  if (result != ERR_NONE) ShowErrorWithMessage(result, action);
}

}  // namespace

CLinkRecord* CzARNWin32App::UserRootRecord() const {
  if (!HasUserProject()) return nullptr;
  CInstance* root = document_->GetProjectRoot();
  return root != nullptr ? document_->GetStore().FindByTarget(root) : nullptr;
}

void CzARNWin32App::OnCloseProject() {
  if (CloseCurrentProject()) NewProject(kStartupProjectName, true);
}

void CzARNWin32App::OnSaveProject() {
  if (CLinkRecord* record = UserRootRecord())
    ShowIfFailed(document_->GetStore().SaveDocument(*record), kSaveFailure);
}

void CzARNWin32App::OnSaveProjectAs() {
  CLinkRecord* record = UserRootRecord();
  if (record == nullptr) return;
  const error_t result = document_->GetStore().SaveDocumentAs(*record);
  if (result != ERR_NONE) {
    ShowErrorWithMessage(result, kSaveFailure);
    return;
  }
  // The root carries its file's path as its name once saved.
  document_->SetModifiedFlag(false);
  document_->SetPathName(document_->GetProjectRoot()->GetName());
}

void CzARNWin32App::OnMailProject() {
  if (CLinkRecord* record = UserRootRecord())
    ShowIfFailed(document_->GetStore().MailDocument(*record), kMailFailure);
}

void CzARNWin32App::OnExportProject() {
  if (CLinkRecord* record = UserRootRecord())
    ShowIfFailed(document_->GetStore().ExportDocumentXml(*record), kExportFailure);
}

void CzARNWin32App::OnPublishProject() {
  if (CLinkRecord* record = UserRootRecord())
    ShowIfFailed(document_->GetStore().PublishDocument(*record), kPublishFailure);
}

void CzARNWin32App::OnDeleteProject() {
  if (!HasUserProject()) return;
  CInstance* root = document_->GetProjectRoot();
  if (root == nullptr) return;
  const std::string question =
      "Are you sure you want to permanently delete the '" + root->GetName() + "' project ?";
  if (UserInterface().MessageBox(question, "Confirm", MB_YESNO | MB_ICONQUESTION,
                                 BoxOwner::MainWindow) != IDYES) {
    return;
  }
  const error_t result = document_->DeleteProjectRoot(root);
  if (result != ERR_NONE) {
    ShowErrorWithMessage(result, kDeleteFailure);
    return;
  }
  CloseCurrentProject();
}

void CzARNWin32App::OnChangePermissions() {
  if (HasUserProject())
    ShowIfFailed(document_->ChangeRootPermissions(document_->GetProjectRoot()),
                 kPermissionsFailure);
}

void CzARNWin32App::OnExportXmi() {
  if (CLinkRecord* record = UserRootRecord()) document_->GetStore().ExportDocumentXmi(*record);
}

void CzARNWin32App::OnUndo() {
  if (CanUndo()) document_->UndoRedo(false);
}

void CzARNWin32App::OnRedo() {
  if (CanRedo()) document_->UndoRedo(true);
}

void CzARNWin32App::OnPrintSetup() {
  windows_.RunPrintSetup();
  UpdatePageSize();
}

void CzARNWin32App::ToggleBar(int bar) { windows_.ShowBar(bar, !windows_.IsBarVisible(bar)); }

bool CzARNWin32App::CanSaveProject() {
  CLinkRecord* record = UserRootRecord();
  if (record == nullptr) return false;
  return !document_->GetProjectRoot()->IsDocumentReadOnly() ||
         document_->HasEditableLinkedDocument(record, false);
}

bool CzARNWin32App::CanUndo() const {
  return document_ != nullptr && document_->GetUndoHistory().GetCount() > 1;
}

bool CzARNWin32App::CanRedo() const {
  return document_ != nullptr && document_->GetUndoHistory().CanRedo();
}

bool CzARNWin32App::IsMailAvailable() { return Mailer().IsAvailable(); }

}  // namespace zarn
