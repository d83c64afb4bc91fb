// CMessageServer with real clients over loopback: messages and stray bytes, several clients,
// the bounds on clients, lengths and the queue, peers that are not ours or whose owner is gone,
// the lines of refusals, accepts and closes that fail, and clean stops.
#include "services/MessageServer.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/services/SocketFixture.h"

namespace zarn {
namespace {

using testing::ClosedByServer;
using testing::ConnectRaw;
using testing::FreeLoopbackPort;
using testing::Int32Bytes;
using testing::Message;
using testing::ScriptedSocketCalls;
using testing::SendRaw;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class RecordingPoster final : public IMessageServerPoster {
 public:
  void PostCommand(unsigned id) override {
    std::lock_guard<std::mutex> hold(lock_);
    commands_.push_back(id);
  }
  void PostMessageLine(std::string line) override {
    std::lock_guard<std::mutex> hold(lock_);
    lines_.push_back(std::move(line));
  }
  std::size_t CommandCount() {
    std::lock_guard<std::mutex> hold(lock_);
    return commands_.size();
  }
  std::vector<unsigned> Commands() {
    std::lock_guard<std::mutex> hold(lock_);
    return commands_;
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> hold(lock_);
    return lines_;
  }
  bool HasLine(const std::string& part) { return CountLines(part) > 0; }
  std::size_t CountLines(const std::string& part) {
    std::size_t count = 0;
    for (const std::string& line : Lines())
      if (line.find(part) != std::string::npos) ++count;
    return count;
  }

 private:
  std::mutex lock_;
  std::vector<unsigned> commands_;
  std::vector<std::string> lines_;
};

// Waits until condition holds, at most timeout.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds timeout = 5000ms) {
  const auto until = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Stops server when it goes, with every held accept let go: declared after the calls that
// the server's threads use, it ends them before those calls go, however the test ends.
struct StopBeforeTheCalls {
  ScriptedSocketCalls& calls;
  CMessageServer& server;
  ~StopBeforeTheCalls() {
    calls.ReleaseAccepts();
    server.Stop();
  }
};

class MessageServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = FreeLoopbackPort();
    ASSERT_TRUE(server.Start(port.c_str()));
  }
  // The texts popped within timeout, until count have come.
  std::vector<std::string> Pop(std::size_t count, std::chrono::milliseconds timeout = 5000ms) {
    std::vector<std::string> texts;
    WaitFor([&] {
      std::string text;
      while (texts.size() < count && server.PopMessage(text)) texts.push_back(text);
      return texts.size() >= count;
    }, timeout);
    return texts;
  }
  bool QueueStaysEmpty(std::chrono::milliseconds time = 300ms) {
    std::this_thread::sleep_for(time);
    std::string text;
    return !server.PopMessage(text);
  }

  RecordingPoster poster;
  CMessageServer server{poster};
  std::string port;
};

TEST_F(MessageServerTest, AScriptIsQueuedOnceAndTheEndByteClosesTheClient) {
  const int client = ConnectRaw(port);
  ASSERT_GE(client, 0);
  ASSERT_TRUE(SendRaw(client, std::string("\x01", 1) + Int32Bytes(9) + "message 1" +
                                  std::string("\0", 1)));
  EXPECT_EQ(Pop(1), std::vector<std::string>{"message 1"});
  EXPECT_TRUE(ClosedByServer(client));
  EXPECT_TRUE(QueueStaysEmpty(50ms));
  EXPECT_EQ(poster.Commands(), std::vector<unsigned>{32825});
  EXPECT_TRUE(poster.HasLine("Remote commands: listening on 127.0.0.1 port " + port));
  close(client);
}

TEST_F(MessageServerTest, TextsOfOneClientKeepTheirOrderPastStrayBytesAndNuls) {
  const int client = ConnectRaw(port);
  ASSERT_GE(client, 0);
  ASSERT_TRUE(SendRaw(client, Message("first") + "\x07" + Message("") + "\xFF\x02" +
                                  Message(std::string("cut\0here", 8)) + Message("last")));
  EXPECT_EQ(Pop(4), (std::vector<std::string>{"first", "", "cut", "last"}));
  EXPECT_EQ(poster.CommandCount(), 4u);
  close(client);
}

