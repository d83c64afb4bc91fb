// CMessageServer: start and stop, the bounded queue, the listener and the connection threads.
#include "services/MessageServer.h"

#include <unistd.h>

#include <system_error>

#include "base/TextBuffer.h"
#include "services/SocketStream.h"

namespace zarn {
namespace {

enum : std::uint8_t { kEndOfMessages = 0, kText = 1 };

IMessageServerPoster* g_poster = nullptr;

std::unique_ptr<IMessageServer> MakeListeningServer() {
  return std::make_unique<CMessageServer>(*g_poster);
}

}  // namespace

CMessageServer::CMessageServer(IMessageServerPoster& poster) : poster_(poster) {}

CMessageServer::~CMessageServer() { Stop(); }

// --- Start and stop ------------------------------------------------------------------------

bool CMessageServer::Start(const char* port) {
  if (listening_) return true;
  Stop();  // a listener that failed on its own may still be joinable
  port_ = port == nullptr || *port == '\0' ? kDefaultPort : port;
  if (listeningConnection_.Open(port_.c_str(), kListenAddress) != ERR_NONE) {
    if (listeningConnection_.IsOpen()) listeningConnection_.Close();
    return false;
  }
  listening_ = true;
  ClearQueue();
  AddThread();
  try {
    listener_ = std::thread([this] { ListenerThread(); });
  } catch (const std::system_error&) {
    RemoveThread();
    listening_ = false;
    listeningConnection_.Close();
    return false;
  }
  poster_.PostMessageLine("Remote commands: listening on " + std::string(kListenAddress) +
                          " port " + port_);
  return true;
}

void CMessageServer::Stop() {
  const bool wasListening = listening_.exchange(false);
  queueRoom_.notify_all();
  listeningConnection_.Interrupt();
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& client : clients_) client->connection->Interrupt();
  }
  if (listener_.joinable()) listener_.join();
  // The listener is gone, so no client can be added: every one is interrupted and joined.
  JoinClients();
  // Only now does no other thread use the listening connection.
  if (listeningConnection_.IsOpen()) listeningConnection_.Close();
  if (wasListening) {
    refusals_.FlushAll();
    poster_.PostMessageLine("Remote commands: stopped listening on port " + port_);
  }
}

void CMessageServer::EndAfterListenerFailed() {
  // A server that nobody can reach any more must not say it listens: the next Start opens a
  // new listener instead of answering that one runs.
  if (!listening_.exchange(false)) return;
  queueRoom_.notify_all();
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (const auto& client : clients_) client->connection->Interrupt();
  }
  refusals_.FlushAll();
  poster_.PostMessageLine("Remote commands: stopped listening on port " + port_);
}

void CMessageServer::JoinClients() {
  std::list<std::unique_ptr<Client>> ending;
  {
    std::lock_guard<std::mutex> hold(lock_);
    ending.swap(clients_);
    for (const auto& client : ending) client->connection->Interrupt();
  }
  queueRoom_.notify_all();
  for (const auto& client : ending)
    if (client->thread.joinable()) client->thread.join();
}

// --- The queue and the thread count --------------------------------------------------------

bool CMessageServer::QueueMessage(const char* text) {
  std::string message(text != nullptr ? text : "");
  {
    std::unique_lock<std::mutex> hold(lock_);
    // A full queue holds the client unread instead of dropping its text; one text always fits
    // an empty queue.
    queueRoom_.wait(hold, [&] {
      return !listening_ || queue_.empty() ||
             (queue_.size() < kMaxQueuedTexts && queuedBytes_ + message.size() <= kMaxQueuedBytes);
    });
    if (!listening_) return false;
    queuedBytes_ += message.size();
    queue_.push_back(std::move(message));
  }
  poster_.PostCommand(kCommsMessageCommand);
  return true;
}

bool CMessageServer::PopMessage(std::string& text) {
  text.clear();
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (queue_.empty()) return false;
    text = std::move(queue_.front());
    queue_.pop_front();
    queuedBytes_ -= text.size();
  }
  queueRoom_.notify_all();
  return true;
}

void CMessageServer::ClearQueue() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    queue_.clear();
    queuedBytes_ = 0;
  }
  queueRoom_.notify_all();
}

void CMessageServer::AddThread() {
  std::lock_guard<std::mutex> hold(lock_);
  ++threadCount_;
}

void CMessageServer::RemoveThread() {
  std::lock_guard<std::mutex> hold(lock_);
  --threadCount_;
}

int CMessageServer::GetThreadCount() {
  std::lock_guard<std::mutex> hold(lock_);
  return threadCount_;
}

