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
  if (wasListening) poster_.PostMessageLine("Remote commands: stopped listening on port " + port_);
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
  while (listening_) {
    bool pending = false;
    if (listeningConnection_.DataAvailable(kPollMilliseconds, pending) != ERR_NONE) break;
    if (!pending || !listening_) continue;
    CRARemoteConnection* accepted = nullptr;
    if (listeningConnection_.Accept(accepted, number++) != ERR_NONE) {
      // A client that went before it was taken leaves the listener open.
      if (!listeningConnection_.IsOpen()) break;
      continue;
    }
    Admit(std::unique_ptr<CRARemoteConnection>(accepted));
  }
  RemoveThread();
}

bool CMessageServer::IsSameUserPeer(const CRARemoteConnection& connection) const {
  const CRASocket* socket = connection.Socket();
  if (socket == nullptr) return false;
  const std::optional<uid_t> owner = socket->Socket().LoopbackPeerUid();
  return owner && *owner == geteuid();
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
  if (!IsSameUserPeer(*connection)) {
    poster_.PostMessageLine("Remote commands: refused a connection from another user");
    return;
  }
  std::lock_guard<std::mutex> hold(lock_);
  if (ReapFinishedClients() >= kMaxClients) {
    poster_.PostMessageLine("Remote commands: refused a connection, " +
                            std::to_string(kMaxClients) + " clients are connected");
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
  ReadMessages(
      connection, poster_, [this] { return listening_.load(); },
      [this](const char* text) { return QueueMessage(text); });
  if (connection.IsOpen()) connection.Close();
  RemoveThread();
  client.finished = true;
}

void CMessageServer::ReadMessages(CRARemoteConnection& connection, IMessageServerPoster& poster,
                                  const std::function<bool()>& keepGoing,
                                  const std::function<bool(const char*)>& take) {
  CSocketStream stream;
  if (!stream.Attach(&connection)) return;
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
        poster.PostMessageLine("Remote commands: closed a connection that sent no message");
        break;
      }
      first = false;
    }
  } catch (const CzARNPLError&) {
    // A bad or broken client ends only its own connection.
  }
  stream.Detach();
}

void RegisterMessageServer(IMessageServerPoster* poster) {
  g_poster = poster;
  SetMessageServerFactory(poster != nullptr ? &MakeListeningServer : nullptr);
}

}  // namespace zarn
