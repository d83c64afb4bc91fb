// The repository client's operations over its connection, and its dialogs' cancelling default.
#include "services/RepositoryClient.h"

#include <chrono>
#include <thread>

#include "model/Instance.h"
#include "model/files/LinkRecord.h"
#include "platform/UserInterface.h"
#include "services/RASocket.h"
#include "services/RepositoryRequest.h"

namespace zarn {
namespace {

class CancellingDialogs final : public IRepositoryDialogs {
 public:
  bool ChooseProjectToLink(CRARemoteConnection&, const std::string&, std::int32_t,
                           RepositoryProjectChoice&) override {
    return false;
  }
  bool EditProjectProperties(CRARemoteConnection&, std::int32_t, const CReferenceKey&,
                             RepositoryPermissions&) override {
    return false;
  }
  void ShowProjectLocked(CDib*, const std::string&, const std::string&) override {}
};

CancellingDialogs g_cancelling;
IRepositoryDialogs* g_dialogs = &g_cancelling;

std::int32_t Signed(std::uint32_t value) { return static_cast<std::int32_t>(value); }

// A stream error raised by body is its result.
template <typename Body>
error_t Caught(Body body) {
  try {
    return body();
  } catch (const CzARNPLError& error) {
    return error.code;
  }
}

}  // namespace

IRepositoryDialogs& RepositoryDialogs() { return *g_dialogs; }

IRepositoryDialogs* SetRepositoryDialogs(IRepositoryDialogs* dialogs) {
  IRepositoryDialogs* previous = g_dialogs == &g_cancelling ? nullptr : g_dialogs;
  g_dialogs = dialogs ? dialogs : &g_cancelling;
  return previous;
}

CRepositoryClient::CRepositoryClient()
    : CRepositoryClient(std::make_unique<CRARemoteConnection>(false)) {}

CRepositoryClient::CRepositoryClient(std::unique_ptr<CRARemoteConnection> connection)
    : connection_(std::move(connection)) {}

CRepositoryClient::~CRepositoryClient() = default;

void CRepositoryClient::SignOff() {
  if (!connection_->IsOpen()) return;
  Caught([&] {
    repository::SignOff(connection_.get());
    return ERR_NONE;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
}

error_t CRepositoryClient::SendDocument(CLinkRecord& record, bool flag) {
  CInstance* root = record.GetTargetDocument();
  return Caught([&] {
    return repository::SendDocument(connection_.get(), Signed(record.GetKey().GetProjectId()),
                                    flag, [root](CDataStream& stream) {
                                      if (root != nullptr) root->SerializeBinary(stream);
                                    });
  });
}

error_t CRepositoryClient::Publish(CLinkRecord& record) {
  if (const error_t failed = SendDocument(record, false); failed != ERR_NONE) return failed;
  if (const error_t failed = SendDocument(record, true); failed != ERR_NONE) return failed;
  record.SetProjectVersion(record.GetKey().GetProjectVersion() + 1);
  return ERR_NONE;
}

error_t CRepositoryClient::OpenForEdit(CLinkRecord& record, bool& readOnly,
                                       bool& newerOnServer) {
  readOnly = false;
  newerOnServer = false;
  const CReferenceKey& key = record.GetKey();
  RepositoryLock lock;
  std::uint32_t serverVersion = 0;
  const error_t status = Caught([&] {
    return repository::OpenForEdit(connection_.get(), Signed(key.GetProjectId()),
                                   Signed(key.GetProjectVersion()), userId_, lock,
                                   serverVersion);
  });
  if (status == ERR_INSTANCE_MODEL_LOCKED) {
    RepositoryDialogs().ShowProjectLocked(lock.picture.get(), lock.title, lock.holder);
    readOnly = true;
    return ERR_NONE;
  }
  if (status == ERR_NONE) {
    newerOnServer = Signed(key.GetProjectVersion()) < Signed(serverVersion);
  }
  return status;
}

void CRepositoryClient::ReleaseProject(std::uint32_t projectId) {
  try {
    repository::ReleaseProject(connection_.get(), Signed(projectId), userId_);
  } catch (const CzARNPLError& error) {
    ShowScriptError(error.code, nullptr, 0, MB_ICONEXCLAMATION);
  }
}

error_t CRepositoryClient::DeleteProject(CLinkRecord& record) {
  if (record.GetTargetDocument() == nullptr || record.IsDocumentReadOnly()) return ERR_NONE;
  return Caught([&] {
    return repository::DeleteProject(connection_.get(), Signed(record.GetKey().GetProjectId()),
                                     userId_);
  });
}

bool CRepositoryClient::ChooseNewProject(std::string&, std::string&, std::string&,
                                         const std::string&) {
  return false;
}

bool CRepositoryClient::ChooseProjectToLink(std::uint32_t& projectId, std::string& name,
                                            std::string& metaModelName,
                                            std::string& rootTypeName, std::uint32_t& version) {
  for (;;) {
    RepositoryProjectChoice choice;
    if (!RepositoryDialogs().ChooseProjectToLink(*connection_, userName_, userId_, choice))
      return false;
    if (!choice.chosen) continue;
    projectId = choice.projectId;
    name = choice.name;
    metaModelName = choice.projectType;
    rootTypeName = choice.rootTypeName;
    version = choice.versionId;
    return true;
  }
}

error_t CRepositoryClient::ChangePermissions(CLinkRecord& record) {
  const CReferenceKey& key = record.GetKey();
  RepositoryPermissions permissions;
  if (!RepositoryDialogs().EditProjectProperties(*connection_, userId_, key, permissions))
    return ERR_NONE;
  return Caught([&] {
    return repository::SetPermissions(
        connection_.get(), Signed(key.GetProjectId()), Signed(key.GetProjectVersion()), userId_,
        permissions.groupId, permissions.ownerPermissions, permissions.groupPermissions,
        permissions.publicPermissions);
  });
}

namespace {

// The application's client, standing in the registry's, the document's and the command's
// slots while it lives; the application holds one at a time.
class ApplicationRepositoryClient final : public CRepositoryClient {
 public:
  ApplicationRepositoryClient()
      : previousRepository_(SetLinkRepository(this)),
        previousChooser_(SetProjectChooser(this)),
        previousChanger_(SetPermissionsChanger(&ChangeThroughCurrent)) {
    current_ = this;
  }
  ~ApplicationRepositoryClient() override {
    if (current_ == this) current_ = nullptr;
    SetPermissionsChanger(previousChanger_);
    SetProjectChooser(previousChooser_);
    SetLinkRepository(previousRepository_);
  }

 private:
  static error_t ChangeThroughCurrent(CLinkRecord& record) {
    return current_ ? current_->ChangePermissions(record) : ERR_REMOTE_CONNECTION_CLOSED;
  }

  static inline ApplicationRepositoryClient* current_ = nullptr;
  ILinkRepository* previousRepository_;
  IProjectChooser* previousChooser_;
  PermissionsChanger previousChanger_;
};

}  // namespace

std::unique_ptr<IRepositoryClient> MakeApplicationRepositoryClient() {
  return std::make_unique<ApplicationRepositoryClient>();
}

}  // namespace zarn