TEST_F(MessageServerTest, TwoClientsAreServedAtOnceInArrivalOrder) {
  const int a = ConnectRaw(port), b = ConnectRaw(port);
  ASSERT_TRUE(SendRaw(b, Message("from b")));
  EXPECT_EQ(Pop(1), std::vector<std::string>{"from b"});
  ASSERT_TRUE(SendRaw(a, Message("from a")));
  ASSERT_TRUE(WaitFor([&] { return poster.CommandCount() == 2; }));
  ASSERT_TRUE(SendRaw(b, Message("b again")));
  EXPECT_EQ(Pop(2), (std::vector<std::string>{"from a", "b again"}));
  EXPECT_EQ(server.GetThreadCount(), 3);
  close(a);
  close(b);
}

TEST_F(MessageServerTest, EightClientsAreServedAndANinthIsClosed) {
  std::vector<int> clients;
  for (int i = 0; i < 8; ++i) {
    clients.push_back(ConnectRaw(port));
    ASSERT_TRUE(WaitFor([&] { return server.GetThreadCount() == i + 2; }));
  }
  const int ninth = ConnectRaw(port);
  ASSERT_GE(ninth, 0);
  EXPECT_TRUE(ClosedByServer(ninth));
  EXPECT_TRUE(poster.HasLine("refused a connection, 8 clients are connected"));
  std::vector<std::thread> senders;
  for (int i = 0; i < 8; ++i)
    senders.emplace_back([&, i] { SendRaw(clients[static_cast<std::size_t>(i)], Message("script " + std::to_string(i))); });
  for (std::thread& sender : senders) sender.join();
  std::vector<std::string> texts = Pop(8);
  std::sort(texts.begin(), texts.end());
  ASSERT_EQ(texts.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(texts[static_cast<std::size_t>(i)], "script " + std::to_string(i));
  // A place that frees up is taken again.
  close(clients[0]);
  ASSERT_TRUE(WaitFor([&] { return server.GetThreadCount() == 8; }));
  const int tenth = ConnectRaw(port);
  ASSERT_TRUE(SendRaw(tenth, Message("tenth")));
  EXPECT_EQ(Pop(1), std::vector<std::string>{"tenth"});
  for (std::size_t i = 1; i < clients.size(); ++i) close(clients[i]);
  close(ninth);
  close(tenth);
}

TEST_F(MessageServerTest, AConnectionThatDoesNotStartWithAMessageIsClosedUnrun) {
  for (const std::string& opening :
       {std::string("P"), std::string("POST / HTTP/1.1\r\nHost: 127.0.0.1:2311\r\n\r\n") + Message("evil")}) {
    const int client = ConnectRaw(port);
    ASSERT_TRUE(SendRaw(client, opening));
    EXPECT_TRUE(ClosedByServer(client)) << opening;
    close(client);
  }
  EXPECT_TRUE(QueueStaysEmpty());
  EXPECT_TRUE(poster.HasLine("Remote commands: closed a connection that did not start with a message"));
}

TEST_F(MessageServerTest, LengthsOutOfBoundsCloseTheClientBeforeAllocation) {
  for (std::int32_t length : {-1, INT32_MIN, CMessageServer::kMaxTextLength + 1, INT32_MAX}) {
    const int client = ConnectRaw(port);
    ASSERT_TRUE(SendRaw(client, std::string("\x01", 1) + Int32Bytes(length) + "abc"));
    EXPECT_TRUE(ClosedByServer(client)) << length;
    close(client);
  }
  EXPECT_TRUE(QueueStaysEmpty());
  // The bound itself is a text like any other.
  const int client = ConnectRaw(port);
  const std::string longest(static_cast<std::size_t>(CMessageServer::kMaxTextLength), 'x');
  ASSERT_TRUE(SendRaw(client, Message(longest)));
  const std::vector<std::string> texts = Pop(1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].size(), longest.size());
  close(client);
}

TEST_F(MessageServerTest, AClientStoppingMidBodyDoesNotDelayStop) {
  const int client = ConnectRaw(port);
  ASSERT_TRUE(SendRaw(client, std::string("\x01", 1) + Int32Bytes(100) + "only a part"));
  ASSERT_TRUE(WaitFor([&] { return server.GetThreadCount() == 2; }));
  std::this_thread::sleep_for(100ms);
  const auto start = Clock::now();
  server.Stop();
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_EQ(server.GetThreadCount(), 0);
  EXPECT_TRUE(ClosedByServer(client, 1000ms));
  EXPECT_FALSE(server.IsListening());
  EXPECT_TRUE(poster.HasLine("Remote commands: stopped listening on port " + port));
  close(client);
}

