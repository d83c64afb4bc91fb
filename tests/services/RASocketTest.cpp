// CRASocket and CRARemoteConnection on real loopback sockets: opening, the roles, the peer
// closing or resetting, waits, sends to a gone peer, a waiter woken from another thread, and
// accepts and closes that fail.
#include "services/RASocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/services/SocketFixture.h"

namespace zarn {
namespace {

using testing::AcceptedPair;
using testing::ConnectRaw;
using testing::FreeLoopbackPort;
using testing::ScriptedSocketCalls;
using testing::SendRaw;
using Clock = std::chrono::steady_clock;

TEST(RASocket, PortTextsThatGiveNoPortFailBeforeAnySocketIsMade) {
  // Each text fails for a different reason: "65536" is one above the largest 16-bit port, "12ab"
  // begins with digits that a lenient parse would take as 12, and "0" would let the kernel choose
  // a port when bound.
  for (const char* port : {"0", "", "x", "70000", "-1", "12ab", "65536"}) {
    for (bool passive : {true, false}) {
      CRARemoteConnection connection(passive);
      ::testing::internal::CaptureStdout();
      EXPECT_EQ(connection.Open(port, "127.0.0.1"), ERR_INCORRECT_CONNECTION_TYPE) << port;
      const std::string trace = ::testing::internal::GetCapturedStdout();
      EXPECT_NE(trace.find("CRASocket::Open() Invalid port number\n"), std::string::npos);
      // Open traces "Socket created" once it has a socket, so its absence shows that the text was
      // refused earlier. The phrase must stay the same as in the trace that the next test expects,
      // or this check passes whatever happens.
      EXPECT_EQ(trace.find("Socket created"), std::string::npos) << port;
      EXPECT_FALSE(connection.IsOpen());
    }
  }
}

TEST(RASocket, OpenTracesItsStepsAndASecondOpenIsRefused) {
  const std::string port = FreeLoopbackPort();
  CRARemoteConnection listener(true);
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(listener.Open(port.c_str(), "127.0.0.1"), ERR_NONE);
  const std::string trace = ::testing::internal::GetCapturedStdout();
  // The whole text is compared, so the order counts too: the connection's own lines enclose those
  // of its socket, and the port appears as the text that was passed in.
  EXPECT_EQ(trace,
            "CRARemoteConnection::Open() Called\n"
            "CRASocket::Open() called\n"
            "CRASocket::Open() Socket created\n"
            "CRASocket::Open() Opening passive socket to listen on port " + port + "\n"
            "CRASocket::Open() Connection opened\n"
            "CRARemoteConnection::Open has succeeded\n");
  // Opening the same object twice has its own code and leaves the first listener as it was. Below,
  // a different object fails at the port itself and gets the general open failure.
  EXPECT_EQ(listener.Open(port.c_str(), "127.0.0.1"), ERR_REMOTE_CONNECTION_OPEN);
  EXPECT_TRUE(listener.IsOpen());
  // The port is held: a second listener cannot bind it.
  CRARemoteConnection second(true);
  EXPECT_EQ(second.Open(port.c_str(), "127.0.0.1"), ERR_REMOTE_OPEN_FAILED);
}

TEST(RASocket, APassiveOpenListensOnLoopbackOnly) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  sockaddr_in local{};
  // getsockname reads size as the room in local and writes back the length it used, so size is set
  // again before the second call.
  socklen_t size = sizeof local;
  ASSERT_EQ(getsockname(pair.server->Socket()->Handle(), reinterpret_cast<sockaddr*>(&local), &size), 0);
  EXPECT_EQ(local.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  CRARemoteConnection unnamed(true);
  const std::string port = FreeLoopbackPort();
  // A null address has to mean loopback as well; binding to the wildcard address would make the
  // listener reachable from other machines.
  ASSERT_EQ(unnamed.Open(port.c_str(), nullptr), ERR_NONE);
  size = sizeof local;
  ASSERT_EQ(getsockname(unnamed.Socket()->Handle(), reinterpret_cast<sockaddr*>(&local), &size), 0);
  EXPECT_EQ(local.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
}

TEST(RASocket, RolesAreChecked) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  int length = 1;
  char byte = 'a';
  EXPECT_EQ(pair.listener.Send(&byte, length), ERR_REMOTE_CONNECTION_TYPE);
  EXPECT_EQ(pair.listener.Receive(&byte, length), ERR_REMOTE_CONNECTION_TYPE);
  EXPECT_TRUE(pair.listener.IsOpen());
  CRARemoteConnection* accepted = nullptr;
  // The refused Accept must leave everything as it was: the pointer stays null, the connection
  // stays open, and its number is still 1, not the 2 passed here.
  EXPECT_EQ(pair.server->Accept(accepted, 2), ERR_REMOTE_CONNECTION_TYPE);
  EXPECT_EQ(accepted, nullptr);
  EXPECT_TRUE(pair.server->IsOpen());
  EXPECT_EQ(pair.server->GetNumber(), 1);
}

TEST(RASocket, AClosedConnectionAnswers201) {
  CRARemoteConnection connection(false);
  int length = 1;
  char byte = 0;
  // Starts as true so that the check below proves DataAvailable writes false even when it returns
  // an error.
  bool available = true;
  EXPECT_EQ(connection.Send(&byte, length), ERR_REMOTE_CONNECTION_CLOSED);
  EXPECT_EQ(connection.Receive(&byte, length), ERR_REMOTE_CONNECTION_CLOSED);
  EXPECT_EQ(connection.DataAvailable(0, available), ERR_REMOTE_CONNECTION_CLOSED);
  EXPECT_FALSE(available);
  EXPECT_EQ(connection.Close(), ERR_REMOTE_CONNECTION_CLOSED);
}

TEST(RASocket, AnActiveOpenConnectsAndSendsEveryByte) {
  const std::string port = FreeLoopbackPort();
  CRARemoteConnection listener(true);
  ASSERT_EQ(listener.Open(port.c_str(), "127.0.0.1"), ERR_NONE);
  CRARemoteConnection client(false);
  // The kernel completes the connection from the listener's queue, so one thread can open the
  // client first and accept afterwards. The host name, unlike the numeric address used for the
  // listener, has to be resolved.
  ASSERT_EQ(client.Open(port.c_str(), "localhost"), ERR_NONE);
  bool pending = false;
  ASSERT_EQ(listener.DataAvailable(5000, pending), ERR_NONE);
  CRARemoteConnection* accepted = nullptr;
  ASSERT_EQ(listener.Accept(accepted, 7), ERR_NONE);
  // Accept hands back a raw pointer that the caller must delete, so it goes into a unique_ptr at
  // once.
  std::unique_ptr<CRARemoteConnection> server(accepted);
  int length = 5;
  ASSERT_EQ(client.Send("hello", length), ERR_NONE);
  EXPECT_EQ(length, 5);
  char got[5];
  length = 5;
  ASSERT_EQ(server->Receive(got, length), ERR_NONE);
  EXPECT_EQ(std::string(got, 5), "hello");
}

TEST(RASocket, ConnectingFailsByCause) {
  CRARemoteConnection unresolved(false);
  // The name contains spaces and ends in the reserved top-level domain "invalid", so it cannot
  // resolve, and the failure comes before any connection to the port.
  EXPECT_EQ(unresolved.Open("2311", "no such host.invalid"), ERR_REMOTE_ADDRESS);
  CRARemoteConnection refused(false);
  // Nothing listens on the port just found free, so the address is good and the connection itself
  // is refused, which gives a different code from a bad name.
  EXPECT_EQ(refused.Open(FreeLoopbackPort().c_str(), "127.0.0.1"), ERR_REMOTE_OPEN_FAILED);
  EXPECT_FALSE(refused.IsOpen());
}

TEST(RASocket, ThePeerClosingDuringAReadGives201AndClosesTheConnection) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  ASSERT_TRUE(SendRaw(pair.client, "ab"));
  pair.CloseClient();
  char buffer[4];
  int length = 4;
  EXPECT_EQ(pair.server->Receive(buffer, length), ERR_REMOTE_CONNECTION_CLOSED);
  // length goes in as the bytes wanted and comes out as the bytes received: 4 were asked for, "ab"
  // arrived before the end, so it is 2 although the call failed.
  EXPECT_EQ(length, 2);
  EXPECT_FALSE(pair.server->IsOpen());
  length = 1;
  EXPECT_EQ(pair.server->Receive(buffer, length), ERR_REMOTE_CONNECTION_CLOSED);
}

TEST(RASocket, APeerResetGives211) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  testing::ResetRaw(pair.client);
  pair.client = -1;
  char buffer[4];
  int length = 4;
  // A reset makes the read fail, whereas an orderly close makes it return zero bytes; the two
  // causes must keep separate codes.
  EXPECT_EQ(pair.server->Receive(buffer, length), ERR_REMOTE_CONNECTION_BROKEN);
  EXPECT_FALSE(pair.server->IsOpen());
}

