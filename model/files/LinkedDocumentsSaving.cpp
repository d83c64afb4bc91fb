// Saving a record's project to its file (never half-written), the save dialog, the project as
// a mail attachment, and the repository and export operations on a record.
#include "base/DataStream.h"
#include "model/Blob.h"
#include "model/Instance.h"
#include "model/files/LinkedDocuments.h"
#include "model/files/ProjectFile.h"
#include "model/files/XmlProject.h"
#include "platform/Archive.h"
#include "platform/SaveFileDialog.h"

namespace zarn {

error_t CLinkedDocuments::SaveToFile(CLinkRecord& record, const std::string& path) {
  CInstance* root = record.GetTargetDocument();
  if (root == nullptr) return ERR_ILLEGAL_INSTANCE;
  // The BLOB files are beside the file the project is kept in until now; a new project's
  // will be beside the file it goes to.
  const std::string projectFile = record.HasFile() ? root->GetName() : path;
  // The record carries the file's path as the root's name.
  const std::string oldName = root->GetName();
  root->SetName(path);
  const error_t result = ReplaceFile(path, [&](CFile& file) {
    CDataStream stream;
    stream.OpenFile(&file, CArchive::store, false, kProjectFileBufferSize);
    // A BLOB whose file is gone would hold every save hostage: the user may save it empty.
    CBlobFolderScope blobFolder(stream, projectFile, BlobMissingFile::kAsk);
    WriteProject(*root, stream);
    stream.Close();
  });
  if (result != ERR_NONE) {
    root->SetName(oldName);
    return result;
  }
  root->SetDocumentModified(false);
  record.SetHasFile(true);
  // Without its new file the record would go on standing for the file it left.
  if (!ChangeFile(record, path)) return ERR_CREATION;
  return ERR_NONE;
}

error_t CLinkedDocuments::SaveDocumentAs(CLinkRecord& record) {
  CInstance* root = record.GetTargetDocument();
  if (root == nullptr) return ERR_ILLEGAL_INSTANCE;
  SaveFileRequest request;
  request.defaultExtension = kProjectFileExtension;
  request.fileName = root->GetName();
  request.filter = "zARN Files (*.zarn)|*.zarn||";
  if (owner_) request.initialFolder = owner_->GetDefaultFolder();
  std::string chosen;
  if (!SaveFileDialog().Run(request, chosen)) return ERR_NONE;
  if (owner_) owner_->ClearDefaultFolder();
  return SaveToFile(record, chosen);
}

error_t CLinkedDocuments::SaveDocument(CLinkRecord& record) {
  CWaitCursorScope wait;
  CInstance* root = record.GetTargetDocument();
  if (root == nullptr) return ERR_ILLEGAL_INSTANCE;
  const error_t saved =
      record.HasFile() ? SaveToFile(record, root->GetName()) : SaveDocumentAs(record);
  if (saved != ERR_NONE) return saved;
  ClearMarks();
  record.SetMarked(true);
  // While no repository is connected this is 201 whenever an editable linked project is
  // reached, although the file was written.
  return PublishLinkedDocuments(*root);
}

void CLinkedDocuments::WriteToArchive(CLinkRecord& record, CArchive& archive) {
  CWaitCursorScope wait;
  CInstance* root = record.GetTargetDocument();
  if (root == nullptr) throw CzARNPLError(ERR_ILLEGAL_INSTANCE);
  CDataStream stream;
  stream.Attach(&archive, false);
  CBlobFolderScope blobFolder(stream, ProjectFileOf(*root));
  WriteProject(*root, stream);
  stream.Close();
}

error_t CLinkedDocuments::PublishDocument(CLinkRecord& record) {
  CWaitCursorScope wait;
  CInstance* root = record.GetTargetDocument();
  if (root == nullptr) return ERR_ILLEGAL_INSTANCE;
  if (record.IsDocumentReadOnly()) return ERR_NONE;
  if (const error_t failed = LinkRepository().Publish(record); failed != ERR_NONE) return failed;
  root->SetDocumentModified(false);
  return ERR_NONE;
}

error_t CLinkedDocuments::DeleteDocument(CLinkRecord& record) {
  CWaitCursorScope wait;
  return LinkRepository().DeleteProject(record);
}

error_t CLinkedDocuments::MailDocument(CLinkRecord& record) {
  CWaitCursorScope wait;
  return owner_ ? owner_->MailProject(record) : ERR_NONE;
}

error_t CLinkedDocuments::ExportDocumentXml(CLinkRecord& record) {
  CWaitCursorScope wait;
  return ExportProjectXml(record);
}

error_t CLinkedDocuments::ExportDocumentXmi(CLinkRecord&) {
  CWaitCursorScope wait;
  return ERR_NONE;
}

}  // namespace zarn