TEST_F(MessageServerTest, AClientStoppingMidBodyIsClosedAtTheDeadline) {
  const int client = ConnectRaw(port);
  const auto start = Clock::now();
  ASSERT_TRUE(SendRaw(client, std::string("\x01", 1) + Int32Bytes(100) + "only a part"));
  EXPECT_TRUE(ClosedByServer(client, 20000ms));
  const auto waited = Clock::now() - start;
  EXPECT_GE(waited, CMessageServer::kMessageDeadline - 500ms);
  EXPECT_LT(waited, CMessageServer::kMessageDeadline + 3s);
  EXPECT_TRUE(server.IsListening());
  close(client);
}

TEST_F(MessageServerTest, AFullQueueHoldsItsClientWithoutLosingTexts) {
  const std::size_t total = CMessageServer::kMaxQueuedTexts + 44;
  const int client = ConnectRaw(port);
  std::string all;
  for (std::size_t i = 0; i < total; ++i) all += Message(std::to_string(i));
  ASSERT_TRUE(SendRaw(client, all));
  ASSERT_TRUE(WaitFor([&] { return poster.CommandCount() == CMessageServer::kMaxQueuedTexts; }));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(poster.CommandCount(), CMessageServer::kMaxQueuedTexts);
  const std::vector<std::string> texts = Pop(total);
  ASSERT_EQ(texts.size(), total);
  for (std::size_t i = 0; i < total; ++i) EXPECT_EQ(texts[i], std::to_string(i));
  close(client);
}

TEST_F(MessageServerTest, StopWithClientsThenStartOnTheSamePort) {
  const int a = ConnectRaw(port), b = ConnectRaw(port);
  ASSERT_TRUE(WaitFor([&] { return server.GetThreadCount() == 3; }));
  ASSERT_TRUE(SendRaw(a, Message("left over")));
  ASSERT_TRUE(WaitFor([&] { return poster.CommandCount() == 1; }));
  const auto start = Clock::now();
  server.Stop();
  EXPECT_LT(Clock::now() - start, 2s);
  EXPECT_EQ(server.GetThreadCount(), 0);
  EXPECT_TRUE(ClosedByServer(a, 1000ms));
  EXPECT_TRUE(ClosedByServer(b, 1000ms));
  EXPECT_EQ(ConnectRaw(port), -1);
  server.Stop();  // a second stop is harmless
  ASSERT_TRUE(server.Start(port.c_str()));
  EXPECT_EQ(server.GetThreadCount(), 1);
  EXPECT_TRUE(server.Start(port.c_str()));  // while listening: no second listener
  EXPECT_EQ(server.GetThreadCount(), 1);
  EXPECT_TRUE(QueueStaysEmpty(0ms));        // the old text was dropped at the new start
  const int c = ConnectRaw(port);
  ASSERT_TRUE(SendRaw(c, Message("after restart")));
  EXPECT_EQ(Pop(1), std::vector<std::string>{"after restart"});
  close(a);
  close(b);
  close(c);
}

TEST_F(MessageServerTest, APortHeldElsewhereCannotBeStarted) {
  RecordingPoster other;
  CMessageServer second(other);
  EXPECT_FALSE(second.Start(port.c_str()));
  EXPECT_FALSE(second.IsListening());
  EXPECT_EQ(second.GetThreadCount(), 0);
  for (const char* bad : {"0", "x", "70000"}) EXPECT_FALSE(second.Start(bad)) << bad;
}

TEST(MessageServer, AnEmptyPortTextListensOn2311) {
  RecordingPoster poster;
  CMessageServer server(poster);
  CRARemoteConnection probe(true);
  if (probe.Open("2311", "127.0.0.1") != ERR_NONE) GTEST_SKIP() << "port 2311 is in use here";
  probe.Close();
  ASSERT_TRUE(server.Start(""));
  const int client = ConnectRaw("2311");
  EXPECT_GE(client, 0);
  if (client >= 0) close(client);
}

