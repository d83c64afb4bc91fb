// CRepositoryClient: the remote repository's client that the application holds. It names its
// user by a user id it asserts itself, with neither authentication nor encryption, so its
// connection is never opened: every request it sends fails at its first write with 201.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/DocumentSeams.h"
#include "base/zARNPLError.h"
#include "model/ReferenceKey.h"
#include "model/files/LinkedDocumentsSeams.h"

namespace zarn {

class CDib;
class CRARemoteConnection;

// What the open-project dialog chose.
struct RepositoryProjectChoice {
  std::uint32_t projectId = 0;
  std::string name;
  std::string projectType;
  std::string rootTypeName;
  std::uint32_t versionId = 0;
  bool edit = false;
  bool chosen = false;
};

// What the project properties dialog set.
struct RepositoryPermissions {
  std::int32_t groupId = 0;
  std::uint8_t ownerPermissions = 0;
  std::uint8_t groupPermissions = 0;
  std::uint8_t publicPermissions = 0;
};

// The client's dialogs, which send their own requests over its connection. The window layer
// registers them; until then each answers as cancelled.
class IRepositoryDialogs {
 public:
  virtual ~IRepositoryDialogs() = default;
  // The open-project dialog in link mode; false for Cancel.
  virtual bool ChooseProjectToLink(CRARemoteConnection& connection, const std::string& userName,
                                   std::int32_t userId, RepositoryProjectChoice& choice) = 0;
  // The project properties dialog of key's project; false for Cancel.
  virtual bool EditProjectProperties(CRARemoteConnection& connection, std::int32_t userId,
                                     const CReferenceKey& key,
                                     RepositoryPermissions& permissions) = 0;
  // The locked-project dialog in its OK-only form.
  virtual void ShowProjectLocked(CDib* picture, const std::string& title,
                                 const std::string& holder) = 0;
};

IRepositoryDialogs& RepositoryDialogs();
// Registers dialogs (not owned; null restores the cancelling default); returns the previous.
IRepositoryDialogs* SetRepositoryDialogs(IRepositoryDialogs* dialogs);

class CRepositoryClient : public IRepositoryClient,
                          public ILinkRepository,
                          public IProjectChooser {
 public:
  // Empty user name, user id 0 and a new active connection that nothing opens.
  CRepositoryClient();
  ~CRepositoryClient() override;
  CRepositoryClient(const CRepositoryClient&) = delete;
  CRepositoryClient& operator=(const CRepositoryClient&) = delete;

  std::string GetUserName() const override { return userName_; }
  std::int32_t GetUserId() const { return userId_; }

  // --- IRepositoryClient

  // Only while connected: sign-off request, errors ignored, then a 500 ms pause.
  void SignOff() override;

  // --- ILinkRepository

  error_t SendDocument(CLinkRecord& record, bool flag) override;
  error_t Publish(CLinkRecord& record) override;
  error_t OpenForEdit(CLinkRecord& record, bool& readOnly, bool& newerOnServer) override;
  void ReturnEditLock(const CReferenceKey&) override {}
  void ReleaseProject(std::uint32_t projectId) override;
  error_t DeleteProject(CLinkRecord& record) override;
  void CloseDocument(CLinkRecord&) override {}

  // --- IProjectChooser

  // No project can be made on the server: always false, nothing sent.
  bool ChooseNewProject(std::string& name, std::string& metaModelName, std::string& rootTypeName,
                        const std::string& typeFilter) override;
  bool ChooseProjectToLink(std::uint32_t& projectId, std::string& name,
                           std::string& metaModelName, std::string& rootTypeName,
                           std::uint32_t& version) override;

  // The properties dialog, then on OK the request that sets what it chose; 0 for Cancel.
  error_t ChangePermissions(CLinkRecord& record);

 protected:
  // Tests only: a client over a connection they opened to a server of their own.
  explicit CRepositoryClient(std::unique_ptr<CRARemoteConnection> connection);
  CRARemoteConnection& Connection() { return *connection_; }

 private:
  std::string userName_;
  std::int32_t userId_ = 0;
  std::unique_ptr<CRARemoteConnection> connection_;
};

// Makes the application's client and registers it as the registry's repository, the
// document's project chooser and its permissions changer until it is destroyed.
std::unique_ptr<IRepositoryClient> MakeApplicationRepositoryClient();

}  // namespace zarn