// --- The listener ----------------------------------------------------------------------------

void CMessageServer::ListenerThread() {
  int number = 1;
  bool failed = false;
  while (listening_) {
    refusals_.Flush();
    bool pending = false;
    if (listeningConnection_.DataAvailable(kPollMilliseconds, pending) != ERR_NONE) {
      failed = true;
      break;
    }
    if (!pending || !listening_) continue;
    CRARemoteConnection* accepted = nullptr;
    if (listeningConnection_.Accept(accepted, number++) != ERR_NONE) {
      // A client that went before it was taken leaves the listener open.
      if (listeningConnection_.IsOpen()) continue;
      failed = true;
      break;
    }
    Admit(std::unique_ptr<CRARemoteConnection>(accepted));
  }
  // Stop interrupts the wait too: only a failure of the server's own makes it end itself.
  if (failed && listening_) EndAfterListenerFailed();
  RemoveThread();
}

std::optional<Refusal> CMessageServer::RefusalOfPeer(const CRARemoteConnection& connection) const {
  const CRASocket* socket = connection.Socket();
  const std::optional<uid_t> owner =
      socket != nullptr ? socket->Socket().LoopbackPeerUid() : std::nullopt;
  if (!owner) return Refusal::kOwnerUnknown;
  if (*owner != geteuid()) return Refusal::kOtherUser;
  return std::nullopt;
}

int CMessageServer::ReapFinishedClients() {
  int running = 0;
  for (auto it = clients_.begin(); it != clients_.end();) {
    if ((*it)->finished) {
      (*it)->thread.join();
      it = clients_.erase(it);
    } else {
      ++running;
      ++it;
    }
  }
  return running;
}

void CMessageServer::Admit(std::unique_ptr<CRARemoteConnection> connection) {
  if (const std::optional<Refusal> refusal = RefusalOfPeer(*connection)) {
    refusals_.Refused(*refusal);
    return;
  }
  std::lock_guard<std::mutex> hold(lock_);
  if (ReapFinishedClients() >= kMaxClients) {
    refusals_.Refused(Refusal::kTooManyClients);
    return;
  }
  auto client = std::make_unique<Client>();
  client->connection = std::move(connection);
  Client& started = *client;
  // Raised before the thread starts, so that one ending at once never undercounts.
  ++threadCount_;
  try {
    started.thread = std::thread([this, &started] { ConnectionThread(started); });
  } catch (const std::system_error&) {
    --threadCount_;
    return;
  }
  clients_.push_back(std::move(client));
}

// --- A connection ----------------------------------------------------------------------------

void CMessageServer::ConnectionThread(Client& client) {
  CRARemoteConnection& connection = *client.connection;
  const bool startedWithMessage = ReadMessages(
      connection, [this] { return listening_.load(); },
      [this](const char* text) { return QueueMessage(text); });
  if (!startedWithMessage) refusals_.Refused(Refusal::kNoMessage);
  if (connection.IsOpen()) connection.Close();
  RemoveThread();
  client.finished = true;
}

bool CMessageServer::ReadMessages(CRARemoteConnection& connection,
                                  const std::function<bool()>& keepGoing,
                                  const std::function<bool(const char*)>& take) {
  CSocketStream stream;
  if (!stream.Attach(&connection)) return true;
  bool startedWithMessage = true;
  stream.SetMaxStringLength(kMaxTextLength);
  CTextBuffer text;
  bool first = true;
  try {
    while (keepGoing()) {
      bool available = false;
      if (connection.DataAvailable(kPollMilliseconds, available) != ERR_NONE) break;
      if (!available) continue;
      std::uint8_t kind = 0;
      stream.ReadByte(kind);
      if (kind == kEndOfMessages) break;
      if (kind == kText) {
        connection.SetReceiveDeadline(SocketClock::now() + kMessageDeadline);
        stream.ReadString(text);
        connection.SetReceiveDeadline(std::nullopt);
        if (!take(text.Text())) break;
      } else if (first) {
        // A connection that does not start with a message is no client of ours (a web page's
        // request to the port, for one); later stray bytes are skipped.
        startedWithMessage = false;
        break;
      }
      first = false;
    }
  } catch (const CzARNPLError&) {
    // A bad or broken client ends only its own connection.
  }
  stream.Detach();
  return startedWithMessage;
}

void RegisterMessageServer(IMessageServerPoster* poster) {
  g_poster = poster;
  SetMessageServerFactory(poster != nullptr ? &MakeListeningServer : nullptr);
}

}  // namespace zarn
