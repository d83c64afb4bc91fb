// The repository requests over the socket streams of the client's connection.
#include "services/RepositoryRequest.h"

#include <optional>
#include <utility>

#include "diagram/Dib.h"
#include "platform/Archive.h"
#include "services/RASocket.h"
#include "services/SocketStream.h"

namespace zarn {
namespace {

// Read once by each CRepositoryExchange as it is constructed, so a new value applies from the next
// request and leaves a running one alone.
std::chrono::milliseconds g_replyTimeout{30000};

// Attach refuses a null or closed connection, which becomes the exception here. The string limit
// set next replaces the stream's own default of 64 MiB with 64 KiB, so a reply announcing a string
// of 65537 bytes ends the connection.
std::unique_ptr<CSocketStream> AttachedStream(CRARemoteConnection* connection) {
  auto stream = std::make_unique<CSocketStream>();
  if (!stream->Attach(connection)) throw CzARNPLError(ERR_REMOTE_CONNECTION_CLOSED);
  stream->SetMaxStringLength(kMaxReplyStringLength);
  return stream;
}

// Hands a fresh socket stream to the data stream and turns its error code into an exception, so
// that a constructor can use it. Each direction gets its own socket stream over the one
// connection.
void Open(CDataStream& stream, CRARemoteConnection* connection, bool sending) {
  const error_t error = stream.OpenRemote(AttachedStream(connection), sending);
  if (error != ERR_NONE) throw CzARNPLError(error);
}

// A short reply seen by the data stream as an archive's end is the connection's receive
// failure, so that every caller meets only CzARNPLError.
template <typename Body>
auto Exchange(CRARemoteConnection* connection, Body body) {
  try {
    // The exchange lives inside the try block, so unwinding has already closed both streams and
    // cleared the deadline when the handler below closes the connection. A CzARNPLError passes
    // through with its own number.
    CRepositoryExchange exchange(connection);
    return body(exchange);
  } catch (const CArchiveException&) {
    if (connection != nullptr && connection->IsOpen()) connection->Close();
    throw CzARNPLError(ERR_REMOTE_RECEIVE_FAILED);
  }
}

// Requests whose whole reply is a status.
error_t StatusOnly(CRARemoteConnection* connection, RepositoryRequest code,
                   std::initializer_list<std::int32_t> fields) {
  // The fields go out in list order as four bytes each, so the order in the caller's braces is the
  // wire order. Exchange runs the body before it returns, while the list captured by reference
  // still exists.
  return Exchange(connection, [&](CRepositoryExchange& exchange) {
    exchange.WriteCode(code);
    for (std::int32_t field : fields) exchange.Send().WriteInt(field);
    return static_cast<error_t>(exchange.Reply().ReadInt());
  });
}

}  // namespace

CRepositoryExchange::CRepositoryExchange(CRARemoteConnection* connection)
    : connection_(connection) {
  // Opening comes first because it raises for a null or closed connection; only after that may
  // connection_ be dereferenced for the deadline.
  Open(send_, connection, true);
  Open(reply_, connection, false);
  // The deadline is one point in time for the whole exchange and does not start again with each
  // read. With 30000 ms, a caller that spends 5 s before its first read has 25 s left for the
  // entire reply.
  connection_->SetReceiveDeadline(SocketClock::now() + g_replyTimeout);
}

// Clears the deadline after the streams are closed, since the connection outlives the request and
// a leftover time point would cut short a later receive on it.
CRepositoryExchange::~CRepositoryExchange() {
  send_.Close();
  reply_.Close();
  if (connection_ != nullptr) connection_->SetReceiveDeadline(std::nullopt);
}

std::string CRepositoryExchange::ReadString() {
  std::string text;
  reply_.ReadString(text);
  return text;
}

// With a minimum of 1, counts from 1 to 100000 pass and 0 or 100001 end the connection. Callers
// can therefore loop up to the result without a check of their own.
std::uint32_t CRepositoryExchange::ReadCount(std::uint32_t minimum) {
  const std::uint32_t count = reply_.ReadDword();
  if (count < minimum || count > kMaxReplyEntries) Refuse();
  return count;
}

// The connection is closed before the exception leaves, because unread bytes of this reply would
// otherwise be taken as the start of the next one.
void CRepositoryExchange::Refuse() {
  connection_->Close();
  throw CzARNPLError(ERR_REMOTE_RECEIVE_FAILED);
}

// Returns the old value so that a caller can put it back afterwards.
std::chrono::milliseconds SetRepositoryReplyTimeout(std::chrono::milliseconds timeout) {
  return std::exchange(g_replyTimeout, timeout);
}

namespace repository {

void SignOff(CRARemoteConnection* connection) {
  // No reply is read: the request is complete once its code is written, and the body returns
  // nothing for Exchange to pass on.
  Exchange(connection,
           [](CRepositoryExchange& exchange) { exchange.WriteCode(RepositoryRequest::SignOff); });
}

// Runs serialise twice, and both runs must write the same number of bytes, because the length sent
// ahead of the document comes from the first run. A document measured at 1000 bytes goes out as
// the int 1000 followed by those 1000 bytes.
error_t SendDocument(CRARemoteConnection* connection, std::int32_t projectId, bool flag,
                     const std::function<void(CDataStream&)>& serialise) {
  return Exchange(connection, [&](CRepositoryExchange& exchange) {
    CDataStream& send = exchange.Send();
    // Measuring happens before the request code is written, so an exception from the first run of
    // serialise leaves no half-written request behind. The mode must be off again before
    // WriteCode, or the code would only be counted.
    send.SetMeasureOnly(true);
    serialise(send);
    const int length = send.GetMeasuredLength();
    send.SetMeasureOnly(false);
    exchange.WriteCode(RepositoryRequest::SendDocument);
    send.WriteInt(projectId);
    send.WriteBool(flag);
    const auto status = static_cast<error_t>(exchange.Reply().ReadInt());
    // A refusal ends the request here, with neither length nor document sent.
    if (status != ERR_NONE) return status;
    send.WriteInt(length);
    serialise(send);
    // No second status is read after the document, so success means that the server accepted the
    // request and that no write raised an error.
    return ERR_NONE;
  });
}

error_t OpenForEdit(CRARemoteConnection* connection, std::int32_t projectId,
                    std::int32_t projectVersion, std::int32_t userId, RepositoryLock& lock,
                    std::uint32_t& serverVersion) {
  // The status decides what follows in the reply: the lock's details when the model is locked, a
  // version number on success, and for other values nothing is read and both outputs stay as they
  // were.
  return Exchange(connection, [&](CRepositoryExchange& exchange) {
    exchange.WriteCode(RepositoryRequest::OpenForEdit);
    exchange.Send().WriteInt(projectId).WriteInt(projectVersion).WriteInt(userId);
    const auto status = static_cast<error_t>(exchange.Reply().ReadInt());
    if (status == ERR_INSTANCE_MODEL_LOCKED) {
      RepositoryLock read;
      read.holder = exchange.ReadString();
      read.title = exchange.ReadString();
      // Zero means that a picture follows; another value leaves the pointer null.
      if (exchange.Reply().ReadInt() == 0) {
        read.picture = std::make_unique<CDib>();
        try {
          read.picture->SerializeBinary(exchange.Reply());
        } catch (const CzARNPLError&) {
          // The rest of a picture that did not parse cannot be told from the next reply.
          connection->Close();
          throw;
        }
      }
      // Assigned only once every part has arrived, so an exception on the way leaves the caller's
      // lock untouched.
      lock = std::move(read);
    } else if (status == ERR_NONE) {
      serverVersion = exchange.Reply().ReadDword();
    }
    return status;
  });
}

error_t ReleaseProject(CRARemoteConnection* connection, std::int32_t projectId,
                       std::int32_t userId) {
  return StatusOnly(connection, RepositoryRequest::ReleaseProject, {projectId, userId});
}

error_t DeleteProject(CRARemoteConnection* connection, std::int32_t projectId,
                      std::int32_t userId) {
  return StatusOnly(connection, RepositoryRequest::DeleteProject, {projectId, userId});
}

error_t GetProjectInfo(CRARemoteConnection* connection, std::int32_t projectId,
                       std::int32_t versionId, RepositoryProjectInfo& info) {
  return Exchange(connection, [&](CRepositoryExchange& exchange) {
    exchange.WriteCode(RepositoryRequest::GetProjectInfo);
    exchange.Send().WriteInt(projectId).WriteInt(versionId);
    CDataStream& reply = exchange.Reply();
    const auto status = static_cast<error_t>(reply.ReadInt());
    if (status != ERR_NONE) return status;
    // The reply has no field markers, so the order of these reads is the format itself. Swapping
    // two of them would shift or mix up the values without raising an error.
    RepositoryProjectInfo read;
    read.name = exchange.ReadString();
    read.projectType = exchange.ReadString();
    read.rootTypeName = exchange.ReadString();
    read.ownerId = reply.ReadDword();
    read.groupId = reply.ReadDword();
    // Must be read although its value is not needed here: without it the three permission bytes
    // would be taken from this field's four bytes.
    read.unused = reply.ReadDword();
    read.ownerPermissions = reply.ReadByte();
    read.groupPermissions = reply.ReadByte();
    read.publicPermissions = reply.ReadByte();
    info = std::move(read);
    return ERR_NONE;
  });
}

error_t ListVersions(CRARemoteConnection* connection, std::int32_t projectId,
                     std::uint32_t& workingVersion, std::vector<RepositoryVersion>& versions) {
  return Exchange(connection, [&](CRepositoryExchange& exchange) {
    exchange.WriteCode(RepositoryRequest::ListVersions);
    exchange.Send().WriteInt(projectId);
    CDataStream& reply = exchange.Reply();
    const auto status = static_cast<error_t>(reply.ReadInt());
    if (status != ERR_NONE) return status;
    // The count includes the working version, so a server's 0 would run the loop below
    // around the whole 32-bit range.
    const std::uint32_t count = exchange.ReadCount(1);
    const std::uint32_t working = reply.ReadDword();
    std::vector<RepositoryVersion> read;
    // Starts at 1 because the working version, sent first and without a label, is already counted.
    // A count of 3 gives the working id and two further versions; a count of 1 gives an empty
    // list.
    for (std::uint32_t i = 1; i < count; ++i) {
      RepositoryVersion version;
      version.id = reply.ReadDword();
      version.label = exchange.ReadString();
      read.push_back(std::move(version));
    }
    workingVersion = working;
    versions = std::move(read);
    return ERR_NONE;
  });
}

error_t ListProjects(CRARemoteConnection* connection, std::int32_t userId,
                     std::int32_t ownerFilter, const std::string& typeFilter,
                     std::vector<RepositoryProjectEntry>& projects) {
  return Exchange(connection, [&](CRepositoryExchange& exchange) {
    exchange.WriteCode(RepositoryRequest::ListProjects);
    exchange.Send().WriteInt(userId).WriteInt(ownerFilter).WriteString(typeFilter);
    CDataStream& reply = exchange.Reply();
    const auto status = static_cast<error_t>(reply.ReadInt());
    if (status != ERR_NONE) return status;
    std::vector<RepositoryProjectEntry> read;
    // This list has no count: a nonzero byte announces each entry and a zero byte ends the list.
    while (reply.ReadByte() != 0) {
      // The limit is tested after the marker and before the entry is read, so 100000 entries
      // followed by the zero byte are accepted and a marker for one more is refused.
      if (read.size() == kMaxReplyEntries) exchange.Refuse();
      RepositoryProjectEntry entry;
      entry.name = exchange.ReadString();
      entry.id = reply.ReadDword();
      entry.owner = exchange.ReadString();
      read.push_back(std::move(entry));
    }
    projects = std::move(read);
    return ERR_NONE;
  });
}

std::vector<std::string> ListProjectTypes(CRARemoteConnection* connection) {
  return Exchange(connection, [](CRepositoryExchange& exchange) {
    exchange.WriteCode(RepositoryRequest::ListProjectTypes);
    exchange.Send().WriteString(std::string());
    // Zero is a valid count here and gives an empty list, unlike in ListVersions. With no status
    // in the reply, failures reach the caller only as exceptions.
    const std::uint32_t count = exchange.ReadCount(0);
    std::vector<std::string> types;
    for (std::uint32_t i = 0; i < count; ++i) types.push_back(exchange.ReadString());
    return types;
  });
}

std::vector<RepositoryUser> ListUsers(CRARemoteConnection* connection) {
  return Exchange(connection, [](CRepositoryExchange& exchange) {
    exchange.WriteCode(RepositoryRequest::ListUsers);
    const std::uint32_t count = exchange.ReadCount(0);
    std::vector<RepositoryUser> users;
    for (std::uint32_t i = 0; i < count; ++i) {
      RepositoryUser user;
      // The name comes before the id, the reverse of the order in ListVersions.
      user.name = exchange.ReadString();
      user.id = exchange.Reply().ReadDword();
      users.push_back(std::move(user));
    }
    return users;
  });
}

error_t SetPermissions(CRARemoteConnection* connection, std::int32_t projectId,
                       std::int32_t projectVersion, std::int32_t userId, std::int32_t groupId,
                       std::uint8_t ownerPermissions, std::uint8_t groupPermissions,
                       std::uint8_t publicPermissions) {
  // StatusOnly does not fit, since it writes only four-byte ints and the three permissions are
  // single bytes. After the code come 16 bytes of ids and then 3 of permissions; read and write
  // together are 1 + 2 = 3.
  return Exchange(connection, [&](CRepositoryExchange& exchange) {
    exchange.WriteCode(RepositoryRequest::SetPermissions);
    exchange.Send().WriteInt(projectId).WriteInt(projectVersion).WriteInt(userId).WriteInt(groupId);
    exchange.Send().WriteByte(ownerPermissions).WriteByte(groupPermissions).WriteByte(
        publicPermissions);
    return static_cast<error_t>(exchange.Reply().ReadInt());
  });
}

}  // namespace repository
}  // namespace zarn
