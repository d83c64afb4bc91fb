// What the linked-document registry asks of the layers above it: the project document that
// owns it and the repository client. The document implements its side; the repository client
// registers its own, with a default until it does.
#pragma once

#include <cstdint>
#include <string>

#include "base/zARNPLError.h"

namespace zarn {

class CInstance;
class CLinkRecord;
class CMetaModelRegistry;
class CReferenceKey;
class CRemoteHeteroRel;
class IScriptModel;

// The project document as its registry of open projects sees it.
class ILinkedDocumentsOwner {
 public:
  virtual ~ILinkedDocumentsOwner() = default;
  // The project's entry link, through which the open project is held; null without one.
  virtual CRemoteHeteroRel* GetRootLink() const = 0;
  // The application's registry of loaded meta-models; null when there is none.
  virtual CMetaModelRegistry* GetMetaModelRegistry() const = 0;
  // What the program of a newly loaded meta-model works on (TML mode).
  virtual IScriptModel* GetScriptModel() = 0;
  // The root of a project being closed: the views and forms let go of it.
  virtual void BroadcastRootDeleted(CInstance& root) = 0;
  virtual void RefreshNavigator() = 0;
  // Takes a detached instance and deletes it at the document's next purge.
  virtual void ParkDeletedInstance(CInstance* instance) = 0;
  // Asks whether root's project is to be saved before action ("closing ?" and the like); the
  // save's error, cancelled or declined telling the other answers.
  virtual error_t ConfirmSaveBefore(CInstance& root, const char* action, bool& cancelled,
                                    bool& declined) = 0;
  // Hands record's project to the mail composer; 140 when there is none, 141 when it
  // failed, or the error of writing the attachment.
  virtual error_t MailProject(CLinkRecord& record) = 0;
  // Opens the project that the remote relationship points into (its name is the file's path).
  virtual error_t OpenLinkedProject(CInstance& relationship) = 0;
  // The application's default folder for file dialogs; empty when none is set.
  virtual std::string GetDefaultFolder() const = 0;
  virtual void ClearDefaultFolder() = 0;
};

// The repository client's requests that the registry makes for its records.
class ILinkRepository {
 public:
  virtual ~ILinkRepository() = default;
  // The record's document with that flag; the request's status.
  virtual error_t SendDocument(CLinkRecord& record, bool flag) = 0;
  // Sends the document twice; on success the record's project version rises by one.
  virtual error_t Publish(CLinkRecord& record) = 0;
  // Takes the edit lock: readOnly when another user holds it, newerOnServer when the server
  // has a later version than the record's.
  virtual error_t OpenForEdit(CLinkRecord& record, bool& readOnly, bool& newerOnServer) = 0;
  // Gives the edit lock on the project of key back; nothing is sent.
  virtual void ReturnEditLock(const CReferenceKey& key) = 0;
  // Frees a project id that was handed out for a project that could not be made; a failure
  // is shown, not returned.
  virtual void ReleaseProject(std::uint32_t projectId) = 0;
  // Deletes the project for good; 0 without sending when its document is read-only or gone.
  virtual error_t DeleteProject(CLinkRecord& record) = 0;
  // The record's last reference went.
  virtual void CloseDocument(CLinkRecord& record) = 0;
};

// The registered client. Until the repository client registers, a client whose connection is
// never open answers: every request that would be sent fails with 201.
ILinkRepository& LinkRepository();
// Registers repository (not owned; null restores the default); returns the previous one.
ILinkRepository* SetLinkRepository(ILinkRepository* repository);

}  // namespace zarn
