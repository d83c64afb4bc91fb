// The repository server's wire format: the request codes, and each request written field by
// field onto a sending data stream in socket mode with its reply read from a receiving one,
// both on the client's connection and closed after the request. Each function returns the
// server's status (0 for success) and raises CzARNPLError for a stream error; its outputs are
// set only when the whole reply was read.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/DataStream.h"
#include "base/zARNPLError.h"
#include "diagram/Dib.h"

namespace zarn {

class CRARemoteConnection;

enum class RepositoryRequest : std::uint8_t {
  SignOff = 0,
  SendDocument = 5,
  OpenForEdit = 7,
  ReleaseProject = 8,
  DeleteProject = 9,
  GetProjectInfo = 10,
  ListVersions = 11,
  ListProjects = 13,
  ListProjectTypes = 16,
  ListUsers = 17,
  SetPermissions = 18,
};

// The permission bits of a project's owner, group and public.
enum RepositoryPermission : std::uint8_t {
  kPermissionRead = 1,
  kPermissionWrite = 2,
  kPermissionDelete = 4,
};

// The owner filter of ListProjects that lists every user's projects.
inline constexpr std::int32_t kAllUsers = -1;

// Replies are outside input: no string or list longer than these is taken from one, and
// nothing is allocated for it (207, the connection closed).
inline constexpr std::int32_t kMaxReplyStringLength = 64 * 1024;
inline constexpr std::uint32_t kMaxReplyEntries = 100000;

struct RepositoryProjectInfo {
  std::string name;
  std::string projectType;
  std::string rootTypeName;
  std::uint32_t ownerId = 0;
  std::uint32_t groupId = 0;
  std::uint32_t unused = 0;
  std::uint8_t ownerPermissions = 0;
  std::uint8_t groupPermissions = 0;
  std::uint8_t publicPermissions = 0;
};

struct RepositoryProjectEntry {
  std::string name;
  std::uint32_t id = 0;
  std::string owner;
};

struct RepositoryVersion {
  std::uint32_t id = 0;
  std::string label;
};

struct RepositoryUser {
  std::string name;
  std::uint32_t id = 0;
};

// What OpenForEdit's status 196 carries: who holds the edit lock.
struct RepositoryLock {
  std::string holder;
  std::string title;
  std::unique_ptr<CDib> picture;  // null when the server sent none
};

// The sending and receiving streams of one request. Opening on a connection that is not open
// raises 201; every reply waits at most the reply timeout, then fails with 210.
class CRepositoryExchange {
 public:
  explicit CRepositoryExchange(CRARemoteConnection* connection);
  ~CRepositoryExchange();
  CRepositoryExchange(const CRepositoryExchange&) = delete;
  CRepositoryExchange& operator=(const CRepositoryExchange&) = delete;

  CDataStream& Send() { return send_; }
  CDataStream& Reply() { return reply_; }
  void WriteCode(RepositoryRequest code) { send_.WriteByte(static_cast<std::uint8_t>(code)); }
  std::string ReadString();
  // A count of entries, refused below minimum or above kMaxReplyEntries.
  std::uint32_t ReadCount(std::uint32_t minimum);
  // Ends the connection, whose reply can no longer be followed, and raises 207.
  [[noreturn]] void Refuse();

 private:
  CRARemoteConnection* connection_;
  CDataStream send_;
  CDataStream reply_;
};

// How long a reply may take; returns the previous value (tests shorten it).
std::chrono::milliseconds SetRepositoryReplyTimeout(std::chrono::milliseconds timeout);

namespace repository {

void SignOff(CRARemoteConnection* connection);
// serialise writes the document onto the stream: once measured, once onto the wire after a
// status of 0.
error_t SendDocument(CRARemoteConnection* connection, std::int32_t projectId, bool flag,
                     const std::function<void(CDataStream&)>& serialise);
// Status 196 fills lock; status 0 fills serverVersion.
error_t OpenForEdit(CRARemoteConnection* connection, std::int32_t projectId,
                    std::int32_t projectVersion, std::int32_t userId, RepositoryLock& lock,
                    std::uint32_t& serverVersion);
error_t ReleaseProject(CRARemoteConnection* connection, std::int32_t projectId,
                       std::int32_t userId);
error_t DeleteProject(CRARemoteConnection* connection, std::int32_t projectId,
                      std::int32_t userId);
error_t GetProjectInfo(CRARemoteConnection* connection, std::int32_t projectId,
                       std::int32_t versionId, RepositoryProjectInfo& info);
// The working version's id, then the others.
error_t ListVersions(CRARemoteConnection* connection, std::int32_t projectId,
                     std::uint32_t& workingVersion, std::vector<RepositoryVersion>& versions);
error_t ListProjects(CRARemoteConnection* connection, std::int32_t userId,
                     std::int32_t ownerFilter, const std::string& typeFilter,
                     std::vector<RepositoryProjectEntry>& projects);
// These two replies carry no status.
std::vector<std::string> ListProjectTypes(CRARemoteConnection* connection);
std::vector<RepositoryUser> ListUsers(CRARemoteConnection* connection);
error_t SetPermissions(CRARemoteConnection* connection, std::int32_t projectId,
                       std::int32_t projectVersion, std::int32_t userId, std::int32_t groupId,
                       std::uint8_t ownerPermissions, std::uint8_t groupPermissions,
                       std::uint8_t publicPermissions);

}  // namespace repository
}  // namespace zarn