TEST(MessageServer, TheDestructorJoinsEveryThread) {
  RecordingPoster poster;
  const std::string port = FreeLoopbackPort();
  int client = -1;
  const auto start = Clock::now();
  {
    CMessageServer server(poster);
    ASSERT_TRUE(server.Start(port.c_str()));
    client = ConnectRaw(port);
    ASSERT_TRUE(WaitFor([&] { return server.GetThreadCount() == 2; }));
  }
  EXPECT_LT(Clock::now() - start, 3s);
  EXPECT_TRUE(ClosedByServer(client, 1000ms));
  close(client);
}

TEST_F(MessageServerTest, APeerOfAnotherUserIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  const std::string message = Message("from another user");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe calls until the end.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = ConnectRaw(port);
    if (fd < 0) _exit(3);
    if (!SendRaw(fd, message)) _exit(4);
    char byte;
    const ssize_t n = recv(fd, &byte, 1, 0);
    _exit(n == 0 || n < 0 ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(QueueStaysEmpty());
  EXPECT_TRUE(poster.HasLine("refused a connection from another user"));
}

TEST_F(MessageServerTest, APeerLookedUpAfterItClosedIsRefusedAsOfUnknownOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  // The kernel reports a closed end as root's: taken as its owner, it would pass for ours.
  ScriptedSocketCalls calls;
  StopBeforeTheCalls stop{calls, server};
  calls.HoldAccepts();
  const std::string message = Message("from a client that is gone");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe calls until the end.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const int fd = ConnectRaw(port);
    if (fd < 0) _exit(3);
    if (!SendRaw(fd, message)) _exit(4);
    close(fd);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  calls.ReleaseAccepts();
  EXPECT_TRUE(WaitFor([&] {
    return poster.HasLine("Remote commands: refused a connection whose owner could not be established");
  }));
  EXPECT_TRUE(QueueStaysEmpty());
  EXPECT_FALSE(poster.HasLine("from another user"));
  // A client of ours that keeps its connection open until the server closes it is served.
  const int ours = ConnectRaw(port);
  ASSERT_GE(ours, 0);
  ASSERT_TRUE(SendRaw(ours, Message("kept open") + std::string("\0", 1)));
  EXPECT_EQ(Pop(1), std::vector<std::string>{"kept open"});
  EXPECT_TRUE(ClosedByServer(ours));
  close(ours);
}

TEST_F(MessageServerTest, AFloodOfRefusalsWritesOneLineOfEachKindAndItsCountAtTheStop) {
  // Connections that do not start with a message, one after another.
  for (int i = 0; i < 20; ++i) {
    const int client = ConnectRaw(port);
    ASSERT_TRUE(SendRaw(client, "GET / HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(ClosedByServer(client));
    close(client);
  }
  // Connections past the eighth client.
  std::vector<int> clients;
  for (int i = 0; i < 8; ++i) {
    clients.push_back(ConnectRaw(port));
    ASSERT_TRUE(WaitFor([&] { return server.GetThreadCount() == i + 2; }));
  }
  for (int i = 0; i < 12; ++i) {
    const int extra = ConnectRaw(port);
    ASSERT_TRUE(ClosedByServer(extra));
    close(extra);
  }
  EXPECT_EQ(poster.CountLines("did not start with a message"), 1u);
  EXPECT_EQ(poster.CountLines("clients are connected"), 1u);
  server.Stop();
  std::vector<std::string> lines = poster.Lines();
  ASSERT_GE(lines.size(), 3u);
  const std::vector<std::string> last(lines.end() - 3, lines.end());
  EXPECT_EQ(std::count(last.begin(), last.end(),
                       "Remote commands: refused 19 more connections (did not start with a message)"),
            1);
  EXPECT_EQ(std::count(last.begin(), last.end(),
                       "Remote commands: refused 11 more connections (8 clients are connected)"),
            1);
  EXPECT_EQ(last.back(), "Remote commands: stopped listening on port " + port);
  EXPECT_EQ(lines.size(), 6u) << "listening, two refusals, two counts, stopped";
  for (int client : clients) close(client);
}

TEST_F(MessageServerTest, AQuietSpellEndsTheCountAndTheNextRefusalWritesItsLineAgain) {
  const auto refuse = [&] {
    const int client = ConnectRaw(port);
    ASSERT_TRUE(SendRaw(client, "X"));
    ASSERT_TRUE(ClosedByServer(client));
    close(client);
  };
  for (int i = 0; i < 3; ++i) refuse();
  const std::string count = "Remote commands: refused 2 more connections (did not start with a message)";
  EXPECT_FALSE(poster.HasLine(count));
  EXPECT_TRUE(WaitFor([&] { return poster.HasLine(count); },
                      std::chrono::duration_cast<std::chrono::milliseconds>(CRefusalLines::kQuietSpell) + 3s));
  refuse();
  EXPECT_EQ(poster.CountLines("closed a connection that did not start with a message"), 2u);
  server.Stop();
  EXPECT_EQ(poster.CountLines("more connections"), 1u);
}

TEST_F(MessageServerTest, AnAcceptThatFailsForNowKeepsTheServerListening) {
  ScriptedSocketCalls calls;
  StopBeforeTheCalls stop{calls, server};
  calls.FailAccepts(ECONNABORTED, 3);
  const int client = ConnectRaw(port);
  ASSERT_TRUE(SendRaw(client, Message("after three failures")));
  EXPECT_EQ(Pop(1), std::vector<std::string>{"after three failures"});
  EXPECT_EQ(calls.AcceptsFailed(), 3);
  EXPECT_TRUE(server.IsListening());
  EXPECT_FALSE(poster.HasLine("stopped listening"));
  close(client);
}

TEST_F(MessageServerTest, AnAcceptThatCannotGoOnStopsTheServerWhichStartsAgain) {
  const int served = ConnectRaw(port);
  ASSERT_TRUE(WaitFor([&] { return server.GetThreadCount() == 2; }));
  {
    ScriptedSocketCalls calls;
    StopBeforeTheCalls stop{calls, server};
    calls.FailAccepts(EINVAL);
    const int refused = ConnectRaw(port);
    ASSERT_GE(refused, 0);
    // The server says it stopped, closes its clients and no longer takes any.
    EXPECT_TRUE(WaitFor([&] { return poster.HasLine("Remote commands: stopped listening on port " + port); }));
    EXPECT_FALSE(server.IsListening());
    EXPECT_TRUE(ClosedByServer(served));
    EXPECT_TRUE(WaitFor([&] { return server.GetThreadCount() == 0; }));
    EXPECT_EQ(ConnectRaw(port), -1);
    close(refused);
  }
  ASSERT_TRUE(server.Start(port.c_str()));
  EXPECT_EQ(server.GetThreadCount(), 1);
  const int client = ConnectRaw(port);
  ASSERT_TRUE(SendRaw(client, Message("served again")));
  EXPECT_EQ(Pop(1), std::vector<std::string>{"served again"});
  server.Stop();
  EXPECT_EQ(poster.CountLines("stopped listening"), 2u);
  close(served);
  close(client);
}

TEST_F(MessageServerTest, ACloseThatFailsNeitherHoldsTheServerNorItsPort) {
  ScriptedSocketCalls calls;
  StopBeforeTheCalls stop{calls, server};
  // The first client's connection fails to close when the server ends it.
  const int first = ConnectRaw(port);
  ASSERT_TRUE(WaitFor([&] { return server.GetThreadCount() == 2; }));
  calls.FailCloses(EIO);
  ASSERT_TRUE(SendRaw(first, Message("first") + std::string("\0", 1)));
  EXPECT_EQ(Pop(1), std::vector<std::string>{"first"});
  EXPECT_TRUE(ClosedByServer(first));
  EXPECT_TRUE(WaitFor([&] { return server.GetThreadCount() == 1; }));
  EXPECT_EQ(calls.ClosesFailed(), 1);
  const int second = ConnectRaw(port);
  ASSERT_TRUE(SendRaw(second, Message("second")));
  EXPECT_EQ(Pop(1), std::vector<std::string>{"second"});
  close(second);
  ASSERT_TRUE(WaitFor([&] { return server.GetThreadCount() == 1; }));
  // The listener's close fails at the stop: the server stops and its port is free.
  calls.FailCloses(EIO);
  server.Stop();
  EXPECT_EQ(calls.ClosesFailed(), 2);
  EXPECT_FALSE(server.IsListening());
  EXPECT_EQ(server.GetThreadCount(), 0);
  EXPECT_TRUE(poster.HasLine("Remote commands: stopped listening on port " + port));
  EXPECT_EQ(ConnectRaw(port), -1);
  EXPECT_TRUE(server.Start(port.c_str()));
  close(first);
}

}  // namespace
}  // namespace zarn
