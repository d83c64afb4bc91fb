// CMessageServer: lets the user's own programs send script texts to the open project over TCP.
// A listener thread accepts clients on 127.0.0.1, a thread per client reads its messages (a kind
// byte: 0 ends, 1 a counted text, others skipped), and every text waits in a queue, announced
// to the user-interface thread by a posted command, until the document runs it. Nothing is sent
// back. Because whoever reaches the port runs scripts, only loopback peers of this user are
// served and every size read from the wire is bounded.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/DocumentSeams.h"
#include "platform/Object.h"
#include "services/RASocket.h"
#include "services/RefusalLines.h"

namespace zarn {

// What the server's threads hand to the user-interface thread; called from any thread.
class IMessageServerPoster {
 public:
  virtual ~IMessageServerPoster() = default;
  // Runs the command on the user-interface thread later.
  virtual void PostCommand(unsigned id) = 0;
  // Writes line to the Message Window on the user-interface thread later.
  virtual void PostMessageLine(std::string line) = 0;
};

class CMessageServer : public CObject, public IMessageServer {
 public:
  static constexpr const char* kDefaultPort = "2311";
  static constexpr const char* kListenAddress = "127.0.0.1";
  static constexpr unsigned kCommsMessageCommand = 32825;
  static constexpr int kPollMilliseconds = 1000;
  static constexpr int kMaxClients = 8;
  static constexpr std::int32_t kMaxTextLength = 1 << 20;
  static constexpr std::size_t kMaxQueuedTexts = 256;
  static constexpr std::size_t kMaxQueuedBytes = 16u << 20;
  // From a message's kind byte to the last byte of its text.
  static constexpr std::chrono::seconds kMessageDeadline{10};

  explicit CMessageServer(IMessageServerPoster& poster);
  // Stops: every socket shut down, every thread joined.
  ~CMessageServer() override;
  CMessageServer(const CMessageServer&) = delete;
  CMessageServer& operator=(const CMessageServer&) = delete;

  // Listens on port (null or empty: "2311") at 127.0.0.1; true while listening.
  bool Start(const char* port) override;
  // Shuts down the listener and every client, and joins their threads before it returns.
  void Stop() override;
  bool IsListening() const override { return listening_.load(); }
  bool PopMessage(std::string& text) override;

  // Appends text and posts the command; while the queue is full the caller waits (its client
  // unread). False, with nothing queued, when the server stopped meanwhile.
  bool QueueMessage(const char* text);
  void ClearQueue();
  void AddThread();
  void RemoveThread();
  int GetThreadCount();

  // A connection thread's reading: messages from connection until it ends, fails, sends a
  // byte 0, or keepGoing (asked between messages) or take (given each text) answers false.
  // False when the connection's first byte was no message kind.
  static bool ReadMessages(CRARemoteConnection& connection,
                           const std::function<bool()>& keepGoing,
                           const std::function<bool(const char*)>& take);

 private:
  struct Client {
    std::unique_ptr<CRARemoteConnection> connection;
    std::thread thread;
    std::atomic<bool> finished{false};
  };

  void ListenerThread();
  void ConnectionThread(Client& client);
  // Takes an accepted connection as a client with its own thread, or refuses it.
  void Admit(std::unique_ptr<CRARemoteConnection> connection);
  // Why the peer of connection is not served; nullopt when it is this user's.
  std::optional<Refusal> RefusalOfPeer(const CRARemoteConnection& connection) const;
  // The listener ended on its own (its socket failed): the server stops as Stop would.
  void EndAfterListenerFailed();
  // Joins the threads of clients that ended; the number still running. Under lock_.
  int ReapFinishedClients();
  void JoinClients();

  IMessageServerPoster& poster_;
  CRefusalLines refusals_{poster_};
  std::atomic<bool> listening_{false};
  int threadCount_ = 0;
  std::mutex lock_;  // the queue, the thread count, the clients
  std::condition_variable queueRoom_;
  std::deque<std::string> queue_;
  std::size_t queuedBytes_ = 0;
  CRARemoteConnection listeningConnection_{true};
  std::string port_;
  std::thread listener_;
  std::list<std::unique_ptr<Client>> clients_;
};

// The factory of the documents' servers, posting through poster (not owned; null unregisters
// and restores the server that never listens).
void RegisterMessageServer(IMessageServerPoster* poster);

}  // namespace zarn
