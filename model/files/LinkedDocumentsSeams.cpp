// The registration slots of the registry's seams and the client of a repository that is never
// connected.
#include "model/files/LinkedDocumentsSeams.h"

#include "model/files/LinkRecord.h"
#include "platform/UserInterface.h"

namespace zarn {
namespace {

// Answers repository requests without a connection, so callers of LinkRepository() need no null
// check. SetLinkRepository swaps the one shared pointer between this fallback and a registered
// client, which must outlive its registration.
class DisconnectedRepository final : public ILinkRepository {
 public:
  error_t SendDocument(CLinkRecord&, bool) override { return ERR_REMOTE_CONNECTION_CLOSED; }
  error_t Publish(CLinkRecord&) override { return ERR_REMOTE_CONNECTION_CLOSED; }
  error_t OpenForEdit(CLinkRecord&, bool& readOnly, bool& newerOnServer) override {
    // Set even though the call fails, so the caller's flags are defined.
    readOnly = false;
    newerOnServer = false;
    return ERR_REMOTE_CONNECTION_CLOSED;
  }
  void ReturnEditLock(const CReferenceKey&) override {}
  void ReleaseProject(std::uint32_t) override {
    // With no result to return, the failure can only be shown; CreateRemoteDocument still returns
    // its own ERR_CREATION.
    ShowScriptError(ERR_REMOTE_CONNECTION_CLOSED, nullptr, 0, MB_ICONEXCLAMATION);
  }
  error_t DeleteProject(CLinkRecord& record) override {
    CInstance* root = record.GetTargetDocument();
    // Having nothing to delete counts as success, even unconnected.
    if (root == nullptr || record.IsDocumentReadOnly()) return ERR_NONE;
    return ERR_REMOTE_CONNECTION_CLOSED;
  }
  void CloseDocument(CLinkRecord&) override {}
};

DisconnectedRepository g_disconnected;
ILinkRepository* g_repository = &g_disconnected;

}  // namespace

ILinkRepository& LinkRepository() { return *g_repository; }

ILinkRepository* SetLinkRepository(ILinkRepository* repository) {
  // The fallback is reported as null, so passing the result back later restores it too.
  ILinkRepository* previous = g_repository == &g_disconnected ? nullptr : g_repository;
  g_repository = repository ? repository : &g_disconnected;
  return previous;
}

}  // namespace zarn