TEST(RASocket, AQuietWaitReturnsNothingAfterItsTime) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  bool available = true;
  const auto start = Clock::now();
  // A wait that runs out is no error: the result is ERR_NONE and the connection stays usable, so
  // callers have to look at available.
  EXPECT_EQ(pair.server->DataAvailable(1000, available), ERR_NONE);
  const auto waited = Clock::now() - start;
  EXPECT_FALSE(available);
  EXPECT_GE(waited, std::chrono::milliseconds(950));
  EXPECT_LT(waited, std::chrono::milliseconds(3000));
  ASSERT_TRUE(SendRaw(pair.client, "x"));
  EXPECT_EQ(pair.server->DataAvailable(1000, available), ERR_NONE);
  EXPECT_TRUE(available);
}

TEST(RASocket, ASendToAGonePeerFailsWithoutSignal) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  testing::ResetRaw(pair.client);
  pair.client = -1;
  const std::string block(64 * 1024, 'z');
  error_t result = ERR_NONE;
  // The first send may still be taken by the kernel; a later one sees the reset.
  for (int i = 0; i < 100 && result == ERR_NONE; ++i) {
    // Send takes length by reference, so it is set afresh for each round.
    int length = static_cast<int>(block.size());
    result = pair.server->Send(block.data(), length);
  }
  // Either code is right, because it depends on timing how the reset shows up in a send. Reaching
  // this line is part of the test: an unhandled SIGPIPE would have ended the process.
  EXPECT_TRUE(result == ERR_REMOTE_CONNECTION_BROKEN || result == ERR_REMOTE_SEND_FAILED) << result;
  EXPECT_FALSE(pair.server->IsOpen());
}

TEST(RASocket, AnInterruptFromAnotherThreadWakesTheWaiter) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  // The wait must be breakable on a connected socket and on a listener alike, so both take a turn.
  for (CRARemoteConnection* waiting : {pair.server.get(), &pair.listener}) {
    std::thread stopper([waiting] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      waiting->Interrupt();
    });
    bool available = false;
    const auto start = Clock::now();
    // The wait asks for 20 seconds and the check allows 5, so a wait that merely ran out cannot
    // pass for one that was woken.
    const error_t waited = waiting->DataAvailable(20000, available);
    // Joined before any check, since destroying a joinable std::thread terminates the process.
    stopper.join();
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(waited, ERR_REMOTE_CONNECTION_BROKEN);
    EXPECT_FALSE(waiting->IsOpen());
  }
}

TEST(RASocket, AnInterruptEndsABlockedRead) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  std::thread stopper([&pair] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    pair.server->Interrupt();
  });
  char buffer[8];
  int length = 8;
  // The peer sends nothing and no deadline is set, so only the interrupt can end this read.
  const error_t read = pair.server->Receive(buffer, length);
  stopper.join();
  EXPECT_NE(read, ERR_NONE);
  EXPECT_FALSE(pair.server->IsOpen());
}

TEST(RASocket, AReceiveDeadlineEndsASlowMessage) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  ASSERT_TRUE(SendRaw(pair.client, "ab"));
  // The deadline is a point in time, not a span for each read. Two of the four bytes are there and
  // the peer stays connected, so only the deadline can end the call, after about 300 ms.
  pair.server->SetReceiveDeadline(Clock::now() + std::chrono::milliseconds(300));
  char buffer[4];
  int length = 4;
  const auto start = Clock::now();
  EXPECT_EQ(pair.server->Receive(buffer, length), ERR_REMOTE_TIMEOUT);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
  EXPECT_FALSE(pair.server->IsOpen());
}

TEST(RASocket, AFailedAcceptGives208AndClosesTheListenerOnlyWhenItCannotGoOn) {
  const struct {
    int error;
    bool listenerKept;
  } cases[] = {
      {ECONNABORTED, true},  // the client went before it was taken
      {EMFILE, true},        // no descriptor now, perhaps one later
      {EBADF, false},
      {EINVAL, false},
  };
  for (const auto& c : cases) {
    const std::string port = FreeLoopbackPort();
    CRARemoteConnection listener(true);
    ASSERT_EQ(listener.Open(port.c_str(), "127.0.0.1"), ERR_NONE);
    // The client is queued before accepts are made to fail, so it is still waiting when the second
    // Accept is tried.
    const int client = ConnectRaw(port);
    ASSERT_GE(client, 0);
    ScriptedSocketCalls calls;
    calls.FailAccepts(c.error);
    CRARemoteConnection* accepted = nullptr;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(listener.Accept(accepted, 4), ERR_REMOTE_ACCEPT_FAILED) << c.error;
    const std::string trace = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(accepted, nullptr);
    EXPECT_NE(trace.find("CRASocket::Accept() failed to accept connection\n"), std::string::npos);
    EXPECT_NE(trace.find("CRARemoteConnection::Accept() failed to accept\n"), std::string::npos);
    EXPECT_EQ(listener.IsOpen(), c.listenerKept) << c.error;
    // A kept listener takes the client on the next attempt; a closed one answers 201.
    EXPECT_EQ(listener.Accept(accepted, 5),
              c.listenerKept ? ERR_NONE : ERR_REMOTE_CONNECTION_CLOSED) << c.error;
    if (accepted != nullptr) {
      // The number comes from the attempt that succeeded, 5, not from the failed one, 4.
      EXPECT_EQ(accepted->GetNumber(), 5);
    }
    delete accepted;
    close(client);
  }
}

TEST(RASocket, AFailedCloseGives205AndTheConnectionIsClosedAllTheSame) {
  AcceptedPair pair;
  ASSERT_NE(pair.server, nullptr);
  ScriptedSocketCalls calls;
  calls.FailCloses(EIO);
  EXPECT_EQ(pair.server->Close(), ERR_REMOTE_CLOSE_FAILED);
  EXPECT_FALSE(pair.server->IsOpen());
  EXPECT_EQ(pair.server->Close(), ERR_REMOTE_CONNECTION_CLOSED);
  // The descriptor went: the peer sees the end, and the listener's port can be listened on
  // again once its own failed close is over.
  char byte;
  // Zero from recv is the orderly end of the stream, which the peer sees only if the descriptor
  // was really closed despite the reported error.
  EXPECT_EQ(recv(pair.client, &byte, 1, 0), 0);
  calls.FailCloses(EIO);
  EXPECT_EQ(pair.listener.Close(), ERR_REMOTE_CLOSE_FAILED);
  EXPECT_FALSE(pair.listener.IsOpen());
  CRARemoteConnection again(true);
  EXPECT_EQ(again.Open(pair.port.c_str(), "127.0.0.1"), ERR_NONE);
  // One failure for the server's close and one for the listener's, each scripted just before it.
  EXPECT_EQ(calls.ClosesFailed(), 2);
}

}  // namespace
}  // namespace zarn
